// Readers for the files banks and spreadsheets give: CSV, XLSX, legacy XLS and OFX.
// Each gives the same thing, the sheet's rows as texts, so one mapping serves them all.
// No widgets here: a console program can read a statement too.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

enum class TImportFormat { Csv, Xlsx, Xls, Ofx };

struct TImportRow
{
    int line = 0;      // the file's line (CSV) or the sheet's row number, as the user finds it
    QStringList cells; // trimmed texts; a date cell of a spreadsheet reads yyyy-MM-dd
};

struct TImportSheet
{
    TImportFormat format = TImportFormat::Csv;
    QString encoding; // CSV only: "UTF-8" or "GB18030"
    QVector<TImportRow> rows;
};

// The format from the file's first bytes, not its name: a bank's ".xls" is often HTML or CSV.
TImportFormat DetectImportFormat(const QByteArray& head);

// Reads the whole file; raises vesk::Exception naming the line and the reason when it
// cannot, and then gives nothing.
TImportSheet ReadImportFile(const QString& path);

TImportSheet ReadCsv(const QByteArray& bytes);
TImportSheet ReadXlsx(const QString& path);
TImportSheet ReadXls(const QString& path);
// An OFX statement's transactions as rows under the caption row OfxCaptions().
TImportSheet ReadOfx(const QString& path);
QStringList OfxCaptions();

// UTF-8 (with or without its mark) when the bytes are valid UTF-8, otherwise GB18030,
// the superset of GBK that Chinese banks write.
QString DecodeImportText(const QByteArray& bytes, QString* encoding = nullptr);
