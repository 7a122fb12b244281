// The employee list frame: the employees found by name, with add, change and delete
// through the employee dialog, and the listed employees exported to a workbook.
#pragma once

#include "ui/Showdatafam.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class T员工模块;

class T员工信息框架 : public TShowDataFrame
{
    Q_OBJECT

public:
    explicit T员工信息框架(QWidget* owner = nullptr);

    QWidget* pnl3;
    QComboBox* cbb查询;
    QLineEdit* edt查询;
    QPushButton* btn查询;

    // Owned by the frame; the grid shows its row set.
    T员工模块* Employees;

    // Employees whose name contains the search text, by key; everyone for "".
    void Search();

    void OpenEditor(TEditMode mode) override;
    void DeleteCurrent() override;

    void btn查询Click();
    // The listed employees, under the grid's column titles; nothing on an empty or
    // never-searched list.
    void btn导出Click();
};
