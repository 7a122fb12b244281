// Reading a bank statement: CSV and XLSX of N lines through the import readers and the
// mapping, against reading the same file with the library alone (decoding and splitting
// for CSV; libzip and a bare XML walk over the cells for XLSX).
#include "Benchlib.h"

#include "import/Importfile.h"
#include "import/Importmapping.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <functional>

namespace {

QString lineCells(int i, QStringList* cells)
{
    const QDate day = QDate(2026, 1, 1).addDays(i % 365);
    *cells = {day.toString(Qt::ISODate),
              QStringLiteral("货款%1").arg(i % 97),
              i % 3 ? QStringLiteral("%1.%2").arg(i % 5000 + 1).arg(i % 100, 2, 10, QLatin1Char('0'))
                    : QString(),
              i % 3 ? QString() : QStringLiteral("1,%1.50").arg(i % 1000, 3, 10, QLatin1Char('0')),
              QStringLiteral("99,999.00"),
              QStringLiteral("往来单位%1").arg(i % 500),
              QStringLiteral("SN%1").arg(i)};
    return cells->join(QLatin1Char(','));
}

const QStringList captions{"交易日期", "摘要", "借方发生额", "贷方发生额", "余额", "对方户名", "流水号"};

void writeCsv(const QString& path, int rows)
{
    QByteArray text = "某某银行交易明细\n" + captions.join(QLatin1Char(',')).toUtf8() + '\n';
    QStringList cells;
    for (int i = 0; i < rows; ++i) {
        lineCells(i, &cells);
        for (QString& c : cells)
            if (c.contains(QLatin1Char(',')))
                c = QLatin1Char('"') + c + QLatin1Char('"');
        text += cells.join(QLatin1Char(',')).toUtf8() + '\n';
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

void writeXlsx(const QString& path, int rows)
{
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(sheet, 0, 0, "某某银行交易明细", nullptr);
    for (int c = 0; c < captions.size(); ++c)
        worksheet_write_string(sheet, 1, lxw_col_t(c), captions.at(c).toUtf8().constData(), nullptr);
    QStringList cells;
    for (int i = 0; i < rows; ++i) {
        lineCells(i, &cells);
        for (int c = 0; c < cells.size(); ++c)
            if (!cells.at(c).isEmpty())
                worksheet_write_string(sheet, lxw_row_t(i + 2), lxw_col_t(c),
                                       cells.at(c).toUtf8().constData(), nullptr);
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("cannot write %s", qPrintable(path));
}

qsizetype bareCsv(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.readAll());
    qsizetype cells = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n')))
        cells += line.split(QLatin1Char(',')).size();
    return cells;
}

qsizetype bareXlsx(const QString& path)
{
    zip_t* zip = zip_open(path.toUtf8().constData(), ZIP_RDONLY, nullptr);
    qsizetype cells = 0;
    for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        zip_stat_t stat;
        zip_stat(zip, part, 0, &stat);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen(zip, part, 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::Characters)
                ++cells;
    }
    zip_discard(zip);
    return cells;
}

qsizetype ours(const QString& path)
{
    const TImportSheet sheet = ReadImportFile(path);
    const TStatementRead read = ReadStatementLines(sheet, GuessColumnMapping(sheet, StatementFields()));
    return read.lines.size();
}

struct TTimed
{
    bench::TSpread ms;
    double peakMB = 0;
    qsizetype result = 0;
};

TTimed timed(const std::function<qsizetype()>& run, int times)
{
    std::vector<double> ms;
    TTimed t;
    const double before = bench::CurrentMB();
    bench::ResetPeak();
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        t.result = run();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    t.peakMB = bench::PeakMB() - before;
    t.ms = bench::Spread(ms);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = bench::Rows(argc, argv);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("statement.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("statement.xlsx"));
    writeCsv(csv, rows);
    writeXlsx(xlsx, rows);
    std::printf("statement import, %d lines (target: within a few times the bare read)\n", rows);
    for (const auto& [name, path, bare] :
         {std::tuple{"CSV ", csv, std::function<qsizetype(const QString&)>(bareCsv)},
          std::tuple{"XLSX", xlsx, std::function<qsizetype(const QString&)>(bareXlsx)}}) {
        // The bare read first, so its peak is not the one of our larger result.
        const TTimed floor = timed([&] { return bare(path); }, 5);
        const TTimed mine = timed([&] { return ours(path); }, 5);
        if (mine.result != rows)
            qFatal("%s: %lld lines read, %d written", name, qlonglong(mine.result), rows);
        std::printf(
            "%s readers + mapping: %s, peak +%.1f MB | library alone: %s, peak +%.1f MB | ratio %.2f\n", name,
            qPrintable(bench::SpreadText(mine.ms)), mine.peakMB, qPrintable(bench::SpreadText(floor.ms)),
            floor.peakMB, mine.ms.median / floor.ms.median);
    }
    return 0;
}
