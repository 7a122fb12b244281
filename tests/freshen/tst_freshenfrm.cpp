#include "freshen/Freshenfrm.h"
#include "tests/freshen/Testserver.h"
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using Response = TTestServer::Response;
using Mode = TTestServer::Mode;

namespace {

const QString Question = QStringLiteral("有新版本软件是否查看？");
const QString Page = QStringLiteral("http://updates.example.com/vuzur/");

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

// A program folder with a settings file pointing at a test server.
struct Folder
{
    QTemporaryDir dir;
    TTestServer server;

    QString Path(const QString& name) const { return dir.filePath(name); }
    QByteArray Settings(const QString& ver) const
    {
        return QStringLiteral("url=%1\nver=%2\ngoto=%3\n")
            .arg(server.Url("/Freshen.ver"), ver, Page)
            .toUtf8();
    }
    void WriteSettings(const QByteArray& content) const { WriteFile(Path("Freshen.dat"), content); }
    void Publish(const QByteArray& versionFile) { server.ServeText("/Freshen.ver", versionFile); }
    TFreshenOptions Options(int pauseMs = 0) const
    {
        TFreshenOptions options;
        options.directory = dir.path();
        options.pauseMs = pauseMs;
        options.probeTimeoutMs = 2000;
        options.downloadTimeoutMs = 2000;
        return options;
    }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

class TestFreshenfrm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void defaultsAreTheProgramsBounds();
    void asksOnlyForALaterVersion_data();
    void asksOnlyForALaterVersion();
    void signatureStartsTheFirstLine_data();
    void signatureStartsTheFirstLine();
    void keysInCapitalsAreFound();
    void firstSettingWins();
    void okOpensTheConfiguredTarget();
    void cancelOpensNothingAndStillPauses();
    void noQuestionNoPause();
    void probeComesFirstAndSendsNothing();
    void probeUsesThePortSetting();
    void refusedProbeEndsBeforeTheDownload();
    void noServerEndsSilentlyAndQuickly();
    void missingSettingsEndSilently();
    void unusableAddressEndsWithoutConnecting_data();
    void unusableAddressEndsWithoutConnecting();
    void badVersionFileEndsWithinTheBounds_data();
    void badVersionFileEndsWithinTheBounds();
    void staleVersionFileIsNotTrusted();
    void versionFileCannotChooseWhatOpens();
    void emptyTargetStillAsks();
    void onlyWebPagesAreOpened_data();
    void onlyWebPagesAreOpened();
    void versionFileReplacesALinkNotItsTarget();
    void versionFileStaysOnDisk();
};

void TestFreshenfrm::initTestCase()
{
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
}

void TestFreshenfrm::defaultsAreTheProgramsBounds()
{
    const TFreshenOptions options;
    QCOMPARE(options.pauseMs, 2000);
    QCOMPARE(options.probeTimeoutMs, 10000);
    QCOMPARE(options.downloadTimeoutMs, 10000);
    QCOMPARE(options.maxVersionFileBytes, qint64(64 * 1024));
    QCOMPARE(options.maxRedirects, 3);
    QVERIFY(options.directory.isEmpty()); // the program's own folder
}

void TestFreshenfrm::asksOnlyForALaterVersion_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("asks");
    QTest::newRow("a month later") << "2009-5-1"
                                   << "2009-6-1" << true;
    QTest::newRow("same day") << "2009-5-1"
                              << "2009-5-1" << false;
    QTest::newRow("same day, other spelling") << "2009-5-1"
                                              << "2009-05-01" << false;
    QTest::newRow("a day later, leading zeros") << "2009-05-01"
                                                << "2009-5-2" << true;
    QTest::newRow("a year later, earlier month") << "2009-12-31"
                                                 << "2010-1-1" << true;
    QTest::newRow("earlier") << "2009-6-1"
                             << "2009-5-1" << false;
    QTest::newRow("published not a date") << "2009-5-1"
                                          << "2009-6-x" << false;
    QTest::newRow("published missing") << "2009-5-1"
                                       << "" << false;
    QTest::newRow("installed not a date") << "2009-13-1"
                                          << "2009-6-1" << false;
    QTest::newRow("installed missing") << ""
                                       << "2009-6-1" << false;
}

void TestFreshenfrm::asksOnlyForALaterVersion()
{
    QFETCH(QString, installed);
    QFETCH(QString, published);
    QFETCH(bool, asks);
    Folder folder;
    folder.WriteSettings(folder.Settings(installed));
    folder.Publish("__Freshen__\n" +
                   (published.isEmpty() ? QByteArray() : "ver=" + published.toUtf8() + "\n"));
    testlib::MessageRecorder messages;
    testlib::LaunchRecorder launches;

    TMainForm form(folder.Options());

    QVERIFY(form.Ended());
    QVERIFY(!form.isVisible());
    QCOMPARE(form.windowTitle(), QStringLiteral("在线更新"));
    QCOMPARE(messages.messages.size(), asks ? 1 : 0);
    if (asks) {
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Ask);
        QCOMPARE(messages.messages.first().text, Question);
        QCOMPARE(messages.messages.first().owner, static_cast<QWidget*>(&form));
    }
    QVERIFY(launches.launches.isEmpty()); // the recorder answers Cancel
    QCOMPARE(form.IsNewer(), asks);
}

void TestFreshenfrm::signatureStartsTheFirstLine_data()
{
    QTest::addColumn<QByteArray>("versionFile");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("signature alone") << QByteArray("__Freshen__\nver=2009-6-1\n") << true;
    QTest::newRow("signature and more text")
        << QByteArray("__Freshen__ Vuzur 1.3.1 build 7\nver=2009-6-1\n") << true;
    QTest::newRow("signature glued to more text") << QByteArray("__Freshen__ver=x\nver=2009-6-1\n") << true;
    QTest::newRow("Windows line ends") << QByteArray("__Freshen__\r\nver=2009-6-1\r\n") << true;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF__Freshen__\nver=2009-6-1\n") << true;
    QTest::newRow("ver before the rest") << QByteArray("__Freshen__\nVER=2009-6-1\nver=2009-1-1\n") << true;
    QTest::newRow("signature on line two") << QByteArray("ver=2009-6-1\n__Freshen__\n") << false;
    QTest::newRow("blank first line") << QByteArray("\n__Freshen__\nver=2009-6-1\n") << false;
    QTest::newRow("other case") << QByteArray("__freshen__\nver=2009-6-1\n") << false;
    QTest::newRow("blank before signature") << QByteArray(" __Freshen__\nver=2009-6-1\n") << false;
    QTest::newRow("signature cut short") << QByteArray("__Freshen_\nver=2009-6-1\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("a web page") << QByteArray("<html><body>ver=2009-6-1</body></html>\n") << false;
}

void TestFreshenfrm::signatureStartsTheFirstLine()
{
    QFETCH(QByteArray, versionFile);
    QFETCH(bool, accepted);
    Folder folder;
    folder.WriteSettings(folder.Settings("2009-5-1"));
    folder.Publish(versionFile);
    testlib::MessageRecorder messages;
    testlib::LaunchRecorder launches;

    TMainForm form(folder.Options());

    QCOMPARE(messages.Texts(), accepted ? QStringList{Question} : QStringList());
    QCOMPARE(form.HasSignature(), accepted);
    QCOMPARE(ReadFile(folder.Path("Freshen.ver")), versionFile);
}

void TestFreshenfrm::keysInCapitalsAreFound()
{
    Folder folder;
    folder.WriteSettings(QStringLiteral("URL=%1\nPORT=\nVER=2009-5-1\nGOTO=%2\n")
                             .arg(folder.server.Url("/Freshen.ver"), Page)
                             .toUtf8());
    folder.Publish("__Freshen__\nVer=2009-6-1\n");
    testlib::MessageRecorder messages;
    messages.answers.enqueue(true);
    testlib::LaunchRecorder launches;

    TMainForm form(folder.Options());

    QCOMPARE(form.Url, folder.server.Url("/Freshen.ver"));
    QCOMPARE(form.Version, QStringLiteral("2009-5-1"));
    QCOMPARE(form.Goto, Page);
    QCOMPARE(messages.Texts(), QStringList{Question});
    QCOMPARE(launches.launches.size(), 1);
    QCOMPARE(launches.launches.first().file, Page);
}

void TestFreshenfrm::firstSettingWins()
{
    // The later lines would lead to a question; the first ones, which count, do not.
    Folder folder;
    TTestServer other;
    other.ServeText("/Freshen.ver", "__Freshen__\nver=2009-6-1\n");
    folder.WriteSettings(QStringLiteral("ver=2009-6-1\nurl=%1\nVer=2009-5-1\nURL=%2\ngoto=%3\n")
                             .arg(folder.server.Url("/Freshen.ver"), other.Url("/Freshen.ver"), Page)
                             .toUtf8());
    folder.Publish("__Freshen__\nver=2009-6-1\n");
    testlib::MessageRecorder messages;

    TMainForm form(folder.Options());

    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(folder.server.Requests(), QStringList{"/Freshen.ver"});
    QVERIFY(other.Connections().isEmpty());
}

void TestFreshenfrm::okOpensTheConfiguredTarget()
{
    Folder folder;
    folder.WriteSettings(folder.Settings("2009-5-1"));
    folder.Publish("__Freshen__\nver=2009-6-1\n");
    testlib::MessageRecorder messages;
    messages.answers.enqueue(true);
    testlib::LaunchRecorder launches;

    TMainForm form(folder.Options());

    QCOMPARE(messages.Texts(), QStringList{Question});
    QCOMPARE(launches.launches.size(), 1);
    QCOMPARE(launches.launches.first().file, Page);
    QCOMPARE(launches.launches.first().parameters, QStringLiteral("0"));
    QCOMPARE(launches.launches.first().directory, QStringLiteral("0"));
    QVERIFY(form.Ended());
}

void TestFreshenfrm::cancelOpensNothingAndStillPauses()
{
    Folder folder;
    folder.WriteSettings(folder.Settings("2009-5-1"));
    folder.Publish("__Freshen__\nver=2009-6-1\n");
    QElapsedTimer clock;
    qint64 askedAt = -1;
    QStringList asked;
    const vesk::MessagePresenter previous =
        vesk::SetMessagePresenter([&](vesk::MessageKind, const QString& text, QWidget*) {
            asked << text;
            askedAt = clock.elapsed();
            return false;
        });
    testlib::LaunchRecorder launches;

    clock.start();
    TMainForm form(folder.Options(2000));
    const qint64 endedAt = clock.elapsed();
    vesk::SetMessagePresenter(previous);

    QCOMPARE(asked, QStringList{Question});
    QVERIFY(launches.launches.isEmpty());
    QVERIFY(form.Ended());
    QVERIFY2(endedAt - askedAt >= 1990, qPrintable(QStringLiteral("paused %1 ms").arg(endedAt - askedAt)));
}

void TestFreshenfrm::noQuestionNoPause()
{
    Folder folder;
    folder.WriteSettings(folder.Settings("2009-5-1"));
    folder.Publish("__Freshen__\nver=2009-5-1\n");
    testlib::MessageRecorder messages;
    QElapsedTimer clock;
    clock.start();
    TMainForm form(folder.Options(2000));
    QVERIFY(messages.messages.isEmpty());
    QVERIFY2(clock.elapsed() < 1500, "the pause belongs to the question only");
}

void TestFreshenfrm::probeComesFirstAndSendsNothing()
{
    Folder folder;
    folder.WriteSettings(folder.Settings("2009-5-1"));
    folder.Publish("__Freshen__\nver=2009-5-1\n");
    TMainForm form(folder.Options());
    const QList<TTestServer::Connection> connections = folder.server.Connections();
    QCOMPARE(connections.size(), 2);
    QVERIFY(connections.at(0).received.isEmpty());
    QTRY_VERIFY(folder.server.Connections().at(0).closedByPeer);
    QCOMPARE(connections.at(1).path, QStringLiteral("/Freshen.ver"));
}

void TestFreshenfrm::probeUsesThePortSetting()
{
    Folder folder;
    TTestServer probed;
    folder.WriteSettings(QStringLiteral("url=%1\nport=%2\nver=2009-5-1\ngoto=%3\n")
                             .arg(folder.server.Url("/Freshen.ver"))
                             .arg(probed.Port())
                             .arg(Page)
                             .toUtf8());
    folder.Publish("__Freshen__\nver=2009-6-1\n");
    testlib::MessageRecorder messages;

    TMainForm form(folder.Options());

    QTRY_COMPARE(probed.Probes(), 1);
    QCOMPARE(probed.Connections().size(), 1);
    QCOMPARE(folder.server.Probes(), 0);
    QCOMPARE(folder.server.Requests(), QStringList{"/Freshen.ver"});
    QCOMPARE(messages.Texts(), QStringList{Question});
}

void TestFreshenfrm::refusedProbeEndsBeforeTheDownload()
{
    // The version file would be reachable, but the probed port is not.
    Folder folder;
    quint16 closedPort = 0;
    {
        TTestServer closed;
        closedPort = closed.Port();
    }
    folder.WriteSettings(QStringLiteral("url=%1\nport=%2\nver=2009-5-1\ngoto=%3\n")
                             .arg(folder.server.Url("/Freshen.ver"))
                             .arg(closedPort)
                             .arg(Page)
                             .toUtf8());
    folder.Publish("__Freshen__\nver=2009-6-1\n");
    testlib::MessageRecorder messages;

    TMainForm form(folder.Options());

    QVERIFY(form.Ended());
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(folder.server.Connections().isEmpty());
    QVERIFY(!QFile::exists(folder.Path("Freshen.ver")));
}

void TestFreshenfrm::noServerEndsSilentlyAndQuickly()
{
    Folder folder;
    folder.WriteSettings(folder.Settings("2009-5-1"));
    folder.server.Close();
    testlib::MessageRecorder messages;
    testlib::LaunchRecorder launches;
    TFreshenOptions options = folder.Options(2000);
    options.probeTimeoutMs = 10000;
    options.downloadTimeoutMs = 10000;

    QElapsedTimer clock;
    clock.start();
    TMainForm form(options);

    QVERIFY(form.Ended());
    QVERIFY2(clock.elapsed() < 5000, "a refused connection must not wait for the time limit");
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(launches.launches.isEmpty());
    QCOMPARE(folder.Files(), QStringList{"Freshen.dat"});
}

void TestFreshenfrm::missingSettingsEndSilently()
{
    Folder folder;
    folder.Publish("__Freshen__\nver=2009-6-1\n");
    testlib::MessageRecorder messages;
    TMainForm form(folder.Options());
    QVERIFY(form.Ended());
    QVERIFY(form.Settings.isEmpty());
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(folder.server.Connections().isEmpty());
    QVERIFY(folder.Files().isEmpty());
}

void TestFreshenfrm::unusableAddressEndsWithoutConnecting_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("port");
    QTest::newRow("no url") << ""
                            << "%1";
    QTest::newRow("ftp") << "ftp://127.0.0.1:%1/Freshen.ver"
                         << "";
    QTest::newRow("local file") << "file:///etc/hostname"
                                << "%1";
    QTest::newRow("host and port without scheme") << "127.0.0.1:%1"
                                                  << "";
    QTest::newRow("port not a number") << "http://127.0.0.1:%1/Freshen.ver"
                                       << "http";
}

void TestFreshenfrm::unusableAddressEndsWithoutConnecting()
{
    QFETCH(QString, url);
    QFETCH(QString, port);
    Folder folder;
    const QString p = QString::number(folder.server.Port());
    folder.WriteSettings(QStringLiteral("url=%1\nport=%2\nver=2009-5-1\ngoto=%3\n")
                             .arg(url.arg(p), port.contains("%1") ? port.arg(p) : port, Page)
                             .toUtf8());
    folder.Publish("__Freshen__\nver=2009-6-1\n");
    testlib::MessageRecorder messages;
    TMainForm form(folder.Options());
    QVERIFY(form.Ended());
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(folder.server.Connections().isEmpty());
    QCOMPARE(folder.Files(), QStringList{"Freshen.dat"});
}

void TestFreshenfrm::badVersionFileEndsWithinTheBounds_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("size");
    QTest::newRow("over 64 KiB") << int(Mode::Normal) << 64 * 1024 + 1;
    QTest::newRow("never-ending flood") << int(Mode::Flood) << 0;
    QTest::newRow("never-ending trickle") << int(Mode::Trickle) << 0;
    QTest::newRow("no answer") << int(Mode::Silent) << 0;
}

void TestFreshenfrm::badVersionFileEndsWithinTheBounds()
{
    QFETCH(int, mode);
    QFETCH(int, size);
    Folder folder;
    folder.WriteSettings(folder.Settings("2009-5-1"));
    Response response;
    response.mode = Mode(mode);
    response.body = "__Freshen__\nver=2099-1-1\n";
    response.body.append(qMax<qsizetype>(0, size - response.body.size()), 'a');
    folder.server.Serve("/Freshen.ver", response);
    testlib::MessageRecorder messages;
    TFreshenOptions options = folder.Options();
    options.downloadTimeoutMs = 1000;

    QElapsedTimer clock;
    clock.start();
    TMainForm form(options);

    QVERIFY(form.Ended());
    QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(folder.Files(), QStringList{"Freshen.dat"});
}

void TestFreshenfrm::staleVersionFileIsNotTrusted()
{
    // A version file from an earlier run names a later version, but this run's
    // download fails: nothing may be asked on the strength of the old file.
    Folder folder;
    folder.WriteSettings(folder.Settings("2009-5-1"));
    WriteFile(folder.Path("Freshen.ver"), "__Freshen__\nver=2099-1-1\n");
    Response missing;
    missing.status = 404;
    folder.server.Serve("/Freshen.ver", missing);
    testlib::MessageRecorder messages;
    TMainForm form(folder.Options());
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(folder.server.Requests(), QStringList{"/Freshen.ver"});
}

void TestFreshenfrm::versionFileCannotChooseWhatOpens()
{
    // The downloaded file is only read: its own "goto" or "url" lines change nothing.
    Folder folder;
    folder.WriteSettings(folder.Settings("2009-5-1"));
    folder.Publish("__Freshen__\ngoto=/bin/sh\nurl=http://elsewhere.example.com/\nver=2009-6-1\n");
    testlib::MessageRecorder messages;
    messages.answers.enqueue(true);
    testlib::LaunchRecorder launches;
    TMainForm form(folder.Options());
    QCOMPARE(launches.launches.size(), 1);
    QCOMPARE(launches.launches.first().file, Page);
}

void TestFreshenfrm::emptyTargetStillAsks()
{
    // A later version is news even without a "goto": the question comes, nothing is
    // opened, and the pause follows.
    Folder folder;
    folder.WriteSettings(
        QStringLiteral("url=%1\nver=2009-5-1\n").arg(folder.server.Url("/Freshen.ver")).toUtf8());
    folder.Publish("__Freshen__\nver=2009-6-1\n");
    testlib::MessageRecorder messages;
    messages.answers.enqueue(true);
    testlib::LaunchRecorder launches;
    QElapsedTimer clock;
    clock.start();
    TMainForm form(folder.Options(500));
    QVERIFY(form.Ended());
    QVERIFY(clock.elapsed() >= 490);
    QCOMPARE(messages.Texts(), QStringList{Question});
    QVERIFY(launches.launches.isEmpty());
}

void TestFreshenfrm::onlyWebPagesAreOpened_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened"); // empty: nothing may be opened
    QTest::newRow("http page") << Page << Page;
    QTest::newRow("https page") << "https://updates.example.com/a b?x=1"
                                << "https://updates.example.com/a%20b?x=1";
    QTest::newRow("scheme in capitals") << "HTTP://updates.example.com/"
                                        << "http://updates.example.com/";
    QTest::newRow("absolute program") << "/bin/sh"
                                      << "";
    QTest::newRow("program on PATH") << "sh"
                                     << "";
    QTest::newRow("program with arguments") << "xterm -e sh"
                                            << "";
    QTest::newRow("an option") << "--help"
                               << "";
    QTest::newRow("an option before a page") << "-x http://updates.example.com/"
                                             << "";
    QTest::newRow("local file") << "file:///bin/sh"
                                << "";
    QTest::newRow("other scheme") << "ftp://updates.example.com/"
                                  << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("no host") << "http:///bin/sh"
                             << "";
}

void TestFreshenfrm::onlyWebPagesAreOpened()
{
    QFETCH(QString, target);
    QFETCH(QString, opened);
    Folder folder;
    folder.WriteSettings(QStringLiteral("url=%1\nver=2009-5-1\ngoto=%2\n")
                             .arg(folder.server.Url("/Freshen.ver"), target)
                             .toUtf8());
    folder.Publish("__Freshen__\nver=2009-6-1\n");
    testlib::MessageRecorder messages;
    messages.answers.enqueue(true);
    testlib::LaunchRecorder launches;
    TMainForm form(folder.Options());
    QVERIFY(form.Ended());
    // Silently either way: the question, and no other box.
    QCOMPARE(messages.Texts(), QStringList{Question});
    if (opened.isEmpty()) {
        QVERIFY(launches.launches.isEmpty());
    } else {
        QCOMPARE(launches.launches.size(), 1);
        QCOMPARE(launches.launches.first().file, opened);
        QVERIFY(!launches.launches.first().file.startsWith(QLatin1Char('-')));
    }
}

void TestFreshenfrm::versionFileReplacesALinkNotItsTarget()
{
    Folder folder;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("precious.txt");
    WriteFile(victim, "keep me\n");
    QVERIFY(QFile::link(victim, folder.Path("Freshen.ver")));
    folder.WriteSettings(folder.Settings("2009-5-1"));
    folder.Publish("__Freshen__\nver=2009-5-1\n");
    TMainForm form(folder.Options());
    QCOMPARE(ReadFile(victim), QByteArray("keep me\n"));
    QVERIFY(!QFileInfo(folder.Path("Freshen.ver")).isSymLink());
    QCOMPARE(ReadFile(folder.Path("Freshen.ver")), QByteArray("__Freshen__\nver=2009-5-1\n"));
    QCOMPARE(folder.Files(), (QStringList{"Freshen.dat", "Freshen.ver"}));
}

void TestFreshenfrm::versionFileStaysOnDisk()
{
    Folder folder;
    folder.WriteSettings(folder.Settings("2009-5-1"));
    WriteFile(folder.Path("Freshen.ver"), "__Freshen__\nver=2001-1-1\n");
    folder.Publish("__Freshen__\nver=2009-5-1\n");
    TMainForm form(folder.Options());
    QCOMPARE(ReadFile(folder.Path("Freshen.ver")), QByteArray("__Freshen__\nver=2009-5-1\n"));
    QCOMPARE(folder.Files(), (QStringList{"Freshen.dat", "Freshen.ver"}));
    QCOMPARE(form.VersionInfo, (QStringList{"__Freshen__", "ver=2009-5-1"}));
}

VUZUR_TEST_MAIN(TestFreshenfrm)
#include "tst_freshenfrm.moc"
