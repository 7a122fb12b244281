// Storing a bank statement of N lines into the books (one transaction, each line checked
// against those already there) and importing the same file again (every line already
// there), against inserting the same rows with one prepared statement and nothing else.
#include "Benchlib.h"

#include "data/Maindm.h"
#include "reconcile/Reconciledm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int n = bench::Rows(argc, argv);
    const bench::TBenchDatabase database;
    T主数据模块 module(nullptr, database.Settings());
    {
        QSqlQuery q(module.db数据库());
        if (!q.exec(
                QStringLiteral("INSERT INTO \"账户\" (\"名称\", \"类型\") VALUES ('甲行', '银行存款')")) ||
            !q.exec(QStringLiteral("INSERT INTO \"账户\" (\"名称\", \"类型\") VALUES ('乙行', '银行存款')")))
            qFatal("accounts: %s", qPrintable(q.lastError().text()));
    }
    TStatementRead read;
    for (int i = 0; i < n; ++i) {
        TStatementLine l;
        l.line = i + 2;
        l.日期 = QDate(2026, 1, 1).addDays(i % 365);
        l.金额 = (i % 3 ? -1 : 1) * (100 * (i % 5000) + 55);
        l.对方户名 = QStringLiteral("往来单位%1").arg(i % 500);
        l.摘要 = QStringLiteral("货款%1").arg(i % 97);
        // Half the lines carry the bank's number, half are told apart by day and occurrence.
        if (i % 2)
            l.流水号 = QStringLiteral("SN%1").arg(i);
        read.lines << l;
    }
    QElapsedTimer clock;
    bench::ResetPeak();
    clock.start();
    const TStatementStored first = reconcile::StoreStatement(2, QStringLiteral("bench.csv"), read);
    const double storeMs = double(clock.nsecsElapsed()) / 1e6;
    const double storePeak = bench::PeakMB();
    clock.restart();
    const TStatementStored again = reconcile::StoreStatement(2, QStringLiteral("bench.csv"), read);
    const double againMs = double(clock.nsecsElapsed()) / 1e6;

    // The floor: the same rows into the other account with one prepared insert.
    QSqlDatabase db = module.db数据库();
    clock.restart();
    db.transaction();
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "INSERT INTO \"对账单\" (\"账户索引\", \"日期\", \"金额\", \"对方户名\", \"摘要\", "
            "\"流水号\", \"日内序号\", \"导入时间\") VALUES (3, ?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP)"));
        for (int i = 0; i < n; ++i) {
            const TStatementLine& l = read.lines.at(i);
            q.addBindValue(l.日期);
            q.addBindValue(QString::number(double(l.金额) / 100, 'f', 2));
            q.addBindValue(l.对方户名);
            q.addBindValue(l.摘要);
            q.addBindValue(l.流水号.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(l.流水号));
            q.addBindValue(l.流水号.isEmpty() ? QVariant(i) : QVariant(QMetaType(QMetaType::Int)));
            if (!q.exec())
                qFatal("floor: %s", qPrintable(q.lastError().text()));
        }
    }
    db.commit();
    const double floorMs = double(clock.nsecsElapsed()) / 1e6;
    std::printf(
        "store %d statement lines: %.0f ms (%d new, peak %.0f MB) | again: %.0f ms (%d already there) | "
        "bare prepared insert: %.0f ms (ratio %.2f)\n",
        n, storeMs, first.added, storePeak, againMs, again.existing, floorMs, storeMs / floorMs);
    return 0;
}
