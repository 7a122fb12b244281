#include "users/Loginfrm.h"

#include "users/Dialogkeys.h"
#include "users/Passwordecho.h"
#include "users/Userdm.h"
#include "vesk/Veskbase.h"
#include "vesk/Vesksettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

} // namespace

T登录窗口::T登录窗口(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      lbl1(named(new QLabel(QStringLiteral("用户名："), this), "lbl1")),
      cbb用户名(named(new QComboBox(this), "cbb用户名")),
      lbl2(named(new QLabel(QStringLiteral("密  码："), this), "lbl2")),
      edt密码(named(new QLineEdit(this), "edt密码")),
      lbl3(named(new QLabel(QStringLiteral("初始密码为空"), this), "lbl3")),
      btn登录(named(new QPushButton(QStringLiteral("登录"), this), "btn登录")),
      btn取消(named(new QPushButton(QStringLiteral("取消"), this), "btn取消")), Users(用户模块)
{
    setObjectName(QStringLiteral("登录窗口"));
    setWindowTitle(QStringLiteral("登录"));
    setFont(vesk::SongFont(14));

    cbb用户名->setEditable(false);
    lbl1->setBuddy(cbb用户名);
    FillUserBox();

    UseStarEcho(edt密码);
    edt密码->setMinimumWidth(160);
    lbl2->setBuddy(edt密码);

    // Neither button answers Enter or Escape on the dialog's behalf.
    for (QPushButton* button : {btn登录, btn取消}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setMinimumWidth(75);
    }

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(8);
    fields->addWidget(lbl1, 0, 0);
    fields->addWidget(cbb用户名, 0, 1);
    fields->addWidget(lbl2, 1, 0);
    fields->addWidget(edt密码, 1, 1);
    fields->addWidget(lbl3, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn登录);
    buttons->addSpacing(16);
    buttons->addWidget(btn取消);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ShowInitialPasswordHint();

    setTabOrder(cbb用户名, edt密码);
    setTabOrder(edt密码, btn登录);
    setTabOrder(btn登录, btn取消);
    edt密码->setFocus();

    connect(cbb用户名, &QComboBox::activated, this, [this] {
        ShowInitialPasswordHint();
        edt密码->setFocus(Qt::OtherFocusReason);
    });
    connect(btn登录, &QPushButton::clicked, this, &T登录窗口::btn登录Click);
    connect(btn取消, &QPushButton::clicked, this, &T登录窗口::btn取消Click);
}

void T登录窗口::btn登录Click()
{
    const QString password = edt密码->text();
    const QString name = cbb用户名->currentText();
    bool ok = false;
    try {
        ok = Users && Users->Login(name, password);
    } catch (const vesk::Exception& e) {
        // The program's general error report, as for any other uncaught failure; the
        // dialog stays open.
        ErrorBox(e.Message(), this);
        return;
    } catch (const std::exception& e) {
        ErrorBox(vesk::UnexpectedErrorText(e), this);
        return;
    } catch (...) {
        ErrorBox(QString(), this);
        return;
    }
    if (!ok) {
        InfoBox(QStringLiteral("密码错误！"), this);
        // Ready for the next try at once.
        edt密码->clear();
        edt密码->setFocus(Qt::OtherFocusReason);
        return;
    }
    LoggedIn = true;
    vesk::SetUserSetting(LastUserKey, name);
    accept();
}

void T登录窗口::FillUserBox()
{
    QStringList names;
    try {
        if (Users)
            names = Users->UserNames();
    } catch (...) {
        // Unread users: the built-in one, as always; the login says what fails.
    }
    const bool several = names.size() > 1;
    if (names.isEmpty())
        names << QStringLiteral("verev");
    cbb用户名->clear();
    cbb用户名->addItems(names);
    // The last user to log in on this machine, as long as the books still know them.
    const int last = names.indexOf(vesk::UserSetting(LastUserKey).toString());
    cbb用户名->setCurrentIndex(last >= 0 ? last : 0);
    lbl1->setVisible(several);
    cbb用户名->setVisible(several);
}

void T登录窗口::ShowInitialPasswordHint()
{
    bool stillEmpty = false;
    try {
        if (Users) {
            Users->Query用户名(cbb用户名->currentText(), false);
            stillEmpty = Users->CheckPassword(QString());
        }
    } catch (...) {
        // Unread is not empty: the hint would only mislead. The login says what failed.
    }
    lbl3->setVisible(stillEmpty);
}

void T登录窗口::btn取消Click()
{
    LoggedIn = false;
    reject();
}

void T登录窗口::keyPressEvent(QKeyEvent* event)
{
    if (!TakeDialogKey(this, event))
        QDialog::keyPressEvent(event);
}
