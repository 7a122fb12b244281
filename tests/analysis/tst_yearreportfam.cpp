// 年度汇总 against sums worked out by hand, across the turn of the year: the
// months, the totals, the balance at each month's end, the year before beside it.
#include "analysis/Yearreportfam.h"
#include "data/Booksettings.h"
#include "tests/export/Xlsxreader.h"
#include "tests/testlib/Testlib.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

using namespace Qt::StringLiterals;

class TestYearReport : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<T年度汇总框架> frame;

    void add(const char* date, const char* income, const char* expense)
    {
        const bool isIncome = QByteArray(income) != "0";
        db->Exec(u"INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\") "
                 u"VALUES ('%1', %2, %3, '%4', '甲')"_s.arg(
                     QString::fromLatin1(date), QString::fromLatin1(income), QString::fromLatin1(expense),
                     isIncome ? u"1"_s : u"0"_s));
    }

    QString shown(int row, int column) const
    {
        return frame->lv数据->model()->index(row, column).data().toString();
    }

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        SaveOpeningBalance(db->Module()->ConnectionName(), QDate(2023, 1, 1), u"1000"_s);
        add("2023-06-30", "0", "200"); // before both years: in the balance only
        add("2024-12-31", "50", "0");  // the last day of the year before
        add("2025-01-01", "100", "0"); // the first of the year
        add("2025-01-31", "0", "30.5");
        add("2025-02-15", "20", "NULL"); // a NULL counts as nothing
        add("2025-12-31", "0", "10");
        add("2026-01-01", "7", "0"); // after the year: not counted
        frame = std::make_unique<T年度汇总框架>();
        frame->resize(1000, 700);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        frame->spn年份->setValue(2025);
        QTest::mouseClick(frame->btn查看, Qt::LeftButton);
    }

    void cleanup()
    {
        frame.reset();
        db.reset();
    }

    void monthsAndTotals_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("texts"); // every column as shown
        // Before 2024: 1000 - 200 = 800.
        QTest::newRow("January") << 0
                                 << QStringList{u"1月"_s,  u"100.00"_s, u"30.50"_s, u"69.50"_s, u"919.50"_s,
                                                u"0.00"_s, u"0.00"_s,   u"0.00"_s,  u"800.00"_s};
        QTest::newRow("February") << 1
                                  << QStringList{u"2月"_s,  u"20.00"_s, u"0.00"_s, u"20.00"_s, u"939.50"_s,
                                                 u"0.00"_s, u"0.00"_s,  u"0.00"_s, u"800.00"_s};
        QTest::newRow("a quiet month")
            << 6 << QStringList{u"7月"_s,  u"0.00"_s, u"0.00"_s, u"0.00"_s,  u"939.50"_s,
                                u"0.00"_s, u"0.00"_s, u"0.00"_s, u"800.00"_s};
        QTest::newRow("December") << 11
                                  << QStringList{u"12月"_s,  u"0.00"_s, u"10.00"_s, u"-10.00"_s, u"929.50"_s,
                                                 u"50.00"_s, u"0.00"_s, u"50.00"_s, u"850.00"_s};
        QTest::newRow("totals") << 12
                                << QStringList{u"合计"_s,  u"120.00"_s, u"40.50"_s, u"79.50"_s, u"929.50"_s,
                                               u"50.00"_s, u"0.00"_s,   u"50.00"_s, u"850.00"_s};
    }

    void monthsAndTotals()
    {
        QFETCH(int, row);
        QFETCH(QStringList, texts);
        QCOMPARE(frame->lv数据->model()->rowCount(), 13);
        QStringList got;
        for (int c = 0; c < frame->lv数据->model()->columnCount(); ++c)
            got << shown(row, c);
        QCOMPARE(got, texts);
    }

    // The bars are the months' income and expense of both years, the line the
    // year's month-end balance.
    void chartShowsTheMonths()
    {
        QChart* chart = frame->ChartView->chart();
        const QList<QAbstractSeries*> series = chart->series();
        QCOMPARE(series.size(), 2);
        auto* bars = qobject_cast<QBarSeries*>(series[0]);
        auto* line = qobject_cast<QLineSeries*>(series[1]);
        QVERIFY(bars && line);
        QCOMPARE(bars->count(), 4);
        QCOMPARE(bars->barSets()[0]->label(), u"收入"_s);
        QCOMPARE(bars->barSets()[0]->at(0), 100.0);
        QCOMPARE(bars->barSets()[1]->at(0), 30.5);
        QCOMPARE(bars->barSets()[2]->label(), u"2024年收入"_s);
        QCOMPARE(bars->barSets()[2]->at(11), 50.0);
        QCOMPARE(line->count(), 12);
        QCOMPARE(line->at(0).y(), 919.5);
        QCOMPARE(line->at(11).y(), 929.5);
    }

    void exportReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"年度.xlsx"_s);
        frame->ExportList(path);
        const testlib::XlsxContent book = testlib::ReadXlsx(path);
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.maxRow, 14);
        QCOMPARE(book.Shown(1, 1), u"月份"_s);
        QCOMPARE(book.Shown(9, 1), u"上年月末余额"_s);
        QCOMPARE(book.Shown(1, 14), u"合计"_s);
        QCOMPARE(book.Cell(2, 14).type, testlib::XlsxCell::Number);
        QCOMPARE(book.Cell(2, 14).value.toDouble(), 120.0);
        QCOMPARE(book.Cell(5, 2).value.toDouble(), 919.5);
        QCOMPARE(book.Cell(9, 13).value.toDouble(), 850.0);
    }

    void chartSavedAsPicture()
    {
        QTemporaryDir dir;
        testlib::SaveNameAnswer answer(dir.filePath(u"图"_s));
        testlib::MessageRecorder messages;
        QTest::mouseClick(frame->btn保存图片, Qt::LeftButton);
        QVERIFY2(answer.suggested.endsWith(u"/年度汇总-2025年.png"_s), qPrintable(answer.suggested));
        QImage picture(dir.filePath(u"图.png"_s), "PNG");
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), frame->ChartView->size());
        QCOMPARE(messages.messages.size(), 1);
    }
};

VUZUR_TEST_MAIN(TestYearReport)
#include "tst_yearreportfam.moc"
