#include "analysis/Inoutlist.h"
#include "vesk/Veskbase.h"

#include <QTest>

namespace {

struct Step
{
    double key, income, expense;
};

using Keys = QList<double>;
using Steps = QList<Step>;
using Totals = QList<QList<double>>; // per item: income, expense, balance

} // namespace

Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Totals)

class TestInoutlist : public QObject
{
    Q_OBJECT

private slots:
    void indexOfOnAnEmptyListIsMinusOne();
    void accumulate_data();
    void accumulate();
    void indexOfFindsTheFirstOfEqualKeys();
    void clearEmptiesTheList();
    void readAmount_data();
    void readAmount();
    void unreadableAmountRaises_data();
    void unreadableAmountRaises();
};

void TestInoutlist::indexOfOnAnEmptyListIsMinusOne()
{
    TInOutList list;
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.IndexOf(0), -1);
    QCOMPARE(list.IndexOf(2454953), -1);
}

void TestInoutlist::accumulate_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<Totals>("totals");

    QTest::newRow("new items start at zero") << Keys{10, 11} << Steps{} << Totals{{0, 0, 0}, {0, 0, 0}};
    QTest::newRow("income then expense on one key")
        << Keys{10, 11} << Steps{{10, 100, 0}, {10, 0, 30}} << Totals{{100, 30, 70}, {0, 0, 0}};
    QTest::newRow("an unknown key changes nothing")
        << Keys{10, 11} << Steps{{12, 100, 5}, {10.5, 1, 1}} << Totals{{0, 0, 0}, {0, 0, 0}};
    QTest::newRow("a duplicate key: the first item takes all")
        << Keys{10, 11, 10} << Steps{{10, 100, 0}, {10, 50, 30}}
        << Totals{{150, 30, 120}, {0, 0, 0}, {0, 0, 0}};
    QTest::newRow("negative amounts as they are; the balance may go below 0")
        << Keys{10} << Steps{{10, -20, 0}, {10, 0, -5}, {10, 10, 40}} << Totals{{-10, 35, -45}};
    QTest::newRow("both amounts in one call") << Keys{10} << Steps{{10, 80, 30}} << Totals{{80, 30, 50}};
}

void TestInoutlist::accumulate()
{
    QFETCH(Keys, keys);
    QFETCH(Steps, steps);
    QFETCH(Totals, totals);

    TInOutList list;
    for (double key : keys)
        list.Append(key);
    for (const Step& s : steps)
        list.Accumulate(s.key, s.income, s.expense);

    QCOMPARE(list.Count(), keys.size());
    for (int i = 0; i < list.Count(); ++i) {
        QCOMPARE(list[i].Key, keys[i]);
        QCOMPARE(list[i].Income, totals[i][0]);
        QCOMPARE(list[i].Expense, totals[i][1]);
        QCOMPARE(list[i].Balance, totals[i][2]);
    }
}

void TestInoutlist::indexOfFindsTheFirstOfEqualKeys()
{
    TInOutList list;
    list.Append(5);
    list.Append(7);
    list.Append(5);
    QCOMPARE(list.IndexOf(5), 0);
    QCOMPARE(list.IndexOf(7), 1);
    // Exact equality: a key a hair away is another key.
    QCOMPARE(list.IndexOf(5.000000001), -1);
}

void TestInoutlist::clearEmptiesTheList()
{
    TInOutList list;
    list.Append(1);
    list.Append(2);
    list.Accumulate(1, 10, 0);
    list.Clear();
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.IndexOf(1), -1);
    QCOMPARE(list.IndexOf(2), -1);
    list.Append(1);
    QCOMPARE(list[0].Income, 0.0);
}

void TestInoutlist::readAmount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("two places") << QStringLiteral("100.00") << 100.0;
    QTest::newRow("whole") << QStringLiteral("50") << 50.0;
    QTest::newRow("negative") << QStringLiteral("-30.5") << -30.5;
    QTest::newRow("empty (NULL) is 0") << QString() << 0.0;
    QTest::newRow("large") << QStringLiteral("9999999999999.99") << 9999999999999.99;
}

void TestInoutlist::readAmount()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(ReadAmount(text), value);
    QCOMPARE(ReadAmount(QByteArrayView(text.toUtf8())), value);
}

void TestInoutlist::unreadableAmountRaises_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("trailing text") << QStringLiteral("12元");
    QTest::newRow("comma decimal") << QStringLiteral("12,5");
}

void TestInoutlist::unreadableAmountRaises()
{
    QFETCH(QString, text);
    try {
        ReadAmount(text);
        QFAIL("no error raised");
    } catch (const vesk::Exception& e) {
        QVERIFY2(e.Message().contains(text), qPrintable(e.Message()));
    }
}

QTEST_APPLESS_MAIN(TestInoutlist)
#include "tst_inoutlist.moc"
