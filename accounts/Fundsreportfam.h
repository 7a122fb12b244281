// The daily funds report frame (资金日报表): per account the balance before the
// chosen days, their income and expense and the balance after, cash beside bank,
// with subtotals and the total; printable and exportable like every list.
#pragma once

#include "ui/Showdatafam.h"

#include <QDate>

class QDateEdit;
class QToolButton;

namespace vesk {
class TVeskDataSet;
}

class T资金日报表框架 : public TShowDataFrame
{
    Q_OBJECT

public:
    explicit T资金日报表框架(QWidget* owner = nullptr);

    QDateEdit* dtp从;
    QDateEdit* dtp至;
    QToolButton* btn查询;
    vesk::TVeskDataSet* Rows; // owned; the grid shows it

    // Runs the report for the pickers' days; opens on today.
    void Query();
    void OpenEditor(TEditMode) override {}
    void DeleteCurrent() override {}
    QString PrintPeriod() const override;
    void btn导出Click();
};
