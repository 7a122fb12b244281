// The cost of one add through the journal module, which is what a cashier's 确定 runs,
// on the embedded file and on a private Firebird server: entries added one by one,
// each in its own transaction, the list not open. Prints the median per add over
// several rounds; run by hand, before and after a change of the add's path.
//   bench_add [adds-per-round]
#include "bench/Benchlib.h"
#include "data/Maindm.h"
#include "journal/Moneylogdm.h"
#include "tests/server/Journalclient.h"
#include "tests/testlib/Privateserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Milliseconds per add, the median of five rounds of count adds each.
bench::TSpread perAdd(const TInstallSettings& settings, int count)
{
    T主数据模块 main(nullptr, settings);
    T资金流水帐模块 journal;
    std::vector<double> rounds;
    int number = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count; ++i) {
            serverclients::Fill(journal, serverclients::Entry(1, ++number));
            journal.AddData();
        }
        rounds.push_back(double(clock.nsecsElapsed()) / 1e6 / count);
    }
    return bench::Spread(rounds);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    bench::TBenchDatabase embedded;
    testlib::TPrivateServer server;
    const QString books = server.NewDatabase(embedded.Settings().database);
    const bench::TSpread local = perAdd(embedded.Settings(), count);
    const bench::TSpread remote = perAdd(server.Settings(books), count);
    std::printf("add, embedded file: %s per add (%d adds a round)\n", qPrintable(bench::SpreadText(local)),
                count);
    std::printf("add, private server: %s per add\n", qPrintable(bench::SpreadText(remote)));
    return 0;
}
