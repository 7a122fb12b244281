#include "tests/export/Exportfixture.h"

#include "vesk/Vesksqlmake.h"

namespace testlib {
namespace {

QString quoted(const QString& value)
{
    return value.isNull() ? QStringLiteral("NULL") : vesk::TSQLMake::QuoteValue(value);
}

} // namespace

void AddEntry(const TestDatabase& db, const Entry& e)
{
    db.Exec(QStringLiteral(
                "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                "\"款项用途\", \"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\") VALUES "
                "(%1, %2, %3, '1', %4, %5, %6, %7, %8, %9, %10)")
                .arg(quoted(e.date), quoted(e.income), quoted(e.expense), quoted(e.partner),
                     quoted(e.purpose), quoted(e.receipt), quoted(e.kind), quoted(e.voucher),
                     quoted(e.handler))
                .arg(quoted(e.remark)));
}

void AddEntries(const TestDatabase& db, int count)
{
    db.Exec(
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
            "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
            "\"款项用途\", "
            "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\") VALUES ("
            "DATEADD(MOD(:i, 3650) DAY TO DATE '2009-01-01'), MOD(:i, 1000) + 0.25, MOD(:i, 7) * 10, '1', "
            "'往来单位' || MOD(:i, 50), '货款', LPAD(:i, 6, '0'), '现金', '收据', '张三', '第' || :i || "
            "'笔'); "
            "i = i + 1; END END")
            .arg(count));
}

std::unique_ptr<vesk::TVeskDataSet> OpenJournal(const TestDatabase& db)
{
    auto ds = std::make_unique<vesk::TVeskDataSet>();
    ds->SetConnectionName(db.Module()->ConnectionName());
    // The driver garbles some Chinese headings; the declared names set them right.
    ds->SetFieldDefs({QStringLiteral("索引"), QStringLiteral("日期"), QStringLiteral("收入"),
                      QStringLiteral("支出"), QStringLiteral("收支类别"), QStringLiteral("往来单位"),
                      QStringLiteral("款项用途"), QStringLiteral("收据编号"), QStringLiteral("款项类别"),
                      QStringLiteral("收据凭证"), QStringLiteral("经手人"), QStringLiteral("备注"),
                      QStringLiteral("往来单位索引")});
    ds->SetSelectSQL(QStringLiteral("SELECT * FROM \"资金流水账\" ORDER BY \"索引\""));
    ds->Open();
    return ds;
}

QStringList ExportFields()
{
    return {QStringLiteral("索引"),     QStringLiteral("日期"),     QStringLiteral("收入"),
            QStringLiteral("支出"),     QStringLiteral("往来单位"), QStringLiteral("款项用途"),
            QStringLiteral("收据编号"), QStringLiteral("款项类别"), QStringLiteral("收据凭证"),
            QStringLiteral("经手人"),   QStringLiteral("备注")};
}

} // namespace testlib
