#include "tests/testlib/Testlib.h"
#include "vesk/Veskdatagrid.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using vesk::TVeskColumn;
using vesk::TVeskDataGrid;
using vesk::TVeskDataSet;

namespace {

const QString PartnerSelect =
    u"SELECT \"索引\", \"单位名称\", \"收入累计\", \"帐目累计\", \"备注\" FROM \"往来单位\" ORDER BY \"索引\""_s;

void addPartners(const testlib::TestDatabase& db)
{
    db.Exec(u"INSERT INTO \"往来单位\" (\"单位名称\", \"收入累计\", \"帐目累计\") VALUES ('甲', 12.5, 3)"_s);
    db.Exec(u"INSERT INTO \"往来单位\" (\"单位名称\", \"收入累计\", \"帐目累计\") VALUES ('乙', 0, 0)"_s);
    db.Exec(
        u"INSERT INTO \"往来单位\" (\"单位名称\", \"收入累计\", \"帐目累计\", \"备注\") VALUES ('丙', -7.25, 1, 'r')"_s);
}

QList<TVeskColumn> partnerColumns()
{
    return {{u"单位名称"_s, u"名称"_s, Qt::AlignLeft, 120},
            {u"收入累计"_s, u"收入"_s, Qt::AlignRight, 90},
            {u"帐目累计"_s, QString(), Qt::AlignRight, 60}};
}

} // namespace

class TestVeskDataGrid : public QObject
{
    Q_OBJECT

private slots:
    void modelPassesTheTesterThroughReopenAndClose()
    {
        testlib::TestDatabase db;
        addPartners(db);
        TVeskDataSet dataSet;
        dataSet.SetConnectionName(db.Module()->ConnectionName());
        dataSet.SetSelectSQL(PartnerSelect);
        vesk::TVeskDataModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.SetDataSet(&dataSet);
        QCOMPARE(model.rowCount(), 0); // closed
        dataSet.Open();
        model.SetColumns(partnerColumns());
        QCOMPARE(model.rowCount(), 3);
        dataSet.SetSelectSQL(PartnerSelect.left(PartnerSelect.indexOf(u" ORDER"_s)) +
                             u" WHERE \"索引\" < 0"_s);
        dataSet.Open();
        QCOMPARE(model.rowCount(), 0);
        dataSet.Close();
        QCOMPARE(model.rowCount(), 0);
    }

    void columnsChooseOrderAndFormat()
    {
        testlib::TestDatabase db;
        addPartners(db);
        TVeskDataSet dataSet;
        dataSet.SetConnectionName(db.Module()->ConnectionName());
        dataSet.SetSelectSQL(PartnerSelect);
        dataSet.Open();
        TVeskDataGrid grid;
        grid.SetDataSet(&dataSet);
        grid.SetColumns(partnerColumns());
        const QAbstractItemModel* model = grid.model();

        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"名称"_s);
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(),
                 u"帐目累计"_s); // no title: the field's name
        QCOMPARE(model->index(0, 0).data().toString(), u"甲"_s);
        // Amounts read with two decimals; whole counts stay whole.
        QCOMPARE(model->index(0, 1).data().toString(), u"12.50"_s);
        QCOMPARE(model->index(1, 1).data().toString(), u"0.00"_s);
        QCOMPARE(model->index(2, 1).data().toString(), u"-7.25"_s);
        QCOMPARE(model->index(0, 2).data().toString(), u"3"_s);
        QCOMPARE(Qt::Alignment(model->index(0, 1).data(Qt::TextAlignmentRole).toInt()) &
                     Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        QCOMPARE(grid.columnWidth(0), 120);
        QCOMPARE(grid.columnWidth(1), 90);

        // A column the row set lacks shows empty cells rather than failing.
        grid.SetColumns({{u"没有"_s, u"无"_s, Qt::AlignLeft, 50}});
        QCOMPARE(model->index(0, 0).data().toString(), QString());
    }

    void currentRowFollowsBothWays()
    {
        testlib::TestDatabase db;
        addPartners(db);
        TVeskDataSet dataSet;
        dataSet.SetConnectionName(db.Module()->ConnectionName());
        dataSet.SetSelectSQL(PartnerSelect);
        TVeskDataGrid grid;
        grid.SetDataSet(&dataSet);
        grid.SetColumns(partnerColumns());
        dataSet.Open();
        QCOMPARE(grid.currentIndex().row(), 0); // a fresh query starts on its first row

        grid.setCurrentIndex(grid.model()->index(2, 1));
        QCOMPARE(dataSet.RecNo(), 3);
        QCOMPARE(dataSet.FieldText(u"单位名称"_s), u"丙"_s);

        dataSet.First();
        QCOMPARE(grid.currentIndex().row(), 0);
        dataSet.Next();
        QCOMPARE(grid.currentIndex().row(), 1);
        dataSet.SetRecNo(3);
        QCOMPARE(grid.currentIndex().row(), 2);
        QCOMPARE(grid.currentIndex().column(), 1); // the column stays where the user put it
    }

    void userWidthsOutliveANewQuery()
    {
        testlib::TestDatabase db;
        addPartners(db);
        TVeskDataSet dataSet;
        dataSet.SetConnectionName(db.Module()->ConnectionName());
        dataSet.SetSelectSQL(PartnerSelect);
        TVeskDataGrid grid;
        grid.SetDataSet(&dataSet);
        grid.SetColumns(partnerColumns());
        dataSet.Open();
        grid.horizontalHeader()->resizeSection(0, 200);
        dataSet.Open();
        QCOMPARE(grid.columnWidth(0), 200);
        QCOMPARE(grid.columnWidth(1), 90);
    }

    // Amounts and counts sort by their value, not by their shown text.
    void titleClickSortsNumbersByValue()
    {
        testlib::TestDatabase db;
        addPartners(db);
        db.Exec(
            u"INSERT INTO \"往来单位\" (\"单位名称\", \"收入累计\", \"帐目累计\") VALUES ('丁', 1234, 10)"_s);
        TVeskDataSet dataSet;
        dataSet.SetConnectionName(db.Module()->ConnectionName());
        dataSet.SetSelectSQL(PartnerSelect);
        TVeskDataGrid grid;
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.SetDataSet(&dataSet);
        grid.SetColumns(partnerColumns());
        dataSet.Open();
        grid.sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(testlib::ColumnTexts(grid.model(), 1),
                 (QStringList{u"-7.25"_s, u"0.00"_s, u"12.50"_s, u"1,234.00"_s}));
        grid.sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(testlib::ColumnTexts(grid.model(), 2), (QStringList{u"10"_s, u"3"_s, u"1"_s, u"0"_s}));
        // A new query keeps the order the user chose.
        dataSet.Open();
        QCOMPARE(testlib::ColumnTexts(grid.model(), 2), (QStringList{u"10"_s, u"3"_s, u"1"_s, u"0"_s}));
        QCOMPARE(dataSet.FieldText(u"单位名称"_s), u"甲"_s); // the row set's first row ...
        QCOMPARE(grid.currentIndex().row(), 1);              // ... where the order put it
    }

    void slicedFillGrowsTheGridInTheChosenOrder_data()
    {
        QTest::addColumn<int>("sortColumn"); // -1: the row set's order
        QTest::addColumn<int>("order");
        QTest::newRow("unsorted") << -1 << int(Qt::AscendingOrder);
        QTest::newRow("by amount, descending") << 1 << int(Qt::DescendingOrder);
        QTest::newRow("by name") << 0 << int(Qt::AscendingOrder);
    }

    void slicedFillGrowsTheGridInTheChosenOrder()
    {
        // A title clicked before or while the rows come keeps sorting the slices in.
        QFETCH(int, sortColumn);
        QFETCH(int, order);
        testlib::TestDatabase db;
        db.Exec(
            u"EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 900) DO BEGIN "
            u"INSERT INTO \"往来单位\" (\"单位名称\", \"收入累计\", \"帐目累计\") "
            u"VALUES ('N' || LPAD(MOD(:i * 7, 900), 3, '0'), MOD(:i * 37, 901), 0); i = i + 1; END END"_s);
        TVeskDataSet dataSet;
        dataSet.SetConnectionName(db.Module()->ConnectionName());
        dataSet.SetSelectSQL(PartnerSelect);
        TVeskDataGrid grid;
        QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        grid.SetDataSet(&dataSet);
        grid.SetColumns(partnerColumns());
        grid.sortByColumn(sortColumn, Qt::SortOrder(order));
        QSignalSpy filled(&dataSet, &TVeskDataSet::filled);
        dataSet.OpenInSlices(20);
        QCOMPARE(grid.model()->rowCount(), 20);
        QCOMPARE(grid.currentIndex().row(), grid.ViewRow(0));
        QVERIFY(filled.wait(20000));
        QCOMPARE(grid.Model()->rowCount(), 900);
        QCOMPARE(grid.model()->rowCount(), 900);

        // What the same rows opened at once show in the same order.
        TVeskDataSet whole;
        whole.SetConnectionName(db.Module()->ConnectionName());
        whole.SetSelectSQL(PartnerSelect);
        TVeskDataGrid reference;
        reference.SetDataSet(&whole);
        reference.SetColumns(partnerColumns());
        reference.sortByColumn(sortColumn, Qt::SortOrder(order));
        whole.Open();
        for (int column = 0; column < 2; ++column)
            QCOMPARE(testlib::ColumnTexts(grid.model(), column),
                     testlib::ColumnTexts(reference.model(), column));
        // The row set's current row is still the one shown current.
        QCOMPARE(grid.SourceRow(grid.currentIndex().row()), dataSet.RecNo() - 1);
    }

    void amountText_data()
    {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("whole") << "100"
                               << "100.00";
        QTest::newRow("one place") << "12.5"
                                   << "12.50";
        QTest::newRow("negative") << "-0.5"
                                  << "-0.50";
        QTest::newRow("large") << "1234567890123.45"
                               << "1234567890123.45";
        QTest::newRow("not a number") << "abc"
                                      << "abc";
    }

    void amountText()
    {
        QFETCH(QString, decimal);
        QFETCH(QString, shown);
        QCOMPARE(vesk::AmountText(decimal), shown);
    }

    void groupedAmountText_data()
    {
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("small") << "12.5"
                               << "12.50";
        QTest::newRow("three digits") << "999"
                                      << "999.00";
        QTest::newRow("thousands") << "1234.5"
                                   << "1,234.50";
        QTest::newRow("large") << "1234567890123.45"
                               << "1,234,567,890,123.45";
        QTest::newRow("negative") << "-1234567.8"
                                  << "-1,234,567.80";
        QTest::newRow("negative hundreds") << "-100"
                                           << "-100.00";
        QTest::newRow("rounds to zero") << "-0.001"
                                        << "0.00";
        QTest::newRow("zero") << "0"
                              << "0.00";
        QTest::newRow("not a number") << "abc"
                                      << "abc";
    }

    void groupedAmountText()
    {
        QFETCH(QString, decimal);
        QFETCH(QString, shown);
        QCOMPARE(vesk::GroupedAmountText(decimal), shown);
    }
};

VUZUR_TEST_MAIN(TestVeskDataGrid)
#include "tst_veskdatagrid.moc"
