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
    if (!q.exec(QStringLiteral("SELECT \"建账日期\", CAST(\"期初余额\" AS VARCHAR(32)), \"结账日期\" "
                               "FROM \"帐套设置\" WHERE \"编号\" = 1")))
        vesk::RaiseDatabaseError(connectionName, q.lastError(), QStringLiteral("无法读取帐套设置。"));
    if (q.next()) {
        settings.建账日期 = q.value(0).toDate();
        settings.期初余额 = q.value(1).toString();
        settings.结账日期 = q.value(2).toDate();
    }
    return settings;
}

namespace {

// One call of a procedure of the books in a transaction of its own, its commit
// checked: the procedures alone hold the right to change the settings row.
void callProcedure(const QString& connectionName, const QString& sql, const QVariantList& values)
{
    QSqlDatabase db = vesk::Database(connectionName);
    const QString failed = QStringLiteral("无法保存帐套设置。");
    if (!db.transaction())
        vesk::RaiseDatabaseError(connectionName, db.lastError(), failed);
    QSqlError error;
    {
        QSqlQuery q(db);
        // The server checks the right to run a procedure when the call is prepared.
        if (!q.prepare(sql)) {
            error = q.lastError();
        } else {
            for (const QVariant& value : values)
                q.addBindValue(value);
            if (!q.exec())
                error = q.lastError();
        }
    }
    if (!error.isValid() && db.commit())
        return;
    if (!error.isValid())
        error = db.lastError();
    db.rollback();
    // On shared books a seat's login may not run them; the server says so in English.
    if (error.text().contains(QLatin1String("no permission")))
        throw vesk::Exception(failed + QStringLiteral("\n这个座位的数据库登录没有这项权限：结账、反结账和期初设置"
                                                      "只能在管理员的座位（角色 VUZUR_ADMIN）上进行。\n") +
                              error.text());
    vesk::RaiseDatabaseError(connectionName, error, failed);
}

} // namespace

void SaveOpeningBalance(const QString& connectionName, const QDate& start, const QString& amount)
{
    callProcedure(connectionName,
                  QStringLiteral("EXECUTE PROCEDURE \"期初设置\"(?, CAST(CAST(? AS VARCHAR(32)) AS NUMERIC(18,2)))"),
                  {start, amount});
}

void SaveClosedThrough(const QString& connectionName, const QDate& through)
{
    const QVariant day = through.isValid() ? QVariant(through) : QVariant(QMetaType(QMetaType::QDate));
    // The procedure logs the close and stores the nets through the new day in the same
    // transaction: the trigger refuses every later change on or before it, so they stay
    // true until the next close.
    callProcedure(connectionName, QStringLiteral("EXECUTE PROCEDURE \"结账\"(?)"), {day});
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
