#include "data/Autobackup.h"
#include "data/Booksettings.h"
// The main window driven offscreen: login on activation, the toolbar, one frame per
// view, log-off, the modal windows, the home page and the clock.
#include "app/Aboutfrm.h"
#include "app/Backupfrm.h"
#include "app/Mainfrm.h"
#include "app/Tamosystem.h"
#include "import/Importmapfrm.h"
#include "journal/Monthclosefrm.h"
#include "journal/Openingbalancefrm.h"
#include "reconcile/Reconcilefrm.h"
#include "tests/app/Testframes.h"
#include "tests/testlib/Testlib.h"
#include "ui/Accessrights.h"
#include "users/Changepasswordfrm.h"
#include "users/Loginfrm.h"
#include "users/Userdm.h"

#include "vesk/Veskdatagrid.h"
#include "vesk/Vesksettings.h"
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Answers the next login dialog: log in with the shipped user's empty password, or
// cancel. Counts the dialogs it saw.
void answerLogin(bool logIn, int* seen = nullptr)
{
    testlib::OnNextModal([logIn, seen](QWidget* modal) {
        auto* dialog = qobject_cast<T登录窗口*>(modal);
        QVERIFY2(dialog, "the modal window is not the login dialog");
        if (seen)
            ++*seen;
        if (logIn) {
            dialog->edt密码->setText(QString());
            dialog->btn登录->click();
        } else {
            dialog->btn取消->click();
        }
    });
}

// Watches for modal windows during ms and closes each, so an unexpected dialog can
// never hang the test. Returns how many appeared.
int modalsWithin(int ms)
{
    int count = 0;
    QWidget* last = nullptr;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != last) {
            ++count;
            last = modal;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    timer.start();
    QTest::qWait(ms);
    return count;
}

} // namespace

class TestMainfrm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsLoggedOff();
    void statusBarShowsTheClosedThroughDay();
    void administrationFollowsTheLogin_data();
    void administrationFollowsTheLogin();
    void bookSettingsDialogsRefuseWithoutALogin();
    void leavingLogsOff();
    void menuEntries_data();
    void menuEntries();
    void toolbarButtons();
    void loginAtActivationShowsJournal();
    void cancelledLoginStaysLoggedOff();
    void loginWhileLoggedInDoesNothing();
    void logOffEmptiesTheFrameArea();
    void oneFramePerView();
    void closedFrameIsRecreated();
    void missingViewsShowNothing();
    void logViewComesFromTheRegistry();
    void modalWindowsRunAndAreFreed_data();
    void modalWindowsRunAndAreFreed();
    void browseRightGuardsTheViews_data();
    void browseRightGuardsTheViews();
    void rightsFollowTheLoggedInUser();
    void aboutAndPasswordWindows();
    void homePage_data();
    void homePage();
    void clockText_data();
    void clockText();
    void clockTicks();
    void exitClosesTheWindow();
    void destructionFreesFrames();
    void noticesGoToTheStatusBar();
    void placeIsRememberedBetweenRuns();
    void loginListsTodaysJournal();
    void reconcilingFollowsTheAddRight_data();
    void reconcilingFollowsTheAddRight();
    void oldJournalComesInThroughTheMenu();
    void automaticBackupAfterTheLogin();
    void failedAutomaticBackupShowsItsCause();

private:
    void makeWindow(const TInstallSettings& settings);
    void showLoggedIn();

    std::unique_ptr<testlib::TestDatabase> m_db;
    std::unique_ptr<testlib::MessageRecorder> m_messages;
    std::unique_ptr<TViewLog> m_views;
    std::unique_ptr<TViewOverride> m_override;
    std::unique_ptr<T主窗口> m_window;
};

void TestMainfrm::init()
{
    m_db = std::make_unique<testlib::TestDatabase>();
    用户模块 = new T用户模块;
    m_messages = std::make_unique<testlib::MessageRecorder>();
    m_views = std::make_unique<TViewLog>();
    m_override = std::make_unique<TViewOverride>(m_views->Factories());
}

void TestMainfrm::cleanup()
{
    m_window.reset();
    m_override.reset();
    m_views.reset();
    m_messages.reset();
    delete 用户模块;
    用户模块 = nullptr;
    m_db.reset();
    QVERIFY(!HasRight(TRight::Browse)); // no logged-in user's rights left behind
}

void TestMainfrm::makeWindow(const TInstallSettings& given = TInstallSettings())
{
    // The books the window works on are the test's: the day's backup after a login is of them.
    TInstallSettings settings = given;
    settings.database = m_db->Settings().database;
    m_window = std::make_unique<T主窗口>(nullptr, settings);
}

// GIVEN a shown main window WHEN its activation's login succeeds
void TestMainfrm::showLoggedIn()
{
    makeWindow();
    answerLogin(true);
    m_window->show();
    QTRY_VERIFY(!m_window->NeedLogin);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestMainfrm::statusBarShowsTheClosedThroughDay()
{
    SaveClosedThrough(m_db->Module()->ConnectionName(), QDate(2009, 3, 31));
    showLoggedIn();
    QCOMPARE(m_window->lbl结账状态->text(), QStringLiteral("已结账至 2009-03-31"));
    QVERIFY(m_window->stb状态栏->isAncestorOf(m_window->lbl结账状态));
    SaveClosedThrough(m_db->Module()->ConnectionName(), QDate());
    m_window->UpdateClosedThrough();
    QCOMPARE(m_window->lbl结账状态->text(), QStringLiteral("未结账"));
}

void TestMainfrm::administrationFollowsTheLogin_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("admin");
    QTest::newRow("before the first login") << "start" << false;
    QTest::newRow("administrator") << "admin" << true;
    QTest::newRow("every other right") << "clerk" << false;
    QTest::newRow("after 注销") << "logged off" << false;
}

// The book's settings, the users, the log and a restore are for a logged-in
// administrator, whether reached from the menu or another way.
void TestMainfrm::administrationFollowsTheLogin()
{
    QFETCH(QString, state);
    QFETCH(bool, admin);
    if (state == QLatin1String("clerk"))
        m_db->Exec(QStringLiteral("UPDATE \"用户\" SET \"允许管理\" = '0'"));
    const QString opening = m_db->Scalar(QStringLiteral("SELECT \"建账日期\" || ' ' || \"期初余额\" FROM "
                                                        "\"帐套设置\""))
                                .toString();
    if (state == QLatin1String("start"))
        makeWindow();
    else
        showLoggedIn();
    if (state == QLatin1String("logged off"))
        m_window->act注销->trigger();
    m_messages->Clear();
    int restoresAsked = 0;
    const TBackupFileChooser previousChooser =
        SetBackupFileChooser([&restoresAsked](QWidget*, const QString&) {
            ++restoresAsked;
            return QString();
        });
    const auto chooserBack = qScopeGuard([&] { SetBackupFileChooser(previousChooser); });

    for (QAction* action :
         {m_window->act期初设置, m_window->act结账, m_window->act用户管理, m_window->act操作日志,
          m_window->act恢复数据, m_window->act账户设置, m_window->act导入流水账})
        QVERIFY2(action->isVisible() == admin, qPrintable(action->objectName()));
    for (QAction* action :
         {m_window->act期初设置, m_window->act结账, m_window->act用户管理, m_window->act导入流水账})
        QVERIFY2(testlib::OpensModal([action] { action->trigger(); }) == admin,
                 qPrintable(action->objectName()));
    m_window->act操作日志->trigger();
    QCOMPARE(m_window->LogFrame != nullptr, admin);
    m_window->act恢复数据->trigger();
    QCOMPARE(restoresAsked, admin ? 1 : 0);
    m_window->act账户设置Execute();
    QCOMPARE(m_window->AccountFrame != nullptr, admin);

    if (state == QLatin1String("clerk"))
        QCOMPARE(m_messages->Texts(), QStringList(5, QStringLiteral("只有管理员才能进行此操作!"))
                                          << QStringLiteral("只有管理员才能恢复数据。")
                                          << QStringLiteral("只有管理员才能进行此操作!"));
    else
        QCOMPARE(m_messages->Texts(), QStringList());
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT \"建账日期\" || ' ' || \"期初余额\" FROM \"帐套设置\""))
                 .toString(),
             opening);
    if (admin) {
        m_window->act注销->trigger();
        QVERIFY(!m_window->LogFrame);
        for (QAction* action :
             {m_window->act期初设置, m_window->act结账, m_window->act用户管理, m_window->act操作日志,
              m_window->act恢复数据, m_window->act账户设置, m_window->act导入流水账})
            QVERIFY2(!action->isVisible(), qPrintable(action->objectName()));
    }
}

// Opened by any way round the menu while nobody is logged in, the book's settings
// dialogs store nothing and report no success.
void TestMainfrm::bookSettingsDialogsRefuseWithoutALogin()
{
    SaveClosedThrough(m_db->Module()->ConnectionName(), QDate(2009, 3, 31));
    showLoggedIn();
    m_window->act注销->trigger();
    m_messages->Clear();
    m_messages->answers << true << true; // a question asked would be answered yes
    const QString settings =
        QStringLiteral("SELECT COALESCE(CAST(\"建账日期\" AS VARCHAR(10)), '-') || ' ' || "
                       "\"期初余额\" || ' ' || COALESCE(CAST(\"结账日期\" AS VARCHAR(10)), '-') "
                       "FROM \"帐套设置\"");
    const QString before = m_db->Scalar(settings).toString();
    {
        T期初设置窗口 dialog(m_window.get());
        dialog.dtp建账日期->setDate(QDate(2011, 1, 1));
        dialog.edt期初余额->setText(QStringLiteral("123.45"));
        dialog.btn确定->click();
    }
    {
        T结账窗口 dialog(m_window.get());
        dialog.btn结账Click();
        dialog.btn反结账Click();
    }
    QCOMPARE(m_messages->Texts(), QStringList(3, QStringLiteral("只有管理员才能进行此操作!")));
    QCOMPARE(m_messages->answers.size(), 2);
    QCOMPARE(m_db->Scalar(settings).toString(), before);
}

void TestMainfrm::leavingLogsOff()
{
    showLoggedIn();
    m_window->act注销->trigger();
    answerLogin(true);
    m_window->act登录->trigger();
    QTRY_VERIFY(!m_window->NeedLogin);
    m_window.reset();
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT LIST(\"用户\" || ' ' || \"操作\", ',') FROM (SELECT * FROM "
                                         "\"操作日志\" ORDER BY \"索引\")"))
                 .toString(),
             QStringLiteral("verev 登录,verev 注销,verev 登录,verev 注销"));
}

void TestMainfrm::startsLoggedOff()
{
    makeWindow();
    QCOMPARE(主窗口, m_window.get());
    QCOMPARE(vesk::MainWindow(), m_window.get());
    // Logged off, the title names the books alone.
    QCOMPARE(m_window->windowTitle(), AppTitle + QStringLiteral(" — 本地帐簿"));
    QVERIFY(!m_window->windowIcon().isNull());
    // The desktop entry's name, and the class the entry expects of the window.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("example.vuzur.Vuzur"));
    QFile entry(QStringLiteral(VUZUR_SOURCE_DIR "/packaging/example.vuzur.Vuzur.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(entry.readAll()).contains(QStringLiteral("\nStartupWMClass=Vuzur\n")));
    QCOMPARE(m_window->lbl用户->text(), QString());
    // Most of a small screen the first time, with room for the window's frame.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(m_window->width() >= room.width() * 3 / 4 && m_window->width() < room.width());
    QVERIFY(m_window->height() >= room.height() * 3 / 4 && m_window->height() < room.height());
    QCOMPARE(m_window->minimumSize(), QSize(500, 320));
    QVERIFY(m_window->NeedLogin);
    QVERIFY(m_window->tlb工具栏->isHidden());
    QVERIFY(!m_window->JournalFrame && !m_window->PartnerFrame && !m_window->EmployeeFrame);
    QCOMPARE(m_window->pnl框架->count(), 0);
    QCOMPARE(m_window->lbl时钟->text(), QString());
    QCOMPARE(m_window->tmrShowDate->interval(), 1000);
    QVERIFY(m_window->tmrShowDate->isActive());
    // Centred on the desktop.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(m_window->geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(m_window->geometry().center().y() - screen.center().y()) <= 1);
    m_window.reset();
    QCOMPARE(主窗口, nullptr);
}

void TestMainfrm::menuEntries_data()
{
    QTest::addColumn<int>("menu");
    QTest::addColumn<int>("position"); // among the menu's actions, separators counted
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("登录") << 0 << 0 << "act登录"
                          << "登录(&I)"
                          << "登录";
    QTest::newRow("注销") << 0 << 1 << "act注销"
                          << "注销(&O)"
                          << "注销";
    QTest::newRow("修改密码") << 0 << 3 << "act修改用户密码"
                              << "修改密码(&C)"
                              << "";
    QTest::newRow("期初设置") << 0 << 5 << "act期初设置"
                              << "期初设置(&Q)"
                              << "建账日期与期初余额";
    QTest::newRow("账户设置") << 0 << 6 << "act账户设置"
                              << "账户设置(&Z)"
                              << "现金与银行存款账户";
    QTest::newRow("结账") << 0 << 7 << "act结账"
                          << "结账(&J)"
                          << "结账与反结账";
    QTest::newRow("银行对账") << 0 << 8 << "act银行对账"
                              << "银行对账(&Y)…"
                              << "导入银行对账单，与银行存款日记账核对，编制余额调节表";
    QTest::newRow("导入流水账") << 0 << 9 << "act导入流水账"
                                << "导入流水账(&W)…"
                                << "把以前用电子表格记的流水账导入一个账户";
    QTest::newRow("用户管理") << 0 << 11 << "act用户管理"
                              << "用户管理(&M)"
                              << "用户与权限";
    QTest::newRow("操作日志") << 0 << 12 << "act操作日志"
                              << "操作日志(&L)"
                              << "谁在何时添加、修改、删除了什么";
    QTest::newRow("备份数据") << 0 << 14 << "act备份数据"
                              << "备份数据(&B)…"
                              << "备份帐簿";
    QTest::newRow("恢复数据") << 0 << 15 << "act恢复数据"
                              << "恢复数据(&R)…"
                              << "从备份恢复帐簿";
    QTest::newRow("退出") << 0 << 17 << "act退出程序"
                          << "退出(&E)"
                          << "退出青枫财务管理";
    QTest::newRow("官方主页") << 1 << 0 << "brwsrl官方主页"
                              << "官方主页(&U)"
                              << "访问官方主页";
    QTest::newRow("诊断信息") << 1 << 1 << "act诊断信息"
                              << "诊断信息(&D)"
                              << "";
    QTest::newRow("关于") << 1 << 2 << "act关于"
                          << "关于(&A)"
                          << "";
}

void TestMainfrm::menuEntries()
{
    QFETCH(int, menu);
    QFETCH(int, position);
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    makeWindow();
    const QList<QAction*> menus = m_window->actmmb菜单->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("帐簿管理(&S)"));
    QCOMPARE(menus[1]->text(), QStringLiteral("帮助(&H)"));
    const QList<QAction*> entries = menus[menu]->menu()->actions();
    QCOMPARE(entries.size(), menu == 0 ? 18 : 3);
    if (menu == 0) {
        for (int separator : {2, 4, 10, 13, 16})
            QVERIFY(entries[separator]->isSeparator());
    }
    // Every entry of a menu has a letter of its own.
    QStringList letters;
    for (const QAction* each : entries) {
        if (each->isSeparator())
            continue;
        const qsizetype amp = each->text().indexOf(QLatin1Char('&'));
        QVERIFY2(amp >= 0, qPrintable(each->text()));
        const QString letter = each->text().mid(amp + 1, 1).toUpper();
        QVERIFY2(!letters.contains(letter), qPrintable(each->text()));
        letters << letter;
    }
    QAction* entry = entries[position];
    QCOMPARE(entry->objectName(), action);
    QCOMPARE(entry->text(), caption);
    QCOMPARE(entry->statusTip(), hint);
    // Never disabled, also while logged off; the administration is hidden then.
    const QStringList administration{"act期初设置", "act结账",     "act用户管理",  "act操作日志",
                                     "act恢复数据", "act账户设置", "act导入流水账"};
    if (administration.contains(action))
        QVERIFY(!entry->isVisible());
    else
        QVERIFY(entry->isEnabled());
}

void TestMainfrm::toolbarButtons()
{
    makeWindow();
    const QStringList names{"btn资金流水账管理", "btn资金日报表", "btn往来单位管理",
                            "btn员工信息管理",   "btn图表中心",   "btn统计中心"};
    const QStringList captions{"资金流水账", "资金日报表", "往来单位", "员工信息", "图表中心", "统计中心"};
    const QList<QToolButton*> buttons =
        m_window->tlb工具栏->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList found;
    for (QToolButton* b : buttons) {
        if (names.contains(b->objectName()))
            found << b->objectName();
    }
    QCOMPARE(found, names);
    for (int i = 0; i < names.size(); ++i) {
        auto* button = m_window->tlb工具栏->findChild<QToolButton*>(names[i]);
        QCOMPARE(button->text(), captions[i]);
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QVERIFY(!button->icon().isNull());
        QVERIFY(button->minimumWidth() >= 105 && button->minimumHeight() >= 30);
        // Ctrl+1 to Ctrl+6, as the tooltip says.
        QCOMPARE(button->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1)));
        QVERIFY2(button->toolTip().contains(QStringLiteral("Ctrl+%1").arg(i + 1)),
                 qPrintable(button->toolTip()));
        QCOMPARE(button->accessibleName(), captions[i]);
    }
}

void TestMainfrm::loginAtActivationShowsJournal()
{
    makeWindow();
    int logins = 0;
    answerLogin(true, &logins);
    m_window->show();
    QTRY_VERIFY(!m_window->NeedLogin);
    QCOMPARE(logins, 1);
    QVERIFY(!m_window->tlb工具栏->isHidden());
    QCOMPARE(m_views->journals.size(), 1);
    QCOMPARE(m_window->JournalFrame, m_views->journals[0].data());
    QCOMPARE(m_window->CurrentFrame(), m_window->JournalFrame);
    QCOMPARE(m_window->pnl框架->currentWidget(), m_window->JournalFrame);
    QCOMPARE(m_window->JournalFrame->parentWidget(), m_window->pnl框架);
    QCOMPARE(用户模块->CurrentUser, QStringLiteral("verev"));
    // Coming back from the dialog is no new activation: no second login.
    QCOMPARE(modalsWithin(300), 0);
    // Who and where.
    QCOMPARE(m_window->windowTitle(), AppTitle + QStringLiteral(" — verev — 本地帐簿"));
    QCOMPARE(m_window->lbl用户->text(), QStringLiteral("用户：verev"));
    // The views by their keys.
    QTest::keyClick(m_window.get(), Qt::Key_3, Qt::ControlModifier);
    QTRY_COMPARE(m_window->CurrentFrame(), m_window->PartnerFrame);
    QVERIFY(m_window->PartnerFrame);
    m_window->act注销->trigger();
    QCOMPARE(m_window->windowTitle(), AppTitle + QStringLiteral(" — 本地帐簿"));
    QCOMPARE(m_window->lbl用户->text(), QString());
}

void TestMainfrm::cancelledLoginStaysLoggedOff()
{
    makeWindow();
    int logins = 0;
    answerLogin(false, &logins);
    m_window->show();
    QTRY_COMPARE(logins, 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(modalsWithin(300), 0);
    QVERIFY(m_window->NeedLogin);
    QVERIFY(m_window->tlb工具栏->isHidden());
    QCOMPARE(m_window->pnl框架->count(), 0);
    QVERIFY(m_views->journals.isEmpty());

    // WHEN 登录 is chosen THEN the dialog comes again, and this time logs in.
    answerLogin(true, &logins);
    m_window->act登录->trigger();
    QCOMPARE(logins, 2);
    QVERIFY(!m_window->NeedLogin);
    QVERIFY(!m_window->tlb工具栏->isHidden());
    QVERIFY(m_window->JournalFrame);
}

void TestMainfrm::loginWhileLoggedInDoesNothing()
{
    showLoggedIn();
    TShowDataFrame* journal = m_window->JournalFrame;
    int logins = 0;
    QTimer::singleShot(0, [&] { logins += modalsWithin(200); });
    m_window->act登录->trigger();
    QTest::qWait(300);
    QCOMPARE(logins, 0);
    QVERIFY(!m_window->NeedLogin);
    QCOMPARE(m_window->JournalFrame, journal);
    QCOMPARE(m_views->journals.size(), 1);
}

void TestMainfrm::logOffEmptiesTheFrameArea()
{
    showLoggedIn();
    m_window->btn往来单位管理->click();
    m_window->btn员工信息管理->click();
    QCOMPARE(m_window->pnl框架->count(), 3);
    const QPointer<TShowDataFrame> oldJournal = m_window->JournalFrame;

    m_window->act注销->trigger();

    QVERIFY(m_window->NeedLogin);
    QVERIFY(m_window->tlb工具栏->isHidden());
    QVERIFY(!m_window->JournalFrame && !m_window->PartnerFrame && !m_window->EmployeeFrame);
    QCOMPARE(m_window->pnl框架->count(), 0);
    QCOMPARE(m_window->CurrentFrame(), nullptr);
    QVERIFY(!oldJournal); // destroyed, not only hidden
    QVERIFY(!m_views->partners[0] && !m_views->employees[0]);
    QCOMPARE(modalsWithin(200), 0); // the login waits for the next activation

    answerLogin(true);
    m_window->act登录->trigger();
    QVERIFY(!m_window->NeedLogin);
    QCOMPARE(m_views->journals.size(), 2);
    QCOMPARE(m_window->JournalFrame, m_views->journals[1].data());
    QCOMPARE(m_window->pnl框架->count(), 1);
}

void TestMainfrm::oneFramePerView()
{
    showLoggedIn();
    m_window->btn往来单位管理->click();
    TShowDataFrame* partner = m_window->PartnerFrame;
    QVERIFY(partner);
    QCOMPARE(m_window->pnl框架->currentWidget(), partner);
    m_window->btn资金流水账管理->click();
    QCOMPARE(m_window->pnl框架->currentWidget(), m_window->JournalFrame);
    m_window->btn往来单位管理->click();

    QCOMPARE(m_window->PartnerFrame, partner);
    QCOMPARE(m_views->partners.size(), 1);
    QCOMPARE(m_views->journals.size(), 1);
    QCOMPARE(m_window->pnl框架->count(), 2);
    QCOMPARE(m_window->pnl框架->currentWidget(), partner);
    QVERIFY(partner->isVisible());
    QVERIFY(!m_window->JournalFrame->isVisible());
    // Each frame fills the frame area.
    QCOMPARE(partner->geometry(), m_window->pnl框架->contentsRect());
}

void TestMainfrm::closedFrameIsRecreated()
{
    showLoggedIn();
    m_window->btn往来单位管理->click();
    m_window->btn资金流水账管理->click();
    const QPointer<TShowDataFrame> journal = m_window->JournalFrame;

    journal->btn关闭->click();
    QTRY_VERIFY(!journal);
    QCOMPARE(m_window->JournalFrame, nullptr);
    // The frame that lay below comes forward.
    QCOMPARE(m_window->pnl框架->currentWidget(), m_window->PartnerFrame);
    QCOMPARE(m_window->CurrentFrame(), m_window->PartnerFrame);

    m_window->btn资金流水账管理->click();
    QCOMPARE(m_views->journals.size(), 2);
    QVERIFY(m_window->JournalFrame);
    QCOMPARE(m_window->JournalFrame, m_views->journals[1].data());
    QCOMPARE(m_window->pnl框架->currentWidget(), m_window->JournalFrame);

    // The last frame closed leaves an empty area.
    m_window->PartnerFrame->btn关闭->click();
    m_window->JournalFrame->btn关闭->click();
    QTRY_COMPARE(m_window->pnl框架->count(), 0);
    QCOMPARE(m_window->CurrentFrame(), nullptr);
}

// The change log's frame is built by the registry like every other view, so a stand-in
// put there is what the main window shows.
void TestMainfrm::logViewComesFromTheRegistry()
{
    TViewFactories factories;
    QPointer<TShowDataFrame> made;
    factories.log = [&made](QWidget* owner) {
        made = new TTestFrame(owner, QStringLiteral("操作日志"));
        return made.data();
    };
    TViewOverride log{factories};
    showLoggedIn();
    m_window->act操作日志Execute();
    QVERIFY(made);
    QCOMPARE(m_window->LogFrame, made.data());
    QCOMPARE(m_window->CurrentFrame(), made.data());
}

void TestMainfrm::missingViewsShowNothing()
{
    m_override.reset(); // the real makers, none of which builds a view yet
    TViewOverride none{TViewFactories{[](QWidget*) { return nullptr; }, [](QWidget*) { return nullptr; },
                                      [](QWidget*) { return nullptr; }, [](QWidget*) { return nullptr; },
                                      [](QWidget*) { return nullptr; }}};
    showLoggedIn();
    for (QToolButton* button : {m_window->btn资金流水账管理, m_window->btn往来单位管理,
                                m_window->btn员工信息管理, m_window->btn图表中心, m_window->btn统计中心})
        button->click();
    QVERIFY(!m_window->JournalFrame && !m_window->PartnerFrame && !m_window->EmployeeFrame);
    QCOMPARE(m_window->pnl框架->count(), 0);
    QVERIFY(m_messages->messages.isEmpty());
    m_window->act注销->trigger();
}

void TestMainfrm::modalWindowsRunAndAreFreed_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("图表中心") << "btn图表中心";
    QTest::newRow("统计中心") << "btn统计中心";
}

void TestMainfrm::modalWindowsRunAndAreFreed()
{
    QFETCH(QString, button);
    showLoggedIn();
    auto* b = m_window->findChild<QToolButton*>(button);
    const bool chart = button == QStringLiteral("btn图表中心");
    QList<QPointer<QDialog>>& made = chart ? m_views->charts : m_views->statistics;
    for (int run = 1; run <= 2; ++run) {
        bool wasModal = false;
        QWidget* parent = nullptr;
        testlib::OnNextModal([&](QWidget* modal) {
            wasModal = modal == made.last().data();
            parent = modal->parentWidget();
            modal->close();
        });
        b->click(); // returns when the window closed
        QVERIFY(wasModal);
        QCOMPARE(parent, m_window.get());
        QCOMPARE(made.size(), run); // a new window every run
        QVERIFY(!made.last());      // destroyed after its run
    }
    QCOMPARE(m_window->pnl框架->currentWidget(), m_window->JournalFrame);
}

void TestMainfrm::browseRightGuardsTheViews_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("资金流水账") << "btn资金流水账管理";
    QTest::newRow("往来单位") << "btn往来单位管理";
    QTest::newRow("员工信息") << "btn员工信息管理";
    QTest::newRow("图表中心") << "btn图表中心";
    QTest::newRow("统计中心") << "btn统计中心";
}

void TestMainfrm::browseRightGuardsTheViews()
{
    QFETCH(QString, button);
    showLoggedIn();
    m_window->act注销->trigger(); // the area is empty again
    m_messages->Clear();
    {
        TRightsOverride noBrowsing([](TRight right) { return right != TRight::Browse; });
        m_window->findChild<QToolButton*>(button)->click();
    }
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("没有浏览数据的权限!")});
    QCOMPARE(m_messages->messages[0].owner, m_window.get());
    QCOMPARE(m_views->journals.size(), 1); // only the one of the login
    QVERIFY(m_views->partners.isEmpty() && m_views->employees.isEmpty());
    QVERIFY(m_views->charts.isEmpty() && m_views->statistics.isEmpty());
    QCOMPARE(m_window->pnl框架->count(), 0);
}

void TestMainfrm::rightsFollowTheLoggedInUser()
{
    // GIVEN a user who may add but not browse
    m_db->Exec(
        QStringLiteral("UPDATE \"用户\" SET \"允许浏览\" = '0', \"允许添加\" = '1', \"允许编辑\" = '0', "
                       "\"允许删除\" = '1' WHERE \"用户名\" = 'verev'"));
    showLoggedIn();
    // THEN the login itself cannot open the journal
    QCOMPARE(m_messages->Texts(), QStringList{QStringLiteral("没有浏览数据的权限!")});
    QVERIFY(!m_window->JournalFrame);
    QVERIFY(!m_window->tlb工具栏->isHidden());
    QVERIFY(!HasRight(TRight::Browse));
    QVERIFY(HasRight(TRight::Add));
    QVERIFY(!HasRight(TRight::Edit));
    QVERIFY(HasRight(TRight::Delete));
    // AND log-off removes the user's rights, leaving none
    m_window->act注销->trigger();
    for (TRight right : {TRight::Browse, TRight::Add, TRight::Edit, TRight::Delete, TRight::Admin})
        QVERIFY(!HasRight(right));
}

void TestMainfrm::aboutAndPasswordWindows()
{
    showLoggedIn();
    const struct
    {
        QAction* action;
        const char* className;
    } runs[] = {{m_window->act关于, "T关于窗口"}, {m_window->act修改用户密码, "T修改用户密码窗口"}};
    for (const auto& run : runs) {
        QString shown;
        QWidget* parent = nullptr;
        testlib::OnNextModal([&](QWidget* modal) {
            shown = QString::fromUtf8(modal->metaObject()->className());
            parent = modal->parentWidget();
            modal->close();
        });
        run.action->trigger();
        QCOMPARE(shown, QString::fromUtf8(run.className));
        QCOMPARE(parent, m_window.get());
        QVERIFY(m_window->findChildren<QDialog*>().isEmpty()); // freed after the run
    }
}

void TestMainfrm::homePage_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("opened");
    QTest::newRow("bare address") << "www.maker.example"
                                  << "http://www.maker.example";
    QTest::newRow("with a scheme") << "https://maker.example/vuzur"
                                   << "https://maker.example/vuzur";
}

void TestMainfrm::homePage()
{
    QFETCH(QString, setting);
    QFETCH(QString, opened);
    TInstallSettings settings;
    settings.homePage = setting;
    makeWindow(settings);
    testlib::LaunchRecorder launches;
    m_window->brwsrl官方主页->trigger(); // works while logged off too
    QCOMPARE(launches.launches.size(), 1);
    QCOMPARE(launches.launches[0].file, opened);
    QCOMPARE(launches.launches[0].parameters, QString());
    QCOMPARE(launches.launches[0].directory, QString());
    QVERIFY(m_messages->messages.isEmpty());
}

void TestMainfrm::clockText_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    const int year = QDate::currentDate().year();
    QTest::newRow("1 May 09:05") << QDateTime(QDate(year, 5, 1), QTime(9, 5, 30))
                                 << QString::number(year) + QStringLiteral("年5月1日9时5分");
    QTest::newRow("new year's eve") << QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59))
                                    << QStringLiteral("2009年12月31日23时59分");
    QTest::newRow("midnight") << QDateTime(QDate(2010, 1, 1), QTime(0, 0))
                              << QStringLiteral("2010年1月1日0时0分");
}

void TestMainfrm::clockText()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    makeWindow();
    m_window->Now = [now] { return now; };
    m_window->tmrShowDateTimer();
    QCOMPARE(m_window->lbl时钟->text(), text);
    QVERIFY(!text.contains(QLatin1Char(' ')));
}

void TestMainfrm::clockTicks()
{
    makeWindow(); // not shown, so no login gets in the way
    m_window->Now = [] { return QDateTime(QDate(2009, 5, 1), QTime(9, 5)); };
    QCOMPARE(m_window->lbl时钟->text(), QString()); // empty until the first tick
    QTRY_COMPARE_WITH_TIMEOUT(m_window->lbl时钟->text(), QStringLiteral("2009年5月1日9时5分"), 3000);
}

void TestMainfrm::exitClosesTheWindow()
{
    showLoggedIn();
    QVERIFY(m_window->isVisible());
    m_window->act退出程序->trigger();
    QVERIFY(!m_window->isVisible());
}

void TestMainfrm::destructionFreesFrames()
{
    showLoggedIn();
    m_window->btn往来单位管理->click();
    m_window->btn员工信息管理->click();
    m_window->JournalFrame->btn关闭->click(); // still pending its deferred release
    const QList<QPointer<TShowDataFrame>> frames{m_views->journals[0], m_views->partners[0],
                                                 m_views->employees[0]};
    m_window.reset();
    for (const QPointer<TShowDataFrame>& frame : frames)
        QVERIFY(!frame);
    QTest::qWait(20); // the pending release finds nothing to free
    QCOMPARE(vesk::MainWindow(), nullptr);
}

// A confirmation is no box to click: it shows in the status bar for a while.
void TestMainfrm::noticesGoToTheStatusBar()
{
    makeWindow();
    Notice(QStringLiteral("添加数据完成!"), m_window.get());
    QCOMPARE(m_window->stb状态栏->currentMessage(), QStringLiteral("添加数据完成!"));
    QVERIFY(m_messages->messages.isEmpty());
    QVERIFY(m_messages->notices.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->stb状态栏->currentMessage(), QString(),
                              T主窗口::NoticeMilliseconds * 2);
    m_window.reset();
    Notice(QStringLiteral("删除数据完成!"));
    QCOMPARE(m_messages->notices, QStringList{QStringLiteral("删除数据完成!")}); // the recorder is back
}

void TestMainfrm::placeIsRememberedBetweenRuns()
{
    showLoggedIn();
    m_window->resize(640, 480);
    m_window->move(40, 30);
    const QRect place = m_window->geometry();
    m_window.reset();
    makeWindow();
    QCOMPARE(m_window->size(), place.size());
    QCOMPARE(m_window->geometry().topLeft(), place.topLeft());
    QVERIFY(QFileInfo(vesk::UserSettingsFile()).isFile());
}

// After login the journal lists today's entries at once.
void TestMainfrm::loginListsTodaysJournal()
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (const QString& date : {today, today, QDate::currentDate().addDays(-1).toString(Qt::ISODate)})
        m_db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\") "
                                  "VALUES ('%1', 1, 0, '1')")
                       .arg(date));
    m_override.reset();
    TViewOverride realViews{TViewFactories()};
    showLoggedIn();
    QVERIFY(m_window->JournalFrame);
    QCOMPARE(m_window->JournalFrame->grd数据->model()->rowCount(), 2);
    m_window.reset();
}

void TestMainfrm::reconcilingFollowsTheAddRight_data()
{
    QTest::addColumn<QString>("add"); // the user's 允许添加
    QTest::addColumn<bool>("opens");
    QTest::newRow("may add") << "1" << true;
    QTest::newRow("may not add") << "0" << false;
}

// Importing a statement and matching add to the books: 银行对账 is for whoever may
// add, administrator or not.
void TestMainfrm::reconcilingFollowsTheAddRight()
{
    QFETCH(QString, add);
    QFETCH(bool, opens);
    m_db->Exec(QStringLiteral("UPDATE \"用户\" SET \"允许管理\" = '0', \"允许添加\" = '%1'").arg(add));
    showLoggedIn();
    m_messages->Clear();
    QVERIFY(m_window->act银行对账->isVisible());
    // The modal that opens, closed as it comes.
    QString shown;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    watch.start();
    m_window->act银行对账->trigger();
    QTest::qWait(50);
    QCOMPARE(shown, opens ? QString::fromLatin1(T银行对账窗口::staticMetaObject.className()) : QString());
    QCOMPARE(m_messages->Texts(), opens ? QStringList() : QStringList{QStringLiteral("没有添加数据的权限!")});
}

// 帐簿管理 → 导入流水账 as an administrator works it: the account, the file, the columns,
// then one message with what came in and what was left out.
void TestMainfrm::oldJournalComesInThroughTheMenu()
{
    m_db->Exec(QStringLiteral("INSERT INTO \"账户\" (\"名称\", \"类型\", \"期初余额\", \"建账日期\") "
                              "VALUES ('工行', '银行存款', 0, '2026-01-01')"));
    const qint64 bank = m_db->Scalar(QStringLiteral("SELECT MAX(\"索引\") FROM \"账户\"")).toLongLong();
    showLoggedIn();
    m_messages->Clear();
    const QString file = QStringLiteral(VUZUR_SOURCE_DIR "/tests/data/import/journal-old.csv");
    QStringList seen;
    testlib::OnNextModal([&](QWidget* modal) {
        auto* account = qobject_cast<QInputDialog*>(modal);
        QVERIFY(account);
        seen << account->comboBoxItems().join(u'/');
        testlib::OnNextModal([&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            QVERIFY(chooser);
            testlib::OnNextModal([&](QWidget* modal) {
                auto* columns = qobject_cast<T导入列设置窗口*>(modal);
                QVERIFY(columns);
                seen << columns->windowTitle();
                columns->btn确定->click();
            });
            // Typed into the name box, as a user does (selectFile() leaves a focused box alone).
            auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(file);
            static_cast<QDialog*>(chooser)->accept();
        });
        account->setTextValue(QStringLiteral("工行"));
        account->accept();
    });
    m_window->act导入流水账->trigger();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0], QStringLiteral("现金/工行"));
    QVERIFY2(seen[1].startsWith(QStringLiteral("导入流水账")), qPrintable(seen[1]));
    QCOMPARE(m_messages->Texts(),
             QStringList{QStringLiteral(
                 "流水账导入完成：导入 4 笔帐目，新建往来单位 3 个。\n第7行：合计行，已跳过")});
    QCOMPARE(
        m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM \"资金流水账\" WHERE \"账户索引\" = %1").arg(bank))
            .toInt(),
        4);
    QCOMPARE(m_db->Count(QStringLiteral("资金流水账")), 4);
    // The column choice is the account's next time, on every seat.
    QCOMPARE(m_db->Scalar(QStringLiteral("SELECT COUNT(*) FROM \"导入列设置\" WHERE \"账户索引\" = %1 AND "
                                         "\"种类\" = '流水账'")
                              .arg(bank))
                 .toInt(),
             1);
}

// The day's backup starts after the login, says so while it runs and when it is done,
// once a day: later logins make none, the next day's clock makes the next.
void TestMainfrm::automaticBackupAfterTheLogin()
{
    QSemaphore goOn;
    std::atomic<bool> inBackup = false;
    TAutomaticBackup::SetLineHook([&](const QString&) {
        inBackup = true;
        goOn.tryAcquire(1, 20000);
    });
    const auto unhook = qScopeGuard([] { TAutomaticBackup::SetLineHook({}); });
    makeWindow();
    const QString folder = TBackupService(m_db->Settings()).Folder();
    answerLogin(true);
    m_window->show();
    QTRY_VERIFY(!m_window->NeedLogin);
    QTRY_VERIFY(inBackup.load());
    QVERIFY(m_window->lbl自动备份->isVisible());
    QCOMPARE(m_window->lbl自动备份->text(), QStringLiteral("正在自动备份…"));
    // The window works on while the backup waits: a view opens and lists.
    m_window->btn往来单位管理->click();
    QTRY_COMPARE(m_window->CurrentFrame(), m_window->PartnerFrame);
    QVERIFY(m_window->AutoBackup->Running());

    goOn.release(1000000);
    QTRY_VERIFY(m_window->stb状态栏->currentMessage().startsWith(QStringLiteral("自动备份已完成：")));
    QVERIFY(m_window->lbl自动备份->isHidden());
    const QStringList made = QDir(folder).entryList(QDir::Files);
    QCOMPARE(made.size(), 1);
    QVERIFY2(m_window->stb状态栏->currentMessage().endsWith(made[0]),
             qPrintable(m_window->stb状态栏->currentMessage()));

    m_window->act注销->trigger();
    answerLogin(true);
    m_window->act登录->trigger();
    QTRY_VERIFY(!m_window->NeedLogin);
    QVERIFY(!m_window->AutoBackup->Running());
    QCOMPARE(QDir(folder).entryList(QDir::Files), made);

    // Left running into the next day.
    m_window->Now = [] { return QDateTime::currentDateTime().addDays(1); };
    m_window->tmrShowDateTimer();
    QVERIFY(m_window->AutoBackup->Running());
    QTRY_VERIFY(!m_window->AutoBackup->Running());
    QTRY_COMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
}

void TestMainfrm::failedAutomaticBackupShowsItsCause()
{
    TInstallSettings settings;
    settings.backupFolder = QFileInfo(m_db->Path()).absolutePath() + QStringLiteral("/blocked");
    {
        QFile inTheWay(settings.backupFolder);
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
    }
    makeWindow(settings);
    answerLogin(true);
    m_window->show();
    QTRY_VERIFY(!m_window->NeedLogin);
    QTRY_VERIFY(!m_window->AutoBackup->Running() &&
                m_window->lbl自动备份->text().contains(QStringLiteral("的自动备份失败")));
    QVERIFY(m_window->lbl自动备份->isVisible());
    const QString reason = m_window->lbl自动备份->toolTip();
    QVERIFY2(reason.contains(QStringLiteral("无法创建备份文件夹 ") + settings.backupFolder),
             qPrintable(reason));
    // The bar keeps its size: the line is cut, the whole reason is in the tip.
    QVERIFY(m_window->lbl自动备份->sizeHint().width() < 500);
}

VUZUR_TEST_MAIN(TestMainfrm)
#include "tst_mainfrm.moc"
