// The month close of a book of many entries (default 1,000,000 over two years): each
// close and reopen of June of the second year, and the cost of adding entries one
// statement at a time (the journal's triggers run for each). Target: a close well
// under a second.
//   bench_monthclose [entries]
#include "bench/Benchlib.h"
#include "data/Booksettings.h"
#include "data/Maindm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const bench::TBenchDatabase database;
    T主数据模块 module(nullptr, database.Settings());
    QElapsedTimer clock;
    clock.start();
    {
        QSqlQuery query(module.db数据库());
        const QString block = QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
            "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
            "\"款项用途\") "
            "VALUES (DATEADD(DAY, MOD(:i, 730), DATE '2023-01-01'), MOD(:i, 1000) + 0.25, MOD(:i, 7) * 1.5, "
            "MOD(:i, 2), '往来单位' || MOD(:i, 500), '用途' || MOD(:i, 40)); i = i + 1; END END");
        if (!query.exec(block.arg(entries)))
            qFatal("fill: %s", qPrintable(query.lastError().text()));
    }
    const double filled = clock.nsecsElapsed() / 1e6;
    std::printf("filled %d entries in one block: %.0f ms (%.1f us an entry)\n", entries, filled,
                filled * 1000 / entries);

    std::vector<double> closes, reopens;
    for (int round = 0; round < 5; ++round) {
        clock.restart();
        SaveClosedThrough(module.ConnectionName(), QDate(2024, 6, 30));
        closes.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        SaveClosedThrough(module.ConnectionName(), QDate());
        reopens.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("close through 2024-06-30: %s\n", qPrintable(bench::SpreadText(bench::Spread(closes))));
    std::printf("reopen: %s\n", qPrintable(bench::SpreadText(bench::Spread(reopens))));

    // Entries as the dialog adds them: one statement and one commit each.
    SaveClosedThrough(module.ConnectionName(), QDate(2024, 6, 30));
    std::vector<double> adds;
    for (int i = 0; i < 2000; ++i) {
        QSqlDatabase db = module.db数据库();
        clock.restart();
        db.transaction();
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"收支类别\") VALUES (?, ?, '1')"));
            q.addBindValue(QDate(2024, 12, 1 + i % 28));
            q.addBindValue(QStringLiteral("12.50"));
            if (!q.exec())
                qFatal("add: %s", qPrintable(q.lastError().text()));
        }
        if (!db.commit())
            qFatal("commit: %s", qPrintable(db.lastError().text()));
        adds.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("one entry, one commit: %s\n", qPrintable(bench::SpreadText(bench::Spread(adds))));
    const double median = bench::Median(closes);
    std::printf("target: close under 1000 ms: %s\n", median < 1000 ? "met" : "MISSED");
    return 0;
}
