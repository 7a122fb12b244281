#include "users/Changepasswordfrm.h"

#include "data/Maindm.h"
#include "users/Dialogkeys.h"
#include "users/Passwordecho.h"
#include "users/Userdm.h"
#include "vesk/Veskbase.h"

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

QLineEdit* passwordEdit(QWidget* owner, const char* name)
{
    auto* edit = named(new QLineEdit(owner), name);
    UseStarEcho(edit);
    edit->setMinimumWidth(180);
    return edit;
}

} // namespace

T修改用户密码窗口::T修改用户密码窗口(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      lbl1(named(new QLabel(QStringLiteral("旧密码："), this), "lbl1")),
      lbl2(named(new QLabel(QStringLiteral("新密码："), this), "lbl2")),
      lbl3(named(new QLabel(QStringLiteral("确认密码："), this), "lbl3")),
      edt旧密码(passwordEdit(this, "edt旧密码")), edt新密码(passwordEdit(this, "edt新密码")),
      edt确认密码(passwordEdit(this, "edt确认密码")),
      btn修改(named(new QPushButton(QStringLiteral("修改"), this), "btn修改")),
      btn关闭(named(new QPushButton(QStringLiteral("关闭"), this), "btn关闭")), Users(new T用户模块(this))
{
    setObjectName(QStringLiteral("修改用户密码窗口"));
    setWindowTitle(QStringLiteral("修改密码"));
    setFont(vesk::SongFont(14));

    lbl1->setBuddy(edt旧密码);
    lbl2->setBuddy(edt新密码);
    lbl3->setBuddy(edt确认密码);

    // No default or cancel button: Enter in a field confirms (keyPressEvent), Escape
    // does nothing.
    for (QPushButton* button : {btn修改, btn关闭}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setMinimumWidth(75);
    }

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(10);
    fields->addWidget(lbl1, 0, 0, Qt::AlignRight);
    fields->addWidget(edt旧密码, 0, 1);
    fields->addWidget(lbl2, 1, 0, Qt::AlignRight);
    fields->addWidget(edt新密码, 1, 1);
    fields->addWidget(lbl3, 2, 0, Qt::AlignRight);
    fields->addWidget(edt确认密码, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn修改);
    buttons->addSpacing(16);
    buttons->addWidget(btn关闭);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(16);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(edt旧密码, edt新密码);
    setTabOrder(edt新密码, edt确认密码);
    setTabOrder(edt确认密码, btn修改);
    setTabOrder(btn修改, btn关闭);
    edt旧密码->setFocus();

    connect(btn修改, &QPushButton::clicked, this, &T修改用户密码窗口::btn修改Click);
    connect(btn关闭, &QPushButton::clicked, this, &T修改用户密码窗口::btn关闭Click);

    try {
        LoadUser(用户模块 ? 用户模块->CurrentUser : QString());
        m_loaded = true;
    } catch (const TConnectionLost& e) {
        ErrorBox(e.Message(), owner);
    } catch (const std::exception&) {
        ErrorBox(QStringLiteral("查询用户名出错！"), owner);
    }
}

void T修改用户密码窗口::LoadUser(const QString& userName)
{
    Users->Query用户名(userName, false);
    // Without the row an update would address no user and still look successful.
    if (Users->ds数据->IsEmpty())
        throw vesk::Exception(QStringLiteral("没有用户 \"%1\"").arg(userName));
    Users->ReadData();
}

bool T修改用户密码窗口::Require(bool condition, const QString& message)
{
    if (!condition)
        InfoBox(message, this);
    return condition;
}

bool T修改用户密码窗口::CheckConfirm()
{
    return Require(edt新密码->text() == edt确认密码->text(), QStringLiteral("新密码和确认密码不相同"));
}

bool T修改用户密码窗口::CheckOldPassword()
{
    return Require(Users->CheckPassword(edt旧密码->text()), QStringLiteral("原始密码不正确"));
}

void T修改用户密码窗口::ChangePassword()
{
    if (!CheckConfirm())
        return;
    if (!CheckOldPassword())
        return;
    if (!Require(T用户模块::PasswordCharactersAllowed(edt新密码->text()),
                 T用户模块::PasswordCharactersMessage()))
        return;
    try {
        Users->Set密码(edt新密码->text());
        Users->UpdateData();
    } catch (const TConnectionLost& e) {
        ErrorBox(e.Message(), this);
        return;
    } catch (const TRecordChanged& e) {
        InfoBox(e.Message(), this);
        return;
    } catch (const std::exception&) {
        ErrorBox(QStringLiteral("更新数据出现错误，密码修改失败！"), this);
        return;
    }
    InfoBox(QStringLiteral("新密码修改完毕"), this);
    accept();
}

void T修改用户密码窗口::btn修改Click()
{
    ChangePassword();
}

void T修改用户密码窗口::btn关闭Click()
{
    reject();
}

int T修改用户密码窗口::exec()
{
    // The user's row could not be read: the command ends without the dialog.
    if (!m_loaded)
        return QDialog::Rejected;
    return QDialog::exec();
}

void T修改用户密码窗口::open()
{
    if (!m_loaded)
        return;
    QDialog::open();
}

void T修改用户密码窗口::keyPressEvent(QKeyEvent* event)
{
    // Enter in a field is 修改; on a button it presses that button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        event->accept();
        btn修改->click();
        return;
    }
    if (!TakeDialogKey(this, event))
        QDialog::keyPressEvent(event);
}
