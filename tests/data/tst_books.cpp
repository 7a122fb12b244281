// Where the books live, and the first start of a user whose program folder is only read.
#include "data/Books.h"
#include "data/Maindm.h"
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray DefaultSettings = "[Database]\nPath=Data/VEDOD.FDB\nUser=axlfwbxkzp\nPassword=plumtrees\n";

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QFile::Permissions OwnerBits(const QString& path)
{
    // Qt reports the user's bits beside the owner's; only the owner's and others' count.
    return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// An installed program folder (the default settings and the schema) and a user's
// data folder that does not exist yet.
struct Installed
{
    QTemporaryDir dir;
    QString program = dir.filePath(QStringLiteral("opt/vuzur/"));
    QString user = dir.filePath(QStringLiteral("home/.local/share/Vuzur/"));

    Installed()
    {
        QDir().mkpath(program + QStringLiteral("Data"));
        WriteFile(program + QStringLiteral("Vuzur.ini"), DefaultSettings);
        QFile::copy(QStringLiteral(VUZUR_SOURCE_DIR "/data/schema.sql"),
                    program + QStringLiteral("Data/schema.sql"));
    }
    TBooks PerUser() const { return TBooks{program, user, true}; }
};

} // namespace

class TestBooks : public QObject
{
    Q_OBJECT

private slots:
    void writableProgramFolderKeepsTheBooks_data();
    void writableProgramFolderKeepsTheBooks();
    void readOnlyProgramFolderSendsThemHome();
    void firstStartCopiesTheSettingsPrivately();
    void laterStartsKeepTheUsersSettings();
    void firstStartMakesTheDatabase();
    void booksBesideTheProgramAreNeverMade();
    void buildsSettingsArePrivate();
};

void TestBooks::writableProgramFolderKeepsTheBooks_data()
{
    QTest::addColumn<bool>("settings");
    QTest::newRow("Vuzur.ini beside the program") << true;
    QTest::newRow("no Vuzur.ini, folder writable") << false;
}

void TestBooks::writableProgramFolderKeepsTheBooks()
{
    QFETCH(bool, settings);
    Installed f;
    if (!settings)
        QFile::remove(f.program + QStringLiteral("Vuzur.ini"));
    const TBooks books = TBooks::Locate(f.program, f.user);
    QVERIFY(!books.perUser);
    QCOMPARE(books.directory, f.program);
    QCOMPARE(books.SettingsFile(), f.program + QStringLiteral("Vuzur.ini"));
    QVERIFY(!QFileInfo::exists(f.user));
}

// In a process of its own, as a user who may not write the program folder (root may
// write everywhere: then as nobody), with no lock folder chosen for it: the books go
// to the user's folder and are made there.
void TestBooks::readOnlyProgramFolderSendsThemHome()
{
    const bool root = ::geteuid() == 0;
    const passwd* nobody = root ? ::getpwnam("nobody") : nullptr;
    if (root && !nobody)
        QSKIP("running as root with no user nobody to switch to");
    Installed f;
    if (root) {
        // The engine's default lock folder as a server package or root's engine leaves
        // it: no other user may enter it.
        if (::mkdir("/tmp/firebird", 0770) == 0)
            QVERIFY(::chmod("/tmp/firebird", 0770) == 0);
        QVERIFY(::chmod(QFile::encodeName(f.dir.path()).constData(), 0755) == 0);
        const QString home = f.dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        QVERIFY(::chown(QFile::encodeName(home).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    }
    QVERIFY(
        QFile::setPermissions(f.program + QStringLiteral("Vuzur.ini"), QFile::ReadOwner | QFile::ReadOther));
    const QFile::Permissions readOnly =
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(f.program, readOnly));
    QVERIFY(QFile::setPermissions(f.program + QStringLiteral("Data"), readOnly));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-start"), f.program, f.user,
                                                          root ? QStringLiteral("nobody") : QString()});
    QVERIFY(child.waitForFinished(60000));
    QFile::setPermissions(f.program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(f.program + QStringLiteral("Data"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(said + QString::fromLocal8Bit(child.readAllStandardError())));
    QCOMPARE(said, QStringLiteral("per user\t%1\nsettings\t%1Vuzur.ini\nmade\t\nusers\tverev\n").arg(f.user));
    QVERIFY(QFileInfo(f.user + QStringLiteral("Data/VEDOD.FDB")).isFile());
    QVERIFY(!QFileInfo::exists(f.program + QStringLiteral("Data/VEDOD.FDB")));
}

void TestBooks::firstStartCopiesTheSettingsPrivately()
{
    Installed f;
    const QString file = f.PerUser().SettingsFile();
    QCOMPARE(file, f.user + QStringLiteral("Vuzur.ini"));
    QCOMPARE(ReadFile(file), DefaultSettings);
    QCOMPARE(OwnerBits(file), QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(QFileInfo(f.user + QStringLiteral("Data")).isDir());
    QCOMPARE(QDir(f.user).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Vuzur.ini")});
    // A relative database path now means the user's folder.
    QCOMPARE(TInstallSettings::Read(file).DatabaseTarget().path, f.user + QStringLiteral("Data/VEDOD.FDB"));
}

void TestBooks::laterStartsKeepTheUsersSettings()
{
    Installed f;
    QDir().mkpath(f.user);
    const QString file = f.user + QStringLiteral("Vuzur.ini");
    WriteFile(file, "[Database]\nPath=/elsewhere/VEDOD.FDB\n");
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QCOMPARE(f.PerUser().SettingsFile(), file);
    QCOMPARE(ReadFile(file), QByteArray("[Database]\nPath=/elsewhere/VEDOD.FDB\n"));
    QCOMPARE(OwnerBits(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
}

void TestBooks::firstStartMakesTheDatabase()
{
    Installed f;
    const TBooks books = f.PerUser();
    const TInstallSettings settings = TInstallSettings::Read(books.SettingsFile());
    QCOMPARE(books.MakeMissingDatabase(settings), QString());
    const QString database = f.user + QStringLiteral("Data/VEDOD.FDB");
    QCOMPARE(OwnerBits(database), QFile::ReadOwner | QFile::WriteOwner);
    {
        T主数据模块 module(nullptr, settings);
        QSqlQuery q(module.db数据库());
        QVERIFY(q.exec(QStringLiteral("SELECT \"用户名\" FROM \"用户\"")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("verev"));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('在场')")));
    }
    // The next start finds the books and leaves them as they are.
    QCOMPARE(books.MakeMissingDatabase(settings), QString());
    T主数据模块 module(nullptr, settings);
    QSqlQuery q(module.db数据库());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"员工信息\"")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestBooks::booksBesideTheProgramAreNeverMade()
{
    // Beside the program a missing database stays missing: the start says so.
    Installed f;
    const TBooks books = TBooks::Locate(f.program, f.user);
    QCOMPARE(books.MakeMissingDatabase(TInstallSettings::Read(books.SettingsFile())), QString());
    QVERIFY(!QFileInfo::exists(f.program + QStringLiteral("Data/VEDOD.FDB")));
}

void TestBooks::buildsSettingsArePrivate()
{
    // The build's program folder: its Vuzur.ini holds the database password.
    const QString file = qEnvironmentVariable("VUZUR_BIN_DIR") + QStringLiteral("/Vuzur.ini");
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    QCOMPARE(OwnerBits(file), QFile::ReadOwner | QFile::WriteOwner);
}

namespace {

// Child mode: an installed program's first start of the books in program for user,
// as account (empty: as we are); says where the books went, what making them said and
// who may log in to them.
int firstStart(char** argv)
{
    const QByteArray account = argv[4];
    if (!account.isEmpty()) {
        const passwd* user = ::getpwnam(account.constData());
        if (!user || ::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0 ||
            ::setuid(user->pw_uid) != 0)
            return 3;
    }
    QCoreApplication app(*new int(1), argv);
    const TBooks books = TBooks::Locate(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    std::printf("%s\t%s\n", books.perUser ? "per user" : "beside the program",
                books.directory.toUtf8().constData());
    const QString file = books.SettingsFile();
    std::printf("settings\t%s\n", file.toUtf8().constData());
    const TInstallSettings settings = TInstallSettings::Read(file);
    std::printf("made\t%s\n", books.MakeMissingDatabase(settings).toUtf8().constData());
    std::fflush(stdout);
    try {
        T主数据模块 module(nullptr, settings);
        QSqlQuery q(module.db数据库());
        if (q.exec(QStringLiteral("SELECT LIST(\"用户名\") FROM \"用户\"")) && q.next())
            std::printf("users\t%s\n", q.value(0).toString().toUtf8().constData());
    } catch (const vesk::Exception& e) {
        std::printf("open\t%s\n", e.Message().toUtf8().constData());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--first-start")
        return firstStart(argv);
    testlib::PrepareEnvironment();
    QApplication app(argc, argv);
    testlib::PrepareApplication();
    TestBooks tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_books.moc"
