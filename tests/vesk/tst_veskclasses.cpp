#include "tests/testlib/Testlib.h"
#include "vesk/Veskclasses.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

// A clock that only moves when the splash sleeps or the "work" takes time.
struct FakeClock
{
    quint32 now;
    vesk::TickCounter ticks()
    {
        return [this] { return now; };
    }
    vesk::Sleeper sleeper()
    {
        return [this](quint32 ms) { now += ms; };
    }
};

// Counts the times it was painted.
struct PaintCounter : QWidget
{
    int paints = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class TestVeskclasses : public QObject
{
    Q_OBJECT

private slots:
    void splashStaysAtLeastTheMinimum_data();
    void splashStaysAtLeastTheMinimum();
    void shownWindowIsPaintedAtOnce();
    void noWindowHeld();
    void destructionFreesAHeldWindow();
    void realClockWaits();
};

void TestVeskclasses::splashStaysAtLeastTheMinimum_data()
{
    QTest::addColumn<quint32>("start");
    QTest::addColumn<quint32>("work");
    QTest::addColumn<quint32>("shownFor");
    QTest::newRow("quick start") << 1000u << 300u << 2000u;
    QTest::newRow("slow start") << 1000u << 3000u << 3000u;
    QTest::newRow("exactly the minimum") << 1000u << 2000u << 2000u;
    // The counter wraps during the wait: the unsigned difference still holds.
    QTest::newRow("counter wraps") << 0xFFFFFF00u << 300u << 2000u;
}

void TestVeskclasses::splashStaysAtLeastTheMinimum()
{
    QFETCH(quint32, start);
    QFETCH(quint32, work);
    QFETCH(quint32, shownFor);
    FakeClock clock{start};
    QPointer<QWidget> splash = new QWidget;
    vesk::TDelayShowForm delay(splash, clock.ticks(), clock.sleeper());
    delay.Show();
    QVERIFY(splash->isVisible());
    clock.now += work;
    delay.CloseAfter(2000);
    QVERIFY(splash.isNull());
    QVERIFY(!delay.Form());
    const quint32 elapsed = clock.now - start;
    // Sleeps come in 10 ms steps, so the splash may overstay by less than one step.
    QVERIFY2(elapsed >= shownFor && elapsed < shownFor + 10, qPrintable(QString::number(elapsed)));
}

// Nothing handles events between Show() and the end of CloseAfter(), so the window
// must be on the screen, painted, when Show() returns.
void TestVeskclasses::shownWindowIsPaintedAtOnce()
{
    FakeClock clock{0};
    auto* splash = new PaintCounter;
    splash->resize(400, 320);
    vesk::TDelayShowForm delay(splash, clock.ticks(), clock.sleeper());
    delay.Show();
    QVERIFY(splash->isVisible());
    QVERIFY(splash->paints > 0);
    QCOMPARE(clock.now, 0u); // waiting for the window is not part of the shown time
}

void TestVeskclasses::noWindowHeld()
{
    FakeClock clock{5};
    vesk::TDelayShowForm delay(nullptr, clock.ticks(), clock.sleeper());
    delay.Show();
    delay.CloseAfter(100);
    QCOMPARE(clock.now, 105u);
}

void TestVeskclasses::destructionFreesAHeldWindow()
{
    QPointer<QWidget> window = new QWidget;
    {
        vesk::TDelayShowForm delay(window);
    }
    QVERIFY(window.isNull());
}

void TestVeskclasses::realClockWaits()
{
    vesk::TDelayShowForm delay(nullptr);
    const quint32 before = vesk::SystemTicks();
    delay.Show();
    delay.CloseAfter(50);
    QVERIFY(static_cast<quint32>(vesk::SystemTicks() - before) >= 50);
}

VUZUR_TEST_MAIN(TestVeskclasses)
#include "tst_veskclasses.moc"
