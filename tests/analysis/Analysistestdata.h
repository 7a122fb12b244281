// Journal rows straight into the table, past the modules, for the analysis tests.
#pragma once

#include "tests/testlib/Testlib.h"
#include "vesk/Vesksqlmake.h"

namespace analysistest {

inline QString literal(const QString& value)
{
    return value.isNull() ? QStringLiteral("NULL") : vesk::TSQLMake::QuoteValue(value);
}

// An entry of category 1 (income) or 0 (expense), its amount in the matching column
// and "0" in the other; a null amount stores NULL in both.
inline void addEntry(const testlib::TestDatabase& db, const QString& date, int category,
                     const QString& amount, const QString& purpose = QStringLiteral("货款"),
                     const QString& partner = QStringLiteral("甲公司"))
{
    const QString zero = amount.isNull() ? QString() : QStringLiteral("0");
    db.Exec(QStringLiteral(
                "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                "\"款项用途\") VALUES (%1, %2, %3, %4, %5, %6)")
                .arg(literal(date), literal(category == 1 ? amount : zero),
                     literal(category == 1 ? zero : amount), literal(QString::number(category)),
                     literal(partner), literal(purpose)));
}

} // namespace analysistest
