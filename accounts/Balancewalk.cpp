#include "accounts/Balancewalk.h"

namespace balancewalk {

namespace {

// Adds to "收", "支" and "数" the entries of the account in "账" from the day in "下"
// up to the day before the one in the variable until, on the (账户索引, 日期) index.
QString rangeSums(const QString& until)
{
    return QStringLiteral(
               "IF (\"下\" < %1) THEN BEGIN SELECT COALESCE(SUM(\"收入\"), 0), COALESCE(SUM(\"支出\"), 0), "
               "COUNT(*) FROM \"资金流水账\" WHERE \"账户索引\" = :\"账\" AND \"日期\" >= :\"下\" AND "
               "\"日期\" < :%1 PLAN (\"资金流水账\" INDEX (\"资金流水账_账户日期\")) INTO :\"段收\", "
               ":\"段支\", :\"段数\"; \"收\" = \"收\" + \"段收\"; \"支\" = \"支\" + \"段支\"; \"数\" = "
               "\"数\" + \"段数\"; END ")
        .arg(until);
}

// Adds to "收", "支" and "数" the entries from "下" up to the day before "止" of the
// account in "账". A month whose row is unknown (NULL), marked or missing is read from
// the entries.
QString periodSums()
{
    return QStringLiteral(
               "FOR SELECT \"月份\", \"收入\", \"支出\", \"笔数\" FROM \"月度合计\" WHERE "
               "\"账户索引\" = :\"账\" AND \"月份\" >= :\"下\" AND \"笔数\" IS NOT NULL AND "
               "DATEADD(1 MONTH TO \"月份\") <= :\"止\" AND NOT EXISTS (SELECT 1 FROM \"月度合计变动\" v "
               "WHERE v.\"账户索引\" = :\"账\" AND v.\"月份\" = \"月度合计\".\"月份\") ORDER BY \"月份\" "
               "INTO :\"月\", :\"月收\", :\"月支\", :\"月数\" DO BEGIN ") +
           rangeSums(QStringLiteral("\"月\"")) +
           QStringLiteral(
               "\"收\" = \"收\" + \"月收\"; \"支\" = \"支\" + \"月支\"; \"数\" = \"数\" + \"月数\"; "
               "\"下\" = DATEADD(1 MONTH TO \"月\"); END ") +
           rangeSums(QStringLiteral("\"止\""));
}

} // namespace

QString Variables()
{
    return QStringLiteral(
        "DECLARE \"账\" BIGINT; DECLARE \"初\" NUMERIC(18,2); "
        "DECLARE \"下\" DATE; DECLARE \"止\" DATE; DECLARE \"月\" DATE; DECLARE \"收\" NUMERIC(18,2); "
        "DECLARE \"支\" NUMERIC(18,2); DECLARE \"数\" BIGINT; DECLARE \"月收\" NUMERIC(18,2); "
        "DECLARE \"月支\" NUMERIC(18,2); DECLARE \"月数\" BIGINT; DECLARE \"段收\" NUMERIC(18,2); "
        "DECLARE \"段支\" NUMERIC(18,2); DECLARE \"段数\" BIGINT; ");
}

QString AccountBefore(const QString& before)
{
    return QStringLiteral("\"余额\" = \"余额\" + \"初\" + (SELECT COALESCE(SUM(COALESCE(\"收入\", 0) - "
                          "COALESCE(\"支出\", 0)), 0) FROM \"资金流水账\" WHERE \"日期\" IS NULL AND "
                          "\"账户索引\" = :\"账\" PLAN (\"资金流水账\" INDEX (\"资金流水账_日期\"))); "
                          "\"下\" = DATE '0001-01-01'; \"止\" = %1; ")
               .arg(before) +
           periodSums();
}

QString AccountBetween(const QString& first, const QString& last)
{
    return QStringLiteral("\"下\" = %1; \"止\" = DATEADD(1 DAY TO %2); ").arg(first, last) + periodSums();
}

QString ForAccounts(const QString& oneAccount, const QString& body)
{
    const QString which =
        oneAccount.isEmpty() ? QString() : QStringLiteral(" WHERE \"索引\" = :%1").arg(oneAccount);
    return QStringLiteral(
               "FOR SELECT \"索引\", \"期初余额\" FROM \"账户\"%1 INTO :\"账\", :\"初\" DO BEGIN %2END ")
        .arg(which, body);
}

QString BalanceBefore(const QString& before, const QString& oneAccount)
{
    return QStringLiteral("\"余额\" = 0; \"收\" = 0; \"支\" = 0; \"数\" = 0; ") +
           ForAccounts(oneAccount, AccountBefore(before)) +
           QStringLiteral("\"余额\" = \"余额\" + \"收\" - \"支\"; ");
}

QString SumsBetween(const QString& first, const QString& last, const QString& oneAccount)
{
    return QStringLiteral("\"收\" = 0; \"支\" = 0; \"数\" = 0; ") +
           ForAccounts(oneAccount, AccountBetween(first, last));
}

} // namespace balancewalk
