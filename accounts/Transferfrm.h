// The transfer dialog (内部转账): money moved from one account to another, stored
// as two linked entries, added or changed together.
#pragma once

#include "accounts/Accountdm.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class TDateBox;
class T账户选择框;

class T内部转账窗口 : public QDialog
{
    Q_OBJECT

public:
    explicit T内部转账窗口(QWidget* owner = nullptr);

    TDateBox* dtp日期;
    T账户选择框* cbb转出账户;
    T账户选择框* cbb转入账户;
    QLineEdit* edt金额;
    QLineEdit* edt摘要;
    QLineEdit* edt经手人;
    QPushButton* btn确定;
    QPushButton* btn取消;

    // 0 for a new transfer (today, the first two accounts), else the stored one.
    // Raises what LoadTransfer raises.
    void Prepare(qint64 number, const QDate& date = QDate());
    T转账 Transfer; // what the dialog stored last
    // Stores the fields; on success the dialog closes, otherwise a box says why and
    // the input stays.
    void btn确定Click();
};
