// The real Freshen executable, copied into a program folder of its own, against a
// test server. Its question and shell open reach the log file of the test hook.
#include "tests/freshen/Testserver.h"
#include "tests/testlib/Testlib.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

const QString Page = QStringLiteral("http://updates.example.com/vuzur/");

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

struct Run
{
    QStringList log; // one line per question or open: fields separated by tabs
    qint64 elapsedMs = 0;
    bool finished = false;
};

} // namespace

class TestFreshenProgram : public QObject
{
    Q_OBJECT

private slots:
    void asksOnlyForALaterVersion_data();
    void asksOnlyForALaterVersion();
    void cancelOpensNothing();
    void argumentsChangeNothing_data();
    void argumentsChangeNothing();
    void noServerEndsSilently();
    void settingsThatAreNoFileEndTheCheck();

private:
    QString m_folder;
    QTemporaryDir m_dir;

    void prepareFolder(const QByteArray& settings);
    Run run(const QStringList& arguments, const QString& answer);
};

void TestFreshenProgram::prepareFolder(const QByteArray& settings)
{
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.filePath(QStringLiteral("program-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    QVERIFY(QDir().mkpath(m_folder));
    // The tests' build of the real program, laid into a program folder under its own name.
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/Freshen_testhook");
    QVERIFY2(QFile::copy(exe, m_folder + QStringLiteral("/Freshen")), qPrintable(exe));
    WriteFile(m_folder + QStringLiteral("/Freshen.dat"), settings);
}

Run TestFreshenProgram::run(const QStringList& arguments, const QString& answer)
{
    Run result;
    const QString log = m_folder + QStringLiteral("/test.log");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FRESHEN_TEST_LOG"), log);
    env.insert(QStringLiteral("FRESHEN_TEST_ANSWER"), answer);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QDir::tempPath()); // the settings come from beside the program, not from here
    QElapsedTimer clock;
    clock.start();
    process.start(m_folder + QStringLiteral("/Freshen"), arguments);
    // The test server answers from this event loop, so wait without blocking it.
    result.finished = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000);
    result.elapsedMs = clock.elapsed();
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    QFile file(log);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        result.log = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return result;
}

void TestFreshenProgram::asksOnlyForALaterVersion_data()
{
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QByteArray>("published");
    QTest::addColumn<bool>("asks");
    QTest::newRow("later") << "2009-5-1" << QByteArray("__Freshen__\nver=2009-6-1\n") << true;
    QTest::newRow("equal, leading zeros")
        << "2009-06-01" << QByteArray("__Freshen__\nver=2009-6-1\n") << false;
    QTest::newRow("earlier") << "2009-7-1" << QByteArray("__Freshen__\nver=2009-6-1\n") << false;
    QTest::newRow("signature with more text")
        << "2009-5-1" << QByteArray("__Freshen__ v2\nver=2009-6-1\n") << true;
    QTest::newRow("signature on line two")
        << "2009-5-1" << QByteArray("\n__Freshen__\nver=2009-6-1\n") << false;
}

void TestFreshenProgram::asksOnlyForALaterVersion()
{
    QFETCH(QString, ours);
    QFETCH(QByteArray, published);
    QFETCH(bool, asks);
    TTestServer server;
    server.ServeText(QStringLiteral("/Freshen.ver"), published);
    prepareFolder(
        QStringLiteral("URL=%1\nVer=%2\nGOTO=%3\n").arg(server.Url("/Freshen.ver"), ours, Page).toUtf8());
    const Run r = run({}, QStringLiteral("ok"));
    QVERIFY(r.finished);
    if (asks) {
        QCOMPARE(r.log.size(), 2);
        QVERIFY(r.log.at(0).startsWith(QStringLiteral("ask\t有新版本软件是否查看？")));
        QVERIFY(r.log.at(1).startsWith(QStringLiteral("open\t") + Page));
        QVERIFY2(r.elapsedMs >= 2000, "the pause after the open");
    } else {
        QCOMPARE(r.log, QStringList());
    }
    QCOMPARE(server.Requests(), QStringList{QStringLiteral("/Freshen.ver")});
}

void TestFreshenProgram::cancelOpensNothing()
{
    TTestServer server;
    server.ServeText(QStringLiteral("/Freshen.ver"), "__Freshen__\nver=2009-6-1\n");
    prepareFolder(
        QStringLiteral("url=%1\nver=2009-5-1\ngoto=%2\n").arg(server.Url("/Freshen.ver"), Page).toUtf8());
    const Run r = run({}, QStringLiteral("cancel"));
    QVERIFY(r.finished);
    QCOMPARE(r.log.size(), 1);
    QVERIFY(r.log.at(0).startsWith(QStringLiteral("ask\t")));
    QVERIFY2(r.elapsedMs >= 2000, "the pause comes after a cancel too");
}

void TestFreshenProgram::argumentsChangeNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("Vuzur's") << QStringList{QStringLiteral("0")};
    QTest::newRow("Qt options") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")};
    QTest::newRow("junk") << QStringList{QStringLiteral("--url=http://127.0.0.1:1/"), QStringLiteral("x y")};
}

void TestFreshenProgram::argumentsChangeNothing()
{
    QFETCH(QStringList, arguments);
    TTestServer server;
    server.ServeText(QStringLiteral("/Freshen.ver"), "__Freshen__\nver=2009-6-1\n");
    prepareFolder(
        QStringLiteral("url=%1\nver=2009-5-1\ngoto=%2\n").arg(server.Url("/Freshen.ver"), Page).toUtf8());
    const Run r = run(arguments, QStringLiteral("ok"));
    QVERIFY(r.finished);
    QCOMPARE(r.log.size(), 2);
    QCOMPARE(server.Requests(), QStringList{QStringLiteral("/Freshen.ver")});
}

void TestFreshenProgram::noServerEndsSilently()
{
    quint16 port = 0;
    {
        TTestServer closed;
        port = closed.Port();
    }
    prepareFolder(QStringLiteral("url=http://127.0.0.1:%1/Freshen.ver\nver=2009-5-1\ngoto=%2\n")
                      .arg(port)
                      .arg(Page)
                      .toUtf8());
    const Run r = run({}, QStringLiteral("ok"));
    QVERIFY(r.finished);
    QCOMPARE(r.log, QStringList());
    // A refused connection ends at once, well within the probe's bound.
    QVERIFY2(r.elapsedMs < 10000, qPrintable(QString::number(r.elapsedMs)));
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/Freshen.ver")));
}

void TestFreshenProgram::settingsThatAreNoFileEndTheCheck()
{
    // A FIFO in place of the settings would block the read until someone writes to it.
    prepareFolder(QByteArray());
    const QString settings = m_folder + QStringLiteral("/Freshen.dat");
    QVERIFY(QFile::remove(settings));
    QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    const Run r = run({}, QStringLiteral("ok"));
    QVERIFY2(r.finished, "hung on the FIFO");
    QCOMPARE(r.log, QStringList());
}

VUZUR_TEST_MAIN(TestFreshenProgram)
#include "tst_freshenprogram.moc"
