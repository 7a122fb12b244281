#include "journal/Openingbalancefrm.h"

#include "data/Booksettings.h"
#include "data/Maindm.h"
#include "ui/Accessrights.h"
#include "vesk/Veskbase.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

T期初设置窗口::T期初设置窗口(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("T期初设置窗口"));
    setWindowTitle(QStringLiteral("期初设置"));

    dtp建账日期 = new QDateEdit(this);
    dtp建账日期->setObjectName(QStringLiteral("dtp建账日期"));
    dtp建账日期->setCalendarPopup(true);
    dtp建账日期->setDisplayFormat(QLocale(QLocale::Chinese, QLocale::China).dateFormat(QLocale::LongFormat));
    dtp建账日期->setMinimumWidth(190);
    edt期初余额 = new QLineEdit(this);
    edt期初余额->setObjectName(QStringLiteral("edt期初余额"));
    edt期初余额->setAlignment(Qt::AlignRight);
    const auto textBox = [this](const char* name, int maxLength) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(name));
        edit->setMaxLength(maxLength);
        return edit;
    };
    edt单位名称 = textBox("edt单位名称", 64);
    edt单位名称->setMinimumWidth(260);
    edt收款编号前缀 = textBox("edt收款编号前缀", 8);
    edt付款编号前缀 = textBox("edt付款编号前缀", 8);
    btn确定 = new QPushButton(QStringLiteral("确定"), this);
    btn确定->setObjectName(QStringLiteral("btn确定"));
    btn确定->setDefault(true);
    btn取消 = new QPushButton(QStringLiteral("取消"), this);
    btn取消->setObjectName(QStringLiteral("btn取消"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("建账日期："), dtp建账日期);
    form->addRow(QStringLiteral("期初余额："), edt期初余额);
    form->addRow(QStringLiteral("单位名称："), edt单位名称);
    form->addRow(QStringLiteral("收款编号前缀："), edt收款编号前缀);
    form->addRow(QStringLiteral("付款编号前缀："), edt付款编号前缀);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn确定);
    buttons->addWidget(btn取消);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);

    TBookSettings settings;
    if (主数据模块) {
        try {
            settings = ReadBookSettings(主数据模块->ConnectionName());
        } catch (const vesk::Exception& e) {
            ErrorBox(QStringLiteral("读取期初设置出错!\n") + e.Message(), this);
        }
    }
    dtp建账日期->setDate(settings.建账日期.isValid() ? settings.建账日期 : QDate::currentDate());
    edt期初余额->setText(settings.期初余额);
    edt单位名称->setText(settings.单位名称);
    edt收款编号前缀->setText(settings.收款编号前缀);
    edt付款编号前缀->setText(settings.付款编号前缀);

    connect(btn确定, &QPushButton::clicked, this, [this] { btn确定Click(); });
    connect(btn取消, &QPushButton::clicked, this, &QDialog::reject);
}

void T期初设置窗口::btn确定Click()
{
    if (!CheckAdminRight(this))
        return;
    const QString amount = edt期初余额->text().trimmed();
    static const QRegularExpression money(QStringLiteral("^-?\\d{1,16}(\\.\\d{1,2})?$"));
    if (!money.match(amount).hasMatch()) {
        ErrorBox(QStringLiteral("期初余额请输入金额（最多两位小数）"), this);
        edt期初余额->setFocus();
        return;
    }
    try {
        if (!主数据模块)
            throw vesk::Exception(QStringLiteral("数据库没有连接"));
        TBookSettings settings;
        settings.建账日期 = dtp建账日期->date();
        settings.期初余额 = amount;
        settings.单位名称 = edt单位名称->text().trimmed();
        settings.收款编号前缀 = edt收款编号前缀->text().trimmed();
        settings.付款编号前缀 = edt付款编号前缀->text().trimmed();
        SaveBookSettings(主数据模块->ConnectionName(), settings);
    } catch (const vesk::Exception& e) {
        ErrorBox(QStringLiteral("保存期初设置出错!\n") + e.Message(), this);
        return;
    }
    InfoBox(QStringLiteral("保存期初设置完成!"), this);
    accept();
}
