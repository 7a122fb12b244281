#include "data/Basedatadm.h"
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>

namespace {

const QString connectionMessage = QStringLiteral("数据库连接失败！\n请重新启动软件或重新安装修复错误。");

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
    void lockedByAnotherProcess();
    void statementTextIsVerbatim();
    void failingStatementRaisesTheDatabaseError();
    void pictureLists();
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
    QTest::addColumn<QString>("content"); // of the database file; "-" for no file
    QTest::addColumn<QString>("user");
    QTest::newRow("file missing") << QStringLiteral("-") << QString();
    QTest::newRow("not a database") << QStringLiteral("这不是数据库") << QString();
    QTest::newRow("empty file") << QString() << QString();
}

void TestMaindm::connectionFailures()
{
    QFETCH(QString, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VEDOD.FDB"));
    if (content != QLatin1String("-")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content.toUtf8());
    }
    TInstallSettings settings;
    settings.database = path;
    QCOMPARE(openFailure(settings), connectionMessage);
    QVERIFY(!主数据模块);
    // Nothing is made or changed in the file's place.
    if (content == QLatin1String("-"))
        QVERIFY(!QFile::exists(path));
    else
        QCOMPARE(QFile(path).size(), qint64(content.toUtf8().size()));
}

void TestMaindm::lockedByAnotherProcess()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VEDOD.FDB"));
    testlib::CopyTemplateDatabase(path);
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-open"), path});
    QVERIFY(holder.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains("held") ||
                                 holder.state() == QProcess::NotRunning,
                             20000);
    QVERIFY(holder.state() == QProcess::Running);
    TInstallSettings settings;
    settings.database = path;
    QCOMPARE(openFailure(settings), connectionMessage);
    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    QCOMPARE(openFailure(settings), QStringLiteral("opened"));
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

void TestMaindm::pictureLists()
{
    testlib::TestDatabase db;
    const T主数据模块* m = db.Module();
    QCOMPARE(m->il16.Count(), 4);
    QCOMPARE(m->il16.Size(), 16);
    QCOMPARE(m->il24n.Count(), 14);
    QCOMPARE(m->il24h.Count(), 14);
    QCOMPARE(m->il24n.Size(), 24);
    for (int i = 0; i < 14; ++i) {
        QVERIFY(!m->il24n.Icon(i).isNull());
        QVERIFY(m->il24n.Icon(i).pixmap(24).toImage() != m->il24h.Icon(i).pixmap(24).toImage());
    }
    const QIcon icon = ToolbarIcon(5);
    QVERIFY(icon.pixmap(24, QIcon::Active).toImage() != icon.pixmap(24, QIcon::Normal).toImage());
    // The small list holds normal/hot pairs: 0/1 and 2/3 are one picture each.
    for (int normal : {0, 2}) {
        const QIcon pair = m->il16.Icon(normal, normal + 1);
        QCOMPARE(pair.pixmap(16).toImage(), m->il16.Icon(normal).pixmap(16).toImage());
        QCOMPARE(pair.pixmap(16, QIcon::Active).toImage(), m->il16.Icon(normal + 1).pixmap(16).toImage());
        QVERIFY(m->il16.Icon(normal).pixmap(16).toImage() != m->il16.Icon(normal + 1).pixmap(16).toImage());
    }
    QVERIFY(m->il16.Icon(0).pixmap(16).toImage() != m->il16.Icon(2).pixmap(16).toImage());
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
    testlib::PrepareEnvironment();
    QApplication app(argc, argv);
    testlib::PrepareApplication();
    if (argc == 3 && QByteArray(argv[1]) == "--add-row-and-wait")
        return addRowAndWait(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--hold-open")
        return holdOpen(QString::fromLocal8Bit(argv[2]));
    TestMaindm tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_maindm.moc"
