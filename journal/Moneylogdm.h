// The cash journal's data module: typed access to the current row of "资金流水账",
// the income/expense category code and the period queries of the list, the chart
// and the statistics.
#pragma once

#include "data/Basedatadm.h"
#include "vesk/Veskprint.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Positions in JournalColumns and JournalCaptions.
enum TJournalColumn {
    jc索引,
    jc日期,
    jc收入,
    jc支出,
    jc收支类别,
    jc往来单位,
    jc款项用途,
    jc收据编号,
    jc款项类别,
    jc收据凭证,
    jc经手人,
    jc备注,
    jc往来单位索引,
    jc账户索引,
    jc转账号
};

// The column names used with the gateway and in condition texts, and the captions
// that begin the setters' check messages (for this table they are the same words).
inline const QStringList JournalColumns{
    QStringLiteral("索引"),         QStringLiteral("日期"),     QStringLiteral("收入"),
    QStringLiteral("支出"),         QStringLiteral("收支类别"), QStringLiteral("往来单位"),
    QStringLiteral("款项用途"),     QStringLiteral("收据编号"), QStringLiteral("款项类别"),
    QStringLiteral("收据凭证"),     QStringLiteral("经手人"),   QStringLiteral("备注"),
    QStringLiteral("往来单位索引"), QStringLiteral("账户索引"), QStringLiteral("转账号")};
inline const QStringList JournalCaptions = JournalColumns;

// A listing of every account at once: its balance is the total funds.
inline constexpr qint64 AllAccounts = 0;

// What a listing of the book keeps besides its dates: a text looked for in 往来单位,
// 款项用途, 备注, 收据编号 and 经手人; a 收支类别 (1, 0, anything else both); a 款项类别
// ("" for every one).
struct TJournalFilter
{
    QString text;
    int category = -1;
    QString kind;
    qint64 account = AllAccounts; // one account's key, or every account
};

// Amounts in cents. opening and closing are the book's balance before and at the
// end of the date range; income, expense and count those of the listed entries.
struct TJournalTotals
{
    qint64 opening = 0;
    qint64 income = 0;
    qint64 expense = 0;
    qint64 closing = 0;
    int count = 0;
};

// "1234.50" for 123450; "-0.05" for -5.
QString CentsText(qint64 cents);
// The cents of a decimal text ("12.5", "-3", ""); 0 for what does not read.
qint64 CentsOf(const QString& text);

// One month of the year report, in cents: the month's income, expense and net, and
// the book's balance at its end.
struct TMonthSums
{
    int year = 0, month = 0;
    qint64 income = 0, expense = 0, net = 0, closing = 0;
};

class T资金流水帐模块 : public T基本数据模块
{
    Q_OBJECT

public:
    explicit T资金流水帐模块(QObject* owner = nullptr);

    // Getters read the row set's current row. Dates are yyyy-MM-dd text.
    QString Get日期(); // today when the stored date does not read (an empty column)
    QString Get收入();
    QString Get支出();
    int Get收支类别(); // 1 income, 0 expense; raises "未知的读取收支类别！" otherwise
    QString Get往来单位();
    QString Get款项用途();
    QString Get备注();
    QString Get收据编号();
    QString Get款项类别();
    QString Get收据凭证();
    QString Get经手人();
    QString Get往来单位索引();
    qint64 Get账户索引();
    // The transfer the entry is a half of; 0 for an ordinary entry.
    qint64 Get转账号();
    // The amount in the column of the stored category (收入 for 1, 支出 for 0); the
    // category's error as Get收支类别 raises it.
    QString Get金额();

    // Setters check the value (raising vesk::Exception with the check's message and
    // leaving the column as it was), then hand it to the gateway.
    void Set日期(const QString& value); // a date, or a date and time whose time is dropped
    void Set收入(const QString& value);
    void Set支出(const QString& value);
    void Set收支类别(int category); // raises "未知的写入收支类别！" for anything but 1 or 0
    void Set往来单位(const QString& value);
    void Set款项用途(const QString& value);
    void Set备注(const QString& value);
    void Set收据编号(const QString& value);
    void Set款项类别(const QString& value);
    void Set收据凭证(const QString& value);
    void Set经手人(const QString& value);
    void Set往来单位索引(const QString& value);
    // The most GBK bytes a text column's setter takes; 0 for the others.
    static int TextLimit(TJournalColumn column);
    void Set账户索引(qint64 account);
    // The entry's amount and category together: the column of the category gets the
    // amount, the other one "0". Raises "未知的写入收支类别！" for anything but 1 or 0,
    // before any column is set; otherwise the checks in the order 支出, 收入, 收支类别.
    void Set金额(int category, const QString& amount);

    // Each query replaces the row set's rows; the first row is then current. A date
    // without a date text (invalid, or outside years 1 to 9999) raises the date check's
    // message before anything reaches the database.
    void QueryDay(const QDate& date);
    void QueryMonth(const QDate& date);
    void QueryYear(const QDate& date);
    void QueryRange(const QDate& from, const QDate& to); // both bounds inclusive, by date
    // category 1 income, 0 expense, anything else both.
    // These three are income and expense: transfers between accounts are left out.
    void QueryByPurpose(const QDate& from, const QDate& to, int category, qint64 account = AllAccounts);
    void QueryByPartner(const QDate& from, const QDate& to, int category, qint64 account = AllAccounts);
    void QueryFlows(const QDate& from, const QDate& to, qint64 account = AllAccounts);
    // The same, ordered by 经手人, 款项类别 or 收据凭证 (any column), for its page.
    void QueryByColumn(TJournalColumn column, const QDate& from, const QDate& to, int category,
                       qint64 account = AllAccounts);
    // The statistics' rows of QueryByPurpose, QueryByPartner or QueryByColumn (column
    // jc款项用途, jc往来单位, jc经手人, jc款项类别 or jc收据凭证) condensed: rows of the
    // column's text with 收入 and 支出 that add up, per text, to the same sums as those
    // entries. Whole months that have their sums are
    // read from them, the rest of the range from its entries (the journal's listing
    // fills the sums; a month without them only costs its entries).
    void QueryTotalsByColumn(TJournalColumn column, const QDate& from, const QDate& to, int category,
                             qint64 account = AllAccounts);

    // "日期">=? AND "日期"<=? with the two days.
    static vesk::TBoundSql RangeCondition(const QDate& from, const QDate& to);
    // RangeCondition, then AND "收支类别"=? with '1' or '0' for category 1 or 0.
    static vesk::TBoundSql RangeCategoryCondition(const QDate& from, const QDate& to, int category);
    // No transfer half, and for one account only its entries: " AND ..." to append.
    static vesk::TBoundSql FlowCondition(qint64 account);

    // The book's listing: the entries of a date range that pass the filter, in the
    // book's order (日期, then 索引), each with 余额, the balance after it of the
    // filter's account, or of every account (opening balances plus every earlier
    // entry, listed or not), with 账户名称 and 转账 ("转账" for a transfer's half).
    void QueryBook(const QDate& from, const QDate& to, const TJournalFilter& filter = {});
    static vesk::TBoundSql BookSelect(const QDate& from, const QDate& to, const TJournalFilter& filter);
    // The totals of the last QueryBook; raises vesk::Exception when none ran.
    TJournalTotals BookTotals();
    QDate BookFrom() const { return m_bookFrom; }
    // The book's balance at the end of each day from from to to, in cents.
    static QList<qint64> DayEndBalances(const QDate& from, const QDate& to, qint64 account = AllAccounts);
    // One account's balance (or the total funds) before the day from, in cents.
    static qint64 BalanceBefore(const QDate& from, qint64 account = AllAccounts);
    // Works out the monthly sums of the past months that have none (or lost theirs
    // to a change), in a transaction of its own; raises vesk::Exception with the
    // database's reason, leaving the sums as they were (balances stay right without them).
    static void FillMonthSums(const QString& connectionName);
    // Every month from January of firstYear to December of lastYear, in order; one
    // GROUP BY of the months in the database and the balance before the first.
    static QList<TMonthSums> MonthSums(int firstYear, int lastYear);
    // The month close's check, before anything is sent: raises ClosedMonthMessage
    // for a day on or before the closed-through day; no date passes.
    void CheckOpenDate(const QDate& date);
    // The 款项类别 the entries use, each once, in order; raises with the database's
    // reason when they cannot be read.
    static QStringList List款项类别();
    QStringList UsedKinds() { return List款项类别(); }
    // The last day of the closed months; invalid while none is closed.
    QDate ClosedThrough();
    // The current row's stored date, "" when it has none.
    QString StoredDate() { return get(jc日期); }
    // The statement line's date when the current entry is matched with one (银行对账);
    // invalid otherwise. A matched entry keeps its date, amount and account.
    QDate MatchedDate();
    QDate BookTo() const { return m_bookTo; }

    // The receipt number the next entry of that year and category (1 收款, 0 付款) takes
    // when nobody else takes one first: "SK2026-0001". Raises vesk::Exception.
    QString ProposedReceiptNumber(const QDate& date, int category);
    // The next added entry takes the next number of its year and category, in its
    // own transaction, in place of the 收据编号 set.
    void TakeReceiptNumber();
    // Whether another entry (not the one of exceptKey) of that year and category has
    // the number.
    bool ReceiptNumberUsed(const QString& number, const QDate& date, int category, const QString& exceptKey);
    // The current entry's 收款收据 (income) or 付款单 (expense), with the business's
    // name; a receipt printed before says 补打 and today's date. Raises vesk::Exception.
    vesk::TReceiptSlip CurrentReceipt();
    // Notes in the change log that the current entry's receipt was printed or saved.
    void RecordReceiptPrinted(const vesk::TReceiptSlip& slip);
    // "¥1,005.08" for 100508.
    static QString AmountFigures(qint64 cents);

    // The form the database gives: the prefix, the year, "-", at least four digits.
    static QString ReceiptNumberText(const QString& prefix, int year, int number);

private:
    QString get(TJournalColumn column);
    QDate m_bookFrom, m_bookTo;
    bool m_bookFiltered = false;
    qint64 m_bookAccount = AllAccounts;
    TJournalFilter m_bookFilter; // the listing's search and filters
};
