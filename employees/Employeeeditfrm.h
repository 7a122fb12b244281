// The employee dialog: adds or changes one employee; the sex is chosen from "男"
// and "女".
#pragma once

#include "ui/Editdatafrm.h"

class QComboBox;
class QLineEdit;
class T员工模块;

class T员工信息编辑窗口 : public TEditDataForm
{
    Q_OBJECT

public:
    explicit T员工信息编辑窗口(QWidget* owner = nullptr);

    QLineEdit* edt姓名;
    QComboBox* cbb性别; // "男" (selected at creation), "女"; no typing
    QLineEdit* edt电话;
    QLineEdit* edt住址;
    QLineEdit* edt备注;

    T员工模块* EmployeeModule = nullptr; // borrowed, the same object as Module

    void SetModule(T员工模块* module);

    void Prepare(TEditMode mode) override;
    void WriteFields() override;
    // A stored sex other than exactly "男" (empty included) shows as "女".
    virtual void ReadFields();
};
