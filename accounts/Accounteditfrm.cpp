#include "accounts/Accounteditfrm.h"

#include "accounts/Accountdm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>

T账户编辑窗口::T账户编辑窗口(QWidget* owner) : TEditDataForm(owner)
{
    setObjectName(QStringLiteral("账户编辑窗口"));
    setWindowTitle(QStringLiteral("账户"));
    QWidget* client = Client();
    const auto edit = [client](const char* name) {
        auto* e = new QLineEdit(client);
        e->setObjectName(QString::fromUtf8(name));
        e->setMinimumWidth(260);
        return e;
    };
    edt名称 = edit("edt名称");
    cbb类型 = new QComboBox(client);
    cbb类型->setObjectName(QStringLiteral("cbb类型"));
    cbb类型->addItems({CashType, BankType});
    edt开户行 = edit("edt开户行");
    edt账号 = edit("edt账号");
    edt期初余额 = edit("edt期初余额");
    edt期初余额->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dtp建账日期 = new QDateEdit(client);
    dtp建账日期->setObjectName(QStringLiteral("dtp建账日期"));
    dtp建账日期->setCalendarPopup(true);
    dtp建账日期->setDisplayFormat(QLocale(QLocale::Chinese, QLocale::China).dateFormat(QLocale::LongFormat));
    chk停用 = new QCheckBox(QStringLiteral("停用（不再接受新帐目）"), client);
    chk停用->setObjectName(QStringLiteral("chk停用"));
    edt备注 = edit("edt备注");

    auto* form = new QFormLayout(client);
    form->addRow(QStringLiteral("名称"), edt名称);
    form->addRow(QStringLiteral("类型"), cbb类型);
    form->addRow(QStringLiteral("开户行"), edt开户行);
    form->addRow(QStringLiteral("账号"), edt账号);
    form->addRow(QStringLiteral("期初余额"), edt期初余额);
    form->addRow(QStringLiteral("建账日期"), dtp建账日期);
    form->addRow(QString(), chk停用);
    form->addRow(QStringLiteral("备注"), edt备注);
    edt名称->setFocus();
}

void T账户编辑窗口::SetModule(T账户模块* module)
{
    Module = module;
    AccountModule = module;
}

void T账户编辑窗口::Prepare(TEditMode mode)
{
    if (mode == TEditMode::Add) {
        setWindowTitle(QStringLiteral("添加账户"));
        cbb类型->setCurrentIndex(1);
        edt期初余额->setText(QStringLiteral("0.00"));
        dtp建账日期->setDate(QDate::currentDate());
    } else if (mode == TEditMode::Modify) {
        setWindowTitle(QStringLiteral("修改账户"));
        ReadFields();
    }
    EditMode = mode;
}

void T账户编辑窗口::ReadFields()
{
    if (!ReadRecord())
        return;
    edt名称->setText(AccountModule->Get名称());
    cbb类型->setCurrentIndex(AccountModule->Get类型() == CashType ? 0 : 1);
    edt开户行->setText(AccountModule->Get开户行());
    edt账号->setText(AccountModule->Get账号());
    edt期初余额->setText(AccountModule->Get期初余额());
    const QDate start = AccountModule->Get建账日期();
    dtp建账日期->setDate(start.isValid() ? start : QDate::currentDate());
    chk停用->setChecked(AccountModule->Get停用());
    edt备注->setText(AccountModule->Get备注());
}

void T账户编辑窗口::WriteFields()
{
    AccountModule->Set名称(edt名称->text());
    AccountModule->Set类型(cbb类型->currentText());
    AccountModule->Set开户行(edt开户行->text());
    AccountModule->Set账号(edt账号->text());
    AccountModule->Set期初余额(edt期初余额->text());
    AccountModule->Set建账日期(dtp建账日期->date());
    AccountModule->Set停用(chk停用->isChecked());
    AccountModule->Set备注(edt备注->text());
}
