#include "analysis/Statistacfrm.h"
#include "accounts/Accountbox.h"
#include "data/Maindm.h"
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "data/Maindm.h"

#include "analysis/Basestatistacfam.h"
#include "analysis/Yearreportfam.h"
#include "journal/Moneylogdm.h"
#include "ui/Showdatafam.h"
#include "vesk/Veskbase.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kIncome = 1;
constexpr int kExpense = 0;

} // namespace

T统计窗口::T统计窗口(QWidget* owner) : QDialog(owner), Journal(new T资金流水帐模块(this))
{
    setWindowTitle(QStringLiteral("统计中心"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(560, 360);
    vesk::FitOnScreen(this, QSize(760, 540));
    Journal->setObjectName(QStringLiteral("Journal"));

    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    pgc1->setDocumentMode(true);

    struct Page
    {
        QWidget** page;
        const char* pageName;
        const char* caption;
        T基本统计框架** frame;
        const char* frameName;
        TJournalColumn group;
        TJournalColumn amount;
        void (T统计窗口::*query)(T基本统计框架*);
    };
    // The pages beyond purpose and partner count in the same way by their column, of
    // the account chosen above like theirs.
    const auto byColumn = [this](T基本统计框架* sender, TJournalColumn column, int category) {
        Journal->QueryTotalsByColumn(column, sender->StartDate(), sender->EndDate(), category, Account());
    };
    const Page pages[] = {
        {&ts1, "ts1", "按用途统计收入", &用途统计收入框架, "用途统计收入框架", jc款项用途, jc收入,
         &T统计窗口::用途统计收入框架Query},
        {&ts2, "ts2", "按用途统计支出", &用途统计支出框架, "用途统计支出框架", jc款项用途, jc支出,
         &T统计窗口::用途统计支出框架Query},
        {&ts3, "ts3", "按往来单位统计收入", &客户统计收入框架, "客户统计收入框架", jc往来单位, jc收入,
         &T统计窗口::客户统计收入框架Query},
        {&ts4, "ts4", "按往来单位统计支出", &客户统计支出框架, "客户统计支出框架", jc往来单位, jc支出,
         &T统计窗口::客户统计支出框架Query},
        {&ts5, "ts5", "按经手人统计收入", &经手人统计收入框架, "经手人统计收入框架", jc经手人, jc收入,
         nullptr},
        {&ts6, "ts6", "按经手人统计支出", &经手人统计支出框架, "经手人统计支出框架", jc经手人, jc支出,
         nullptr},
        {&ts7, "ts7", "按款项类别统计收入", &类别统计收入框架, "类别统计收入框架", jc款项类别, jc收入,
         nullptr},
        {&ts8, "ts8", "按款项类别统计支出", &类别统计支出框架, "类别统计支出框架", jc款项类别, jc支出,
         nullptr},
        {&ts9, "ts9", "按收据凭证统计收入", &凭证统计收入框架, "凭证统计收入框架", jc收据凭证, jc收入,
         nullptr},
        {&ts10, "ts10", "按收据凭证统计支出", &凭证统计支出框架, "凭证统计支出框架", jc收据凭证, jc支出,
         nullptr},
    };
    for (const Page& p : pages) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromUtf8(p.pageName));
        auto* frame = new T基本统计框架(page);
        frame->setObjectName(QString::fromUtf8(p.frameName));
        frame->GroupField = JournalColumns[p.group];
        frame->AmountField = JournalColumns[p.amount];
        frame->ds数据 = Journal->ds数据;
        frame->ViewName = QString::fromUtf8(p.caption);
        if (p.query)
            frame->OnQuery = [this, query = p.query](T基本统计框架* sender) { (this->*query)(sender); };
        else
            frame->OnQuery = [byColumn, group = p.group, category = p.amount == jc收入 ? kIncome : kExpense](
                                 T基本统计框架* sender) { byColumn(sender, group, category); };
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        pgc1->addTab(page, QString::fromUtf8(p.caption));
        *p.page = page;
        *p.frame = frame;
    }
    ts年度汇总 = new QWidget;
    ts年度汇总->setObjectName(QStringLiteral("ts年度汇总"));
    年度汇总框架 = new T年度汇总框架(ts年度汇总);
    年度汇总框架->setObjectName(QStringLiteral("年度汇总框架"));
    auto* yearLayout = new QVBoxLayout(ts年度汇总);
    yearLayout->setContentsMargins(0, 0, 0, 0);
    yearLayout->addWidget(年度汇总框架);
    pgc1->addTab(ts年度汇总, QStringLiteral("年度汇总"));
    pgc1->setCurrentIndex(0);
    for (T基本统计框架* frame : Frames())
        connect(frame, &T基本统计框架::rangeEdited, this, [this, frame] { ShareRange(frame); });
    connect(pgc1, &QTabWidget::currentChanged, this,
            [this] { GuardUserAction(this, [this] { PageShown(); }); });

    cbb账户 = new T账户选择框(this);
    cbb账户->setObjectName(QStringLiteral("cbb账户"));
    if (主数据模块) {
        try {
            cbb账户->Reload(true, true);
        } catch (const vesk::Exception& e) {
            ErrorBox(e.Message(), this);
        }
    }
    connect(cbb账户, &QComboBox::activated, this,
            [this] { GuardUserAction(this, [this] { CurrentFrame()->btn统计Click(); }); });
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(new QLabel(QStringLiteral("账户"), this));
    accountRow->addWidget(cbb账户);
    accountRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(accountRow);
    layout->addWidget(pgc1);

    // Opened, it shows this month counted, as its most asked question.
    if (主数据模块)
        GuardUserAction(this, [this] { 用途统计收入框架->ChoosePreset(T基本统计框架::ThisMonth); });
}

qint64 T统计窗口::Account() const
{
    return std::max<qint64>(cbb账户->Account(), 0);
}

T统计窗口::~T统计窗口() = default;

void T统计窗口::用途统计收入框架Query(T基本统计框架* sender)
{
    Journal->QueryTotalsByColumn(jc款项用途, sender->StartDate(), sender->EndDate(), kIncome, Account());
}

void T统计窗口::用途统计支出框架Query(T基本统计框架* sender)
{
    Journal->QueryTotalsByColumn(jc款项用途, sender->StartDate(), sender->EndDate(), kExpense, Account());
}

void T统计窗口::客户统计收入框架Query(T基本统计框架* sender)
{
    Journal->QueryTotalsByColumn(jc往来单位, sender->StartDate(), sender->EndDate(), kIncome, Account());
}

void T统计窗口::客户统计支出框架Query(T基本统计框架* sender)
{
    Journal->QueryTotalsByColumn(jc往来单位, sender->StartDate(), sender->EndDate(), kExpense, Account());
}

QList<T基本统计框架*> T统计窗口::Frames() const
{
    return {用途统计收入框架,   用途统计支出框架, 客户统计收入框架, 客户统计支出框架, 经手人统计收入框架,
            经手人统计支出框架, 类别统计收入框架, 类别统计支出框架, 凭证统计收入框架, 凭证统计支出框架};
}

T基本统计框架* T统计窗口::CurrentFrame() const
{
    const int page = pgc1->currentIndex();
    const QList<T基本统计框架*> frames = Frames();
    return page >= 0 && page < frames.size() ? frames[page] : nullptr;
}

void T统计窗口::ShareRange(T基本统计框架* source)
{
    for (T基本统计框架* frame : Frames()) {
        if (frame != source)
            frame->SetRange(source->StartDate(), source->EndDate());
    }
}

void T统计窗口::PageShown()
{
    T基本统计框架* frame = CurrentFrame();
    if (!frame)
        return;
    // A page counted before for another range, or never while another page was,
    // would show figures of a range the pickers no longer say.
    bool anyCounted = false;
    for (const T基本统计框架* f : Frames())
        anyCounted = anyCounted || f->CountedStart().isValid();
    if (!anyCounted)
        return;
    if (frame->CountedStart() != frame->StartDate() || frame->CountedEnd() != frame->EndDate())
        frame->btn统计Click();
}
