// The journal's year listing of 100,000 entries with 余额 and the totals bar,
// against the same listing without them, in the same run: first in a book never
// closed (closing is optional, so that is the figure), then with the year before
// closed. Target: <= 1.2x.
//   bench_journal [entries]
#include "bench/Benchlib.h"
#include "data/Booksettings.h"
#include "data/Maindm.h"
#include "journal/Moneylogdm.h"
#include "vesk/Vesksqlmake.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

struct TRatio
{
    double plain = 0, balanced = 0;
    int rows = 0;
};

TRatio measure(T资金流水帐模块& journal)
{
    const QDate day(2024, 6, 1);
    std::vector<double> plain, balanced;
    int plainRows = 0, balancedRows = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        journal.QueryYear(day);
        plainRows = journal.ds数据->RecordCount();
        plain.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        journal.QueryBook(QDate(2024, 1, 1), QDate(2024, 12, 31));
        const double listed = clock.nsecsElapsed() / 1e6;
        const TJournalTotals totals = journal.BookTotals();
        if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
            std::printf("listing %.1f ms, totals %.1f ms\n", listed, clock.nsecsElapsed() / 1e6 - listed);
        balancedRows = journal.ds数据->RecordCount();
        balanced.push_back(clock.nsecsElapsed() / 1e6);
        if (totals.count != balancedRows)
            qFatal("totals count %d, rows %d", totals.count, balancedRows);
    }
    if (plainRows != balancedRows)
        qFatal("plain %d rows, balanced %d", plainRows, balancedRows);
    return {bench::Median(plain), bench::Median(balanced), plainRows};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const bench::TBenchDatabase database;
    T主数据模块 module(nullptr, database.Settings());
    {
        QSqlQuery query(module.db数据库());
        // A year before the listed one too, so the balance has a book behind it.
        const QString block = QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
            "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
            "\"款项用途\", "
            "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\") VALUES ("
            "DATEADD(DAY, MOD(:i, 730), DATE '2023-01-01'), MOD(:i, 1000) + 0.25, MOD(:i, 7) * 1.5, MOD(:i, "
            "2), "
            "'往来单位' || MOD(:i, 500), '用途' || MOD(:i, 40), 'NO' || :i, '现金', '收据', '经手人', "
            "'备注备注', "
            "MOD(:i, 500)); i = i + 1; END END");
        if (!query.exec(block.arg(entries * 2)))
            qFatal("fill: %s", qPrintable(query.lastError().text()));
    }
    T资金流水帐模块 journal;
    const TRatio unclosed = measure(journal);
    SaveClosedThrough(module.ConnectionName(), QDate(2023, 12, 31));
    const TRatio closed = measure(journal);
    if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
        for (const vesk::TBoundSql& bound :
             {T资金流水帐模块::BookSelect(QDate(2024, 1, 1), QDate(2024, 12, 31), {}),
              vesk::TBoundSql{journal.vesksql数据->Maker()->MakeSelect(
                                  QStringLiteral("\"日期\" >= '2024-01-01' AND \"日期\" <= '2024-12-31'"),
                                  QStringLiteral("\"日期\"")),
                              {}}}) {
            QElapsedTimer clock;
            clock.start();
            QSqlQuery q(module.db数据库());
            q.setForwardOnly(true);
            q.prepare(bound.sql);
            for (const QVariant& value : bound.values)
                q.addBindValue(value);
            q.exec();
            const double executed = clock.nsecsElapsed() / 1e6;
            int n = 0;
            while (q.next())
                ++n;
            std::printf("plain query: exec %.1f ms, %d rows fetched %.1f ms\n", executed, n,
                        clock.nsecsElapsed() / 1e6);
        }
    }
    std::printf(
        "year of %d entries (book of %d), never closed: listing %.1f ms, with 余额 and totals %.1f ms, "
        "ratio %.2f (target <= 1.2)\n",
        unclosed.rows, entries * 2, unclosed.plain, unclosed.balanced, unclosed.balanced / unclosed.plain);
    std::printf(
        "the same with the year before closed: listing %.1f ms, with 余额 and totals %.1f ms, ratio %.2f\n",
        closed.plain, closed.balanced, closed.balanced / closed.plain);
    return 0;
}
