// Reads a written workbook back with an independent reader (openpyxl under
// Debian's python3), so the tests see what a spreadsheet program would see.
#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

namespace testlib {

struct XlsxCell
{
    enum Type { Number, Text, Date };
    Type type = Text;
    QVariant value; // double for numbers, QString for texts, QDateTime for dates
    QString numberFormat;
    bool bold = false;
};

class XlsxContent
{
public:
    bool ok = false;
    QString error;
    int sheets = 0;
    QString title; // of the first sheet
    int maxRow = 0;
    int maxColumn = 0;
    QMap<QPair<int, int>, XlsxCell> cells; // (row, column), 1-based; empty cells absent
    QMap<QString, double> widths;          // column letter -> width, where set

    bool Has(int col, int row) const { return cells.contains({row, col}); }
    XlsxCell Cell(int col, int row) const { return cells.value({row, col}); }
    // What the cell shows, roughly: texts as they are, numbers with the decimals of
    // a "0.00" or "#,##0.00" format (else in shortest form), dates as yyyy-MM-dd; "" when empty.
    QString Shown(int col, int row) const;
};

XlsxContent ReadXlsx(const QString& path);

} // namespace testlib
