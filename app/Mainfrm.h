// The main window: menu, toolbar (while logged in), the frame area that holds the
// list views one above the other, and the status-bar clock.
#pragma once

#include "data/Backup.h"
#include "data/Installsettings.h"
#include "ui/Accessrights.h"
#include "vesk/Veskbase.h"

#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QStackedWidget;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TShowDataFrame;
class TAutomaticBackup;

// Makes a window no larger than its screen's free area and puts it wholly there
// (centred when asked or when it is not already), whatever the scale of the screen.
void PlaceOnScreen(QWidget* window, bool centre);

class T主窗口 : public QMainWindow
{
    Q_OBJECT

public:
    explicit T主窗口(QWidget* parent = nullptr, const TInstallSettings& settings = TInstallSettings::Read());
    ~T主窗口() override;

    QMenuBar* actmmb菜单;
    QObject* actmgrMain; // owns the actions
    QAction* act登录;
    QAction* act诊断信息;
    QAction* act注销;
    QAction* act修改用户密码;
    QAction* act退出程序;
    QAction* act备份数据;
    QAction* act恢复数据;
    QAction* brwsrl官方主页;
    QAction* act关于;
    QAction* act期初设置;
    QAction* act结账;
    QAction* act用户管理; // shown to an administrator only
    QAction* act操作日志;
    QAction* act账户设置;   // shown to an administrator only
    QAction* act银行对账;   // for those allowed to add entries
    QAction* act导入流水账; // shown to an administrator only

    QToolBar* tlb工具栏;
    QToolButton* btn资金流水账管理;
    QToolButton* btn资金日报表;
    QToolButton* btn往来单位管理;
    QToolButton* btn员工信息管理;
    QToolButton* btn图表中心;
    QToolButton* btn统计中心;

    QStackedWidget* pnl框架;
    QStatusBar* stb状态栏;
    QLabel* lbl时钟;
    QLabel* lbl结账状态; // the closed-through day
    QLabel* lbl用户;     // who is logged in
    QLabel* lbl自动备份; // the day's automatic backup while it runs, or why it failed
    QTimer* tmrShowDate;
    // The day's automatic backup, made in the background after a login.
    TAutomaticBackup* AutoBackup;

    TShowDataFrame* PartnerFrame = nullptr;
    TShowDataFrame* EmployeeFrame = nullptr;
    TShowDataFrame* JournalFrame = nullptr;
    TShowDataFrame* LogFrame = nullptr;
    TShowDataFrame* AccountFrame = nullptr;
    TShowDataFrame* FundsReportFrame = nullptr;
    bool NeedLogin = true;

    // The clock's "now"; tests set a fixed time.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // The frame in front of the frame area, or nullptr when it is empty.
    TShowDataFrame* CurrentFrame() const;

    void FormActivate();
    void act注销Execute();
    void act修改用户密码Execute();
    void act退出程序Execute();
    void act备份数据Execute();
    void act恢复数据Execute();
    void brwsrl官方主页BeforeBrowse();
    void brwsrl官方主页Execute();
    void act关于Execute();
    void btn资金流水账管理Click();
    void btn往来单位管理Click();
    void btn员工信息管理Click();
    void btn图表中心Click();
    void btn统计中心Click();
    void tmrShowDateTimer();
    // The book's settings, for a user with every right.
    void act期初设置Execute();
    void act结账Execute();
    void UpdateClosedThrough();
    void act用户管理Execute();
    void act操作日志Execute();
    void act账户设置Execute();
    void act银行对账Execute();
    void act导入流水账Execute();
    // The file through the column dialog (remembered per account) into the account.
    void ImportJournalFile(qint64 account, const QString& path);
    void btn资金日报表Click();

    QString HomePageAddress() const { return m_homePage; }

    static constexpr int NoticeMilliseconds = 5000;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    // The constructor's parts, in the order it runs them.
    void placeWindow();
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void startClock();
    void connectActions();
    // Once a day, after a login: the day is the clock's.
    void startAutomaticBackup();
    void automaticBackupEnded(const TBackupService::TAutomaticOutcome& outcome);
    void waitForAutomaticBackup();

    void showFrame(TShowDataFrame*& member, TShowDataFrame* (*create)(QWidget*));
    void runWindow(QDialog* (*create)(QWidget*));
    void frameDestroyed(TShowDataFrame* frame);
    void destroyFrames();
    void removeRights();
    void showAdminActions();
    // The title bar names the user and the books, the status bar the user.
    void ShowWhoAndWhere();
    QString BooksName() const;
    // Ctrl+1… open the views, as the tool bar's buttons say.
    void GiveViewsKeys();
    // The place placeWindow puts back, with the screen and scale it was left on.
    void SavePlace();
    QString m_userName;

    TInstallSettings m_settings;
    QString m_homePage;
    // Frames in the order they were brought forward, the front one last.
    QList<TShowDataFrame*> m_order;
    TRightsProvider m_previousRights;
    vesk::NoticePresenter m_previousNotice;
    vesk::SavedFilePresenter m_previousSavedFile;
    QPointer<QWidget> m_savedFileBar; // the last saved file's name and actions in the status bar
    bool m_rightsInstalled = false;
    bool m_inLogin = false;
    bool m_loginQueued = false;
    bool m_swallowActivation = false;
    bool m_destroying = false;
    bool m_shown = false;
    QDate m_clockDay; // the day the clock last showed
};

// The single instance while it lives.
extern T主窗口* 主窗口;
