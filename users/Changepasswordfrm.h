// The change-password dialog: replaces the logged-in user's password through a
// private user module.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class T用户模块;

class T修改用户密码窗口 : public QDialog
{
    Q_OBJECT

public:
    explicit T修改用户密码窗口(QWidget* owner = nullptr);

    QLabel* lbl1;
    QLabel* lbl2;
    QLabel* lbl3;
    QLineEdit* edt旧密码;
    QLineEdit* edt新密码;
    QLineEdit* edt确认密码;
    QPushButton* btn修改;
    QPushButton* btn关闭;

    // Owned by the dialog.
    T用户模块* Users;

    // False when the user's row could not be read; exec() then returns at once.
    bool Loaded() const { return m_loaded; }

    void LoadUser(const QString& userName);
    void ChangePassword();
    bool Require(bool condition, const QString& message);
    bool CheckConfirm();
    bool CheckOldPassword();

    void btn修改Click();
    void btn关闭Click();

    int exec() override;
    void open() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_loaded = false;
};
