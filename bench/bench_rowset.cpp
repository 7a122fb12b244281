// The journal's 本年 list over a year of entries in random date order, against the
// floor: a bare forward-only QSqlQuery of the same statement that only calls
// value(). Also the first screenful of a fill in slices and the whole fill through
// the event loop with a grid attached. Targets: row set within 1.15x the floor; the
// first screenful within 50 ms; 本年 at 1,000,000 no more than 10x the same at
// 100,000 (run both sizes, tools/bench.sh does). Run by hand, not part of the tests.
//   bench_rowset [rows]   (or VUZUR_BENCH_ROWS)
#include "bench/Benchlib.h"
#include "data/Installsettings.h"
#include "data/Maindm.h"
#include "journal/Moneylogdm.h"
#include "journal/Moneylogfam.h"
#include "vesk/Veskdatagrid.h"
#include "vesk/Veskdataset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

namespace {

constexpr int year = 2026;

// Every entry in one year, the dates scattered so that the table's order is not the
// date order (as entries typed in late or imported are).
void fill(const QString& connection, int rows)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    const QString block = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
        "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", "
        "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\") VALUES ("
        "DATEADD(DAY, MOD(:i * 7919, 365), DATE '%2-01-01'), MOD(:i, 1000) + 0.25, MOD(:i, 7) * 1.5, "
        "MOD(:i, 2), '往来单位' || MOD(:i, 500), '用途' || MOD(:i, 40), 'NO' || :i, '现金', '收据', "
        "'经手人' || MOD(:i, 9), '备注备注', MOD(:i, 500)); i = i + 1; END END");
    if (!query.exec(block.arg(rows).arg(year)))
        qFatal("fill: %s", qPrintable(query.lastError().text()));
    // The listing order's index, as the schema's upgrade gives every book.
    if (!query.exec(
            QStringLiteral("CREATE INDEX \"资金流水账_日期_索引\" ON \"资金流水账\" (\"日期\", \"索引\")")) ||
        !query.exec(QStringLiteral("SET STATISTICS INDEX \"资金流水账_日期_索引\"")))
        qFatal("index: %s", qPrintable(query.lastError().text()));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = bench::Rows(argc, argv);
    const bench::TBenchDatabase database;
    const TInstallSettings settings = database.Settings();
    T主数据模块 module(nullptr, settings);
    fill(module.ConnectionName(), rows);
    const QDate date(year, 6, 1);

    T资金流水帐模块 journal;
    journal.QueryYear(date);
    const QString select = journal.ds数据->SelectSQL();
    const QVariantList values = journal.ds数据->BindValues();
    const auto run = [&values](QSqlQuery& query, const QString& sql) {
        if (!query.prepare(sql))
            return false;
        for (const QVariant& value : values)
            query.addBindValue(value);
        return query.exec();
    };
    journal.ds数据->Close();

    vesk::TVeskDataGrid grid;
    grid.resize(1100, 700);
    grid.SetColumns(T资金流水账框架::GridColumns());
    grid.show();

    std::vector<double> bare, rowSet, first, sliced;
    int sliceCount = 0;
    double bareMB = 0, rowSetMB = 0, slicedMB = 0, heldMB = 0;
    for (int round = 0; round < 5; ++round) {
        const double base = bench::CurrentMB();
        bench::ResetPeak();
        QElapsedTimer clock;
        clock.start();
        qint64 seen = 0;
        {
            QSqlQuery query(QSqlDatabase::database(module.ConnectionName()));
            query.setForwardOnly(true);
            query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
            if (!run(query, select))
                qFatal("bare: %s", qPrintable(query.lastError().text()));
            const int columns = query.record().count();
            while (query.next())
                for (int c = 0; c < columns; ++c)
                    seen += query.value(c).isNull() ? 0 : 1;
        }
        bare.push_back(clock.nsecsElapsed() / 1e6);
        bareMB = std::max(bareMB, bench::PeakMB() - base);
        if (seen == 0)
            qFatal("nothing read");

        {
            vesk::TVeskDataSet dataSet;
            dataSet.SetConnectionName(module.ConnectionName());
            dataSet.SetSelectSQL(select, values);
            bench::ResetPeak();
            clock.restart();
            dataSet.Open();
            rowSet.push_back(clock.nsecsElapsed() / 1e6);
            rowSetMB = std::max(rowSetMB, bench::PeakMB() - base);
            heldMB = dataSet.HeldBytes() / 1e6;
            if (dataSet.RecordCount() != rows)
                qFatal("expected %d rows, got %d", rows, dataSet.RecordCount());
        }

        // As the journal list does it: the grid over the set, filled in slices.
        vesk::TVeskDataSet dataSet;
        dataSet.SetConnectionName(module.ConnectionName());
        dataSet.SetSelectSQL(select, values);
        grid.SetDataSet(&dataSet);
        QEventLoop loop;
        QObject::connect(&dataSet, &vesk::TVeskDataSet::filled, &loop, &QEventLoop::quit);
        int slices = 0;
        QObject::connect(&dataSet, &vesk::TVeskDataSet::rowsAppended, &loop, [&slices] { ++slices; });
        bench::ResetPeak();
        clock.restart();
        dataSet.OpenInSlices();
        grid.repaint();
        first.push_back(clock.nsecsElapsed() / 1e6);
        if (dataSet.Filling())
            loop.exec();
        sliced.push_back(clock.nsecsElapsed() / 1e6);
        sliceCount = slices;
        slicedMB = std::max(slicedMB, bench::PeakMB() - base);
        if (grid.model()->rowCount() != rows)
            qFatal("grid: expected %d rows, got %d", rows, grid.model()->rowCount());
        grid.SetDataSet(nullptr);
    }
    // For comparison: the engine sorting the year itself instead of walking the index
    // (the first row then waits for the whole sort).
    QString sorted = select;
    sorted.replace(QStringLiteral("ORDER BY \"日期\""), QStringLiteral("ORDER BY \"日期\" + 0"));
    std::vector<double> sortAll, sortFirst;
    for (int round = 0; round < 3 && sorted != select; ++round) {
        QElapsedTimer clock;
        clock.start();
        QSqlQuery query(QSqlDatabase::database(module.ConnectionName()));
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!run(query, sorted))
            qFatal("sorted: %s", qPrintable(query.lastError().text()));
        const int columns = query.record().count();
        bool first = true;
        while (query.next()) {
            for (int c = 0; c < columns; ++c)
                query.value(c);
            if (first)
                sortFirst.push_back(clock.nsecsElapsed() / 1e6);
            first = false;
        }
        sortAll.push_back(clock.nsecsElapsed() / 1e6);
    }
    // A listing that carries a running balance computed by a window over the year
    // (keys sorted, rows joined back): how long its first row and all of it take.
    std::vector<double> windowAll, windowFirst;
    {
        QSqlQuery setup(QSqlDatabase::database(module.ConnectionName()));
        setup.exec(QStringLiteral("CREATE TABLE \"帐套设置\" (\"期初余额\" NUMERIC(18,2))"));
    }
    const QString net = QStringLiteral("COALESCE(\"收入\", 0) - COALESCE(\"支出\", 0)");
    const QString balanced =
        QStringLiteral(
            "SELECT \"行\".*, \"帐\".\"余额\" FROM (SELECT \"索引\" AS \"键\", "
            "CAST((SELECT COALESCE(MAX(\"期初余额\"), 0) FROM \"帐套设置\") + "
            "(SELECT COALESCE(SUM(%1), 0) FROM \"资金流水账\" WHERE \"日期\" < '%2-01-01') + "
            "SUM(%1) OVER (ORDER BY \"日期\", \"索引\") AS NUMERIC(18,2)) AS \"余额\" "
            "FROM \"资金流水账\" WHERE \"日期\" >= '%2-01-01' AND \"日期\" <= '%2-12-31') AS \"帐\" "
            "JOIN \"资金流水账\" AS \"行\" ON \"行\".\"索引\" = \"帐\".\"键\"")
            .arg(net)
            .arg(year);
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer clock;
        clock.start();
        QSqlQuery query(QSqlDatabase::database(module.ConnectionName()));
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!query.exec(balanced))
            qFatal("balanced: %s", qPrintable(query.lastError().text()));
        const int columns = query.record().count();
        bool first = true;
        while (query.next()) {
            for (int c = 0; c < columns; ++c)
                query.value(c);
            if (first)
                windowFirst.push_back(clock.nsecsElapsed() / 1e6);
            first = false;
        }
        windowAll.push_back(clock.nsecsElapsed() / 1e6);
    }
    // What the journal list itself runs: the year with its running balance, in slices
    // under the grid, as after choosing 本年.
    std::vector<double> bookFirst, bookAll;
    {
        const vesk::TBoundSql book = T资金流水帐模块::BookSelect(QDate(year, 1, 1), QDate(year, 12, 31), {});
        for (int round = 0; round < 3; ++round) {
            vesk::TVeskDataSet dataSet;
            dataSet.SetConnectionName(module.ConnectionName());
            dataSet.SetSelectSQL(book);
            grid.SetDataSet(&dataSet);
            QEventLoop loop;
            QObject::connect(&dataSet, &vesk::TVeskDataSet::filled, &loop, &QEventLoop::quit);
            QElapsedTimer clock;
            clock.start();
            dataSet.OpenInSlices();
            grid.repaint();
            bookFirst.push_back(clock.nsecsElapsed() / 1e6);
            if (dataSet.Filling())
                loop.exec();
            bookAll.push_back(clock.nsecsElapsed() / 1e6);
            if (dataSet.RecordCount() != rows)
                qFatal("book: expected %d rows, got %d", rows, dataSet.RecordCount());
            grid.SetDataSet(nullptr);
        }
    }
    const bench::TSpread b = bench::Spread(bare), r = bench::Spread(rowSet), f = bench::Spread(first),
                         s = bench::Spread(sliced);
    std::printf("rows %d, 本年 %d\n", rows, year);
    std::printf("  bare value() fetch: %s, peak +%.0f MB\n", qPrintable(bench::SpreadText(b)), bareMB);
    std::printf("  row set Open():     %s, peak +%.0f MB (holds %.0f MB)\n", qPrintable(bench::SpreadText(r)),
                rowSetMB, heldMB);
    std::printf("  ratio row set / bare (medians) %.2f (target <= 1.15)\n", r.median / b.median);
    std::printf("  first screenful in slices with the grid: %s (target <= 50)\n",
                qPrintable(bench::SpreadText(f)));
    std::printf("  whole fill in slices with the grid:      %s, peak +%.0f MB, %d slices\n",
                qPrintable(bench::SpreadText(s)), slicedMB, sliceCount);
    if (!sortAll.empty())
        std::printf("  bare fetch sorted by the engine, no index walk: %s, first row after %.1f ms\n",
                    qPrintable(bench::SpreadText(bench::Spread(sortAll))), bench::Median(sortFirst));
    std::printf("  bare fetch with a running balance by a window: %s, first row after %.1f ms\n",
                qPrintable(bench::SpreadText(bench::Spread(windowAll))), bench::Median(windowFirst));
    std::printf("  the journal's own listing with 余额, first screenful in slices: %s (target <= 50)\n",
                qPrintable(bench::SpreadText(bench::Spread(bookFirst))));
    std::printf("  the journal's own listing with 余额, whole fill in slices:      %s\n",
                qPrintable(bench::SpreadText(bench::Spread(bookAll))));
    std::printf("  (compare the whole fill at 1,000,000 with 100,000: target <= 10x)\n");
    return 0;
}
