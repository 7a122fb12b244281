#include "data/Booksettings.h"
#include "journal/Moneylogdm.h"
#include "tests/journal/Journaltestdata.h"

using journaltest::addEntry;

namespace {

// "索引:余额" of every listed row, in the listing's order.
QStringList balances(T资金流水帐模块& m)
{
    QStringList rows;
    for (m.ds数据->First(); !m.ds数据->Eof(); m.ds数据->Next())
        rows << m.vesksql数据->GetKeyFieldData() + QLatin1Char(':') +
                    m.ds数据->FieldText(QStringLiteral("余额"));
    return rows;
}

QString totalsText(const TJournalTotals& t)
{
    return QStringList{CentsText(t.opening), CentsText(t.income), CentsText(t.expense), CentsText(t.closing),
                       QString::number(t.count)}
        .join(QLatin1Char('/'));
}

} // namespace

class TestJournalBalance : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        m = std::make_unique<T资金流水帐模块>();
    }
    void cleanup()
    {
        m.reset();
        db.reset();
    }

    // The largest amount an entry holds, entered until the year's income no longer fits
    // NUMERIC(18,2): up to the bound it lists, past it the listing says why in Chinese.
    void sumsAtTheBound_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("fits");
        // 9,223 × 9,999,999,999,999.99 = 92,229,999,999,999,907.77 ≤ 92,233,720,368,547,758.07
        QTest::newRow("just below") << 9223 << true;
        QTest::newRow("just above") << 9224 << false;
    }
    void sumsAtTheBound()
    {
        QFETCH(int, entries);
        QFETCH(bool, fits);
        db->Exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                                "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\") "
                                "VALUES ('2009-06-01', 9999999999999.99, 0, '1'); i = i + 1; END END")
                     .arg(entries));
        const QString failure = testlib::Raised([&] {
            m->QueryBook(QDate(2009, 1, 1), QDate(2009, 12, 31), TJournalFilter());
            m->ds数据->FinishFill();
            m->BookTotals();
        });
        if (fits) {
            QCOMPARE(failure, QString());
            QCOMPARE(m->ds数据->RecordCount(), entries);
            QCOMPARE(CentsText(m->BookTotals().income), QStringLiteral("92229999999999907.77"));
        } else {
            QVERIFY2(failure.contains(QStringLiteral("金额的合计超出了本软件能计算的范围")),
                     qPrintable(failure));
        }
    }

    // GIVEN more entries than the first slice WHEN the listing is still filling THEN its
    // totals are the database's, equal to those of the complete listing.
    void totalsWhileRowsArrive()
    {
        for (int day = 1; day <= 28; ++day)
            for (int i = 0; i < 30; ++i)
                addEntry(*db, QStringLiteral("2009-02-%1").arg(day, 2, 10, QLatin1Char('0')), i % 3 ? 1 : 0,
                         QStringLiteral("%1.25").arg(i + 1));
        {
            const vesk::TSlicedOpen sliced(m->ds数据);
            m->QueryBook(QDate(2009, 2, 1), QDate(2009, 2, 28), TJournalFilter());
        }
        QVERIFY(m->ds数据->Filling());
        QVERIFY(m->ds数据->RecordCount() < 28 * 30);
        const TJournalTotals early = m->BookTotals();
        m->ds数据->FinishFill();
        QCOMPARE(m->ds数据->RecordCount(), 28 * 30);
        const TJournalTotals done = m->BookTotals();
        QCOMPARE(early.count, 28 * 30);
        QCOMPARE(early.count, done.count);
        QCOMPARE(early.income, done.income);
        QCOMPARE(early.expense, done.expense);
        QCOMPARE(early.opening, done.opening);
        QCOMPARE(early.closing, done.closing);
    }

    void cents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("back");
        QTest::newRow("whole") << "100" << qint64(10000) << "100.00";
        QTest::newRow("one decimal") << "12.5" << qint64(1250) << "12.50";
        QTest::newRow("negative below one") << "-0.05" << qint64(-5) << "-0.05";
        QTest::newRow("empty") << "" << qint64(0) << "0.00";
        QTest::newRow("large") << "99999999999.99" << qint64(9999999999999) << "99999999999.99";
    }
    void cents()
    {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        QFETCH(QString, back);
        QCOMPARE(CentsOf(text), cents);
        QCOMPARE(CentsText(cents), back);
    }

    // GIVEN an opening balance and entries across a year's end, two on one day
    // added in reverse of their dates' order
    // WHEN a month, a day and the next year are listed
    // THEN each row carries the book's balance after it, whatever the period
    void balanceRunsOverTheWholeBook()
    {
        SaveOpeningBalance(db->Module()->ConnectionName(), QDate(2008, 12, 1), QStringLiteral("-50.5"));
        const qint64 a = addEntry(*db, QStringLiteral("2008-12-31"), 1, QStringLiteral("100"));
        const qint64 c = addEntry(*db, QStringLiteral("2009-01-02"), 0, QStringLiteral("30"));
        const qint64 b = addEntry(*db, QStringLiteral("2009-01-01"), 0, QStringLiteral("80.25"));
        const qint64 d = addEntry(*db, QStringLiteral("2009-01-02"), 1, QStringLiteral("5"));
        const qint64 e = addEntry(*db, QStringLiteral("2009-02-01"), 0, QStringLiteral("1"));
        const QString k = QStringLiteral("%1:%2");
        m->QueryBook(QDate(2008, 1, 1), QDate(2008, 12, 31));
        QCOMPARE(balances(*m), QStringList{k.arg(a).arg(QStringLiteral("49.50"))});
        m->QueryBook(QDate(2009, 1, 1), QDate(2009, 1, 31));
        QCOMPARE(balances(*m),
                 (QStringList{k.arg(b).arg(QStringLiteral("-30.75")), k.arg(c).arg(QStringLiteral("-60.75")),
                              k.arg(d).arg(QStringLiteral("-55.75"))}));
        m->QueryBook(QDate(2009, 2, 1), QDate(2009, 2, 1));
        QCOMPARE(balances(*m), QStringList{k.arg(e).arg(QStringLiteral("-56.75"))});
        QCOMPARE(totalsText(m->BookTotals()), QStringLiteral("-55.75/0.00/1.00/-56.75/1"));

        // A change of an older entry moves every later balance.
        db->Exec(QStringLiteral("UPDATE \"资金流水账\" SET \"收入\" = 200 WHERE \"索引\" = %1").arg(a));
        m->QueryBook(QDate(2009, 1, 2), QDate(2009, 12, 31));
        QCOMPARE(balances(*m),
                 (QStringList{k.arg(c).arg(QStringLiteral("39.25")), k.arg(d).arg(QStringLiteral("44.25")),
                              k.arg(e).arg(QStringLiteral("43.25"))}));
    }

    void totals_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("totals");
        QTest::newRow("day") << QDate(2009, 3, 5) << QDate(2009, 3, 5) << "120.00/20.00/5.50/134.50/3";
        QTest::newRow("month") << QDate(2009, 3, 1) << QDate(2009, 3, 31) << "110.00/30.00/5.50/134.50/4";
        QTest::newRow("year") << QDate(2009, 1, 1) << QDate(2009, 12, 31) << "10.00/140.00/5.50/144.50/6";
        QTest::newRow("range") << QDate(2009, 3, 6) << QDate(2010, 1, 1) << "134.50/10.00/0.00/144.50/1";
        QTest::newRow("empty range") << QDate(2008, 1, 1) << QDate(2008, 6, 30) << "10.00/0.00/0.00/10.00/0";
    }
    void totals()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, totals);
        SaveOpeningBalance(db->Module()->ConnectionName(), QDate(2009, 1, 1), QStringLiteral("10"));
        addEntry(*db, QStringLiteral("2009-01-15"), 1, QStringLiteral("100"));
        addEntry(*db, QStringLiteral("2009-03-01"), 1, QStringLiteral("10"));
        addEntry(*db, QStringLiteral("2009-03-05"), 1, QStringLiteral("20"));
        addEntry(*db, QStringLiteral("2009-03-05"), 0, QStringLiteral("5.5"));
        db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\") VALUES ('2009-03-05')")); // no amounts
        addEntry(*db, QStringLiteral("2009-12-31"), 1, QStringLiteral("10"));
        m->QueryBook(from, to);
        QCOMPARE(totalsText(m->BookTotals()), totals);
    }

    // The unfiltered listing's totals are read off its balances, a filtered one's are
    // summed by the database: a filter that hides nothing must give the same figures.
    void totalsWithAndWithoutFilter_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("totals");
        QTest::newRow("first row without amounts")
            << QDate(2009, 2, 1) << QDate(2009, 2, 28) << "-13.05/99999999996.99/12.50/99999999971.44/4";
        QTest::newRow("one day") << QDate(2009, 1, 31) << QDate(2009, 1, 31) << "-13.00/0.00/0.05/-13.05/1";
        QTest::newRow("year") << QDate(2009, 1, 1) << QDate(2009, 12, 31)
                              << "-13.00/99999999997.99/12.55/99999999972.44/6";
        QTest::newRow("before every dated entry")
            << QDate(2008, 1, 1) << QDate(2008, 12, 31) << "-13.00/0.00/0.00/-13.00/0";
        QTest::newRow("after the last")
            << QDate(2010, 1, 1) << QDate(2010, 12, 31) << "99999999972.44/0.00/0.00/99999999972.44/0";
    }
    void totalsWithAndWithoutFilter()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, totals);
        SaveOpeningBalance(db->Module()->ConnectionName(), QDate(2009, 1, 1), QStringLiteral("-20"));
        const auto add = [this](const char* values) {
            db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", "
                                    "\"往来单位\", \"款项类别\") VALUES (%1, '甲', '现金')")
                         .arg(QString::fromUtf8(values)));
        };
        add("NULL, 7, 0, '1'"); // no date: before every dated entry
        add("'2009-01-31', 0, 0.05, '0'");
        add("'2009-02-01', NULL, NULL, '1'");
        add("'2009-02-01', 99999999999.99, 0, '1'");
        add("'2009-02-02', -3, 0, '1'");
        add("'2009-02-28', 0, 12.5, '0'");
        add("'2009-03-01', 1, 0, '1'");
        m->QueryBook(from, to);
        QCOMPARE(totalsText(m->BookTotals()), totals);
        m->QueryBook(from, to, TJournalFilter{QString(), -1, QStringLiteral("现金")});
        QCOMPARE(totalsText(m->BookTotals()), totals);
    }

    // The figures of a closed book start from the nets stored by the close; they must
    // be those of the same book never closed, whatever the range, a reopening or an
    // opening balance changed after the close.
    void closedBookGivesTheSameFigures_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("stored"); // 结账余额, "" for NULL
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<qint64>("firstDayEnd");
        struct Range
        {
            const char* name;
            QDate from, to;
            QList<qint64> listed; // balances in cents, the opening balance 10.00 in them
            qint64 opening, income, expense, firstDayEnd;
        };
        const QList<Range> ranges{
            {"before the closed day", {2009, 2, 1}, {2009, 2, 27}, {8700}, 11700, 0, 3000, 11700},
            {"to the closed day", {2009, 2, 1}, {2009, 2, 28}, {8700, 9200}, 11700, 500, 3000, 11700},
            {"on the closed day", {2009, 2, 28}, {2009, 2, 28}, {9200}, 8700, 500, 0, 9200},
            {"across it", {2009, 2, 15}, {2009, 3, 12}, {9200, 11200, 11500}, 8700, 2800, 0, 8700},
            {"the day after", {2009, 3, 1}, {2009, 3, 31}, {11200, 11500, 11250}, 9200, 2300, 250, 11200},
            {"later", {2009, 3, 11}, {2009, 12, 31}, {11250, 11350}, 11500, 100, 250, 11500},
            {"nothing listed", {2009, 5, 1}, {2009, 5, 31}, {}, 11350, 0, 0, 11350},
        };
        struct Book
        {
            const char* name;
            const char* stored;
            qint64 shift; // what the opening balance moved
        };
        const QList<Book> books{{"open", "", 0},
                                {"closed", "75.00", 0},
                                {"reopened a month", "75.00", 0},
                                {"reopened", "", 0},
                                {"opening balance changed", "75.00", -1500}};
        for (const Book& b : books)
            for (const Range& r : ranges) {
                QStringList listed;
                for (qint64 cents : r.listed)
                    listed << CentsText(cents + b.shift);
                const QString totals =
                    QStringList{CentsText(r.opening + b.shift), CentsText(r.income), CentsText(r.expense),
                                CentsText(r.opening + b.shift + r.income - r.expense),
                                QString::number(r.listed.size())}
                        .join(QLatin1Char('/'));
                QTest::addRow("%s, %s", b.name, r.name)
                    << QString::fromUtf8(b.name) << r.from << r.to << QString::fromUtf8(b.stored) << listed
                    << totals << (r.firstDayEnd + b.shift);
            }
    }
    void closedBookGivesTheSameFigures()
    {
        QFETCH(QString, book);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, stored);
        QFETCH(QStringList, listed);
        QFETCH(QString, totals);
        QFETCH(qint64, firstDayEnd);
        const QString connection = db->Module()->ConnectionName();
        SaveOpeningBalance(connection, QDate(2009, 1, 1), QStringLiteral("10"));
        addEntry(*db, QStringLiteral("2009-01-15"), 1, QStringLiteral("100"));
        addEntry(*db, QStringLiteral("2009-02-10"), 0, QStringLiteral("30"));
        addEntry(*db, QStringLiteral("2009-02-28"), 1, QStringLiteral("5"));
        addEntry(*db, QStringLiteral("2009-03-01"), 1, QStringLiteral("20"));
        addEntry(*db, QStringLiteral("2009-03-15"), 0, QStringLiteral("2.5"));
        addEntry(*db, QStringLiteral("2009-04-02"), 1, QStringLiteral("1"));
        if (book == QLatin1String("closed") || book == QLatin1String("opening balance changed")) {
            SaveClosedThrough(connection, QDate(2009, 2, 28));
        } else if (book == QLatin1String("reopened a month")) {
            SaveClosedThrough(connection, QDate(2009, 3, 31));
            SaveClosedThrough(connection, QDate(2009, 2, 28));
        } else if (book == QLatin1String("reopened")) {
            SaveClosedThrough(connection, QDate(2009, 3, 31));
            SaveClosedThrough(connection, QDate());
        }
        if (book == QLatin1String("opening balance changed"))
            SaveOpeningBalance(connection, QDate(2009, 1, 1), QStringLiteral("-5"));
        // Entries the close does not hold: an undated one and one after the closed day.
        db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"收入\", \"支出\", \"收支类别\", "
                                "\"往来单位\") VALUES (7, 0, '1', '甲公司')"));
        addEntry(*db, QStringLiteral("2009-03-10"), 1, QStringLiteral("3"));
        QCOMPARE(db->Scalar(QStringLiteral("SELECT CAST(\"结账余额\" AS VARCHAR(32)) FROM \"帐套设置\""))
                     .toString(),
                 stored);

        m->QueryBook(from, to);
        QStringList rows;
        for (m->ds数据->First(); !m->ds数据->Eof(); m->ds数据->Next())
            rows << m->ds数据->FieldText(QStringLiteral("余额"));
        QCOMPARE(rows, listed);
        QCOMPARE(totalsText(m->BookTotals()), totals);
        // A filter that hides nothing has its totals summed by the database.
        m->QueryBook(from, to, TJournalFilter{QStringLiteral("甲公司"), -1, QString()});
        QCOMPARE(totalsText(m->BookTotals()), totals);
        const QList<qint64> days = m->DayEndBalances(from, to);
        QCOMPARE(days.size(), int(from.daysTo(to) + 1));
        QCOMPARE(days.first(), firstDayEnd);
        QCOMPARE(CentsText(days.last()), totals.section(QLatin1Char('/'), 3, 3));
    }

    void searchAndFilters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("listed"); // 往来单位 with 余额
        QTest::newRow("nothing") << "" << -1 << ""
                                 << QStringList{"甲:10.00", "乙:7.00", "甲丙:8.00", "丁:5.00"};
        QTest::newRow("text in partner") << "甲" << -1 << "" << QStringList{"甲:10.00", "甲丙:8.00"};
        QTest::newRow("text in purpose, any case") << "RENT" << -1 << "" << QStringList{"乙:7.00"};
        QTest::newRow("text in remark") << "备注x" << -1 << "" << QStringList{"甲丙:8.00"};
        QTest::newRow("text in receipt number") << "NO-7" << -1 << "" << QStringList{"丁:5.00"};
        QTest::newRow("text in handler") << "王五" << -1 << "" << QStringList{"乙:7.00"};
        QTest::newRow("quote") << "o'k" << -1 << "" << QStringList{"丁:5.00"};
        QTest::newRow("percent is text") << "%" << -1 << "" << QStringList{};
        QTest::newRow("placeholder is text") << "%1" << -1 << "" << QStringList{};
        QTest::newRow("expense") << "" << 0 << "" << QStringList{"乙:7.00", "丁:5.00"};
        QTest::newRow("kind") << "" << -1 << "现金" << QStringList{"甲:10.00", "丁:5.00"};
        QTest::newRow("all three") << "丁" << 0 << "现金" << QStringList{"丁:5.00"};
        QTest::newRow("all three, none") << "甲" << 0 << "现金" << QStringList{};
    }
    void searchAndFilters()
    {
        QFETCH(QString, text);
        QFETCH(int, category);
        QFETCH(QString, kind);
        QFETCH(QStringList, listed);
        const auto add = [this](const char* values) {
            db->Exec(
                QStringLiteral(
                    "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                    "\"款项用途\", \"备注\", \"收据编号\", \"经手人\", \"款项类别\") VALUES (%1)")
                    .arg(QString::fromUtf8(values)));
        };
        add("'2009-03-01', 10, 0, '1', '甲', '货款', '', '', '张三', '现金'");
        add("'2009-03-02', 0, 3, '0', '乙', 'Rent', '', '', '王五', '转帐'");
        add("'2009-03-03', 1, 0, '1', '甲丙', '', '备注X', '', '', '支票'");
        add("'2009-03-04', 0, 3, '0', '丁', '', 'o''k', 'no-7', '', '现金'");
        m->QueryBook(QDate(2009, 3, 1), QDate(2009, 3, 31), TJournalFilter{text, category, kind});
        QStringList rows;
        for (m->ds数据->First(); !m->ds数据->Eof(); m->ds数据->Next())
            rows << m->Get往来单位() + QLatin1Char(':') + m->ds数据->FieldText(QStringLiteral("余额"));
        QCOMPARE(rows, listed);
        // Totals of what is listed; 期初/期末 are the date range's.
        const TJournalTotals t = m->BookTotals();
        QCOMPARE(t.count, int(listed.size()));
        QCOMPARE(CentsText(t.opening), QStringLiteral("0.00"));
        QCOMPARE(CentsText(t.closing), QStringLiteral("5.00"));
    }

private:
    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<T资金流水帐模块> m;
};

VUZUR_TEST_MAIN(TestJournalBalance)
#include "tst_journalbalance.moc"
