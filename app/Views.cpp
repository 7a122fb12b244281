#include "app/Views.h"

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
    return nullptr;
}

TShowDataFrame* CreatePartnerFrame(QWidget* owner)
{
    if (factories().partner)
        return factories().partner(owner);
    return nullptr;
}

TShowDataFrame* CreateEmployeeFrame(QWidget* owner)
{
    if (factories().employee)
        return factories().employee(owner);
    return nullptr;
}

QDialog* CreateChartWindow(QWidget* owner)
{
    if (factories().chart)
        return factories().chart(owner);
    return nullptr;
}

QDialog* CreateStatisticsWindow(QWidget* owner)
{
    if (factories().statistics)
        return factories().statistics(owner);
    return nullptr;
}
