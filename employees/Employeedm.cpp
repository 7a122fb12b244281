#include "employees/Employeedm.h"

#include "vesk/Veskbase.h"
#include "vesk/Veskinput.h"

namespace {

const QString k姓名 = QStringLiteral("姓名");
const QString k住址 = QStringLiteral("住址");
const QString k电话 = QStringLiteral("电话");
const QString k性别 = QStringLiteral("性别");
const QString k备注 = QStringLiteral("备注");

} // namespace

T员工模块::T员工模块(QObject* owner)
    : T基本数据模块(owner, QStringLiteral("员工信息"), QStringLiteral("索引"),
                    {k姓名, k住址, k电话, k性别, k备注})
{
}

QString T员工模块::Get姓名()
{
    return vesksql数据->GetFieldData(k姓名);
}

QString T员工模块::Get电话()
{
    return vesksql数据->GetFieldData(k电话);
}

QString T员工模块::Get住址()
{
    return vesksql数据->GetFieldData(k住址);
}

QString T员工模块::Get性别()
{
    return vesksql数据->GetFieldData(k性别);
}

QString T员工模块::Get备注()
{
    return vesksql数据->GetFieldData(k备注);
}

void T员工模块::Set姓名(const QString& value)
{
    CheckRequired(value, k姓名);
    CheckLength(value, k姓名, 64);
    vesksql数据->SetFieldData(k姓名, value, QString());
}

void T员工模块::Set电话(const QString& value)
{
    CheckLength(value, k电话, 32);
    vesksql数据->SetFieldData(k电话, value, QString());
}

void T员工模块::Set住址(const QString& value)
{
    CheckLength(value, QStringLiteral("地址"), 64);
    vesksql数据->SetFieldData(k住址, value, QString());
}

void T员工模块::Set性别(const QString& value)
{
    CheckLength(value, k性别, 2);
    vesksql数据->SetFieldData(k性别, value, QString());
}

void T员工模块::Set备注(const QString& value)
{
    CheckLength(value, k备注, 64);
    vesksql数据->SetFieldData(k备注, value, QString());
}

void T员工模块::Query姓名(const QString& text)
{
    // Not the gateway's Query: its LIKE '%%' for the empty text would leave out NULL names.
    vesksql数据->Select(ContainsCondition(k姓名, text),
                        Enquote(QStringLiteral("索引"), QStringLiteral("\"")));
}

void T员工模块::List姓名(QStringList& list)
{
    Query姓名(QString());
    ds数据->First();
    while (!ds数据->Eof()) {
        ReadData();
        list.append(Get姓名());
        ds数据->Next();
    }
}
