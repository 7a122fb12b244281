// The real program, from a program folder of its own: how it ends when the desktop
// or a terminal asks it to.
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>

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
};

VUZUR_TEST_MAIN(TestProgram)
#include "tst_program.moc"
