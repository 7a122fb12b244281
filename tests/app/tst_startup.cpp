// Start-up as the program runs it: the splash, the update checker, the database, the
// modules and the main window, and the way down.
#include "app/Mainfrm.h"
#include "app/Startup.h"
#include "app/Tamosystem.h"
#include "app/Welcomefrm.h"
#include "data/Autobackup.h"
#include "data/Backup.h"
#include "tests/testlib/Faulttexts.h"
#include "tests/testlib/Testlib.h"
#include "users/Loginfrm.h"
#include "users/Userdm.h"
#include "vesk/Veskdberror.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ShownError
{
    QString title, message;
    bool mainWindowExisted;
};

bool anyMainWindow()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](QWidget* w) { return qobject_cast<T主窗口*>(w); });
}

// A start-up in a temporary program folder with a fake clock, that records its
// error boxes and does not run the main loop.
struct StartupFixture
{
    QTemporaryDir dir;
    quint32 now = 5000;
    QList<ShownError> errors;
    TStartup startup;

    StartupFixture()
    {
        startup.AppDirectory = dir.path() + QLatin1Char('/');
        startup.Settings = TInstallSettings();
        startup.Settings.database = dir.filePath(QStringLiteral("Data/VEDOD.FDB"));
        startup.Ticks = [this] { return now; };
        startup.Sleep = [this](quint32 ms) { now += ms; };
        startup.ShowError = [this](const QString& title, const QString& message) {
            errors.append({title, message, anyMainWindow()});
        };
        startup.RunLoop = false;
        TBackupService::SetStateFile(dir.filePath(QStringLiteral("Backup.ini")));
    }
    void AddDatabase() { testlib::CopyTemplateDatabase(startup.Settings.database); }
    void AddUpdater()
    {
        QFile file(startup.AppDirectory + UpdaterFileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void olderBooksAreBackedUpBeforeTheUpgrade();
    void badDatabaseEndsTheStart_data();
    void badDatabaseEndsTheStart();
    void modulesAndMainWindowInOrder();
    void updaterStartsBeforeTheDatabase_data();
    void updaterStartsBeforeTheDatabase();
    void realUpdaterRuns();
    void missingSplashPictureIsReported();
    void splashStaysTwoSeconds_data();
    void splashStaysTwoSeconds();
    void runsTheMainLoopUntilTheWindowCloses();
    void quitDuringTheAutomaticBackup();
    void startWaitsForARunThatIsEnding_data();
    void startWaitsForARunThatIsEnding();
    void startsAsAnotherUser_data();
    void startsAsAnotherUser();
    void failedAutomaticBackupIsSaidAtTheNextStart();
    void killedRestoreIsRemovedAtTheNextStart();
};

void TestStartup::badDatabaseEndsTheStart_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("sentence");
    QTest::newRow("file missing") << QByteArray() << testlib::faulttext::FileMissing;
    QTest::newRow("not a database") << QByteArray("this is no Firebird database")
                                    << testlib::faulttext::NotADatabase;
}

void TestStartup::badDatabaseEndsTheStart()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, sentence);
    testlib::MessageRecorder messages;
    StartupFixture f;
    if (!content.isEmpty()) {
        QDir().mkpath(f.dir.filePath(QStringLiteral("Data")));
        QFile file(f.startup.Settings.database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    bool waited = false;
    f.startup.Sleep = [&](quint32 ms) {
        waited = true;
        f.now += ms;
    };

    const int result = f.startup.Run(*qApp);

    QCOMPARE(result, 0);
    QCOMPARE(f.errors.size(), 1);
    QCOMPARE(f.errors[0].title, AppTitle);
    QVERIFY2(f.errors[0].message.startsWith(QStringLiteral("数据库连接失败！\n") + sentence),
             qPrintable(f.errors[0].message));
    QVERIFY(!f.errors[0].mainWindowExisted);
    QVERIFY(!waited); // the start ended at the database, before the splash's wait
    QVERIFY(!anyMainWindow());
    QCOMPARE(主窗口, nullptr);
    QCOMPARE(用户模块, nullptr);
    QCOMPARE(主数据模块, nullptr);
    // The splash went away on the way out.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(),
                         [](QWidget* w) { return qobject_cast<TWelcomeForm*>(w); }));
}

void TestStartup::modulesAndMainWindowInOrder()
{
    testlib::MessageRecorder messages;
    StartupFixture f;
    f.AddDatabase();
    bool checked = false;
    // The splash's wait comes after steps 4 to 7: everything exists by then.
    f.startup.Sleep = [&](quint32 ms) {
        if (!checked) {
            checked = true;
            QVERIFY(主数据模块);
            QVERIFY(用户模块);
            QVERIFY(主窗口);
            QCOMPARE(vesk::MainWindow(), 主窗口);
            QVERIFY(!主窗口->isVisible()); // not shown yet
            // Nobody logged in yet: the title names the books alone.
            QCOMPARE(主窗口->windowTitle(), AppTitle + QStringLiteral(" — 本地帐簿"));
            QCOMPARE(用户模块->CurrentUser, QString());
            QVERIFY(主数据模块->db数据库().isOpen());
        }
        f.now += ms;
    };

    QCOMPARE(f.startup.Run(*qApp), 0);

    QVERIFY(checked);
    QVERIFY(f.errors.isEmpty());
    // Down again in reverse order.
    QCOMPARE(主窗口, nullptr);
    QCOMPARE(用户模块, nullptr);
    QCOMPARE(主数据模块, nullptr);
    QVERIFY(!anyMainWindow());
}

void TestStartup::updaterStartsBeforeTheDatabase_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("updater beside the program") << true;
    QTest::newRow("no updater") << false;
}

void TestStartup::updaterStartsBeforeTheDatabase()
{
    QFETCH(bool, present);
    testlib::MessageRecorder messages;
    testlib::LaunchRecorder launches;
    StartupFixture f;
    f.AddDatabase();
    if (present)
        f.AddUpdater();
    // Notes what had been opened when the checker started, then lets the recorder keep it.
    QList<bool> databaseOpen;
    vesk::ProgramLauncher recorder;
    recorder =
        vesk::SetProgramLauncher([&](const QString& file, const QString& parameters, const QString& dir) {
            databaseOpen << (主数据模块 != nullptr);
            return recorder(file, parameters, dir);
        });

    QCOMPARE(f.startup.Run(*qApp), 0);
    vesk::SetProgramLauncher(recorder);

    if (!present) {
        QVERIFY(launches.launches.isEmpty());
    } else {
        QCOMPARE(launches.launches.size(), 1);
        QCOMPARE(launches.launches[0].file, f.startup.AppDirectory + UpdaterFileName());
        QCOMPARE(launches.launches[0].parameters, QStringLiteral("0"));
        QCOMPARE(launches.launches[0].directory, f.startup.AppDirectory);
        QCOMPARE(databaseOpen, QList<bool>{false});
    }
    // Silent about it either way.
    for (const testlib::Message& m : messages.messages)
        QVERIFY2(!m.text.contains(QLatin1String("Freshen")), qPrintable(m.text));
    QVERIFY(f.errors.isEmpty());
}

// No recorder: the program's own launcher starts the file beside the program, which
// notes its arguments and working folder.
void TestStartup::realUpdaterRuns()
{
    testlib::MessageRecorder messages;
    StartupFixture f;
    f.AddDatabase();
    const QString said = f.dir.filePath(QStringLiteral("ran.txt"));
    {
        QFile file(f.startup.AppDirectory + UpdaterFileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s\\n' \"$#:$*\" \"$(pwd)\" > ran.part && mv ran.part ran.txt\n");
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QCOMPARE(f.startup.Run(*qApp), 0);

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(said), 20000);
    QFile ran(said);
    QVERIFY(ran.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(ran.readAll()),
             QStringLiteral("1:0\n") + QFileInfo(f.dir.path()).canonicalFilePath() + QLatin1Char('\n'));
    QVERIFY(f.errors.isEmpty());
    for (const testlib::Message& m : messages.messages)
        QVERIFY2(!m.text.contains(QLatin1String("Freshen")), qPrintable(m.text));
}

void TestStartup::missingSplashPictureIsReported()
{
    // The picture is looked for beside the program file, where a test has none.
    QVERIFY(!QFile::exists(AppDirectory() + QStringLiteral("Res/welcome.jpg")));
    testlib::MessageRecorder messages;
    StartupFixture f;
    f.AddDatabase();
    bool mainWindowMade = false;
    f.startup.Sleep = [&](quint32 ms) {
        mainWindowMade = mainWindowMade || 主窗口;
        f.now += ms;
    };

    QCOMPARE(f.startup.Run(*qApp), 0);

    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages[0].kind, vesk::MessageKind::Error);
    QCOMPARE(messages.messages[0].text, QStringLiteral("读取图像错误\nRes/welcome.jpg"));
    QVERIFY(mainWindowMade); // the start went on
    QVERIFY(f.errors.isEmpty());
}

void TestStartup::splashStaysTwoSeconds_data()
{
    QTest::addColumn<quint32>("work"); // what steps 4 to 7 take
    QTest::addColumn<quint32>("shown");
    QTest::newRow("quick start") << 300u << 2000u;
    QTest::newRow("slow start") << 3000u << 3000u;
}

void TestStartup::splashStaysTwoSeconds()
{
    QFETCH(quint32, work);
    QFETCH(quint32, shown);
    testlib::MessageRecorder messages;
    StartupFixture f;
    f.AddDatabase();
    // The clock stands still until the splash is up, then the work takes its time.
    quint32 shownAt = 0;
    quint32 gone = 0;
    bool splashUp = false;
    f.startup.Ticks = [&] {
        if (!splashUp) {
            splashUp = true;
            shownAt = f.now;
            f.now += work;
            return shownAt;
        }
        return f.now;
    };

    QCOMPARE(f.startup.Run(*qApp), 0);
    gone = f.now;
    QCOMPARE(gone - shownAt, shown);
}

void TestStartup::runsTheMainLoopUntilTheWindowCloses()
{
    testlib::MessageRecorder messages;
    StartupFixture f;
    f.AddDatabase();
    f.startup.RunLoop = true;
    bool toolbarShown = false;
    bool loginOwnedByMainWindow = false;
    QString notice;
    testlib::OnNextModal([&](QWidget* modal) {
        auto* login = qobject_cast<T登录窗口*>(modal);
        QVERIFY(login);
        loginOwnedByMainWindow = login->parentWidget() == 主窗口;
        login->btn登录->click();
        // The day's backup is made while the program runs and said when done.
        auto* poll = new QTimer(主窗口);
        QObject::connect(poll, &QTimer::timeout, [&notice, &toolbarShown] {
            toolbarShown = toolbarShown || (主窗口->tlb工具栏->isVisible() && !主窗口->NeedLogin);
            if (!主窗口->AutoBackup->Running() &&
                主窗口->stb状态栏->currentMessage().startsWith(QStringLiteral("自动备份已完成"))) {
                notice = 主窗口->stb状态栏->currentMessage();
                主窗口->close(); // closing the main window ends the program
            }
        });
        poll->start(20);
    });
    QTimer guard; // never hang
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(30000);

    QCOMPARE(f.startup.Run(*qApp), 0);

    QVERIFY(loginOwnedByMainWindow);
    QVERIFY(toolbarShown);
    QCOMPARE(主窗口, nullptr);
    QCOMPARE(用户模块, nullptr);
    QVERIFY(f.errors.isEmpty());
    const QStringList backups =
        QDir(f.dir.filePath(QStringLiteral("Data/Backup"))).entryList({QStringLiteral("VEDOD-自动-*.fbk")});
    QCOMPARE(backups.size(), 1);
    QVERIFY2(notice.endsWith(backups[0]), qPrintable(notice));
}

// The user quits while the day's backup is on: the program ends without making it,
// leaves no file a restore could take, and the next start comes up and makes it.
void TestStartup::quitDuringTheAutomaticBackup()
{
    testlib::MessageRecorder messages;
    StartupFixture f;
    f.AddDatabase();
    f.startup.RunLoop = true;
    const QString folder = f.dir.filePath(QStringLiteral("Data/Backup"));
    std::atomic<bool> backingUp = false;
    TAutomaticBackup::SetLineHook([&](const QString&) {
        backingUp = true;
        QThread::msleep(50); // a big book's backup: many seconds
    });
    const auto logInThen = [](std::function<bool()> until) {
        testlib::OnNextModal([until](QWidget* modal) {
            qobject_cast<T登录窗口*>(modal)->btn登录->click();
            auto* poll = new QTimer(主窗口);
            QObject::connect(poll, &QTimer::timeout, [until] {
                if (until())
                    主窗口->act退出程序->trigger();
            });
            poll->start(10);
        });
    };
    QTimer guard; // never hang
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });

    bool shownWhileOn = false;
    logInThen([&] {
        shownWhileOn = 主窗口->lbl自动备份->isVisible() &&
                       主窗口->lbl自动备份->text() == QStringLiteral("正在自动备份…");
        return backingUp.load();
    });
    guard.start(30000);
    QCOMPARE(f.startup.Run(*qApp), 0);
    QVERIFY(shownWhileOn);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    QVERIFY(TBackupService(f.startup.Settings).AutomaticDue());

    // The next start.
    TAutomaticBackup::SetLineHook({});
    logInThen([] { return !主窗口->AutoBackup->Running() && 主窗口->lbl自动备份->isHidden(); });
    guard.start(30000);
    QCOMPARE(f.startup.Run(*qApp), 0);
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(messages.Texts().filter(QStringLiteral("自动备份")), QStringList()); // nothing failed
    const QStringList backups = QDir(folder).entryList(QDir::Files);
    QCOMPARE(backups.size(), 1);
    QVERIFY2(backups[0].startsWith(QStringLiteral("VEDOD-自动-")), qPrintable(backups[0]));
    QVERIFY(!TBackupService(f.startup.Settings).AutomaticDue());
}

void TestStartup::startWaitsForARunThatIsEnding_data()
{
    QTest::addColumn<int>("heldMs"); // -1: held throughout
    QTest::addColumn<bool>("comesUp");
    QTest::newRow("let go of a moment later") << 1000 << true;
    QTest::newRow("kept open") << -1 << false;
}

// Another program has the books open as the start opens them: one that lets go a
// moment later (a run that is ending) is waited for; one that keeps them gets the
// message of books in use.
void TestStartup::startWaitsForARunThatIsEnding()
{
    QFETCH(int, heldMs);
    QFETCH(bool, comesUp);
    testlib::MessageRecorder messages;
    StartupFixture f;
    f.AddDatabase();
    QProcess holder; // the engine's own query tool, in a process of its own
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), f.startup.Settings.database});
    QVERIFY(holder.waitForStarted());
    holder.write("SELECT 'he' || 'ld' FROM RDB$DATABASE;\n");
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT(
        (said += holder.readAll()).contains("held") || holder.state() == QProcess::NotRunning, 20000);
    QVERIFY2(said.contains("held"), said.constData());
    if (heldMs >= 0)
        QTimer::singleShot(heldMs, &holder, [&holder] { holder.closeWriteChannel(); });

    QCOMPARE(f.startup.Run(*qApp), 0);

    if (comesUp) {
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.value(0).message));
    } else {
        QCOMPARE(f.errors.size(), 1);
        QVERIFY2(f.errors[0].message.contains(testlib::faulttext::InUse), qPrintable(f.errors[0].message));
        QVERIFY(!f.errors[0].mainWindowExisted);
    }
    holder.closeWriteChannel();
    QVERIFY(holder.state() == QProcess::NotRunning || holder.waitForFinished(10000));
}

void TestStartup::failedAutomaticBackupIsSaidAtTheNextStart()
{
    testlib::MessageRecorder messages;
    StartupFixture f;
    f.AddDatabase();
    TInstallSettings blocked = f.startup.Settings;
    blocked.backupFolder = f.dir.filePath(QStringLiteral("blocked"));
    QFile in_the_way(blocked.backupFolder);
    QVERIFY(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.close();
    TBackupService(blocked).RunAutomatic(QDateTime(QDate(2026, 12, 23), QTime(17, 45)));

    const auto failures = [&] { return messages.Texts().filter(QStringLiteral("的自动备份失败")); };
    QCOMPARE(f.startup.Run(*qApp), 0);
    QCOMPARE(failures().size(), 1);
    QVERIFY2(failures()[0].startsWith(QStringLiteral("2026-12-23 17:45 的自动备份失败")),
             qPrintable(failures()[0]));

    messages.Clear();
    QCOMPARE(f.startup.Run(*qApp), 0);
    QCOMPARE(failures().size(), 0); // said once
}

void TestStartup::killedRestoreIsRemovedAtTheNextStart()
{
    testlib::MessageRecorder messages;
    StartupFixture f;
    f.AddDatabase();
    const QString left = f.dir.filePath(QStringLiteral("Data/VEDOD-恢复中-20261224-101112.FDB"));
    testlib::CopyTemplateDatabase(left);
    QCOMPARE(f.startup.Run(*qApp), 0);
    QVERIFY(f.errors.isEmpty());
    QVERIFY(!QFileInfo::exists(left));
    QVERIFY(QFileInfo::exists(f.startup.Settings.database));
}

void TestStartup::startsAsAnotherUser_data()
{
    QTest::addColumn<bool>("booksAreTheUsers");
    QTest::newRow("the user's books") << true;
    QTest::newRow("books the user may not write") << false;
}

void TestStartup::startsAsAnotherUser()
{
    QFETCH(bool, booksAreTheUsers);
    const bool root = ::geteuid() == 0;
    const passwd* nobody = ::getpwnam("nobody");
    if (root && !nobody)
        QSKIP("running as root with no user nobody to switch to");
    if (root) {
        // The engine's default lock folder as root's engine leaves it: no other user
        // may enter it.
        const QByteArray shared = "/tmp/firebird";
        if (::mkdir(shared.constData(), 0770) == 0)
            QVERIFY(::chmod(shared.constData(), 0770) == 0);
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("program"));
    const QString database = folder + QStringLiteral("/Data/VEDOD.FDB");
    testlib::CopyTemplateDatabase(database);
    if (root) {
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        for (const QString& path : {folder, folder + QStringLiteral("/Data"), database})
            QVERIFY(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    }
    if (!booksAreTheUsers) {
        if (root)
            QVERIFY(::chown(QFile::encodeName(database).constData(), 0, 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(database).constData(), root ? 0600 : 0400) == 0);
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // As a desktop session starts it: neither is ours to choose.
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("HOME"), folder);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--start-in"), folder, root ? QStringLiteral("nobody") : QString()});
    QVERIFY(child.waitForFinished(60000));
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(said + QString::fromLocal8Bit(child.readAllStandardError())));
    if (booksAreTheUsers) {
        QVERIFY2(said.contains(QStringLiteral("main window\n")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("error")), qPrintable(said));
    } else {
        QVERIFY2(!said.contains(QStringLiteral("main window\n")), qPrintable(said));
        QVERIFY2(
            said.startsWith(QStringLiteral("error\t数据库连接失败！\n") + testlib::faulttext::NoPermission),
            qPrintable(said));
    }
}

// Child mode: the whole start in folder as user (empty: as we are), without the main
// loop; says whether the main window came up and which errors were shown.
int startIn(int argc, char** argv)
{
    const QByteArray user = argv[3];
    if (!user.isEmpty()) {
        const passwd* account = ::getpwnam(user.constData());
        if (!account || ::setgroups(0, nullptr) != 0 || ::setgid(account->pw_gid) != 0 ||
            ::setuid(account->pw_uid) != 0)
            return 3;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testlib::PrepareApplication();
    testlib::MessageRecorder messages;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    TStartup startup;
    quint32 now = 0;
    bool mainWindow = false;
    startup.AppDirectory = folder + QLatin1Char('/');
    startup.Settings = TInstallSettings();
    startup.Settings.database = folder + QStringLiteral("/Data/VEDOD.FDB");
    startup.Ticks = [&now] { return now; };
    startup.Sleep = [&](quint32 ms) {
        mainWindow = mainWindow || (主窗口 && 主数据模块 && 主数据模块->db数据库().isOpen());
        now += ms;
    };
    startup.ShowError = [](const QString&, const QString& message) {
        std::printf("error\t%s\n", message.toUtf8().constData());
    };
    startup.RunLoop = false;
    const int result = startup.Run(app);
    if (mainWindow)
        std::printf("main window\n");
    for (const testlib::Message& m : messages.messages)
        if (m.kind == vesk::MessageKind::Error && !m.text.startsWith(QStringLiteral("读取图像错误")))
            std::printf("error box\t%s\n", m.text.toUtf8().constData());
    std::fflush(stdout);
    return result;
}

void TestStartup::olderBooksAreBackedUpBeforeTheUpgrade()
{
    testlib::MessageRecorder messages;
    StartupFixture f;
    QDir().mkpath(f.dir.filePath(QStringLiteral("Data")));
    QProcess makedb;
    makedb.start(QStringLiteral(VUZUR_MAKEDB),
                 {QStringLiteral(VUZUR_SOURCE_DIR "/tests/data/firstrelease/schema.sql"),
                  f.startup.Settings.database});
    QVERIFY(makedb.waitForFinished(60000));
    QCOMPARE(makedb.exitCode(), 0);

    QCOMPARE(f.startup.Run(*qApp), 0);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.isEmpty() ? QString() : f.errors.first().message));
    // The file as it was before the upgrade, kept where the backups go.
    const QStringList kept = QDir(f.dir.filePath(QStringLiteral("Data/Backup")))
                                 .entryList({QStringLiteral("VEDOD-升级前-*.fbk")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
}

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--start-in")
        return startIn(argc, argv);
    testlib::PrepareEnvironment();
    QApplication app(argc, argv);
    testlib::PrepareApplication();
    TestStartup tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_startup.moc"
