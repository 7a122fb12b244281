#include "journal/Moneylogfam.h"

#include "data/Maindm.h"
#include "export/Exportexcelfrm.h"
#include "journal/Moneylogeditfrm.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdatagrid.h"
#include "vesk/Veskexportexcel.h"
#include "vesk/Vesksettings.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString periodKey = QStringLiteral("journal/period");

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
        {JournalColumns[jc往来单位], QString(), centre, 100},
        {JournalColumns[jc款项用途], QString(), centre, 100},
        {JournalColumns[jc款项类别], QString(), centre, 100},
        {JournalColumns[jc收据编号], QString(), left, 100},
        {JournalColumns[jc收据凭证], QString(), centre, 100},
        {JournalColumns[jc经手人], QString(), centre, 100},
        {JournalColumns[jc备注], QString(), left, 100},
    };
    return columns;
}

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

    pnl3 = new QFrame(this);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    pnl3->setFixedHeight(39);

    cbb查询 = new QComboBox(pnl3);
    cbb查询->setObjectName(QStringLiteral("cbb查询"));
    cbb查询->addItems({QStringLiteral("当天"), QStringLiteral("本月"), QStringLiteral("本年")});
    cbb查询->setCurrentIndex(0);
    cbb查询->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    dtp日期 = new QDateEdit(pnl3);
    dtp日期->setObjectName(QStringLiteral("dtp日期"));
    dtp日期->setCalendarPopup(true);
    dtp日期->setDisplayFormat(QLocale(QLocale::Chinese, QLocale::China).dateFormat(QLocale::LongFormat));
    // Typing a year digit by digit must not query each intermediate date.
    dtp日期->setKeyboardTracking(false);
    dtp日期->setMinimumWidth(190);
    dtp日期->setDate(QDate::currentDate());

    btn上一天 = pictureButton(pnl3, QStringLiteral("btn上一天"), ToolbarIcon(11), QStringLiteral("上一天"));
    btn下一天 = pictureButton(pnl3, QStringLiteral("btn下一天"), ToolbarIcon(12), QStringLiteral("下一天"));
    btn刷新 = pictureButton(pnl3, QStringLiteral("btn刷新"), style()->standardIcon(QStyle::SP_BrowserReload),
                            QString());

    auto* row = new QHBoxLayout(pnl3);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(6);
    row->addWidget(cbb查询);
    row->addWidget(dtp日期);
    row->addWidget(btn上一天);
    row->addWidget(btn下一天);
    row->addWidget(btn刷新);
    row->addStretch(1);

    // Below the toolbar, above the grid.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->indexOf(grd数据), pnl3);

    Journal = new T资金流水帐模块(this);
    Journal->setObjectName(QStringLiteral("Journal"));
    grd数据->SetColumns(GridColumns());
    SetDataSet(Journal->ds数据);

    // The handlers run on the user's changes only; the program's own settings hold
    // a signal blocker.
    connect(cbb查询, &QComboBox::currentIndexChanged, this, [this] { cbb查询Change(); });
    connect(dtp日期, &QDateEdit::dateChanged, this, [this] { dtp日期Change(); });
    connect(btn上一天, &QToolButton::clicked, this, [this] { btn上一天Click(); });
    connect(btn下一天, &QToolButton::clicked, this, [this] { btn下一天Click(); });
    connect(btn刷新, &QToolButton::clicked, this, [this] { cbb查询Change(); });
    connect(btn导出, &QToolButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn导出Click(); }); });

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

T资金流水账框架::~T资金流水账框架() = default;

void T资金流水账框架::OpenEditor(int mode)
{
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

void T资金流水账框架::DeleteCurrent()
{
    Journal->DeleteData();
}

void T资金流水账框架::cbb查询Change()
{
    vesk::SetUserSetting(periodKey, cbb查询->currentIndex());
    const QDate date = dtp日期->date();
    // The first rows show at once, the rest follow while the window stays usable.
    const vesk::TSlicedOpen sliced(Journal->ds数据);
    try {
        switch (cbb查询->currentIndex()) {
        case 0:
            Journal->QueryDay(date);
            break;
        case 1:
            Journal->QueryMonth(date);
            break;
        case 2:
            Journal->QueryYear(date);
            break;
        default:
            break;
        }
    } catch (...) {
        ErrorBox(QStringLiteral("查询数据出错!"), this);
    }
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
    const QDate date = dtp日期->date();
    switch (cbb查询->currentIndex()) {
    case 1:
        return QStringLiteral("%1年%2月").arg(date.year()).arg(date.month());
    case 2:
        return QStringLiteral("%1年").arg(date.year());
    default:
        return vesk::PeriodText(date, date);
    }
}

void T资金流水账框架::btn导出Click()
{
    vesk::TVeskDataSet* rows = Journal->ds数据;
    rows->FinishFill(); // the sheet holds the whole period
    if (!rows->Active() || rows->RecordCount() <= 0)
        return;
    QPointer<T导出Excel窗口> dialog = new T导出Excel窗口(this);
    dialog->SetExportData(DataSet(), GridColumns());
    dialog->SetTitleRow(true);
    dialog->SetSuggestedName(Title(), PeriodText());
    dialog->exec();
    delete dialog;
}
