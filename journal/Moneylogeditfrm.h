// The journal entry dialog: adds an entry or changes the selected one of the
// journal module it borrows from the list frame.
#pragma once

#include "journal/Moneylogdm.h"
#include "ui/Editdatafrm.h"

#include <QComboBox>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateBox;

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
    QLineEdit* edt收据编号;
    // Read only; filled through the partner lookup alone, which its button, F4,
    // Alt+Down and Enter open.
    QLineEdit* edt往来单位;
    QAction* act往来单位; // the partner box's button
    TDropDownComboBox* cbb经手人;
    QLineEdit* edt备注;
    QComboBox* cbb收支类别; // index = category code: 0 支出, 1 收入
    QLineEdit* edt金额;
    QLabel* lbl金额大写; // under 金额: the amount in capital numerals as it is typed
    QComboBox* cbb款项用途;
    QComboBox* cbb款项类别;
    QComboBox* cbb收据凭证;
    QPushButton* btn保存并新增;

    T资金流水帐模块* JournalModule = nullptr; // borrowed, the same as Module
    QString PartnerIndex;
    QString PartnerName;

    void SetModule(T资金流水帐模块* module);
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

    // A new entry's 收据编号 is proposed from its year and category while the box is
    // empty or still shows the proposal; saved unchanged, the entry takes the next
    // number as the book has it then.
    void ProposeReceiptNumber();
    QString ProposedReceiptNumber() const { return m_proposedReceipt; }
    // After the fields' own checks: a number typed that another entry of the year and
    // category has is saved only when the user says so.
    bool TryWriteFields() override;
    bool PostInsert() override;
    void edt金额Change();

    // Confirm closes through accept() exactly when the row was saved; after
    // 保存并新增 that close becomes the next entry.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_startNew = false;
    QString m_proposedReceipt;
};
