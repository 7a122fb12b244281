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

namespace {

// The factory set for a view when there is one, else the real view.
template <typename View, typename Base>
Base* make(const std::function<Base*(QWidget*)>& factory, QWidget* owner)
{
    return factory ? factory(owner) : new View(owner);
}

} // namespace

TShowDataFrame* CreateJournalFrame(QWidget* owner)
{
    return make<T资金流水账框架>(factories().journal, owner);
}

TShowDataFrame* CreatePartnerFrame(QWidget* owner)
{
    return make<T往来单位框架>(factories().partner, owner);
}

TShowDataFrame* CreateEmployeeFrame(QWidget* owner)
{
    return make<T员工信息框架>(factories().employee, owner);
}

TShowDataFrame* CreateLogFrame(QWidget* owner)
{
    return make<T操作日志框架>(factories().log, owner);
}

QDialog* CreateChartWindow(QWidget* owner)
{
    return make<T图表窗口>(factories().chart, owner);
}

QDialog* CreateStatisticsWindow(QWidget* owner)
{
    return make<T统计窗口>(factories().statistics, owner);
}
