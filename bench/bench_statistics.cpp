// 统计 of the statistics window over the journal (40 purposes, 500 partners)
// against the floor: the database's own GROUP BY with SUM under the same
// conditions, read with value() only. Targets: 统计 within 1.1x the floor, and
// memory that does not grow with the entries. Run by hand (not part of the tests).
//   bench_statistics [rows]   (or VUZUR_BENCH_ROWS)
#include "analysis/Basestatistacfam.h"
#include "analysis/Statistacfrm.h"
#include "bench/Benchlib.h"
#include "data/Installsettings.h"
#include "data/Maindm.h"
#include "journal/Moneylogdm.h"
#include "vesk/Veskdataset.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

// Income rows over ten years, so that one range holds all of them.
void fill(const QString& connection, int rows)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    const QString block = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
        "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", "
        "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\") VALUES ("
        "DATEADD(DAY, MOD(:i, 3650), DATE '2000-01-01'), MOD(:i * 7, 1000) + 0.25, 0, '1', "
        "'往来单位' || MOD(:i * 13, 500), '用途' || MOD(:i * 7, 40), 'NO' || :i, '现金', '收据', "
        "'经手人' || MOD(:i, 9), '备注备注', MOD(:i * 13, 500)); i = i + 1; END END");
    if (!query.exec(block.arg(rows)))
        qFatal("fill: %s", qPrintable(query.lastError().text()));
}

struct Figures
{
    bench::TSpread floor, count;
    double floorMB = 0, countMB = 0;
    int lines = 0;
};

Figures measure(T统计窗口& window, T基本统计框架* frame, const QString& connection)
{
    frame->dtp开始日期->setDate(QDate(2000, 1, 1));
    frame->dtp结束日期->setDate(QDate(2009, 12, 31));
    // The condition the income page asks for, with its days written out.
    const QString group =
        QStringLiteral("\"日期\">='2000-01-01' AND \"日期\"<='2009-12-31' AND \"收支类别\"='1'");
    const QString floorSql =
        QStringLiteral("SELECT \"%1\", SUM(\"收入\") FROM \"资金流水账\" WHERE %2 GROUP BY \"%1\"")
            .arg(frame->GroupField, group);
    std::vector<double> floor, count;
    Figures f;
    for (int round = 0; round < 7; ++round) {
        const double base = bench::CurrentMB();
        bench::ResetPeak();
        QElapsedTimer clock;
        clock.start();
        int groups = 0;
        {
            QSqlQuery query(QSqlDatabase::database(connection));
            query.setForwardOnly(true);
            if (!query.exec(floorSql))
                qFatal("floor: %s", qPrintable(query.lastError().text()));
            double sum = 0;
            while (query.next()) {
                sum += query.value(1).toDouble();
                query.value(0);
                ++groups;
            }
            if (sum <= 0)
                qFatal("floor: nothing summed");
        }
        floor.push_back(clock.nsecsElapsed() / 1e6);
        f.floorMB = std::max(f.floorMB, bench::PeakMB() - base);

        bench::ResetPeak();
        clock.restart();
        frame->btn统计Click();
        count.push_back(clock.nsecsElapsed() / 1e6);
        f.countMB = std::max(f.countMB, bench::PeakMB() - base);
        f.lines = frame->lvModel->LineCount();
        if (f.lines != groups)
            qFatal("expected %d lines, got %d", groups, f.lines);
        (void)window;
    }
    f.floor = bench::Spread(floor);
    f.count = bench::Spread(count);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rows = bench::Rows(argc, argv);
    const bench::TBenchDatabase database;
    const TInstallSettings settings = database.Settings();
    T主数据模块 module(nullptr, settings);
    fill(module.ConnectionName(), rows);

    T统计窗口 window;
    const struct
    {
        const char* what;
        T基本统计框架* frame;
    } cases[] = {{"by purpose", window.用途统计收入框架}, {"by partner", window.客户统计收入框架}};
    std::printf("rows %d\n", rows);
    for (const auto& c : cases) {
        const Figures f = measure(window, c.frame, module.ConnectionName());
        std::printf("  %s (%d lines): GROUP BY %s, peak +%.1f MB\n", c.what, f.lines,
                    qPrintable(bench::SpreadText(f.floor)), f.floorMB);
        std::printf("  %s (%d lines): 统计     %s, peak +%.1f MB\n", c.what, f.lines,
                    qPrintable(bench::SpreadText(f.count)), f.countMB);
        std::printf("  %s: ratio 统计 / GROUP BY (medians) %.2f (target <= 1.1)\n", c.what,
                    f.count.median / f.floor.median);
    }
    return 0;
}
