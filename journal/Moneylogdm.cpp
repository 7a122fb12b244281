#include "journal/Moneylogdm.h"
#include "accounts/Balancewalk.h"
#include "vesk/Veskdataset.h"
#include "vesk/Veskdiagnostics.h"

#include "data/Booksettings.h"
#include "data/Changelog.h"
#include "data/Maindm.h"
#include "vesk/Veskamountwords.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskinput.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Once a day per connection the months just past get their sums, at the first
// listing or statistics; a failure (a seat changing that month at the same moment)
// only leaves them for later, since a month without sums is read from its entries.
void fillMonthSumsOnceADay()
{
    static QHash<QString, QDate> filled;
    if (!主数据模块 || filled.value(主数据模块->ConnectionName()) == QDate::currentDate())
        return;
    try {
        T资金流水帐模块::FillMonthSums(主数据模块->ConnectionName());
        filled.insert(主数据模块->ConnectionName(), QDate::currentDate());
    } catch (const vesk::Exception& e) {
        qWarning("%s", qUtf8Printable(e.Message()));
    }
}

const QStringList& journalFields()
{
    // The column order of every SELECT and INSERT the gateway builds.
    static const QStringList fields{
        JournalColumns[jc日期],     JournalColumns[jc收入],     JournalColumns[jc支出],
        JournalColumns[jc收支类别], JournalColumns[jc往来单位], JournalColumns[jc款项用途],
        JournalColumns[jc备注],     JournalColumns[jc收据编号], JournalColumns[jc款项类别],
        JournalColumns[jc收据凭证], JournalColumns[jc经手人],   JournalColumns[jc往来单位索引],
        JournalColumns[jc账户索引]};
    return fields;
}

QString quotedName(TJournalColumn column)
{
    return Enquote(JournalColumns[column], QStringLiteral("\""));
}

} // namespace

T资金流水帐模块::T资金流水帐模块(QObject* owner)
    : T基本数据模块(owner, QStringLiteral("资金流水账"), JournalColumns[jc索引], journalFields())
{
    // An entry that names no account goes where the database's default puts it.
    Set账户索引(CashAccount);
}

QString T资金流水帐模块::get(TJournalColumn column)
{
    return vesksql数据->GetFieldData(JournalColumns[column]);
}

QString T资金流水帐模块::Get日期()
{
    QDate date = ReadDate(get(jc日期));
    if (!date.isValid())
        date = QDate::currentDate();
    return DateText(date);
}

QString T资金流水帐模块::Get收入()
{
    return get(jc收入);
}

QString T资金流水帐模块::Get支出()
{
    return get(jc支出);
}

int T资金流水帐模块::Get收支类别()
{
    const QString stored = get(jc收支类别);
    if (stored == QLatin1String("1"))
        return 1;
    if (stored == QLatin1String("0"))
        return 0;
    throw vesk::Exception(QStringLiteral("未知的读取收支类别！"));
}

QString T资金流水帐模块::Get往来单位()
{
    return get(jc往来单位);
}

QString T资金流水帐模块::Get款项用途()
{
    return get(jc款项用途);
}

QString T资金流水帐模块::Get备注()
{
    return get(jc备注);
}

QString T资金流水帐模块::Get收据编号()
{
    return get(jc收据编号);
}

QString T资金流水帐模块::Get款项类别()
{
    return get(jc款项类别);
}

QString T资金流水帐模块::Get收据凭证()
{
    return get(jc收据凭证);
}

QString T资金流水帐模块::Get经手人()
{
    return get(jc经手人);
}

QString T资金流水帐模块::Get往来单位索引()
{
    return get(jc往来单位索引);
}

qint64 T资金流水帐模块::Get账户索引()
{
    const qint64 account = get(jc账户索引).toLongLong();
    return account > 0 ? account : CashAccount;
}

qint64 T资金流水帐模块::Get转账号()
{
    // Only the book's listing carries it.
    return ds数据->FieldIndex(JournalColumns[jc转账号]) >= 0
               ? ds数据->FieldText(JournalColumns[jc转账号]).toLongLong()
               : 0;
}

QString T资金流水帐模块::Get金额()
{
    return Get收支类别() == 1 ? Get收入() : Get支出();
}

void T资金流水帐模块::Set日期(const QString& value)
{
    const QDateTime read = ReadDateTime(value);
    if (!read.isValid())
        throw vesk::Exception(QStringLiteral("'%1'不是有效的日期和时间").arg(value));
    CheckDate(read.date(), JournalCaptions[jc日期]);
    vesksql数据->SetFieldData(JournalColumns[jc日期], DateText(read.date()), QString());
}

void T资金流水帐模块::Set收入(const QString& value)
{
    CheckDecimal(value, JournalCaptions[jc收入]);
    vesksql数据->SetFieldData(JournalColumns[jc收入], value, QStringLiteral("0"));
}

void T资金流水帐模块::Set支出(const QString& value)
{
    CheckDecimal(value, JournalCaptions[jc支出]);
    vesksql数据->SetFieldData(JournalColumns[jc支出], value, QStringLiteral("0"));
}

void T资金流水帐模块::Set收支类别(int category)
{
    if (category != 0 && category != 1)
        throw vesk::Exception(QStringLiteral("未知的写入收支类别！"));
    vesksql数据->SetFieldData(JournalColumns[jc收支类别], QString::number(category), QString());
}

int T资金流水帐模块::TextLimit(TJournalColumn column)
{
    switch (column) {
    case jc往来单位:
    case jc备注:
        return 64;
    case jc款项用途:
    case jc收据编号:
    case jc款项类别:
    case jc收据凭证:
    // 32 bytes, although the column holds more: handlers' names have always been held to it.
    case jc经手人:
        return 32;
    default:
        return 0;
    }
}

void T资金流水帐模块::Set往来单位(const QString& value)
{
    CheckRequired(value, JournalCaptions[jc往来单位]);
    CheckLength(value, JournalCaptions[jc往来单位], TextLimit(jc往来单位));
    vesksql数据->SetFieldData(JournalColumns[jc往来单位], value, QString());
}

void T资金流水帐模块::Set款项用途(const QString& value)
{
    CheckLength(value, JournalCaptions[jc款项用途], TextLimit(jc款项用途));
    vesksql数据->SetFieldData(JournalColumns[jc款项用途], value, QString());
}

void T资金流水帐模块::Set备注(const QString& value)
{
    CheckLength(value, JournalCaptions[jc备注], TextLimit(jc备注));
    vesksql数据->SetFieldData(JournalColumns[jc备注], value, QString());
}

void T资金流水帐模块::Set收据编号(const QString& value)
{
    CheckLength(value, JournalCaptions[jc收据编号], TextLimit(jc收据编号));
    vesksql数据->SetFieldData(JournalColumns[jc收据编号], value, QString());
}

void T资金流水帐模块::Set款项类别(const QString& value)
{
    CheckLength(value, JournalCaptions[jc款项类别], TextLimit(jc款项类别));
    vesksql数据->SetFieldData(JournalColumns[jc款项类别], value, QString());
}

void T资金流水帐模块::Set收据凭证(const QString& value)
{
    CheckLength(value, JournalCaptions[jc收据凭证], TextLimit(jc收据凭证));
    vesksql数据->SetFieldData(JournalColumns[jc收据凭证], value, QString());
}

void T资金流水帐模块::Set经手人(const QString& value)
{
    CheckLength(value, JournalCaptions[jc经手人], TextLimit(jc经手人));
    vesksql数据->SetFieldData(JournalColumns[jc经手人], value, QString());
}

void T资金流水帐模块::Set往来单位索引(const QString& value)
{
    vesksql数据->SetFieldData(JournalColumns[jc往来单位索引], value, QStringLiteral("0"));
}

void T资金流水帐模块::Set账户索引(qint64 account)
{
    vesksql数据->SetFieldData(JournalColumns[jc账户索引], QString::number(account), QString());
}

void T资金流水帐模块::Set金额(int category, const QString& amount)
{
    if (category != 0 && category != 1)
        throw vesk::Exception(QStringLiteral("未知的写入收支类别！"));
    const QString zero = QStringLiteral("0");
    Set支出(category == 0 ? amount : zero);
    Set收入(category == 1 ? amount : zero);
    Set收支类别(category);
}

void T资金流水帐模块::QueryDay(const QDate& date)
{
    CheckDate(date, JournalCaptions[jc日期]);
    vesksql数据->Select(quotedName(jc日期) + QStringLiteral("=?"), QString(), {date});
}

void T资金流水帐模块::QueryMonth(const QDate& date)
{
    CheckDate(date, JournalCaptions[jc日期]);
    const QDate first(date.year(), date.month(), 1);
    QueryRange(first, QDate(date.year(), date.month(), first.daysInMonth()));
}

void T资金流水帐模块::QueryYear(const QDate& date)
{
    CheckDate(date, JournalCaptions[jc日期]);
    QueryRange(QDate(date.year(), 1, 1), QDate(date.year(), 12, 31));
}

void T资金流水帐模块::QueryRange(const QDate& from, const QDate& to)
{
    const vesk::TBoundSql where = RangeCondition(from, to);
    vesksql数据->Select(where.sql, quotedName(jc日期), where.values);
}

namespace {

vesk::TBoundSql operator+(vesk::TBoundSql left, const vesk::TBoundSql& right)
{
    left.sql += right.sql;
    left.values += right.values;
    return left;
}

} // namespace

void T资金流水帐模块::QueryByPurpose(const QDate& from, const QDate& to, int category, qint64 account)
{
    QueryByColumn(jc款项用途, from, to, category, account);
}

void T资金流水帐模块::QueryByPartner(const QDate& from, const QDate& to, int category, qint64 account)
{
    QueryByColumn(jc往来单位, from, to, category, account);
}

void T资金流水帐模块::QueryFlows(const QDate& from, const QDate& to, qint64 account)
{
    const vesk::TBoundSql where = RangeCondition(from, to) + FlowCondition(account);
    vesksql数据->Select(where.sql, quotedName(jc日期), where.values);
}

vesk::TBoundSql T资金流水帐模块::FlowCondition(qint64 account)
{
    if (account == AllAccounts)
        return {QStringLiteral(" AND \"转账号\" IS NULL"), {}};
    return {QStringLiteral(" AND \"转账号\" IS NULL AND \"账户索引\" = ?"), {account}};
}

void T资金流水帐模块::QueryByColumn(TJournalColumn column, const QDate& from, const QDate& to, int category,
                                    qint64 account)
{
    const vesk::TBoundSql where = RangeCategoryCondition(from, to, category) + FlowCondition(account);
    vesksql数据->Select(where.sql, quotedName(column), where.values);
}

void T资金流水帐模块::QueryTotalsByColumn(TJournalColumn column, const QDate& from, const QDate& to,
                                          int category, qint64 account)
{
    if (column != jc往来单位 && column != jc款项用途 && column != jc经手人 && column != jc款项类别 &&
        column != jc收据凭证)
        throw vesk::Exception(QStringLiteral("没有按\"%1\"的月度合计").arg(JournalColumns[column]));
    CheckDate(from, JournalCaptions[jc日期]);
    CheckDate(to, JournalCaptions[jc日期]);
    ds数据->SetDerivedColumns({});
    fillMonthSumsOnceADay();
    // The books' procedure reads each account's valid whole months from the sums and
    // the rest of the range (partial and marked months) from index ranges of entries.
    vesksql数据->SQL = QStringLiteral("SELECT \"名称\" AS ") + quotedName(column) +
                       QStringLiteral(", \"收入\", \"支出\" FROM \"统计合计\"(?, ?, ?, ?, ?) ORDER BY 1");
    vesksql数据->Values = {JournalColumns[column], from, to,
                           category == 0 || category == 1 ? QString::number(category) : QString(), account};
    vesksql数据->ActiveSQL();
}

vesk::TBoundSql T资金流水帐模块::RangeCondition(const QDate& from, const QDate& to)
{
    CheckDate(from, JournalCaptions[jc日期]);
    CheckDate(to, JournalCaptions[jc日期]);
    const QString date = quotedName(jc日期);
    return {date + QStringLiteral(">=? AND ") + date + QStringLiteral("<=?"), {from, to}};
}

vesk::TBoundSql T资金流水帐模块::RangeCategoryCondition(const QDate& from, const QDate& to, int category)
{
    vesk::TBoundSql condition = RangeCondition(from, to);
    if (category == 0 || category == 1) {
        condition.sql += QStringLiteral(" AND ") + quotedName(jc收支类别) + QStringLiteral("=?");
        condition.values << QString::number(category);
    }
    return condition;
}

QString CentsText(qint64 cents)
{
    const qint64 whole = (cents < 0 ? -cents : cents);
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(whole / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

qint64 CentsOf(const QString& text)
{
    QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? t : t.left(point);
    const QString fraction =
        (point < 0 ? QString() : t.mid(point + 1)).leftJustified(2, QLatin1Char('0'), true);
    bool wholeOk = true, fractionOk = true;
    const qint64 w = whole.isEmpty() ? 0 : whole.toLongLong(&wholeOk);
    const qint64 f = fraction.toLongLong(&fractionOk);
    if (!wholeOk || !fractionOk)
        return 0;
    const qint64 cents = w * 100 + f;
    return negative ? -cents : cents;
}

namespace {

// A row's effect on the balance; NULL amounts count 0.
const QString kNet = QStringLiteral("COALESCE(\"收入\", 0) - COALESCE(\"支出\", 0)");

// The block's parameter of the account it is about, or none for every account.
QString accountParameter(qint64 account)
{
    return account == AllAccounts ? QString() : QStringLiteral("\"本账户\"");
}

// Runs sql with values bound to its ? in order, ready for next(); raises failed with
// the database's reason.
QSqlQuery runBound(const QString& connectionName, const QString& sql, const QVariantList& values,
                   const QString& failed)
{
    QSqlQuery q(vesk::Database(connectionName));
    q.setForwardOnly(true);
    if (!vesk::ExecBound(q, sql, values))
        vesk::RaiseDatabaseError(connectionName, q.lastError(), failed);
    return q;
}

// The balance before from as the database computes it for the listing, in cents.
qint64 readBalanceBefore(const QString& connectionName, const QDate& from, qint64 account,
                         const QString& failed)
{
    const bool one = account != AllAccounts;
    const QString sql =
        QStringLiteral("EXECUTE BLOCK (\"起\" DATE = ?%1) RETURNS (\"文本\" VARCHAR(32)) AS DECLARE \"余额\" "
                       "NUMERIC(18,2); %2BEGIN %3\"文本\" = CAST(\"余额\" AS VARCHAR(32)); SUSPEND; END")
            .arg(one ? QStringLiteral(", \"本账户\" BIGINT = ?") : QString(), balancewalk::Variables(),
                 balancewalk::BalanceBefore(QStringLiteral("\"起\""), accountParameter(account)));
    QVariantList values{from};
    if (one)
        values << account;
    QSqlQuery q = runBound(connectionName, sql, values, failed);
    if (!q.next())
        vesk::RaiseDatabaseError(connectionName, q.lastError(), failed);
    return CentsOf(q.value(0).toString());
}

// The longest search text sent: far longer than any column searched, so cutting it
// there finds the same rows.
constexpr int searchLength = 1000;

// What a filter keeps, as a condition ("" keeps all) and the values it binds. In a
// block (parameters not null) the condition reads the block's row variables and its
// parameters, whose declarations go to parameters; otherwise it has a ? per value.
vesk::TBoundSql filterCondition(const TJournalFilter& filter, QString* parameters)
{
    const bool block = parameters != nullptr;
    QStringList conditions;
    vesk::TBoundSql bound;
    const QString text = filter.text.trimmed().left(searchLength);
    if (!text.isEmpty()) {
        // CONTAINING has no wildcards: the typed text is only ever a value.
        QStringList any;
        for (TJournalColumn c : {jc往来单位, jc款项用途, jc备注, jc收据编号, jc经手人}) {
            any << quotedName(c) + QStringLiteral(" CONTAINING ") +
                       (block ? QStringLiteral("\"找\"")
                              : QStringLiteral("CAST(? AS VARCHAR(%1))").arg(searchLength));
            if (!block)
                bound.values << text;
        }
        if (block) {
            *parameters += QStringLiteral(", \"找\" VARCHAR(%1) = ?").arg(searchLength);
            bound.values << text;
        }
        conditions << QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    if (filter.category == 0 || filter.category == 1) {
        conditions << quotedName(jc收支类别) + (block ? QStringLiteral(" = \"别\"") : QStringLiteral(" = ?"));
        if (block)
            *parameters += QStringLiteral(", \"别\" TYPE OF COLUMN \"资金流水账\".\"收支类别\" = ?");
        bound.values << QString::number(filter.category);
    }
    if (!filter.kind.isEmpty()) {
        conditions << quotedName(jc款项类别) + (block ? QStringLiteral(" = \"类\"") : QStringLiteral(" = ?"));
        if (block)
            *parameters += QStringLiteral(", \"类\" VARCHAR(%1) = ?").arg(searchLength);
        bound.values << filter.kind;
    }
    bound.sql = conditions.join(QStringLiteral(" AND "));
    return bound;
}

// A listed amount in cents. The row set writes decimals as -?digits.dd, which is
// read here without building a string; anything else goes the general way.
qint64 cellCents(const QByteArray& cell)
{
    qsizetype i = 0;
    const bool negative = !cell.isEmpty() && cell[0] == '-';
    if (negative)
        ++i;
    qint64 whole = 0;
    int digits = 0;
    for (; i < cell.size() && cell[i] >= '0' && cell[i] <= '9' && digits < 16; ++i, ++digits)
        whole = whole * 10 + (cell[i] - '0');
    qint64 fraction = 0;
    int places = 0;
    if (i < cell.size() && cell[i] == '.') {
        for (++i; i < cell.size() && cell[i] >= '0' && cell[i] <= '9' && places < 2; ++i, ++places)
            fraction = fraction * 10 + (cell[i] - '0');
    }
    if (i != cell.size())
        return CentsOf(QString::fromUtf8(cell));
    for (; places < 2; ++places)
        fraction *= 10;
    const qint64 cents = whole * 100 + fraction;
    return negative ? -cents : cents;
}

} // namespace

namespace {

// One account's rows in the book's order, by its index whatever the statistics say:
// after the upgrade they know of one account only.
const QString oneAccountPlan =
    QStringLiteral("PLAN (\"行\" ORDER \"资金流水账_账户日期\" INDEX (\"资金流水账_账户日期\")) ");

} // namespace

vesk::TBoundSql T资金流水帐模块::BookSelect(const QDate& from, const QDate& to, const TJournalFilter& filter)
{
    CheckDate(from, JournalCaptions[jc日期]);
    CheckDate(to, JournalCaptions[jc日期]);
    QStringList names{quotedName(jc索引)};
    for (const QString& field : journalFields())
        names << Enquote(field, QStringLiteral("\""));
    names << quotedName(jc转账号);
    QStringList returns, columns, into;
    for (const QString& name : std::as_const(names)) {
        returns << name + QStringLiteral(" TYPE OF COLUMN \"资金流水账\".") + name;
        columns << QStringLiteral("\"行\".") + name;
        into << QLatin1Char(':') + name;
    }
    // A block that walks the range on the (日期, 索引) index, or for one account on
    // (账户索引, 日期, 索引), carrying the balance from row to row: no sort, no join,
    // and each row read once. A window function sorts its rows whatever the index
    // offers. Hidden rows move the balance too.
    const bool one = filter.account != AllAccounts;
    QString parameters = QStringLiteral("\"起\" DATE = ?, \"讫\" DATE = ?");
    QVariantList values{from, to};
    if (one) {
        parameters += QStringLiteral(", \"本账户\" BIGINT = ?");
        values << filter.account;
    }
    const vesk::TBoundSql condition = filterCondition(filter, &parameters);
    values += condition.values;
    const QString sql =
        QStringLiteral("EXECUTE BLOCK (%1) RETURNS (%2, \"余额\" NUMERIC(18,2)) AS %3BEGIN %4"
                       "FOR SELECT %5 FROM \"资金流水账\" AS \"行\" "
                       "WHERE %6\"行\".\"日期\" >= :\"起\" AND \"行\".\"日期\" <= :\"讫\" %7"
                       "ORDER BY %8\"行\".\"日期\", \"行\".\"索引\" INTO %9 DO BEGIN "
                       "\"余额\" = \"余额\" + COALESCE(\"收入\", 0) - COALESCE(\"支出\", 0); %10SUSPEND; "
                       "END END")
            .arg(parameters, returns.join(QStringLiteral(", ")), balancewalk::Variables(),
                 balancewalk::BalanceBefore(QStringLiteral("\"起\""), accountParameter(filter.account)),
                 columns.join(QStringLiteral(", ")),
                 one ? QStringLiteral("\"行\".\"账户索引\" = :\"本账户\" AND ") : QString(),
                 one ? oneAccountPlan : QString(), one ? QStringLiteral("\"行\".\"账户索引\", ") : QString(),
                 into.join(QStringLiteral(", ")),
                 condition.sql.isEmpty() ? QString() : QStringLiteral("IF (%1) THEN ").arg(condition.sql));
    return {sql, values};
}

void T资金流水帐模块::QueryBook(const QDate& from, const QDate& to, const TJournalFilter& filter)
{
    fillMonthSumsOnceADay();
    const vesk::TBoundSql select = BookSelect(from, to, filter);
    // The accounts' names and the transfers' mark are made here from the row's own
    // numbers: the database then sends neither with every row.
    QHash<QByteArray, QByteArray> accountNames;
    {
        QSqlQuery q =
            runBound(ds数据->ConnectionName(), QStringLiteral("SELECT \"索引\", \"名称\" FROM \"账户\""), {},
                     QStringLiteral("无法读取账户。"));
        while (q.next())
            accountNames.insert(q.value(0).toString().toUtf8(), q.value(1).toString().toUtf8());
    }
    ds数据->SetDerivedColumns(
        {{QStringLiteral("账户名称"), JournalColumns[jc账户索引],
          [accountNames](QByteArrayView account) { return accountNames.value(account.toByteArray()); }},
         {QStringLiteral("转账"), JournalColumns[jc转账号], [](QByteArrayView number) {
              return number.isEmpty() ? QByteArray() : QByteArrayLiteral("转账");
          }}});
    vesksql数据->SQL = select.sql;
    vesksql数据->Values = select.values;
    m_bookFrom = from;
    m_bookTo = to;
    m_bookFilter = filter;
    m_bookFiltered = !filterCondition(filter, nullptr).sql.isEmpty();
    m_bookAccount = filter.account;
    vesksql数据->ActiveSQL();
}

namespace {

// The balance before first and the sums of every entry from first through last, of
// one account or of all, from the monthly sums and the index ranges between them.
TJournalTotals periodTotals(const QString& connectionName, const QDate& first, const QDate& last,
                            qint64 account)
{
    const bool one = account != AllAccounts;
    const QString which = accountParameter(account);
    const QString sql =
        QStringLiteral(
            "EXECUTE BLOCK (\"起\" DATE = ?, \"讫\" DATE = ?%1) RETURNS (\"期初\" VARCHAR(32), \"本期收入\" "
            "VARCHAR(32), \"本期支出\" VARCHAR(32), \"笔数\" BIGINT) AS DECLARE \"余额\" NUMERIC(18,2); "
            "%2BEGIN "
            "%3\"期初\" = CAST(\"余额\" AS VARCHAR(32)); %4\"本期收入\" = CAST(\"收\" AS VARCHAR(32)); "
            "\"本期支出\" = CAST(\"支\" AS VARCHAR(32)); \"笔数\" = \"数\"; SUSPEND; END")
            .arg(one ? QStringLiteral(", \"本账户\" BIGINT = ?") : QString(), balancewalk::Variables(),
                 balancewalk::BalanceBefore(QStringLiteral("\"起\""), which),
                 balancewalk::SumsBetween(QStringLiteral("\"起\""), QStringLiteral("\"讫\""), which));
    QVariantList values{first, last};
    if (one)
        values << account;
    const QString failed = QStringLiteral("无法计算本期合计。");
    QSqlQuery q = runBound(connectionName, sql, values, failed);
    if (!q.next())
        vesk::RaiseDatabaseError(connectionName, q.lastError(), failed);
    TJournalTotals totals;
    totals.opening = CentsOf(q.value(0).toString());
    totals.income = CentsOf(q.value(1).toString());
    totals.expense = CentsOf(q.value(2).toString());
    totals.count = q.value(3).toInt();
    totals.closing = totals.opening + totals.income - totals.expense;
    return totals;
}

} // namespace

TJournalTotals T资金流水帐模块::BookTotals()
{
    if (!m_bookFrom.isValid() || !主数据模块)
        throw vesk::Exception(QStringLiteral("没有查询数据"));
    vesk::TVeskDataSet* rows = ds数据;
    const int income = rows->FieldIndex(JournalColumns[jc收入]),
              expense = rows->FieldIndex(JournalColumns[jc支出]);
    // Unfiltered, the listing holds every entry of the range with the balance after
    // it: the first row's tells the balance before the range, the last row's the one
    // at its end, and the figures agree with the rows listed.
    const int balance = rows->FieldIndex(QStringLiteral("余额"));
    if (!m_bookFiltered && !rows->Filling() && rows->Active() && rows->RecordCount() > 0 && balance >= 0 &&
        income >= 0 && expense >= 0) {
        TJournalTotals totals;
        totals.count = rows->RecordCount();
        for (int row = 0; row < totals.count; ++row) {
            totals.income += cellCents(rows->Utf8(row, income));
            totals.expense += cellCents(rows->Utf8(row, expense));
        }
        totals.opening = CentsOf(rows->Text(0, balance)) - CentsOf(rows->Text(0, income)) +
                         CentsOf(rows->Text(0, expense));
        totals.closing = CentsOf(rows->Text(totals.count - 1, balance));
        return totals;
    }
    // The balances and, unfiltered, the period's figures come from the monthly sums.
    TJournalTotals totals = periodTotals(主数据模块->ConnectionName(), m_bookFrom, m_bookTo, m_bookAccount);
    if (!m_bookFiltered)
        return totals;
    totals.income = totals.expense = 0;
    totals.count = 0;
    if (rows->Filling()) {
        // Rows are still arriving: the listed entries' figures come from the database.
        const vesk::TBoundSql condition = filterCondition(m_bookFilter, nullptr);
        QVariantList values{m_bookFrom, m_bookTo};
        if (m_bookAccount != AllAccounts)
            values << m_bookAccount;
        values += condition.values;
        const QString failed = QStringLiteral("无法计算本期合计。");
        QSqlQuery q = runBound(
            主数据模块->ConnectionName(),
            QStringLiteral("SELECT CAST(COALESCE(SUM(\"收入\"), 0) AS VARCHAR(32)), "
                           "CAST(COALESCE(SUM(\"支出\"), 0) AS VARCHAR(32)), COUNT(*) "
                           "FROM \"资金流水账\" WHERE \"日期\" >= ? AND \"日期\" <= ? %1AND (%2)")
                .arg(m_bookAccount != AllAccounts ? QStringLiteral("AND \"账户索引\" = ? ") : QString(),
                     condition.sql),
            values, failed);
        if (!q.next())
            vesk::RaiseDatabaseError(主数据模块->ConnectionName(), q.lastError(), failed);
        totals.income = CentsOf(q.value(0).toString());
        totals.expense = CentsOf(q.value(1).toString());
        totals.count = q.value(2).toInt();
    } else if (rows->Active() && income >= 0 && expense >= 0) {
        totals.count = rows->RecordCount();
        for (int row = 0; row < totals.count; ++row) {
            totals.income += cellCents(rows->Utf8(row, income));
            totals.expense += cellCents(rows->Utf8(row, expense));
        }
    }
    return totals;
}
void T资金流水帐模块::FillMonthSums(const QString& connectionName)
{
    // The books' procedure gives every month of each account from its first entry to
    // the last one that ended some days ago its row, and works a marked month out
    // again, for the account, its partners and the statistics' texts. Its marks go
    // before it is summed: a seat's change not yet committed, or committed after that,
    // leaves its mark, so the month stays unknown rather than stale; the running month
    // (and the last days, for a save that spans the month's end) is never summed. The
    // seats may only read the sums, so this is their one way to write them.
    static const QString sql = QStringLiteral("EXECUTE PROCEDURE \"补算月度合计\"");
    QSqlDatabase database = QSqlDatabase::database(connectionName);
    if (!database.transaction())
        throw vesk::Exception(QStringLiteral("无法计算月度合计。\n") + database.lastError().text());
    QString error;
    {
        QSqlQuery q(database);
        if (!q.exec(sql))
            error = q.lastError().text();
    }
    if (error.isEmpty() && database.commit())
        return;
    if (error.isEmpty())
        error = database.lastError().text();
    database.rollback();
    throw vesk::Exception(QStringLiteral("无法计算月度合计。\n") + error);
}

QStringList T资金流水帐模块::List款项类别()
{
    QStringList kinds;
    if (!主数据模块)
        return kinds;
    QSqlQuery q(主数据模块->db数据库());
    q.setForwardOnly(true);
    // The few kinds of a big book, one index lookup each, not a pass over every entry.
    // Each lookup starts the index walk just past the kind before (its text and the
    // lowest character after it): a bound of "greater than" would walk through all
    // of that kind's entries. Should the engine ever give the same kind back, the
    // plain "greater than" lookup takes over, so the walk always moves on.
    static const QString sql = QStringLiteral(
        "EXECUTE BLOCK RETURNS (\"类别\" VARCHAR(32)) AS DECLARE \"下\" VARCHAR(32); BEGIN "
        "\"类别\" = (SELECT MIN(\"款项类别\") FROM \"资金流水账\" WHERE \"款项类别\" >= ASCII_CHAR(1) "
        "PLAN (\"资金流水账\" ORDER \"资金流水账_款项类别\")); "
        "WHILE (\"类别\" IS NOT NULL) DO BEGIN "
        "IF (\"类别\" > '') THEN SUSPEND; "
        "\"下\" = (SELECT MIN(\"款项类别\") FROM \"资金流水账\" WHERE \"款项类别\" >= :\"类别\" || "
        "ASCII_CHAR(1) "
        "PLAN (\"资金流水账\" ORDER \"资金流水账_款项类别\")); "
        "IF (NOT \"下\" > \"类别\") THEN \"下\" = (SELECT MIN(\"款项类别\") FROM \"资金流水账\" "
        "WHERE \"款项类别\" > :\"类别\" "
        "PLAN (\"资金流水账\" ORDER \"资金流水账_款项类别\" INDEX (\"资金流水账_款项类别\"))); "
        "\"类别\" = \"下\"; END END");
    if (!q.exec(sql))
        vesk::RaiseDatabaseError(主数据模块->ConnectionName(), q.lastError(),
                                 QStringLiteral("无法读取款项类别。"));
    while (q.next())
        kinds << q.value(0).toString().trimmed();
    return kinds;
}

QDate T资金流水帐模块::ClosedThrough()
{
    if (!主数据模块)
        return {};
    return ReadBookSettings(主数据模块->ConnectionName()).结账日期;
}

void T资金流水帐模块::CheckOpenDate(const QDate& date)
{
    if (!date.isValid() || !主数据模块)
        return;
    QDate closed;
    try {
        closed = ReadBookSettings(主数据模块->ConnectionName()).结账日期;
    } catch (const vesk::Exception& e) {
        // Only a courtesy ahead of the database's own rule: the save itself then says
        // what is wrong.
        qCWarning(lcVesk).noquote() << "the closed day could not be read before a save:" << e.Message();
        return;
    }
    if (closed.isValid() && date <= closed)
        throw vesk::Exception(ClosedMonthMessage);
}

qint64 T资金流水帐模块::BalanceBefore(const QDate& from, qint64 account)
{
    if (!主数据模块)
        throw vesk::Exception(QStringLiteral("没有连接数据库"));
    CheckDate(from, JournalCaptions[jc日期]);
    return readBalanceBefore(主数据模块->ConnectionName(), from, account, QStringLiteral("无法计算余额。"));
}

QList<qint64> T资金流水帐模块::DayEndBalances(const QDate& from, const QDate& to, qint64 account)
{
    QList<qint64> balances;
    if (!主数据模块 || from > to)
        return balances;
    CheckDate(from, JournalCaptions[jc日期]);
    CheckDate(to, JournalCaptions[jc日期]);
    const QString failed = QStringLiteral("无法计算每天的余额。");
    const QString connection = 主数据模块->ConnectionName();
    const qint64 opening = readBalanceBefore(connection, from, account, failed);
    QVariantList values{from, to};
    if (account != AllAccounts)
        values << account;
    QSqlQuery q =
        runBound(connection,
                 QStringLiteral("SELECT \"日期\", CAST(SUM(%1) AS VARCHAR(32)) FROM \"资金流水账\" "
                                "WHERE \"日期\" >= ? AND \"日期\" <= ? %2GROUP BY \"日期\"")
                     .arg(kNet, account != AllAccounts ? QStringLiteral("AND \"账户索引\" = ? ") : QString()),
                 values, failed);
    QMap<QDate, qint64> nets;
    while (q.next())
        nets.insert(q.value(0).toDate(), CentsOf(q.value(1).toString()));
    qint64 balance = opening;
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        balance += nets.value(day);
        balances << balance;
    }
    return balances;
}

QDate T资金流水帐模块::MatchedDate()
{
    const QString key = vesksql数据->GetKeyFieldData();
    if (!主数据模块 || key.isEmpty())
        return {};
    QSqlQuery q(主数据模块->db数据库());
    q.prepare(QStringLiteral("SELECT \"对账日期\" FROM \"对账记录\" WHERE \"流水账索引\" = ?"));
    q.addBindValue(key.toLongLong());
    if (!q.exec())
        vesk::RaiseDatabaseError(主数据模块->ConnectionName(), q.lastError(),
                                 QStringLiteral("无法读取对账记录。"));
    return q.next() ? q.value(0).toDate() : QDate();
}

QList<TMonthSums> T资金流水帐模块::MonthSums(int firstYear, int lastYear)
{
    QList<TMonthSums> months;
    if (!主数据模块 || firstYear > lastYear)
        return months;
    const QDate first(firstYear, 1, 1), last(lastYear, 12, 31);
    CheckDate(first, JournalCaptions[jc日期]);
    CheckDate(last, JournalCaptions[jc日期]);
    const QString failed = QStringLiteral("无法计算每月的收支。");
    const QString connection = 主数据模块->ConnectionName();
    const qint64 opening = readBalanceBefore(connection, first, AllAccounts, failed);
    // Transfers are neither income nor expense; over every account they net to nothing,
    // so the month-end balances stay whole without them.
    QMap<int, QPair<qint64, qint64>> sums; // year * 100 + month -> income, expense
    {
        QSqlQuery q = runBound(
            connection,
            QStringLiteral("SELECT EXTRACT(YEAR FROM \"日期\") * 100 + EXTRACT(MONTH FROM \"日期\"), "
                           "CAST(SUM(COALESCE(\"收入\", 0)) AS VARCHAR(32)), "
                           "CAST(SUM(COALESCE(\"支出\", 0)) AS VARCHAR(32)) FROM \"资金流水账\" "
                           "WHERE \"日期\" >= ? AND \"日期\" <= ? AND \"转账号\" IS NULL GROUP BY 1"),
            {first, last}, failed);
        while (q.next())
            sums.insert(q.value(0).toInt(), {CentsOf(q.value(1).toString()), CentsOf(q.value(2).toString())});
    }
    qint64 balance = opening;
    for (int year = firstYear; year <= lastYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const QPair<qint64, qint64> sum = sums.value(year * 100 + month);
            TMonthSums m;
            m.year = year;
            m.month = month;
            m.income = sum.first;
            m.expense = sum.second;
            m.net = sum.first - sum.second;
            balance += m.net;
            m.closing = balance;
            months << m;
        }
    }
    return months;
}

QString T资金流水帐模块::ReceiptNumberText(const QString& prefix, int year, int number)
{
    return prefix + QString::number(year) + QLatin1Char('-') +
           QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString T资金流水帐模块::ProposedReceiptNumber(const QDate& date, int category)
{
    const QString failed = QStringLiteral("无法读取收据编号。");
    if (!date.isValid() || (category != 0 && category != 1))
        return QString();
    const QString connection = ds数据->ConnectionName();
    QSqlQuery q(vesk::Database(connection));
    q.prepare(QStringLiteral(
        "SELECT (SELECT CASE WHEN CAST(? AS CHAR(1)) = '1' THEN \"收款编号前缀\" ELSE \"付款编号前缀\" END "
        "FROM \"帐套设置\" WHERE \"编号\" = 1), (SELECT \"序号\" FROM \"收据编号序号\" WHERE \"年份\" = ? "
        "AND "
        "\"收支类别\" = ?) FROM RDB$DATABASE"));
    q.addBindValue(QString::number(category));
    q.addBindValue(date.year());
    q.addBindValue(QString::number(category));
    if (!q.exec() || !q.next())
        vesk::RaiseDatabaseError(connection, q.lastError(), failed);
    return ReceiptNumberText(q.value(0).toString(), date.year(), q.value(1).toInt() + 1);
}

void T资金流水帐模块::TakeReceiptNumber()
{
    BeforeNextChange = {
        QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'VUZUR_RECEIPT', '1') FROM RDB$DATABASE")};
    AssignedNextChange = {JournalColumns[jc收据编号]};
}

bool T资金流水帐模块::ReceiptNumberUsed(const QString& number, const QDate& date, int category,
                                        const QString& exceptKey)
{
    const QString connection = ds数据->ConnectionName();
    QSqlQuery q(vesk::Database(connection));
    q.prepare(
        QStringLiteral("SELECT COUNT(*) FROM \"资金流水账\" WHERE \"收据编号\" = ? AND \"收支类别\" = ? AND "
                       "\"日期\" >= ? AND \"日期\" <= ? AND \"索引\" <> ?"));
    q.addBindValue(number);
    q.addBindValue(QString::number(category));
    q.addBindValue(QDate(date.year(), 1, 1));
    q.addBindValue(QDate(date.year(), 12, 31));
    q.addBindValue(exceptKey.isEmpty() ? qlonglong(-1) : exceptKey.toLongLong());
    if (!q.exec() || !q.next())
        vesk::RaiseDatabaseError(connection, q.lastError(), QStringLiteral("无法检查收据编号。"));
    return q.value(0).toInt() > 0;
}

QString T资金流水帐模块::AmountFigures(qint64 cents)
{
    const QString plain = CentsText(cents < 0 ? -cents : cents);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    QString whole = plain.left(point);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (cents < 0 ? QStringLiteral("-¥") : QStringLiteral("¥")) + whole + plain.mid(point);
}

namespace {

const QString printedAction = QStringLiteral("打印收据");
const QString reprintedAction = QStringLiteral("补打收据");

} // namespace

vesk::TReceiptSlip T资金流水帐模块::CurrentReceipt()
{
    if (!ds数据->Active() || ds数据->RecNo() == 0)
        throw vesk::Exception(QStringLiteral("没有当前记录"));
    const QString connection = ds数据->ConnectionName();
    const TBookSettings settings = ReadBookSettings(connection);
    const int category = Get收支类别();
    const QString key = ds数据->FieldText(JournalColumns[jc索引]);
    bool printed = false;
    {
        QSqlQuery q(vesk::Database(connection));
        q.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM \"操作日志\" WHERE \"表名\" = '资金流水账' AND \"行索引\" = ? "
            "AND \"操作\" IN (?, ?)"));
        q.addBindValue(key);
        q.addBindValue(printedAction);
        q.addBindValue(reprintedAction);
        if (!q.exec() || !q.next())
            vesk::RaiseDatabaseError(connection, q.lastError(), QStringLiteral("无法读取收据的打印记录。"));
        printed = q.value(0).toInt() > 0;
    }
    vesk::TReceiptSlip slip;
    slip.unitName = settings.单位名称;
    slip.title = category == 1 ? QStringLiteral("收款收据") : QStringLiteral("付款单");
    slip.number = Get收据编号();
    slip.date = QLocale(QLocale::Chinese, QLocale::China)
                    .toString(ReadDate(Get日期()), QStringLiteral("yyyy年M月d日"));
    slip.partner = Get往来单位();
    slip.purpose = Get款项用途();
    slip.kind = Get款项类别();
    slip.voucher = Get收据凭证();
    const qint64 cents = CentsOf(Get金额());
    slip.amountFigures = AmountFigures(cents);
    slip.amountWords = vesk::AmountInWords(cents);
    slip.handler = Get经手人();
    slip.remark = Get备注();
    slip.signatures = category == 1 ? QStringList{QStringLiteral("收款人"), QStringLiteral("交款人")}
                                    : QStringList{QStringLiteral("领款人"), QStringLiteral("审批人")};
    if (printed)
        slip.reprint = QStringLiteral("补打 ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    return slip;
}

void T资金流水帐模块::RecordReceiptPrinted(const vesk::TReceiptSlip& slip)
{
    LogEvent(ds数据->ConnectionName(), slip.reprint.isEmpty() ? printedAction : reprintedAction,
             QStringLiteral("资金流水账"), ds数据->FieldText(JournalColumns[jc索引]),
             slip.title + QLatin1Char(' ') + slip.number);
}
