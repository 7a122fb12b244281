#include "data/Booksettings.h"

#include "vesk/Veskbase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

TBookSettings ReadBookSettings(const QString& connectionName)
{
    TBookSettings settings;
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    if (!q.exec(QStringLiteral("SELECT \"建账日期\", CAST(\"期初余额\" AS VARCHAR(32)), \"结账日期\" "
                               "FROM \"帐套设置\" WHERE \"编号\" = 1")))
        throw vesk::Exception(q.lastError().text());
    if (q.next()) {
        settings.建账日期 = q.value(0).toDate();
        settings.期初余额 = q.value(1).toString();
        settings.结账日期 = q.value(2).toDate();
    }
    return settings;
}

void SaveOpeningBalance(const QString& connectionName, const QDate& start, const QString& amount)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.transaction())
        throw vesk::Exception(db.lastError().text());
    QString error;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE \"帐套设置\" SET \"建账日期\" = ?, \"期初余额\" = CAST(CAST(? AS "
                                 "VARCHAR(32)) AS NUMERIC(18,2)) WHERE \"编号\" = 1"));
        q.addBindValue(start);
        q.addBindValue(amount);
        if (!q.exec())
            error = q.lastError().text();
        else if (q.numRowsAffected() != 1)
            error = QStringLiteral("帐套设置不存在");
    }
    if (error.isEmpty() && db.commit())
        return;
    if (error.isEmpty())
        error = db.lastError().text();
    db.rollback();
    throw vesk::Exception(error);
}

void SaveClosedThrough(const QString& connectionName, const QDate& through)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.transaction())
        throw vesk::Exception(db.lastError().text());
    QString error;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE \"帐套设置\" SET \"结账日期\" = ? WHERE \"编号\" = 1"));
        q.addBindValue(through.isValid() ? QVariant(through) : QVariant(QMetaType(QMetaType::QDate)));
        if (!q.exec())
            error = q.lastError().text();
        else if (q.numRowsAffected() != 1)
            error = QStringLiteral("帐套设置不存在");
    }
    if (error.isEmpty() && db.commit())
        return;
    if (error.isEmpty())
        error = db.lastError().text();
    db.rollback();
    throw vesk::Exception(error);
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
