// The login dialog: asks for a user's password and logs in through the global user
// module.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class T用户模块;

class T登录窗口 : public QDialog
{
    Q_OBJECT

public:
    explicit T登录窗口(QWidget* owner = nullptr);

    QLabel* lbl1;
    QComboBox* cbb用户名;
    QLabel* lbl2;
    QLineEdit* edt密码;
    QLabel* lbl3;
    QPushButton* btn登录;
    QPushButton* btn取消;

    bool LoggedIn = false;
    // Not owned: the global user module.
    T用户模块* Users;

    // The box lists the users when there are several, the last to log in here chosen;
    // with one it stays hidden.
    void FillUserBox();
    static inline const QString LastUserKey = QStringLiteral("login/lastuser");

    // "初始密码为空" shows only while the user's stored digest is that of the empty text.
    void ShowInitialPasswordHint();

    void btn登录Click();
    void btn取消Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
