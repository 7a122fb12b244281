// The journal entry dialog: adds an entry or changes the selected one of the
// journal module it borrows from the list frame.
#pragma once

#include "journal/Moneylogdm.h"
#include "ui/Editdatafrm.h"

#include <QComboBox>
#include <QString>
#include <functional>

class QAction;
class QDateEdit;
class QLineEdit;

// An editable drop-down box that says when its list is about to open.
class TDropDownComboBox : public QComboBox
{
public:
    explicit TDropDownComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
    std::function<void()> OnDropDown;
    void showPopup() override;
};

class T资金流水账编辑窗口 : public TEditDataForm
{
    Q_OBJECT

public:
    explicit T资金流水账编辑窗口(QWidget* owner = nullptr);

    QDateEdit* dtp日期;
    QLineEdit* edt收据编号;
    QLineEdit* edt往来单位; // read only; filled through the partner lookup alone
    QAction* act往来单位;   // the partner box's button
    TDropDownComboBox* cbb经手人;
    QLineEdit* edt备注;
    QComboBox* cbb收支类别; // index = category code: 0 支出, 1 收入
    QLineEdit* edt金额;
    QComboBox* cbb款项用途;
    QComboBox* cbb款项类别;
    QComboBox* cbb收据凭证;

    T资金流水帐模块* JournalModule = nullptr; // borrowed, the same as Module
    QString PartnerIndex;
    QString PartnerName;

    void SetModule(T资金流水帐模块* module);
    void Prepare(int mode) override;
    void WriteFields() override;
    virtual void ReadFields();

    // Selects the stored category and returns its amount.
    QString ReadAmount();
    // The amount into the selected category's column, "0" into the other one.
    void WriteAmount(const QString& amount);
    // Raises "金额格式错误\n请输入大于等于零的小数\n小数点后最多2位" unless the text is a
    // decimal of at least zero with at most two places.
    static void CheckAmount(const QString& amount);

    void cbb经手人DropDown();
    void edt往来单位RightButtonClick();
};
