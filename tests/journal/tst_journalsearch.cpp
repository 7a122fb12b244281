#include "data/Booksettings.h"
#include "journal/Moneylogeditfrm.h"
#include "journal/Moneylogfam.h"
#include "journal/Totalsbar.h"
#include "tests/journal/Journaltestdata.h"
#include "ui/Datebox.h"
#include "vesk/Veskdatagrid.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using journaltest::addEntry;

class TestJournalSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<T资金流水账框架> frame;

    QStringList listed() const { return testlib::ColumnTexts(frame->grd数据->model(), 1); }

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        SaveOpeningBalance(db->Module()->ConnectionName(), QDate(2009, 1, 1), u"100"_s);
        addEntry(*db, u"2009-04-30"_s, 1, u"10"_s, u"甲公司"_s);
        addEntry(*db, u"2009-05-02"_s, 0, u"30"_s, u"乙公司"_s);
        addEntry(*db, u"2009-05-10"_s, 1, u"5.5"_s, u"甲公司"_s);
        addEntry(*db, u"2009-06-01"_s, 0, u"1"_s, u"丙公司"_s);
        frame = std::make_unique<T资金流水账框架>();
        frame->show();
    }
    void cleanup()
    {
        frame.reset();
        db.reset();
    }

    void totalsBarFollowsThePeriod_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("bar");
        QTest::newRow("当天") << 0 << u"期初：80.00  本期收入：5.50  本期支出：0.00  期末：85.50  笔数：1"_s;
        QTest::newRow("本月") << 1
                              << u"期初：110.00  本期收入：5.50  本期支出：30.00  期末：85.50  笔数：2"_s;
        QTest::newRow("本年") << 2
                              << u"期初：100.00  本期收入：15.50  本期支出：31.00  期末：84.50  笔数：4"_s;
    }
    void totalsBarFollowsThePeriod()
    {
        QFETCH(int, period);
        QFETCH(QString, bar);
        QAbstractItemModelTester tester(frame->grd数据->model());
        {
            const QSignalBlocker blocker(frame->dtp日期);
            frame->dtp日期->setDate(QDate(2009, 5, 10));
        }
        frame->cbb查询->setCurrentIndex(period);
        frame->cbb查询Change();
        QTRY_COMPARE(frame->pnl合计->Text(), bar);
    }

    // Typing a bound of the range lists it, and the search row narrows it.
    void rangeAndSearchThroughTheControls()
    {
        for (TDateBox* box : {frame->dtp从, frame->dtp至}) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, box == frame->dtp从 ? u"2009-4-1"_s : u"20090531"_s);
            QTest::keyClick(box, Qt::Key_Return);
        }
        QCOMPARE(frame->dtp从->text(), u"2009-04-01"_s);
        QCOMPARE(frame->cbb查询->currentIndex(), 3);
        QCOMPARE(listed(), (QStringList{u"2009-04-30"_s, u"2009-05-02"_s, u"2009-05-10"_s}));
        QTRY_COMPARE(frame->pnl合计->Text(),
                     u"期初：100.00  本期收入：15.50  本期支出：30.00  期末：85.50  笔数：3"_s);

        frame->edt搜索->setText(u"甲"_s);
        QTest::keyClick(frame->edt搜索, Qt::Key_Return);
        QCOMPARE(listed(), (QStringList{u"2009-04-30"_s, u"2009-05-10"_s}));
        // The balance stays the book's, the bar adds up what is listed.
        QCOMPARE(testlib::ColumnTexts(frame->grd数据->model(), 4), (QStringList{u"110.00"_s, u"85.50"_s}));
        QTRY_COMPARE(frame->pnl合计->Text(),
                     u"期初：100.00  本期收入：15.50  本期支出：0.00  期末：85.50  笔数：2"_s);

        frame->cbb收支类别->setCurrentIndex(2);
        emit frame->cbb收支类别->activated(2);
        QCOMPARE(listed(), QStringList{});
        QTRY_COMPARE(frame->pnl合计->Text(),
                     u"期初：100.00  本期收入：0.00  本期支出：0.00  期末：85.50  笔数：0"_s);
    }

    // The search lists as it is typed, once the typing pauses; emptied, the whole
    // period is back at once.
    void theSearchFollowsTheTyping()
    {
        frame->cbb查询->setCurrentIndex(2);
        frame->dtp日期->setDate(QDate(2009, 5, 10));
        QCOMPARE(listed().size(), 4);
        frame->edt搜索->setFocus();
        QTest::keyClicks(frame->edt搜索, u"3"_s); // no entry has it; the pause is still running
        QCOMPARE(listed().size(), 4);
        QTRY_COMPARE(listed().size(), 0);
        QTest::keyClick(frame->edt搜索, Qt::Key_Backspace);
        QCOMPARE(listed().size(), 4);
        QTRY_COMPARE(frame->pnl合计->Text(),
                     u"期初：100.00  本期收入：15.50  本期支出：31.00  期末：84.50  笔数：4"_s);
    }

    // The 款项类别 filter offers what the books hold when it opens, also kinds first
    // used after the frame opened.
    void kindsAreReadWhenTheListOpens()
    {
        QCOMPARE(frame->cbb款项类别->count(), 1);
        db->Exec(u"UPDATE \"资金流水账\" SET \"款项类别\" = '支票' WHERE \"日期\" = '2009-05-02'"_s);
        db->Exec(u"UPDATE \"资金流水账\" SET \"款项类别\" = '汇款' WHERE \"日期\" = '2009-06-01'"_s);
        frame->cbb款项类别->setEditText(u"全部"_s);
        frame->cbb款项类别->showPopup();
        QStringList items;
        for (int i = 0; i < frame->cbb款项类别->count(); ++i)
            items << frame->cbb款项类别->itemText(i);
        frame->cbb款项类别->hidePopup();
        QCOMPARE(items, (QStringList{u"全部"_s, u"支票"_s, u"汇款"_s}));
        QCOMPARE(frame->cbb款项类别->currentText(), u"全部"_s);
    }

    // Print, PDF and the export name the period listed, a range by its days.
    void thePeriodIsNamedAsListed_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("named");
        QTest::newRow("当天") << 0 << u"2009年5月10日"_s;
        QTest::newRow("本月") << 1 << u"2009年5月"_s;
        QTest::newRow("本年") << 2 << u"2009年"_s;
        QTest::newRow("日期范围") << 3 << u"2009年4月3日至2009年5月25日"_s;
    }

    void thePeriodIsNamedAsListed()
    {
        QFETCH(int, period);
        QFETCH(QString, named);
        frame->dtp从->setDate(QDate(2009, 4, 3));
        frame->dtp至->setDate(QDate(2009, 5, 25));
        frame->dtp日期->setDate(QDate(2009, 5, 10));
        frame->cbb查询->setCurrentIndex(period);
        QCOMPARE(frame->PeriodText(), named);
        QCOMPARE(frame->PrintPeriod(), named);
    }
};

VUZUR_TEST_MAIN(TestJournalSearch)
#include "tst_journalsearch.moc"
