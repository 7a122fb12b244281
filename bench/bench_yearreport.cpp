// 年度汇总 (a year and the one before, by month, with the balances) against the
// floor: the database's own GROUP BY of the same months, read with value() only.
// Target: within 1.1x the floor. Run by hand (not part of the tests).
//   bench_yearreport [rows]   (or VUZUR_BENCH_ROWS)
#include "analysis/Yearreportfam.h"
#include "bench/Benchlib.h"
#include "data/Installsettings.h"
#include "data/Maindm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <clocale>
#include <cstdio>
#include <vector>

namespace {

// Income and expense in turn over 2025 and 2026.
void fill(const QString& connection, int rows)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    const QString block = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
        "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", "
        "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\") VALUES ("
        "DATEADD(DAY, MOD(:i, 730), DATE '2025-01-01'), CASE WHEN MOD(:i, 2) = 0 THEN MOD(:i * 7, 1000) + "
        "0.25 "
        "ELSE 0 END, CASE WHEN MOD(:i, 2) = 1 THEN MOD(:i * 3, 500) + 0.5 ELSE 0 END, MOD(:i + 1, 2), "
        "'往来单位' || MOD(:i * 13, 500), '用途' || MOD(:i * 7, 40), 'NO' || :i, '现金', '收据', "
        "'经手人' || MOD(:i, 9), '备注备注', MOD(:i * 13, 500)); i = i + 1; END END");
    if (!query.exec(block.arg(rows)))
        qFatal("fill: %s", qPrintable(query.lastError().text()));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const int rows = bench::Rows(argc, argv);
    const bench::TBenchDatabase database;
    T主数据模块 module(nullptr, database.Settings());
    fill(module.ConnectionName(), rows);

    T年度汇总框架 frame;
    frame.resize(1000, 700);
    frame.spn年份->setValue(2026);
    const QString floorSql = QStringLiteral(
        "SELECT EXTRACT(YEAR FROM \"日期\") * 100 + EXTRACT(MONTH FROM \"日期\"), SUM(\"收入\"), "
        "SUM(\"支出\") "
        "FROM \"资金流水账\" WHERE \"日期\" >= '2025-01-01' AND \"日期\" <= '2026-12-31' GROUP BY 1");
    std::vector<double> floor, report;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer clock;
        clock.start();
        int months = 0;
        {
            QSqlQuery query(QSqlDatabase::database(module.ConnectionName()));
            query.setForwardOnly(true);
            if (!query.exec(floorSql))
                qFatal("floor: %s", qPrintable(query.lastError().text()));
            while (query.next()) {
                query.value(0);
                query.value(1);
                query.value(2);
                ++months;
            }
        }
        floor.push_back(clock.nsecsElapsed() / 1e6);
        if (months != 24)
            qFatal("floor: %d months", months);
        clock.restart();
        frame.btn查看Click();
        report.push_back(clock.nsecsElapsed() / 1e6);
        if (frame.Model->rowCount() != 13)
            qFatal("report: %d rows", frame.Model->rowCount());
    }
    const bench::TSpread f = bench::Spread(floor), r = bench::Spread(report);
    std::printf("rows %d\n", rows);
    std::printf("  GROUP BY of the months %s\n", qPrintable(bench::SpreadText(f)));
    std::printf("  年度汇总               %s\n", qPrintable(bench::SpreadText(r)));
    std::printf("  ratio 年度汇总 / GROUP BY (medians) %.2f (target <= 1.1)\n", r.median / f.median);
    return 0;
}
