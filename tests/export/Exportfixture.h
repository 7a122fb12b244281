// Journal rows for the export tests, written straight into a test database, and
// the row set the export reads them from.
#pragma once

#include "tests/testlib/Testlib.h"
#include "vesk/Veskdataset.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace testlib {

struct Entry
{
    QString date, income, expense;
    QString partner = {}, purpose = {}, receipt = {}, kind = {}, voucher = {}, handler = {}, remark = {};
};

void AddEntry(const TestDatabase& db, const Entry& entry);
// count generated entries in one statement: dates from 2009-01-01 on, amounts and
// Chinese texts that vary with the row.
void AddEntries(const TestDatabase& db, int count);

// Every column of the journal, ordered by key, opened.
std::unique_ptr<vesk::TVeskDataSet> OpenJournal(const TestDatabase& db);

// The exported columns of the journal list, in their order.
QStringList ExportFields();

} // namespace testlib
