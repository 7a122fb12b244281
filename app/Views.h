// The views the main window opens, each built here: the list frames (the journal,
// partners, employees, the change log) and the two analysis windows.
#pragma once

#include <functional>

class QDialog;
class QWidget;
class TShowDataFrame;

TShowDataFrame* CreateJournalFrame(QWidget* owner);
TShowDataFrame* CreatePartnerFrame(QWidget* owner);
TShowDataFrame* CreateEmployeeFrame(QWidget* owner);
TShowDataFrame* CreateLogFrame(QWidget* owner);
QDialog* CreateChartWindow(QWidget* owner);
QDialog* CreateStatisticsWindow(QWidget* owner);

// For tests: a factory set here is used in place of the real view (its result,
// nullptr too, is what the maker returns).
struct TViewFactories
{
    std::function<TShowDataFrame*(QWidget*owner)> journal, partner, employee;
    std::function<QDialog*(QWidget*owner)> chart, statistics;
    // After the others, so that a brace list of the five above still fills them.
    std::function<TShowDataFrame*(QWidget* owner)> log = nullptr;
};

// Returns the previous factories; empty ones bring the real views back.
TViewFactories SetViewFactories(TViewFactories factories);

// Installs factories for the lifetime of the object and puts the previous ones back.
class TViewOverride
{
public:
    explicit TViewOverride(TViewFactories factories) : m_previous(SetViewFactories(std::move(factories))) {}
    ~TViewOverride() { SetViewFactories(std::move(m_previous)); }
    TViewOverride(const TViewOverride&) = delete;
    TViewOverride& operator=(const TViewOverride&) = delete;

private:
    TViewFactories m_previous;
};
