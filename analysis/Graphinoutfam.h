// The monthly income/expense chart: one point per day of the month on three lines
// (income, expense, income minus expense), from the frame's own journal module.
#pragma once

#include "analysis/Inoutlist.h"

#include <QDate>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

class QChartView;
class QLineSeries;
class QValueAxis;
class T资金流水帐模块;

class T收支图表框架 : public QWidget
{
    Q_OBJECT

public:
    explicit T收支图表框架(QWidget* owner = nullptr);
    ~T收支图表框架() override;

    QChartView* cht图表 = nullptr;
    QLineSeries* flsrs收入 = nullptr;
    QLineSeries* flsrs支出 = nullptr;
    QLineSeries* flsrs收支合计 = nullptr;
    // The book's running balance at each day's end; off until asked for.
    QLineSeries* flsrs余额 = nullptr;
    bool RunningBalanceVisible = false;
    QValueAxis* axis日期 = nullptr; // bottom: the days
    QValueAxis* axis金额 = nullptr; // left: the amounts

    // Owner of the frame's message boxes; the chart window sets it.
    QWidget* OwnerHandle = nullptr;
    QDate SelectedDate;
    quint16 Year = 0;
    quint16 Month = 0;
    quint16 Day = 0;
    quint16 DayCount = 0;
    TInOutList Days;
    T资金流水帐模块* Journal;
    qint64 Account = 0; // one account's lines, or (0) every account's

    // Charts the whole calendar month of date; a month without entries shows
    // "yyyy年m月没有数据" and leaves the chart hidden. Query and conversion errors
    // pass to the caller.
    void ShowMonth(const QDate& date);
    // Show or hide one line; nothing while no month with data is shown.
    void SetIncomeVisible(bool flag);
    void SetExpenseVisible(bool flag);
    void SetBalanceVisible(bool flag);
    void SetRunningBalanceVisible(bool flag);
    // The bottom axis runs from 1 to count, whatever the data.
    void SetDayRange(int count);

    void ShowChart();
    bool BuildSeries();
    bool LoadMonth();
    void PrepareDays();

    bool ChartShown() const;
    // The chart area drawn into a picture of its own size, or scale times that.
    QImage ChartPicture(int scale = 1) const;
    // The tooltip of the point nearest to where the line is hovered.
    QString PointTip(const QLineSeries* series, const QPointF& point) const;

    // "#,##0.##": thousands separated by ",", at most two decimals, rounded.
    static QString AmountText(double value);

private:
    void setSeriesVisible(QLineSeries* series, bool flag);
    void fitAmountAxis();
    void fitDayTicks();
};
