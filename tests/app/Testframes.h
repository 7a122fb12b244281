// Tiny stand-ins for the views, handed to the main window through the view factories.
#pragma once

#include "app/Views.h"
#include "ui/Showdatafam.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class TTestFrame : public TShowDataFrame
{
public:
    TTestFrame(QWidget* owner, const QString& title) : TShowDataFrame(owner) { SetTitle(title); }
    void OpenEditor(TEditMode) override {}
    void DeleteCurrent() override {}
};

// Every frame and window made through the factories, in order of creation.
struct TViewLog
{
    QList<QPointer<TShowDataFrame>> journals, partners, employees;
    QList<QPointer<QDialog>> charts, statistics;
    bool windowsAreNull = false; // chart and statistics makers return nullptr

    TViewFactories Factories()
    {
        TViewFactories f;
        f.journal = [this](QWidget* owner) { return made(journals, owner, QStringLiteral("资金流水账")); };
        f.partner = [this](QWidget* owner) { return made(partners, owner, QStringLiteral("往来单位")); };
        f.employee = [this](QWidget* owner) { return made(employees, owner, QStringLiteral("员工信息")); };
        f.chart = [this](QWidget* owner) { return window(charts, owner, QStringLiteral("图表中心")); };
        f.statistics = [this](QWidget* owner) {
            return window(statistics, owner, QStringLiteral("统计中心"));
        };
        return f;
    }

private:
    static TShowDataFrame* made(QList<QPointer<TShowDataFrame>>& list, QWidget* owner, const QString& title)
    {
        auto* frame = new TTestFrame(owner, title);
        list << frame;
        return frame;
    }
    QDialog* window(QList<QPointer<QDialog>>& list, QWidget* owner, const QString& title)
    {
        list << nullptr;
        if (windowsAreNull)
            return nullptr;
        auto* dialog = new QDialog(owner);
        dialog->setWindowTitle(title);
        list.last() = dialog;
        return dialog;
    }
};
