#include "data/Basedatadm.h"
#include "data/Lockfolder.h"
#include "tests/testlib/Faulttexts.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskdberror.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cstdio>

namespace {

// The first line stays; the second says what is wrong and what to do.
QString connectionMessage(const QString& sentence)
{
    return QStringLiteral("数据库连接失败！\n") + sentence;
}

QString openFailure(const TInstallSettings& settings)
{
    try {
        T主数据模块 module(nullptr, settings);
    } catch (const vesk::Exception& e) {
        return e.Message();
    }
    return QStringLiteral("opened");
}

// Child mode: add one partner through the data layer, say so, then wait to be killed.
int addRowAndWait(const QString& database)
{
    TInstallSettings settings;
    settings.database = database;
    T主数据模块 main(nullptr, settings);
    T基本数据模块 partners(nullptr, QStringLiteral("往来单位"), QStringLiteral("索引"),
                           {QStringLiteral("单位名称"), QStringLiteral("收入累计")});
    partners.vesksql数据->SetFieldData(QStringLiteral("单位名称"), QStringLiteral("断电前的单位"));
    partners.vesksql数据->SetFieldData(QStringLiteral("收入累计"), QStringLiteral("12.5"));
    partners.AddData();
    std::fputs("added\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

// A Firebird server of the test's own, run by whoever runs the test, on a free port of
// 127.0.0.1, with the SYSDBA password "pw".
class PrivateServer
{
public:
    bool Start()
    {
        if (!QFile::exists(QStringLiteral("/usr/sbin/firebird")))
            return false;
        const QString lib = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/");
        for (const char* name : {"UDF", "intl", "plugins", "firebird.msg", "plugins.conf", "fbtrace.conf"})
            QFile::link(lib + QLatin1String(name), m_root.filePath(QLatin1String(name)));
        const QString security = m_root.filePath(QStringLiteral("security3.fdb"));
        if (!QFile::copy(QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb"), security) ||
            !QDir().mkdir(m_root.filePath(QStringLiteral("lock"))))
            return false;
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost))
                return false;
            port = probe.serverPort();
        }
        QFile conf(m_root.filePath(QStringLiteral("firebird.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write(
            QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n")
                .arg(port)
                .arg(security)
                .toUtf8());
        conf.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), m_root.path());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), m_root.filePath(QStringLiteral("lock")));
        env.insert(QStringLiteral("FIREBIRD_TMP"), m_root.path());
        QProcess isql;
        isql.setProcessEnvironment(env);
        isql.start(QStringLiteral("isql-fb"),
                   {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security});
        isql.write("CREATE OR ALTER USER SYSDBA PASSWORD 'pw' USING PLUGIN Srp; COMMIT;\n");
        isql.closeWriteChannel();
        if (!isql.waitForFinished(30000) || isql.exitCode() != 0)
            return false;
        m_server.setProcessEnvironment(env);
        m_server.start(QStringLiteral("/usr/sbin/firebird"));
        if (!m_server.waitForStarted())
            return false;
        return QTest::qWaitFor(
            [this] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, port);
                return socket.waitForConnected(200);
            },
            20000);
    }
    ~PrivateServer() { Stop(); }
    void Stop()
    {
        m_server.kill();
        m_server.waitForFinished();
    }
    QString Folder() const { return m_root.path(); }
    quint16 port = 0;

private:
    QTemporaryDir m_root;
    QProcess m_server;
};

// Child mode, in a program without a GUI: the data module opens and runs a change.
int withoutGui(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TInstallSettings settings;
    settings.database = QString::fromLocal8Bit(argv[2]);
    T主数据模块 main(nullptr, settings);
    main.qry主数据.SetSQL(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('无界面');"));
    main.qry主数据.ExecSQL();
    std::fputs("stored\n", stdout);
    return 0;
}

// Child mode, with the fault shim preloaded: one change while the disk is full; prints
// what the runner raised.
int changeOnFullDisk(const QString& database)
{
    TInstallSettings settings;
    settings.database = database;
    T主数据模块 main(nullptr, settings);
    main.qry主数据.SetSQL(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('满盘');"));
    qputenv("VUZUR_DISK_FULL", "1");
    const QString raised = testlib::Raised([&] { main.qry主数据.ExecSQL(); });
    qunsetenv("VUZUR_DISK_FULL");
    std::printf("raised\t%s\n", raised.toUtf8().replace('\n', "\\n").constData());
    std::fflush(stdout);
    return 0;
}

// Child mode: hold the database open, as another running Vuzur does.
int holdOpen(const QString& database)
{
    TInstallSettings settings;
    settings.database = database;
    T主数据模块 main(nullptr, settings);
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

} // namespace

class TestMaindm : public QObject
{
    Q_OBJECT

private slots:
    void opensTheConfiguredFile();
    void connectionFailures_data();
    void connectionFailures();
    void serverThatDoesNotAnswer();
    void serverRefusesTheLogin();
    void lockedByAnotherProcess_data();
    void lockedByAnotherProcess();
    void ownLockFolder();
    void statementTextIsVerbatim();
    void failingStatementRaisesTheDatabaseError();
    void fullDiskSaysSo();
    void changeOfNoRowIsNoSuccess_data();
    void changeOfNoRowIsNoSuccess();
    void vanishedRowThroughTheGateway_data();
    void vanishedRowThroughTheGateway();
    void worksWithoutAGui();
    void confirmedChangeSurvivesAKill();
    void closeTwiceIsHarmless();
    void databaseTargets_data();
    void databaseTargets();
    void settingsFile();
    void unknownKeysShareOneSentence();
    void settingsFileMissing();
    void settingsValuesKeepEveryCharacter_data();
    void settingsValuesKeepEveryCharacter();
    void settingsFileFormatError();
};

void TestMaindm::opensTheConfiguredFile()
{
    testlib::TestDatabase db;
    QCOMPARE(主数据模块, db.Module());
    QVERIFY(db.Module()->db数据库().isOpen());
    QCOMPARE(db.Count(QStringLiteral("用户")), 1);
}

void TestMaindm::connectionFailures_data()
{
    QTest::addColumn<QString>("content"); // of the database file; "-" for no file, "/" for a folder
    QTest::addColumn<QString>("sentence");
    QTest::newRow("file missing") << QStringLiteral("-") << testlib::faulttext::FileMissing;
    QTest::newRow("not a database") << QStringLiteral("这不是数据库") << testlib::faulttext::NotADatabase;
    QTest::newRow("empty file") << QString() << testlib::faulttext::NotADatabase;
    QTest::newRow("a large file of something else")
        << QString(40000, QLatin1Char('x')) << testlib::faulttext::NotADatabase;
    QTest::newRow("a folder") << QStringLiteral("/") << testlib::faulttext::NotADatabase;
}

void TestMaindm::connectionFailures()
{
    QFETCH(QString, content);
    QFETCH(QString, sentence);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VEDOD.FDB"));
    if (content == QLatin1String("/")) {
        QVERIFY(QDir().mkdir(path));
    } else if (content != QLatin1String("-")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content.toUtf8());
    }
    TInstallSettings settings;
    settings.database = path;
    const QString message = openFailure(settings);
    QVERIFY2(message.startsWith(connectionMessage(sentence)), qPrintable(message));
    QVERIFY(!主数据模块);
    // Nothing is made or changed in the file's place.
    if (content == QLatin1String("-"))
        QVERIFY(!QFile::exists(path));
    else if (content != QLatin1String("/"))
        QCOMPARE(QFile(path).size(), qint64(content.toUtf8().size()));
}

void TestMaindm::serverThatDoesNotAnswer()
{
    TInstallSettings settings;
    settings.database = QStringLiteral("127.0.0.1/1:/srv/vuzur/VEDOD.FDB"); // nothing listens on port 1
    const QString message = openFailure(settings);
    QVERIFY2(message.startsWith(connectionMessage(testlib::faulttext::ServerSilent)), qPrintable(message));
}

void TestMaindm::serverRefusesTheLogin()
{
    PrivateServer server;
    if (!server.Start())
        QSKIP("no Firebird server could be started here");
    const QString path = server.Folder() + QStringLiteral("/VEDOD.FDB");
    testlib::CopyTemplateDatabase(path);
    TInstallSettings settings;
    settings.database = QStringLiteral("127.0.0.1/%1:%2").arg(server.port).arg(path);
    settings.user = QStringLiteral("SYSDBA");
    settings.password = QStringLiteral("wrong");
    const QString message = openFailure(settings);
    QVERIFY2(message.startsWith(connectionMessage(testlib::faulttext::BadLogin)), qPrintable(message));
    settings.password = QStringLiteral("pw");
    QCOMPARE(openFailure(settings), QStringLiteral("opened"));

    // The server goes away under a running program: the change says the connection is
    // lost before anything was stored, and is not confirmed.
    T主数据模块 module(nullptr, settings);
    server.Stop();
    module.qry主数据.SetSQL(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('甲');"));
    const QString lost = testlib::Raised([&] { module.qry主数据.ExecSQL(); });
    QCOMPARE(lost, QStringLiteral("连接中断，未保存，请重试。"));
}

void TestMaindm::lockedByAnotherProcess_data()
{
    QTest::addColumn<bool>("ownLockFolder"); // of the holder
    QTest::newRow("same lock folder") << false;
    // Each user's engine has a lock folder of its own: the file's lock must still hold.
    QTest::newRow("another lock folder") << true;
}

void TestMaindm::lockedByAnotherProcess()
{
    QFETCH(bool, ownLockFolder);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VEDOD.FDB"));
    testlib::CopyTemplateDatabase(path);
    QProcess holder;
    if (ownLockFolder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString lock = dir.filePath(QStringLiteral("lock"));
        QVERIFY(QDir().mkdir(lock));
        QVERIFY(lock != qEnvironmentVariable("FIREBIRD_LOCK"));
        env.insert(QStringLiteral("FIREBIRD_LOCK"), lock);
        holder.setProcessEnvironment(env);
    }
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-open"), path});
    QVERIFY(holder.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains("held") ||
                                 holder.state() == QProcess::NotRunning,
                             20000);
    QVERIFY(holder.state() == QProcess::Running);
    TInstallSettings settings;
    settings.database = path;
    const QString message = openFailure(settings);
    QVERIFY2(message.startsWith(connectionMessage(testlib::faulttext::InUse)), qPrintable(message));
    // How to share the books is in the README.
    QVERIFY(message.contains(QStringLiteral("README")));
    QVERIFY(!message.contains(QStringLiteral("重新安装")));
    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(openFailure(settings), QStringLiteral("opened"));
}

void TestMaindm::ownLockFolder()
{
    // The engine has read the variable already; only the function's choice is seen here.
    const QByteArray savedLock = qgetenv("FIREBIRD_LOCK");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime; // 0700 and ours, as a session's runtime folder is
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qunsetenv("FIREBIRD_LOCK");
    const QString folder = UseOwnLockFolder();
    const QString chosen = qEnvironmentVariable("FIREBIRD_LOCK");
    qputenv("FIREBIRD_LOCK", "/somewhere/the/user/chose");
    const QString kept = UseOwnLockFolder();
    const QString keptVariable = qEnvironmentVariable("FIREBIRD_LOCK");
    qputenv("FIREBIRD_LOCK", savedLock);
    if (savedRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", savedRuntime);

    QVERIFY(folder.startsWith(runtime.path() + QLatin1Char('/')));
    QCOMPARE(chosen, folder);
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(QFileInfo(folder).permissions() & QFile::Permissions(0x7077) /* owner, group, others */,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(kept, QStringLiteral("/somewhere/the/user/chose"));
    QCOMPARE(keptVariable, kept);
}

void TestMaindm::statementTextIsVerbatim()
{
    testlib::TestDatabase db;
    const QString name = QStringLiteral("a:b :name ?");
    db.Module()->qry主数据.SetSQL(
        QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('%1');").arg(name));
    db.Module()->qry主数据.ExecSQL();
    QCOMPARE(db.Scalar(QStringLiteral("SELECT \"单位名称\" FROM \"往来单位\"")).toString(), name);
}

void TestMaindm::failingStatementRaisesTheDatabaseError()
{
    testlib::TestDatabase db;
    db.Module()->qry主数据.SetSQL(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\") VALUES ('abc');"));
    try {
        db.Module()->qry主数据.ExecSQL();
        QFAIL("no error raised");
    } catch (const vesk::Exception& e) {
        QVERIFY(!e.Message().isEmpty());
    }
    QCOMPARE(db.Count(QStringLiteral("资金流水账")), 0);
    db.Module()->qry主数据.SetSQL(QString());
    QVERIFY_THROWS_EXCEPTION(vesk::Exception, db.Module()->qry主数据.ExecSQL());
}

void TestMaindm::fullDiskSaysSo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VEDOD.FDB"));
    testlib::CopyTemplateDatabase(path);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"),
               QCoreApplication::applicationDirPath() + QStringLiteral("/libfaultshim.so"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--change-on-full-disk"), path});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QString said =
        QString::fromUtf8(child.readAllStandardOutput()).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    QVERIFY2(said.startsWith(QStringLiteral("raised\t")), qPrintable(said));
    QVERIFY2(said.contains(testlib::faulttext::DiskFull), qPrintable(said));
    TInstallSettings settings;
    settings.database = path;
    T主数据模块 reopened(nullptr, settings);
    QSqlQuery q(reopened.db数据库());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"往来单位\"")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestMaindm::changeOfNoRowIsNoSuccess_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("gone");
    QTest::newRow("update of a row") << QStringLiteral(
                                            "UPDATE \"往来单位\" SET \"备注\"='x' WHERE \"索引\"=1;")
                                     << false;
    QTest::newRow("update of no row")
        << QStringLiteral("UPDATE \"往来单位\" SET \"备注\"='x' WHERE \"索引\"=99;") << true;
    QTest::newRow("lower case, leading blanks")
        << QStringLiteral("\n  update \"往来单位\" SET \"备注\"='x' WHERE \"索引\"=99;") << true;
    QTest::newRow("delete of a row") << QStringLiteral("DELETE FROM \"往来单位\" WHERE \"索引\"=1;") << false;
    QTest::newRow("delete of no row")
        << QStringLiteral("DELETE FROM \"往来单位\" WHERE \"索引\"=99;") << true;
    QTest::newRow("insert") << QStringLiteral(
                                   "INSERT INTO \"往来单位\" (\"索引\", \"单位名称\") VALUES (2, '乙');")
                            << false;
}

void TestMaindm::changeOfNoRowIsNoSuccess()
{
    QFETCH(QString, sql);
    QFETCH(bool, gone);
    testlib::TestDatabase db;
    db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"索引\", \"单位名称\") VALUES (1, '甲')"));
    db.Module()->qry主数据.SetSQL(sql);
    bool raised = false;
    try {
        db.Module()->qry主数据.ExecSQL();
    } catch (const vesk::TRecordGone& e) {
        raised = true;
        QCOMPARE(e.Message(), QStringLiteral("该记录已不存在，列表已刷新。"));
    }
    QCOMPARE(raised, gone);
}

void TestMaindm::vanishedRowThroughTheGateway_data()
{
    QTest::addColumn<bool>("update"); // else delete
    QTest::newRow("update") << true;
    QTest::newRow("delete") << false;
}

void TestMaindm::vanishedRowThroughTheGateway()
{
    QFETCH(bool, update);
    testlib::TestDatabase db;
    db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"索引\", \"单位名称\") VALUES (5, '甲')"));
    T基本数据模块 partners(nullptr, QStringLiteral("往来单位"), QStringLiteral("索引"),
                           {QStringLiteral("单位名称"), QStringLiteral("备注")});
    partners.vesksql数据->Select(QString(), QString());
    partners.ReadData();
    // Someone else deletes it meanwhile.
    db.Exec(QStringLiteral("DELETE FROM \"往来单位\" WHERE \"索引\"=5"));
    if (update) {
        partners.vesksql数据->SetFieldData(QStringLiteral("备注"), QStringLiteral("新备注"));
        QVERIFY_THROWS_EXCEPTION(vesk::TRecordGone, partners.UpdateData());
    } else {
        QVERIFY_THROWS_EXCEPTION(vesk::TRecordGone, partners.vesksql数据->Delete());
    }
    QCOMPARE(db.Count(QStringLiteral("往来单位")), 0);
}

void TestMaindm::worksWithoutAGui()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VEDOD.FDB"));
    testlib::CopyTemplateDatabase(path);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--without-gui"), path});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QVERIFY(child.readAllStandardOutput().contains("stored"));
    TInstallSettings settings;
    settings.database = path;
    T主数据模块 reopened(nullptr, settings);
    QSqlQuery q(reopened.db数据库());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"往来单位\" WHERE \"单位名称\"='无界面'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

void TestMaindm::confirmedChangeSurvivesAKill()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VEDOD.FDB"));
    testlib::CopyTemplateDatabase(path);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--add-row-and-wait"), path});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += child.readAllStandardOutput()).contains("added") ||
                                 child.state() == QProcess::NotRunning,
                             20000);
    QVERIFY(child.state() == QProcess::Running);
    child.kill(); // SIGKILL: no destructor, no close, no commit at exit
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    TInstallSettings settings;
    settings.database = path;
    T主数据模块 reopened(nullptr, settings);
    QSqlQuery q(reopened.db数据库());
    QVERIFY(q.exec(QStringLiteral("SELECT \"单位名称\", \"收入累计\" FROM \"往来单位\"")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("断电前的单位"));
    QCOMPARE(q.value(1).toDouble(), 12.5);
}

void TestMaindm::closeTwiceIsHarmless()
{
    testlib::TestDatabase db;
    const QString name = db.Module()->ConnectionName();
    db.Module()->Close();
    QVERIFY(!QSqlDatabase::contains(name));
    db.Module()->Close();
}

void TestMaindm::databaseTargets_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::newRow("default") << QStringLiteral("Data/VEDOD.FDB") << QString() << -1
                             << AppDirectory() + QStringLiteral("Data/VEDOD.FDB");
    QTest::newRow("absolute") << QStringLiteral("/srv/vuzur/VEDOD.FDB") << QString() << -1
                              << QStringLiteral("/srv/vuzur/VEDOD.FDB");
    QTest::newRow("server") << QStringLiteral("127.0.0.1:/var/lib/firebird/data/VEDOD.FDB")
                            << QStringLiteral("127.0.0.1") << -1
                            << QStringLiteral("/var/lib/firebird/data/VEDOD.FDB");
    QTest::newRow("server with port and alias")
        << QStringLiteral("ledger.local/3051:vuzur") << QStringLiteral("ledger.local") << 3051
        << QStringLiteral("vuzur");
    QTest::newRow("drive letter") << QStringLiteral("C:\\Vuzur\\VEDOD.FDB") << QString() << -1
                                  << QStringLiteral("C:\\Vuzur\\VEDOD.FDB");
}

void TestMaindm::databaseTargets()
{
    QFETCH(QString, database);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, path);
    TInstallSettings s;
    s.database = database;
    const TInstallSettings::Target t = s.DatabaseTarget();
    QCOMPARE(t.host, host);
    QCOMPARE(t.port, port);
    if (database.startsWith(QLatin1String("C:")))
        QVERIFY(t.path.endsWith(path));
    else
        QCOMPARE(t.path, path);
}

void TestMaindm::settingsFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vuzur.ini"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Database]\nPath=/x/VEDOD.FDB\nUser=u1\nPasword=typo\n[Maker]\nNotice=版权所有 测试\n");
    }
    const TInstallSettings s = TInstallSettings::Read(file);
    QCOMPARE(s.database, QStringLiteral("/x/VEDOD.FDB"));
    QCOMPARE(s.user, QStringLiteral("u1"));
    QCOMPARE(s.password, QStringLiteral("plumtrees")); // the misspelt key leaves the default
    QCOMPARE(s.notice, QStringLiteral("版权所有 测试"));
    QCOMPARE(s.problems.size(), 1);
    QVERIFY(s.problems[0].contains(QStringLiteral("Database/Pasword")));
}

void TestMaindm::unknownKeysShareOneSentence()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vuzur.ini"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Database]\nPasword=typo\nUser=u1\nHost=x\n[Maker]\nColour=blue\n");
    }
    const TInstallSettings s = TInstallSettings::Read(file);
    QCOMPARE(s.user, QStringLiteral("u1"));
    QCOMPARE(s.problems, QStringList{QStringLiteral(
                             "安装设置文件中有未知的设置项 "
                             "\"Database/Host\"、\"Database/Pasword\"、\"Maker/Colour\"，已忽略。")});
}

void TestMaindm::settingsFileMissing()
{
    const TInstallSettings s = TInstallSettings::Read(QStringLiteral("/nonexistent/Vuzur.ini"));
    QCOMPARE(s.database, QStringLiteral("Data/VEDOD.FDB"));
    QCOMPARE(s.user, QStringLiteral("axlfwbxkzp"));
    QCOMPARE(s.password, QStringLiteral("plumtrees"));
    QCOMPARE(s.problems.size(), 1);
}

void TestMaindm::settingsValuesKeepEveryCharacter_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("notice");
    QTest::newRow("comma")
        << QByteArray("[Database]\nPassword=plum,trees\n[Maker]\nNotice=版权所有 (C) 2009, 青枫\n")
        << QStringLiteral("plum,trees") << QStringLiteral("版权所有 (C) 2009, 青枫");
    QTest::newRow("semicolon and hash") << QByteArray("[Database]\nPassword=a;b#c\n[Maker]\nNotice=甲; 乙\n")
                                        << QStringLiteral("a;b#c") << QStringLiteral("甲; 乙");
    QTest::newRow("equals sign and blanks")
        << QByteArray("[Database]\nPassword = x=y \n[Maker]\nNotice=  a  b  \n") << QStringLiteral("x=y")
        << QStringLiteral("a  b");
    QTest::newRow("quoted") << QByteArray("[Database]\nPassword=\"p, q\"\n[Maker]\nNotice=\"\"\n")
                            << QStringLiteral("p, q") << QString();
    QTest::newRow("comment lines, CRLF and a byte order mark")
        << QByteArray("\xEF\xBB\xBF; note\r\n[Database]\r\n# old: Password=x\r\nPassword=pw\r\n")
        << QStringLiteral("pw") << TInstallSettings().notice;
}

void TestMaindm::settingsValuesKeepEveryCharacter()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, password);
    QFETCH(QString, notice);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vuzur.ini"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const TInstallSettings s = TInstallSettings::Read(file);
    QCOMPARE(s.password, password);
    QCOMPARE(s.notice, notice);
    QCOMPARE(s.problems, QStringList());
}

void TestMaindm::settingsFileFormatError()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vuzur.ini"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Database]\nPassword=secret\nthis line means nothing\n");
    }
    const TInstallSettings s = TInstallSettings::Read(file);
    QCOMPARE(s.password, QStringLiteral("plumtrees"));
    QCOMPARE(s.problems, QStringList{QStringLiteral("安装设置文件 Vuzur.ini 格式错误，使用默认设置。")});
}

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--without-gui")
        return withoutGui(argc, argv);
    testlib::PrepareEnvironment();
    QApplication app(argc, argv);
    testlib::PrepareApplication();
    if (argc == 3 && QByteArray(argv[1]) == "--add-row-and-wait")
        return addRowAndWait(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--change-on-full-disk")
        return changeOnFullDisk(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--hold-open")
        return holdOpen(QString::fromLocal8Bit(argv[2]));
    TestMaindm tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_maindm.moc"
