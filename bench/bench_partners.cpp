// The partner list with its totals computed from the journal: 500 partners over
// 100,000 entries. Target: the list's query under 100 ms. Run by hand.
//   bench_partners [entries] [partners]
#include "bench/Benchlib.h"
#include "data/Maindm.h"
#include "partners/Customerdm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int partners = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 500;
    const bench::TBenchDatabase database;
    T主数据模块 module(nullptr, database.Settings());
    {
        QSqlQuery query(module.db数据库());
        const QString block = QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN "
            "WHILE (i < %2) DO BEGIN INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('往来单位' || :i); "
            "i = i + 1; END i = 0; "
            "WHILE (i < %1) DO BEGIN "
            "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
            "\"往来单位索引\") VALUES (DATEADD(DAY, MOD(:i, 365), DATE '2024-01-01'), MOD(:i, 1000) + 0.25, "
            "MOD(:i, 7) * 1.5, MOD(:i, 2), '往来单位' || MOD(:i, %2), MOD(:i, %2) + 1); i = i + 1; END END");
        if (!query.exec(block.arg(entries).arg(partners)))
            qFatal("fill: %s", qPrintable(query.lastError().text()));
    }
    T往来单位模块 list;
    std::vector<double> times;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer clock;
        clock.start();
        list.Query单位名称(QString());
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (list.ds数据->RecordCount() != partners)
            qFatal("expected %d partners, got %d", partners, list.ds数据->RecordCount());
    }
    std::printf("partners %d over %d entries: list with totals %.1f ms (target < 100)\n", partners, entries,
                bench::Median(times));
    return 0;
}
