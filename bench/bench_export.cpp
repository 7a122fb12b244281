// The export component against the floor: a plain libxlsxwriter program writing the
// same cells (numbers, dates, texts, same formats, the same constant-memory mode)
// straight from the row set, over journal rows x 11 columns. Targets: Open() +
// Export() + Quit() within 1.1x the plain program's time; the peak memory beyond the
// loaded row set under 50 MB. Then the export straight from the query (no row set)
// against a plain program writing each row of a forward-only query as it reads it.
// Run by hand (ctest does not run it).
//   bench_export [rows]   (or VUZUR_BENCH_ROWS)
#include "bench/Benchlib.h"
#include "data/Installsettings.h"
#include "data/Maindm.h"
#include "vesk/Veskdataset.h"
#include "vesk/Veskexportexcel.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <xlsxwriter.h>

namespace {

const QStringList Fields{QStringLiteral("索引"),     QStringLiteral("日期"),     QStringLiteral("收入"),
                         QStringLiteral("支出"),     QStringLiteral("往来单位"), QStringLiteral("款项用途"),
                         QStringLiteral("收据编号"), QStringLiteral("款项类别"), QStringLiteral("收据凭证"),
                         QStringLiteral("经手人"),   QStringLiteral("备注")};

void fill(const QString& connection, int rows)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    const QString block = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
        "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", "
        "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\") VALUES ("
        "DATEADD(DAY, MOD(:i, 3650), DATE '2000-01-01'), MOD(:i, 1000) + 0.25, MOD(:i, 7) * 1.5, MOD(:i, 2), "
        "'往来单位' || MOD(:i, 500), '用途' || MOD(:i, 40), LPAD(:i, 8, '0'), '现金', '收据', "
        "'经手人' || MOD(:i, 9), '备注：第' || :i || '笔', MOD(:i, 500)); i = i + 1; END END");
    if (!query.exec(block.arg(rows)))
        qFatal("fill: %s", qPrintable(query.lastError().text()));
}

// Peak and current resident memory of this process, in MB.
double statusMB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Starts a new peak from the current size (Linux 4.0 and later); false where refused.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// What a program that writes the workbook itself does: each cell straight from the
// row set into the file, typed by its column.
void plainExport(const vesk::TVeskDataSet& data, const std::vector<int>& columns, const QString& path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* book = workbook_new_opt(name.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    std::vector<lxw_format*> numberFormats(16, nullptr);
    const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    std::string text;
    for (int r = 0; r < data.RecordCount(); ++r) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const QByteArrayView cell = data.Utf8View(r, columns[i]);
            if (cell.isEmpty())
                continue;
            const lxw_col_t col = lxw_col_t(i);
            switch (data.Kind(columns[i])) {
            case vesk::FieldKind::Integer:
            case vesk::FieldKind::Decimal: {
                double value = 0;
                std::from_chars(cell.data(), cell.data() + cell.size(), value);
                const qsizetype dot = cell.indexOf('.');
                const size_t decimals = dot < 0 ? 0 : size_t(cell.size() - dot - 1);
                lxw_format*& format = numberFormats[decimals];
                if (!format) {
                    format = workbook_add_format(book);
                    const std::string pattern = decimals == 0 ? "0" : "0." + std::string(decimals, '0');
                    format_set_num_format(format, pattern.c_str());
                }
                worksheet_write_number(sheet, lxw_row_t(r), col, value, format);
                break;
            }
            case vesk::FieldKind::Date: {
                const char* d = cell.data();
                auto digits = [d](int from, int n) {
                    int v = 0;
                    for (int k = from; k < from + n; ++k)
                        v = v * 10 + (d[k] - '0');
                    return v;
                };
                const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
                worksheet_write_number(sheet, lxw_row_t(r), col, double(date.toJulianDay() - epoch),
                                       dateFormat);
                break;
            }
            default:
                text.assign(cell.data(), size_t(cell.size()));
                worksheet_write_string(sheet, lxw_row_t(r), col, text.c_str(), nullptr);
                break;
            }
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("plain export failed");
}

// The floor of the export from the query: a bare forward-only query whose values go
// straight into the file, typed by the driver's types.
void plainFromQuery(const QString& connection, const QString& sql, const QString& path)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!query.exec(sql))
        qFatal("plain query: %s", qPrintable(query.lastError().text()));
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* book = workbook_new_opt(name.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format* amountFormat = workbook_add_format(book);
    format_set_num_format(amountFormat, "0.00");
    lxw_format* integerFormat = workbook_add_format(book);
    format_set_num_format(integerFormat, "0");
    const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    const int count = query.record().count();
    lxw_row_t r = 0;
    while (query.next()) {
        for (int c = 0; c < count; ++c) {
            const QVariant value = query.value(c);
            if (value.isNull())
                continue;
            switch (value.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
                worksheet_write_number(sheet, r, lxw_col_t(c), double(value.toLongLong()), integerFormat);
                break;
            case QMetaType::Double:
                worksheet_write_number(sheet, r, lxw_col_t(c), value.toDouble(), amountFormat);
                break;
            case QMetaType::QDate:
                worksheet_write_number(sheet, r, lxw_col_t(c), double(value.toDate().toJulianDay() - epoch),
                                       dateFormat);
                break;
            default: {
                const QByteArray text = value.toString().toUtf8();
                if (!text.isEmpty())
                    worksheet_write_string(sheet, r, lxw_col_t(c), text.constData(), nullptr);
                break;
            }
            }
        }
        ++r;
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("plain export failed");
}

// Open() + Export() + Quit() with the rows read from the query while the file is written.
void exportFromQuery(const QString& connection, const QString& sql, qint64 rows, const QString& path)
{
    vesk::TVeskExportExcel excel;
    excel.SaveFileName = path;
    excel.SetFieldList(Fields);
    excel.SetRowStream([&] { return std::make_unique<vesk::TVeskRowStream>(connection, sql, Fields); }, rows);
    excel.Open();
    if (excel.Export() != rows)
        qFatal("streamed export wrote a different count");
    excel.Quit();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rows = bench::Rows(argc, argv);
    const bench::TBenchDatabase database;
    const TInstallSettings settings = database.Settings();
    T主数据模块 module(nullptr, settings);
    fill(module.ConnectionName(), rows);
    QStringList quoted;
    for (const QString& f : Fields)
        quoted << QLatin1Char('"') + f + QLatin1Char('"');
    const QString sql =
        QStringLiteral("SELECT %1 FROM \"资金流水账\" ORDER BY \"索引\"").arg(quoted.join(u", "));

    // Straight from the query first, before any row set is held.
    {
        const QTemporaryDir dir;
        const QString plainFile = dir.filePath(QStringLiteral("plain-query.xlsx"));
        const QString streamFile = dir.filePath(QStringLiteral("stream.xlsx"));
        std::vector<double> plainMs, streamMs;
        double plainPeak = 0, streamPeak = 0;
        const double before = statusMB("VmRSS");
        const bool apart = resetPeak();
        for (int round = 0; round < 5; ++round) {
            QFile::remove(plainFile);
            QFile::remove(streamFile);
            resetPeak();
            double base = statusMB("VmRSS");
            QElapsedTimer clock;
            clock.start();
            plainFromQuery(module.ConnectionName(), sql, plainFile);
            plainMs.push_back(clock.nsecsElapsed() / 1e6);
            plainPeak = std::max(plainPeak, statusMB("VmHWM") - base);
            resetPeak();
            base = statusMB("VmRSS");
            clock.restart();
            exportFromQuery(module.ConnectionName(), sql, rows, streamFile);
            streamMs.push_back(clock.nsecsElapsed() / 1e6);
            streamPeak = std::max(streamPeak, statusMB("VmHWM") - base);
        }
        const bench::TSpread p = bench::Spread(plainMs), e = bench::Spread(streamMs);
        std::printf("from the query, rows %d x %d columns (%.0f MB resident before)\n", rows,
                    int(Fields.size()), before);
        std::printf("  plain query + libxlsxwriter: %s\n", qPrintable(bench::SpreadText(p)));
        std::printf("  Export() from the query:     %s\n", qPrintable(bench::SpreadText(e)));
        std::printf("  ratio from the query / plain (medians) %.2f\n", e.median / p.median);
        std::printf("  peak beyond the resident size%s: plain %.1f MB, from the query %.1f MB\n",
                    apart ? "" : " (peaks not separable here)", plainPeak, streamPeak);
        std::printf("  file sizes: plain %.1f MB, from the query %.1f MB\n",
                    QFileInfo(plainFile).size() / 1e6, QFileInfo(streamFile).size() / 1e6);
    }

    vesk::TVeskDataSet data;
    data.SetConnectionName(module.ConnectionName());
    data.SetFieldDefs(Fields);
    data.SetSelectSQL(sql);
    data.Open();
    if (data.RecordCount() != rows)
        qFatal("expected %d rows, got %d", rows, data.RecordCount());
    std::vector<int> columns;
    for (const QString& f : Fields)
        columns.push_back(data.FieldIndex(f));
    const double loaded = statusMB("VmRSS");

    const QTemporaryDir dir;
    const QString plainFile = dir.filePath(QStringLiteral("plain.xlsx"));
    const QString exportFile = dir.filePath(QStringLiteral("export.xlsx"));
    std::vector<double> plainMs, exportMs;
    double plainPeak = 0, exportPeak = 0;
    const bool peaksApart = resetPeak();
    for (int round = 0; round < 5; ++round) {
        QFile::remove(plainFile);
        QFile::remove(exportFile);

        resetPeak();
        QElapsedTimer clock;
        clock.start();
        plainExport(data, columns, plainFile);
        plainMs.push_back(clock.nsecsElapsed() / 1e6);
        plainPeak = std::max(plainPeak, statusMB("VmHWM"));

        resetPeak();
        vesk::TVeskExportExcel excel;
        excel.SaveFileName = exportFile;
        excel.SetDataSource(&data);
        excel.SetFieldList(Fields);
        clock.restart();
        excel.Open();
        const int written = excel.Export();
        excel.Quit();
        exportMs.push_back(clock.nsecsElapsed() / 1e6);
        exportPeak = std::max(exportPeak, statusMB("VmHWM"));
        if (written != rows)
            qFatal("exported %d rows of %d", written, rows);
    }
    const bench::TSpread p = bench::Spread(plainMs), e = bench::Spread(exportMs);
    std::printf("rows %d x %d columns (row set loaded: %.0f MB resident)\n", rows, int(Fields.size()),
                loaded);
    std::printf("  plain libxlsxwriter: %s\n", qPrintable(bench::SpreadText(p)));
    std::printf("  Export():            %s\n", qPrintable(bench::SpreadText(e)));
    std::printf("  ratio Export() / plain (medians) %.2f (target <= 1.1)\n", e.median / p.median);
    std::printf("  peak beyond the row set%s: plain %.1f MB, Export() %.1f MB (target < 50 MB)\n",
                peaksApart ? "" : " (peaks not separable here: both are the run's peak so far)",
                plainPeak - loaded, exportPeak - loaded);
    std::printf("file sizes: plain %.1f MB, Export() %.1f MB\n", QFileInfo(plainFile).size() / 1e6,
                QFileInfo(exportFile).size() / 1e6);
    return 0;
}
