// The journal entry dialog: adds an entry or changes the selected one of the
// journal module it borrows from the list frame.
#pragma once

#include "journal/Moneylogdm.h"
#include "ui/Editdatafrm.h"

#include <QComboBox>
#include <QString>
#include <functional>

class QAction;
class QLineEdit;
class QPushButton;
class TDateBox;
class T账户选择框;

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

    TDateBox* dtp日期; // typed yyyy-MM-dd, the calendar drops down
    T账户选择框* cbb账户; // the open accounts; the last one used is chosen
    QPushButton* btn内部转账; // the transfer dialog instead of an entry
    QLineEdit* edt收据编号;
    // Read only; filled through the partner lookup alone, which its button, F4,
    // Alt+Down and Enter open.
    QLineEdit* edt往来单位;
    QAction* act往来单位; // the partner box's button
    TDropDownComboBox* cbb经手人;
    QLineEdit* edt备注;
    QComboBox* cbb收支类别; // index = category code: 0 支出, 1 收入
    QLineEdit* edt金额;
    QComboBox* cbb款项用途;
    QComboBox* cbb款项类别;
    QComboBox* cbb收据凭证;
    QPushButton* btn保存并新增;

    T资金流水帐模块* JournalModule = nullptr; // borrowed, the same as Module
    QString PartnerIndex;
    QString PartnerName;

    void SetModule(T资金流水帐模块* module);
    // Opens the transfer dialog for the date shown; a stored transfer closes this
    // dialog, which stored nothing, and the list runs again.
    void btn内部转账Click();
    void Prepare(TEditMode mode) override;
    void WriteFields() override;
    virtual void ReadFields();

    // Selects the stored category and returns its amount.
    QString ReadAmount();
    // The amount with the selected category, by the journal module's rule; raises
    // "收支类别错误!" when no category is selected.
    void WriteAmount(const QString& amount);
    // Raises "金额格式错误\n请输入大于等于零的小数\n小数点后最多2位" unless the text is a
    // decimal of at least zero with at most two places.
    static void CheckAmount(const QString& amount);

    // Saves as 确定 does; then, instead of closing, starts the next entry with the
    // same date, category and handler.
    void btn保存并新增Click();
    void StartNewEntry();

    void cbb经手人DropDown();
    void edt往来单位RightButtonClick();

    // Confirm closes through accept() exactly when the row was saved; after
    // 保存并新增 that close becomes the next entry.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_startNew = false;
};
