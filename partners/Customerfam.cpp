#include "partners/Customerfam.h"
#include "vesk/Veskdiagnostics.h"

#include "data/Maindm.h"
#include "export/Exportexcelfrm.h"
#include "partners/Customerdm.h"
#include "partners/Customereditfrm.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdatagrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

T往来单位框架::T往来单位框架(QWidget* owner) : TShowDataFrame(owner)
{
    SetTitle(QStringLiteral("往来单位"));
    ArrangeToolbarRows(tlb1, {{btn添加, btn删除, btn修改}, {btn导出, btn打印, btn导出PDF, btn关闭}});

    const TSearchPanel search = AddSearchPanel(QStringLiteral("单位名称"));
    pnl3 = search.panel;
    cbb查询 = search.combo;
    edt查询 = search.edit;
    btn查询 = search.button;

    Partners = new T往来单位模块(this);
    SetDataSet(Partners->ds数据);
    grd数据->SetColumns({
        {QStringLiteral("索引"), QStringLiteral("编号"), Qt::AlignRight, 90},
        {QStringLiteral("单位名称"), QString(), Qt::AlignHCenter, 100},
        {QStringLiteral("收入累计"), QString(), Qt::AlignRight, 100},
        {QStringLiteral("支出累计"), QString(), Qt::AlignRight, 100},
        {QStringLiteral("收支累计"), QString(), Qt::AlignRight, 100},
        {QStringLiteral("帐目累计"), QString(), Qt::AlignRight, 100},
        {QStringLiteral("联系电话"), QString(), Qt::AlignLeft, 100},
        {QStringLiteral("地址"), QString(), Qt::AlignLeft, 100},
        {QStringLiteral("备注"), QString(), Qt::AlignLeft, 100},
    });

    connect(btn查询, &QPushButton::clicked, this, [this] { btn查询Click(); });
    connect(edt查询, &QLineEdit::returnPressed, this, [this] { btn查询Click(); });
    connect(btn导出, &QToolButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn导出Click(); }); });
    edt查询->setAccessibleName(cbb查询->currentText());
    cbb查询->setAccessibleName(QStringLiteral("查询项目"));
    // The list is there when the view opens, not after a search first.
    if (主数据模块)
        Search();
}

void T往来单位框架::Search()
{
    try {
        Partners->Query单位名称(edt查询->text());
    } catch (const TConnectionLost& e) {
        ErrorBox(e.Message(), this);
    } catch (...) {
        ErrorBox(vesk::WithCause(QStringLiteral("查询数据出错!")), this);
    }
}

void T往来单位框架::btn查询Click()
{
    if (cbb查询->currentIndex() == 0)
        Search();
}

void T往来单位框架::OpenEditor(TEditMode mode)
{
    // Guarded: the dialog may go with its owner while its modal loop runs.
    QPointer<T往来单位编辑窗口> dialog = new T往来单位编辑窗口(this);
    dialog->SetModule(Partners);
    dialog->Prepare(mode);
    dialog->exec();
    delete dialog;
}

void T往来单位框架::DeleteCurrent()
{
    Partners->DeleteData();
}

void T往来单位框架::btn导出Click()
{
    ExportListedRows(this, Partners->ds数据, grd数据->Model()->Columns(), Title());
}
