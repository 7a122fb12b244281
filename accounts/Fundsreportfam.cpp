#include "accounts/Fundsreportfam.h"

#include "accounts/Accountdm.h"
#include "data/Maindm.h"
#include "export/Exportexcelfrm.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdatagrid.h"
#include "vesk/Veskdataset.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

T资金日报表框架::T资金日报表框架(QWidget* owner) : TShowDataFrame(owner)
{
    SetTitle(QStringLiteral("资金日报表"));
    // A report: nothing to add, change or delete.
    for (QAction* action : tlb1->actions())
        for (QToolButton* b : {btn添加, btn删除, btn修改})
            if (tlb1->widgetForAction(action) == b)
                action->setVisible(false);
    ArrangeToolbarRows(tlb1, {{btn导出, btn打印, btn导出PDF, btn关闭}});

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnl日期"));
    const QString longDate = QLocale(QLocale::Chinese, QLocale::China).dateFormat(QLocale::LongFormat);
    const auto picker = [&](const char* name) {
        auto* p = new QDateEdit(bar);
        p->setObjectName(QString::fromUtf8(name));
        p->setCalendarPopup(true);
        p->setDisplayFormat(longDate);
        p->setMinimumWidth(170);
        p->setDate(QDate::currentDate());
        return p;
    };
    dtp从 = picker("dtp从");
    dtp至 = picker("dtp至");
    btn查询 = new QToolButton(bar);
    btn查询->setObjectName(QStringLiteral("btn查询"));
    btn查询->setText(QStringLiteral("查询"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(new QLabel(QStringLiteral("从"), bar));
    row->addWidget(dtp从);
    row->addWidget(new QLabel(QStringLiteral("至"), bar));
    row->addWidget(dtp至);
    row->addWidget(btn查询);
    row->addStretch(1);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(column->indexOf(grd数据), bar);

    Rows = new vesk::TVeskDataSet(this);
    Rows->setObjectName(QStringLiteral("Rows"));
    if (主数据模块)
        Rows->SetConnectionName(主数据模块->ConnectionName());
    SetDataSet(Rows);
    grd数据->SetColumns({
        {QStringLiteral("账户"), QString(), Qt::AlignLeft, 160},
        {QStringLiteral("类型"), QString(), Qt::AlignHCenter, 90},
        {QStringLiteral("期初余额"), QString(), Qt::AlignRight, 120},
        {QStringLiteral("本期收入"), QString(), Qt::AlignRight, 120},
        {QStringLiteral("本期支出"), QString(), Qt::AlignRight, 120},
        {QStringLiteral("期末余额"), QString(), Qt::AlignRight, 120},
    });

    connect(btn查询, &QToolButton::clicked, this, [this] { Query(); });
    connect(dtp从, &QDateEdit::dateChanged, this, [this] { Query(); });
    connect(dtp至, &QDateEdit::dateChanged, this, [this] { Query(); });
    connect(btn导出, &QToolButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn导出Click(); }); });
    if (主数据模块)
        Query();
}

void T资金日报表框架::Query()
{
    try {
        Rows->SetSelectSQL(T账户模块::FundsReportSelect(dtp从->date(), dtp至->date()));
        Rows->Open();
    } catch (const TConnectionLost& e) {
        ErrorBox(e.Message(), this);
    } catch (const vesk::Exception& e) {
        ErrorBox(QStringLiteral("查询数据出错!\n") + e.Message(), this);
    }
}

QString T资金日报表框架::PrintPeriod() const
{
    return vesk::PeriodText(dtp从->date(), dtp至->date());
}

void T资金日报表框架::btn导出Click()
{
    ExportListedRows(this, Rows, grd数据->Model()->Columns(), Title(), PrintPeriod());
}
