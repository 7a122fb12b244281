// The book's settings row in "帐套设置": the day the books start, the cash held
// that day and the last closed day.
#pragma once

#include <QDate>
#include <QString>

struct TBookSettings
{
    QDate 建账日期; // invalid when never set
    QString 期初余额 = QStringLiteral("0.00");
    QDate 结账日期; // invalid while no month is closed
};

// Raise vesk::Exception with the database's message.
TBookSettings ReadBookSettings(const QString& connectionName);
// amount is a decimal text; saved in one transaction whose commit is checked.
void SaveOpeningBalance(const QString& connectionName, const QDate& start, const QString& amount);
