#include "analysis/Graphinoutfam.h"
#include "data/Booksettings.h"
#include "journal/Moneylogdm.h"
#include "tests/analysis/Analysistestdata.h"
#include "tests/testlib/Testlib.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>
#include <memory>

using analysistest::addEntry;

namespace {

QList<double> values(const QLineSeries* series)
{
    QList<double> list;
    for (const QPointF& p : series->points())
        list << p.y();
    return list;
}

QList<double> xs(const QLineSeries* series)
{
    QList<double> list;
    for (const QPointF& p : series->points())
        list << p.x();
    return list;
}

// Whether the picture holds a pixel near this colour.
bool hasColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (std::abs(qRed(line[x]) - colour.red()) < 40 &&
                std::abs(qGreen(line[x]) - colour.green()) < 40 &&
                std::abs(qBlue(line[x]) - colour.blue()) < 40)
                return true;
        }
    }
    return false;
}

} // namespace

class TestGraphinoutfam : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newFrameHasAHiddenChart();
    void everyDayOfTheMonthGetsAPoint_data();
    void everyDayOfTheMonthGetsAPoint();
    void entriesOfADayAddUp();
    void anyDayChartsTheWholeMonth();
    void aNullAmountCountsAsZero();
    void monthWithoutEntriesShowsNoChart();
    void linesCanBeHiddenOnlyWhenShown();
    void hidingALineFitsTheAmountAxisToTheOthers();
    void secondMonthOnTheSameFrameStartsAfresh();
    void chartIsDrawnInTheThreeColours();
    void runningBalanceAtEachDaysEnd();
    void pointTipShowsTheNearestDay();
    void amountText_data();
    void amountText();

private:
    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<testlib::MessageRecorder> messages;
    std::unique_ptr<QWidget> owner;
    T收支图表框架* frame = nullptr;
};

void TestGraphinoutfam::init()
{
    db = std::make_unique<testlib::TestDatabase>();
    messages = std::make_unique<testlib::MessageRecorder>();
    owner = std::make_unique<QWidget>();
    owner->resize(900, 600);
    frame = new T收支图表框架(owner.get());
    frame->OwnerHandle = owner.get();
    frame->resize(owner->size());
}

void TestGraphinoutfam::cleanup()
{
    owner.reset();
    messages.reset();
    db.reset();
}

void TestGraphinoutfam::newFrameHasAHiddenChart()
{
    QVERIFY(frame->cht图表->isHidden());
    QVERIFY(!frame->ChartShown());
    QCOMPARE(frame->cht图表->chart()->title(), QStringLiteral("收支图表"));
    QCOMPARE(frame->flsrs收入->name(), QStringLiteral("收入"));
    QCOMPARE(frame->flsrs支出->name(), QStringLiteral("支出"));
    QCOMPARE(frame->flsrs收支合计->name(), QStringLiteral("收支合计"));
    for (const QLineSeries* s : {frame->flsrs收入, frame->flsrs支出, frame->flsrs收支合计}) {
        QVERIFY(!s->isVisible());
        QVERIFY(!s->pointsVisible());
    }
    QCOMPARE(frame->flsrs收入->pen().color(), QColor(0, 128, 0));
    QCOMPARE(frame->flsrs支出->pen().color(), QColor(255, 0, 0));
    QCOMPARE(frame->flsrs收支合计->pen().color(), QColor(0, 0, 255));
    QCOMPARE(frame->Days.Count(), 0);
    QVERIFY(!frame->SelectedDate.isValid());
    QCOMPARE(frame->Journal->parent(), frame);
}

void TestGraphinoutfam::everyDayOfTheMonthGetsAPoint_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("days");
    QTest::newRow("February of a leap year") << QDate(2008, 2, 10) << 29;
    QTest::newRow("February of another year") << QDate(2009, 2, 10) << 28;
    QTest::newRow("April") << QDate(2009, 4, 30) << 30;
    QTest::newRow("December") << QDate(2009, 12, 1) << 31;
}

void TestGraphinoutfam::everyDayOfTheMonthGetsAPoint()
{
    QFETCH(QDate, date);
    QFETCH(int, days);
    addEntry(*db, QDate(date.year(), date.month(), 1).toString(Qt::ISODate), 1, QStringLiteral("10"));

    frame->ShowMonth(date);

    QCOMPARE(int(frame->DayCount), days);
    QCOMPARE(frame->axis日期->min(), 1.0);
    QCOMPARE(frame->axis日期->max(), double(days));
    QList<double> expectedX;
    for (int d = 1; d <= days; ++d)
        expectedX << d;
    for (const QLineSeries* s : {frame->flsrs收入, frame->flsrs支出, frame->flsrs收支合计}) {
        QCOMPARE(s->count(), days);
        QCOMPARE(xs(s), expectedX);
        QVERIFY(s->isVisible());
    }
    QVERIFY(frame->ChartShown());
    QVERIFY(messages->messages.isEmpty());
}

void TestGraphinoutfam::entriesOfADayAddUp()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("50"));
    addEntry(*db, QStringLiteral("2009-05-05"), 0, QStringLiteral("30"));
    addEntry(*db, QStringLiteral("2009-05-20"), 0, QStringLiteral("12.5"));
    addEntry(*db, QStringLiteral("2009-04-30"), 1, QStringLiteral("999")); // another month
    addEntry(*db, QStringLiteral("2009-06-01"), 1, QStringLiteral("999"));

    frame->ShowMonth(QDate(2009, 5, 5));

    QList<double> income(31, 0), expense(31, 0), balance(31, 0);
    income[4] = 150;
    expense[4] = 30;
    balance[4] = 120;
    expense[19] = 12.5;
    balance[19] = -12.5;
    QCOMPARE(values(frame->flsrs收入), income);
    QCOMPARE(values(frame->flsrs支出), expense);
    QCOMPARE(values(frame->flsrs收支合计), balance);
    QCOMPARE(frame->cht图表->chart()->title(), QStringLiteral("2009年5月 收支图"));
    // The amount axis spans the lines and 0.
    QVERIFY(frame->axis金额->min() <= -12.5);
    QVERIFY(frame->axis金额->max() >= 150);
}

void TestGraphinoutfam::anyDayChartsTheWholeMonth()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("1"));
    addEntry(*db, QStringLiteral("2009-05-31"), 1, QStringLiteral("2"));

    frame->ShowMonth(QDate(2009, 5, 17));

    QCOMPARE(int(frame->Year), 2009);
    QCOMPARE(int(frame->Month), 5);
    QCOMPARE(int(frame->Day), 17);
    const QList<double> income = values(frame->flsrs收入);
    QCOMPARE(income.first(), 1.0);
    QCOMPARE(income.last(), 2.0);
    QCOMPARE(frame->cht图表->chart()->title(), QStringLiteral("2009年5月 收支图"));
}

void TestGraphinoutfam::aNullAmountCountsAsZero()
{
    addEntry(*db, QStringLiteral("2009-05-03"), 1, QString());
    addEntry(*db, QStringLiteral("2009-05-03"), 1, QStringLiteral("7"));

    frame->ShowMonth(QDate(2009, 5, 1));

    QCOMPARE(values(frame->flsrs收入)[2], 7.0);
    QCOMPARE(values(frame->flsrs支出)[2], 0.0);
}

void TestGraphinoutfam::monthWithoutEntriesShowsNoChart()
{
    addEntry(*db, QStringLiteral("2008-03-01"), 1, QStringLiteral("10"));

    frame->ShowMonth(QDate(2008, 2, 10));

    QCOMPARE(messages->Texts(), QStringList{QStringLiteral("2008年2月没有数据")});
    QCOMPARE(messages->messages.first().kind, vesk::MessageKind::Info);
    QCOMPARE(messages->messages.first().owner, owner.get());
    QVERIFY(!frame->ChartShown());
    QCOMPARE(frame->cht图表->chart()->title(), QStringLiteral("收支图表"));
    for (const QLineSeries* s : {frame->flsrs收入, frame->flsrs支出, frame->flsrs收支合计})
        QVERIFY(!s->isVisible());
    QCOMPARE(frame->axis日期->max(), 29.0);
}

void TestGraphinoutfam::linesCanBeHiddenOnlyWhenShown()
{
    frame->SetIncomeVisible(true);
    frame->SetBalanceVisible(true);
    QVERIFY(!frame->flsrs收入->isVisible());
    QVERIFY(!frame->flsrs收支合计->isVisible());

    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    frame->ShowMonth(QDate(2009, 5, 5));
    frame->SetIncomeVisible(false);
    frame->SetExpenseVisible(false);
    frame->SetBalanceVisible(false);
    QVERIFY(!frame->flsrs收入->isVisible());
    QVERIFY(!frame->flsrs支出->isVisible());
    QVERIFY(!frame->flsrs收支合计->isVisible());
    frame->SetExpenseVisible(true);
    QVERIFY(frame->flsrs支出->isVisible());
    QVERIFY(!frame->flsrs收入->isVisible());
}

void TestGraphinoutfam::hidingALineFitsTheAmountAxisToTheOthers()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("10000"));
    addEntry(*db, QStringLiteral("2009-05-06"), 0, QStringLiteral("40"));
    frame->ShowMonth(QDate(2009, 5, 5));
    QVERIFY(frame->axis金额->max() >= 10000);

    frame->SetIncomeVisible(false);
    frame->SetBalanceVisible(false);
    QVERIFY(frame->axis金额->max() >= 40);
    QVERIFY(frame->axis金额->max() < 1000);
    QCOMPARE(frame->axis金额->min(), 0.0);
}

void TestGraphinoutfam::secondMonthOnTheSameFrameStartsAfresh()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    frame->ShowMonth(QDate(2009, 5, 5));
    frame->ShowMonth(QDate(2009, 5, 5));
    QCOMPARE(frame->Days.Count(), 31);
    QCOMPARE(values(frame->flsrs收入)[4], 100.0);
}

void TestGraphinoutfam::chartIsDrawnInTheThreeColours()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    addEntry(*db, QStringLiteral("2009-05-15"), 0, QStringLiteral("300"));
    owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
    frame->ShowMonth(QDate(2009, 5, 5));
    QCoreApplication::processEvents();

    const QImage picture = frame->ChartPicture();
    QCOMPARE(picture.size(), frame->cht图表->size());
    QVERIFY(hasColour(picture, QColor(0, 128, 0)));
    QVERIFY(hasColour(picture, QColor(255, 0, 0)));
    QVERIFY(hasColour(picture, QColor(0, 0, 255)));
    // Every line has its legend entry.
    const QList<QLegendMarker*> markers = frame->cht图表->chart()->legend()->markers();
    // The running balance's line is there, off until asked for.
    QCOMPARE(markers.size(), 4);
    for (int i = 0; i < 3; ++i)
        QVERIFY(markers[i]->isVisible());
    QVERIFY(!frame->flsrs余额->isVisible());
    QVERIFY(!hasColour(picture, QColor(200, 110, 0)));

    frame->SetExpenseVisible(false);
    QCoreApplication::processEvents();
    QVERIFY(!hasColour(frame->ChartPicture(), QColor(255, 0, 0)));
}

void TestGraphinoutfam::runningBalanceAtEachDaysEnd()
{
    SaveOpeningBalance(db->Module()->ConnectionName(), QDate(2009, 1, 1), QStringLiteral("50"));
    addEntry(*db, QStringLiteral("2009-04-30"), 1, QStringLiteral("10"));
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    addEntry(*db, QStringLiteral("2009-05-15"), 0, QStringLiteral("300"));
    addEntry(*db, QStringLiteral("2009-05-15"), 1, QStringLiteral("0.5"));
    addEntry(*db, QStringLiteral("2009-06-01"), 1, QStringLiteral("1000"));
    owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner.get()));
    frame->ShowMonth(QDate(2009, 5, 5));
    const QList<QPointF> points = frame->flsrs余额->points();
    QCOMPARE(points.size(), 31);
    QCOMPARE(points[0], QPointF(1, 60));
    QCOMPARE(points[4], QPointF(5, 160));
    QCOMPARE(points[14], QPointF(15, -139.5));
    QCOMPARE(points[30], QPointF(31, -139.5));
    frame->SetRunningBalanceVisible(true);
    QCoreApplication::processEvents();
    QVERIFY(hasColour(frame->ChartPicture(), QColor(200, 110, 0)));
    // 收支合计 stays the day's own net.
    QCOMPARE(frame->flsrs收支合计->points()[14], QPointF(15, -299.5));
}

void TestGraphinoutfam::pointTipShowsTheNearestDay()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("1234.5"));
    addEntry(*db, QStringLiteral("2009-05-05"), 0, QStringLiteral("2000"));
    frame->ShowMonth(QDate(2009, 5, 5));
    QCOMPARE(frame->PointTip(frame->flsrs收入, QPointF(5.2, 600)), QStringLiteral("收入 5日：1,234.5"));
    QCOMPARE(frame->PointTip(frame->flsrs收支合计, QPointF(4.6, 0)), QStringLiteral("收支合计 5日：-765.5"));
    QCOMPARE(frame->PointTip(frame->flsrs支出, QPointF(40, 0)), QStringLiteral("支出 31日：0"));
}

void TestGraphinoutfam::amountText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("whole") << 150.0 << QStringLiteral("150");
    QTest::newRow("thousands") << 1234.5 << QStringLiteral("1,234.5");
    QTest::newRow("millions, rounded") << 1234567.891 << QStringLiteral("1,234,567.89");
    QTest::newRow("negative") << -1234.56 << QStringLiteral("-1,234.56");
    QTest::newRow("below a cent") << 0.004 << QStringLiteral("0");
    QTest::newRow("negative below a cent") << -0.004 << QStringLiteral("0");
    QTest::newRow("exactly a thousand") << 1000.0 << QStringLiteral("1,000");
    QTest::newRow("rounds up") << 999.999 << QStringLiteral("1,000");
}

void TestGraphinoutfam::amountText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(T收支图表框架::AmountText(value), text);
}

VUZUR_TEST_MAIN(TestGraphinoutfam)
#include "tst_graphinoutfam.moc"
