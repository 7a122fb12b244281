// Five accounts in one book: a book of the last release with its entries (by
// default 1,000,000 over two years) is upgraded, spread over five accounts and the
// year before closed; then one account's year listing with 余额 (first screenful,
// target <= 50 ms, and the whole fill against the bare index walk) and the daily
// funds report over a year (target <= 100 ms). The upgrade's time is printed too.
//   bench_accounts [entries]
#include "accounts/Accountdm.h"
#include "bench/Benchlib.h"
#include "data/Booksettings.h"
#include "data/Databasecreate.h"
#include "data/Maindm.h"
#include "data/Schemaupgrade.h"
#include "journal/Moneylogdm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {

void exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s\n%s", qPrintable(sql.left(200)), qPrintable(q.lastError().text()));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VEDOD.FDB"));
    const QString made =
        CreateDatabaseFromSchema(QStringLiteral(VUZUR_SOURCE_DIR "/tests/data/lastturn/schema.sql"), path);
    if (!made.isEmpty())
        qFatal("create: %s", qPrintable(made));
    double upgradeMs = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("plain"));
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("axlfwbxkzp"));
        db.setPassword(QStringLiteral("plumtrees"));
        if (!db.open())
            qFatal("open: %s", qPrintable(db.lastError().text()));
        // The fill is not a change anybody made: no log of it.
        exec(db, QStringLiteral("ALTER TRIGGER \"资金流水账_日志\" INACTIVE"));
        exec(db,
             QStringLiteral(
                 "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                 "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                 "\"款项用途\", \"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", "
                 "\"往来单位索引\") "
                 "VALUES (DATEADD(DAY, MOD(:i, 730), DATE '2023-01-01'), MOD(:i, 1000) + 0.25, MOD(:i, 7) * "
                 "1.5, "
                 "MOD(:i, 2), '往来单位' || MOD(:i, 500), '用途' || MOD(:i, 40), 'NO' || :i, '现金', '收据', "
                 "'经手人', '备注备注', MOD(:i, 500)); i = i + 1; END END")
                 .arg(entries));
        QElapsedTimer clock;
        clock.start();
        TSchemaUpgrade(QStringLiteral("plain")).Run();
        upgradeMs = clock.nsecsElapsed() / 1e6;
        for (int i = 2; i <= 5; ++i)
            exec(db, QStringLiteral("INSERT INTO \"账户\" (\"名称\", \"类型\", \"期初余额\") VALUES "
                                    "('银行%1', '银行存款', 1000)")
                         .arg(i));
        exec(db, QStringLiteral("ALTER TRIGGER \"资金流水账_日志\" INACTIVE"));
        exec(db, QStringLiteral("UPDATE \"资金流水账\" SET \"账户索引\" = MOD(\"索引\", 5) + 1"));
        exec(db, QStringLiteral("ALTER TRIGGER \"资金流水账_日志\" ACTIVE"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    TInstallSettings settings;
    settings.database = path;
    T主数据模块 module(nullptr, settings);
    SaveClosedThrough(module.ConnectionName(), QDate(2023, 12, 31));

    T资金流水帐模块 journal;
    TJournalFilter oneAccount;
    oneAccount.account = 3;
    const QDate from(2024, 1, 1), to(2024, 12, 31);
    std::vector<double> first, whole, walk, report;
    int rows = 0, walked = 0, reportRows = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        {
            const vesk::TSlicedOpen sliced(journal.ds数据);
            journal.QueryBook(from, to, oneAccount);
        }
        first.push_back(clock.nsecsElapsed() / 1e6);
        journal.ds数据->FinishFill();
        whole.push_back(clock.nsecsElapsed() / 1e6);
        rows = journal.ds数据->RecordCount();

        clock.restart();
        {
            QSqlQuery q(module.db数据库());
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral(
                    "SELECT * FROM \"资金流水账\" WHERE \"账户索引\" = 3 AND \"日期\" >= '2024-01-01' "
                    "AND \"日期\" <= '2024-12-31' ORDER BY \"账户索引\", \"日期\", \"索引\"")))
                qFatal("walk: %s", qPrintable(q.lastError().text()));
            walked = 0;
            while (q.next())
                ++walked;
        }
        walk.push_back(clock.nsecsElapsed() / 1e6);

        clock.restart();
        {
            QSqlQuery q(module.db数据库());
            q.setForwardOnly(true);
            const vesk::TBoundSql select = T账户模块::FundsReportSelect(from, to);
            q.prepare(select.sql);
            for (const QVariant& value : select.values)
                q.addBindValue(value);
            if (!q.exec())
                qFatal("report: %s", qPrintable(q.lastError().text()));
            reportRows = 0;
            while (q.next())
                ++reportRows;
        }
        report.push_back(clock.nsecsElapsed() / 1e6);
    }
    if (rows != walked)
        qFatal("listed %d, walked %d", rows, walked);
    std::printf("book of %d entries over 5 accounts; one account's year: %d rows\n", entries, rows);
    std::printf("upgrade of the last release's book: %.0f ms\n", upgradeMs);
    std::printf("first screenful with 余额: median %.1f ms (target <= 50 ms)\n", bench::Median(first));
    std::printf("whole fill with 余额: median %.1f ms; bare index walk: median %.1f ms; ratio %.2f\n",
                bench::Median(whole), bench::Median(walk), bench::Median(whole) / bench::Median(walk));
    std::printf("daily funds report over a year (%d rows): median %.1f ms (target <= 100 ms)\n", reportRows,
                bench::Median(report));
    return 0;
}
