#include "journal/Moneylogeditfrm.h"

#include "data/Maindm.h"
#include "employees/Employeedm.h"
#include "journal/Customerminifrm.h"
#include "ui/Showdatafam.h"
#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <memory>

namespace {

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

    dtp日期 = new QDateEdit(client);
    dtp日期->setObjectName(QStringLiteral("dtp日期"));
    dtp日期->setCalendarPopup(true);
    dtp日期->setDisplayFormat(QLocale(QLocale::Chinese, QLocale::China).dateFormat(QLocale::LongFormat));

    edt收据编号 = editBox(client, QStringLiteral("edt收据编号"));

    edt往来单位 = editBox(client, QStringLiteral("edt往来单位"));
    edt往来单位->setReadOnly(true);
    QIcon partnerIcon = 主数据模块 ? 主数据模块->il16.Icon(0, 1) : QIcon();
    if (partnerIcon.isNull())
        partnerIcon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    act往来单位 = edt往来单位->addAction(partnerIcon, QLineEdit::TrailingPosition);
    act往来单位->setObjectName(QStringLiteral("act往来单位"));
    act往来单位->setToolTip(QStringLiteral("选择往来单位"));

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
    // Left column, then right column; each control under its label.
    const Entry left[] = {{dtp日期, "日期"},
                          {edt收据编号, "收据编号"},
                          {edt往来单位, "往来单位"},
                          {cbb经手人, "经手人"},
                          {edt备注, "备注"}};
    const Entry right[] = {{cbb收支类别, "收支类别"},
                           {edt金额, "金额"},
                           {cbb款项用途, "款项用途"},
                           {cbb款项类别, "款项类别"},
                           {cbb收据凭证, "收据凭证"}};
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(2);
    auto place = [&](const Entry* entries, int column) {
        for (int i = 0; i < 5; ++i) {
            const QString caption = QString::fromUtf8(entries[i].label);
            auto* label = new QLabel(caption, client);
            label->setObjectName(QStringLiteral("lbl") + caption);
            label->setBuddy(entries[i].control);
            entries[i].control->setMinimumWidth(220);
            grid->addWidget(label, 3 * i, column);
            grid->addWidget(entries[i].control, 3 * i + 1, column);
            if (i < 4)
                grid->addItem(new QSpacerItem(0, 8), 3 * i + 2, column);
        }
    };
    place(left, 0);
    place(right, 1);

    // Tab order: down the left column, then down the right one, then the buttons.
    QWidget* previous = nullptr;
    for (const Entry* column : {left, right})
        for (int i = 0; i < 5; ++i) {
            if (previous)
                setTabOrder(previous, column[i].control);
            previous = column[i].control;
        }
    setTabOrder(previous, btn确定);
    setTabOrder(btn确定, btn取消);

    connect(act往来单位, &QAction::triggered, this,
            [this] { GuardUserAction(this, [this] { edt往来单位RightButtonClick(); }); });
}

void T资金流水账编辑窗口::SetModule(T资金流水帐模块* module)
{
    Module = module;
    JournalModule = module;
}

void T资金流水账编辑窗口::Prepare(int mode)
{
    if (mode == 0) {
        setWindowTitle(QStringLiteral("添加资金流水账"));
        dtp日期->setDate(QDate::currentDate());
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
    if (JournalModule->Get收支类别() == 1) {
        cbb收支类别->setCurrentIndex(1);
        return JournalModule->Get收入();
    }
    cbb收支类别->setCurrentIndex(0);
    return JournalModule->Get支出();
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
    edt往来单位->setText(PartnerName);
    JournalModule->Set日期(DateText(dtp日期->date()));
    JournalModule->Set收据编号(edt收据编号->text());
    JournalModule->Set往来单位(edt往来单位->text());
    JournalModule->Set款项类别(cbb款项类别->currentText());
    JournalModule->Set款项用途(cbb款项用途->currentText());
    JournalModule->Set收据凭证(cbb收据凭证->currentText());
    JournalModule->Set经手人(cbb经手人->currentText());
    JournalModule->Set备注(edt备注->text());
    JournalModule->Set往来单位索引(PartnerIndex);
    WriteAmount(edt金额->text());
}

void T资金流水账编辑窗口::WriteAmount(const QString& amount)
{
    switch (cbb收支类别->currentIndex()) {
    case 1:
        JournalModule->Set支出(QStringLiteral("0"));
        JournalModule->Set收入(amount);
        JournalModule->Set收支类别(1);
        break;
    case 0:
        JournalModule->Set支出(amount);
        JournalModule->Set收入(QStringLiteral("0"));
        JournalModule->Set收支类别(0);
        break;
    default:
        throw vesk::Exception(QStringLiteral("收支类别错误!"));
    }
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
        InfoBox(QStringLiteral("读取员工列表出错!"), this);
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
}
