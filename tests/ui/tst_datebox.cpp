// The typed date field with its drop-down calendar.
#include "tests/testlib/Testlib.h"
#include "ui/Datebox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

class TestDatebox : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    TDateBox* box = nullptr;
    QLineEdit* next = nullptr;

private slots:
    void init()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        box = new TDateBox(window.get());
        next = new QLineEdit(window.get());
        layout->addWidget(box);
        layout->addWidget(next);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        box->setFocus();
    }

    void cleanup() { window.reset(); }

    void readsAndWrites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: not a date
        QTest::newRow("yyyy-MM-dd") << u"2026-12-24"_s << QDate(2026, 12, 24);
        QTest::newRow("yyyy-M-d") << u"2026-1-5"_s << QDate(2026, 1, 5);
        QTest::newRow("eight digits") << u"20260105"_s << QDate(2026, 1, 5);
        QTest::newRow("a year alone") << u"2026"_s << QDate();
        QTest::newRow("no such day") << u"2026-02-30"_s << QDate();
        QTest::newRow("leap day") << u"2024-02-29"_s << QDate(2024, 2, 29);
        QTest::newRow("empty") << QString() << QDate();
        // Shortcuts: a month and day of this year, and today.
        const QDate today = QDate::currentDate();
        QTest::newRow("month-day") << u"12-24"_s << QDate(today.year(), 12, 24);
        QTest::newRow("M-d") << u"3-5"_s << QDate(today.year(), 3, 5);
        QTest::newRow("no such month-day") << u"2-30"_s << QDate();
        QTest::newRow("t") << u"t"_s << today;
        QTest::newRow("T") << u"T"_s << today;
        QTest::newRow("今天") << u"今天"_s << today;
        QTest::newRow("今") << u"今"_s << QDate();
    }

    void readsAndWrites()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        box->setText(text);
        QCOMPARE(box->date(), date);
        // Leaving the box shows a date in the one form and leaves anything else alone.
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(box->text(), date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : text);
        QCOMPARE(box->palette().color(QPalette::Text) == QColor(Qt::red), !date.isValid());
        box->setDate(QDate(2009, 5, 1));
        QCOMPARE(box->text(), u"2009-05-01"_s);
    }

    // The user's change of date is told once, when it is made; the program's is not.
    void aDateEditedIsToldOnce()
    {
        QList<QDate> told;
        connect(box, &TDateBox::dateEdited, this, [&](const QDate& d) { told << d; });
        box->setDate(QDate(2009, 5, 1));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, u"2009-5-2"_s);
        QCOMPARE(told, QList<QDate>{}); // still typing
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Tab); // left with the same date: nothing more
        box->setDate(QDate(2009, 5, 2));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(told, (QList<QDate>{QDate(2009, 5, 2), QDate(2009, 5, 3)}));
    }

    // Only digits and two dashes can be typed; the box takes ten characters.
    void typing()
    {
        box->selectAll();
        QTest::keyClicks(box, u"2026/12/2a4"_s);
        QCOMPARE(box->text(), u"20261224"_s);
        QCOMPARE(box->date(), QDate(2026, 12, 24));
        box->clear();
        QTest::keyClicks(box, u"2026-12-241"_s);
        QCOMPARE(box->text(), u"2026-12-24"_s);
    }

    // Up and Down step a day; they never leave a text that is no date.
    void arrowsStepADay()
    {
        box->setDate(QDate(2026, 12, 31));
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->date(), QDate(2027, 1, 1));
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->date(), QDate(2026, 12, 30));
        box->setText(u"2026"_s);
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->text(), u"2026"_s);
    }

    void theCalendarDropsDown_data()
    {
        QTest::addColumn<int>("key"); // 0: the button
        QTest::addColumn<int>("modifiers");
        QTest::newRow("button") << 0 << int(Qt::NoModifier);
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    }

    // GIVEN a date WHEN the calendar drops down THEN it shows that date below the box;
    // a day chosen there with the keyboard is the box's date.
    void theCalendarDropsDown()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        box->setDate(QDate(2026, 3, 15));
        if (key == 0)
            box->actCalendar->trigger();
        else
            QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCalendarWidget* calendar = box->Calendar();
        QVERIFY(calendar);
        QVERIFY(calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2026, 3, 15));
        QVERIFY(calendar->geometry().top() >= box->mapToGlobal(QPoint(0, box->height())).y());
        QCOMPARE(box->date(), QDate(2026, 3, 15));
        QWidget* days = calendar->findChild<QAbstractItemView*>();
        QVERIFY(days);
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        QCOMPARE(box->date(), QDate(2026, 3, 16));
        QTRY_VERIFY(!box->Calendar());
    }

    void escapeClosesTheCalendarAndKeepsTheDate()
    {
        box->setDate(QDate(2026, 3, 15));
        QTest::keyClick(box, Qt::Key_F4);
        QCalendarWidget* calendar = box->Calendar();
        QVERIFY(calendar);
        calendar->setSelectedDate(QDate(2026, 4, 1));
        QTest::keyClick(calendar, Qt::Key_Escape);
        QTRY_VERIFY(!box->Calendar());
        QCOMPARE(box->date(), QDate(2026, 3, 15));
    }

    // A date that does not read opens the calendar at today.
    void anUnreadableDateOpensAtToday()
    {
        box->setText(u"2026"_s);
        box->ShowCalendar();
        QVERIFY(box->Calendar());
        QCOMPARE(box->Calendar()->selectedDate(), QDate::currentDate());
        box->Calendar()->close();
        QCOMPARE(box->text(), u"2026"_s);
    }
};

VUZUR_TEST_MAIN(TestDatebox)
#include "tst_datebox.moc"
