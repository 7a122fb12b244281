// The account list frame (账户设置): every cash and bank account, added, changed or
// disabled through the account dialog; deleted only while it has no entries.
#pragma once

#include "ui/Showdatafam.h"

class T账户模块;

class T账户设置框架 : public TShowDataFrame
{
    Q_OBJECT

public:
    explicit T账户设置框架(QWidget* owner = nullptr);

    T账户模块* Accounts; // owned; the grid shows its row set

    void Search();
    void OpenEditor(TEditMode mode) override;
    void DeleteCurrent() override;
    void btn导出Click();
};
