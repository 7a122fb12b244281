#include "data/Schemaupgrade.h"

#include "data/Booksettings.h"
#include "data/Changelog.h"

#include "vesk/Veskdberror.h"

#include "vesk/Veskbase.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString settingsTable = QStringLiteral("帐套设置");

TUpgradeBackup& upgradeBackup()
{
    static TUpgradeBackup backup;
    return backup;
}

QString versionStatement(int version)
{
    return QStringLiteral("UPDATE OR INSERT INTO \"帐套设置\" (\"编号\", \"版本\") VALUES (1, %1) "
                          "MATCHING (\"编号\")")
        .arg(version);
}

} // namespace

const QVector<TSchemaStep>& SchemaSteps()
{
    static const QVector<TSchemaStep> steps{
        {2,
         {QStringLiteral("CREATE TABLE \"帐套设置\" ("
                         "\"编号\" SMALLINT DEFAULT 1 NOT NULL PRIMARY KEY CHECK (\"编号\" = 1), "
                         "\"版本\" INTEGER NOT NULL, "
                         "\"建账日期\" DATE, "
                         "\"期初余额\" NUMERIC(18,2) DEFAULT 0 NOT NULL, "
                         "\"结账日期\" DATE)")}},
        // The journal's listing order, so a balance over the book reads it in order.
        {3, {QStringLiteral("CREATE INDEX \"资金流水账_日期索引\" ON \"资金流水账\" (\"日期\", \"索引\")")}},
        // The partner list sums the journal by partner; without it every partner
        // reads the whole journal.
        {4, {QStringLiteral("CREATE INDEX \"资金流水账_单位\" ON \"资金流水账\" (\"往来单位索引\")")}},
        // The month close is the database's own rule, so no client gets past it.
        {5, {QStringLiteral("CREATE EXCEPTION \"已结账\" '该日期所在月份已结账，不能添加、修改或删除。'")}},
        {6,
         {QStringLiteral(
             "CREATE TRIGGER \"资金流水账_结账\" FOR \"资金流水账\" ACTIVE BEFORE INSERT OR UPDATE OR DELETE "
             "POSITION 0 AS DECLARE \"至\" DATE; BEGIN "
             "SELECT \"结账日期\" FROM \"帐套设置\" WHERE \"编号\" = 1 INTO :\"至\"; "
             "IF (\"至\" IS NOT NULL) THEN BEGIN "
             "IF ((INSERTING OR UPDATING) AND NEW.\"日期\" <= \"至\") THEN EXCEPTION \"已结账\"; "
             "IF ((UPDATING OR DELETING) AND OLD.\"日期\" <= \"至\") THEN EXCEPTION \"已结账\"; "
             "END END")}},
        // The administrator right; the first users held every right and keep it.
        {7, {QStringLiteral("ALTER TABLE \"用户\" ADD \"允许管理\" CHAR(1)")}},
        {8,
         {QStringLiteral("UPDATE \"用户\" SET \"允许管理\" = CASE WHEN "
                         "COALESCE(\"允许浏览\", '') <> '0' AND COALESCE(\"允许添加\", '') <> '0' AND "
                         "COALESCE(\"允许编辑\", '') <> '0' AND COALESCE(\"允许删除\", '') <> '0' "
                         "THEN '1' ELSE '0' END")}},
        // The change log, written by the database itself so every client is logged.
        {9, ChangeLogTableStatements()},
        {10, ChangeLogTriggerStatements()},
        // The nets through the closed-through day, which no longer change: a balance
        // starts from them rather than summing the whole closed book again.
        {11, {QStringLiteral("ALTER TABLE \"帐套设置\" ADD \"结账余额\" NUMERIC(18,2)")}},
        {12, {ClosedNetsStatement()}},
        // Only the close moves the closed day and its nets, which the database works out
        // itself; every change of the settings is logged. The journal's check is made
        // again after the row is written, against the closed day as last committed, so a
        // writer that waited out a close cannot slip into the month it closed.
        {13, {QStringLiteral("CREATE EXCEPTION \"结账设置不可修改\" '结账日期和结账余额只能由结账和反结账修改，帐套设置不能删除。'")}},
        {14,
         {QStringLiteral("CREATE TRIGGER \"帐套设置_结账\" FOR \"帐套设置\" ACTIVE BEFORE INSERT OR UPDATE OR DELETE POSITION 0 AS BEGIN IF (DELETING) THEN EXCEPTION \"结账设置不可修改\"; IF (INSERTING) THEN BEGIN IF (NEW.\"结账日期\" IS NOT NULL OR NEW.\"结账余额\" IS NOT NULL) THEN EXCEPTION \"结账设置不可修改\"; END ELSE IF (NEW.\"结账日期\" IS DISTINCT FROM OLD.\"结账日期\" OR NEW.\"结账余额\" IS DISTINCT FROM OLD.\"结账余额\") THEN BEGIN IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'VUZUR_CLOSE') IS DISTINCT FROM '1') THEN EXCEPTION \"结账设置不可修改\"; NEW.\"结账余额\" = CASE WHEN NEW.\"结账日期\" IS NULL THEN NULL ELSE (SELECT COALESCE(SUM(COALESCE(\"收入\", 0) - COALESCE(\"支出\", 0)), 0) FROM \"资金流水账\" WHERE \"日期\" <= NEW.\"结账日期\") END; END END"),
          QStringLiteral("CREATE TRIGGER \"帐套设置_日志\" FOR \"帐套设置\" ACTIVE AFTER INSERT OR UPDATE POSITION 100 AS DECLARE o VARCHAR(4000) = ''; DECLARE n VARCHAR(4000) = ''; DECLARE a VARCHAR(16) = '修改'; BEGIN IF (INSERTING) THEN BEGIN a = '添加'; n = n || '版本' || COALESCE('=' || CAST(NEW.\"版本\" AS VARCHAR(32)), '') || ASCII_CHAR(10); n = n || '建账日期' || COALESCE('=' || CAST(NEW.\"建账日期\" AS VARCHAR(32)), '') || ASCII_CHAR(10); n = n || '期初余额' || COALESCE('=' || CAST(NEW.\"期初余额\" AS VARCHAR(32)), '') || ASCII_CHAR(10); n = n || '结账日期' || COALESCE('=' || CAST(NEW.\"结账日期\" AS VARCHAR(32)), '') || ASCII_CHAR(10); n = n || '结账余额' || COALESCE('=' || CAST(NEW.\"结账余额\" AS VARCHAR(32)), '') || ASCII_CHAR(10); END ELSE BEGIN IF (OLD.\"版本\" IS DISTINCT FROM NEW.\"版本\") THEN BEGIN o = o || '版本' || COALESCE('=' || CAST(OLD.\"版本\" AS VARCHAR(32)), '') || ASCII_CHAR(10); n = n || '版本' || COALESCE('=' || CAST(NEW.\"版本\" AS VARCHAR(32)), '') || ASCII_CHAR(10); END IF (OLD.\"建账日期\" IS DISTINCT FROM NEW.\"建账日期\") THEN BEGIN o = o || '建账日期' || COALESCE('=' || CAST(OLD.\"建账日期\" AS VARCHAR(32)), '') || ASCII_CHAR(10); n = n || '建账日期' || COALESCE('=' || CAST(NEW.\"建账日期\" AS VARCHAR(32)), '') || ASCII_CHAR(10); END IF (OLD.\"期初余额\" IS DISTINCT FROM NEW.\"期初余额\") THEN BEGIN o = o || '期初余额' || COALESCE('=' || CAST(OLD.\"期初余额\" AS VARCHAR(32)), '') || ASCII_CHAR(10); n = n || '期初余额' || COALESCE('=' || CAST(NEW.\"期初余额\" AS VARCHAR(32)), '') || ASCII_CHAR(10); END IF (OLD.\"结账日期\" IS DISTINCT FROM NEW.\"结账日期\") THEN BEGIN o = o || '结账日期' || COALESCE('=' || CAST(OLD.\"结账日期\" AS VARCHAR(32)), '') || ASCII_CHAR(10); n = n || '结账日期' || COALESCE('=' || CAST(NEW.\"结账日期\" AS VARCHAR(32)), '') || ASCII_CHAR(10); END IF (OLD.\"结账余额\" IS DISTINCT FROM NEW.\"结账余额\") THEN BEGIN o = o || '结账余额' || COALESCE('=' || CAST(OLD.\"结账余额\" AS VARCHAR(32)), '') || ASCII_CHAR(10); n = n || '结账余额' || COALESCE('=' || CAST(NEW.\"结账余额\" AS VARCHAR(32)), '') || ASCII_CHAR(10); END IF (NEW.\"结账日期\" IS NULL AND OLD.\"结账日期\" IS NOT NULL OR NEW.\"结账日期\" < OLD.\"结账日期\") THEN a = '反结账'; ELSE IF (OLD.\"结账日期\" IS DISTINCT FROM NEW.\"结账日期\") THEN a = '结账'; END IF (o <> '' OR n <> '') THEN INSERT INTO \"操作日志\" (\"操作\", \"表名\", \"行索引\", \"旧值\", \"新值\") VALUES (:a, '帐套设置', '1', NULLIF(:o, ''), NULLIF(:n, '')); END"),
          QStringLiteral("CREATE TRIGGER \"资金流水账_结账复核\" FOR \"资金流水账\" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 AS DECLARE \"至\" DATE; BEGIN IN AUTONOMOUS TRANSACTION DO SELECT \"结账日期\" FROM \"帐套设置\" WHERE \"编号\" = 1 INTO :\"至\"; IF (\"至\" IS NOT NULL) THEN BEGIN IF ((INSERTING OR UPDATING) AND NEW.\"日期\" <= \"至\") THEN EXCEPTION \"已结账\"; IF ((UPDATING OR DELETING) AND OLD.\"日期\" <= \"至\") THEN EXCEPTION \"已结账\"; END END")}},
    };
    return steps;
}

int NewestSchemaVersion()
{
    return SchemaSteps().isEmpty() ? 1 : SchemaSteps().last().version;
}

TUpgradeBackup SetUpgradeBackup(TUpgradeBackup backup)
{
    TUpgradeBackup previous = upgradeBackup();
    upgradeBackup() = std::move(backup);
    return previous;
}

TSchemaUpgrade::TSchemaUpgrade(QString connectionName, QVector<TSchemaStep> steps)
    : m_connection(std::move(connectionName)), m_steps(std::move(steps))
{
}

QSqlDatabase TSchemaUpgrade::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

int TSchemaUpgrade::ProgramVersion() const
{
    return m_steps.isEmpty() ? 1 : m_steps.last().version;
}

int TSchemaUpgrade::DatabaseVersion() const
{
    const auto failed = [](const QSqlQuery& q) {
        return vesk::Exception(
            vesk::DatabaseErrorText(QStringLiteral("无法读取数据库的版本。"), q.lastError()));
    };
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'")
                        .arg(settingsTable)))
            throw failed(q);
        if (!q.next() || q.value(0).toInt() == 0)
            return 1;
    }
    QSqlQuery q(db());
    if (!q.exec(QStringLiteral("SELECT \"版本\" FROM \"帐套设置\" WHERE \"编号\" = 1")))
        throw failed(q);
    return q.next() ? q.value(0).toInt() : 2;
}

void TSchemaUpgrade::runStep(const TSchemaStep& step) const
{
    QSqlDatabase database = db();
    if (!database.transaction())
        throw vesk::Exception(database.lastError().text());
    QStringList statements = step.statements;
    // The settings table's own step cannot write its row; the next step does.
    if (step.version > 2)
        statements << versionStatement(step.version);
    for (const QString& sql : std::as_const(statements)) {
        QString error;
        {
            QSqlQuery q(database);
            if (!q.exec(sql))
                error = q.lastError().text();
        }
        if (!error.isEmpty()) {
            database.rollback();
            throw vesk::Exception(error);
        }
    }
    if (!database.commit()) {
        const QString error = database.lastError().text();
        database.rollback();
        throw vesk::Exception(error);
    }
}

void TSchemaUpgrade::Run()
{
    const int program = ProgramVersion();
    int current = DatabaseVersion();
    if (current > program)
        throw vesk::Exception(
            QStringLiteral("数据库的版本（第%1版）比本程序所能识别的（第%2版）新，本程序不能使用它。\n"
                           "请安装新版本的程序。")
                .arg(current)
                .arg(program));
    if (current == program)
        return;

    QString backupName;
    if (upgradeBackup()) {
        try {
            backupName = upgradeBackup()(m_connection);
        } catch (const vesk::Exception& e) {
            throw vesk::Exception(QStringLiteral("升级数据库前备份失败，数据库没有升级：\n") + e.Message());
        }
    }

    for (const TSchemaStep& step : std::as_const(m_steps)) {
        if (step.version <= current)
            continue;
        try {
            runStep(step);
        } catch (const vesk::Exception& e) {
            QString message = QStringLiteral("数据库升级到第%1版失败，数据库保持在第%2版：\n%3")
                                  .arg(step.version)
                                  .arg(current)
                                  .arg(e.Message());
            if (!backupName.isEmpty())
                message += QStringLiteral("\n升级前的备份：") + backupName;
            throw vesk::Exception(message);
        }
        current = step.version;
    }
}
