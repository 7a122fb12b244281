#include "analysis/Graphinoutfam.h"

#include "journal/Moneylogdm.h"
#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"

#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QLineSeries* lineSeries(const QString& name, const QColor& color)
{
    auto* series = new QLineSeries;
    series->setObjectName(name);
    series->setName(name.mid(5)); // the caption after "flsrs"
    QPen pen(color);
    pen.setWidthF(2);
    series->setPen(pen);
    series->setPointsVisible(false);
    series->setVisible(false);
    return series;
}

// Decimals the labels of an axis with this tick interval need (at most two).
int labelDecimals(double interval)
{
    int decimals = 0;
    double scaled = interval;
    while (decimals < 2 && std::fabs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, std::fabs(scaled))) {
        ++decimals;
        scaled *= 10;
    }
    return decimals;
}

} // namespace

T收支图表框架::T收支图表框架(QWidget* owner) : QWidget(owner), Journal(new T资金流水帐模块(this))
{
    Journal->setObjectName(QStringLiteral("Journal"));

    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("收支图表"));
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPixelSize(18);
    chart->setTitleFont(titleFont);
    chart->setAnimationOptions(QChart::NoAnimation);
    // Axis labels with the "," thousands separator of the Chinese number form.
    chart->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    chart->setLocalizeNumbers(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(font());

    flsrs收入 = lineSeries(QStringLiteral("flsrs收入"), QColor(0, 128, 0));
    flsrs支出 = lineSeries(QStringLiteral("flsrs支出"), QColor(255, 0, 0));
    flsrs收支合计 = lineSeries(QStringLiteral("flsrs收支合计"), QColor(0, 0, 255));
    flsrs余额 = lineSeries(QStringLiteral("flsrs余额"), QColor(200, 110, 0));
    flsrs余额->setVisible(false);

    axis日期 = new QValueAxis;
    axis日期->setObjectName(QStringLiteral("axis日期"));
    // "%d" labels vanish once numbers are localized; whole-number "%.0f" shows.
    axis日期->setLabelFormat(QStringLiteral("%.0f"));
    axis日期->setTickType(QValueAxis::TicksDynamic);
    axis日期->setTickAnchor(1);
    axis日期->setTickInterval(1);
    axis日期->setMinorTickCount(0);
    axis日期->setLabelsFont(font());
    axis金额 = new QValueAxis;
    axis金额->setObjectName(QStringLiteral("axis金额"));
    axis金额->setLabelFormat(QStringLiteral("%.0f"));
    axis金额->setLabelsFont(font());
    chart->addAxis(axis日期, Qt::AlignBottom);
    chart->addAxis(axis金额, Qt::AlignLeft);
    for (QLineSeries* series : {flsrs收入, flsrs支出, flsrs收支合计, flsrs余额}) {
        chart->addSeries(series);
        series->attachAxis(axis日期);
        series->attachAxis(axis金额);
        connect(series, &QLineSeries::hovered, this, [this, series](const QPointF& point, bool state) {
            if (state)
                QToolTip::showText(QCursor::pos(), PointTip(series, point), cht图表);
            else
                QToolTip::hideText();
        });
    }
    axis金额->setRange(0, 1);
    connect(chart, &QChart::plotAreaChanged, this, [this] { fitDayTicks(); });

    cht图表 = new QChartView(chart, this);
    cht图表->setObjectName(QStringLiteral("cht图表"));
    cht图表->setRenderHint(QPainter::Antialiasing);
    // Hidden, the chart keeps its place, so its empty picture has the frame's size.
    QSizePolicy policy = cht图表->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    cht图表->setSizePolicy(policy);
    cht图表->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cht图表);
}

T收支图表框架::~T收支图表框架() = default;

void T收支图表框架::ShowMonth(const QDate& date)
{
    SelectedDate = date;
    Year = static_cast<quint16>(date.year());
    Month = static_cast<quint16>(date.month());
    Day = static_cast<quint16>(date.day());
    DayCount = static_cast<quint16>(date.daysInMonth());
    SetDayRange(DayCount);
    ShowChart();
}

void T收支图表框架::SetDayRange(int count)
{
    axis日期->setRange(1, count);
    fitDayTicks();
}

// A label for every day where they fit, else for every second or fifth day, so
// that a narrow window shows numbers rather than elided labels.
void T收支图表框架::fitDayTicks()
{
    const double days = axis日期->max() - axis日期->min();
    const double width = cht图表 ? cht图表->chart()->plotArea().width() : 0;
    if (days <= 0 || width <= 0)
        return;
    const double label = QFontMetricsF(axis日期->labelsFont()).horizontalAdvance(QStringLiteral("30")) + 8;
    double interval = 1;
    for (double step : {1.0, 2.0, 5.0, 10.0}) {
        interval = step;
        if (width / days * step >= label)
            break;
    }
    if (axis日期->tickInterval() != interval)
        axis日期->setTickInterval(interval);
}

void T收支图表框架::ShowChart()
{
    if (!BuildSeries())
        return;
    cht图表->chart()->setTitle(SelectedDate.toString(QStringLiteral("yyyy年M月")) +
                               QStringLiteral(" 收支图"));
    cht图表->show();
    for (QLineSeries* series : {flsrs收入, flsrs支出, flsrs收支合计})
        series->setVisible(true);
    flsrs余额->setVisible(RunningBalanceVisible);
    fitAmountAxis();
}

bool T收支图表框架::BuildSeries()
{
    if (!LoadMonth()) {
        InfoBox(SelectedDate.toString(QStringLiteral("yyyy年M月")) + QStringLiteral("没有数据"), OwnerHandle);
        return false;
    }
    QList<QPointF> income, expense, balance;
    for (int d = 1; d <= DayCount; ++d) {
        const TInOutItem& item = Days[d - 1];
        income.append(QPointF(d, item.Income));
        expense.append(QPointF(d, item.Expense));
        balance.append(QPointF(d, item.Balance));
    }
    flsrs收入->replace(income);
    flsrs支出->replace(expense);
    flsrs收支合计->replace(balance);
    QList<QPointF> running;
    const QDate first(Year, Month, 1);
    const QList<qint64> ends = T资金流水帐模块::DayEndBalances(first, first.addDays(DayCount - 1), Account);
    for (int d = 1; d <= ends.size(); ++d)
        running.append(QPointF(d, ends[d - 1] / 100.0));
    flsrs余额->replace(running);
    return true;
}

bool T收支图表框架::LoadMonth()
{
    PrepareDays();
    // Income and expense: a transfer between accounts is neither.
    const QDate first(SelectedDate.year(), SelectedDate.month(), 1);
    Journal->QueryFlows(first, first.addMonths(1).addDays(-1), Account);
    vesk::TVeskDataSet* rows = Journal->ds数据;
    if (rows->RecordCount() <= 0)
        return false;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        Journal->ReadData();
        const QDate date = ReadDate(Journal->Get日期());
        const double income = ReadAmount(Journal->Get收入());
        const double expense = ReadAmount(Journal->Get支出());
        Days.Accumulate(static_cast<double>(date.toJulianDay()), income, expense);
    }
    return true;
}

void T收支图表框架::PrepareDays()
{
    // A second month on the same frame must not find the first month's days.
    Days.Clear();
    const qint64 first = QDate(Year, Month, 1).toJulianDay();
    for (int i = 0; i < DayCount; ++i)
        Days.Append(static_cast<double>(first + i));
}

bool T收支图表框架::ChartShown() const
{
    return !cht图表->isHidden();
}

void T收支图表框架::setSeriesVisible(QLineSeries* series, bool flag)
{
    if (!ChartShown())
        return;
    series->setVisible(flag);
    fitAmountAxis();
}

void T收支图表框架::SetIncomeVisible(bool flag)
{
    setSeriesVisible(flsrs收入, flag);
}

void T收支图表框架::SetExpenseVisible(bool flag)
{
    setSeriesVisible(flsrs支出, flag);
}

void T收支图表框架::SetBalanceVisible(bool flag)
{
    setSeriesVisible(flsrs收支合计, flag);
}

void T收支图表框架::SetRunningBalanceVisible(bool flag)
{
    RunningBalanceVisible = flag;
    setSeriesVisible(flsrs余额, flag);
}

// The left axis spans the lines that are drawn, and always 0.
void T收支图表框架::fitAmountAxis()
{
    double low = 0, high = 0;
    for (const QLineSeries* series : {flsrs收入, flsrs支出, flsrs收支合计, flsrs余额}) {
        if (!series->isVisible())
            continue;
        for (const QPointF& p : series->points()) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }
    if (high - low < 0.01)
        high = low + 1;
    axis金额->setRange(low, high);
    axis金额->applyNiceNumbers();
    const double interval = (axis金额->max() - axis金额->min()) / std::max(1, axis金额->tickCount() - 1);
    axis金额->setLabelFormat(QStringLiteral("%.") + QString::number(labelDecimals(interval)) +
                             QLatin1Char('f'));
}

QImage T收支图表框架::ChartPicture(int scale) const
{
    QImage picture(cht图表->size() * scale, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    cht图表->render(&painter, QRectF(picture.rect()));
    return picture;
}

QString T收支图表框架::PointTip(const QLineSeries* series, const QPointF& point) const
{
    if (!series || series->count() == 0)
        return QString();
    const int day =
        std::clamp(static_cast<int>(std::lround(point.x())), 1, static_cast<int>(series->count()));
    return QStringLiteral("%1 %2日：%3")
        .arg(series->name(), QString::number(day), AmountText(series->at(day - 1).y()));
}

QString T收支图表框架::AmountText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString digits = QString::number(std::fabs(value), 'f', 2);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString fraction = point < 0 ? QString() : digits.mid(point);
    QString whole = point < 0 ? digits : digits.left(point);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    const bool negative = value < 0 && digits != QLatin1String("0");
    return (negative ? QStringLiteral("-") : QString()) + whole + fraction;
}
