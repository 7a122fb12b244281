// Backup and restore of books on a private server, through the service and through the
// main window's menu. The server runs as the current user on this machine, so the test
// can look at the files it writes on its side.
#include "app/Backupfrm.h"
#include "app/Mainfrm.h"
#include "data/Backup.h"
#include "tests/app/Testframes.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"
#include "users/Loginfrm.h"
#include "users/Userdm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <memory>

namespace {

const QStringList tables = {QStringLiteral("资金流水账"), QStringLiteral("往来单位"),
                            QStringLiteral("员工信息"), QStringLiteral("用户")};

int connections = 0;

// Runs fn on a connection of its own to file on server, as user.
template <typename Fn>
void onConnection(const testlib::TPrivateServer& server, const QString& file, const QString& user,
                  const QString& password, Fn fn)
{
    const QString name = QStringLiteral("serverbackup-%1").arg(++connections);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(server.Port());
        db.setDatabaseName(file);
        db.setUserName(user);
        db.setPassword(password);
        if (!db.open())
            qFatal("cannot open %s: %s", qPrintable(file), qPrintable(db.lastError().text()));
        fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Every column of every row of the four tables, in key order, as exact text.
// Every row of every table, but the log's rows of the sessions and the book events
// the steps of these tests write themselves (logging in and out, the restore).
QStringList dump(const testlib::TPrivateServer& server, const QString& file)
{
    QStringList rows;
    onConnection(server, file, server.UserName(), server.UserPassword(),
                 [&](QSqlDatabase& db) { rows = testlib::DumpBookTables(db); });
    // The fourth column is 操作 (the driver spells non-ASCII column names wrongly).
    static const QRegularExpression event(
        QStringLiteral("^操作日志\\|[^|]*\\|[^|]*\\|[^|]*\\|[^=]*=(登录|注销|备份|恢复)\\|"));
    rows.removeIf([](const QString& row) { return event.match(row).hasMatch(); });
    return rows;
}

void seed(const testlib::TServerDatabase& db)
{
    db.Exec(QStringLiteral(
        "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", "
        "\"备注\", \"收据编号\", \"经手人\", \"往来单位索引\") VALUES ('2026-12-01', '1234567.89', '0', '1', "
        "'青枫公司', '货款', '含''引号', 'R-1', '张三', 1)"));
    db.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"支出\", \"收支类别\") VALUES "
                           "('2026-12-02', '0.01', '0')"));
    db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\", \"收入累计\", \"联系电话\") VALUES "
                           "('青枫公司', '1.5', '010-1234')"));
    db.Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\", \"性别\") VALUES ('张三', '男')"));
    db.Exec(QStringLiteral("INSERT INTO \"用户\" (\"用户名\", \"密码\", \"允许浏览\", \"创建日期\") VALUES "
                           "('会计', 'abc', '1', '2020-02-29')"));
}

void changeEverything(const testlib::TServerDatabase& db)
{
    db.Exec(QStringLiteral("DELETE FROM \"资金流水账\" WHERE \"收入\" = '1234567.89'"));
    db.Exec(QStringLiteral("UPDATE \"往来单位\" SET \"备注\" = '改过'"));
    db.Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('王五')"));
    db.Exec(QStringLiteral("DELETE FROM \"用户\" WHERE \"用户名\" = '会计'"));
    db.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\") VALUES ('2027-01-01', '9')"));
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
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

class TestServerBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void backupFromTheMenuLandsOnTheServer();
    void backupIntoAMissingServerFolderSaysWhere();
    void backupWhileAnotherSeatInserts();
    void restoreFromTheMenuBringsBackEveryRow();
    void restoreIsRefusedWhileAnotherSeatIsAttached_data();
    void restoreIsRefusedWhileAnotherSeatIsAttached();
    void aBackupBrokenBeforeTheReplacePutsTheBooksBack();
    void badBackupChangesNothing_data();
    void badBackupChangesNothing();
    void aUserWithoutTheServiceRightsIsTold_data();
    void aUserWithoutTheServiceRightsIsTold();
    void automaticBackupsRotateOnTheSameHost();
    void aServerFolderElsewhereIsTypedIn();
    void theChooserIsOfferedAFolderThatIsThere_data();
    void theChooserIsOfferedAFolderThatIsThere();
    void cancelLeavesNoFileOnTheServer_data();
    void cancelLeavesNoFileOnTheServer();

private:
    void showLoggedIn() { showLoggedIn(m_db->Settings()); }
    void showLoggedIn(const TInstallSettings& settings);
    void grantCreateDatabase(bool grant);
    QString backupFolder() const { return QFileInfo(m_db->Path()).path() + QStringLiteral("/Backup"); }
    // Every file of the server's data folder and its backup folder.
    QStringList serverFiles() const
    {
        QStringList files = filesIn(server->DataFolder());
        for (const QString& name : filesIn(backupFolder()))
            files << QStringLiteral("Backup/") + name;
        return files;
    }

    std::unique_ptr<testlib::TPrivateServer> server;
    std::unique_ptr<testlib::TServerDatabase> m_db;
    std::unique_ptr<testlib::MessageRecorder> m_messages;
    std::unique_ptr<TViewLog> m_views;
    std::unique_ptr<TViewOverride> m_override;
    std::unique_ptr<T主窗口> m_window;
    QString m_choice;
    QStringList m_chosen;
    TBackupFileChooser m_previousChooser;
    QTemporaryDir m_state;
};

void TestServerBackup::initTestCase()
{
    server = std::make_unique<testlib::TPrivateServer>();
    // A restore first makes a new database on the server, which takes this right.
    grantCreateDatabase(true);
}

void TestServerBackup::grantCreateDatabase(bool grant)
{
    const QString path = server->NewDatabase();
    onConnection(*server, path, QStringLiteral("SYSDBA"), server->SysdbaPassword(), [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("%1 CREATE DATABASE %2 USER %3")
                            .arg(grant ? QStringLiteral("GRANT") : QStringLiteral("REVOKE"),
                                 grant ? QStringLiteral("TO") : QStringLiteral("FROM"), server->UserName())),
                 qPrintable(q.lastError().text()));
    });
    QFile::remove(path);
}

void TestServerBackup::cleanupTestCase()
{
    server.reset();
}

void TestServerBackup::init()
{
    m_db = std::make_unique<testlib::TServerDatabase>(*server);
    // The server writes into a folder that is there; making it is the administrator's.
    QVERIFY(QDir().mkpath(backupFolder()));
    用户模块 = new T用户模块;
    m_messages = std::make_unique<testlib::MessageRecorder>();
    m_views = std::make_unique<TViewLog>();
    m_override = std::make_unique<TViewOverride>(m_views->Factories());
    m_choice.clear();
    m_chosen.clear();
    m_previousChooser = SetBackupFileChooser([this](QWidget*, const QString& folder) {
        m_chosen << folder;
        return m_choice;
    });
    TBackupService::SetStateFile(
        m_state.filePath(QStringLiteral("state-%1.ini").arg(QTest::currentTestFunction())));
}

void TestServerBackup::cleanup()
{
    m_window.reset();
    SetBackupFileChooser(m_previousChooser);
    m_override.reset();
    m_views.reset();
    m_messages.reset();
    delete 用户模块;
    用户模块 = nullptr;
    QDir(backupFolder()).removeRecursively();
    m_db.reset();
}

void TestServerBackup::showLoggedIn(const TInstallSettings& given)
{
    // The day's automatic backup after the login is tested on its own; here its file
    // would mix with the ones the menu makes.
    TInstallSettings settings = given;
    settings.backupAuto = false;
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

void TestServerBackup::backupFromTheMenuLandsOnTheServer()
{
    seed(*m_db);
    showLoggedIn();
    m_window->act备份数据->trigger();

    const QStringList backups = filesIn(backupFolder());
    QCOMPARE(backups.size(), 1);
    QVERIFY(backups[0].startsWith(QStringLiteral("VEDOD-")) && backups[0].endsWith(QStringLiteral(".fbk")));
    QCOMPARE(m_messages->messages.size(), 1);
    const QString backup = backupFolder() + QLatin1Char('/') + backups[0];
    QCOMPARE(m_messages->Last(),
             QStringLiteral("备份完成。\n备份文件在数据库服务器上：%1\n大小：%2")
                 .arg(backup, QLocale::system().formattedDataSize(QFileInfo(backup).size())));
    QVERIFY(!m_window->NeedLogin);
    // It is a real backup of these books: it restores, validates and holds their rows.
    TBackupService service(m_db->Settings());
    const TBackupService::TPreparedRestore prepared = service.PrepareRestore(backup);
    QCOMPARE(prepared.counts.value(QStringLiteral("资金流水账")), 2);
    QCOMPARE(prepared.counts.value(QStringLiteral("员工信息")), 1);
    QCOMPARE(QFileInfo(prepared.restoredFile).path(), server->DataFolder());
    service.DiscardRestore(prepared);
    QVERIFY(!QFileInfo::exists(prepared.restoredFile));
}

void TestServerBackup::backupIntoAMissingServerFolderSaysWhere()
{
    TInstallSettings settings = m_db->Settings();
    settings.backupFolder = QStringLiteral("nirgends");
    TBackupService service(settings);
    const QString message =
        testlib::Raised([&] { service.Backup(service.DefaultFileName(TBackupService::TKind::Manual)); });
    QVERIFY2(message.startsWith(
                 QStringLiteral("备份失败。\n备份文件写在数据库服务器上：服务器上的文件夹 %1/nirgends "
                                "必须已存在")
                     .arg(server->DataFolder())),
             qPrintable(message));
    QVERIFY(!QFileInfo::exists(server->DataFolder() + QStringLiteral("/nirgends")));
}

void TestServerBackup::backupWhileAnotherSeatInserts()
{
    seed(*m_db);
    for (int i = 0; i < 50; ++i)
        m_db->Exec(
            QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\") VALUES ('2026-12-03', '%1')")
                .arg(i));
    const int countBefore = m_db->Count(QStringLiteral("资金流水账"));
    int inserted = 0;
    TBackupService service(m_db->Settings());
    QString backup;
    onConnection(
        *server, m_db->Path(), server->UserName(), server->UserPassword(), [&](QSqlDatabase& second) {
            // Every line the service reports, the second seat commits another entry.
            backup = service.Backup(
                service.DefaultFileName(TBackupService::TKind::Manual), [&](int, const QString&) {
                    second.transaction();
                    QSqlQuery q(second);
                    if (q.exec(QStringLiteral(
                            "INSERT INTO \"资金流水账\" (\"日期\", \"收入\") VALUES ('2026-12-04', '1')")))
                        ++inserted;
                    return second.commit();
                });
        });
    QVERIFY(inserted > 5);
    QCOMPARE(QFileInfo(backup).path(), backupFolder());
    QVERIFY(QFileInfo(backup).size() > 0);
    const TBackupService::TPreparedRestore prepared = service.PrepareRestore(backup);
    const qlonglong restored = prepared.counts.value(QStringLiteral("资金流水账"));
    QVERIFY(restored >= countBefore);
    QVERIFY(restored <= countBefore + inserted);
    service.DiscardRestore(prepared);
    QCOMPARE(m_db->Count(QStringLiteral("资金流水账")), countBefore + inserted);
}

void TestServerBackup::restoreFromTheMenuBringsBackEveryRow()
{
    // GIVEN a backup on the server, and changes in all four tables after it
    seed(*m_db);
    const QStringList before = dump(*server, m_db->Path());
    TBackupService service(m_db->Settings());
    m_choice = service.Backup(
        service.DefaultFileName(TBackupService::TKind::Manual, QDateTime(QDate(2026, 12, 20), QTime(8, 30))));
    changeEverything(*m_db);
    const QStringList changed = dump(*server, m_db->Path());
    QVERIFY(changed != before);
    showLoggedIn();

    // WHEN the user restores it from the menu and says yes
    m_messages->answers.enqueue(true);
    bool loginShown = false;
    answerLoginWhenItComes(&loginShown);
    m_window->act恢复数据->trigger();
    QVERIFY(loginShown);

    // THEN it asked once, with the backup's time and entries; every row is the backup's
    QCOMPARE(m_chosen, QStringList{service.Folder()});
    QVERIFY(m_messages->messages.size() >= 2);
    QCOMPARE(m_messages->messages[0].kind, vesk::MessageKind::Ask);
    const QString question = m_messages->messages[0].text;
    QVERIFY2(question.contains(QStringLiteral("2026-12-20 08:30:00")), qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("2 条流水帐")), qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("VEDOD-恢复前-….fbk")), qPrintable(question));
    const QString done = m_messages->messages[1].text;
    QVERIFY2(done.startsWith(QStringLiteral("数据已恢复。")), qPrintable(done));
    QCOMPARE(dump(*server, m_db->Path()), before);

    // AND the replaced books are kept as a backup on the server, which holds them
    const QStringList kept = QDir(backupFolder()).entryList({QStringLiteral("VEDOD-恢复前-*.fbk")});
    QCOMPARE(kept.size(), 1);
    QVERIFY2(done.contains(backupFolder() + QLatin1Char('/') + kept[0]), qPrintable(done));
    const TBackupService::TPreparedRestore old = service.PrepareRestore(backupFolder() + '/' + kept[0]);
    QCOMPARE(old.counts.value(QStringLiteral("员工信息")), 2);
    service.DiscardRestore(old);
    // No restored copy is left beside the books, and the user works on.
    QCOMPARE(filesIn(server->DataFolder()), QStringList{QFileInfo(m_db->Path()).fileName()});
    QTRY_VERIFY(!m_window->NeedLogin);
    QVERIFY(m_window->JournalFrame);
}

void TestServerBackup::restoreIsRefusedWhileAnotherSeatIsAttached_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("menu, before the question") << "menu";
    QTest::newRow("service, at the replace") << "complete";
    // A seat that came after the check: the engine itself refuses to replace the books.
    QTest::newRow("engine, replacing the books") << "engine";
}

void TestServerBackup::restoreIsRefusedWhileAnotherSeatIsAttached()
{
    QFETCH(QString, where);
    seed(*m_db);
    TBackupService service(m_db->Settings());
    m_choice = service.Backup(service.DefaultFileName(TBackupService::TKind::Manual));
    changeEverything(*m_db);
    const QStringList changed = dump(*server, m_db->Path());
    const QStringList filesBefore = serverFiles();

    onConnection(*server, m_db->Path(), server->UserName(), server->UserPassword(), [&](QSqlDatabase& other) {
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"员工信息\"")));
        if (where == QLatin1String("menu")) {
            showLoggedIn();
            m_messages->answers.enqueue(true);
            m_window->act恢复数据->trigger();
            QCOMPARE(m_messages->messages.size(), 1); // no question
            QVERIFY2(m_messages->Last().startsWith(QStringLiteral("还有 1 个其他连接")),
                     qPrintable(m_messages->Last()));
            QVERIFY(m_messages->Last().endsWith(QStringLiteral("帐簿未改变。")));
            QVERIFY(!m_window->NeedLogin);
        } else if (where == QLatin1String("engine")) {
            m_db->Module()->Close();
            const QString message =
                testlib::Raised([&] { service.Restore(m_choice, m_db->Path(), {}, true); });
            // The words the replace reads as a seat still attached.
            QVERIFY2(message.contains(QStringLiteral("in use")), qPrintable(message));
        } else {
            const TBackupService::TPreparedRestore prepared = service.PrepareRestore(m_choice);
            m_db->Module()->Close();
            const QString message = testlib::Raised([&] { service.CompleteRestore(prepared); });
            QVERIFY2(message.startsWith(QStringLiteral("还有 1 个其他连接")), qPrintable(message));
            QVERIFY(message.endsWith(QStringLiteral("帐簿未改变。")));
            service.DiscardRestore(prepared);
        }
    });
    QCOMPARE(dump(*server, m_db->Path()), changed);
    QCOMPARE(serverFiles(), filesBefore);
}

void TestServerBackup::aBackupBrokenBeforeTheReplacePutsTheBooksBack()
{
    // GIVEN a checked restore whose backup is cut short on the server before it replaces
    seed(*m_db);
    TBackupService service(m_db->Settings());
    const QString backup = service.Backup(service.DefaultFileName(TBackupService::TKind::Manual));
    changeEverything(*m_db);
    const QStringList changed = dump(*server, m_db->Path());
    const TBackupService::TPreparedRestore prepared = service.PrepareRestore(backup);
    QFile file(backup);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(file.size() / 2));
    file.close();
    m_db->Module()->Close();

    // WHEN the restore is completed
    const QString message = testlib::Raised([&] { service.CompleteRestore(prepared); });

    // THEN it says so and the books are as they were, from the backup just kept
    QVERIFY2(message.startsWith(
                 QStringLiteral("无法在服务器上替换帐簿，已从 %1/VEDOD-恢复前-").arg(backupFolder())),
             qPrintable(message));
    QCOMPARE(dump(*server, m_db->Path()), changed);
    service.DiscardRestore(prepared);
    QCOMPARE(filesIn(server->DataFolder()), QStringList{QFileInfo(m_db->Path()).fileName()});
}

void TestServerBackup::badBackupChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("text file") << "text";
    QTest::newRow("missing") << "missing";
}

void TestServerBackup::badBackupChangesNothing()
{
    QFETCH(QString, kind);
    seed(*m_db);
    TBackupService service(m_db->Settings());
    const QString good = service.Backup(service.DefaultFileName(TBackupService::TKind::Manual));
    QFile file(good);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    if (kind == QLatin1String("truncated"))
        content.truncate(content.size() / 2);
    else
        content = "这不是备份文件。\n";
    m_choice = backupFolder() + QStringLiteral("/bad.fbk");
    if (kind != QLatin1String("missing")) {
        QFile bad(m_choice);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(content);
    }
    const QStringList rows = dump(*server, m_db->Path());
    const QStringList filesBefore = serverFiles();
    showLoggedIn();

    m_window->act恢复数据->trigger();

    QCOMPARE(m_messages->messages.size(), 1);
    QVERIFY2(m_messages->Last().startsWith(QStringLiteral("无法恢复备份文件 bad.fbk")),
             qPrintable(m_messages->Last()));
    QVERIFY(m_messages->Last().endsWith(QStringLiteral("帐簿未改变。")));
    QCOMPARE(dump(*server, m_db->Path()), rows);
    QCOMPARE(serverFiles(), filesBefore);
    QVERIFY(!m_window->NeedLogin);
}

void TestServerBackup::aUserWithoutTheServiceRightsIsTold_data()
{
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("said");
    const QString notOwner = QStringLiteral("数据库用户 KASSIERER 不是帐簿数据库的所有者");
    QTest::newRow("another user backs up") << false << false << notOwner;
    QTest::newRow("another user restores") << false << true << notOwner;
    QTest::newRow("the owner may not make databases")
        << true << true
        << QStringLiteral("数据库用户 %1 没有在服务器上新建数据库的权限").arg(server->UserName());
}

void TestServerBackup::aUserWithoutTheServiceRightsIsTold()
{
    QFETCH(bool, owner);
    QFETCH(bool, restore);
    QFETCH(QString, said);
    // GIVEN a server user who may work in the books but does not own them, or their
    // owner without the right to make a database on the server
    const QString clerk = QStringLiteral("KASSIERER");
    const QString password = QStringLiteral("Kx7pQ2mZ");
    onConnection(*server, m_db->Path(), QStringLiteral("SYSDBA"), server->SysdbaPassword(),
                 [&](QSqlDatabase& db) {
                     QSqlQuery q(db);
                     QVERIFY2(q.exec(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2' USING PLUGIN Srp")
                                         .arg(clerk, password)),
                              qPrintable(q.lastError().text()));
                     for (const QString& table : tables)
                         QVERIFY2(q.exec(QStringLiteral("GRANT ALL ON \"%1\" TO %2").arg(table, clerk)),
                                  qPrintable(q.lastError().text()));
                 });
    seed(*m_db);
    TBackupService byOwner(m_db->Settings());
    const QString backup = byOwner.Backup(byOwner.DefaultFileName(TBackupService::TKind::Manual));
    changeEverything(*m_db);
    const QStringList rows = dump(*server, m_db->Path());
    const QStringList filesBefore = serverFiles();
    TInstallSettings settings = m_db->Settings();
    if (!owner) {
        settings.user = clerk;
        settings.password = password;
    }
    if (owner)
        grantCreateDatabase(false);
    const auto regrant = qScopeGuard([&] {
        if (owner)
            grantCreateDatabase(true);
    });

    TBackupService service(settings);
    const QString message = testlib::Raised([&] {
        if (restore)
            service.PrepareRestore(backup);
        else
            service.Backup(service.DefaultFileName(TBackupService::TKind::Manual,
                                                   QDateTime(QDate(2026, 12, 1), QTime(9, 0))));
    });

    // THEN the message names the user and what to do, and nothing changed
    QVERIFY2(message.startsWith(said) || message.contains(QLatin1Char('\n') + said), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Vuzur.ini 的 [Database]")), qPrintable(message));
    if (owner)
        QVERIFY2(message.contains(QStringLiteral("GRANT CREATE DATABASE TO USER %1").arg(server->UserName())),
                 qPrintable(message));
    QCOMPARE(dump(*server, m_db->Path()), rows);
    QCOMPARE(serverFiles(), filesBefore);
}

void TestServerBackup::automaticBackupsRotateOnTheSameHost()
{
    TInstallSettings settings = m_db->Settings();
    settings.backupKeep = 2;
    TBackupService service(settings);
    QVERIFY(service.FolderReachable());
    const QStringList manual = {QStringLiteral("VEDOD-20200101-000000.fbk"),
                                QStringLiteral("VEDOD-恢复前-20200101-000000.fbk")};
    for (const QString& name : manual + QStringList{QStringLiteral("VEDOD-自动-20261201-080000.fbk"),
                                                    QStringLiteral("VEDOD-自动-20261202-080000.fbk")}) {
        QFile f(backupFolder() + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hand-made");
    }

    service.RunAutomatic(QDateTime(QDate(2026, 12, 24), QTime(18, 0)));

    QCOMPARE(service.TakeAutomaticFailure(), QString());
    QStringList expected = manual;
    expected << QStringLiteral("VEDOD-自动-20261202-080000.fbk")
             << QStringLiteral("VEDOD-自动-20261224-180000.fbk");
    expected.sort();
    QCOMPARE(filesIn(backupFolder()), expected);
    QVERIFY(QFileInfo(backupFolder() + QStringLiteral("/VEDOD-自动-20261224-180000.fbk")).size() > 100);

    // A server elsewhere is not rotated: its folder cannot be listed from here.
    TInstallSettings remote = settings;
    remote.database = QStringLiteral("fbhost.example/%1:%2").arg(server->Port()).arg(m_db->Path());
    QVERIFY(!TBackupService(remote).FolderReachable());
}

void TestServerBackup::cancelLeavesNoFileOnTheServer_data()
{
    QTest::addColumn<int>("cancelAtLine");
    QTest::newRow("first line") << 1;
    QTest::newRow("midway") << 12;
}

void TestServerBackup::cancelLeavesNoFileOnTheServer()
{
    QFETCH(int, cancelAtLine);
    seed(*m_db);
    TBackupService service(m_db->Settings());
    const QString name = service.DefaultFileName(TBackupService::TKind::Manual);
    int lines = 0;
    bool cancelled = false;
    try {
        service.Backup(name, [&](int, const QString&) { return ++lines < cancelAtLine; });
    } catch (const TBackupCancelled&) {
        cancelled = true;
    }
    QVERIFY(cancelled);
    QCOMPARE(lines, cancelAtLine);
    QCOMPARE(filesIn(backupFolder()), QStringList());
    // The books stay usable and a later backup works.
    m_db->Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('后来')"));
    QVERIFY(QFileInfo(service.Backup(name)).size() > 0);
}

void TestServerBackup::aServerFolderElsewhereIsTypedIn()
{
    // The program's own chooser, for a folder that is on the server only.
    const QString elsewhere = QStringLiteral("/srv/firebird/nicht-hier/Backup/");
    QString offered;
    testlib::OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        QVERIFY2(dialog, "the modal window is not the input dialog");
        offered = dialog->textValue();
        dialog->setTextValue(elsewhere + QStringLiteral("VEDOD-20261224-180000.fbk"));
        dialog->accept();
    });
    QCOMPARE(m_previousChooser(nullptr, elsewhere), elsewhere + QStringLiteral("VEDOD-20261224-180000.fbk"));
    QCOMPARE(offered, elsewhere);
}

void TestServerBackup::theChooserIsOfferedAFolderThatIsThere_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("books here before their first backup") << false;
    QTest::newRow("server on this machine") << true;
}

void TestServerBackup::theChooserIsOfferedAFolderThatIsThere()
{
    // A folder that is not here means one on the server, whose path is typed in.
    QFETCH(bool, onServer);
    std::unique_ptr<testlib::TestDatabase> local;
    if (!onServer)
        local = std::make_unique<testlib::TestDatabase>();
    const TInstallSettings settings = onServer ? m_db->Settings() : local->Settings();
    showLoggedIn(settings);
    m_window->act恢复数据->trigger();
    const QString expected =
        onServer ? backupFolder() + QLatin1Char('/') : QFileInfo(local->Path()).absolutePath();
    QCOMPARE(m_chosen, QStringList{expected});
    QVERIFY(QFileInfo(expected).isDir());
    QCOMPARE(m_messages->messages.size(), 0);
    m_window.reset();
}

VUZUR_TEST_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
