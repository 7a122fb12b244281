#include "app/Mainfrm.h"

#include "accounts/Accountdm.h"
#include "accounts/Accountfam.h"
#include "accounts/Fundsreportfam.h"
#include "app/Aboutfrm.h"
#include "app/Backupfrm.h"
#include "app/Diagnosticsfrm.h"
#include "app/Tamosystem.h"
#include "app/Views.h"
#include "data/Autobackup.h"
#include "data/Maindm.h"
#include "import/Importmapfrm.h"
#include "journal/Journalimportdm.h"
#include "journal/Moneylogfam.h"
#include "journal/Monthclosefrm.h"
#include "journal/Openingbalancefrm.h"
#include "reconcile/Reconcilefrm.h"
#include "ui/Accessrights.h"
#include "ui/Showdatafam.h"
#include "users/Changepasswordfrm.h"
#include "users/Loginfrm.h"
#include "users/Useradminfrm.h"
#include "users/Userdm.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdiagnostics.h"
#include "vesk/Vesksettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <memory>

T主窗口* 主窗口 = nullptr;

namespace {

// White, with a lowered bevel on its left, right and bottom edges.
class TFrameArea : public QStackedWidget
{
public:
    explicit TFrameArea(QWidget* parent) : QStackedWidget(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setContentsMargins(1, 0, 1, 1);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect();
        p.setPen(QApplication::palette().color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(QApplication::palette().color(QPalette::Light));
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
    }
};

// The shell opens a bare "www.…" as a web address only on some systems.
QString webAddress(const QString& address)
{
    QString a = address.trimmed();
    if (a.isEmpty() || a.contains(QLatin1String("://")))
        return a;
    return QStringLiteral("http://") + a;
}

QAction* makeAction(QObject* owner, const char* name, const QString& caption, const QString& hint)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromUtf8(name));
    action->setStatusTip(hint);
    return action;
}

// The client's rectangle, put back as a client's rectangle. Not saveGeometry(): restored
// before the window manager has framed the window, that puts the client where the frame
// was, and the window creeps down by a title bar at every start.
const QString placeKey = QStringLiteral("mainwindow/place");
// The screen's room and scale the place was left on.
const QString placeScreenKey = QStringLiteral("mainwindow/screen");
const QString placeScaleKey = QStringLiteral("mainwindow/scale");

} // namespace

void PlaceOnScreen(QWidget* window, bool centre)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // The title bar and borders, once the window system has told them.
    const QMargins margins = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    QSize size = window->size().boundedTo(room.size() - frame).expandedTo(window->minimumSize());
    window->resize(size);
    QRect place(window->pos(), size + frame);
    // A place that fits is left alone: move() places the frame, and would shift a client
    // rectangle put back by setGeometry() down by the title bar.
    if (!centre && room.contains(place))
        return;
    place.moveCenter(room.center());
    place.moveLeft(std::max(place.left(), room.left()));
    place.moveTop(std::max(place.top(), room.top()));
    window->move(place.topLeft());
}

T主窗口::T主窗口(QWidget* parent, const TInstallSettings& settings)
    : QMainWindow(parent), m_settings(settings)
{
    主窗口 = this;
    vesk::SetMainWindow(this);
    setObjectName(QStringLiteral("主窗口"));
    setWindowTitle(AppTitle);
    setWindowIcon(ProgramIcon());
    // Docks group the window with the menu entry of this name.
    QGuiApplication::setDesktopFileName(DesktopFileName);
    setFont(SongFont(14));
    setMinimumSize(500, 320);
    placeWindow();
    createActions();
    createMenus();
    createToolBar();
    pnl框架 = new TFrameArea(this);
    pnl框架->setObjectName(QStringLiteral("pnl框架"));
    setCentralWidget(pnl框架);
    AutoBackup = new TAutomaticBackup(m_settings, this);
    AutoBackup->setObjectName(QStringLiteral("AutoBackup"));
    connect(AutoBackup, &TAutomaticBackup::Finished, this, &T主窗口::automaticBackupEnded);
    createStatusBar();
    startClock();
    connectActions();
}

static QSize UsefulSize(const QRect& room)
{
    // Wide enough for the journal's columns where the screen has the room, never
    // more than most of it.
    return QSize(1180, 780).boundedTo(QSize(room.width() * 9 / 10, room.height() * 9 / 10));
}

// Where the window was left, when that was on this screen at this scale; else a size
// useful here, centred.
void T主窗口::placeWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const qreal scale = screen ? screen->devicePixelRatio() : 1;
    const QRect place = vesk::UserSetting(placeKey).toRect();
    // A place is in the pixels of the screen and scale it was left on: on another
    // screen or at another scale it would be some other size, so it is not used.
    const bool fits = place.isValid() && vesk::UserSetting(placeScreenKey).toRect() == room &&
                      qFuzzyCompare(vesk::UserSetting(placeScaleKey, 0.0).toDouble(), scale) &&
                      room.contains(place) && place.width() >= minimumWidth() &&
                      place.height() >= minimumHeight();
    if (fits)
        setGeometry(place);
    else
        resize(UsefulSize(room).expandedTo(minimumSize()));
    PlaceOnScreen(this, !fits);
}

void T主窗口::SavePlace()
{
    const QScreen* screen = this->screen();
    vesk::SetUserSetting(placeKey, geometry());
    vesk::SetUserSetting(placeScreenKey, screen ? screen->availableGeometry() : QRect());
    vesk::SetUserSetting(placeScaleKey, screen ? screen->devicePixelRatio() : 1.0);
}

// The actions of the menus, owned by actmgrMain.
void T主窗口::createActions()
{
    actmgrMain = new QObject(this);
    actmgrMain->setObjectName(QStringLiteral("actmgrMain"));
    act登录 = makeAction(actmgrMain, "act登录", QStringLiteral("登录(&I)"), QStringLiteral("登录"));
    act注销 = makeAction(actmgrMain, "act注销", QStringLiteral("注销(&O)"), QStringLiteral("注销"));
    act修改用户密码 = makeAction(actmgrMain, "act修改用户密码", QStringLiteral("修改密码(&C)"), QString());
    act退出程序 =
        makeAction(actmgrMain, "act退出程序", QStringLiteral("退出(&E)"), QStringLiteral("退出青枫财务管理"));
    brwsrl官方主页 = makeAction(actmgrMain, "brwsrl官方主页", QStringLiteral("官方主页(&U)"),
                                QStringLiteral("访问官方主页"));
    act关于 = makeAction(actmgrMain, "act关于", QStringLiteral("关于(&A)"), QString());
    act诊断信息 = makeAction(actmgrMain, "act诊断信息", QStringLiteral("诊断信息(&D)"), QString());
    act期初设置 = makeAction(actmgrMain, "act期初设置", QStringLiteral("期初设置(&Q)"),
                             QStringLiteral("建账日期与期初余额"));
    act结账 = makeAction(actmgrMain, "act结账", QStringLiteral("结账(&J)"), QStringLiteral("结账与反结账"));
    act用户管理 =
        makeAction(actmgrMain, "act用户管理", QStringLiteral("用户管理(&M)"), QStringLiteral("用户与权限"));
    act操作日志 = makeAction(actmgrMain, "act操作日志", QStringLiteral("操作日志(&L)"),
                             QStringLiteral("谁在何时添加、修改、删除了什么"));
    act账户设置 = makeAction(actmgrMain, "act账户设置", QStringLiteral("账户设置(&Z)"),
                             QStringLiteral("现金与银行存款账户"));
    act导入流水账 = makeAction(actmgrMain, "act导入流水账", QStringLiteral("导入流水账(&W)…"),
                               QStringLiteral("把以前用电子表格记的流水账导入一个账户"));
    act银行对账 = makeAction(actmgrMain, "act银行对账", QStringLiteral("银行对账(&Y)…"),
                             QStringLiteral("导入银行对账单，与银行存款日记账核对，编制余额调节表"));
    act备份数据 =
        makeAction(actmgrMain, "act备份数据", QStringLiteral("备份数据(&B)…"), QStringLiteral("备份帐簿"));
    act恢复数据 = makeAction(actmgrMain, "act恢复数据", QStringLiteral("恢复数据(&R)…"),
                             QStringLiteral("从备份恢复帐簿"));
}

// 帐簿管理 and 帮助.
void T主窗口::createMenus()
{
    actmmb菜单 = menuBar();
    actmmb菜单->setObjectName(QStringLiteral("actmmb菜单"));
    QMenu* books = actmmb菜单->addMenu(QStringLiteral("帐簿管理(&S)"));
    books->setObjectName(QStringLiteral("mnu帐簿管理"));
    books->addAction(act登录);
    books->addAction(act注销);
    books->addSeparator();
    books->addAction(act修改用户密码);
    books->addSeparator();
    books->addAction(act期初设置);
    books->addAction(act账户设置);
    books->addAction(act结账);
    books->addAction(act银行对账);
    books->addAction(act导入流水账);
    books->addSeparator();
    books->addAction(act用户管理);
    books->addAction(act操作日志);
    books->addSeparator();
    books->addAction(act备份数据);
    books->addAction(act恢复数据);
    books->addSeparator();
    books->addAction(act退出程序);
    QMenu* help = actmmb菜单->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("mnu帮助"));
    help->addAction(brwsrl官方主页);
    help->addAction(act诊断信息);
    help->addAction(act关于);
}

// The tool bar's buttons open the views; it shows once a user is logged in.
void T主窗口::createToolBar()
{
    tlb工具栏 = new TGradientToolBar(this);
    tlb工具栏->setObjectName(QStringLiteral("tlb工具栏"));
    tlb工具栏->setWindowTitle(QStringLiteral("工具栏"));
    tlb工具栏->setIconSize(QSize(24, 24));
    btn资金流水账管理 = AddToolbarButton(tlb工具栏, QStringLiteral("btn资金流水账管理"),
                                         QStringLiteral("资金流水账"), 5, 105, 30);
    btn资金日报表 = AddToolbarButton(tlb工具栏, QStringLiteral("btn资金日报表"), QStringLiteral("资金日报表"),
                                     8, 105, 30);
    btn往来单位管理 = AddToolbarButton(tlb工具栏, QStringLiteral("btn往来单位管理"),
                                       QStringLiteral("往来单位"), 6, 105, 30);
    btn员工信息管理 = AddToolbarButton(tlb工具栏, QStringLiteral("btn员工信息管理"),
                                       QStringLiteral("员工信息"), 7, 105, 30);
    btn图表中心 =
        AddToolbarButton(tlb工具栏, QStringLiteral("btn图表中心"), QStringLiteral("图表中心"), 8, 105, 30);
    btn统计中心 =
        AddToolbarButton(tlb工具栏, QStringLiteral("btn统计中心"), QStringLiteral("统计中心"), 13, 105, 30);
    addToolBar(Qt::TopToolBarArea, tlb工具栏);
    tlb工具栏->hide();
    GiveViewsKeys();
}

// The clock, the notices and the closed-through day.
void T主窗口::createStatusBar()
{
    stb状态栏 = statusBar();
    stb状态栏->setObjectName(QStringLiteral("stb状态栏"));
    stb状态栏->setSizeGripEnabled(true);
    lbl时钟 = new QLabel(stb状态栏);
    lbl时钟->setObjectName(QStringLiteral("lbl时钟"));
    lbl时钟->setContentsMargins(4, 0, 4, 0);
    stb状态栏->addWidget(lbl时钟, 1);
    lbl用户 = new QLabel(stb状态栏);
    lbl用户->setObjectName(QStringLiteral("lbl用户"));
    lbl用户->setContentsMargins(4, 0, 4, 0);
    stb状态栏->addPermanentWidget(lbl用户);
    // Confirmations that need no click.
    m_previousNotice = vesk::SetNoticePresenter(
        [this](const QString& text, QWidget*) { stb状态栏->showMessage(text, NoticeMilliseconds); });
    // A saved file stays named in the bar, with its actions, until the next one.
    m_previousSavedFile = vesk::SetSavedFilePresenter([this](const QString& file, bool opened, QWidget*) {
        delete m_savedFileBar;
        m_savedFileBar = vesk::SavedFileBar(file, opened, stb状态栏);
        stb状态栏->insertWidget(1, m_savedFileBar);
        m_savedFileBar->show();
    });
    lbl结账状态 = new QLabel(stb状态栏);
    lbl结账状态->setObjectName(QStringLiteral("lbl结账状态"));
    lbl结账状态->setContentsMargins(4, 0, 4, 0);
    stb状态栏->addPermanentWidget(lbl结账状态);
    lbl自动备份 = new QLabel(stb状态栏);
    lbl自动备份->setObjectName(QStringLiteral("lbl自动备份"));
    lbl自动备份->setContentsMargins(4, 0, 4, 0);
    lbl自动备份->hide();
    stb状态栏->addPermanentWidget(lbl自动备份);
}

void T主窗口::startAutomaticBackup()
{
    if (NeedLogin || !AutoBackup->StartIfDue(Now ? Now() : QDateTime::currentDateTime()))
        return;
    lbl自动备份->setStyleSheet(QString());
    lbl自动备份->setText(QStringLiteral("正在自动备份…"));
    lbl自动备份->setToolTip(
        QStringLiteral("正在备份帐簿。可以照常工作；退出程序时备份取消，下次启动后重做。"));
    lbl自动备份->show();
}

void T主窗口::waitForAutomaticBackup()
{
    if (!AutoBackup->Running())
        return;
    stb状态栏->showMessage(QStringLiteral("正在等待自动备份完成…"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    while (AutoBackup->Running()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(20);
    }
    QApplication::restoreOverrideCursor();
}

void T主窗口::automaticBackupEnded(const TBackupService::TAutomaticOutcome& outcome)
{
    using TKind = TBackupService::TAutomaticOutcome::TKind;
    if (outcome.kind == TKind::Failed) {
        // It stays until the next backup: the reason in full when pointed at.
        QString line = outcome.message;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lbl自动备份->setStyleSheet(QStringLiteral("color: #c00000;"));
        lbl自动备份->setText(lbl自动备份->fontMetrics().elidedText(line, Qt::ElideRight, 420));
        lbl自动备份->setToolTip(outcome.message);
        lbl自动备份->show();
        return;
    }
    lbl自动备份->hide();
    if (outcome.kind == TKind::Made)
        stb状态栏->showMessage(
            QStringLiteral("自动备份已完成：%1").arg(QDir::toNativeSeparators(outcome.file)),
            NoticeMilliseconds);
}

// The status bar's clock, every second.
void T主窗口::startClock()
{
    tmrShowDate = new QTimer(this);
    tmrShowDate->setObjectName(QStringLiteral("tmrShowDate"));
    tmrShowDate->setInterval(1000);
    connect(tmrShowDate, &QTimer::timeout, this, &T主窗口::tmrShowDateTimer);
    tmrShowDate->start();
}

// Each action and button to its handler; the administration shows for administrators only.
void T主窗口::connectActions()
{
    connect(act登录, &QAction::triggered, this, [this] { FormActivate(); });
    connect(act注销, &QAction::triggered, this, [this] { act注销Execute(); });
    connect(act修改用户密码, &QAction::triggered, this, [this] { act修改用户密码Execute(); });
    connect(act期初设置, &QAction::triggered, this, [this] { act期初设置Execute(); });
    connect(act结账, &QAction::triggered, this, [this] { act结账Execute(); });
    connect(act用户管理, &QAction::triggered, this, [this] { act用户管理Execute(); });
    connect(act操作日志, &QAction::triggered, this, [this] { act操作日志Execute(); });
    connect(act账户设置, &QAction::triggered, this, [this] { act账户设置Execute(); });
    connect(act银行对账, &QAction::triggered, this, [this] { act银行对账Execute(); });
    connect(act导入流水账, &QAction::triggered, this, [this] { act导入流水账Execute(); });
    connect(btn资金日报表, &QToolButton::clicked, this, [this] { btn资金日报表Click(); });
    showAdminActions();
    connect(act退出程序, &QAction::triggered, this, [this] { act退出程序Execute(); });
    connect(act备份数据, &QAction::triggered, this, [this] { act备份数据Execute(); });
    connect(act恢复数据, &QAction::triggered, this, [this] { act恢复数据Execute(); });
    connect(brwsrl官方主页, &QAction::triggered, this, [this] {
        brwsrl官方主页BeforeBrowse();
        brwsrl官方主页Execute();
    });
    connect(act关于, &QAction::triggered, this, [this] { act关于Execute(); });
    connect(act诊断信息, &QAction::triggered, this, [this] {
        GuardUserAction(this, [this] {
            ExecModal(
                new T诊断信息窗口(this, m_settings, 主数据模块 ? 主数据模块->ConnectionName() : QString()));
        });
    });
    connect(btn资金流水账管理, &QToolButton::clicked, this, [this] { btn资金流水账管理Click(); });
    connect(btn往来单位管理, &QToolButton::clicked, this, [this] { btn往来单位管理Click(); });
    connect(btn员工信息管理, &QToolButton::clicked, this, [this] { btn员工信息管理Click(); });
    connect(btn图表中心, &QToolButton::clicked, this, [this] { btn图表中心Click(); });
    connect(btn统计中心, &QToolButton::clicked, this, [this] { btn统计中心Click(); });
}

T主窗口::~T主窗口()
{
    m_destroying = true;
    // The program ends: a backup still on is stopped, not waited for.
    AutoBackup->Cancel();
    if (m_shown)
        SavePlace();
    vesk::SetNoticePresenter(std::move(m_previousNotice));
    vesk::SetSavedFilePresenter(std::move(m_previousSavedFile));
    // Leaving the program logs the user off; a log that cannot be written stops no exit.
    if (!NeedLogin && 用户模块) {
        try {
            用户模块->Logoff();
        } catch (...) {
            qCWarning(lcVesk).noquote() << "logging off on the way out failed:" << vesk::CaughtText();
        }
    }
    destroyFrames();
    removeRights();
    if (主窗口 == this)
        主窗口 = nullptr;
    if (vesk::MainWindow() == this)
        vesk::SetMainWindow(nullptr);
}

TShowDataFrame* T主窗口::CurrentFrame() const
{
    return m_order.isEmpty() ? nullptr : m_order.last();
}

bool T主窗口::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && !m_inLogin) {
        if (m_swallowActivation) {
            // The window coming back from its own login dialog is no new activation.
            m_swallowActivation = false;
        } else if (NeedLogin && !m_loginQueued) {
            // Out of the activation itself: the window is painted before the dialog.
            m_loginQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_loginQueued = false;
                if (isActiveWindow() && !QApplication::activeModalWidget())
                    FormActivate();
            });
        }
    }
    return QMainWindow::event(e);
}

void T主窗口::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The program's own window asks to be active at start, so that its activation,
    // and with it the login, also comes where nothing else would activate it.
    if (!m_shown) {
        m_shown = true;
        PlaceOnScreen(this, false);
        activateWindow();
    }
}

void T主窗口::FormActivate()
{
    if (!NeedLogin || m_inLogin)
        return;
    m_inLogin = true;
    auto dialog = std::make_unique<T登录窗口>(this);
    dialog->exec();
    const bool loggedIn = dialog->LoggedIn;
    if (loggedIn) {
        m_userName = dialog->Users ? dialog->Users->CurrentUser : QString();
        const T用户权限 rights = dialog->Users ? dialog->Users->CurrentRights() : T用户权限{};
        removeRights();
        m_previousRights = SetRightsProvider([rights](TRight right) {
            switch (right) {
            case TRight::Browse:
                return rights.允许浏览;
            case TRight::Add:
                return rights.允许添加;
            case TRight::Edit:
                return rights.允许编辑;
            case TRight::Delete:
                return rights.允许删除;
            case TRight::Admin:
                return rights.允许管理;
            }
            return false;
        });
        m_rightsInstalled = true;
        tlb工具栏->show();
        btn资金流水账管理Click();
    }
    NeedLogin = !loggedIn;
    showAdminActions();
    if (loggedIn) {
        UpdateClosedThrough();
        startAutomaticBackup();
    }
    activateWindow();
    setFocus();
    m_swallowActivation = isVisible() && !isActiveWindow();
    dialog.reset();
    m_inLogin = false;
}

void T主窗口::removeRights()
{
    if (!m_rightsInstalled)
        return;
    SetRightsProvider(std::move(m_previousRights));
    m_previousRights = nullptr;
    m_rightsInstalled = false;
}

void T主窗口::act注销Execute()
{
    if (用户模块 && !NeedLogin)
        GuardUserAction(this, [] { 用户模块->Logoff(); });
    destroyFrames();
    tlb工具栏->hide();
    removeRights();
    NeedLogin = true;
    showAdminActions();
}

void T主窗口::GiveViewsKeys()
{
    int number = 0;
    for (QToolButton* view :
         {btn资金流水账管理, btn资金日报表, btn往来单位管理, btn员工信息管理, btn图表中心, btn统计中心}) {
        const QKeySequence keys(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_1 + number++)));
        view->setShortcut(keys);
        view->setToolTip(
            QStringLiteral("%1 (%2)").arg(view->text(), keys.toString(QKeySequence::NativeText)));
        view->setAccessibleName(view->text());
    }
}

QString T主窗口::BooksName() const
{
    const TInstallSettings::Target target = m_settings.DatabaseTarget();
    if (target.host.isEmpty())
        return QStringLiteral("本地帐簿");
    return target.port > 0 ? QStringLiteral("%1/%2").arg(target.host).arg(target.port) : target.host;
}

void T主窗口::ShowWhoAndWhere()
{
    const QString user = NeedLogin ? QString() : m_userName;
    QStringList title{AppTitle};
    if (!user.isEmpty())
        title << user;
    title << BooksName();
    setWindowTitle(title.join(QStringLiteral(" — ")));
    lbl用户->setText(user.isEmpty() ? QString() : QStringLiteral("用户：") + user);
}

void T主窗口::showAdminActions()
{
    ShowWhoAndWhere();
    const bool admin = !NeedLogin && HasAdminRight();
    for (QAction* action :
         {act期初设置, act结账, act用户管理, act操作日志, act恢复数据, act账户设置, act导入流水账})
        action->setVisible(admin);
}

void T主窗口::act账户设置Execute()
{
    if (NeedLogin || !CheckAdminRight(this))
        return;
    showFrame(AccountFrame, [](QWidget* owner) -> TShowDataFrame* { return new T账户设置框架(owner); });
}

void T主窗口::act银行对账Execute()
{
    // Importing and matching add to the books: whoever may add entries may reconcile.
    if (NeedLogin || !CheckRight(TRight::Add, this))
        return;
    try {
        T银行对账窗口 window(this);
        window.Query();
        window.exec();
    } catch (const vesk::Exception& e) {
        ErrorBox(e.Message(), this);
    }
}

void T主窗口::act导入流水账Execute()
{
    // Years of entries at once, on the first day: an administrator's set-up.
    if (NeedLogin || !CheckAdminRight(this))
        return;
    try {
        QStringList names;
        QList<qint64> keys;
        for (const T账户& a : T账户模块::List(false)) {
            names << a.名称;
            keys << a.索引;
        }
        bool chosen = false;
        const QString name = QInputDialog::getItem(this, QStringLiteral("导入流水账"),
                                                   QStringLiteral("导入到账户："), names, 0, false, &chosen);
        if (!chosen || name.isEmpty())
            return;
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("导入流水账"), vesk::SaveFolderPath(vesk::SaveFolder::Documents),
            QStringLiteral("流水账 (*.xlsx *.xls *.csv *.txt);;所有文件 (*)"));
        if (!path.isEmpty())
            ImportJournalFile(keys.at(names.indexOf(name)), path);
    } catch (const vesk::Exception& e) {
        ErrorBox(e.Message(), this);
    }
}

void T主窗口::ImportJournalFile(qint64 account, const QString& path)
{
    const TImportSheet sheet = ReadImportFile(path);
    const TColumnMapping remembered =
        RememberedMapping(sheet, reconcile::Mapping(account, JournalMappingKind), JournalFields());
    T导入列设置窗口 columns(QStringLiteral("导入流水账"), QFileInfo(path).fileName(), sheet, JournalFields(),
                            remembered,
                            {{QStringLiteral("日期")},
                             {QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("金额")},
                             {QStringLiteral("往来单位")}},
                            this);
    if (columns.exec() != QDialog::Accepted)
        return;
    const TJournalRead read = ReadJournalRows(sheet, columns.Mapping());
    const TJournalStored stored = StoreJournal(account, QFileInfo(path).fileName(), read);
    reconcile::SaveMapping(account, JournalMappingKind, MappingText(sheet, columns.Mapping()));
    QString text = QStringLiteral("流水账导入完成：导入 %1 笔帐目，新建往来单位 %2 个。")
                       .arg(stored.added)
                       .arg(stored.newPartners);
    for (const TSkippedRow& s : read.skipped)
        text += QStringLiteral("\n第%1行：%2，已跳过").arg(s.line).arg(s.reason);
    InfoBox(text, this);
}

void T主窗口::btn资金日报表Click()
{
    showFrame(FundsReportFrame, [](QWidget* owner) -> TShowDataFrame* { return new T资金日报表框架(owner); });
}

void T主窗口::act操作日志Execute()
{
    if (NeedLogin || !CheckAdminRight(this))
        return;
    showFrame(LogFrame, CreateLogFrame);
}

void T主窗口::act用户管理Execute()
{
    if (NeedLogin || !CheckAdminRight(this))
        return;
    GuardUserAction(this, [this] {
        T用户管理窗口 dialog(this);
        dialog.exec();
    });
}

void T主窗口::act修改用户密码Execute()
{
    GuardUserAction(this, [this] { ExecModal(new T修改用户密码窗口(this)); });
}

void T主窗口::act退出程序Execute()
{
    close();
}

void T主窗口::act备份数据Execute()
{
    if (NeedLogin)
        return;
    GuardUserAction(this, [this] { BackupWithDialog(this, m_settings); });
}

void T主窗口::act恢复数据Execute()
{
    if (NeedLogin)
        return;
    GuardUserAction(this, [&] {
        RestoreWithDialog(
            this, m_settings,
            [this] {
                // The day's backup of the books about to be replaced ends first: a stopped
                // one would keep them open in the engine a moment longer.
                waitForAutomaticBackup();
                act注销Execute(); // the frames' row sets go with the old books
                if (主数据模块)
                    主数据模块->db数据库().close();
            },
            [] {
                if (主数据模块 && !主数据模块->db数据库().open())
                    throw vesk::Exception(
                        QStringLiteral("数据库连接失败！\n请重新启动软件或重新安装修复错误。"));
            });
    });
    // Once the books were closed the user logs in again, to restored books or not: they
    // have their own users and passwords.
    if (NeedLogin)
        FormActivate();
}

void T主窗口::closeEvent(QCloseEvent* e)
{
    e->accept();
    // Outside a running loop (a test) there is nothing to end, and exit() would make
    // every later modal run return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

QMenu* T主窗口::createPopupMenu()
{
    // The toolbar's visibility follows the login alone.
    return nullptr;
}

void T主窗口::brwsrl官方主页BeforeBrowse()
{
    m_homePage = webAddress(m_settings.homePage);
}

void T主窗口::brwsrl官方主页Execute()
{
    StartProgram(m_homePage, QString(), QString());
}

void T主窗口::act关于Execute()
{
    GuardUserAction(this, [this] { ExecModal(new T关于窗口(this, m_settings)); });
}

void T主窗口::btn资金流水账管理Click()
{
    showFrame(JournalFrame, &CreateJournalFrame);
}

void T主窗口::btn往来单位管理Click()
{
    showFrame(PartnerFrame, &CreatePartnerFrame);
}

void T主窗口::btn员工信息管理Click()
{
    showFrame(EmployeeFrame, &CreateEmployeeFrame);
}

void T主窗口::btn图表中心Click()
{
    runWindow(&CreateChartWindow);
}

void T主窗口::btn统计中心Click()
{
    runWindow(&CreateStatisticsWindow);
}

void T主窗口::showFrame(TShowDataFrame*& member, TShowDataFrame* (*create)(QWidget*))
{
    if (!CheckRight(TRight::Browse, this))
        return;
    GuardUserAction(this, [&] {
        if (!member) {
            TShowDataFrame* frame = create(this);
            if (!frame)
                return;
            member = frame;
            pnl框架->addWidget(frame);
            frame->HostSlot = &member;
            connect(frame, &TShowDataFrame::destroying, this, &T主窗口::frameDestroyed);
        }
        m_order.removeOne(member);
        m_order.append(member);
        member->show();
        pnl框架->setCurrentWidget(member);
    });
}

void T主窗口::frameDestroyed(TShowDataFrame* frame)
{
    m_order.removeOne(frame);
    // What lay below the closed frame comes to the front.
    if (!m_destroying && !m_order.isEmpty())
        pnl框架->setCurrentWidget(m_order.last());
}

void T主窗口::runWindow(QDialog* (*create)(QWidget*))
{
    if (!CheckRight(TRight::Browse, this))
        return;
    GuardUserAction(this, [&] {
        if (QDialog* window = create(this))
            ExecModal(window);
    });
}

void T主窗口::destroyFrames()
{
    for (TShowDataFrame** member :
         {&PartnerFrame, &EmployeeFrame, &JournalFrame, &LogFrame, &AccountFrame, &FundsReportFrame}) {
        if (TShowDataFrame* frame = *member) {
            delete frame; // clears the member through its HostSlot
            *member = nullptr;
        }
    }
}

void T主窗口::tmrShowDateTimer()
{
    const QDateTime now = Now ? Now() : QDateTime::currentDateTime();
    lbl时钟->setText(DateTimeText(now, 1) + DateTimeText(now, 2));
    // A program left running overnight makes the new day's backup too.
    if (now.date() != m_clockDay) {
        m_clockDay = now.date();
        startAutomaticBackup();
    }
}

void T主窗口::act期初设置Execute()
{
    if (NeedLogin || !CheckAdminRight(this))
        return;
    T期初设置窗口 dialog(this);
    dialog.exec();
    if (auto* journal = qobject_cast<T资金流水账框架*>(JournalFrame))
        journal->cbb查询Change();
}

void T主窗口::act结账Execute()
{
    if (NeedLogin || !CheckAdminRight(this))
        return;
    T结账窗口 dialog(this);
    dialog.exec();
    UpdateClosedThrough();
}

void T主窗口::UpdateClosedThrough()
{
    lbl结账状态->setText(ClosedThroughText());
}
