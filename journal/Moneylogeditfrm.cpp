#include "journal/Moneylogeditfrm.h"

#include "data/Maindm.h"
#include "employees/Employeedm.h"
#include "journal/Customerminifrm.h"
#include "accounts/Accountbox.h"
#include "accounts/Transferfrm.h"
#include "data/Booksettings.h"
#include "vesk/Vesksettings.h"
#include "ui/Datebox.h"
#include "ui/Showdatafam.h"
#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"

#include <algorithm>

#include <QAction>
#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <iterator>
#include <memory>

namespace {

const QString lastAccountKey = QStringLiteral("journal/entryAccount");

const QString amountError =
    QStringLiteral("金额格式错误\n") + QStringLiteral("请输入大于等于零的小数\n小数点后最多2位");

QComboBox* suggestionBox(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // The items are suggestions; what the user types is not added to them.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentIndex(items.isEmpty() ? -1 : 0);
    vesk::ShowItemsUncut(box);
    return box;
}

QLineEdit* editBox(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// The box layout, at any depth, that holds widget itself.
QBoxLayout* layoutHolding(QLayout* layout, QWidget* widget)
{
    if (!layout)
        return nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(widget) >= 0)
        return box;
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = layoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}

} // namespace

void TDropDownComboBox::showPopup()
{
    if (OnDropDown)
        OnDropDown();
    QComboBox::showPopup();
}

T资金流水账编辑窗口::T资金流水账编辑窗口(QWidget* owner) : TEditDataForm(owner)
{
    setWindowTitle(QStringLiteral("资金流水账编辑"));
    QWidget* client = Client();

    dtp日期 = new TDateBox(client);
    dtp日期->setObjectName(QStringLiteral("dtp日期"));
    cbb账户 = new T账户选择框(client);
    cbb账户->setObjectName(QStringLiteral("cbb账户"));

    edt收据编号 = editBox(client, QStringLiteral("edt收据编号"));

    edt往来单位 = editBox(client, QStringLiteral("edt往来单位"));
    edt往来单位->setReadOnly(true);
    edt往来单位->setToolTip(QStringLiteral("F4 或 Enter 选择往来单位"));
    QIcon partnerIcon = 主数据模块 ? 主数据模块->il16.Icon(0, 1) : QIcon();
    if (partnerIcon.isNull())
        partnerIcon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    act往来单位 = edt往来单位->addAction(partnerIcon, QLineEdit::TrailingPosition);
    act往来单位->setObjectName(QStringLiteral("act往来单位"));
    act往来单位->setToolTip(QStringLiteral("选择往来单位"));
    edt往来单位->installEventFilter(this);
    // Company names run long; the box shows a whole one of eighteen characters.
    edt往来单位->setMinimumWidth(edt往来单位->fontMetrics().horizontalAdvance(QString(18, QChar(0x4E00))) +
                                 edt往来单位->fontMetrics().height() * 3);

    cbb经手人 = new TDropDownComboBox(client);
    cbb经手人->setObjectName(QStringLiteral("cbb经手人"));
    cbb经手人->setEditable(true);
    cbb经手人->setInsertPolicy(QComboBox::NoInsert);
    cbb经手人->OnDropDown = [this] { cbb经手人DropDown(); };
    vesk::ShowItemsUncut(cbb经手人);

    edt备注 = editBox(client, QStringLiteral("edt备注"));

    cbb收支类别 = new QComboBox(client);
    cbb收支类别->setObjectName(QStringLiteral("cbb收支类别"));
    cbb收支类别->addItems({QStringLiteral("支出"), QStringLiteral("收入")});
    cbb收支类别->setCurrentIndex(1);

    edt金额 = editBox(client, QStringLiteral("edt金额"));
    edt金额->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    cbb款项用途 =
        suggestionBox(client, QStringLiteral("cbb款项用途"),
                      {QStringLiteral("产品销售"), QStringLiteral("产品采购"), QStringLiteral("日常收入"),
                       QStringLiteral("日常支出"), QStringLiteral("办公用品"), QStringLiteral("其它")});
    cbb款项类别 = suggestionBox(
        client, QStringLiteral("cbb款项类别"),
        {QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("汇款"), QStringLiteral("转帐")});
    cbb收据凭证 =
        suggestionBox(client, QStringLiteral("cbb收据凭证"),
                      {QStringLiteral("发票"), QStringLiteral("收据"), QStringLiteral("支付证明"),
                       QStringLiteral("转帐凭证"), QStringLiteral("汇款凭证"), QStringLiteral("其它")});

    struct Entry
    {
        QWidget* control;
        const char* label;
    };
    // Two per row, read left to right and down, as Tab goes: what every entry needs
    // first (date, category, amount, partner), the rarely changed ones last.
    const Entry rows[][2] = {{{dtp日期, "日期"}, {cbb账户, "账户"}},
                             {{cbb收支类别, "收支类别"}, {edt金额, "金额"}},
                             {{edt往来单位, "往来单位"}, {cbb款项用途, "款项用途"}},
                             {{cbb款项类别, "款项类别"}, {cbb收据凭证, "收据凭证"}},
                             {{edt收据编号, "收据编号"}, {cbb经手人, "经手人"}},
                             {{edt备注, "备注"}, {nullptr, nullptr}}};
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(2);
    QList<QWidget*> order;
    const int rowCount = int(std::size(rows));
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < 2; ++column) {
            const Entry& entry = rows[row][column];
            if (!entry.control)
                continue;
            const QString caption = QString::fromUtf8(entry.label);
            auto* label = new QLabel(caption, client);
            label->setObjectName(QStringLiteral("lbl") + caption);
            label->setBuddy(entry.control);
            entry.control->setMinimumWidth(std::max(220, entry.control->minimumWidth()));
            grid->addWidget(label, 3 * row, column);
            grid->addWidget(entry.control, 3 * row + 1, column);
            order << entry.control;
        }
        if (row + 1 < rowCount)
            grid->addItem(new QSpacerItem(0, 8), 3 * row + 2, 0);
    }

    btn保存并新增 = new QPushButton(QStringLiteral("保存并新增"), this);
    btn保存并新增->setObjectName(QStringLiteral("btn保存并新增"));
    btn保存并新增->setMinimumWidth(80);
    btn内部转账 = new QPushButton(QStringLiteral("内部转账…"), this);
    btn内部转账->setObjectName(QStringLiteral("btn内部转账"));
    if (QBoxLayout* buttons = layoutHolding(layout(), btn确定)) {
        buttons->insertWidget(0, btn内部转账);
        buttons->insertWidget(buttons->indexOf(btn确定), btn保存并新增);
    }
    order << btn保存并新增 << btn确定 << btn取消;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The first field has the cursor, not 确定.
    dtp日期->setFocus();

    connect(act往来单位, &QAction::triggered, this,
            [this] { GuardUserAction(this, [this] { edt往来单位RightButtonClick(); }); });
    connect(btn保存并新增, &QPushButton::clicked, this, [this] { btn保存并新增Click(); });
    connect(btn内部转账, &QPushButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn内部转账Click(); }); });
}

void T资金流水账编辑窗口::btn内部转账Click()
{
    QPointer<T内部转账窗口> dialog = new T内部转账窗口(this);
    const auto gone = qScopeGuard([&] { delete dialog; });
    dialog->Prepare(0, dtp日期->date().isValid() ? dtp日期->date() : QDate::currentDate());
    if (cbb账户->Account() > 0)
        dialog->cbb转出账户->SetAccount(cbb账户->Account());
    if (dialog->exec() != QDialog::Accepted)
        return;
    if (JournalModule)
        JournalModule->Relist();
    reject();
}

void T资金流水账编辑窗口::SetModule(T资金流水帐模块* module)
{
    Module = module;
    JournalModule = module;
}

void T资金流水账编辑窗口::Prepare(int mode)
{
    // A stored entry keeps showing its account even once that is disabled.
    if (主数据模块)
        cbb账户->Reload(false, mode == 1);
    if (mode == 0) {
        setWindowTitle(QStringLiteral("添加资金流水账"));
        dtp日期->setDate(QDate::currentDate());
        cbb账户->SetAccount(vesk::UserSetting(lastAccountKey, CashAccount).toLongLong());
    } else if (mode == 1) {
        setWindowTitle(QStringLiteral("修改资金流水账"));
        ReadFields();
    }
    EditMode = mode;
}

void T资金流水账编辑窗口::ReadFields()
{
    if (!ReadRecord())
        return;
    const QDate date = ReadDateTime(JournalModule->Get日期()).date();
    dtp日期->setDate(date.isValid() ? date : QDate::currentDate());
    cbb账户->SetAccount(JournalModule->Get账户索引());
    edt收据编号->setText(JournalModule->Get收据编号());
    edt往来单位->setText(JournalModule->Get往来单位());
    cbb款项类别->setCurrentText(JournalModule->Get款项类别());
    cbb款项用途->setCurrentText(JournalModule->Get款项用途());
    cbb收据凭证->setCurrentText(JournalModule->Get收据凭证());
    cbb经手人->setCurrentText(JournalModule->Get经手人());
    edt备注->setText(JournalModule->Get备注());
    PartnerIndex = JournalModule->Get往来单位索引();
    PartnerName = edt往来单位->text();
    edt金额->setText(ReadAmount());
}

QString T资金流水账编辑窗口::ReadAmount()
{
    // The combo box's index is the category code.
    cbb收支类别->setCurrentIndex(JournalModule->Get收支类别());
    return JournalModule->Get金额();
}

void T资金流水账编辑窗口::CheckAmount(const QString& amount)
{
    const std::optional<double> value = ReadDecimal(amount);
    if (!value || *value < 0)
        throw vesk::Exception(amountError);
    const QString text = amount.trimmed();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0 && text.size() - point - 1 > 2)
        throw vesk::Exception(amountError);
}

void T资金流水账编辑窗口::WriteFields()
{
    CheckAmount(edt金额->text());
    // A closed month takes no entry, and gives none up to another date.
    if (EditMode == 1)
        JournalModule->CheckOpenDate(ReadDate(JournalModule->StoredDate()));
    JournalModule->CheckOpenDate(dtp日期->date());
    if (EditMode == 1) {
        const QDate matched = JournalModule->MatchedDate();
        const bool changes = ReadDate(JournalModule->StoredDate()) != dtp日期->date() ||
                             CentsOf(JournalModule->Get金额()) != CentsOf(edt金额->text()) ||
                             JournalModule->Get收支类别() != cbb收支类别->currentIndex() ||
                             (cbb账户->count() > 0 && JournalModule->Get账户索引() != cbb账户->Account());
        if (matched.isValid() && changes)
            throw vesk::Exception(QStringLiteral("该帐目已对账（对账单日期 %1），不能修改日期、金额、收支类别或账户。\n"
                                                 "请先在银行对账中取消对账。")
                                      .arg(DateText(matched)));
    }
    edt往来单位->setText(PartnerName);
    // What was typed is checked here, not read as some other date.
    const QDate date = dtp日期->date();
    CheckDate(date, JournalCaptions[jc日期]);
    JournalModule->Set日期(DateText(date));
    JournalModule->Set收据编号(edt收据编号->text());
    JournalModule->Set往来单位(edt往来单位->text());
    JournalModule->Set款项类别(cbb款项类别->currentText());
    JournalModule->Set款项用途(cbb款项用途->currentText());
    JournalModule->Set收据凭证(cbb收据凭证->currentText());
    JournalModule->Set经手人(cbb经手人->currentText());
    JournalModule->Set备注(edt备注->text());
    JournalModule->Set往来单位索引(PartnerIndex);
    if (cbb账户->count() > 0) {
        if (cbb账户->Account() <= 0)
            throw vesk::Exception(QStringLiteral("请选择账户"));
        JournalModule->Set账户索引(cbb账户->Account());
        vesk::SetUserSetting(lastAccountKey, cbb账户->Account());
    }
    WriteAmount(edt金额->text());
}

void T资金流水账编辑窗口::WriteAmount(const QString& amount)
{
    const int category = cbb收支类别->currentIndex();
    if (category < 0)
        throw vesk::Exception(QStringLiteral("收支类别错误!"));
    JournalModule->Set金额(category, amount);
}

void T资金流水账编辑窗口::cbb经手人DropDown()
{
    const QString typed = cbb经手人->currentText();
    QStringList names;
    bool read = true;
    bool lost = false;
    try {
        // Owned by the dialog, gone again before the list opens.
        const auto employees = std::make_unique<T员工模块>(this);
        employees->List姓名(names);
    } catch (const TConnectionLost&) {
        read = false;
        lost = true;
    } catch (...) {
        read = false;
    }
    cbb经手人->clear();
    if (read)
        cbb经手人->addItems(names);
    else if (lost)
        ErrorBox(TConnectionLost().Message(), this);
    else
        ErrorBox(QStringLiteral("读取员工列表出错!"), this);
    // Filling the list must not replace what the user typed.
    cbb经手人->setCurrentIndex(cbb经手人->findText(typed));
    cbb经手人->setEditText(typed);
}

void T资金流水账编辑窗口::edt往来单位RightButtonClick()
{
    QPointer<T查询往来单位> lookup = new T查询往来单位(this);
    lookup->IndexTarget = &PartnerIndex;
    lookup->NameTarget = &PartnerName;
    lookup->exec();
    edt往来单位->setText(PartnerName);
    delete lookup;
    // Back to the box for the next Tab, also where the desktop does not give the
    // dialog the focus back by itself.
    activateWindow();
    edt往来单位->setFocus(Qt::OtherFocusReason);
}

void T资金流水账编辑窗口::btn保存并新增Click()
{
    GuardUserAction(this, [this] {
        m_startNew = true;
        const auto reset = qScopeGuard([this] { m_startNew = false; });
        Confirm();
    });
}

void T资金流水账编辑窗口::accept()
{
    if (m_startNew) {
        m_startNew = false;
        StartNewEntry();
        return;
    }
    TEditDataForm::accept();
}

void T资金流水账编辑窗口::StartNewEntry()
{
    setWindowTitle(QStringLiteral("添加资金流水账"));
    EditMode = 0;
    // The date, the category and the handler stay; the rest is as a new dialog has it.
    for (QLineEdit* edit : {edt收据编号, edt往来单位, edt备注, edt金额})
        edit->clear();
    PartnerIndex.clear();
    PartnerName.clear();
    for (QComboBox* box : {cbb款项用途, cbb款项类别, cbb收据凭证})
        box->setCurrentIndex(0);
    dtp日期->setFocus(Qt::OtherFocusReason);
    dtp日期->selectAll();
}

void T资金流水账编辑窗口::showEvent(QShowEvent* event)
{
    TEditDataForm::showEvent(event);
    // Typing replaces the date shown; Tab keeps it.
    if (focusWidget() == dtp日期)
        dtp日期->selectAll();
}

bool T资金流水账编辑窗口::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edt往来单位 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool altDown = key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier);
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                           !(key->modifiers() & ~Qt::KeypadModifier);
        // Before the dialog's default button takes Enter: the box is filled from the lookup.
        if (key->key() == Qt::Key_F4 || altDown || enter) {
            act往来单位->trigger();
            return true;
        }
    }
    return TEditDataForm::eventFilter(watched, event);
}
