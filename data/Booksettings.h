// The book's settings row in "帐套设置": the day the books start, the cash held
// that day, the last closed day, the business's name and the receipt prefixes.
#pragma once

#include <QDate>
#include <QString>

struct TBookSettings
{
    QDate 建账日期; // invalid when never set
    QString 期初余额 = QStringLiteral("0.00");
    QDate 结账日期; // invalid while no month is closed
    QString 单位名称;
    QString 收款编号前缀 = QStringLiteral("SK");
    QString 付款编号前缀 = QStringLiteral("FK");
};

// Raise vesk::Exception with the database's message.
TBookSettings ReadBookSettings(const QString& connectionName);
// amount is a decimal text; saved in one transaction whose commit is checked.
void SaveOpeningBalance(const QString& connectionName, const QDate& start, const QString& amount);
// The opening balance with the business's name and the receipt prefixes, in one
// checked transaction; the closed-through day is left as it is.
void SaveBookSettings(const QString& connectionName, const TBookSettings& settings);

// The message of the month close, the database's exception's text as well.
inline const QString ClosedMonthMessage = QStringLiteral("该日期所在月份已结账，不能添加、修改或删除。");

// Sets the closed-through day (none when invalid), in one checked transaction, and
// 结账余额 with it: the database stores the sum of the nets (收入 - 支出) through the
// day, NULL while none is closed. Waits up to waitSeconds for other seats' uncommitted entries, then
// refuses with a message saying so.
void SaveClosedThrough(const QString& connectionName, const QDate& through, int waitSeconds = 5);
// The book's first account, 现金: it holds the book's start and every entry that
// names no account. The close stores each account's nets beside the book's.
inline constexpr qint64 CashAccount = 1;
// The month the next close takes: the one after the closed-through day; with none
// closed yet, suggested is taken as it is.
QDate NextMonthToClose(const TBookSettings& settings, const QDate& suggested);
// The closed-through day after reopening the last closed month: the end of the
// month before it, or none once that lies before the books' first day.
QDate ReopenedThrough(const TBookSettings& settings, const QDate& firstEntry);
// The day of the journal's first entry; invalid when there is none or it cannot be read.
QDate FirstEntryDate(const QString& connectionName);
