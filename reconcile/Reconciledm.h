// Reconciliation in the books: a bank account's statement lines (each stored once),
// their matches with the account's entries, the mappings remembered per account, and
// the 银行存款余额调节表 at a day. Runs on the main data module's connection.
#pragma once

#include "import/Importmapping.h"
#include "reconcile/Reconcilematch.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

inline const QString StatementMappingKind = QStringLiteral("对账单");
inline const QString JournalMappingKind = QStringLiteral("流水账");
inline const QString MatchedEntryMessage =
    QStringLiteral("该帐目已对账，不能修改日期、金额或账户，也不能删除；请先取消对账。");

struct T对账单行
{
    qint64 索引 = 0;
    QDate 日期;
    qint64 金额 = 0; // cents, money in positive
    QString 对方户名;
    QString 摘要;
    QString 流水号;
    bool has余额 = false;
    qint64 余额 = 0;
    int 帐目数 = 0; // the entries matched with it
};

struct T对账帐目
{
    qint64 索引 = 0;
    QDate 日期;
    qint64 金额 = 0; // 收入 − 支出 in cents
    QString 往来单位;
    QString 款项用途;
    QString 收据编号;
    qint64 对账单 = 0; // the matched line; 0 when unmatched
    QDate 对账日期;
};

struct T帐目草稿
{
    qint64 账户 = 0;
    QDate 日期;
    int 收支类别 = 0; // 1 收入 (money in), 0 支出
    qint64 金额 = 0;  // cents, positive
    QString 往来单位;
    qint64 往来单位索引 = 0; // 0: no partner, or more than one, of that name
    QString 款项用途;
    QString 收据编号;
};

struct TStatementStored
{
    int added = 0;
    int existing = 0;             // already in the books from an earlier file
    QVector<TSkippedRow> skipped; // the reader's and this store's, by line
};

struct TAdjustmentAt
{
    TAdjustment parts;
    bool hasBankBalance = false; // no line up to the day carried a 余额
    QDate from;                  // the account's first statement line: the books agree before it
};

namespace reconcile {

// The remembered mapping text of an account's imports of one kind; empty when none.
QString Mapping(qint64 account, const QString& kind);
void SaveMapping(qint64 account, const QString& kind, const QString& text);

// Stores the lines not yet in the account's statement: the same 流水号, or with none the
// same 日期, 金额 and 摘要 at the same occurrence within that day, is already there; a
// 流水号 twice in the file is skipped. One transaction, logged as one import.
TStatementStored StoreStatement(qint64 account, const QString& fileName, const TStatementRead& read);

QVector<T对账单行> Lines(qint64 account, const QDate& from, const QDate& to);
QVector<T对账帐目> Entries(qint64 account, const QDate& from, const QDate& to);

// Matches entries of the line's account with the line: their sum must be its amount,
// and none may be matched already.
void Match(qint64 line, const QList<qint64>& entries);
void Unmatch(qint64 line);
// AutoMatch over the unmatched lines and entries of the period; the matches made.
int AutoMatchPeriod(qint64 account, const QDate& from, const QDate& to, int days);
// The entry an unmatched line (fees, interest) suggests, for the entry dialog: its
// date, amount and category, 对方户名 as the partner (the account's 开户行, else its
// name, when the line names nobody; its key when exactly one partner has the name), 摘要 as 款项用途 and
// 流水号 as 收据编号. Raises for a line matched already and for a line in a closed month.
T帐目草稿 EntryDraft(qint64 line);
// The matched line's date when the entry is matched; invalid otherwise.
QDate MatchedDate(qint64 entry);

TAdjustmentAt AdjustmentAt(qint64 account, const QDate& day);

} // namespace reconcile
