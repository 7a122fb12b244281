// 备份数据… and 恢复数据… driven through the real main window on a fresh database.
#include "app/Backupfrm.h"
#include "app/Mainfrm.h"
#include "data/Autobackup.h"
#include "tests/app/Testframes.h"
#include "tests/testlib/Testlib.h"
#include "ui/Accessrights.h"
#include "users/Loginfrm.h"
#include "users/Userdm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

namespace {

void answerLogin()
{
    testlib::OnNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<T登录窗口*>(modal);
        QVERIFY2(dialog, "the modal window is not the login dialog");
        dialog->edt密码->setText(QString());
        dialog->btn登录->click();
    });
}

// Logs in at the next login dialog, letting other modal windows (the progress
// dialog) come and go before it.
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

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestBackupfrm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backupFromTheMenu();
    void restoreFromTheMenu();
    void declinedRestoreChangesNothing();
    void badBackupChangesNothing();
    void restoreNeedsAdminRight_data();
    void restoreNeedsAdminRight();
    void progressDialogCancels();
    void restoreWhileTheDaysBackupRuns();

private:
    void showLoggedIn(bool automaticBackup = false);
    QString folder() const { return QFileInfo(m_db->Path()).absolutePath(); }

    std::unique_ptr<testlib::TestDatabase> m_db;
    std::unique_ptr<testlib::MessageRecorder> m_messages;
    std::unique_ptr<TViewLog> m_views;
    std::unique_ptr<TViewOverride> m_override;
    std::unique_ptr<T主窗口> m_window;
    QStringList m_chosen; // folders the chooser was opened in
    QString m_choice;
    TBackupFileChooser m_previousChooser;
    QTemporaryDir m_state;
};

void TestBackupfrm::init()
{
    m_db = std::make_unique<testlib::TestDatabase>();
    用户模块 = new T用户模块;
    m_messages = std::make_unique<testlib::MessageRecorder>();
    m_views = std::make_unique<TViewLog>();
    m_override = std::make_unique<TViewOverride>(m_views->Factories());
    m_chosen.clear();
    m_choice.clear();
    m_previousChooser = SetBackupFileChooser([this](QWidget*, const QString& folder) {
        m_chosen << folder;
        return m_choice;
    });
    TBackupService::SetStateFile(m_state.filePath(QStringLiteral("Backup.ini")));
}

void TestBackupfrm::cleanup()
{
    m_window.reset();
    SetBackupFileChooser(m_previousChooser);
    m_override.reset();
    m_views.reset();
    m_messages.reset();
    delete 用户模块;
    用户模块 = nullptr;
    m_db.reset();
}

void TestBackupfrm::showLoggedIn(bool automaticBackup)
{
    // The day's automatic backup after the login is tested on its own; here its file
    // would mix with the ones the menu makes.
    TInstallSettings settings = m_db->Settings();
    settings.backupAuto = automaticBackup;
    m_window = std::make_unique<T主窗口>(nullptr, settings);
    answerLogin();
    m_window->show();
    QTRY_VERIFY(!m_window->NeedLogin);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    m_messages->Clear();
}

void TestBackupfrm::backupFromTheMenu()
{
    showLoggedIn();
    m_window->act备份数据->trigger();
    const QStringList backups = filesIn(folder() + QStringLiteral("/Backup"));
    QCOMPARE(backups.size(), 1);
    QVERIFY(backups[0].startsWith(QStringLiteral("VEDOD-")) && backups[0].endsWith(QStringLiteral(".fbk")));
    QCOMPARE(m_messages->messages.size(), 1);
    const QString said = m_messages->Last();
    QVERIFY2(said.startsWith(QStringLiteral("备份完成。")), qPrintable(said));
    QVERIFY(said.contains(backups[0]));
    QVERIFY(said.contains(QStringLiteral("大小：")));
    // The books stay open and in use.
    QVERIFY(!m_window->NeedLogin);
    QCOMPARE(m_db->Count(QStringLiteral("用户")), 1);
    // The books record who backed them up, and where to.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT \"用户\" || '|' || \"新值\" FROM \"操作日志\" "
                                         "WHERE \"操作\" = '备份'"))
                 .toString(),
             QStringLiteral("verev|文件=") +
                 QDir::toNativeSeparators(folder() + QStringLiteral("/Backup/") + backups[0]));
}

void TestBackupfrm::restoreFromTheMenu()
{
    // GIVEN a backup of two entries, and a third entry made after it
    m_db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\") VALUES ('2026-12-01', '5')"));
    m_db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\") VALUES ('2026-12-02', '6')"));
    TBackupService service(m_db->Settings());
    m_choice = service.Backup(service.DefaultFileName(TBackupService::TKind::Manual,
                                                      QDateTime(QDate(2026, 12, 20), QTime(8, 30, 0))));
    m_db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\") VALUES ('2026-12-03', '7')"));
    showLoggedIn();

    // WHEN the user restores it and says yes
    m_messages->answers.enqueue(true);
    bool loginShown = false;
    answerLoginWhenItComes(&loginShown);
    m_window->act恢复数据->trigger();
    QVERIFY(loginShown);

    // THEN the question named the backup's time and entries, the books are the backup's,
    // the old books are kept, and the user logged in again
    QCOMPARE(m_chosen, QStringList{service.Folder()});
    QVERIFY(m_messages->messages.size() >= 2);
    const QString question = m_messages->messages[0].text;
    QCOMPARE(m_messages->messages[0].kind, vesk::MessageKind::Ask);
    QVERIFY2(question.contains(QStringLiteral("2026-12-20 08:30:00")), qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("2 条流水帐")), qPrintable(question));
    QVERIFY2(m_messages->messages[1].text.startsWith(QStringLiteral("数据已恢复。")),
             qPrintable(m_messages->messages[1].text));
    QCOMPARE(m_db->Count(QStringLiteral("资金流水账")), 2);
    const QStringList kept = QDir(folder()).entryList({QStringLiteral("VEDOD-恢复前-*.FDB")});
    QCOMPARE(kept.size(), 1);
    QVERIFY(m_messages->messages[1].text.contains(kept[0]));
    QCOMPARE(filesIn(folder()), (QStringList{kept[0], QStringLiteral("VEDOD.FDB")}));
    QTRY_VERIFY(!m_window->NeedLogin);
    QVERIFY(m_window->JournalFrame);
    // The restored books' log: their own past, then who restored them and logged in.
    QSqlQuery q(m_db->Module()->db数据库());
    QVERIFY(q.exec(QStringLiteral("SELECT \"用户\" || '|' || \"操作\" FROM \"操作日志\" ORDER BY \"索引\"")));
    QStringList logged;
    while (q.next())
        logged << q.value(0).toString();
    const QString database = m_db->Settings().user.toUpper();
    QCOMPARE(logged, (QStringList{database + QStringLiteral("|添加"), database + QStringLiteral("|添加"),
                                  QStringLiteral("verev|恢复"), QStringLiteral("verev|登录")}));
}

void TestBackupfrm::declinedRestoreChangesNothing()
{
    TBackupService service(m_db->Settings());
    m_choice = service.Backup(service.DefaultFileName(TBackupService::TKind::Manual));
    m_db->Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('张三')"));
    showLoggedIn();
    m_messages->answers.enqueue(false);
    m_window->act恢复数据->trigger();
    QCOMPARE(m_messages->messages.size(), 1);
    QCOMPARE(m_messages->messages[0].kind, vesk::MessageKind::Ask);
    QCOMPARE(m_db->Count(QStringLiteral("员工信息")), 1);
    QCOMPARE(filesIn(folder()), QStringList{QStringLiteral("VEDOD.FDB")});
    QVERIFY(!m_window->NeedLogin);
}

void TestBackupfrm::badBackupChangesNothing()
{
    m_choice = folder() + QStringLiteral("/notes.fbk");
    {
        QFile f(m_choice);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("不是备份\n");
    }
    m_db->Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('张三')"));
    showLoggedIn();
    m_window->act恢复数据->trigger();
    QCOMPARE(m_messages->messages.size(), 1);
    QVERIFY2(m_messages->Last().startsWith(QStringLiteral("无法恢复备份文件 notes.fbk")),
             qPrintable(m_messages->Last()));
    QVERIFY(m_messages->Last().endsWith(QStringLiteral("帐簿未改变。")));
    QCOMPARE(m_db->Count(QStringLiteral("员工信息")), 1);
    QCOMPARE(filesIn(folder()), (QStringList{QStringLiteral("VEDOD.FDB"), QStringLiteral("notes.fbk")}));
    QVERIFY(!m_window->NeedLogin);
}

void TestBackupfrm::restoreNeedsAdminRight_data()
{
    QTest::addColumn<QString>("admin");
    QTest::newRow("not given") << QStringLiteral("'0'");
    QTest::newRow("written without it") << QStringLiteral("NULL");
}

void TestBackupfrm::restoreNeedsAdminRight()
{
    QFETCH(QString, admin);
    TBackupService service(m_db->Settings());
    m_choice = service.Backup(service.DefaultFileName(TBackupService::TKind::Manual));
    m_db->Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('张三')"));
    // Every right to the entries, but no administrator.
    m_db->Exec(QStringLiteral("UPDATE \"用户\" SET \"允许管理\" = %1").arg(admin));
    showLoggedIn();
    m_messages->answers.enqueue(true);
    m_window->act恢复数据->trigger();
    QVERIFY(m_messages->Texts().contains(QStringLiteral("只有管理员才能恢复数据。")));
    QVERIFY(m_chosen.isEmpty());
    QCOMPARE(m_db->Count(QStringLiteral("员工信息")), 1);
    QCOMPARE(filesIn(folder()), QStringList{QStringLiteral("VEDOD.FDB")});
}

void TestBackupfrm::progressDialogCancels()
{
    QString caption;
    testlib::OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QProgressDialog*>(modal);
        QVERIFY2(dialog, "the modal window is not the progress dialog");
        caption = dialog->labelText();
        dialog->findChild<QPushButton*>()->click();
    });
    int calls = 0;
    bool cancelled = false;
    try {
        RunWithProgress(nullptr, QStringLiteral("正在备份数据"), [&](const TBackupProgress& progress) {
            // A run that only ends when it is told to.
            while (progress(-1, QStringLiteral("gbak: writing")))
                QThread::msleep(5), ++calls;
            throw TBackupCancelled();
        });
    } catch (const TBackupCancelled&) {
        cancelled = true;
    }
    QVERIFY(cancelled);
    QVERIFY(caption.startsWith(QStringLiteral("正在备份数据")));
}

VUZUR_TEST_MAIN(TestBackupfrm)
// A restore while the day's backup of the books it replaces is on: the restore waits
// for that backup, which is whole, and then goes through.
void TestBackupfrm::restoreWhileTheDaysBackupRuns()
{
    m_db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\") VALUES ('2026-12-01', '5')"));
    TBackupService service(m_db->Settings());
    m_choice = service.Backup(service.DefaultFileName(TBackupService::TKind::Manual,
                                                      QDateTime(QDate(2026, 12, 20), QTime(8, 30, 0))));
    m_db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\") VALUES ('2026-12-03', '7')"));
    TAutomaticBackup::SetLineHook([](const QString&) { QThread::msleep(30); }); // a big book's
    const auto unhook = qScopeGuard([] { TAutomaticBackup::SetLineHook({}); });
    showLoggedIn(true);
    QVERIFY(m_window->AutoBackup->Running());

    m_messages->answers.enqueue(true);
    bool loginShown = false;
    answerLoginWhenItComes(&loginShown);
    m_window->act恢复数据->trigger();
    QVERIFY(loginShown);
    QVERIFY2(m_messages->messages.size() >= 2 &&
                 m_messages->messages[1].text.startsWith(QStringLiteral("数据已恢复。")),
             qPrintable(m_messages->Last()));
    QCOMPARE(m_db->Count(QStringLiteral("资金流水账")), 1);
    QTRY_VERIFY(!m_window->NeedLogin);
    QVERIFY(!m_window->AutoBackup->Running());
    // The day's backup holds the books as they were before the restore.
    const QStringList made = filesIn(service.Folder()).filter(QStringLiteral("VEDOD-自动-"));
    QCOMPARE(made.size(), 1);
    QVERIFY2(made[0].endsWith(QStringLiteral(".fbk")), qPrintable(made[0]));
    const TBackupService::TPreparedRestore restored = service.PrepareRestore(service.Folder() + made[0]);
    QCOMPARE(restored.counts.value(QStringLiteral("资金流水账")), qlonglong(2));
    service.DiscardRestore(restored);
}

#include "tst_backupfrm.moc"
