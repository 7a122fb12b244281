// 自动对账 of a year's statement against a year's bank journal: 10,000 lines and
// 10,000 entries (target: under a second), against sorting the two lists alone.
#include "Benchlib.h"

#include "reconcile/Reconcilematch.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    QRandomGenerator random(7);
    QVector<TMatchItem> lines, entries;
    const QDate start(2026, 1, 1);
    for (int i = 0; i < n; ++i) {
        const qint64 cents = 100 * random.bounded(1, 2000);
        const QDate date = start.addDays(random.bounded(365));
        lines.append({i, date, cents, i % 4 == 0 ? QStringLiteral("N%1").arg(i) : QString()});
        entries.append({n + i, date.addDays(random.bounded(-2, 3)), i % 10 == 0 ? cents + 1 : cents,
                        i % 4 == 0 ? QStringLiteral("N%1").arg(i) : QString()});
    }
    std::vector<double> ours, floor;
    qsizetype matched = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        matched = AutoMatch(lines, entries, 3).size();
        ours.push_back(double(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        QVector<TMatchItem> a = lines, b = entries;
        auto byDate = [](const TMatchItem& x, const TMatchItem& y) { return x.date < y.date; };
        std::sort(a.begin(), a.end(), byDate);
        std::sort(b.begin(), b.end(), byDate);
        floor.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "自动对账 %d lines x %d entries: %s (%lld matched; target < 1000 ms) | sorting both alone: %s\n", n,
        n, qPrintable(bench::SpreadText(bench::Spread(ours))), qlonglong(matched),
        qPrintable(bench::SpreadText(bench::Spread(floor))));
    return 0;
}
