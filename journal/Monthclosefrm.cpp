#include "journal/Monthclosefrm.h"

#include "data/Booksettings.h"
#include "data/Maindm.h"
#include "ui/Accessrights.h"
#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

TBookSettings readSettings()
{
    if (!主数据模块)
        throw vesk::Exception(QStringLiteral("数据库没有连接"));
    return ReadBookSettings(主数据模块->ConnectionName());
}

} // namespace

QString ClosedThroughText()
{
    try {
        const QDate closed = readSettings().结账日期;
        return closed.isValid() ? QStringLiteral("已结账至 ") + DateText(closed) : QStringLiteral("未结账");
    } catch (const vesk::Exception&) {
        return QString();
    }
}

T结账窗口::T结账窗口(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("T结账窗口"));
    setWindowTitle(QStringLiteral("结账"));
    lbl已结账至 = new QLabel(this);
    lbl已结账至->setObjectName(QStringLiteral("lbl已结账至"));
    dtp结账月份 = new QDateEdit(this);
    dtp结账月份->setObjectName(QStringLiteral("dtp结账月份"));
    dtp结账月份->setDisplayFormat(QStringLiteral("yyyy年M月"));
    dtp结账月份->setCalendarPopup(true);
    btn结账 = new QPushButton(QStringLiteral("结账"), this);
    btn结账->setObjectName(QStringLiteral("btn结账"));
    btn反结账 = new QPushButton(QStringLiteral("反结账"), this);
    btn反结账->setObjectName(QStringLiteral("btn反结账"));
    btn关闭 = new QPushButton(QStringLiteral("关闭"), this);
    btn关闭->setObjectName(QStringLiteral("btn关闭"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("结账状态："), lbl已结账至);
    form->addRow(QStringLiteral("结账月份："), dtp结账月份);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn结账);
    buttons->addWidget(btn反结账);
    buttons->addWidget(btn关闭);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);

    connect(btn结账, &QPushButton::clicked, this, [this] { btn结账Click(); });
    connect(btn反结账, &QPushButton::clicked, this, [this] { btn反结账Click(); });
    connect(btn关闭, &QPushButton::clicked, this, &QDialog::accept);
    Reload();
}

void T结账窗口::Reload()
{
    TBookSettings settings;
    try {
        settings = readSettings();
    } catch (const vesk::Exception& e) {
        ErrorBox(QStringLiteral("读取结账设置出错!\n") + e.Message(), this);
    }
    const QDate closed = settings.结账日期;
    lbl已结账至->setText(closed.isValid() ? QStringLiteral("已结账至 ") + DateText(closed)
                                          : QStringLiteral("未结账"));
    const QDate today = QDate::currentDate();
    const QDate lastMonth = QDate(today.year(), today.month(), 1).addMonths(-1);
    dtp结账月份->setDate(NextMonthToClose(settings, lastMonth));
    // Forward month by month: only the first close picks its month.
    dtp结账月份->setEnabled(!closed.isValid());
    btn反结账->setEnabled(closed.isValid());
}

void T结账窗口::btn结账Click()
{
    if (!CheckAdminRight(this))
        return;
    try {
        const TBookSettings settings = readSettings();
        const QDate month = NextMonthToClose(settings, dtp结账月份->date());
        const QDate through = month.addMonths(1).addDays(-1);
        if (!AskBox(QStringLiteral("确定结账至 %1 ？\n结账后该日期及以前的帐目不能添加、修改或删除。")
                        .arg(DateText(through)),
                    this))
            return;
        SaveClosedThrough(主数据模块->ConnectionName(), through);
    } catch (const vesk::Exception& e) {
        ErrorBox(QStringLiteral("结账出错!\n") + e.Message(), this);
        return;
    }
    Reload();
    InfoBox(QStringLiteral("结账完成!"), this);
}

void T结账窗口::btn反结账Click()
{
    if (!CheckAdminRight(this))
        return;
    try {
        const TBookSettings settings = readSettings();
        if (!settings.结账日期.isValid())
            return;
        const QDate month(settings.结账日期.year(), settings.结账日期.month(), 1);
        if (!AskBox(QStringLiteral("确定反结账 %1年%2月 ？").arg(month.year()).arg(month.month()), this))
            return;
        SaveClosedThrough(主数据模块->ConnectionName(),
                          ReopenedThrough(settings, FirstEntryDate(主数据模块->ConnectionName())));
    } catch (const vesk::Exception& e) {
        ErrorBox(QStringLiteral("反结账出错!\n") + e.Message(), this);
        return;
    }
    Reload();
    InfoBox(QStringLiteral("反结账完成!"), this);
}
