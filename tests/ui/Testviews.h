// A small list frame and edit dialog over the real employee table, to drive the
// bases before (and independently of) the concrete views.
#pragma once

#include "data/Basedatadm.h"
#include "ui/Editdatafrm.h"
#include "ui/Showdatafam.h"
#include "ui/Tamobase.h"
#include "vesk/Veskdatagrid.h"

#include <QFormLayout>
#include <QLineEdit>
#include <stdexcept>

class TTestEmployeeModule : public T基本数据模块
{
public:
    explicit TTestEmployeeModule(QObject* owner = nullptr)
        : T基本数据模块(owner, QStringLiteral("员工信息"), QStringLiteral("索引"),
                        {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("电话"),
                         QStringLiteral("住址"), QStringLiteral("备注")})
    {
    }
    void QueryAll() { vesksql数据->Query(QString(), QString(), false, QStringLiteral("\"索引\"")); }
};

class TTestEmployeeDialog : public TEditDataForm
{
public:
    explicit TTestEmployeeDialog(QWidget* owner = nullptr) : TEditDataForm(owner)
    {
        edt姓名 = new QLineEdit(Client());
        edt姓名->setObjectName(QStringLiteral("edt姓名"));
        edt性别 = new QLineEdit(Client());
        edt性别->setObjectName(QStringLiteral("edt性别"));
        edt电话 = new QLineEdit(Client());
        edt电话->setObjectName(QStringLiteral("edt电话"));
        auto* form = new QFormLayout(Client());
        form->addRow(QStringLiteral("姓名"), edt姓名);
        form->addRow(QStringLiteral("性别"), edt性别);
        form->addRow(QStringLiteral("电话"), edt电话);
    }

    QLineEdit* edt姓名;
    QLineEdit* edt性别;
    QLineEdit* edt电话;
    TTestEmployeeModule* Employees = nullptr;
    int writes = 0;

    void SetModule(TTestEmployeeModule* module)
    {
        Module = module;
        Employees = module;
    }

    void Prepare(TEditMode mode) override
    {
        if (mode == TEditMode::Add) {
            setWindowTitle(QStringLiteral("添加员工"));
            edt性别->setText(QStringLiteral("男"));
        } else if (mode == TEditMode::Modify) {
            setWindowTitle(QStringLiteral("修改员工"));
            ReadFields();
        }
        EditMode = mode;
    }

    virtual void ReadFields()
    {
        if (!ReadRecord())
            return;
        edt姓名->setText(Employees->vesksql数据->GetFieldData(QStringLiteral("姓名")));
        edt性别->setText(Employees->vesksql数据->GetFieldData(QStringLiteral("性别")));
        edt电话->setText(Employees->vesksql数据->GetFieldData(QStringLiteral("电话")));
    }

    // 性别 has no length check of its own, so an overlong one reaches the database and
    // is refused there.
    void WriteFields() override
    {
        ++writes;
        Employees->vesksql数据->SetFieldData(QStringLiteral("性别"), edt性别->text());
        if (edt姓名->text() == QLatin1String("!"))
            throw std::runtime_error("not a message-carrying error");
        CheckRequired(edt姓名->text(), QStringLiteral("姓名"));
        Employees->vesksql数据->SetFieldData(QStringLiteral("姓名"), edt姓名->text());
        Employees->vesksql数据->SetFieldData(QStringLiteral("电话"), edt电话->text());
    }
};

class TTestEmployeeFrame : public TShowDataFrame
{
public:
    explicit TTestEmployeeFrame(QWidget* owner = nullptr)
        : TShowDataFrame(owner), Employees(new TTestEmployeeModule(this))
    {
        SetTitle(QStringLiteral("员工信息"));
        SetDataSet(Employees->ds数据);
        grd数据->SetColumns({{QStringLiteral("姓名"), QStringLiteral("姓名")},
                             {QStringLiteral("性别"), QStringLiteral("性别")},
                             {QStringLiteral("电话"), QStringLiteral("电话")}});
    }

    TTestEmployeeModule* Employees;
    QList<int> opened;
    int deletes = 0;
    bool runDialog = false;

    void OpenEditor(TEditMode mode) override
    {
        opened << static_cast<int>(mode);
        if (!runDialog)
            return;
        TTestEmployeeDialog dialog(this);
        dialog.SetModule(Employees);
        dialog.Prepare(mode);
        dialog.exec();
    }

    void DeleteCurrent() override
    {
        ++deletes;
        Employees->DeleteData();
    }
};
