// The partner list frame: the trading partners found by name, with add, change and
// delete through the partner dialog.
#pragma once

#include "ui/Showdatafam.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class T往来单位模块;

class T往来单位框架 : public TShowDataFrame
{
    Q_OBJECT

public:
    explicit T往来单位框架(QWidget* owner = nullptr);

    QWidget* pnl3;
    QComboBox* cbb查询;
    QLineEdit* edt查询;
    QPushButton* btn查询;

    // Owned by the frame; the grid shows its row set.
    T往来单位模块* Partners;

    // Partners whose name contains the search text, by key; every partner for "".
    void Search();

    void OpenEditor(TEditMode mode) override;
    void DeleteCurrent() override;

    void btn查询Click();
    // Opens the export dialog over the listed partners; nothing on an empty list.
    void btn导出Click();
};
