// The exit of the real program on the first exit of a day, as the user meets it: the
// program logs in to a book of 100,000 entries, is left a while, and its main window is
// closed; timed from the close to the end of the process, then the next start is made
// at once (it must come up to its login). Quit soon after the login and quit once the
// day's backup had time to be made, each in a fresh process with the day's backup due.
// Target: exit <= 200 ms. Run by hand (not part of the tests).
//   bench_exit [entries] [runs]
#include "app/Mainfrm.h"
#include "app/Startup.h"
#include "bench/Benchlib.h"
#include "data/Backup.h"
#include "data/Installsettings.h"
#include "users/Loginfrm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Milliseconds on the machine's monotonic clock, the same in every process.
double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

int fill(const TInstallSettings& settings, int rows)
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
            "\"款项用途\", \"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\") "
            "VALUES (DATEADD(DAY, -MOD(:i, 3650), CURRENT_DATE), MOD(:i, 1000) + 0.25, MOD(:i, 7) * 1.5, "
            "MOD(:i, 2), '往来单位' || MOD(:i, 500), '用途' || MOD(:i, 40), 'NO' || :i, '现金', '收据', "
            "'经手人', '备注备注', MOD(:i, 500)); i = i + 1; END END");
        if (!query.exec(block.arg(rows)))
            qFatal("fill: %s", qPrintable(query.lastError().text()));
        query.finish();
        if (!db.commit())
            qFatal("fill: %s", qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return 0;
}

// The program itself: logs in at its login, waits, says when it closes the main window.
int programChild(QApplication& app, const QString& settingsFile, const QString& stateFile, int waitMs)
{
    TStartup startup;
    startup.Settings = TInstallSettings::Read(settingsFile);
    startup.Ticks = [tick = quint32(0)]() mutable { return tick += 2000; };
    startup.Sleep = [](quint32) {};
    TBackupService::SetStateFile(stateFile);
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [poll, waitMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* login = qobject_cast<T登录窗口*>(modal)) {
            if (login->isVisible())
                login->btn登录->click();
            return;
        }
        if (modal) {
            std::fprintf(
                stderr, "not the login: %s %s\n", modal->metaObject()->className(),
                qPrintable(modal->windowTitle() + QLatin1Char(' ') + modal->property("text").toString()));
            std::exit(1);
        }
        if (!主窗口 || 主窗口->NeedLogin)
            return;
        poll->stop();
        QTimer::singleShot(waitMs, 主窗口, [] {
            std::printf("closing %f\n", monotonicMs());
            std::fflush(stdout);
            主窗口->close();
        });
    });
    poll->start(5);
    return startup.Run(app);
}

struct TRun
{
    double exitMs = 0;
    int backups = 0, parts = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PrepareApplication(app);
    const QStringList args = QApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--fill"))
        return fill(TInstallSettings::Read(args[2]), args[3].toInt());
    if (args.size() == 5 && args[1] == QLatin1String("--program"))
        return programChild(app, args[2], args[3], args[4].toInt());

    const int entries = bench::Rows(argc, argv);
    const int runs = args.size() > 2 ? qMax(1, args[2].toInt()) : 3;
    const bench::TBenchDatabase database;
    const QString self = QApplication::applicationFilePath();
    QTemporaryDir state;
    {
        const double start = monotonicMs();
        if (QProcess::execute(self,
                              {QStringLiteral("--fill"), database.SettingsFile(), QString::number(entries)}))
            qFatal("the book could not be filled");
        std::printf("book of %d entries made in %.1f s\n", entries, (monotonicMs() - start) / 1000);
    }
    const QString backupFolder = TBackupService(database.Settings()).Folder();

    const auto once = [&](int waitMs) {
        // The first exit of a day: no backup made yet today, none in the folder.
        QFile::remove(state.filePath(QStringLiteral("Backup.ini")));
        QDir(backupFolder).removeRecursively();
        QProcess child;
        child.start(self, {QStringLiteral("--program"), database.SettingsFile(),
                           state.filePath(QStringLiteral("Backup.ini")), QString::number(waitMs)});
        QByteArray said;
        while (!said.contains('\n') && child.waitForReadyRead(120000))
            said += child.readAllStandardOutput();
        if (!said.startsWith("closing "))
            qFatal("the program did not come to its close: %s", child.readAllStandardError().constData());
        const double closing = said.mid(8).trimmed().toDouble();
        if (!child.waitForFinished(120000))
            qFatal("the program did not end");
        TRun run;
        run.exitMs = monotonicMs() - closing;
        const QDir folder(backupFolder);
        run.backups = int(folder.entryList({QStringLiteral("VEDOD-自动-*.fbk")}, QDir::Files).size());
        run.parts = int(folder.entryList({QStringLiteral("*.part")}, QDir::Files).size());
        return run;
    };

    for (const int waitMs : {300, 8000}) {
        std::vector<double> exits;
        int backups = 0, parts = 0;
        for (int i = 0; i < runs; ++i) {
            const TRun run = once(waitMs);
            exits.push_back(run.exitMs);
            backups += run.backups;
            parts += run.parts;
        }
        std::printf("entries %d, quit %d ms after the login, first exit of the day: close to process end %s "
                    "(target <= 200); complete automatic backups left %d of %d runs, half files %d\n",
                    entries, waitMs, qPrintable(bench::SpreadText(bench::Spread(exits))), backups, runs,
                    parts);
    }
    // A start right after an exit comes up to its login (a refused start ends the bench above).
    std::printf("every next start came up to its login\n");
    return 0;
}
