// Backup and restore of a book of 1,000,000 journal entries through the backup
// service, against the engine's own command-line tool doing the same in the same run.
// Target: each within 1.2x of the tool. Also prints the backup's size. Run by hand.
//   bench_backup [rows] [runs]
#include "bench/Benchlib.h"
#include "data/Backup.h"
#include "data/Installsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void fill(const TInstallSettings& settings, int rows)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("fill"));
        db.setDatabaseName(settings.DatabaseTarget().path);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        if (!db.open())
            qFatal("fill: %s", qPrintable(db.lastError().text()));
        db.transaction();
        QSqlQuery query(db);
        const QString block = QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
            "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
            "\"款项用途\", "
            "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\") VALUES ("
            "DATEADD(DAY, MOD(:i, 3650), DATE '2000-01-01'), MOD(:i, 1000) + 0.25, MOD(:i, 7) * 1.5, MOD(:i, "
            "2), "
            "'往来单位' || MOD(:i, 500), '用途' || MOD(:i, 40), 'NO' || :i, '现金', '收据', '经手人' || "
            "MOD(:i, 9), "
            "'备注备注', MOD(:i, 500)); i = i + 1; END END");
        if (!query.exec(block.arg(rows)))
            qFatal("fill: %s", qPrintable(query.lastError().text()));
        query.finish();
        if (!db.commit())
            qFatal("fill: %s", qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

double seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// Both sides run as a process of their own: an embedded engine keeps the file open
// for the process that used it, so the tool could not read it after us.
double runProcess(const QString& program, const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s %s failed", qPrintable(program), qPrintable(arguments.join(QLatin1Char(' '))));
    return seconds(timer);
}

double runTool(const QStringList& arguments)
{
    return runProcess(QStringLiteral("gbak"), arguments);
}

// Child mode: filling the book, or one backup, restore or the menu's whole restore
// through the service.
int serviceChild(const QStringList& args)
{
    TInstallSettings settings = TInstallSettings::Read(args[2]);
    TBackupService service(settings);
    const auto progress = [](int, const QString&) { return true; };
    try {
        if (args[1] == QLatin1String("--fill")) {
            fill(settings, args[3].toInt());
        } else if (args[1] == QLatin1String("--backup")) {
            service.Backup(args[3], progress);
        } else if (args[1] == QLatin1String("--restore")) {
            service.Restore(args[3], args[4], progress);
        } else {
            // As 恢复数据… runs it: restored beside the books and checked, then put in
            // their place; the books it replaced are kept, as the menu keeps them.
            const TBackupService::TPreparedRestore prepared = service.PrepareRestore(args[3], progress);
            std::printf("%s\n", qPrintable(service.CompleteRestore(prepared)));
        }
    } catch (const vesk::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 3 && args[1].startsWith(QLatin1String("--")))
        return serviceChild(args);
    const QString self = QCoreApplication::applicationFilePath();
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    bench::TBenchDatabase database;
    const TInstallSettings settings = database.Settings();
    const QString path = settings.DatabaseTarget().path;
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    const QString ini = database.SettingsFile();
    runProcess(self, {QStringLiteral("--fill"), ini, QString::number(rows)});

    std::vector<double> ours, tool, oursRestore, toolRestore, checked;
    qint64 ourSize = 0, toolSize = 0;
    for (int run = 0; run < runs; ++run) {
        const QString ourFile = folder + QStringLiteral("ours-%1.fbk").arg(run);
        const QString toolFile = folder + QStringLiteral("tool-%1.fbk").arg(run);
        const QString ourRestored = folder + QStringLiteral("ours-%1.FDB").arg(run);
        const QString toolRestored = folder + QStringLiteral("tool-%1.FDB").arg(run);

        // Whoever goes second reads a file the first one brought into the cache: take turns.
        const auto ourBackup = [&] {
            ours.push_back(runProcess(self, {QStringLiteral("--backup"), ini, ourFile}));
        };
        const auto toolBackup = [&] {
            tool.push_back(runTool({QStringLiteral("-b"), QStringLiteral("-user"), settings.user,
                                    QStringLiteral("-pas"), settings.password, path, toolFile}));
        };
        if (run % 2 == 0) {
            ourBackup();
            toolBackup();
        } else {
            toolBackup();
            ourBackup();
        }
        ourSize = QFileInfo(ourFile).size();
        toolSize = QFileInfo(toolFile).size();

        oursRestore.push_back(runProcess(self, {QStringLiteral("--restore"), ini, ourFile, ourRestored}));
        toolRestore.push_back(runTool({QStringLiteral("-c"), QStringLiteral("-user"), settings.user,
                                       QStringLiteral("-pas"), settings.password, toolFile, toolRestored}));

        // The whole restore as the menu runs it: restore, validation, table check, swap.
        checked.push_back(runProcess(self, {QStringLiteral("--menu"), ini, ourFile}));
        for (const QString& f : {ourFile, toolFile, ourRestored, toolRestored})
            QFile::remove(f);
        for (const QFileInfo& kept : QDir(folder).entryInfoList({QStringLiteral("*-恢复前-*")}, QDir::Files))
            QFile::remove(kept.filePath());
    }
    const double b = bench::Median(ours), bt = bench::Median(tool);
    const double r = bench::Median(oursRestore), rt = bench::Median(toolRestore);
    std::printf("rows %d, runs %d, database %.1f MB\n", rows, runs, QFileInfo(path).size() / 1048576.0);
    const auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("medians (min in brackets); the machine's load moves single runs by 30%%\n");
    std::printf("backup:  service %.2f s (%.2f), gbak %.2f s (%.2f), ratio %.2f (min %.2f; target <= 1.2)\n",
                b, least(ours), bt, least(tool), b / bt, least(ours) / least(tool));
    const double m = bench::Median(checked);
    std::printf("restore as 恢复数据… runs it (restore, validation, table check, swap): %.2f s (%.2f), "
                "gbak -c %.2f s, ratio %.2f (min %.2f; target <= 1.2)\n",
                m, least(checked), rt, m / rt, least(checked) / least(toolRestore));
    std::printf("  of it the service's restore alone: %.2f s (%.2f), ratio %.2f (min %.2f)\n", r,
                least(oursRestore), r / rt, least(oursRestore) / least(toolRestore));
    std::printf("backup size: %.1f MB (gbak's %.1f MB)\n", ourSize / 1048576.0, toolSize / 1048576.0);
    return 0;
}
