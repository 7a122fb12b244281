// The journal entry dialog: adds an entry or changes the selected one of the
// journal module it borrows from the list frame.
#pragma once

#include "journal/Moneylogdm.h"
#include "ui/Editdatafrm.h"

#include <QComboBox>
#include <QHash>
#include <QString>
#include <functional>

class QAction;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateBox;
class TPartnerChoices;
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

    TDateBox* dtp日期;        // typed yyyy-MM-dd, the calendar drops down
    T账户选择框* cbb账户;     // the open accounts; the last one used is chosen
    QPushButton* btn内部转账; // the transfer dialog instead of an entry
    QLineEdit* edt收据编号;
    // Typed: the partners it matches drop down under it (name, part of it, pinyin
    // initials); F4 and Alt+Down open the lookup, as its button does.
    QLineEdit* edt往来单位;
    QAction* act往来单位; // the partner box's button
    QCompleter* cmp往来单位;
    TDropDownComboBox* cbb经手人;
    QLineEdit* edt备注;
    QComboBox* cbb收支类别; // index = category code: 0 支出, 1 收入
    QLineEdit* edt金额;
    QLabel* lbl金额大写; // under 金额: the amount in capital numerals as it is typed
    QComboBox* cbb款项用途;
    QComboBox* cbb款项类别;
    QComboBox* cbb收据凭证;
    QPushButton* btn保存并新增; // also Ctrl+Enter
    // Why a closed month's entry only shows; hidden otherwise.
    QLabel* lbl只读;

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
    // decimal of at least zero with at most two places, once read by PlainAmount.
    static void CheckAmount(const QString& amount);
    // An amount as people write it: a leading ¥ or ￥ and thousands separators
    // ("￥1,234.50") are dropped; anything else stays as typed.
    static QString PlainAmount(const QString& amount);

    // The partner of the entry, in the box and in the key it is stored with.
    void SetPartner(const QString& key, const QString& name);
    // The partner dialog with the name already filled; when it adds, that partner is
    // the entry's.
    void AddPartner(const QString& name);
    // The problem of a field as the save would say it, or what it still takes;
    // shown under the field as it is typed.
    QLabel* TipOf(QWidget* field) const { return m_tips.value(field); }
    QString ProblemOf(QWidget* field);

    // Saves as 确定 does; then, instead of closing, starts the next entry with the
    // same date, category and handler.
    void btn保存并新增Click();
    void StartNewEntry();

    void cbb经手人DropDown();
    void edt往来单位RightButtonClick();
    void edt往来单位Change(const QString& text);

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
    // The constructor's parts, in the order it runs them.
    void CreateFields();
    void CreatePartnerBox();
    void LayOutFields();
    void CreateButtons();
    void ConnectChecks();

    void LoadPartners();
    void ChoosePartnerRow(int row);
    void ShowTip(QWidget* field);
    void ShowReadOnly(const QString& reason);
    QList<QWidget*> Fields() const;

    TPartnerChoices* m_partners = nullptr;
    bool m_partnersLoaded = false;
    QHash<QWidget*, QLabel*> m_tips;
    QHash<QWidget*, int> m_limits; // GBK bytes of the length-limited fields
    bool m_startNew = false;
    QString m_proposedReceipt;
};
