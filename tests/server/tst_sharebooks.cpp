// The set-up tool that moves embedded books onto a server, run against a private one.
#include "data/Backup.h"
#include "data/Booksettings.h"
#include "data/Schemaupgrade.h"
#include "journal/Moneylogdm.h"
#include "tests/server/Journalclient.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

namespace {

struct ShareRun
{
    int exitCode = -1;
    QString out, err;
};

// The tool with nothing of the caller's settings but those given.
ShareRun runTool(const QStringList& arguments, const QMap<QString, QString>& settings)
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
    tool.start(QStringLiteral("sh"),
               QStringList{QStringLiteral(VUZUR_SOURCE_DIR "/tools/share.sh")} + arguments);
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

ShareRun share(const testlib::TPrivateServer& server, const QStringList& arguments)
{
    return runTool(arguments, {{QStringLiteral("VUZUR_SHARE_PORT"), QString::number(server.Port())},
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

ShareRun share(const testlib::TPrivateServer& server, const QString& books)
{
    return share(server, QStringList{books});
}

// The owner login the tool printed once, for the books at target on the server.
TInstallSettings ownerSettings(const ShareRun& run, const testlib::TPrivateServer& server,
                               const QString& target)
{
    TInstallSettings settings;
    settings.database = server.Address(target);
    const QRegularExpressionMatch user =
        QRegularExpression(QStringLiteral("\n  User=(\\S+)\n")).match(run.out);
    const QRegularExpressionMatch password =
        QRegularExpression(QStringLiteral("\n  Password=(\\S+)\n")).match(run.out);
    settings.user = user.captured(1);
    settings.password = password.captured(1);
    return settings;
}

// A seat's login made by the tool, its lines written into iniPath.
TInstallSettings seatSettings(const testlib::TPrivateServer& server, const QString& name, const QString& file,
                              const QString& iniPath)
{
    const ShareRun run = share(server, {QStringLiteral("seat"), name, QStringLiteral("--ini"), iniPath,
                                        QStringLiteral("--books"), file});
    if (run.exitCode != 0)
        qFatal("share.sh seat: %s", qPrintable(run.err));
    return TInstallSettings::Read(iniPath);
}

// The login, the role and the books' owner as the server tells a connection.
QString whoAmI(const TInstallSettings& settings)
{
    QString who;
    const QString name = QStringLiteral("sharebooks-who");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        const TInstallSettings::Target target = settings.DatabaseTarget();
        db.setHostName(target.host);
        db.setPort(target.port);
        db.setDatabaseName(target.path);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        db.setConnectOptions(settings.ConnectOptions());
        if (!db.open()) {
            who = QStringLiteral("refused: ") + db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT TRIM(CURRENT_USER) || '/' || TRIM(CURRENT_ROLE) || '/' || "
                                      "TRIM(MON$OWNER) FROM MON$DATABASE")) &&
                q.next())
                who = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return who;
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
    void convertsBooksSharedWithOneLogin();
    void conversionWaitsUntilNoSeatIsConnected();
    void theOwnerUpgradesTheBooksOnTheServer();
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

    // and the owner login is printed once, apart from any seat's lines
    const TInstallSettings owner = ownerSettings(run, *server, target);
    QCOMPARE(owner.user, QStringLiteral("VUZUR_OWNER"));
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{20}$")).match(owner.password).hasMatch());
    QVERIFY(!run.out.contains(QStringLiteral("[Database]")));
    // and it owns the books on the server
    QCOMPARE(whoAmI(owner), QStringLiteral("VUZUR_OWNER/NONE/VUZUR_OWNER"));
    // and a seat made afterwards works in them in its role, with every right it needs
    const TInstallSettings settings =
        seatSettings(*server, QStringLiteral("kasse"), QStringLiteral("VEDOD.FDB"),
                     seat->filePath(QStringLiteral("Vuzur.ini")));
    QVERIFY2(settings.problems.isEmpty(), qPrintable(settings.problems.join('\n')));
    QCOMPARE(settings.database, QStringLiteral("127.0.0.1/%1:%2").arg(server->Port()).arg(target));
    QCOMPARE(whoAmI(settings), QStringLiteral("KASSE/VUZUR_SEAT/VUZUR_OWNER"));
    {
        T主数据模块 books(nullptr, settings);
        T资金流水帐模块 journal(nullptr);
        journal.QueryYear(QDate(2009, 1, 1));
        QCOMPARE(journal.ds数据->RecordCount(), 3);
        QVERIFY(serverclients::Current(journal) == serverclients::Entry(1, 1));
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
    const TInstallSettings settings =
        ownerSettings(first, *server, QDir(server->DataFolder()).filePath(QStringLiteral("VEDOD.FDB")));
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

// Books shared the old way: every seat logged in as the login that made the books.
void TestShareBooks::convertsBooksSharedWithOneLogin()
{
    // GIVEN such books with two entries, their log and a closed month
    server = std::make_unique<testlib::TPrivateServer>();
    const QString file = server->NewDatabase();
    const TInstallSettings old = server->Settings(file);
    {
        T主数据模块 vuzur(nullptr, old);
        T资金流水帐模块 journal(nullptr);
        for (int number = 1; number <= 2; ++number) {
            serverclients::Fill(journal, serverclients::Entry(1, number));
            journal.AddData();
        }
        SaveClosedThrough(vuzur.ConnectionName(), QDate(2008, 12, 31));
    }
    QCOMPARE(whoAmI(old), QStringLiteral("AXLFWBXKZP/NONE/AXLFWBXKZP"));

    // WHEN the tool converts them
    const ShareRun run = share(*server, {QStringLiteral("convert"), QFileInfo(file).fileName()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err + run.out));

    // THEN the login every seat knew is gone, and a new owner owns the books, whole
    QVERIFY2(run.out.contains(QStringLiteral("The login AXLFWBXKZP, which every seat used, is dropped.")),
             qPrintable(run.out));
    QVERIFY(whoAmI(old).startsWith(QStringLiteral("refused: ")));
    const TInstallSettings owner = ownerSettings(run, *server, file);
    QCOMPARE(whoAmI(owner), QStringLiteral("VUZUR_OWNER/NONE/VUZUR_OWNER"));
    {
        T主数据模块 books(nullptr, owner);
        T资金流水帐模块 journal(nullptr);
        journal.QueryYear(QDate(2009, 1, 1));
        QCOMPARE(journal.ds数据->RecordCount(), 2);
        QCOMPARE(ReadBookSettings(books.ConnectionName()).结账日期, QDate(2008, 12, 31));
    }
    // with the backup from before kept on the server, and the old file beside it
    const QString stem = QFileInfo(file).completeBaseName();
    const QDir backups(server->DataFolder() + QStringLiteral("/Backup"));
    QCOMPARE(backups.entryList({stem + QStringLiteral("-转换前-*.fbk")}).size(), 1);
    QCOMPARE(backups.entryList({stem + QStringLiteral("-转换前-*.FDB")}).size(), 1);
    QVERIFY2(
        run.out.contains(backups.filePath(backups.entryList({stem + QStringLiteral("-转换前-*.fbk")})[0])),
        qPrintable(run.out));

    // AND a seat made now works in them under its own name
    const TInstallSettings kasse = seatSettings(*server, QStringLiteral("kasse"), QFileInfo(file).fileName(),
                                                seat->filePath(QStringLiteral("Vuzur.ini")));
    QCOMPARE(whoAmI(kasse), QStringLiteral("KASSE/VUZUR_SEAT/VUZUR_OWNER"));
    T主数据模块 books(nullptr, kasse);
    T资金流水帐模块 journal(nullptr);
    serverclients::Fill(journal, serverclients::Entry(1, 3));
    journal.AddData();
    journal.QueryYear(QDate(2009, 1, 1));
    QCOMPARE(journal.ds数据->RecordCount(), 3);
}

void TestShareBooks::conversionWaitsUntilNoSeatIsConnected()
{
    server = std::make_unique<testlib::TPrivateServer>();
    const QString file = server->NewDatabase();
    const TInstallSettings old = server->Settings(file);
    const QStringList before = served(*server);
    {
        T主数据模块 vuzur(nullptr, old); // a seat at work
        const ShareRun run = share(*server, {QStringLiteral("convert"), QFileInfo(file).fileName()});
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(QStringLiteral("close Vuzur on every seat first")), qPrintable(run.err));
    }
    // Nothing changed: the old login still opens them, no backup and no owner were made.
    QCOMPARE(whoAmI(old), QStringLiteral("AXLFWBXKZP/NONE/AXLFWBXKZP"));
    QCOMPARE(served(*server), before);
    QVERIFY(!QDir(server->DataFolder() + QStringLiteral("/Backup")).exists());
}

void TestShareBooks::theOwnerUpgradesTheBooksOnTheServer()
{
    // GIVEN first-release books on the server, owned by the owner login
    const QString file = QDir(server->DataFolder()).filePath(QStringLiteral("ALT.FDB"));
    QProcess makedb;
    makedb.setProcessEnvironment(server->EmbeddedEnvironment());
    makedb.start(QStringLiteral(VUZUR_MAKEDB),
                 {QStringLiteral(VUZUR_SOURCE_DIR "/tests/data/firstrelease/schema.sql"), file,
                  QStringLiteral("VUZUR_OWNER")});
    QVERIFY(makedb.waitForFinished(60000));
    QVERIFY2(makedb.exitCode() == 0, makedb.readAllStandardError().constData());
    QVERIFY(QDir().mkpath(server->DataFolder() + QStringLiteral("/Backup")));
    TInstallSettings owner;
    owner.database = server->Address(file);
    owner.user = QStringLiteral("SYSDBA");
    owner.password = server->SysdbaPassword();
    const QString password = QStringLiteral("Own3rPassw0rd");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("sysdba"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(server->Port());
        db.setDatabaseName(file);
        db.setUserName(owner.user);
        db.setPassword(owner.password);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(
            q.exec(QStringLiteral("CREATE USER VUZUR_OWNER PASSWORD '%1' USING PLUGIN Srp").arg(password)));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sysdba"));
    owner.user = QStringLiteral("VUZUR_OWNER");
    owner.password = password;
    // A seat cannot be made in books that have no seats' role yet.
    ShareRun refused = share(*server, {QStringLiteral("seat"), QStringLiteral("kasse"),
                                       QStringLiteral("--books"), QStringLiteral("ALT.FDB")});
    QVERIFY(refused.exitCode != 0);
    QVERIFY2(refused.err.contains(QStringLiteral("share.sh upgrade")), qPrintable(refused.err));

    // WHEN the tool upgrades them with the owner's password
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VUZUR_SHARE_PORT"), QString::number(server->Port()));
    env.insert(QStringLiteral("VUZUR_SHARE_DATA"), server->DataFolder());
    env.insert(QStringLiteral("VUZUR_SHARE_OWNER_PASSWORD"), password);
    env.insert(QStringLiteral("VUZUR_UPGRADE_TOOL"), QStringLiteral(VUZUR_UPGRADE));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("sh"), {QStringLiteral(VUZUR_SOURCE_DIR "/tools/share.sh"),
                                      QStringLiteral("upgrade"), QStringLiteral("ALT.FDB")});
    QVERIFY(tool.waitForFinished(120000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

    // THEN they are at the program's version, backed up before, and take seats
    QVERIFY2(tool.readAllStandardOutput().contains(
                 QStringLiteral("The books are at version %1.").arg(NewestSchemaVersion()).toUtf8()),
             "no version");
    QCOMPARE(QDir(server->DataFolder() + QStringLiteral("/Backup"))
                 .entryList({QStringLiteral("VEDOD-升级前-*.fbk")})
                 .size(),
             1);
    const TInstallSettings kasse = seatSettings(*server, QStringLiteral("kasse"), QStringLiteral("ALT.FDB"),
                                                seat->filePath(QStringLiteral("Vuzur.ini")));
    QCOMPARE(whoAmI(kasse), QStringLiteral("KASSE/VUZUR_SEAT/VUZUR_OWNER"));
    T主数据模块 books(nullptr, kasse);
    T资金流水帐模块 journal(nullptr);
    serverclients::Fill(journal, serverclients::Entry(1, 1));
    journal.AddData();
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
    const QMap<QString, QString> defaults{{QStringLiteral("VUZUR_SHARE_ROOT"), layout.path()}};

    const ShareRun run = runTool({books}, defaults);

    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString target = data + QStringLiteral("/VEDOD.FDB");
    QCOMPARE(served(*server), QStringList{QStringLiteral("VEDOD.FDB")});
    QVERIFY2(run.out.contains(QStringLiteral("The server answers this machine only")), qPrintable(run.out));
    // A seat's lines name this machine's address and the configured port.
    const QString ini = seat->filePath(QStringLiteral("Vuzur.ini"));
    const ShareRun seated =
        runTool({QStringLiteral("seat"), QStringLiteral("kasse"), QStringLiteral("--ini"), ini}, defaults);
    QVERIFY2(seated.exitCode == 0, qPrintable(seated.err));
    TInstallSettings settings = TInstallSettings::Read(ini);
    QCOMPARE(settings.database, QStringLiteral("%1/%2:%3").arg(address).arg(server->Port()).arg(target));
    // They open the books (the private server answers on loopback only).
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
    settings.role.clear();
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
