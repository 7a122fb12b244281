#include "journal/Moneylogfam.h"
#include "vesk/Veskdiagnostics.h"

#include "accounts/Accountbox.h"
#include "accounts/Transferfrm.h"
#include "data/Booksettings.h"
#include "data/Maindm.h"
#include "export/Exportexcelfrm.h"
#include "journal/Moneylogeditfrm.h"
#include "journal/Totalsbar.h"
#include "ui/Accessrights.h"
#include "ui/Datebox.h"
#include "ui/Tamobase.h"
#include "ui/Toolbarpictures.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdatagrid.h"
#include "vesk/Veskexportexcel.h"
#include "vesk/Veskprint.h"
#include "vesk/Vesksettings.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString periodKey = QStringLiteral("journal/period");
const QString accountKey = QStringLiteral("journal/account");

QToolButton* pictureButton(QWidget* parent, const QString& name, const QIcon& icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setFixedSize(32, 32);
    button->setToolTip(hint);
    return button;
}

} // namespace

const QList<vesk::TVeskColumn>& T资金流水账框架::GridColumns()
{
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
    static const QList<vesk::TVeskColumn> columns{
        {JournalColumns[jc索引], QStringLiteral("编号"), right, 80},
        {JournalColumns[jc日期], QString(), centre, 100},
        {JournalColumns[jc收入], QString(), right, 100},
        {JournalColumns[jc支出], QString(), right, 100},
        {QStringLiteral("余额"), QString(), right, 100},
        {JournalColumns[jc往来单位], QString(), centre, 100},
        {JournalColumns[jc款项用途], QString(), centre, 100},
        {JournalColumns[jc款项类别], QString(), centre, 100},
        {JournalColumns[jc收据编号], QString(), left, 100},
        {JournalColumns[jc收据凭证], QString(), centre, 100},
        {JournalColumns[jc经手人], QString(), centre, 100},
        {JournalColumns[jc备注], QString(), left, 100},
        {QStringLiteral("转账"), QStringLiteral("类型"), centre, 100},
        {QStringLiteral("账户名称"), QStringLiteral("账户"), centre, 100},
    };
    return columns;
}

qint64 T资金流水账框架::StreamExportRows = 200000;

const QStringList& T资金流水账框架::ExportFields()
{
    // The sheet reads as the grid does: its columns, in its order.
    static const QStringList fields = [] {
        QStringList list;
        for (const vesk::TVeskColumn& column : GridColumns())
            list << column.field;
        return list;
    }();
    return fields;
}

void T资金流水账框架::AddExportFields(vesk::TVeskExportExcel* exporter)
{
    exporter->FieldList() << ExportFields();
}

T资金流水账框架::T资金流水账框架(QWidget* owner) : TShowDataFrame(owner)
{
    SetTitle(QStringLiteral("资金流水账"));
    buildPeriodRow();
    buildSearchRow();
    pnl合计 = new T合计栏(this);
    // Below the toolbar, above the grid; the totals below it.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->indexOf(grd数据), pnl3);
    column->insertWidget(column->indexOf(grd数据), pnl搜索);
    column->insertWidget(column->indexOf(grd数据) + 1, pnl合计);
    btn内部转账 =
        AddToolbarButton(tlb1, QStringLiteral("btn内部转账"), QStringLiteral("内部转账"), 2, 89, 30);
    buildReceiptActions();
    // Beside the buttons that change entries, before 导出; the slips beside the list's
    // own printing, before 关闭.
    ArrangeToolbarRows(
        tlb1, {{btn添加, btn删除, btn修改, btn内部转账, btn导出, btn打印, btn导出PDF, btn收据, btn关闭}});

    Journal = new T资金流水帐模块(this);
    Journal->setObjectName(QStringLiteral("Journal"));
    grd数据->SetColumns(GridColumns());
    SetDataSet(Journal->ds数据);
    fillChoices();
    connectHandlers();
    restorePeriod();
}

void T资金流水账框架::buildPeriodRow()
{
    pnl3 = new QFrame(this);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    pnl3->setFixedHeight(39);

    cbb账户 = new T账户选择框(pnl3);
    cbb账户->setObjectName(QStringLiteral("cbb账户"));
    cbb账户->setToolTip(QStringLiteral("账户"));

    cbb查询 = new QComboBox(pnl3);
    cbb查询->setObjectName(QStringLiteral("cbb查询"));
    cbb查询->addItems(
        {QStringLiteral("当天"), QStringLiteral("本月"), QStringLiteral("本年"), QStringLiteral("日期范围")});
    cbb查询->setCurrentIndex(0);
    cbb查询->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    const QString longDate = QLocale(QLocale::Chinese, QLocale::China).dateFormat(QLocale::LongFormat);
    const auto picker = [&](const QString& name, const QDate& date, int width) {
        auto* p = new QDateEdit(pnl3);
        p->setObjectName(name);
        p->setCalendarPopup(true);
        p->setDisplayFormat(longDate);
        // Typing a year digit by digit must not query each intermediate date.
        p->setKeyboardTracking(false);
        p->setMinimumWidth(width);
        p->setDate(date);
        return p;
    };
    const QDate today = QDate::currentDate();
    dtp日期 = picker(QStringLiteral("dtp日期"), today, 190);
    // The range is typed like the entry dialog's date.
    const auto rangePicker = [&](const QString& name, const QDate& date) {
        auto* box = new TDateBox(pnl3);
        box->setObjectName(name);
        box->setMinimumWidth(130);
        box->setDate(date);
        return box;
    };
    dtp从 = rangePicker(QStringLiteral("dtp从"), QDate(today.year(), today.month(), 1));
    dtp至 = rangePicker(QStringLiteral("dtp至"), today);
    dtp从->setAccessibleName(QStringLiteral("从"));
    dtp至->setAccessibleName(QStringLiteral("至"));

    btn上一天 = pictureButton(pnl3, QStringLiteral("btn上一天"), ToolbarIcon(11), QStringLiteral("上一天"));
    btn下一天 = pictureButton(pnl3, QStringLiteral("btn下一天"), ToolbarIcon(12), QStringLiteral("下一天"));
    btn刷新 = pictureButton(pnl3, QStringLiteral("btn刷新"), style()->standardIcon(QStyle::SP_BrowserReload),
                            QString());

    auto* row = new QHBoxLayout(pnl3);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(6);
    row->addWidget(cbb账户);
    row->addWidget(cbb查询);
    row->addWidget(dtp日期);
    row->addWidget(btn上一天);
    row->addWidget(btn下一天);
    row->addWidget(btn刷新);
    // The range beside the period it belongs to: one row of both is wider than
    // the main window opens.
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("从"), pnl3));
    row->addWidget(dtp从);
    row->addWidget(new QLabel(QStringLiteral("至"), pnl3));
    row->addWidget(dtp至);
    row->addStretch(1);
}

void T资金流水账框架::buildSearchRow()
{
    pnl搜索 = new QFrame(this);
    pnl搜索->setObjectName(QStringLiteral("pnl搜索"));
    edt搜索 = new QLineEdit(pnl搜索);
    edt搜索->setObjectName(QStringLiteral("edt搜索"));
    edt搜索->setPlaceholderText(QStringLiteral("往来单位、款项用途、备注、收据编号、经手人"));
    edt搜索->setClearButtonEnabled(true);
    edt搜索->setMinimumWidth(220);
    edt搜索->setAccessibleName(QStringLiteral("查找"));
    tmr搜索 = new QTimer(this);
    tmr搜索->setSingleShot(true);
    tmr搜索->setInterval(SearchPauseMs);
    cbb收支类别 = new QComboBox(pnl搜索);
    cbb收支类别->setAccessibleName(QStringLiteral("收支类别"));
    cbb收支类别->setObjectName(QStringLiteral("cbb收支类别"));
    cbb收支类别->addItems({QStringLiteral("全部"), QStringLiteral("收入"), QStringLiteral("支出")});
    cbb款项类别 = new TDropDownComboBox(pnl搜索);
    cbb款项类别->setObjectName(QStringLiteral("cbb款项类别"));
    cbb款项类别->setAccessibleName(QStringLiteral("款项类别"));
    cbb款项类别->setEditable(true);
    cbb款项类别->setInsertPolicy(QComboBox::NoInsert);
    cbb款项类别->addItem(QStringLiteral("全部"));
    cbb款项类别->OnDropDown = [this] { GuardUserAction(this, [this] { cbb款项类别DropDown(); }); };
    cbb款项类别->setMinimumWidth(100);
    auto* searchRow = new QHBoxLayout(pnl搜索);
    searchRow->setContentsMargins(6, 0, 6, 3);
    searchRow->setSpacing(6);
    searchRow->addWidget(new QLabel(QStringLiteral("查找"), pnl搜索));
    searchRow->addWidget(edt搜索, 1);
    searchRow->addWidget(new QLabel(QStringLiteral("收支类别"), pnl搜索));
    searchRow->addWidget(cbb收支类别);
    searchRow->addWidget(new QLabel(QStringLiteral("款项类别"), pnl搜索));
    searchRow->addWidget(cbb款项类别);
}

void T资金流水账框架::fillChoices()
{
    if (!主数据模块)
        return;
    // The kinds in use take a pass over the whole book, so they are read when their list
    // opens (cbb款项类别DropDown), never before the journal's first rows.
    try {
        cbb账户->Reload(true, true);
        cbb账户->SetAccount(vesk::UserSetting(accountKey, qint64(AllAccounts)).toLongLong());
    } catch (const vesk::Exception& e) {
        ErrorBox(e.Message(), this);
    }
}

void T资金流水账框架::connectHandlers()
{
    // The handlers run on the user's changes only; the program's own settings hold
    // a signal blocker.
    connect(cbb查询, &QComboBox::currentIndexChanged, this, [this] { cbb查询Change(); });
    connect(cbb账户, &QComboBox::activated, this, [this] { cbb查询Change(); });
    connect(dtp日期, &QDateEdit::dateChanged, this, [this] { dtp日期Change(); });
    connect(btn上一天, &QToolButton::clicked, this, [this] { btn上一天Click(); });
    connect(btn下一天, &QToolButton::clicked, this, [this] { btn下一天Click(); });
    connect(btn刷新, &QToolButton::clicked, this, [this] { cbb查询Change(); });
    connect(dtp从, &TDateBox::dateEdited, this, [this] { dtp范围Change(); });
    connect(dtp至, &TDateBox::dateEdited, this, [this] { dtp范围Change(); });
    connect(edt搜索, &QLineEdit::textEdited, this, [this] { edt搜索Change(); });
    connect(tmr搜索, &QTimer::timeout, this, [this] { cbb查询Change(); });
    connect(edt搜索, &QLineEdit::returnPressed, this, [this] { cbb查询Change(); });
    connect(cbb收支类别, &QComboBox::activated, this, [this] { cbb查询Change(); });
    connect(cbb款项类别, &QComboBox::activated, this, [this] { cbb查询Change(); });
    connect(cbb款项类别->lineEdit(), &QLineEdit::returnPressed, this, [this] { cbb查询Change(); });
    connect(Journal->ds数据, &vesk::TVeskDataSet::changed, this, [this] { UpdateTotals(); });
    grd数据->viewport()->installEventFilter(this);
    connect(btn导出, &QToolButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn导出Click(); }); });
    connect(btn内部转账, &QToolButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn内部转账Click(); }); });
}

void T资金流水账框架::buildReceiptActions()
{
    act打印收据 = new QAction(QStringLiteral("打印收据..."), this);
    act打印收据->setObjectName(QStringLiteral("act打印收据"));
    act收据PDF = new QAction(QStringLiteral("收据存为PDF..."), this);
    act收据PDF->setObjectName(QStringLiteral("act收据PDF"));
    btn收据 = new QToolButton(tlb1);
    btn收据->setObjectName(QStringLiteral("btn收据"));
    btn收据->setText(QStringLiteral("收据(&R)"));
    btn收据->setIcon(ToolbarIcon(14));
    btn收据->setIconSize(QSize(24, 24));
    btn收据->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btn收据->setAutoRaise(true);
    btn收据->setMinimumSize(89, 30);
    btn收据->setFocusPolicy(Qt::TabFocus);
    btn收据->setToolTip(QStringLiteral("打印所选流水的收款收据或付款单"));
    auto* receiptMenu = new QMenu(btn收据);
    receiptMenu->addAction(act打印收据);
    receiptMenu->addAction(act收据PDF);
    btn收据->setMenu(receiptMenu);
    btn收据->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btn收据, &QToolButton::clicked, this, [this] { PrintReceipt(false); });
    connect(act打印收据, &QAction::triggered, this, [this] { PrintReceipt(false); });
    connect(act收据PDF, &QAction::triggered, this, [this] { PrintReceipt(true); });
    grd数据->setContextMenuPolicy(Qt::ActionsContextMenu);
    grd数据->addAction(act打印收据);
    grd数据->addAction(act收据PDF);
}

void T资金流水账框架::restorePeriod()
{
    // An empty grid on a day with entries looks like lost data: list the period the
    // user chose last time, around today.
    {
        const QSignalBlocker blocker(cbb查询);
        const int period = vesk::UserSetting(periodKey, 0).toInt();
        cbb查询->setCurrentIndex(period >= 0 && period < cbb查询->count() ? period : 0);
    }
    if (主数据模块)
        cbb查询Change();
}

qint64 T资金流水账框架::Account() const
{
    const qint64 account = cbb账户->Account();
    return account < 0 ? AllAccounts : account;
}

QString T资金流水账框架::AccountName() const
{
    return Account() == AllAccounts ? QStringLiteral("全部账户") : cbb账户->currentText();
}

QString T资金流水账框架::PrintTitle() const
{
    return Title() + QStringLiteral("（") + AccountName() + QStringLiteral("）");
}

void T资金流水账框架::btn内部转账Click()
{
    if (!CheckRight(TRight::Add, this))
        return;
    OpenTransfer(0);
}

void T资金流水账框架::OpenTransfer(qint64 number)
{
    QPointer<T内部转账窗口> dialog = new T内部转账窗口(this);
    try {
        dialog->Prepare(number, dtp日期->date());
        if (number == 0 && Account() != AllAccounts)
            dialog->cbb转出账户->SetAccount(Account());
        dialog->exec();
    } catch (...) {
        delete dialog;
        throw;
    }
    const bool saved = dialog && dialog->result() == QDialog::Accepted;
    delete dialog;
    if (saved || number != 0)
        Journal->Relist();
}

T资金流水账框架::~T资金流水账框架() = default;

void T资金流水账框架::OpenEditor(TEditMode mode)
{
    // A transfer's half is changed as the transfer, both halves together.
    if (mode == TEditMode::Modify && Journal->ds数据->Active() && !Journal->ds数据->IsEmpty() &&
        Journal->Get转账号() != 0) {
        OpenTransfer(Journal->Get转账号());
        return;
    }
    // The frame may go first (its host closing); the pointer then forgets the dialog.
    QPointer<T资金流水账编辑窗口> dialog = new T资金流水账编辑窗口(this);
    try {
        dialog->SetModule(Journal);
        dialog->Prepare(mode);
        dialog->exec();
    } catch (...) {
        delete dialog;
        throw;
    }
    delete dialog;
}

void T资金流水账框架::PrintReceipt(bool pdf)
{
    GuardUserAction(this, [this, pdf] {
        if (!Journal->ds数据->Active() || Journal->ds数据->IsEmpty()) {
            InfoBox(QStringLiteral("请先选择一笔流水。"), this);
            return;
        }
        vesk::TReceiptSlip slip;
        try {
            slip = Journal->CurrentReceipt();
        } catch (const vesk::Exception& e) {
            ErrorBox(QStringLiteral("读取收据内容出错!\n") + e.Message(), this);
            return;
        }
        const vesk::TVeskReceiptPrint document(slip);
        if (!(pdf ? vesk::SavePdfFile(document, this) : vesk::PrintWithDialog(document, this)))
            return;
        try {
            Journal->RecordReceiptPrinted(slip);
        } catch (const vesk::Exception& e) {
            // The slip is out; only the note that makes the next one say 补打 is missing.
            ErrorBox(QStringLiteral("收据已输出，但没有记下打印记录：\n") + e.Message(), this);
        }
    });
}

void T资金流水账框架::DeleteCurrent()
{
    if (Journal->ds数据->Active() && !Journal->ds数据->IsEmpty()) {
        try {
            Journal->CheckOpenDate(ReadDate(Journal->StoredDate()));
        } catch (const vesk::Exception& e) {
            ErrorBox(e.Message(), this);
            return;
        }
        if (const qint64 number = Journal->Get转账号(); number != 0) {
            if (!AskBox(QStringLiteral("这是一笔内部转账，两个账户中的两条帐目将一起删除。\n确定删除吗？"),
                        this))
                return;
            T账户模块::DeleteTransfer(T账户模块::LoadTransfer(number));
            Journal->Relist();
            return;
        }
    }
    Journal->DeleteData();
}

int T资金流水账框架::SearchPauseMs = 300;

void T资金流水账框架::edt搜索Change()
{
    // Emptied, the whole period is back at once; typed, once the typing pauses.
    if (edt搜索->text().isEmpty()) {
        cbb查询Change();
        return;
    }
    tmr搜索->start(SearchPauseMs);
}

void T资金流水账框架::cbb款项类别DropDown()
{
    const QString typed = cbb款项类别->currentText();
    QStringList kinds;
    try {
        kinds = Journal->List款项类别();
    } catch (const vesk::Exception& e) {
        ErrorBox(e.Message(), this);
    }
    const QSignalBlocker blocker(cbb款项类别);
    cbb款项类别->clear();
    cbb款项类别->addItem(QStringLiteral("全部"));
    cbb款项类别->addItems(kinds);
    // Filling the list must not replace the filter shown.
    cbb款项类别->setCurrentIndex(cbb款项类别->findText(typed));
    cbb款项类别->setEditText(typed);
}

void T资金流水账框架::cbb查询Change()
{
    tmr搜索->stop();
    vesk::SetUserSetting(periodKey, cbb查询->currentIndex());
    vesk::SetUserSetting(accountKey, Account());
    // The 账户 column says whose each entry is only where the list holds several.
    grd数据->setColumnHidden(int(GridColumns().size()) - 1, Account() != AllAccounts);
    // The first rows show at once, the rest follow while the window stays usable.
    const vesk::TSlicedOpen sliced(Journal->ds数据);
    try {
        QDate from, to;
        PeriodBounds(from, to);
        Journal->QueryBook(from, to, CurrentFilter());
        ShowClosedRows();
    } catch (const TConnectionLost& e) {
        ErrorBox(e.Message(), this);
    } catch (...) {
        ErrorBox(vesk::WithCause(QStringLiteral("查询数据出错!")), this);
    }
}

void T资金流水账框架::ShowClosedRows()
{
    const QDate closed = Journal->ClosedThrough();
    if (!closed.isValid()) {
        grd数据->Model()->SetRowLock({}, QString());
        return;
    }
    // Dates are yyyy-MM-dd text: their order is the text's.
    const QString last = DateText(closed);
    vesk::TVeskDataSet* rows = Journal->ds数据;
    grd数据->Model()->SetRowLock(
        [rows, last](int row) {
            const int date = rows->FieldIndex(JournalColumns[jc日期]);
            return date >= 0 && rows->Text(row, date) <= last;
        },
        ClosedMonthMessage);
}

void T资金流水账框架::PeriodBounds(QDate& from, QDate& to) const
{
    const QDate date = dtp日期->date();
    switch (cbb查询->currentIndex()) {
    case 1:
        from = QDate(date.year(), date.month(), 1);
        to = from.addMonths(1).addDays(-1);
        break;
    case 2:
        from = QDate(date.year(), 1, 1);
        to = QDate(date.year(), 12, 31);
        break;
    case 3:
        from = dtp从->date();
        to = dtp至->date();
        break;
    default:
        from = to = date;
        break;
    }
}

TJournalFilter T资金流水账框架::CurrentFilter() const
{
    TJournalFilter filter;
    filter.text = edt搜索->text();
    filter.account = Account();
    filter.category = cbb收支类别->currentIndex() == 1 ? 1 : cbb收支类别->currentIndex() == 2 ? 0 : -1;
    const QString kind = cbb款项类别->currentText().trimmed();
    if (kind != QStringLiteral("全部"))
        filter.kind = kind;
    return filter;
}

void T资金流水账框架::UpdateTotals()
{
    ++m_totalsRun;
    m_totalsAfterPaint = false;
    if (!Journal->ds数据->Active() || !Journal->BookFrom().isValid()) {
        pnl合计->Clear();
        return;
    }
    pnl合计->SetPending();
    // The rows paint first; the figures follow when the event loop is back.
    if (!grd数据->viewport()->isVisible()) {
        scheduleTotals();
        return;
    }
    m_totalsAfterPaint = true;
    // Should no paint come (a covered window), the figures come all the same.
    const quint64 run = m_totalsRun;
    QTimer::singleShot(200, this, [this, run] {
        if (run == m_totalsRun && m_totalsAfterPaint) {
            m_totalsAfterPaint = false;
            FinishTotals();
        }
    });
}

void T资金流水账框架::scheduleTotals()
{
    const quint64 run = m_totalsRun;
    QTimer::singleShot(0, this, [this, run] {
        if (run == m_totalsRun)
            FinishTotals();
    });
}

bool T资金流水账框架::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grd数据->viewport() && event->type() == QEvent::Paint && m_totalsAfterPaint) {
        m_totalsAfterPaint = false;
        scheduleTotals();
    }
    return TShowDataFrame::eventFilter(watched, event);
}

void T资金流水账框架::FinishTotals() const
{
    if (!pnl合计->Pending())
        return;
    ++m_totalsRun; // what was still scheduled is done now
    try {
        pnl合计->SetTotals(Journal->BookTotals());
    } catch (const vesk::Exception& e) {
        pnl合计->Clear();
        pnl合计->lbl计算中->setText(QStringLiteral("无法计算合计：") + e.Message());
        pnl合计->lbl计算中->show();
        return;
    }
    emit totalsShown();
}

void T资金流水账框架::dtp范围Change()
{
    {
        const QSignalBlocker comboBlocker(cbb查询);
        cbb查询->setCurrentIndex(3);
    }
    cbb查询Change();
}

void T资金流水账框架::dtp日期Change()
{
    cbb查询Change();
}

void T资金流水账框架::StepDay(int days)
{
    {
        const QSignalBlocker pickerBlocker(dtp日期);
        const QSignalBlocker comboBlocker(cbb查询);
        dtp日期->setDate(dtp日期->date().addDays(days));
        cbb查询->setCurrentIndex(0);
    }
    cbb查询Change();
}

void T资金流水账框架::btn上一天Click()
{
    StepDay(-1);
}

void T资金流水账框架::btn下一天Click()
{
    StepDay(1);
}

QString T资金流水账框架::PeriodText() const
{
    QDate from, to;
    PeriodBounds(from, to);
    // The same words as the period's own: "2026年12月", "2026年", or the days.
    return vesk::PeriodText(from, to);
}

void T资金流水账框架::btn导出Click()
{
    vesk::TVeskDataSet* rows = Journal->ds数据;
    if (!rows->Active())
        return;
    // A long listing is written straight from its query as it is read, instead of
    // waiting for the grid's fill and holding every row a second time in the sheet.
    const qint64 listed = rows->Filling() ? Journal->BookTotals().count : rows->RecordCount();
    const bool stream = listed > StreamExportRows;
    if (!stream)
        rows->FinishFill(); // the sheet holds the whole period
    if (rows->RecordCount() <= 0 && !(stream && listed > 0))
        return;
    QPointer<T导出Excel窗口> dialog = new T导出Excel窗口(this);
    dialog->SetExportData(DataSet(), GridColumns());
    if (stream) {
        const vesk::TVeskStatement statement = rows->Statement();
        dialog->veskeeMS->SetRowStream([=] { return std::make_unique<vesk::TVeskRowStream>(statement); },
                                       listed);
    }
    dialog->SetTitleRow(true);
    dialog->SetSuggestedName(PrintTitle(), PeriodText());
    // A totals row under the rows: 合计 with the period's income, expense and closing
    // balance in their columns, then the opening balance and the count.
    // The bar groups thousands for reading; the sheet gets plain numbers.
    FinishTotals();
    const auto plain = [](const QLabel* label) { return label->text().remove(QLatin1Char(',')); };
    const QString opening = plain(pnl合计->lbl期初), count = plain(pnl合计->lbl笔数);
    const QString income = plain(pnl合计->lbl本期收入), expense = plain(pnl合计->lbl本期支出);
    const QString closing = plain(pnl合计->lbl期末);
    dialog->veskeeMS->OnExportAfter = [=](vesk::TVeskExportExcel* sender) {
        const QStringList& fields = sender->FieldList();
        // The export leaves the position on the row after the last one it wrote.
        const int row = sender->RowPos(), col = sender->ColPos();
        const auto put = [&](const QString& field, const QString& text) {
            const int at = fields.indexOf(field);
            if (at >= 0)
                sender->SetCells(col + at, row, text);
        };
        sender->SetCells(col, row, QStringLiteral("合计"));
        sender->SetRowBold(row);
        put(JournalColumns[jc收入], income);
        put(JournalColumns[jc支出], expense);
        put(QStringLiteral("余额"), closing);
        put(JournalColumns[jc往来单位], QStringLiteral("期初：") + opening);
        put(JournalColumns[jc款项用途], QStringLiteral("笔数：") + count);
    };
    dialog->exec();
    delete dialog;
}

QStringList T资金流水账框架::PrintTotals() const
{
    // The figures of the totals bar, as the database computed them for the listing.
    if (!Journal->ds数据->Active())
        return {};
    FinishTotals();
    return {pnl合计->Text()};
}
