// Which column of an imported sheet holds what: guessed from the caption row, corrected
// by the user, remembered per bank account. Then the sheet's rows as statement lines,
// each row checked, so that a file that cannot be read says which line and why.
#pragma once

#include "import/Importfile.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVector>

struct TImportField
{
    QString name;         // 日期, 收入, ...
    QStringList captions; // how banks and spreadsheets title the column, the likeliest first
};

// The statement's fields: 日期, 收入, 支出, 金额, 收支方向, 对方户名, 摘要, 流水号, 余额.
const QVector<TImportField>& StatementFields();
// An old journal's fields, named as the entry dialog names them.
const QVector<TImportField>& JournalFields();

struct TColumnMapping
{
    int headerRow = -1;         // index into the sheet's rows; -1: the sheet has no caption row
    QMap<QString, int> columns; // field name -> column index

    int column(const QString& field) const { return columns.value(field, -1); }
    bool has(const QString& field) const { return columns.contains(field); }
    bool operator==(const TColumnMapping&) const = default;
};

// The caption row is the row among the first ones whose cells name the most fields;
// title rows above it and summary rows below it name none.
TColumnMapping GuessColumnMapping(const TImportSheet& sheet, const QVector<TImportField>& fields);
// The fields that row's captions name; the row is the caption row even when it names none.
TColumnMapping MapCaptionRow(const TImportSheet& sheet, int rowIndex, const QVector<TImportField>& fields);

// What a mapping keeps for the next file of the same bank: each field's caption (a
// statement's title rows vary in number) and, for sheets without captions, its column.
QString MappingText(const TImportSheet& sheet, const TColumnMapping& mapping);
// The remembered mapping applied to a new sheet; the guess where it does not fit.
TColumnMapping RememberedMapping(const TImportSheet& sheet, const QString& text,
                                 const QVector<TImportField>& fields);

// "2026-12-01", "20261201", "2026/12/1", "2026.12.1", "2026年12月1日", a time after it
// allowed; an invalid QDate when it is none of them.
QDate ParseImportDate(const QString& text);

// An amount in cents: "1,234.50", "¥1234.5", "￥-12", "(12.00)" (negative), "+3".
// Empty is no amount (ok, 0); more than two decimals that are not zeros is refused.
struct TAmountRead
{
    bool ok = false;
    bool empty = true;
    qint64 cents = 0;
};
TAmountRead ParseImportAmount(const QString& text);

struct TStatementLine
{
    int line = 0; // where the user finds it in the file
    QDate 日期;
    qint64 金额 = 0; // cents, positive money in
    QString 对方户名;
    QString 摘要;
    QString 流水号;
    bool has余额 = false;
    qint64 余额 = 0;
};

struct TSkippedRow
{
    int line = 0;
    QString reason;
};

struct TStatementRead
{
    QVector<TStatementLine> lines;
    QVector<TSkippedRow> skipped;
};

// The statement's lines under the caption row. Summary and note rows are skipped with
// their reason; any other row that is not a line raises vesk::Exception naming each
// such row's line and reason, and gives nothing.
TStatementRead ReadStatementLines(const TImportSheet& sheet, const TColumnMapping& mapping);

// The text of a mapped field in a row (empty when unmapped or beyond the row).
QString MappedCell(const TImportRow& row, const TColumnMapping& mapping, const QString& field);
