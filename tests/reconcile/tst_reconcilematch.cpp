#include "reconcile/Reconcilematch.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

Q_DECLARE_METATYPE(QVector<TMatchItem>)
Q_DECLARE_METATYPE(QVector<TMatchPair>)

class tst_reconcilematch : public QObject
{
    Q_OBJECT

private slots:
    void autoMatch_data();
    void autoMatch();
    void neverMatchesTwice();
    void adjustment_data();
    void adjustment();
};

namespace {

QDate day(int d)
{
    return QDate(2026, 12, d);
}

} // namespace

void tst_reconcilematch::autoMatch_data()
{
    QTest::addColumn<QVector<TMatchItem>>("lines");
    QTest::addColumn<QVector<TMatchItem>>("entries");
    QTest::addColumn<QVector<TMatchPair>>("pairs");

    QTest::newRow("same day, same amount")
        << QVector<TMatchItem>{{1, day(3), 10000, {}}} << QVector<TMatchItem>{{7, day(3), 10000, {}}}
        << QVector<TMatchPair>{{1, 7}};
    QTest::newRow("the nearer of two entries")
        << QVector<TMatchItem>{{1, day(5), 10000, {}}}
        << QVector<TMatchItem>{{7, day(3), 10000, {}}, {8, day(6), 10000, {}}} << QVector<TMatchPair>{{1, 8}};
    QTest::newRow("one entry, two lines: the nearer line")
        << QVector<TMatchItem>{{1, day(1), 5000, {}}, {2, day(4), 5000, {}}}
        << QVector<TMatchItem>{{7, day(4), 5000, {}}} << QVector<TMatchPair>{{2, 7}};
    QTest::newRow("beyond the days") << QVector<TMatchItem>{{1, day(10), 5000, {}}}
                                     << QVector<TMatchItem>{{7, day(6), 5000, {}}} << QVector<TMatchPair>{};
    QTest::newRow("at the days' edge")
        << QVector<TMatchItem>{{1, day(9), 5000, {}}} << QVector<TMatchItem>{{7, day(6), 5000, {}}}
        << QVector<TMatchPair>{{1, 7}};
    QTest::newRow("money in is not money out")
        << QVector<TMatchItem>{{1, day(2), 5000, {}}} << QVector<TMatchItem>{{7, day(2), -5000, {}}}
        << QVector<TMatchPair>{};
    QTest::newRow("one cent apart") << QVector<TMatchItem>{{1, day(2), 5000, {}}}
                                    << QVector<TMatchItem>{{7, day(2), 5001, {}}} << QVector<TMatchPair>{};
    QTest::newRow("the number first, weeks apart")
        << QVector<TMatchItem>{{1, day(20), -50000, "C123"}}
        << QVector<TMatchItem>{{7, day(19), -50000, {}}, {8, day(1), -50000, "C123"}}
        << QVector<TMatchPair>{{1, 8}};
    QTest::newRow("the same number with another amount is no match by number")
        << QVector<TMatchItem>{{1, day(20), -50000, "C123"}}
        << QVector<TMatchItem>{{7, day(19), -50000, {}}, {8, day(20), -40000, "C123"}}
        << QVector<TMatchPair>{{1, 7}};
    QTest::newRow("three equal lines, two equal entries")
        << QVector<TMatchItem>{{1, day(2), 500, {}}, {2, day(2), 500, {}}, {3, day(2), 500, {}}}
        << QVector<TMatchItem>{{7, day(2), 500, {}}, {8, day(2), 500, {}}}
        << QVector<TMatchPair>{{1, 7}, {2, 8}};
}

void tst_reconcilematch::autoMatch()
{
    QFETCH(QVector<TMatchItem>, lines);
    QFETCH(QVector<TMatchItem>, entries);
    QFETCH(QVector<TMatchPair>, pairs);
    QCOMPARE(AutoMatch(lines, entries, 3), pairs);
}

// Many equal amounts over a month, the case where a careless matcher pairs twice.
void tst_reconcilematch::neverMatchesTwice()
{
    QRandomGenerator random(20261225);
    QVector<TMatchItem> lines;
    QVector<TMatchItem> entries;
    for (int i = 0; i < 2000; ++i) {
        lines.append({i, day(1 + random.bounded(31)), 100 * random.bounded(1, 6), {}});
        entries.append({10000 + i, day(1 + random.bounded(31)), 100 * random.bounded(1, 6), {}});
    }
    const QVector<TMatchPair> pairs = AutoMatch(lines, entries, 3);
    QSet<qint64> seenLines, seenEntries;
    for (const TMatchPair& p : pairs) {
        QVERIFY(!seenLines.contains(p.line));
        QVERIFY(!seenEntries.contains(p.entry));
        seenLines.insert(p.line);
        seenEntries.insert(p.entry);
        const TMatchItem& l = lines.at(int(p.line));
        const TMatchItem& e = entries.at(int(p.entry - 10000));
        QCOMPARE(l.cents, e.cents);
        QVERIFY(std::abs(l.date.daysTo(e.date)) <= 3);
    }
    // With five amounts over 31 days nearly every line has a partner within three days.
    QVERIFY(pairs.size() > 1800);
}

void tst_reconcilematch::adjustment_data()
{
    QTest::addColumn<qint64>("bank");
    QTest::addColumn<qint64>("adjusted");
    QTest::addColumn<bool>("agrees");
    // Worked by hand: books 50,000.00 + 3,000.00 received by the bank − 200.00 fee = 52,800.00;
    // bank 53,500.00 + 1,000.00 deposited late − 1,700.00 cheque not cleared = 52,800.00.
    QTest::newRow("agrees") << qint64(5350000) << qint64(5280000) << true;
    QTest::newRow("a hundred short at the bank") << qint64(5340000) << qint64(5270000) << false;
}

void tst_reconcilematch::adjustment()
{
    QFETCH(qint64, bank);
    QFETCH(qint64, adjusted);
    QFETCH(bool, agrees);
    const TAdjustment a =
        MakeAdjustment(5000000, bank, {{day(28), 300000, "货款"}, {day(31), -20000, "手续费"}},
                       {{day(30), 100000, "存入支票"}, {day(29), -170000, "未兑付支票"}, {day(30), 0, "零"}});
    QCOMPARE(a.bankInBookNot.size(), 1);
    QCOMPARE(a.bankOutBookNot.at(0).cents, 20000);
    QCOMPARE(a.bookOutBankNot.at(0).cents, 170000);
    QCOMPARE(a.bookInBankNot.size(), 1);
    QCOMPARE(a.AdjustedBook(), 5280000);
    QCOMPARE(a.AdjustedBank(), adjusted);
    QCOMPARE(a.Agrees(), agrees);
}

QTEST_APPLESS_MAIN(tst_reconcilematch)
#include "tst_reconcilematch.moc"
