#include "data/Schemaupgrade.h"

#include "data/Booksettings.h"
#include "data/Changelog.h"
#include "data/Seatrights.h"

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
        // The database login beside the program's user: a seat that names another
        // user for its session is still seen as itself.
        {13, {QStringLiteral("ALTER TABLE \"操作日志\" ADD \"数据库用户\" VARCHAR(63)")}},
        {14, {QStringLiteral("CREATE EXCEPTION \"日志事件无效\" '这项记录只能由数据库写入操作日志。'")}},
        // What no seat may write itself goes through procedures that hold the rights:
        // the program's own events, the month close and the opening balance.
        {15,
         {QStringLiteral(
              "CREATE OR ALTER TRIGGER \"操作日志_写入\" FOR \"操作日志\" ACTIVE BEFORE INSERT POSITION 0 AS "
              "BEGIN NEW.\"时间\" = CURRENT_TIMESTAMP; "
              "NEW.\"用户\" = COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'VUZUR_USER'), CURRENT_USER); "
              "NEW.\"数据库用户\" = CURRENT_USER; END"),
          QStringLiteral(
              "CREATE PROCEDURE \"记录事件\" (\"操作\" VARCHAR(16), \"表名\" VARCHAR(32), "
              "\"行索引\" VARCHAR(64), \"新值\" VARCHAR(4000)) AS BEGIN "
              "IF (:\"操作\" IN ('添加', '修改', '删除', '结账', '反结账', '期初设置')) THEN "
              "EXCEPTION \"日志事件无效\"; "
              "INSERT INTO \"操作日志\" (\"用户\", \"时间\", \"操作\", \"表名\", \"行索引\", \"新值\") "
              "VALUES ('', CURRENT_TIMESTAMP, :\"操作\", :\"表名\", :\"行索引\", :\"新值\"); END"),
          QStringLiteral(
              "CREATE PROCEDURE \"结账\" (\"至\" DATE) AS DECLARE \"原\" DATE; BEGIN "
              "SELECT \"结账日期\" FROM \"帐套设置\" WHERE \"编号\" = 1 INTO :\"原\"; "
              "IF (ROW_COUNT = 0) THEN EXCEPTION \"日志事件无效\" '帐套设置不存在'; "
              "INSERT INTO \"操作日志\" (\"用户\", \"时间\", \"操作\", \"表名\", \"行索引\", \"旧值\", "
              "\"新值\") VALUES ('', CURRENT_TIMESTAMP, "
              "TRIM(IIF(:\"至\" IS NULL OR :\"至\" < :\"原\", '反结账', '结账')), '帐套设置', '1', "
              "'结账日期' || COALESCE('=' || CAST(:\"原\" AS VARCHAR(10)), '') || ASCII_CHAR(10), "
              "'结账日期' || COALESCE('=' || CAST(:\"至\" AS VARCHAR(10)), '') || ASCII_CHAR(10)); "
              "UPDATE \"帐套设置\" SET \"结账日期\" = :\"至\" WHERE \"编号\" = 1; "
              "UPDATE \"帐套设置\" SET \"结账余额\" = CASE WHEN \"结账日期\" IS NULL THEN NULL ELSE "
              "(SELECT COALESCE(SUM(COALESCE(\"收入\", 0) - COALESCE(\"支出\", 0)), 0) FROM \"资金流水账\" "
              "WHERE \"日期\" <= \"帐套设置\".\"结账日期\") END WHERE \"编号\" = 1; END"),
          QStringLiteral(
              "CREATE PROCEDURE \"期初设置\" (\"建账日期\" DATE, \"期初余额\" NUMERIC(18,2)) AS BEGIN "
              "UPDATE \"帐套设置\" SET \"建账日期\" = :\"建账日期\", \"期初余额\" = :\"期初余额\" "
              "WHERE \"编号\" = 1; "
              "IF (ROW_COUNT = 0) THEN EXCEPTION \"日志事件无效\" '帐套设置不存在'; END")}},
        // The rights of the seats' logins (data/Seatrights.cpp grants them after the
        // upgrade).
        {16,
         {QStringLiteral("CREATE ROLE VUZUR_SEAT"), QStringLiteral("CREATE ROLE VUZUR_ADMIN")}},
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
    // A seat's login holds no right on the structure: it would fail half-way, so it
    // changes nothing and says who can.
    if (IsSeatLogin(m_connection))
        throw vesk::Exception(
            QStringLiteral("帐簿需要从第%1版升级到第%2版，升级只能用帐簿数据库所有者的登录进行，"
                           "这个座位的登录 %3 不能升级。帐簿没有改动。\n"
                           "请管理员用所有者的登录启动一次 Vuzur，或在服务器上运行 "
                           "sh tools/setup.sh share upgrade。")
                .arg(current)
                .arg(program)
                .arg(db().userName()));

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
    // The newest books' tables, procedures and triggers get their rights, the ones a
    // step added included.
    if (current == NewestSchemaVersion()) {
        try {
            GrantSeatRights(m_connection);
        } catch (const vesk::Exception& e) {
            throw vesk::Exception(QStringLiteral("数据库已升级到第%1版，但座位的权限没有设置：\n%2")
                                      .arg(current)
                                      .arg(e.Message()));
        }
    }
}
