// The account dialog: adds or changes one cash or bank account; disabling is a
// change like any other.
#pragma once

#include "ui/Editdatafrm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class T账户模块;

class T账户编辑窗口 : public TEditDataForm
{
    Q_OBJECT

public:
    explicit T账户编辑窗口(QWidget* owner = nullptr);

    QLineEdit* edt名称;
    QComboBox* cbb类型; // 现金, 银行存款
    QLineEdit* edt开户行;
    QLineEdit* edt账号;
    QLineEdit* edt期初余额;
    QDateEdit* dtp建账日期;
    QCheckBox* chk停用;
    QLineEdit* edt备注;

    T账户模块* AccountModule = nullptr; // borrowed, the same object as Module

    void SetModule(T账户模块* module);
    void Prepare(TEditMode mode) override;
    void WriteFields() override;
    void ReadFields();
};
