#include "data/Booksettings.h"

#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

TBookSettings ReadBookSettings(const QString& connectionName)
{
    TBookSettings settings;
    QSqlQuery q(vesk::Database(connectionName));
    if (!q.exec(QStringLiteral("SELECT \"建账日期\", CAST(\"期初余额\" AS VARCHAR(32)), \"结账日期\", "
                               "\"单位名称\", \"收款编号前缀\", \"付款编号前缀\" "
                               "FROM \"帐套设置\" WHERE \"编号\" = 1")))
        vesk::RaiseDatabaseError(connectionName, q.lastError(), QStringLiteral("无法读取帐套设置。"));
    if (q.next()) {
        settings.建账日期 = q.value(0).toDate();
        settings.期初余额 = q.value(1).toString();
        settings.结账日期 = q.value(2).toDate();
        settings.单位名称 = q.value(3).toString();
        settings.收款编号前缀 = q.value(4).toString();
        settings.付款编号前缀 = q.value(5).toString();
    }
    return settings;
}

namespace {

struct TStatement
{
    QString sql;
    QVariantList values;
};

// One UPDATE of the settings row in a transaction of its own, its commit checked; the
// statements before it (a log row) share that transaction.
void updateSettings(const QString& connectionName, const QString& sql, const QVariantList& values,
                    const QList<TStatement>& before = {})
{
    QSqlDatabase db = vesk::Database(connectionName);
    const QString failed = QStringLiteral("无法保存帐套设置。");
    if (!db.transaction())
        vesk::RaiseDatabaseError(connectionName, db.lastError(), failed);
    QSqlError error;
    bool missing = false;
    for (const TStatement& statement : before) {
        QSqlQuery q(db);
        q.prepare(statement.sql);
        for (const QVariant& value : statement.values)
            q.addBindValue(value);
        if (!q.exec()) {
            error = q.lastError();
            break;
        }
    }
    if (!error.isValid()) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& value : values)
            q.addBindValue(value);
        if (!q.exec())
            error = q.lastError();
        else
            missing = q.numRowsAffected() != 1;
    }
    if (!error.isValid() && !missing && db.commit())
        return;
    if (!error.isValid() && !missing)
        error = db.lastError();
    db.rollback();
    if (missing)
        throw vesk::Exception(QStringLiteral("帐套设置不存在"));
    vesk::RaiseDatabaseError(connectionName, error, failed);
}

} // namespace

void SaveOpeningBalance(const QString& connectionName, const QDate& start, const QString& amount)
{
    updateSettings(connectionName,
                   QStringLiteral("UPDATE \"帐套设置\" SET \"建账日期\" = ?, \"期初余额\" = CAST(CAST(? AS "
                                  "VARCHAR(32)) AS NUMERIC(18,2)) WHERE \"编号\" = 1"),
                   {start, amount});
}

void SaveBookSettings(const QString& connectionName, const TBookSettings& settings)
{
    updateSettings(connectionName,
                   QStringLiteral("UPDATE \"帐套设置\" SET \"建账日期\" = ?, \"期初余额\" = CAST(CAST(? AS "
                                  "VARCHAR(32)) AS NUMERIC(18,2)), \"单位名称\" = ?, \"收款编号前缀\" = ?, "
                                  "\"付款编号前缀\" = ? WHERE \"编号\" = 1"),
                   {settings.建账日期, settings.期初余额, settings.单位名称, settings.收款编号前缀,
                    settings.付款编号前缀});
}

void SaveClosedThrough(const QString& connectionName, const QDate& through)
{
    const QVariant day = through.isValid() ? QVariant(through) : QVariant(QMetaType(QMetaType::QDate));
    // The close is logged with the change, in its transaction.
    const QString log = QStringLiteral(
        "INSERT INTO \"操作日志\" (\"用户\", \"时间\", \"操作\", \"表名\", \"行索引\", \"旧值\", "
        "\"新值\") "
        "SELECT '', CURRENT_TIMESTAMP, TRIM(CASE WHEN CAST(? AS DATE) IS NULL OR CAST(? AS DATE) < "
        "\"结账日期\" THEN '反结账' ELSE '结账' END), '帐套设置', '1', "
        "'结账日期' || COALESCE('=' || CAST(\"结账日期\" AS VARCHAR(10)), '') || ASCII_CHAR(10), "
        "'结账日期' || COALESCE('=' || CAST(CAST(? AS DATE) AS VARCHAR(10)), '') || ASCII_CHAR(10) "
        "FROM \"帐套设置\" WHERE \"编号\" = 1");
    // The stored nets follow the new day in the same transaction: the trigger refuses
    // every later change on or before it, so they stay true until the next close.
    updateSettings(connectionName, ClosedNetsStatement(), {},
                   {{log, {day, day, day}},
                    {QStringLiteral("UPDATE \"帐套设置\" SET \"结账日期\" = ? WHERE \"编号\" = 1"), {day}}});
}

QString ClosedNetsStatement()
{
    return QStringLiteral(
        "UPDATE \"帐套设置\" SET \"结账余额\" = CASE WHEN \"结账日期\" IS NULL THEN NULL ELSE "
        "(SELECT COALESCE(SUM(COALESCE(\"收入\", 0) - COALESCE(\"支出\", 0)), 0) FROM \"资金流水账\" "
        "WHERE \"日期\" <= \"帐套设置\".\"结账日期\") END WHERE \"编号\" = 1");
}

QDate NextMonthToClose(const TBookSettings& settings, const QDate& suggested)
{
    const QDate month = settings.结账日期.isValid() ? settings.结账日期.addDays(1) : suggested;
    return QDate(month.year(), month.month(), 1);
}

QDate ReopenedThrough(const TBookSettings& settings, const QDate& firstEntry)
{
    if (!settings.结账日期.isValid())
        return QDate();
    const QDate through = QDate(settings.结账日期.year(), settings.结账日期.month(), 1).addDays(-1);
    QDate first = settings.建账日期;
    if (firstEntry.isValid() && (!first.isValid() || firstEntry < first))
        first = firstEntry;
    return first.isValid() && through >= first ? through : QDate();
}

QDate FirstEntryDate(const QString& connectionName)
{
    QSqlQuery q(vesk::Database(connectionName));
    if (q.exec(QStringLiteral("SELECT MIN(\"日期\") FROM \"资金流水账\"")) && q.next())
        return q.value(0).toDate();
    return QDate();
}
