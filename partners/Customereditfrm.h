// The partner dialog: adds a partner with zero totals or changes one, showing its
// totals without letting them be edited.
#pragma once

#include "ui/Editdatafrm.h"

class QLabel;
class QLineEdit;
class T往来单位模块;

class T往来单位编辑窗口 : public TEditDataForm
{
    Q_OBJECT

public:
    explicit T往来单位编辑窗口(QWidget* owner = nullptr);

    QLineEdit* edt单位名称;
    QLineEdit* edt联系电话;
    QLineEdit* edt地址;
    QLineEdit* edt备注;
    // The totals as read; empty until a partner is loaded.
    QLabel* lbl收入累计;
    QLabel* lbl支出累计;
    QLabel* lbl收支累计;
    QLabel* lbl帐目累计;

    T往来单位模块* PartnerModule = nullptr; // borrowed, the same object as Module

    void SetModule(T往来单位模块* module);

    void Prepare(TEditMode mode) override;
    void WriteFields() override;
    virtual void ReadFields();
};
