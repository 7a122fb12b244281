#include "tests/testlib/Faulttexts.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdberror.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTcpSocket>
#include <memory>

namespace {

bool listens(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

const QString systemSecurity = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");

} // namespace

class TestPrivateServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void mainDataModuleOpensTheBooksThroughTheServer();
    void everyTestGetsAFreshDatabase();
    void loginsComeFromTheServersOwnSecurityDatabase_data();
    void loginsComeFromTheServersOwnSecurityDatabase();
    void stopsByItsPidAndStartsAgainOnTheSamePort_data();
    void stopsByItsPidAndStartsAgainOnTheSamePort();
    void leavesTheSystemsServerAlone();

private:
    std::unique_ptr<testlib::TPrivateServer> server;
    QByteArray systemSecurityBefore;
};

void TestPrivateServer::initTestCase()
{
    systemSecurityBefore = digestOf(systemSecurity);
    server = std::make_unique<testlib::TPrivateServer>();
}

void TestPrivateServer::cleanupTestCase()
{
    server.reset();
}

void TestPrivateServer::mainDataModuleOpensTheBooksThroughTheServer()
{
    testlib::TServerDatabase db(*server);
    const TInstallSettings settings = db.Settings();
    QCOMPARE(settings.database, QStringLiteral("127.0.0.1/%1:%2").arg(server->Port()).arg(db.Path()));
    const TInstallSettings::Target target = settings.DatabaseTarget();
    QCOMPARE(target.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(target.port, server->Port());

    QSqlQuery q(db.Module()->db数据库());
    QVERIFY(q.exec(QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                                  "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString().trimmed(), QStringLiteral("TCPv4")); // not opened as a local file
    q.finish();

    db.Module()->qry主数据.SetSQL(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('王五')"));
    db.Module()->qry主数据.ExecSQL();
    // Another connection sees it: it went through the server and was committed.
    QCOMPARE(db.Count(QStringLiteral("员工信息")), 1);
}

void TestPrivateServer::everyTestGetsAFreshDatabase()
{
    testlib::TServerDatabase first(*server);
    first.Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('甲')"));
    first.Module()->Close();
    testlib::TServerDatabase second(*server);
    QVERIFY(first.Path() != second.Path());
    QCOMPARE(second.Count(QStringLiteral("员工信息")), 0);
    QCOMPARE(first.Count(QStringLiteral("员工信息")), 1);
}

void TestPrivateServer::loginsComeFromTheServersOwnSecurityDatabase_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Vuzur's user") << server->UserName() << server->UserPassword() << true;
    QTest::newRow("SYSDBA") << QStringLiteral("SYSDBA") << server->SysdbaPassword() << true;
    QTest::newRow("wrong password") << server->UserName() << QStringLiteral("plumtrees") << false;
    QTest::newRow("SYSDBA of the package")
        << QStringLiteral("SYSDBA") << QStringLiteral("masterkey") << false;
    QTest::newRow("unknown user") << QStringLiteral("nobody") << server->UserPassword() << false;
}

void TestPrivateServer::loginsComeFromTheServersOwnSecurityDatabase()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    const QString path = server->NewDatabase();
    TInstallSettings settings = server->Settings(path);
    settings.user = user;
    settings.password = password;
    const QString raised = testlib::Raised([&settings] { T主数据模块 module(nullptr, settings); });
    QCOMPARE(raised.isEmpty(), opens);
    if (!opens)
        QVERIFY2(raised.startsWith(QStringLiteral("数据库连接失败！\n") + testlib::faulttext::BadLogin),
                 qPrintable(raised));
}

void TestPrivateServer::stopsByItsPidAndStartsAgainOnTheSamePort_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("shut down") << false;
    QTest::newRow("killed") << true;
}

void TestPrivateServer::stopsByItsPidAndStartsAgainOnTheSamePort()
{
    QFETCH(bool, killed);
    testlib::TServerDatabase db(*server);
    db.Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('乙')"));
    db.Module()->Close();
    const int port = server->Port();

    if (killed)
        server->Kill();
    else
        server->Stop();
    QVERIFY(!server->Running());
    QVERIFY(!listens(port));
    QVERIFY(!testlib::Raised([&db] { T主数据模块 module(nullptr, db.Settings()); }).isEmpty());

    server->Start();
    QVERIFY(server->Running());
    QCOMPARE(server->Port(), port);
    QVERIFY(listens(port));
    QCOMPARE(db.Count(QStringLiteral("员工信息")), 1);
}

void TestPrivateServer::leavesTheSystemsServerAlone()
{
    QFile conf(server->Root() + QStringLiteral("/firebird.conf"));
    QVERIFY(conf.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(conf.readAll());
    QVERIFY(text.contains(QStringLiteral("RemoteServicePort = %1\n").arg(server->Port())));
    QVERIFY(text.contains(QStringLiteral("RemoteBindAddress = 127.0.0.1\n")));
    QVERIFY(text.contains(QStringLiteral("SecurityDatabase = %1/security3.fdb\n").arg(server->Root())));
    QVERIFY(server->Port() != 3050);
    // Setting our passwords changed only our copy of the security database.
    QCOMPARE(digestOf(systemSecurity), systemSecurityBefore);
}

VUZUR_TEST_MAIN(TestPrivateServer)
#include "tst_privateserver.moc"
