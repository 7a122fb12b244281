// An old journal kept in a spreadsheet, brought into one account: every row checked as
// the entry dialog checks an entry, every failing row listed with its line before
// anything is stored, then all rows in one transaction, logged as one import.
#pragma once

#include "import/Importmapping.h"

#include <QDate>
#include <QString>
#include <QVector>

struct T导入帐目
{
    int line = 0;
    QDate 日期;
    int 收支类别 = 1; // 1 income, 0 expense, as the journal stores it
    qint64 金额 = 0;  // cents, positive
    QString 往来单位, 款项用途, 款项类别, 收据凭证, 收据编号, 经手人, 备注;
};

struct TJournalRead
{
    QVector<T导入帐目> rows;
    QVector<TSkippedRow> skipped; // total and empty rows
};

struct TJournalStored
{
    int added = 0;
    int newPartners = 0;
};

// The rows under the caption row as entries. Raises vesk::Exception listing every
// failing row as "第n行：reason", and then gives nothing.
TJournalRead ReadJournalRows(const TImportSheet& sheet, const TColumnMapping& mapping);

// Stores the rows in the account: partners found by name or made; a row in a closed
// month refuses the whole file (every such row listed). One transaction, one log line.
TJournalStored StoreJournal(qint64 account, const QString& fileName, const TJournalRead& read);
