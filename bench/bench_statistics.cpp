// 统计 of the statistics window over 100,000 journal rows (40 purposes, 500
// partners) against the row set's fetch of the same rows alone.
// Target: 统计 within 1.3x the fetch. Prints the figures; run by hand (not part of
// the tests).
//   bench_statistics [rows]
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
    double fetch, count;
    int lines;
};

Figures measure(T统计窗口& window, T基本统计框架* frame, int rows)
{
    frame->dtp开始日期->setDate(QDate(2000, 1, 1));
    frame->dtp结束日期->setDate(QDate(2009, 12, 31));
    std::vector<double> fetch, count;
    int lines = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        frame->btn统计Click();
        count.push_back(clock.nsecsElapsed() / 1e6);
        lines = frame->lvModel->LineCount();
        if (window.Journal->ds数据->RecordCount() != rows)
            qFatal("expected %d rows, got %d", rows, window.Journal->ds数据->RecordCount());

        // The same statement, fetched into a row set of its own and nothing else.
        vesk::TVeskDataSet rowSet;
        rowSet.SetConnectionName(window.Journal->ds数据->ConnectionName());
        rowSet.SetFieldDefs(window.Journal->ds数据->FieldDefs());
        rowSet.SetSelectSQL(window.Journal->ds数据->SelectSQL());
        clock.restart();
        rowSet.Open();
        fetch.push_back(clock.nsecsElapsed() / 1e6);
        if (rowSet.RecordCount() != rows)
            qFatal("fetch: expected %d rows, got %d", rows, rowSet.RecordCount());
    }
    return {bench::Median(fetch), bench::Median(count), lines};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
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
    for (const auto& c : cases) {
        const Figures f = measure(window, c.frame, rows);
        std::printf("rows %d, %s (%d lines): fetch %.1f ms, 统计 %.1f ms, ratio %.2f (target <= 1.3)\n", rows,
                    c.what, f.lines, f.fetch, f.count, f.count / f.fetch);
    }
    return 0;
}
