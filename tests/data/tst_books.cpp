// Where the books live, and the first start of a user whose program folder is only read.
#include "data/Books.h"
#include "data/Maindm.h"
#include "tests/testlib/Testlib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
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

void TestBooks::readOnlyProgramFolderSendsThemHome()
{
    if (::geteuid() == 0)
        QSKIP("root may write everywhere; the package test starts the program as another user");
    Installed f;
    QVERIFY(
        QFile::setPermissions(f.program + QStringLiteral("Vuzur.ini"), QFile::ReadOwner | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(f.program, QFile::ReadOwner | QFile::ExeOwner));
    const TBooks books = TBooks::Locate(f.program, f.user);
    QFile::setPermissions(f.program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(books.perUser);
    QCOMPARE(books.directory, f.user);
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

VUZUR_TEST_MAIN(TestBooks)
#include "tst_books.moc"
