#include "data/Basedatadm.h"

#include "data/Maindm.h"
#include "vesk/Veskbase.h"

T基本数据模块::T基本数据模块(QObject* owner, const QString& tableName, const QString& keyField,
                             const QStringList& fieldList)
    : QObject(owner), vesksql数据(new vesk::TVeskSQLExecute(this)), ds数据(new vesk::TVeskDataSet(this))
{
    vesksql数据->SetTableName(tableName);
    vesksql数据->SetKeyField(keyField);
    vesksql数据->SetFieldList(fieldList);
    vesksql数据->DataSet = ds数据;
    vesksql数据->OnActiveSQL = [this](vesk::TVeskSQLExecute* sender) { vesksql数据ActiveSQL(sender); };
    vesksql数据->OnExecuteSQL = [this](vesk::TVeskSQLExecute* sender) { vesksql数据ExecuteSQL(sender); };
    vesksql数据->AddFields();
    ds数据->SetFieldDefs(QStringList{keyField} + fieldList);
    if (主数据模块)
        ds数据->SetConnectionName(主数据模块->ConnectionName());
}

void T基本数据模块::vesksql数据ActiveSQL(vesk::TVeskSQLExecute*)
{
    ds数据->Close();
    ds数据->SetSelectSQL(vesksql数据->SQL);
    ds数据->Open();
}

void T基本数据模块::vesksql数据ExecuteSQL(vesk::TVeskSQLExecute*)
{
    if (!主数据模块)
        throw vesk::Exception(QStringLiteral("数据库没有连接"));
    主数据模块->qry主数据.SetSQL(vesksql数据->SQL);
    主数据模块->qry主数据.ExecSQL();
}

void T基本数据模块::AddData()
{
    vesksql数据->Insert(InsertWithKey);
}

void T基本数据模块::UpdateData()
{
    vesksql数据->Update(false);
}

void T基本数据模块::ReadData()
{
    // Without a current row the stored values would read as empty and the key of a
    // later UPDATE or DELETE would name no row, or a stale one.
    if (!ds数据->Active() || ds数据->RecNo() == 0)
        throw vesk::Exception(QStringLiteral("没有当前记录"));
    vesksql数据->RefreshData();
}

void T基本数据模块::DeleteData()
{
    if (!ds数据->Active() || ds数据->IsEmpty())
        return;
    ReadData();
    const QString key = vesksql数据->Maker()->KeyField->OldValue;
    if (!AskBox(QStringLiteral("确定删除记录 ") + key + QStringLiteral(" ？"), vesk::MainWindow()))
        return;
    try {
        vesksql数据->Delete();
    } catch (...) {
        InfoBox(QStringLiteral("删除数据出错!"), vesk::MainWindow());
        return;
    }
    InfoBox(QStringLiteral("删除数据完成!"), vesk::MainWindow());
}
