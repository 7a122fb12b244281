// The journal as a user sees it on an unclosed book: the real frame, offscreen,
// timed from the action to the first paint of its grid with rows and to the totals
// bar's figures. The book's entries spread over ten years up to today.
// Targets at 1,000,000: 登录 → 当天's rows <= 300 ms; 本年 → first rows <= 100 ms,
// → totals <= 300 ms; the partner list with its totals <= 100 ms; the statistics of a
// year by partner <= 300 ms. The partner list is set beside the journal's own grouping
// that it read before the monthly sums. The first run at a size makes its book and
// keeps it in the bench's cache (see bench::CacheFolder); later runs copy it.
//   bench_bigbooks [entries]
#include "analysis/Basestatistacfam.h"
#include "analysis/Statistacfrm.h"
#include "bench/Benchlib.h"
#include "data/Maindm.h"
#include "journal/Moneylogdm.h"
#include "journal/Moneylogfam.h"
#include "journal/Totalsbar.h"
#include "partners/Customerdm.h"
#include "vesk/Veskdatagrid.h"
#include "vesk/Veskdataset.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>

namespace {

// Waits, turning the event loop, until done() holds; the milliseconds since clock.
double until(const QElapsedTimer& clock, const std::function<bool()>& done)
{
    while (!done()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (clock.elapsed() > 120000)
            qFatal("waited two minutes");
    }
    return clock.nsecsElapsed() / 1e6;
}

// Notes the first paint of the grid's viewport that shows rows.
struct TPaintWatch : QObject
{
    T资金流水账框架* frame = nullptr;
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && frame->grd数据->model()->rowCount() > 0)
            painted = true;
        return false;
    }
};

const QStringList bulkTriggers{QStringLiteral("资金流水账_日志"), QStringLiteral("资金流水账_月度合计")};
const QStringList bulkIndexes{QStringLiteral("资金流水账_日期"), QStringLiteral("资金流水账_日期索引"),
                              QStringLiteral("资金流水账_单位"), QStringLiteral("资金流水账_账户日期"),
                              QStringLiteral("资金流水账_转账"), QStringLiteral("资金流水账_款项类别")};

void run(QSqlQuery& query, const QString& sql)
{
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql.left(60)), qPrintable(query.lastError().text()));
}

// The insert of entry number :i on the given day, inside an EXECUTE BLOCK.
QString entryInsert(const QString& day)
{
    return QStringLiteral(
               "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
               "\"款项用途\", \"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", "
               "\"往来单位索引\") VALUES (%1, MOD(:i, 1000) + 0.25, MOD(:i, 7) * 1.5, MOD(:i, 2), "
               "'往来单位' || MOD(:i, 500), '用途' || MOD(:i, 40), 'NO' || :i, '现金', '收据', '经手人', "
               "'备注备注', MOD(:i, 500))")
        .arg(day);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int entries = bench::Rows(argc, argv);
    const bench::TBenchDatabase database;
    // A book made once is kept in the bench's cache and copied for each run; a run on a
    // later day adds the days since, so the book always reaches today.
    const QString cached =
        QDir(bench::CacheFolder())
            .filePath(QStringLiteral("bigbooks-%1-%2.fdb").arg(entries).arg(bench::SchemaKey()));
    QDate made;
    if (QFile::exists(cached) && QFile::exists(cached + QStringLiteral(".txt"))) {
        QFile note(cached + QStringLiteral(".txt"));
        if (!note.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s.txt", qPrintable(cached));
        const QStringList fields = QString::fromUtf8(note.readAll()).split(QLatin1Char(' '));
        made = QDate::fromString(fields.value(0), Qt::ISODate);
        QElapsedTimer clock;
        clock.start();
        if (!made.isValid() || !QFile::remove(database.DatabaseFile()) ||
            !QFile::copy(cached, database.DatabaseFile()))
            qFatal("cannot use the cached book %s", qPrintable(cached));
        std::printf("book of %d entries from the bench's cache (made on %s in %s s, its first monthly sums "
                    "%s s); copied in %.1f s\n",
                    entries, qPrintable(made.toString(Qt::ISODate)), qPrintable(fields.value(1)),
                    qPrintable(fields.value(2).trimmed()), clock.elapsed() / 1000.0);
    } else {
        made = QDate::currentDate();
        double makeSeconds = 0, fillSeconds = 0;
        {
            T主数据模块 maker(nullptr, database.Settings());
            QElapsedTimer clock;
            clock.start();
            QSqlQuery query(maker.db数据库());
            // The bench's book needs no change log, and its past entries no marks (the
            // fill below sums every month anyway); the journal's own indexes are built
            // once at the end rather than entry by entry, most of them scattered over
            // ten years of dates.
            for (const QString& trigger : bulkTriggers)
                run(query, QStringLiteral("ALTER TRIGGER \"%1\" INACTIVE").arg(trigger));
            for (const QString& index : bulkIndexes)
                run(query, QStringLiteral("ALTER INDEX \"%1\" INACTIVE").arg(index));
            run(query, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                                      "%2; i = i + 1; END END")
                           .arg(entries)
                           .arg(entryInsert(QStringLiteral("DATEADD(DAY, -MOD(:i, 3650), CURRENT_DATE)"))));
            run(query,
                QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 500) DO BEGIN "
                               "INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('往来单位' || :i); "
                               "i = i + 1; END END"));
            for (const QString& index : bulkIndexes)
                run(query, QStringLiteral("ALTER INDEX \"%1\" ACTIVE").arg(index));
            for (const QString& trigger : bulkTriggers)
                run(query, QStringLiteral("ALTER TRIGGER \"%1\" ACTIVE").arg(trigger));
            makeSeconds = clock.elapsed() / 1000.0;
            std::printf("book of %d entries made in %.1f s\n", entries, makeSeconds);
            clock.restart();
            T资金流水帐模块::FillMonthSums(maker.ConnectionName());
            fillSeconds = clock.elapsed() / 1000.0;
            std::printf("first monthly sums of the book: %.1f s (once; later days add the month past)\n",
                        fillSeconds);
        }
        const QString part = cached + QStringLiteral(".part");
        QFile::remove(part);
        QFile::remove(cached);
        QFile note(cached + QStringLiteral(".txt"));
        if (!QFile::copy(database.DatabaseFile(), part) || !QFile::rename(part, cached) ||
            !note.open(QIODevice::WriteOnly | QIODevice::Text) ||
            note.write(QStringLiteral("%1 %2 %3\n")
                           .arg(made.toString(Qt::ISODate))
                           .arg(makeSeconds, 0, 'f', 1)
                           .arg(fillSeconds, 0, 'f', 1)
                           .toUtf8()) < 0)
            qFatal("cannot keep the book in %s", qPrintable(cached));
        std::printf("kept in %s\n", qPrintable(cached));
    }
    T主数据模块 module(nullptr, database.Settings());
    if (made < QDate::currentDate()) {
        // The days since the book was made, as many entries a day as it has, saved with
        // the triggers at work as a seat saves them; then the day's fill.
        QElapsedTimer clock;
        clock.start();
        QSqlQuery query(module.db数据库());
        run(query,
            QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = %1; DECLARE n INTEGER; DECLARE d DATE = "
                           "DATE '%2'; BEGIN WHILE (d <= CURRENT_DATE) DO BEGIN n = 0; WHILE (n < %3) DO "
                           "BEGIN %4; i = i + 1; n = n + 1; END d = d + 1; END END")
                .arg(entries)
                .arg(made.addDays(1).toString(Qt::ISODate))
                .arg(std::max(1, entries / 3650))
                .arg(entryInsert(QStringLiteral(":d"))));
        T资金流水帐模块::FillMonthSums(module.ConnectionName());
        std::printf("%lld days added since the book was made, and their monthly sums: %.1f s\n",
                    made.daysTo(QDate::currentDate()), clock.elapsed() / 1000.0);
    }
    if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
        T资金流水帐模块 journal;
        const QDate today = QDate::currentDate();
        QElapsedTimer clock;
        clock.start();
        const QStringList kinds = journal.UsedKinds();
        std::printf("the kinds in use (%lld) %.1f ms\n", kinds.size(), clock.nsecsElapsed() / 1e6);
        clock.restart();
        {
            const vesk::TSlicedOpen sliced(journal.ds数据);
            journal.QueryBook(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
        }
        std::printf("year's first slice %.1f ms, %d rows\n", clock.nsecsElapsed() / 1e6,
                    journal.ds数据->RecordCount());
        clock.restart();
        journal.BookTotals();
        std::printf("year's totals %.1f ms\n", clock.nsecsElapsed() / 1e6);
        clock.restart();
        T资金流水帐模块::BalanceBefore(today);
        std::printf("balance before today %.1f ms\n", clock.nsecsElapsed() / 1e6);
        for (const char* sql :
             {"SELECT COUNT(*) FROM \"往来单位合计\"", "SELECT COUNT(*) FROM \"往来单位月度合计\"",
              "SELECT COUNT(*) FROM (SELECT \"单位\", SUM(\"收入\") FROM \"往来单位合计\" GROUP BY \"单位\")",
              "SELECT COUNT(*) FROM \"月度合计\" WHERE \"笔数\" IS NOT NULL",
              "SELECT COUNT(*) FROM \"资金流水账\" WHERE \"账户索引\" = 1 AND \"日期\" IS NULL",
              "SELECT COUNT(*) FROM \"资金流水账\" WHERE \"账户索引\" = 1 AND \"日期\" IS NULL PLAN "
              "(\"资金流水账\" INDEX (\"资金流水账_日期\"))",
              "SELECT COUNT(*) FROM \"资金流水账\" WHERE \"账户索引\" = 1 AND \"日期\" >= DATE '2026-12-01' "
              "AND \"日期\" < DATE '2026-12-25'",
              "SELECT COUNT(*) FROM \"资金流水账\" WHERE \"账户索引\" = 1 AND \"日期\" >= DATE '2026-12-01' "
              "AND \"日期\" < DATE '2026-12-25' PLAN (\"资金流水账\" INDEX (\"资金流水账_账户日期\"))"}) {
            clock.restart();
            QSqlQuery q(module.db数据库());
            q.exec(QString::fromUtf8(sql));
            q.next();
            std::printf("%s: %s in %.1f ms\n", sql, qPrintable(q.value(0).toString()),
                        clock.nsecsElapsed() / 1e6);
        }
    }
    std::vector<double> login, loginTotals, yearRows, yearTotals;
    for (int round = 0; round < 5; ++round) {
        TPaintWatch watch;
        QElapsedTimer clock;
        clock.start();
        auto frame = std::make_unique<T资金流水账框架>();
        frame->cbb查询->setCurrentIndex(0);
        watch.frame = frame.get();
        frame->grd数据->viewport()->installEventFilter(&watch);
        frame->resize(1100, 700);
        frame->show();
        login.push_back(until(clock, [&] { return watch.painted; }));
        loginTotals.push_back(
            until(clock, [&] { return frame->pnl合计->Text().contains(QStringLiteral("笔数")); }));

        watch.painted = false;
        clock.restart();
        frame->cbb查询->setCurrentIndex(2);
        yearRows.push_back(until(clock, [&] { return watch.painted; }));
        yearTotals.push_back(
            until(clock, [&] { return frame->pnl合计->Text().contains(QStringLiteral("笔数")); }));
        frame->cbb查询->setCurrentIndex(0); // the next round opens on 当天
        until(clock, [&] { return frame->pnl合计->Text().contains(QStringLiteral("笔数")); });
    }
    // The partner list with its totals, beside the journal's grouping it read before.
    std::vector<double> partnerList, partnerGrouping, yearByPartner, yearByHandler;
    int partnerRows = 0, statisticsLines = 0, handlerLines = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        {
            QSqlQuery q(module.db数据库());
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral(
                    "SELECT \"往来单位索引\", SUM(COALESCE(\"收入\", 0)), SUM(COALESCE(\"支出\", 0)), "
                    "COUNT(*) FROM \"资金流水账\" WHERE \"转账号\" IS NULL GROUP BY \"往来单位索引\"")))
                qFatal("grouping: %s", qPrintable(q.lastError().text()));
            while (q.next())
                q.value(1);
        }
        partnerGrouping.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        T往来单位模块 partners;
        partners.Query单位名称(QString());
        partnerRows = partners.ds数据->RecordCount();
        partnerList.push_back(clock.nsecsElapsed() / 1e6);
    }
    {
        std::setlocale(LC_NUMERIC, "C");
        T统计窗口 window;
        const QDate today = QDate::currentDate();
        // Last year counted five times on a page; the lines it shows.
        const auto countYear = [&](T基本统计框架* frame, std::vector<double>& times) {
            frame->dtp开始日期->setDate(QDate(today.year() - 1, 1, 1));
            frame->dtp结束日期->setDate(QDate(today.year() - 1, 12, 31));
            for (int round = 0; round < 5; ++round) {
                QElapsedTimer clock;
                clock.start();
                frame->btn统计Click();
                times.push_back(clock.nsecsElapsed() / 1e6);
            }
            return frame->lvModel->LineCount();
        };
        statisticsLines = countYear(window.客户统计收入框架, yearByPartner);
        handlerLines = countYear(window.经手人统计收入框架, yearByHandler);
    }
    std::printf("book of %d entries, unclosed:\n", entries);
    std::printf("  登录 → 当天's rows painted: %s (target <= 300 ms at 1,000,000)\n",
                qPrintable(bench::SpreadText(bench::Spread(login))));
    std::printf("  登录 → 当天's totals shown: %s\n",
                qPrintable(bench::SpreadText(bench::Spread(loginTotals))));
    std::printf("  本年 → first rows painted: %s (target <= 100 ms)\n",
                qPrintable(bench::SpreadText(bench::Spread(yearRows))));
    std::printf("  本年 → totals shown: %s (target <= 300 ms at 1,000,000)\n",
                qPrintable(bench::SpreadText(bench::Spread(yearTotals))));
    std::printf("  往来单位 list with totals (%d partners): %s (target <= 100 ms at 1,000,000)\n",
                partnerRows, qPrintable(bench::SpreadText(bench::Spread(partnerList))));
    std::printf("    the journal grouped by partner, as the list read it before: %s\n",
                qPrintable(bench::SpreadText(bench::Spread(partnerGrouping))));
    std::printf(
        "  statistics of last year's income by partner (%d lines): %s (target <= 300 ms at 1,000,000)\n",
        statisticsLines, qPrintable(bench::SpreadText(bench::Spread(yearByPartner))));
    std::printf("  statistics of last year's income by handler (%d lines): %s\n", handlerLines,
                qPrintable(bench::SpreadText(bench::Spread(yearByHandler))));
    return 0;
}
