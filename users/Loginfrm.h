// The login dialog: asks for the built-in user's password and logs in through the
// global user module.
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

    // "初始密码为空" shows only while the user's stored digest is that of the empty text.
    void ShowInitialPasswordHint();

    void btn登录Click();
    void btn取消Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
