// Adding 10,000 journal entries as the program adds them (one checked transaction
// each) with the change log's triggers, against the same book with them off, in the
// same run. Target: at most 1.3x. Run by hand.
//   bench_changelog [entries] [rounds]
#include "bench/Benchlib.h"
#include "data/Changelog.h"
#include "data/Maindm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <vector>

namespace {

double addEntries(bool logged, int entries)
{
    bench::TBenchDatabase database;
    T主数据模块 module(nullptr, database.Settings());
    if (!logged) {
        QSqlQuery q(module.db数据库());
        if (!q.exec(QStringLiteral("ALTER TRIGGER \"资金流水账_日志\" INACTIVE")))
            qFatal("cannot switch the log off");
    }
    SetSessionUser(module.ConnectionName(), QStringLiteral("出纳"));
    TSQLRunner runner(module.ConnectionName());
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < entries; ++i) {
        runner.SetSQL(
            QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", "
                           "\"往来单位\", \"款项用途\", \"收据编号\", \"款项类别\", \"收据凭证\", "
                           "\"经手人\", \"备注\", \"往来单位索引\") VALUES ('2026-%1-%2', %3.25, 0, "
                           "'1', '往来单位%4', '货款', 'NO%5', '现金', '收据', '张三', '备注备注', %4)")
                .arg(1 + i % 12)
                .arg(1 + i % 28)
                .arg(i % 1000)
                .arg(i % 500)
                .arg(i));
        runner.ExecSQL();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    SetSessionUser(module.ConnectionName(), QString());
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::vector<double> with, without;
    // Alternated, so that a busy machine weighs on both alike.
    for (int r = 0; r < rounds; ++r) {
        without.push_back(addEntries(false, entries));
        with.push_back(addEntries(true, entries));
    }
    const double a = bench::Median(with), b = bench::Median(without);
    std::printf("adding %d entries: with the log %.2f s, without %.2f s, ratio %.2fx (target <= 1.30x) %s\n",
                entries, a, b, a / b, a / b <= 1.3 ? "ok" : "MISSED");
    return 0;
}
