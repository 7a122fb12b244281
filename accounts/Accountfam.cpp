#include "accounts/Accountfam.h"

#include "accounts/Accountdm.h"
#include "accounts/Accounteditfrm.h"
#include "data/Maindm.h"
#include "export/Exportexcelfrm.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdatagrid.h"

#include <QPointer>
#include <QToolButton>

T账户设置框架::T账户设置框架(QWidget* owner) : TShowDataFrame(owner)
{
    SetTitle(QStringLiteral("账户设置"));
    ArrangeToolbarRows(tlb1, {{btn添加, btn删除, btn修改}, {btn导出, btn打印, btn导出PDF, btn关闭}});
    Accounts = new T账户模块(this);
    Accounts->setObjectName(QStringLiteral("Accounts"));
    SetDataSet(Accounts->ds数据);
    grd数据->SetColumns({
        {QStringLiteral("索引"), QStringLiteral("编号"), Qt::AlignRight, 60},
        {QStringLiteral("名称"), QString(), Qt::AlignLeft, 140},
        {QStringLiteral("类型"), QString(), Qt::AlignHCenter, 80},
        {QStringLiteral("开户行"), QString(), Qt::AlignLeft, 140},
        {QStringLiteral("账号"), QString(), Qt::AlignLeft, 160},
        {QStringLiteral("期初余额"), QString(), Qt::AlignRight, 100},
        {QStringLiteral("建账日期"), QString(), Qt::AlignHCenter, 100},
        {QStringLiteral("停用"), QString(), Qt::AlignHCenter, 50},
        {QStringLiteral("备注"), QString(), Qt::AlignLeft, 120},
    });
    connect(btn导出, &QToolButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn导出Click(); }); });
    if (主数据模块)
        Search();
}

void T账户设置框架::Search()
{
    try {
        Accounts->QueryAll();
    } catch (const TConnectionLost& e) {
        ErrorBox(e.Message(), this);
    } catch (const vesk::Exception& e) {
        ErrorBox(QStringLiteral("查询数据出错!\n") + e.Message(), this);
    }
}

void T账户设置框架::OpenEditor(TEditMode mode)
{
    QPointer<T账户编辑窗口> dialog = new T账户编辑窗口(this);
    dialog->SetModule(Accounts);
    dialog->Prepare(mode);
    dialog->exec();
    delete dialog;
}

void T账户设置框架::DeleteCurrent()
{
    if (Accounts->ds数据->Active() && !Accounts->ds数据->IsEmpty()) {
        Accounts->ReadData();
        if (Accounts->EntryCount() > 0) {
            ErrorBox(QStringLiteral("该账户已有帐目，不能删除。\n不再使用的账户请停用。"), this);
            return;
        }
    }
    Accounts->DeleteData();
}

void T账户设置框架::btn导出Click()
{
    ExportListedRows(this, Accounts->ds数据, grd数据->Model()->Columns(), Title());
}
