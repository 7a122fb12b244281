#include "accounts/Transferfrm.h"

#include "accounts/Accountbox.h"
#include "data/Maindm.h"
#include "ui/Datebox.h"
#include "ui/Showdatafam.h"
#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

T内部转账窗口::T内部转账窗口(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("内部转账窗口"));
    setWindowTitle(QStringLiteral("内部转账"));
    dtp日期 = new TDateBox(this);
    dtp日期->setObjectName(QStringLiteral("dtp日期"));
    cbb转出账户 = new T账户选择框(this);
    cbb转出账户->setObjectName(QStringLiteral("cbb转出账户"));
    cbb转入账户 = new T账户选择框(this);
    cbb转入账户->setObjectName(QStringLiteral("cbb转入账户"));
    edt金额 = new QLineEdit(this);
    edt金额->setObjectName(QStringLiteral("edt金额"));
    edt金额->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edt摘要 = new QLineEdit(this);
    edt摘要->setObjectName(QStringLiteral("edt摘要"));
    edt经手人 = new QLineEdit(this);
    edt经手人->setObjectName(QStringLiteral("edt经手人"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("日期"), dtp日期);
    form->addRow(QStringLiteral("转出账户"), cbb转出账户);
    form->addRow(QStringLiteral("转入账户"), cbb转入账户);
    form->addRow(QStringLiteral("金额"), edt金额);
    form->addRow(QStringLiteral("摘要"), edt摘要);
    form->addRow(QStringLiteral("经手人"), edt经手人);
    for (QWidget* w : {static_cast<QWidget*>(dtp日期), static_cast<QWidget*>(cbb转出账户),
                       static_cast<QWidget*>(cbb转入账户), static_cast<QWidget*>(edt金额),
                       static_cast<QWidget*>(edt摘要), static_cast<QWidget*>(edt经手人)})
        w->setMinimumWidth(240);

    auto* buttons = new QDialogButtonBox(this);
    btn确定 = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    btn确定->setObjectName(QStringLiteral("btn确定"));
    btn取消 = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    btn取消->setObjectName(QStringLiteral("btn取消"));
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);

    setTabOrder(dtp日期, cbb转出账户);
    setTabOrder(cbb转出账户, cbb转入账户);
    setTabOrder(cbb转入账户, edt金额);
    setTabOrder(edt金额, edt摘要);
    setTabOrder(edt摘要, edt经手人);
    setTabOrder(edt经手人, btn确定);
    setTabOrder(btn确定, btn取消);
    dtp日期->setFocus();

    connect(btn确定, &QPushButton::clicked, this, [this] { btn确定Click(); });
    connect(btn取消, &QPushButton::clicked, this, &QDialog::reject);
}

void T内部转账窗口::Prepare(qint64 number, const QDate& date)
{
    // Only open accounts take a new transfer; a stored one keeps showing its own.
    const bool stored = number != 0;
    cbb转出账户->Reload(false, stored);
    cbb转入账户->Reload(false, stored);
    if (!stored) {
        setWindowTitle(QStringLiteral("添加内部转账"));
        dtp日期->setDate(date.isValid() ? date : QDate::currentDate());
        if (cbb转入账户->count() > 1)
            cbb转入账户->setCurrentIndex(1);
        Transfer = T转账{};
        return;
    }
    setWindowTitle(QStringLiteral("修改内部转账"));
    Transfer = T账户模块::LoadTransfer(number);
    dtp日期->setDate(Transfer.日期);
    cbb转出账户->SetAccount(Transfer.转出账户);
    cbb转入账户->SetAccount(Transfer.转入账户);
    edt金额->setText(Transfer.金额);
    edt摘要->setText(Transfer.摘要);
    edt经手人->setText(Transfer.经手人);
}

void T内部转账窗口::btn确定Click()
{
    T转账 t = Transfer;
    t.日期 = dtp日期->date();
    t.转出账户 = cbb转出账户->Account();
    t.转入账户 = cbb转入账户->Account();
    t.金额 = edt金额->text();
    t.摘要 = edt摘要->text();
    t.经手人 = edt经手人->text();
    try {
        T账户模块::SaveTransfer(t);
    } catch (const TRecordDeleted& e) {
        ErrorBox(e.Message(), this);
        reject();
        return;
    } catch (const vesk::Exception& e) {
        ErrorBox(e.Message(), this);
        return;
    }
    Transfer = t;
    accept();
}
