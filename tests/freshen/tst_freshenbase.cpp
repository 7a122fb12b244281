#include "freshen/Freshenbase.h"
#include "tests/freshen/Testserver.h"
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using freshen::TDownloadLimits;
using Response = TTestServer::Response;
using Mode = TTestServer::Mode;

Q_DECLARE_METATYPE(TTestServer::Response)

namespace {

QByteArray VersionFile(qsizetype size)
{
    QByteArray body = "__Freshen__\nver=2009-6-1\n";
    body.append(size - body.size(), 'a');
    return body;
}

QStringList FilesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TDownloadLimits Limits(int timeoutMs)
{
    TDownloadLimits limits;
    limits.timeoutMs = timeoutMs;
    return limits;
}

} // namespace

class TestFreshenbase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void readLines_data();
    void readLines();
    void readLinesOfMissingFile();
    void valueOf_data();
    void valueOf();
    void readVersionDate_data();
    void readVersionDate();
    void resolveServer_data();
    void resolveServer();
    void exampleSettingsNameNoRealServer();

    void probeConnectsAndSendsNothing();
    void probeOfClosedPortFailsAtOnce();
    void probeGivesUpAfterItsTimeout();

    void downloadSizes_data();
    void downloadSizes();
    void downloadFollowsFewRedirects_data();
    void downloadFollowsFewRedirects();
    void downloadRefusals_data();
    void downloadRefusals();
    void failedDownloadKeepsTheOldFile();
    void downloadOnlyOverHttp_data();
    void downloadOnlyOverHttp();
};

void TestFreshenbase::initTestCase()
{
    // The tests talk to 127.0.0.1 only; a proxy from the environment must not take over.
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
}

void TestFreshenbase::readLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("plain") << QByteArray("url=a\nver=2009-5-1\n") << QStringList{"url=a", "ver=2009-5-1"};
    QTest::newRow("CRLF") << QByteArray("url=a\r\nver=2009-5-1\r\n") << QStringList{"url=a", "ver=2009-5-1"};
    QTest::newRow("no final break") << QByteArray("url=a\nver=b") << QStringList{"url=a", "ver=b"};
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF__Freshen__\n") << QStringList{"__Freshen__"};
    QTest::newRow("Chinese") << QByteArray("goto=/opt/青枫/说明.txt\n")
                             << QStringList{"goto=/opt/青枫/说明.txt"};
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("one empty line") << QByteArray("\n") << QStringList{""};
}

void TestFreshenbase::readLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    QFile file(dir.filePath("Freshen.dat"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const std::optional<QStringList> read = freshen::ReadLines(file.fileName());
    QVERIFY(read.has_value());
    QCOMPARE(*read, lines);
}

void TestFreshenbase::readLinesOfMissingFile()
{
    QTemporaryDir dir;
    QVERIFY(!freshen::ReadLines(dir.filePath("Freshen.dat")).has_value());
    QVERIFY(!freshen::ReadLines(dir.path()).has_value()); // a folder is not a file
}

void TestFreshenbase::valueOf_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    const QStringList settings{"url=http://updates.example.com/Freshen.ver", "port=80", "ver=2009-5-1",
                               "goto=http://updates.example.com/?from=vuzur&v=1"};
    QTest::newRow("found") << settings << "ver"
                           << "2009-5-1";
    QTest::newRow("name in capitals asked") << settings << "VER"
                                            << "2009-5-1";
    QTest::newRow("name in capitals written") << QStringList{"VER=2009-6-1"} << "ver"
                                              << "2009-6-1";
    QTest::newRow("mixed case") << QStringList{"Goto=x"} << "goto"
                                << "x";
    QTest::newRow("value keeps its own =") << settings << "goto"
                                           << "http://updates.example.com/?from=vuzur&v=1";
    QTest::newRow("missing") << settings << "mail"
                             << "";
    QTest::newRow("empty value") << QStringList{"port="} << "port"
                                 << "";
    QTest::newRow("first match wins") << QStringList{"ver=2009-7-1", "VER=2009-5-1"} << "ver"
                                      << "2009-7-1";
    QTest::newRow("first match wins even when empty") << QStringList{"ver=", "ver=2009-5-1"} << "ver"
                                                      << "";
    QTest::newRow("blanks around name and value") << QStringList{"  ver = 2009-5-1  "} << "ver"
                                                  << "2009-5-1";
    QTest::newRow("longer name is another name") << QStringList{"version=1", "verx=2"} << "ver"
                                                 << "";
    QTest::newRow("commented out") << QStringList{"# ver=2009-5-1"} << "ver"
                                   << "";
    QTest::newRow("line without =") << QStringList{"ver", "ver 2009-5-1"} << "ver"
                                    << "";
    QTest::newRow("no lines") << QStringList() << "ver"
                              << "";
}

void TestFreshenbase::valueOf()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(freshen::ValueOf(lines, name), value);
}

void TestFreshenbase::readVersionDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("no leading zeros") << "2009-5-1" << QDate(2009, 5, 1);
    QTest::newRow("leading zeros") << "2009-05-01" << QDate(2009, 5, 1);
    QTest::newRow("mixed") << "2009-12-1" << QDate(2009, 12, 1);
    QTest::newRow("blanks around") << " 2009-6-1 " << QDate(2009, 6, 1);
    QTest::newRow("leap day") << "2008-2-29" << QDate(2008, 2, 29);
    QTest::newRow("no such leap day") << "2009-2-29" << QDate();
    QTest::newRow("month 13") << "2009-13-1" << QDate();
    QTest::newRow("day 0") << "2009-5-0" << QDate();
    QTest::newRow("two-digit year") << "09-5-1" << QDate();
    QTest::newRow("slashes") << "2009/5/1" << QDate();
    QTest::newRow("trailing text") << "2009-5-1x" << QDate();
    QTest::newRow("three-digit day") << "2009-5-001" << QDate();
    QTest::newRow("wide digits") << "２００９-5-1" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestFreshenbase::readVersionDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(freshen::ReadVersionDate(text), date);
}

void TestFreshenbase::resolveServer_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("probePort");
    QTest::addColumn<QString>("address");

    QTest::newRow("full address, no port anywhere")
        << "http://updates.example.com/vuzur/Freshen.ver"
        << "" << true << "updates.example.com" << 80 << "http://updates.example.com/vuzur/Freshen.ver";
    QTest::newRow("full address, port in the address")
        << "http://127.0.0.1:8080/Freshen.ver"
        << "" << true << "127.0.0.1" << 8080 << "http://127.0.0.1:8080/Freshen.ver";
    QTest::newRow("full address, probe port set")
        << "http://127.0.0.1:8080/v"
        << "9000" << true << "127.0.0.1" << 9000 << "http://127.0.0.1:8080/v";
    QTest::newRow("full address with query")
        << "http://updates.example.com/check?p=vuzur"
        << "" << true << "updates.example.com" << 80 << "http://updates.example.com/check?p=vuzur";
    QTest::newRow("scheme in capitals")
        << "HTTP://Updates.Example.com/Freshen.ver"
        << "" << true << "updates.example.com" << 80 << "http://updates.example.com/Freshen.ver";
    QTest::newRow("blanks around") << "  http://127.0.0.1/a  "
                                   << " 81 " << true << "127.0.0.1" << 81 << "http://127.0.0.1/a";
    QTest::newRow("IPv6 address") << "http://[::1]:8080/Freshen.ver"
                                  << "" << true << "::1" << 8080 << "http://[::1]:8080/Freshen.ver";
    QTest::newRow("bare host") << "updates.example.com"
                               << "" << true << "updates.example.com" << 80
                               << "http://updates.example.com/Freshen.ver";
    QTest::newRow("bare host, probe port set")
        << "updates.example.com"
        << "8080" << true << "updates.example.com" << 8080 << "http://updates.example.com/Freshen.ver";
    QTest::newRow("bare address") << "127.0.0.1"
                                  << "" << true << "127.0.0.1" << 80 << "http://127.0.0.1/Freshen.ver";
    QTest::newRow("bare single name") << "localhost"
                                      << "" << true << "localhost" << 80 << "http://localhost/Freshen.ver";

    QTest::newRow("empty") << ""
                           << "80" << false << "" << 0 << "";
    QTest::newRow("ftp") << "ftp://updates.example.com/Freshen.ver"
                         << "" << false << "" << 0 << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "" << false << "" << 0 << "";
    QTest::newRow("no host") << "http:///Freshen.ver"
                             << "" << false << "" << 0 << "";
    QTest::newRow("bare host with path") << "updates.example.com/Freshen.ver"
                                         << "" << false << "" << 0 << "";
    QTest::newRow("bare host with port") << "updates.example.com:8080"
                                         << "" << false << "" << 0 << "";
    QTest::newRow("bare host with user") << "me@updates.example.com"
                                         << "" << false << "" << 0 << "";
    QTest::newRow("blank inside") << "updates example.com"
                                  << "" << false << "" << 0 << "";
    QTest::newRow("port not a number") << "http://127.0.0.1/a"
                                       << "eighty" << false << "" << 0 << "";
    QTest::newRow("port 0") << "http://127.0.0.1/a"
                            << "0" << false << "" << 0 << "";
    QTest::newRow("port too large") << "http://127.0.0.1/a"
                                    << "65536" << false << "" << 0 << "";
    QTest::newRow("negative port") << "updates.example.com"
                                   << "-80" << false << "" << 0 << "";
}

void TestFreshenbase::resolveServer()
{
    QFETCH(QString, url);
    QFETCH(QString, port);
    QFETCH(bool, accepted);
    QFETCH(QString, host);
    QFETCH(int, probePort);
    QFETCH(QString, address);
    const std::optional<freshen::TServer> server = freshen::ResolveServer(url, port);
    QCOMPARE(server.has_value(), accepted);
    if (!accepted)
        return;
    QCOMPARE(server->host, host);
    QCOMPARE(int(server->port), probePort);
    QCOMPARE(server->address.toString(), address);
}

void TestFreshenbase::exampleSettingsNameNoRealServer()
{
    // The sample laid into the program folder documents every key with harmless values.
    const QString path = qEnvironmentVariable("VUZUR_BIN_DIR") + QStringLiteral("/Freshen.dat.example");
    const std::optional<QStringList> lines = freshen::ReadLines(path);
    QVERIFY2(lines.has_value(), qPrintable(path));
    const std::optional<freshen::TServer> server =
        freshen::ResolveServer(freshen::ValueOf(*lines, "url"), freshen::ValueOf(*lines, "port"));
    QVERIFY(server.has_value());
    QVERIFY(server->host.endsWith(QLatin1String("example.com")) ||
            server->host == QLatin1String("127.0.0.1"));
    QVERIFY(freshen::ReadVersionDate(freshen::ValueOf(*lines, "ver")).isValid());
    QVERIFY(!freshen::ValueOf(*lines, "goto").isEmpty());
}

void TestFreshenbase::probeConnectsAndSendsNothing()
{
    TTestServer server;
    QTcpSocket socket;
    QVERIFY(freshen::Probe(socket, QStringLiteral("127.0.0.1"), server.Port(), 10000));
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(server.Probes(), 1);
    QCOMPARE(server.Connections().size(), 1);
    QVERIFY(server.Connections().first().received.isEmpty());
}

void TestFreshenbase::probeOfClosedPortFailsAtOnce()
{
    TTestServer server;
    const quint16 port = server.Port();
    server.Close();
    QTcpSocket socket;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!freshen::Probe(socket, QStringLiteral("127.0.0.1"), port, 10000));
    QVERIFY2(clock.elapsed() < 5000, "a refused connect must not wait for the time limit");
}

void TestFreshenbase::probeGivesUpAfterItsTimeout()
{
    // A listener whose accept queue is full drops further connection requests, so a
    // connect to it hangs: the probe has to give up by itself.
    QTcpServer full;
    full.setListenBacklogSize(0);
    full.setMaxPendingConnections(1);
    QVERIFY(full.listen(QHostAddress::LocalHost, 0));
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    bool hangs = false;
    for (int i = 0; i < 8 && !hangs; ++i) {
        auto filler = std::make_unique<QTcpSocket>();
        filler->connectToHost(QHostAddress::LocalHost, full.serverPort());
        hangs = !filler->waitForConnected(300);
        fillers.push_back(std::move(filler));
    }
    if (!hangs)
        QSKIP("this system accepts every connection on a full listener");

    QTcpSocket socket;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!freshen::Probe(socket, QStringLiteral("127.0.0.1"), full.serverPort(), 700));
    QVERIFY2(clock.elapsed() >= 700, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() < 5000, "the probe outlived its time limit");
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
}

void TestFreshenbase::downloadSizes_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("contentLength");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("small") << qsizetype(40) << true << true;
    QTest::newRow("64 KiB exactly") << qsizetype(64 * 1024) << true << true;
    QTest::newRow("64 KiB exactly, no length") << qsizetype(64 * 1024) << false << true;
    QTest::newRow("one byte over") << qsizetype(64 * 1024 + 1) << true << false;
    QTest::newRow("one byte over, no length") << qsizetype(64 * 1024 + 1) << false << false;
    QTest::newRow("a megabyte") << qsizetype(1024 * 1024) << true << false;
}

void TestFreshenbase::downloadSizes()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, contentLength);
    QFETCH(bool, accepted);
    TTestServer server;
    Response response;
    response.body = VersionFile(size);
    response.contentLength = contentLength;
    server.Serve("/Freshen.ver", response);
    QTemporaryDir dir;
    const QString target = dir.filePath("Freshen.ver");

    QCOMPARE(freshen::DownloadToFile(QUrl(server.Url("/Freshen.ver")), target, TDownloadLimits()), accepted);
    if (accepted) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), response.body);
        QCOMPARE(FilesIn(dir.path()), QStringList{"Freshen.ver"});
    } else {
        QCOMPARE(FilesIn(dir.path()), QStringList());
    }
}

void TestFreshenbase::downloadFollowsFewRedirects_data()
{
    QTest::addColumn<int>("hops");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one") << 1 << true;
    QTest::newRow("three") << 3 << true;
    QTest::newRow("four") << 4 << false;
}

void TestFreshenbase::downloadFollowsFewRedirects()
{
    QFETCH(int, hops);
    QFETCH(bool, accepted);
    TTestServer server;
    for (int i = 0; i < hops; ++i)
        server.ServeRedirect(QStringLiteral("/hop%1").arg(i), QStringLiteral("/hop%1").arg(i + 1).toLatin1());
    server.ServeText(QStringLiteral("/hop%1").arg(hops), VersionFile(40));
    QTemporaryDir dir;
    QCOMPARE(
        freshen::DownloadToFile(QUrl(server.Url("/hop0")), dir.filePath("Freshen.ver"), TDownloadLimits()),
        accepted);
    QCOMPARE(FilesIn(dir.path()).size(), accepted ? 1 : 0);
    QCOMPARE(server.Requests().size(), std::min(hops, 3) + 1);
}

void TestFreshenbase::downloadRefusals_data()
{
    QTest::addColumn<Response>("response");
    QTest::addColumn<bool>("waitsForTimeout");

    Response notFound;
    notFound.status = 404;
    notFound.body = VersionFile(40);
    QTest::newRow("404 with a version file as body") << notFound << false;

    Response declared;
    declared.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("1000000")));
    declared.contentLength = false;
    declared.mode = Mode::Flood;
    QTest::newRow("declared too large") << declared << false;

    Response flood;
    flood.body = "__Freshen__\nver=2099-1-1\n";
    flood.mode = Mode::Flood;
    QTest::newRow("never-ending flood") << flood << false;

    Response trickle;
    trickle.body = "__Freshen__\nver=2099-1-1\n";
    trickle.mode = Mode::Trickle;
    QTest::newRow("never-ending trickle") << trickle << true;

    Response silent;
    silent.mode = Mode::Silent;
    QTest::newRow("no answer") << silent << true;

    QTest::newRow("redirect to a local file")
        << Response{302, {}, {{"Location", "file:///etc/hostname"}}} << false;
    QTest::newRow("redirect to ftp") << Response{301, {}, {{"Location", "ftp://127.0.0.1/Freshen.ver"}}}
                                     << false;
    QTest::newRow("redirect to itself") << Response{302, {}, {{"Location", "/Freshen.ver"}}} << false;
    QTest::newRow("redirect without a place") << Response{302, "__Freshen__\nver=2099-1-1\n", {}} << false;
}

void TestFreshenbase::downloadRefusals()
{
    QFETCH(Response, response);
    QFETCH(bool, waitsForTimeout);
    TTestServer server;
    server.Serve("/Freshen.ver", response);
    QTemporaryDir dir;
    const int timeoutMs = 1000;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!freshen::DownloadToFile(QUrl(server.Url("/Freshen.ver")), dir.filePath("Freshen.ver"),
                                     Limits(timeoutMs)));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(FilesIn(dir.path()), QStringList());
    QVERIFY2(elapsed < 8 * timeoutMs, qPrintable(QString::number(elapsed)));
    // The limit is the download's promise, so its timer is precise: never early.
    if (waitsForTimeout)
        QVERIFY2(elapsed >= timeoutMs, qPrintable(QString::number(elapsed)));
}

void TestFreshenbase::failedDownloadKeepsTheOldFile()
{
    TTestServer server;
    Response flood;
    flood.body = "__Freshen__\nver=2099-1-1\n";
    flood.mode = Mode::Flood;
    server.Serve("/Freshen.ver", flood);
    QTemporaryDir dir;
    const QString target = dir.filePath("Freshen.ver");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("__Freshen__\nver=2009-5-1\n");
    old.close();

    QVERIFY(!freshen::DownloadToFile(QUrl(server.Url("/Freshen.ver")), target, TDownloadLimits()));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("__Freshen__\nver=2009-5-1\n"));
    QCOMPARE(FilesIn(dir.path()), QStringList{"Freshen.ver"});
}

void TestFreshenbase::downloadOnlyOverHttp_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("local file") << "file:///etc/hostname";
    QTest::newRow("ftp") << "ftp://127.0.0.1/Freshen.ver";
    QTest::newRow("data") << "data:text/plain,__Freshen__";
    QTest::newRow("resource") << "qrc:/Freshen.ver";
}

void TestFreshenbase::downloadOnlyOverHttp()
{
    QFETCH(QString, address);
    QTemporaryDir dir;
    QVERIFY(!freshen::DownloadToFile(QUrl(address), dir.filePath("Freshen.ver"), TDownloadLimits()));
    QCOMPARE(FilesIn(dir.path()), QStringList());
}

VUZUR_TEST_MAIN(TestFreshenbase)
#include "tst_freshenbase.moc"
