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
        // What a receipt says of the book: the business's name, and the prefixes of
        // the receipt numbers it proposes.
        {13,
         {QStringLiteral("ALTER TABLE \"帐套设置\" ADD \"单位名称\" VARCHAR(64), ADD \"收款编号前缀\" VARCHAR(8), "
                         "ADD \"付款编号前缀\" VARCHAR(8)")}},
        {14, {QStringLiteral("UPDATE \"帐套设置\" SET \"收款编号前缀\" = 'SK', \"付款编号前缀\" = 'FK'")}},
        // The last receipt number taken per year and kind, changed in the entry's own
        // transaction, so two seats never take the same one.
        {15,
         {QStringLiteral("CREATE TABLE \"收据编号序号\" (\"年份\" SMALLINT NOT NULL, \"收支类别\" CHAR(1) NOT NULL, "
                         "\"序号\" INTEGER NOT NULL, PRIMARY KEY (\"年份\", \"收支类别\"))")}},
        {16,
         {QStringLiteral(
              "CREATE TRIGGER \"收据编号序号_日志\" FOR \"收据编号序号\" ACTIVE AFTER INSERT OR UPDATE OR DELETE "
              "POSITION 100 AS BEGIN IF (INSERTING) THEN INSERT INTO \"操作日志\" (\"操作\", \"表名\", \"行索引\", "
              "\"新值\") VALUES ('添加', '收据编号序号', NEW.\"年份\" || '/' || NEW.\"收支类别\", '序号=' || "
              "NEW.\"序号\" || ASCII_CHAR(10)); ELSE IF (UPDATING) THEN INSERT INTO \"操作日志\" (\"操作\", \"表名\", "
              "\"行索引\", \"旧值\", \"新值\") VALUES ('修改', '收据编号序号', NEW.\"年份\" || '/' || NEW.\"收支类别\", "
              "'序号=' || OLD.\"序号\" || ASCII_CHAR(10), '序号=' || NEW.\"序号\" || ASCII_CHAR(10)); ELSE INSERT "
              "INTO \"操作日志\" (\"操作\", \"表名\", \"行索引\", \"旧值\") VALUES ('删除', '收据编号序号', "
              "OLD.\"年份\" || '/' || OLD.\"收支类别\", '序号=' || OLD.\"序号\" || ASCII_CHAR(10)); END"),
          // An entry saved with the flag set takes the next number of its year and
          // kind; without it the number is what the cashier typed.
          QStringLiteral(
              "CREATE TRIGGER \"资金流水账_收据编号\" FOR \"资金流水账\" ACTIVE BEFORE INSERT POSITION 10 AS "
              "DECLARE \"年\" SMALLINT; DECLARE \"号\" INTEGER; DECLARE \"前缀\" VARCHAR(8); BEGIN "
              "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'VUZUR_RECEIPT') = '1' AND NEW.\"日期\" IS NOT NULL AND "
              "NEW.\"收支类别\" IN ('0', '1')) THEN BEGIN "
              "\"年\" = EXTRACT(YEAR FROM NEW.\"日期\"); "
              "SELECT CASE WHEN NEW.\"收支类别\" = '1' THEN \"收款编号前缀\" ELSE \"付款编号前缀\" END "
              "FROM \"帐套设置\" WHERE \"编号\" = 1 INTO :\"前缀\"; "
              "UPDATE \"收据编号序号\" SET \"序号\" = \"序号\" + 1 WHERE \"年份\" = :\"年\" AND \"收支类别\" = "
              "NEW.\"收支类别\" RETURNING \"序号\" INTO :\"号\"; "
              "IF (ROW_COUNT = 0) THEN BEGIN \"号\" = 1; INSERT INTO \"收据编号序号\" (\"年份\", \"收支类别\", "
              "\"序号\") VALUES (:\"年\", NEW.\"收支类别\", 1); END "
              "NEW.\"收据编号\" = COALESCE(\"前缀\", '') || \"年\" || '-' || CASE WHEN \"号\" < 10000 THEN "
              "LPAD(\"号\", 4, '0') ELSE \"号\" END; END END")}},
        // A printed receipt is a log row of its entry; a reprint is found by it.
        {17, {QStringLiteral("CREATE INDEX \"操作日志_行\" ON \"操作日志\" (\"表名\", \"行索引\")")}},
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
