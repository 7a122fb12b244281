#include "employees/Employeefam.h"
#include "vesk/Veskdiagnostics.h"

#include "data/Maindm.h"
#include "employees/Employeedm.h"
#include "employees/Employeeeditfrm.h"
#include "export/Exportexcelfrm.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdatagrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

T员工信息框架::T员工信息框架(QWidget* owner) : TShowDataFrame(owner)
{
    SetTitle(QStringLiteral("员工信息"));
    ArrangeToolbarRows(tlb1, {{btn添加, btn删除, btn修改}, {btn导出, btn打印, btn导出PDF, btn关闭}});

    const TSearchPanel search = AddSearchPanel(QStringLiteral("姓名"));
    pnl3 = search.panel;
    cbb查询 = search.combo;
    edt查询 = search.edit;
    btn查询 = search.button;

    Employees = new T员工模块(this);
    SetDataSet(Employees->ds数据);
    grd数据->SetColumns({
        {QStringLiteral("索引"), QStringLiteral("编号"), Qt::AlignRight, 90},
        {QStringLiteral("姓名"), QString(), Qt::AlignHCenter, 100},
        {QStringLiteral("性别"), QString(), Qt::AlignHCenter, 60},
        {QStringLiteral("电话"), QString(), Qt::AlignLeft, 120},
        {QStringLiteral("住址"), QString(), Qt::AlignLeft, 120},
        {QStringLiteral("备注"), QString(), Qt::AlignLeft, 120},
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

void T员工信息框架::Search()
{
    try {
        Employees->Query姓名(edt查询->text());
    } catch (const TConnectionLost& e) {
        ErrorBox(e.Message(), this);
    } catch (...) {
        ErrorBox(vesk::WithCause(QStringLiteral("查询数据出错!")), this);
    }
}

void T员工信息框架::btn查询Click()
{
    if (cbb查询->currentIndex() == 0)
        Search();
}

void T员工信息框架::OpenEditor(TEditMode mode)
{
    // Guarded: the dialog may go with its owner while its modal loop runs.
    QPointer<T员工信息编辑窗口> dialog = new T员工信息编辑窗口(this);
    dialog->SetModule(Employees);
    dialog->Prepare(mode);
    dialog->exec();
    delete dialog;
}

void T员工信息框架::DeleteCurrent()
{
    Employees->DeleteData();
}

void T员工信息框架::btn导出Click()
{
    ExportListedRows(this, Employees->ds数据, grd数据->Model()->Columns(), Title());
}
