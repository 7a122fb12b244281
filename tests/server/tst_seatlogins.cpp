// Shared books where every seat has a database login of its own in the seats' role: what
// such a login is refused by the server itself, what the program still does on it, how
// the log tells seats apart, and books that need an upgrade. The seats' logins are made
// with tools/share.sh, as an administrator makes them.
#include "app/Backupfrm.h"
#include "app/Mainfrm.h"
#include "audit/Changelogdm.h"
#include "audit/Changelogfam.h"
#include "data/Backup.h"
#include "data/Booksettings.h"
#include "data/Changelog.h"
#include "data/Schemaupgrade.h"
#include "import/Importfile.h"
#include "journal/Moneylogdm.h"
#include "journal/Moneylogeditfrm.h"
#include "partners/Customerdm.h"
#include "reconcile/Reconciledm.h"
#include "reconcile/Reconcilefrm.h"
#include "tests/app/Testframes.h"
#include "tests/server/Journalclient.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"
#include "users/Loginfrm.h"
#include "users/Userdm.h"
#include "vesk/Veskdatagrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <memory>

namespace {

int connections = 0;

// Runs fn on a plain connection of its own, as a seat's user could with any client.
template <typename Fn> void onConnection(const TInstallSettings& settings, Fn fn)
{
    const QString name = QStringLiteral("seatlogins-%1").arg(++connections);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        const TInstallSettings::Target target = settings.DatabaseTarget();
        db.setHostName(target.host);
        db.setPort(target.port);
        db.setDatabaseName(target.path);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        db.setConnectOptions(settings.ConnectOptions());
        if (!db.open())
            qFatal("cannot open %s as %s: %s", qPrintable(settings.database), qPrintable(settings.user),
                   qPrintable(db.lastError().text()));
        fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// What must stay as it is whatever a seat tries: the structure with the triggers'
// state, the procedures, the rights, the log and the settings row.
QStringList fingerprint(const TInstallSettings& owner)
{
    QStringList rows;
    onConnection(owner, [&](QSqlDatabase& db) {
        for (const QString& sql :
             {QStringLiteral(
                  "SELECT TRIM(RDB$TRIGGER_NAME) || ':' || COALESCE(RDB$TRIGGER_INACTIVE, 0) || ':' || "
                  "HASH(CAST(RDB$TRIGGER_SOURCE AS VARCHAR(8000))) FROM RDB$TRIGGERS "
                  "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"),
              QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) || ':' || HASH(CAST(RDB$PROCEDURE_SOURCE AS "
                             "VARCHAR(8000))) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                             "ORDER BY 1"),
              QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) FROM "
                             "RDB$RELATION_FIELDS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"),
              QStringLiteral(
                  "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"),
              QStringLiteral("SELECT TRIM(RDB$USER) || ':' || TRIM(RDB$PRIVILEGE) || ':' || "
                             "TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES ORDER BY 1"),
              QStringLiteral(
                  "SELECT \"索引\" || '|' || \"时间\" || '|' || \"用户\" || '|' || \"操作\" || '|' || "
                  "COALESCE(\"新值\", '') FROM \"操作日志\" ORDER BY 1"),
              QStringLiteral("SELECT \"版本\" || '|' || COALESCE(\"结账日期\", '') || '|' || "
                             "COALESCE(\"结账余额\", '') || '|' || \"期初余额\" FROM \"帐套设置\""),
              QStringLiteral("SELECT \"索引\" || '|' || \"名称\" || '|' || COALESCE(\"结账余额\", '') FROM "
                             "\"账户\" ORDER BY \"索引\"")}) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                qFatal("%s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
            while (q.next())
                rows << q.value(0).toString();
        }
    });
    return rows;
}

QStringList column(const vesk::TVeskDataSet& data, const QString& name)
{
    QStringList values;
    for (int row = 0; row < data.RecordCount(); ++row)
        values << data.Text(row, data.FieldIndex(name));
    return values;
}

// The monthly sums as the owner reads them, row by row.
QStringList monthlySums(const testlib::TServerDatabase& books)
{
    QStringList rows;
    onConnection(books.Settings(), [&](QSqlDatabase& db) {
        for (const QString& sql :
             {QStringLiteral(
                  "SELECT \"账户索引\" || '|' || \"月份\" || '|' || COALESCE(\"收入\", '') || '|' || "
                  "COALESCE(\"支出\", '') || '|' || COALESCE(\"笔数\", '') FROM \"月度合计\" ORDER BY 1"),
              QStringLiteral(
                  "SELECT 'mark ' || \"账户索引\" || '|' || \"月份\" FROM \"月度合计变动\" ORDER BY 1"),
              QStringLiteral("SELECT 'partner ' || \"账户索引\" || '|' || \"月份\" || '|' || "
                             "COALESCE(\"往来单位索引\", '') || '|' || \"收入\" || '|' || \"支出\" || '|' || "
                             "\"笔数\" FROM \"往来单位月度合计\" ORDER BY 1"),
              QStringLiteral(
                  "SELECT 'text ' || \"账户索引\" || '|' || \"月份\" || '|' || \"分组\" || '|' || "
                  "COALESCE(\"收支类别\", '') || '|' || COALESCE(\"名称\", '') || '|' || \"收入\" || "
                  "'|' || \"支出\" || '|' || \"笔数\" FROM \"统计月度合计\" ORDER BY 1")}) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                qFatal("%s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
            while (q.next())
                rows << q.value(0).toString();
        }
    });
    return rows;
}

// Logs in at the next login dialog, letting other modal windows come and go before it.
void answerLoginWhenItComes(bool* seen)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, seen] {
        if (auto* dialog = qobject_cast<T登录窗口*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            *seen = true;
            dialog->edt密码->setText(QString());
            dialog->btn登录->click();
        }
    });
    timer->start();
}

} // namespace

class TestSeatLogins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aSeatsLoginIsRefused_data();
    void aSeatsLoginIsRefused();
    void theToolWritesTheSeatsOwnSettings();
    void theDailyWorkOnAnAdministratorsSeat();
    void aPlainSeatCannotCloseAMonth();
    void theSettingsLogNamesEveryField();
    void twoSeatsAreToldApartInTheLog();
    void aPlainSeatImportsAndMatchesAStatement();
    void aSeatOpeningBooksThatNeedAnUpgradeChangesNothing();
    void aSeatOnlyReadsTheMonthlySums_data();
    void aSeatOnlyReadsTheMonthlySums();
    void aSeatsChangeMarksItsMonthAndItsFillSumsItAgain();

private:
    // A login for one seat made by the set-up tool; its settings as the seat reads them.
    TInstallSettings seat(const QString& name, bool admin = false);
    void showLoggedIn(const TInstallSettings& settings);

    std::unique_ptr<testlib::TPrivateServer> server;
    std::unique_ptr<testlib::TServerDatabase> m_db;
    std::unique_ptr<testlib::MessageRecorder> m_messages;
    std::unique_ptr<TViewLog> m_views;
    std::unique_ptr<TViewOverride> m_override;
    std::unique_ptr<T主数据模块> m_books;
    std::unique_ptr<T主窗口> m_window;
    QTemporaryDir m_seats;
    int m_seatNumber = 0;
};

void TestSeatLogins::initTestCase()
{
    server = std::make_unique<testlib::TPrivateServer>();
    // The owner's restores first make a new database on the server (the tool grants it).
    testlib::TServerDatabase any(*server);
    TInstallSettings sysdba = any.Settings();
    sysdba.user = QStringLiteral("SYSDBA");
    sysdba.password = server->SysdbaPassword();
    onConnection(sysdba, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("GRANT CREATE DATABASE TO USER %1").arg(server->UserName())),
                 qPrintable(q.lastError().text()));
    });
}

void TestSeatLogins::init()
{
    m_db = std::make_unique<testlib::TServerDatabase>(*server);
    QVERIFY(QDir().mkpath(QFileInfo(m_db->Path()).path() + QStringLiteral("/Backup")));
    m_messages = std::make_unique<testlib::MessageRecorder>();
}

void TestSeatLogins::cleanup()
{
    m_window.reset();
    m_override.reset();
    m_views.reset();
    delete 用户模块;
    用户模块 = nullptr;
    m_books.reset();
    m_messages.reset();
    QDir(QFileInfo(m_db->Path()).path() + QStringLiteral("/Backup")).removeRecursively();
    m_db.reset();
}

TInstallSettings TestSeatLogins::seat(const QString& name, bool admin)
{
    const QString ini = m_seats.filePath(QStringLiteral("seat%1/Vuzur.ini").arg(++m_seatNumber));
    // Logins are the server's, for every test of this program.
    const QString login = QStringLiteral("%1_%2").arg(name).arg(m_seatNumber);
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VUZUR_SHARE_PORT"), QString::number(server->Port()));
    env.insert(QStringLiteral("VUZUR_SHARE_DATA"), server->DataFolder());
    env.insert(QStringLiteral("VUZUR_SHARE_SYSDBA_PASSWORD"), server->SysdbaPassword());
    env.insert(QStringLiteral("VUZUR_SHARE_SEAT_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("VUZUR_SHARE_OWNER"), server->UserName());
    tool.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral(VUZUR_SOURCE_DIR "/tools/share.sh"),
                          QStringLiteral("seat"),
                          login,
                          QStringLiteral("--ini"),
                          ini,
                          QStringLiteral("--books"),
                          QFileInfo(m_db->Path()).fileName()};
    if (admin)
        arguments << QStringLiteral("--admin");
    tool.start(QStringLiteral("sh"), arguments);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        qFatal("share.sh seat %s failed: %s", qPrintable(login), tool.readAllStandardError().constData());
    const TInstallSettings settings = TInstallSettings::Read(ini);
    if (!settings.problems.isEmpty())
        qFatal("%s", qPrintable(settings.problems.join('\n')));
    return settings;
}

void TestSeatLogins::showLoggedIn(const TInstallSettings& settings)
{
    // The program's one connection is the seat's, as the start-up makes it; the
    // fixture's own goes, or a restore would wait for it.
    m_db->Module()->Close();
    m_books = std::make_unique<T主数据模块>(nullptr, settings);
    用户模块 = new T用户模块;
    m_views = std::make_unique<TViewLog>();
    m_override = std::make_unique<TViewOverride>(m_views->Factories());
    m_window = std::make_unique<T主窗口>(nullptr, settings);
    testlib::OnNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<T登录窗口*>(modal);
        QVERIFY2(dialog, "the modal window is not the login dialog");
        dialog->edt密码->setText(QString());
        dialog->btn登录->click();
    });
    m_window->show();
    QTRY_VERIFY(!m_window->NeedLogin);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    m_messages->Clear();
}

void TestSeatLogins::aSeatsLoginIsRefused_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("sql");
    const QList<QPair<const char*, QString>> everySeat{
        {"deactivate the log's guard", QStringLiteral("ALTER TRIGGER \"操作日志_只读\" INACTIVE")},
        {"drop the journal's log trigger", QStringLiteral("DROP TRIGGER \"资金流水账_日志\"")},
        {"rewrite the close's trigger",
         QStringLiteral("CREATE OR ALTER TRIGGER \"资金流水账_结账\" FOR \"资金流水账\" ACTIVE BEFORE INSERT "
                        "POSITION 0 AS BEGIN END")},
        {"rewrite the close", QStringLiteral("ALTER PROCEDURE \"结账\" (\"至\" DATE) AS BEGIN END")},
        {"drop the event procedure", QStringLiteral("DROP PROCEDURE \"记录事件\"")},
        {"alter the log table", QStringLiteral("ALTER TABLE \"操作日志\" DROP \"数据库用户\"")},
        {"drop a table", QStringLiteral("DROP TABLE \"员工信息\"")},
        {"drop an index", QStringLiteral("DROP INDEX \"资金流水账_日期\"")},
        {"make an index", QStringLiteral("CREATE INDEX \"新\" ON \"资金流水账\" (\"备注\")")},
        {"update the log", QStringLiteral("UPDATE \"操作日志\" SET \"用户\" = 'verev'")},
        {"empty the log", QStringLiteral("DELETE FROM \"操作日志\"")},
        {"back-date a log row",
         QStringLiteral("INSERT INTO \"操作日志\" (\"用户\", \"时间\", \"操作\", \"表名\") VALUES "
                        "('verev', '2009-01-02 08:00:00', '添加', '资金流水账')")},
        {"log a change as an event",
         QStringLiteral("EXECUTE PROCEDURE \"记录事件\"('删除', '资金流水账', '1', NULL)")},
        {"reopen the closed month", QStringLiteral("UPDATE \"帐套设置\" SET \"结账日期\" = NULL")},
        {"falsify the nets", QStringLiteral("UPDATE \"帐套设置\" SET \"结账余额\" = 1000000")},
        {"falsify an account's nets", QStringLiteral("UPDATE \"账户\" SET \"结账余额\" = 1000000")},
        {"clear an account's nets", QStringLiteral("UPDATE \"账户\" SET \"结账余额\" = NULL")},
        {"add an account with nets",
         QStringLiteral("INSERT INTO \"账户\" (\"名称\", \"类型\", \"期初余额\", \"结账余额\") VALUES "
                        "('暗账', '银行存款', 0, 1000000)")},
        {"grant itself the administrators' role", QStringLiteral("GRANT VUZUR_ADMIN TO PUBLIC")},
        {"grant the log to everyone", QStringLiteral("GRANT ALL ON \"操作日志\" TO PUBLIC")},
        {"deactivate the matched entries' guard",
         QStringLiteral("ALTER TRIGGER \"资金流水账_对账\" INACTIVE")},
        {"drop a statement line's uniqueness", QStringLiteral("DROP INDEX \"对账单_流水号\"")},
        {"drop the matched entries' refusal", QStringLiteral("DROP EXCEPTION \"已对账\"")},
    };
    for (bool admin : {false, true}) {
        for (const auto& [name, sql] : everySeat)
            QTest::addRow("%s %s", admin ? "admin" : "seat", name) << admin << sql;
    }
    QTest::newRow("seat closes a month") << false << QStringLiteral("EXECUTE PROCEDURE \"结账\"(NULL)");
    QTest::newRow("seat sets the opening balance")
        << false << QStringLiteral("EXECUTE PROCEDURE \"期初设置\"('2009-01-01', 5)");
}

void TestSeatLogins::aSeatsLoginIsRefused()
{
    QFETCH(bool, admin);
    QFETCH(QString, sql);
    // GIVEN books with entries, a closed month and its log, and a seat's login
    m_db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\") VALUES ('2009-01-05', 100)"));
    m_db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"支出\") VALUES ('2009-02-05', 30)"));
    m_db->Exec(QStringLiteral("EXECUTE PROCEDURE \"结账\"('2009-01-31')"));
    const TInstallSettings login = seat(QStringLiteral("KASSE"), admin);
    const QStringList before = fingerprint(m_db->Settings());
    QVERIFY(before.filter(QStringLiteral("|结账|")).size() == 1);

    // WHEN it runs the statement through a plain client
    QString error;
    bool ran = false;
    onConnection(login, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        QVERIFY(db.transaction());
        ran = q.exec(sql);
        error = q.lastError().text();
        // A refusal the server kept for the commit counts as one too.
        ran = ran && db.commit();
        if (!ran)
            db.rollback();
    });

    // THEN the server refuses it and nothing changed
    QVERIFY2(!ran, qPrintable(sql));
    QVERIFY2(error.contains(QStringLiteral("no permission")) ||
                 error.contains(QStringLiteral("unsuccessful metadata update")) ||
                 error.contains(QStringLiteral("日志事件无效")) ||
                 error.contains(QStringLiteral("账户的结账余额只能由结账和反结账修改")),
             qPrintable(error));
    QCOMPARE(fingerprint(m_db->Settings()), before);
}

void TestSeatLogins::theToolWritesTheSeatsOwnSettings()
{
    const QString ini = m_seats.filePath(QStringLiteral("own/Vuzur.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(ini).path()));
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Database]\nPath=old:/x.fdb\nUser=axlfwbxkzp\nPassword=plumtrees\n\n[Backup]\nKeep=3\n");
    }
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    --m_seatNumber; // seat() names its own file; this one is the seat's existing one
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VUZUR_SHARE_PORT"), QString::number(server->Port()));
    env.insert(QStringLiteral("VUZUR_SHARE_DATA"), server->DataFolder());
    env.insert(QStringLiteral("VUZUR_SHARE_SYSDBA_PASSWORD"), server->SysdbaPassword());
    env.insert(QStringLiteral("VUZUR_SHARE_SEAT_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("VUZUR_SHARE_OWNER"), server->UserName());
    tool.setProcessEnvironment(env);
    const QStringList arguments{QStringLiteral(VUZUR_SOURCE_DIR "/tools/share.sh"),
                                QStringLiteral("seat"),
                                QStringLiteral("buchhaltung"),
                                QStringLiteral("--ini"),
                                ini,
                                QStringLiteral("--books"),
                                QFileInfo(m_db->Path()).fileName()};
    tool.start(QStringLiteral("sh"), arguments);
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    // The password never goes to the terminal when it goes into the file.
    const TInstallSettings settings = TInstallSettings::Read(ini);
    QVERIFY(!QString::fromUtf8(tool.readAllStandardOutput()).contains(settings.password));

    QCOMPARE(QFile::permissions(ini) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY2(settings.problems.isEmpty(), qPrintable(settings.problems.join('\n')));
    QCOMPARE(settings.database, server->Address(m_db->Path()));
    QCOMPARE(settings.user, QStringLiteral("BUCHHALTUNG"));
    QCOMPARE(settings.role, QStringLiteral("VUZUR_SEAT"));
    QCOMPARE(settings.backupKeep, 3); // the rest of the file stays
    QVERIFY(settings.password != QStringLiteral("plumtrees") && settings.password.size() == 20);
    onConnection(settings, [](QSqlDatabase& db) {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT TRIM(CURRENT_USER), TRIM(CURRENT_ROLE) FROM RDB$DATABASE")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString() + u'/' + q.value(1).toString(),
                 QStringLiteral("BUCHHALTUNG/VUZUR_SEAT"));
    });

    // A second seat of that name is refused, and the first one's password stays.
    tool.start(QStringLiteral("sh"), arguments);
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY(tool.exitCode() != 0);
    QVERIFY(tool.readAllStandardError().contains("already has a database user BUCHHALTUNG"));
    QCOMPARE(TInstallSettings::Read(ini).password, settings.password);
}

void TestSeatLogins::theDailyWorkOnAnAdministratorsSeat()
{
    // GIVEN an administrator's seat, logged in through the main window
    const TInstallSettings login = seat(QStringLiteral("CHEF"), true);
    showLoggedIn(login);
    const QString connection = 主数据模块->ConnectionName();

    // WHEN it adds, changes and deletes entries and partners
    T资金流水帐模块 journal(nullptr);
    serverclients::Fill(journal, serverclients::Entry(1, 1));
    journal.AddData();
    serverclients::Fill(journal, serverclients::Entry(1, 2));
    journal.AddData();
    journal.QueryYear(QDate(2009, 1, 1));
    QCOMPARE(journal.ds数据->RecordCount(), 2);
    journal.ReadData();
    journal.Set备注(QStringLiteral("改过"));
    journal.UpdateData();
    m_messages->answers.enqueue(true);
    journal.DeleteData();
    T往来单位模块 partners(nullptr);
    partners.Set单位名称(QStringLiteral("青枫公司"));
    for (const auto setter : {&T往来单位模块::Set收入累计, &T往来单位模块::Set支出累计,
                              &T往来单位模块::Set收支累计, &T往来单位模块::Set帐目累计})
        (partners.*setter)(QStringLiteral("0"));
    partners.AddData();
    QCOMPARE(m_db->Count(QStringLiteral("往来单位")), 1);
    QCOMPARE(m_db->Count(QStringLiteral("资金流水账")), 1);
    // and administers the users, as 用户管理 does through the program's runner
    主数据模块->qry主数据.SetSQL(QStringLiteral("INSERT INTO \"用户\" (\"用户名\", \"密码\", \"允许浏览\", "
                                                "\"允许管理\") VALUES ('会计', '', '1', '0')"));
    主数据模块->qry主数据.ExecSQL();
    主数据模块->qry主数据.SetSQL(
        QStringLiteral("UPDATE \"用户\" SET \"允许管理\" = '1' WHERE \"用户名\" = '会计'"));
    主数据模块->qry主数据.ExecSQL();
    主数据模块->qry主数据.SetSQL(QStringLiteral("DELETE FROM \"用户\" WHERE \"用户名\" = '会计'"));
    主数据模块->qry主数据.ExecSQL();

    // and closes the month, reopens it, and sets the opening balance
    SaveClosedThrough(connection, QDate(2009, 12, 31));
    QCOMPARE(ReadBookSettings(connection).结账日期, QDate(2009, 12, 31));
    const QString nets = m_db->Scalar(QStringLiteral("SELECT \"结账余额\" FROM \"帐套设置\"")).toString();
    const QString stored =
        m_db->Scalar(QStringLiteral("SELECT SUM(COALESCE(\"收入\", 0) - COALESCE(\"支出\", 0)) "
                                    "FROM \"资金流水账\""))
            .toString();
    QCOMPARE(nets, stored);
    SaveClosedThrough(connection, QDate());
    SaveOpeningBalance(connection, QDate(2009, 1, 1), QStringLiteral("12.50"));
    QCOMPARE(ReadBookSettings(connection).期初余额, QStringLiteral("12.50"));

    // and backs up and restores with the owner's login, given for that run only
    QStringList asked;
    const TOwnerPasswordAsker previousAsker = SetOwnerPasswordAsker([&](QWidget*, const QString& owner) {
        asked << owner;
        return server->UserPassword();
    });
    const auto restoreAsker = qScopeGuard([&] { SetOwnerPasswordAsker(previousAsker); });
    m_window->act备份数据->trigger();
    QCOMPARE(asked, QStringList{server->UserName()});
    const QString backupFolder = QFileInfo(m_db->Path()).path() + QStringLiteral("/Backup");
    const QStringList backups = QDir(backupFolder).entryList({QStringLiteral("VEDOD-*.fbk")});
    QCOMPARE(backups.size(), 1);
    QVERIFY2(m_messages->Last().startsWith(QStringLiteral("备份完成。")), qPrintable(m_messages->Last()));
    m_db->Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('王五')"));

    const TBackupFileChooser previousChooser = SetBackupFileChooser(
        [&](QWidget*, const QString&) { return backupFolder + QLatin1Char('/') + backups[0]; });
    const auto restoreChooser = qScopeGuard([&] { SetBackupFileChooser(previousChooser); });
    m_messages->Clear();
    m_messages->answers.enqueue(true);
    bool loginShown = false;
    answerLoginWhenItComes(&loginShown);
    m_window->act恢复数据->trigger();
    QVERIFY(loginShown);
    QCOMPARE(asked.size(), 2);
    QVERIFY2(m_messages->Last().startsWith(QStringLiteral("数据已恢复。")), qPrintable(m_messages->Last()));
    QCOMPARE(m_db->Count(QStringLiteral("员工信息")), 0);
    QCOMPARE(m_db->Count(QStringLiteral("资金流水账")), 1);

    // THEN the log has all of it under the seat's login, and the seat never held the owner's
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT LIST(DISTINCT \"数据库用户\") FROM \"操作日志\" WHERE "
                                         "\"操作\" IN ('添加', '修改', '删除', '结账', '反结账')"))
                 .toString(),
             login.user);
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM \"操作日志\" WHERE \"操作\" = '恢复' AND "
                                         "\"数据库用户\" = '%1'")
                              .arg(login.user))
                 .toInt(),
             1);
    QVERIFY(TInstallSettings::Read(m_seats.filePath(QStringLiteral("seat%1/Vuzur.ini").arg(m_seatNumber)))
                .password != server->UserPassword());
}

void TestSeatLogins::aPlainSeatCannotCloseAMonth()
{
    const TInstallSettings login = seat(QStringLiteral("KASSE"));
    T主数据模块 books(nullptr, login);
    const QStringList before = fingerprint(m_db->Settings());
    const QString message =
        testlib::Raised([&] { SaveClosedThrough(books.ConnectionName(), QDate(2009, 1, 31)); });
    QVERIFY2(message.startsWith(QStringLiteral("无法保存帐套设置。")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("只能在管理员的座位（角色 VUZUR_ADMIN）上进行")),
             qPrintable(message));
    QCOMPARE(fingerprint(m_db->Settings()), before);
    // Its daily work goes on.
    T资金流水帐模块 journal(nullptr);
    serverclients::Fill(journal, serverclients::Entry(1, 1));
    journal.AddData();
    QCOMPARE(m_db->Count(QStringLiteral("资金流水账")), 1);
}

// GIVEN an administrator's seat WHEN it changes the unit's name and the receipts'
// prefixes THEN the log has each of them, old and new, a line break in a name kept as \n.
void TestSeatLogins::theSettingsLogNamesEveryField()
{
    const TInstallSettings login = seat(QStringLiteral("CHEF"), true);
    T主数据模块 books(nullptr, login);
    TBookSettings settings = ReadBookSettings(books.ConnectionName());
    settings.单位名称 = QStringLiteral("青枫\n公司");
    settings.收款编号前缀 = QStringLiteral("SQ");
    settings.付款编号前缀 = QStringLiteral("FQ");
    SaveBookSettings(books.ConnectionName(), settings);
    QCOMPARE(ReadBookSettings(books.ConnectionName()).单位名称, settings.单位名称);
    const QString newValues =
        m_db->Scalar(QStringLiteral("SELECT \"新值\" FROM \"操作日志\" WHERE \"表名\" = '帐套设置' AND "
                                    "\"数据库用户\" = '%1' ORDER BY \"索引\" DESC ROWS 1")
                         .arg(login.user))
            .toString();
    const QString oldValues =
        m_db->Scalar(QStringLiteral("SELECT \"旧值\" FROM \"操作日志\" WHERE \"表名\" = '帐套设置' AND "
                                    "\"数据库用户\" = '%1' ORDER BY \"索引\" DESC ROWS 1")
                         .arg(login.user))
            .toString();
    QCOMPARE(newValues.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("单位名称=青枫\\n公司"), QStringLiteral("收款编号前缀=SQ"),
                          QStringLiteral("付款编号前缀=FQ")}));
    QCOMPARE(oldValues.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("单位名称"), QStringLiteral("收款编号前缀=SK"),
                          QStringLiteral("付款编号前缀=FK")}));
}

void TestSeatLogins::twoSeatsAreToldApartInTheLog()
{
    // GIVEN two seats, the second naming the first's user for its session
    const TInstallSettings front = seat(QStringLiteral("KASSE1"));
    const TInstallSettings back = seat(QStringLiteral("KASSE2"));
    {
        T主数据模块 books(nullptr, front);
        SetSessionUser(books.ConnectionName(), QStringLiteral("出纳"));
        T资金流水帐模块 journal(nullptr);
        serverclients::Fill(journal, serverclients::Entry(1, 1));
        journal.AddData();
        SetSessionUser(books.ConnectionName(), QString());
    }
    onConnection(back, [](QSqlDatabase& db) {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
            "SELECT RDB$SET_CONTEXT('USER_SESSION', 'VUZUR_USER', '出纳') FROM RDB$DATABASE")));
        QVERIFY(q.next());
        QVERIFY2(q.exec(QStringLiteral(
                     "INSERT INTO \"资金流水账\" (\"日期\", \"收入\") VALUES ('2009-03-01', 7)")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("EXECUTE PROCEDURE \"记录事件\"('登录', '用户', '出纳', NULL)")));
    });

    // WHEN the log viewer lists it
    {
        T主数据模块 books(nullptr, front);
        T操作日志框架 frame;
        frame.resize(1100, 400);
        frame.show();
        const vesk::TVeskDataSet& data = *frame.Log->ds数据;
        // THEN both rows say 出纳, and the login tells the seats apart
        QCOMPARE(column(data, QStringLiteral("用户")),
                 (QStringList{QStringLiteral("出纳"), QStringLiteral("出纳"), QStringLiteral("出纳")}));
        QCOMPARE(column(data, QStringLiteral("数据库用户")), (QStringList{back.user, back.user, front.user}));
        QCOMPARE(column(data, QStringLiteral("操作")),
                 (QStringList{QStringLiteral("登录"), QStringLiteral("添加"), QStringLiteral("添加")}));
        QCOMPARE(frame.grd数据->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("数据库登录"));
        QCOMPARE(testlib::ColumnTexts(frame.grd数据->model(), 2),
                 (QStringList{back.user, back.user, front.user}));
    }
}

// The statement's lines, the matches and the remembered columns are a plain seat's daily
// work; the guard of a matched entry holds on its login as on the owner's.
void TestSeatLogins::aPlainSeatImportsAndMatchesAStatement()
{
    // GIVEN a bank account with two entries, made by the owner, and a plain seat
    m_db->Exec(QStringLiteral("INSERT INTO \"账户\" (\"名称\", \"类型\", \"期初余额\", \"建账日期\") "
                              "VALUES ('工行', '银行存款', 0, '2026-01-01')"));
    const qint64 bank = m_db->Scalar(QStringLiteral("SELECT MAX(\"索引\") FROM \"账户\"")).toLongLong();
    for (const QString& values :
         {QStringLiteral("'2026-12-02', 100, 0, '1'"), QStringLiteral("'2026-12-03', 0, 30, '0'")})
        m_db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", "
                                  "\"账户索引\") VALUES (%1, %2)")
                       .arg(values)
                       .arg(bank));
    m_db->Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('工行')"));
    const TInstallSettings login = seat(QStringLiteral("KASSE"));
    T主数据模块 books(nullptr, login);

    // WHEN it imports a statement, matches it, makes an entry of the fee and keeps its columns
    const TImportSheet sheet = ReadCsv("交易日期,收入金额,支出金额,对方户名,摘要,流水号,余额\n"
                                       "2026-12-01,100.00,,甲,货款,A1,100\n"
                                       "2026-12-03,,30.00,乙,付款,A2,70\n"
                                       "2026-12-05,,2.00,,手续费,A3,68\n");
    const TColumnMapping mapping = GuessColumnMapping(sheet, StatementFields());
    const TStatementStored stored =
        reconcile::StoreStatement(bank, QStringLiteral("对账单.csv"), ReadStatementLines(sheet, mapping));
    QCOMPARE(stored.added, 3);
    QCOMPARE(reconcile::AutoMatchPeriod(bank, QDate(2026, 12, 1), QDate(2026, 12, 31), 3), 2);
    const QVector<T对账单行> lines = reconcile::Lines(bank, QDate(2026, 12, 1), QDate(2026, 12, 31));
    QCOMPARE(lines.size(), 3);
    // the fee through the window: the entry dialog filled in from the line, saved
    T银行对账窗口 window;
    window.dtp从->setDate(QDate(2026, 12, 1));
    window.dtp至->setDate(QDate(2026, 12, 31));
    window.Query();
    window.grd对账单->setCurrentIndex(window.grd对账单->model()->index(2, 0));
    testlib::OnNextModal([](QWidget* modal) {
        auto* entry = qobject_cast<T资金流水账编辑窗口*>(modal);
        QVERIFY(entry);
        entry->btn确定->click();
        if (entry->isVisible())
            entry->reject();
    });
    window.btn生成帐目->click();
    QVERIFY2(m_messages->Texts().isEmpty(), qPrintable(m_messages->Texts().join('|')));
    const qint64 fee =
        m_db->Scalar(QStringLiteral("SELECT \"索引\" FROM \"资金流水账\" WHERE \"日期\" = '2026-12-05'"))
            .toLongLong();
    reconcile::Unmatch(lines[1].索引);
    reconcile::SaveMapping(bank, StatementMappingKind, MappingText(sheet, mapping));

    // THEN all of it is stored and logged under the seat's login
    QCOMPARE(m_db->Count(QStringLiteral("对账单")), 3);
    QCOMPARE(m_db->Count(QStringLiteral("对账记录")), 2);
    QCOMPARE(m_db->Count(QStringLiteral("导入列设置")), 1);
    QCOMPARE(
        m_db->Scalar(QStringLiteral("SELECT LIST(\"操作\" || '/' || \"数据库用户\", ' ') FROM "
                                    "(SELECT \"操作\", \"数据库用户\" FROM \"操作日志\" WHERE \"操作\" IN "
                                    "('导入', '对账', '取消对账') ORDER BY \"索引\")"))
            .toString(),
        QStringLiteral("导入/%1 对账/%1 对账/%1 对账/%1 取消对账/%1").arg(login.user));
    // and the fee's entry, matched, is held against the seat's own plain client
    QString refused;
    onConnection(login, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        QVERIFY(db.transaction());
        if (q.exec(QStringLiteral("UPDATE \"资金流水账\" SET \"支出\" = 3 WHERE \"索引\" = %1").arg(fee)) &&
            db.commit())
            return;
        refused = q.lastError().text();
        db.rollback();
    });
    QVERIFY2(refused.contains(QStringLiteral("已对账")), qPrintable(refused));
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT CAST(\"支出\" AS VARCHAR(32)) FROM \"资金流水账\" WHERE "
                                         "\"索引\" = %1")
                              .arg(fee))
                 .toString(),
             QStringLiteral("2.00"));
    // while the entry unmatched again takes the change
    onConnection(login, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        QVERIFY2(
            q.exec(QStringLiteral("UPDATE \"资金流水账\" SET \"支出\" = 31 WHERE \"日期\" = '2026-12-03'")),
            qPrintable(q.lastError().text()));
    });
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT CAST(\"支出\" AS VARCHAR(32)) FROM \"资金流水账\" WHERE "
                                         "\"日期\" = '2026-12-03'"))
                 .toString(),
             QStringLiteral("31.00"));
}

void TestSeatLogins::aSeatOpeningBooksThatNeedAnUpgradeChangesNothing()
{
    // GIVEN books one version behind the program, as the owner left them
    m_db->Exec(QStringLiteral("UPDATE \"帐套设置\" SET \"版本\" = %1").arg(NewestSchemaVersion() - 1));
    const TInstallSettings login = seat(QStringLiteral("KASSE"));
    const QStringList before = fingerprint(m_db->Settings());
    int backups = 0;
    const TUpgradeBackup previous = SetUpgradeBackup([&](const QString&) {
        ++backups;
        return QStringLiteral("backup.fbk");
    });
    const auto restore = qScopeGuard([&] { SetUpgradeBackup(previous); });

    // WHEN a seat opens them
    const QString message = testlib::Raised([&] { T主数据模块 books(nullptr, login); });

    // THEN it is told who can upgrade, and nothing changed, not even a backup was made
    QVERIFY2(message.contains(QStringLiteral("升级只能用帐簿数据库所有者的登录进行")), qPrintable(message));
    QVERIFY2(message.contains(login.user), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("setup.sh share upgrade")), qPrintable(message));
    QCOMPARE(backups, 0);
    QCOMPARE(fingerprint(m_db->Settings()), before);
}

// GIVEN books whose past months are summed, for the account, per partner and per text
// of the statistics, with a month marked as changed WHEN a seat's login writes the sums
// or their marks itself,
// with a plain SQL client THEN the server refuses it and the sums stay as they were:
// a seat can neither make a balance wrong nor drop the mark that keeps a stale month out.
void TestSeatLogins::aSeatOnlyReadsTheMonthlySums_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("a month's sums changed")
        << QStringLiteral("UPDATE \"月度合计\" SET \"收入\" = \"收入\" + 1000");
    QTest::newRow("a month's sums deleted") << QStringLiteral("DELETE FROM \"月度合计\"");
    QTest::newRow("a month's sums made up")
        << QStringLiteral("INSERT INTO \"月度合计\" (\"账户索引\", \"月份\", \"收入\", \"支出\", \"笔数\") "
                          "VALUES (1, '2009-01-01', 5000, 0, 1)");
    QTest::newRow("a mark deleted") << QStringLiteral("DELETE FROM \"月度合计变动\"");
    QTest::newRow("a mark added") << QStringLiteral(
        "INSERT INTO \"月度合计变动\" (\"账户索引\", \"月份\") VALUES (1, '2009-02-01')");
    QTest::newRow("a partner's sums changed")
        << QStringLiteral("UPDATE \"往来单位月度合计\" SET \"支出\" = 0");
    QTest::newRow("a partner's sums deleted") << QStringLiteral("DELETE FROM \"往来单位月度合计\"");
    QTest::newRow("a text's sums changed") << QStringLiteral(
        "UPDATE \"统计月度合计\" SET \"收入\" = \"收入\" + 1000 WHERE \"分组\" = '往来单位'");
    QTest::newRow("a text's sums renamed")
        << QStringLiteral("UPDATE \"统计月度合计\" SET \"名称\" = '乙公司'");
    QTest::newRow("a text's sums deleted") << QStringLiteral("DELETE FROM \"统计月度合计\"");
    QTest::newRow("a text's sums made up")
        << QStringLiteral("INSERT INTO \"统计月度合计\" (\"账户索引\", \"月份\", \"分组\", \"收支类别\", "
                          "\"名称\", \"收入\", \"支出\", \"笔数\") VALUES (1, '2009-01-01', '款项用途', '1', "
                          "'货款', 5000, 0, 1)");
}

void TestSeatLogins::aSeatOnlyReadsTheMonthlySums()
{
    QFETCH(QString, sql);
    m_db->Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('甲公司')"));
    const qint64 partner =
        m_db->Scalar(QStringLiteral("SELECT MAX(\"索引\") FROM \"往来单位\"")).toLongLong();
    for (const QString& day :
         {QStringLiteral("2009-01-05"), QStringLiteral("2009-01-20"), QStringLiteral("2009-02-03")})
        m_db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", "
                                  "\"往来单位\", \"往来单位索引\") VALUES ('%1', 12.5, 0, '1', '甲公司', %2)")
                       .arg(day)
                       .arg(partner));
    T资金流水帐模块::FillMonthSums(m_db->Module()->ConnectionName());
    m_db->Exec(QStringLiteral("UPDATE \"资金流水账\" SET \"收入\" = 13 WHERE \"日期\" = '2009-02-03'"));
    const QStringList before = monthlySums(*m_db);
    QVERIFY(before.contains(QStringLiteral("1|2009-01-01|25.00|0.00|2")));
    QVERIFY(before.contains(QStringLiteral("mark 1|2009-02-01")));
    QVERIFY(before.contains(QStringLiteral("partner 1|2009-01-01|%1|25.00|0.00|2").arg(partner)));
    QVERIFY(before.contains(QStringLiteral("text 1|2009-01-01|往来单位|1|甲公司|25.00|0.00|2")));

    const TInstallSettings login = seat(QStringLiteral("KASSE"));
    onConnection(login, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"月度合计\"")) && q.next(),
                 qPrintable(q.lastError().text()));
        // and the statistics through the books' procedure: January from its sums, February
        // (marked) from its entries
        QVERIFY2(q.exec(QStringLiteral("SELECT SUM(\"收入\") FROM \"统计合计\"('往来单位', '2009-01-01', "
                                       "'2009-02-28', '1', 0)")) &&
                     q.next(),
                 qPrintable(q.lastError().text()));
        QCOMPARE(q.value(0).toString(), QStringLiteral("38"));
        QVERIFY(!q.exec(sql));
        QVERIFY2(q.lastError().text().contains(QStringLiteral("no permission")),
                 qPrintable(q.lastError().text()));
    });
    QCOMPARE(monthlySums(*m_db), before);
}

// GIVEN a seat's login WHEN it changes an entry of a past month and fills the sums
// through the books' procedure THEN its change marked the month, and the fill worked the
// month out again for the account and the partner, as the entries say.
void TestSeatLogins::aSeatsChangeMarksItsMonthAndItsFillSumsItAgain()
{
    m_db->Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('乙公司')"));
    const qint64 partner =
        m_db->Scalar(QStringLiteral("SELECT MAX(\"索引\") FROM \"往来单位\"")).toLongLong();
    m_db->Exec(
        QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", "
                       "\"往来单位\", \"往来单位索引\") VALUES ('2009-03-10', 0, 40, '0', '乙公司', %1)")
            .arg(partner));
    T资金流水帐模块::FillMonthSums(m_db->Module()->ConnectionName());
    const TInstallSettings login = seat(QStringLiteral("KASSE"));
    T主数据模块 books(nullptr, login);
    {
        QSqlQuery q(books.db数据库());
        QVERIFY2(
            q.exec(QStringLiteral(
                       "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", "
                       "\"往来单位\", \"往来单位索引\") VALUES ('2009-03-25', 0, 2.5, '0', '乙公司', %1)")
                       .arg(partner)),
            qPrintable(q.lastError().text()));
    }
    QVERIFY(monthlySums(*m_db).contains(QStringLiteral("mark 1|2009-03-01")));
    T资金流水帐模块::FillMonthSums(books.ConnectionName());
    const QStringList after = monthlySums(*m_db);
    QVERIFY2(after.contains(QStringLiteral("1|2009-03-01|0.00|42.50|2")), qPrintable(after.join('\n')));
    QVERIFY2(after.contains(QStringLiteral("partner 1|2009-03-01|%1|0.00|42.50|2").arg(partner)),
             qPrintable(after.join('\n')));
    QVERIFY(!after.join('\n').contains(QStringLiteral("mark ")));
}

VUZUR_TEST_MAIN(TestSeatLogins)
#include "tst_seatlogins.moc"
