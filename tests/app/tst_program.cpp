// The real program, from a program folder of its own: how it ends when the desktop
// or a terminal asks it to.
#include "data/Backup.h"
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>

namespace {

// The tests' build of the real program, laid into a program folder under its own name,
// with a copy of the empty books.
bool layOutProgram(const QString& folder)
{
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/Vuzur_testhook");
    if (!QFile::copy(exe, folder + QStringLiteral("/Vuzur")) || !QDir(folder).mkdir(QStringLiteral("Res")) ||
        !QFile::copy(qEnvironmentVariable("VUZUR_BIN_DIR") + QStringLiteral("/Res/welcome.jpg"),
                     folder + QStringLiteral("/Res/welcome.jpg")))
        return false;
    testlib::CopyTemplateDatabase(folder + QStringLiteral("/Data/VEDOD.FDB"));
    QFile ini(folder + QStringLiteral("/Vuzur.ini"));
    return ini.open(QIODevice::WriteOnly) && ini.write("[Database]\nPath=Data/VEDOD.FDB\n") > 0;
}

// Reads the program's standard output until it has said what, or has ended.
bool waitToSay(QProcess& program, QByteArray& said, const QByteArray& what)
{
    const QDeadlineTimer deadline(30000);
    while (!said.contains(what) && program.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        program.waitForReadyRead(50);
        said += program.readAllStandardOutput();
    }
    said += program.readAllStandardOutput();
    return said.contains(what);
}

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void endsCleanlyOnSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM (log-out)") << int(SIGTERM);
        QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
        QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP);
    }

    void endsCleanlyOnSignal()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString folder = dir.path();
        // The tests' build of the real program, laid into a program folder under its own name.
        const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/Vuzur_testhook");
        QVERIFY2(QFile::copy(exe, folder + QStringLiteral("/Vuzur")), qPrintable(exe));
        QVERIFY(QDir(folder).mkdir(QStringLiteral("Res")));
        QVERIFY(QFile::copy(qEnvironmentVariable("VUZUR_BIN_DIR") + QStringLiteral("/Res/welcome.jpg"),
                            folder + QStringLiteral("/Res/welcome.jpg")));
        const QString database = folder + QStringLiteral("/Data/VEDOD.FDB");
        testlib::CopyTemplateDatabase(database);
        {
            QFile ini(folder + QStringLiteral("/Vuzur.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Database]\nPath=Data/VEDOD.FDB\n");
        }

        QProcess vuzur;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        vuzur.setProcessEnvironment(env);
        vuzur.start(folder + QStringLiteral("/Vuzur"));
        QVERIFY(vuzur.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += vuzur.readAllStandardOutput()).contains("ready") ||
                                     vuzur.state() == QProcess::NotRunning,
                                 30000);
        QVERIFY2(vuzur.state() == QProcess::Running, vuzur.readAllStandardError().constData());

        // The main window is up, with its login dialog open.
        QVERIFY(::kill(static_cast<pid_t>(vuzur.processId()), signal) == 0);

        const bool ended = vuzur.waitForFinished(30000);
        if (!ended) {
            vuzur.kill();
            vuzur.waitForFinished();
        }
        QVERIFY2(ended, "still running after the signal");
        QCOMPARE(vuzur.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vuzur.exitCode(), 128 + signal);
        // The books were closed: another program opens them at once.
        TInstallSettings settings;
        settings.database = database;
        QCOMPARE(testlib::Raised([&] { T主数据模块 reopened(nullptr, settings); }), QString());
    }

    // An error box of the start-up, before any books are open, ends on the signal too.
    void startupBoxEndsOnSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void startupBoxEndsOnSignal()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString folder = dir.path();
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Vuzur_testhook"),
                            folder + QStringLiteral("/Vuzur")));
        {
            QFile ini(folder + QStringLiteral("/Vuzur.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Database]\nPath=Data/missing.FDB\n");
        }
        QProcess vuzur;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        vuzur.setProcessEnvironment(env);
        vuzur.start(folder + QStringLiteral("/Vuzur"));
        QVERIFY(vuzur.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += vuzur.readAllStandardOutput()).contains("box") ||
                                     vuzur.state() == QProcess::NotRunning,
                                 30000);
        QVERIFY2(vuzur.state() == QProcess::Running, vuzur.readAllStandardError().constData());

        QVERIFY(::kill(static_cast<pid_t>(vuzur.processId()), signal) == 0);
        const bool ended = vuzur.waitForFinished(20000);
        if (!ended) {
            vuzur.kill();
            vuzur.waitForFinished();
        }
        QVERIFY2(ended, "the box is still up after the signal");
        QCOMPARE(vuzur.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vuzur.exitCode(), 128 + signal);
    }

    // The user quits while the day's automatic backup is on, on a slow disk, and starts
    // the program again at once: the new start comes up to its login, the quit left no
    // half backup, and the new run makes the day's backup, which restores.
    void restartDuringTheAutomaticBackup()
    {
        QTemporaryDir dir;
        const QString folder = dir.path();
        QVERIFY(layOutProgram(folder));
        const QString backups = folder + QStringLiteral("/Data/Backup");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VUZUR_TEST_CONTROL"), QStringLiteral("1"));
        QProcessEnvironment slowDisk = env;
        slowDisk.insert(QStringLiteral("LD_PRELOAD"),
                        QCoreApplication::applicationDirPath() + QStringLiteral("/libfaultshim.so"));
        slowDisk.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                            QStringLiteral(":verify_asan_link_order=0"));
        slowDisk.insert(QStringLiteral("VUZUR_SLOW_BACKUP_WRITES"), QStringLiteral("1500"));

        QProcess first;
        first.setProcessEnvironment(slowDisk);
        first.start(folder + QStringLiteral("/Vuzur"));
        QVERIFY(first.waitForStarted());
        first.write("login\n");
        QVERIFY(first.waitForBytesWritten(5000));
        QByteArray firstSaid;
        QVERIFY2(waitToSay(first, firstSaid, "backing up\n"), firstSaid.constData());
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(backups).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty(),
                                 20000);
        first.write("quit\n");
        QVERIFY(first.waitForBytesWritten(5000));

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(folder + QStringLiteral("/Vuzur"));
        QVERIFY(second.waitForStarted());
        QByteArray secondSaid;
        const bool up = waitToSay(second, secondSaid, "ready\n");
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY2(up && !secondSaid.contains("box"), secondSaid.constData());
        QCOMPARE(QDir(backups).entryList(QDir::Files), QStringList());

        second.write("login\n");
        QVERIFY(second.waitForBytesWritten(5000));
        QVERIFY2(waitToSay(second, secondSaid, "backed up\n"), secondSaid.constData());
        second.write("quit\n");
        QVERIFY(second.waitForBytesWritten(5000));
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 0);
        const QStringList made = QDir(backups).entryList(QDir::Files);
        QCOMPARE(made.size(), 1);
        QVERIFY2(made[0].startsWith(QStringLiteral("VEDOD-自动-")) &&
                     made[0].endsWith(QStringLiteral(".fbk")),
                 qPrintable(made[0]));
        TInstallSettings settings;
        settings.database = folder + QStringLiteral("/Data/VEDOD.FDB");
        TBackupService service(settings);
        const TBackupService::TPreparedRestore restored =
            service.PrepareRestore(backups + QLatin1Char('/') + made[0]);
        // Everything but the log's line of the log-off that came after the backup.
        TTableCounts live = service.CheckTables(settings.database);
        QCOMPARE(restored.counts.value(QStringLiteral("操作日志")),
                 live.value(QStringLiteral("操作日志")) - 1);
        live.remove(QStringLiteral("操作日志"));
        TTableCounts backedUp = restored.counts;
        backedUp.remove(QStringLiteral("操作日志"));
        QCOMPARE(backedUp, live);
        service.DiscardRestore(restored);
    }
};

VUZUR_TEST_MAIN(TestProgram)
#include "tst_program.moc"
