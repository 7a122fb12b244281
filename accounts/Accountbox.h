// A chooser of accounts: cash before bank, optionally 全部账户 first.
#pragma once

#include <QComboBox>

class T账户选择框 : public QComboBox
{
    Q_OBJECT

public:
    explicit T账户选择框(QWidget* parent = nullptr);

    // Lists the accounts again and keeps the chosen one while it is listed. A
    // failed read leaves the box as it was and raises.
    void Reload(bool withAll, bool withDisabled);
    qint64 Account() const; // AllAccounts (0) for 全部账户, -1 with nothing chosen
    void SetAccount(qint64 account);
};
