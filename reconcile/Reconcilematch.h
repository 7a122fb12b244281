// Bank reconciliation's arithmetic, apart from the books and the screens: matching
// statement lines with journal entries, and the 银行存款余额调节表 from what stays unmatched.
#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// A statement line or a journal entry as matching sees it: cents signed, money in positive.
struct TMatchItem
{
    qint64 key = 0;
    QDate date;
    qint64 cents = 0;
    QString number; // the bank's 流水号 or the entry's 收据编号; empty when it has none
};

struct TMatchPair
{
    qint64 line = 0;
    qint64 entry = 0;
    bool operator==(const TMatchPair&) const = default;
};

// One line to one entry of the same amount. First where both carry the same number (a
// cheque may clear weeks after it was written: up to a month apart), then at most `days`
// apart, the nearest dates first (the same day before a day apart), earlier lines and
// entries first among equals. No line or entry is matched twice.
QVector<TMatchPair> AutoMatch(const QVector<TMatchItem>& lines, const QVector<TMatchItem>& entries,
                              int days = 3);

struct TAdjustmentItem
{
    QDate date;
    qint64 cents = 0; // as the side's own records have it: money in positive
    QString text;
};

// 企业银行存款日记账余额 + 银行已收企业未收 − 银行已付企业未付 = 调节后余额
// = 银行对账单余额 + 企业已收银行未收 − 企业已付银行未付
struct TAdjustment
{
    qint64 bookBalance = 0;
    qint64 bankBalance = 0;
    QVector<TAdjustmentItem> bankInBookNot;  // 银行已收企业未收
    QVector<TAdjustmentItem> bankOutBookNot; // 银行已付企业未付
    QVector<TAdjustmentItem> bookInBankNot;  // 企业已收银行未收
    QVector<TAdjustmentItem> bookOutBankNot; // 企业已付银行未付

    static qint64 Sum(const QVector<TAdjustmentItem>& items);
    qint64 AdjustedBook() const { return bookBalance + Sum(bankInBookNot) - Sum(bankOutBookNot); }
    qint64 AdjustedBank() const { return bankBalance + Sum(bookInBankNot) - Sum(bookOutBankNot); }
    bool Agrees() const { return AdjustedBook() == AdjustedBank(); }
};

// The statement's four parts from the unmatched statement lines and entries up to the
// period's end; the items' amounts come out positive in each part.
TAdjustment MakeAdjustment(qint64 bookBalance, qint64 bankBalance,
                           const QVector<TAdjustmentItem>& unmatchedLines,
                           const QVector<TAdjustmentItem>& unmatchedEntries);
