// The set-up tool that moves embedded books onto a server, run against a private one.
#include "data/Backup.h"
#include "journal/Moneylogdm.h"
#include "tests/server/Journalclient.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

namespace {

struct ShareRun
{
    int exitCode = -1;
    QString out, err;
};

ShareRun runTool(const QString& books, const QMap<QString, QString>& settings)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys()) {
        if (name.startsWith(QLatin1String("VUZUR_SHARE_")) || name.startsWith(QLatin1String("ISC_")))
            env.remove(name);
    }
    for (auto setting = settings.begin(); setting != settings.end(); ++setting)
        env.insert(setting.key(), setting.value());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("sh"), {QStringLiteral(VUZUR_SOURCE_DIR "/tools/share.sh"), books});
    ShareRun run;
    if (!tool.waitForFinished(120000)) {
        tool.kill();
        tool.waitForFinished();
    }
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

ShareRun share(const testlib::TPrivateServer& server, const QString& books)
{
    return runTool(books, {{QStringLiteral("VUZUR_SHARE_PORT"), QString::number(server.Port())},
                           {QStringLiteral("VUZUR_SHARE_DATA"), server.DataFolder()},
                           {QStringLiteral("VUZUR_SHARE_SYSDBA_PASSWORD"), server.SysdbaPassword()},
                           {QStringLiteral("VUZUR_SHARE_SEAT_HOST"), QStringLiteral("127.0.0.1")}});
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

// The [Database] lines the tool printed, read as a seat reads its Vuzur.ini.
TInstallSettings seatSettings(const QString& printed, const QString& iniPath)
{
    const qsizetype start = printed.indexOf(QStringLiteral("[Database]\n"));
    if (start < 0)
        return TInstallSettings();
    const qsizetype end = printed.indexOf(QStringLiteral("\n\n"), start);
    const QString lines = printed.mid(start, end < 0 ? -1 : end - start + 1);
    QFile ini(iniPath);
    if (!ini.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(iniPath));
    ini.write(lines.toUtf8());
    ini.close();
    return TInstallSettings::Read(iniPath);
}

// Embedded books holding count journal entries.
QString makeBooks(const QString& path, int count)
{
    testlib::CopyTemplateDatabase(path);
    TInstallSettings settings;
    settings.database = path;
    T主数据模块 books(nullptr, settings);
    T资金流水帐模块 journal(nullptr);
    for (int number = 1; number <= count; ++number) {
        serverclients::Fill(journal, serverclients::Entry(1, number));
        journal.AddData();
    }
    return path;
}

QStringList served(const testlib::TPrivateServer& server)
{
    return QDir(server.DataFolder()).entryList(QDir::Files);
}

} // namespace

class TestShareBooks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void movesTheBooksOntoTheServer();
    void booksOpenInVuzurAreNotMoved();
    void existingBooksOnTheServerAreNeverReplaced();
    void anExistingDatabaseUserKeepsItsPassword();
    void runsWithItsDefaultsOnDebiansLayout();

private:
    std::unique_ptr<testlib::TPrivateServer> server;
    std::unique_ptr<QTemporaryDir> seat;
};

void TestShareBooks::init()
{
    server = std::make_unique<testlib::TPrivateServer>(testlib::TPrivateServer::TUsers::SysdbaOnly);
    seat = std::make_unique<QTemporaryDir>();
}

void TestShareBooks::cleanup()
{
    seat.reset();
    server.reset();
}

void TestShareBooks::movesTheBooksOntoTheServer()
{
    // GIVEN embedded books with three entries
    const QString books = makeBooks(seat->filePath(QStringLiteral("Data/VEDOD.FDB")), 3);
    // WHEN the tool moves them
    const ShareRun run = share(*server, books);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    // THEN the server's data folder holds them, made by the server (so its user's)
    const QString target = QDir(server->DataFolder()).filePath(QStringLiteral("VEDOD.FDB"));
    QCOMPARE(served(*server), QStringList{QStringLiteral("VEDOD.FDB")});
    QCOMPARE(QFileInfo(target).ownerId(), uint(::getuid()));
    QVERIFY(run.out.contains(QStringLiteral("(3 journal entries)")));

    // and the printed lines open them through the server as a user of Vuzur's own
    const TInstallSettings settings = seatSettings(run.out, seat->filePath(QStringLiteral("Vuzur.ini")));
    QVERIFY2(settings.problems.isEmpty(), qPrintable(settings.problems.join('\n')));
    QCOMPARE(settings.database, QStringLiteral("127.0.0.1/%1:%2").arg(server->Port()).arg(target));
    QCOMPARE(settings.user, QStringLiteral("axlfwbxkzp"));
    QVERIFY(settings.password != TInstallSettings().password);
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{20}$")).match(settings.password).hasMatch());
    {
        T主数据模块 books(nullptr, settings);
        T资金流水帐模块 journal(nullptr);
        journal.QueryYear(QDate(2009, 1, 1));
        QCOMPARE(journal.ds数据->RecordCount(), 3);
        QVERIFY(serverclients::Current(journal) == serverclients::Entry(1, 1));
        // with every right a seat needs
        serverclients::Fill(journal, serverclients::Entry(1, 4));
        journal.AddData();
        journal.QueryYear(QDate(2009, 1, 1));
        QCOMPARE(journal.ds数据->RecordCount(), 4);
    }
    // and the embedded books still hold what they held
    TInstallSettings embedded;
    embedded.database = books;
    T主数据模块 vuzur(nullptr, embedded);
    T资金流水帐模块 journal(nullptr);
    journal.QueryYear(QDate(2009, 1, 1));
    QCOMPARE(journal.ds数据->RecordCount(), 3);
}

void TestShareBooks::booksOpenInVuzurAreNotMoved()
{
    const QString books = makeBooks(seat->filePath(QStringLiteral("Data/VEDOD.FDB")), 2);
    {
        TInstallSettings open;
        open.database = books;
        T主数据模块 vuzur(nullptr, open);
        const ShareRun run = share(*server, books);
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(QStringLiteral("close Vuzur")), qPrintable(run.err));
        QCOMPARE(served(*server), QStringList());
    }
    // Nothing was left behind on the server: once Vuzur is closed the move goes through.
    const ShareRun again = share(*server, books);
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
}

void TestShareBooks::existingBooksOnTheServerAreNeverReplaced()
{
    const QString books = makeBooks(seat->filePath(QStringLiteral("Data/VEDOD.FDB")), 2);
    const ShareRun first = share(*server, books);
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    const TInstallSettings settings = seatSettings(first.out, seat->filePath(QStringLiteral("Vuzur.ini")));
    {
        T主数据模块 vuzur(nullptr, settings);
        T资金流水帐模块 journal(nullptr);
        serverclients::Fill(journal, serverclients::Entry(1, 3));
        journal.AddData();
    }

    const ShareRun second = share(*server, books);
    QVERIFY(second.exitCode != 0);
    QVERIFY2(second.err.contains(QStringLiteral("never replaced")), qPrintable(second.err));
    // The first move's books and login stand, with what a seat added since.
    T主数据模块 vuzur(nullptr, settings);
    T资金流水帐模块 journal(nullptr);
    journal.QueryYear(QDate(2009, 1, 1));
    QCOMPARE(journal.ds数据->RecordCount(), 3);
}

void TestShareBooks::anExistingDatabaseUserKeepsItsPassword()
{
    // A server that already serves books under Vuzur's user
    server = std::make_unique<testlib::TPrivateServer>();
    const QString books = makeBooks(seat->filePath(QStringLiteral("Data/VEDOD.FDB")), 1);
    const ShareRun run = share(*server, books);
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains(QStringLiteral("already has a database user AXLFWBXKZP")), qPrintable(run.err));
    QVERIFY(!run.out.contains(QStringLiteral("Password=")));
    QCOMPARE(served(*server), QStringList()); // the restored copy went again
    testlib::TServerDatabase other(*server);  // the user's password still opens books
    QVERIFY(other.Module());
}

// Nothing set but where the layout lies: the port, the SYSDBA password and the data
// folder come from the files where Debian's server package puts them, and the seats'
// address is this machine's.
void TestShareBooks::runsWithItsDefaultsOnDebiansLayout()
{
    QTemporaryDir layout;
    const QDir root(layout.path());
    QVERIFY(root.mkpath(QStringLiteral("etc/firebird/3.0")) &&
            root.mkpath(QStringLiteral("var/lib/firebird/3.0")));
    const QString data = root.filePath(QStringLiteral("var/lib/firebird/3.0/data"));
    QVERIFY(QFile::link(server->DataFolder(), data));
    writeFile(root.filePath(QStringLiteral("etc/firebird/3.0/firebird.conf")),
              QStringLiteral("#RemoteServicePort = 3050\nRemoteServicePort = %1\n#RemoteBindAddress =\n"
                             "RemoteBindAddress = localhost\n")
                  .arg(server->Port())
                  .toUtf8());
    const QString secrets = root.filePath(QStringLiteral("etc/firebird/3.0/SYSDBA.password"));
    writeFile(secrets,
              "# Password for firebird SYSDBA user\n#\n# You may want to use the following command for "
              "changing it:\n#   dpkg-reconfigure firebird3.0\n\nISC_USER=sysdba\nISC_PASSWORD=\"" +
                  server->SysdbaPassword().toUtf8() + "\"\n");
    QVERIFY(QFile::setPermissions(secrets, QFile::ReadOwner | QFile::WriteOwner));
    QProcess hostname;
    hostname.start(QStringLiteral("hostname"), {QStringLiteral("-I")});
    QVERIFY(hostname.waitForFinished());
    const QString address =
        QString::fromUtf8(hostname.readAllStandardOutput()).split(u' ').value(0).trimmed();
    QVERIFY(!address.isEmpty());
    const QString books = makeBooks(seat->filePath(QStringLiteral("Data/VEDOD.FDB")), 2);

    const ShareRun run = runTool(books, {{QStringLiteral("VUZUR_SHARE_ROOT"), layout.path()}});

    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString target = data + QStringLiteral("/VEDOD.FDB");
    QCOMPARE(served(*server), QStringList{QStringLiteral("VEDOD.FDB")});
    QVERIFY2(
        run.out.contains(QStringLiteral("\nPath=%1/%2:%3\n").arg(address).arg(server->Port()).arg(target)),
        qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("The server answers this machine only")), qPrintable(run.out));
    // The printed lines open the books (the private server answers on loopback only).
    TInstallSettings settings = seatSettings(run.out, seat->filePath(QStringLiteral("Vuzur.ini")));
    settings.database = server->Address(target);
    {
        T主数据模块 shared(nullptr, settings);
        T资金流水帐模块 journal(nullptr);
        journal.QueryYear(QDate(2009, 1, 1));
        QCOMPARE(journal.ds数据->RecordCount(), 2);
    }
    // The folder the books' backups go to is there, the server's own, and the server
    // writes a backup into it.
    const QFileInfo backups(server->DataFolder() + QStringLiteral("/Backup"));
    QVERIFY(backups.isDir());
    QCOMPARE(backups.ownerId(), QFileInfo(server->DataFolder()).ownerId());
    settings.user = QStringLiteral("SYSDBA");
    settings.password = server->SysdbaPassword();
    {
        T主数据模块 shared(nullptr, settings);
        QString written;
        const QString raised = testlib::Raised(
            [&] { written = TBackupService::BackupNow(settings, TBackupService::TKind::Manual); });
        QVERIFY2(raised.isEmpty(), qPrintable(raised));
        QCOMPARE(QFileInfo(written).absolutePath(), data + QStringLiteral("/Backup"));
    }
    QCOMPARE(QDir(backups.filePath()).entryList(QDir::Files).size(), 1);
}

VUZUR_TEST_MAIN(TestShareBooks)
#include "tst_sharebooks.moc"
