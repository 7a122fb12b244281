#include "app/Views.h"

#include "analysis/Graphfrm.h"
#include "analysis/Statistacfrm.h"
#include "audit/Changelogfam.h"
#include "employees/Employeefam.h"
#include "journal/Moneylogfam.h"
#include "partners/Customerfam.h"

#include <utility>

namespace {

TViewFactories& factories()
{
    static TViewFactories f;
    return f;
}

} // namespace

TViewFactories SetViewFactories(TViewFactories f)
{
    return std::exchange(factories(), std::move(f));
}

TShowDataFrame* CreateJournalFrame(QWidget* owner)
{
    if (factories().journal)
        return factories().journal(owner);
    return new T资金流水账框架(owner);
}

TShowDataFrame* CreatePartnerFrame(QWidget* owner)
{
    if (factories().partner)
        return factories().partner(owner);
    return new T往来单位框架(owner);
}

TShowDataFrame* CreateEmployeeFrame(QWidget* owner)
{
    if (factories().employee)
        return factories().employee(owner);
    return new T员工信息框架(owner);
}

TShowDataFrame* CreateLogFrame(QWidget* owner)
{
    if (factories().log)
        return factories().log(owner);
    return new T操作日志框架(owner);
}

QDialog* CreateChartWindow(QWidget* owner)
{
    if (factories().chart)
        return factories().chart(owner);
    return new T图表窗口(owner);
}

QDialog* CreateStatisticsWindow(QWidget* owner)
{
    if (factories().statistics)
        return factories().statistics(owner);
    return new T统计窗口(owner);
}
