#include "analysis/Basestatistacfam.h"
#include "journal/Moneylogdm.h"
#include "tests/analysis/Analysistestdata.h"
#include "tests/export/Xlsxreader.h"
#include "tests/testlib/Pdfreader.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskexportexcel.h"

#include <QAbstractItemModelTester>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using analysistest::addEntry;

namespace {

using Lines = QList<QStringList>;

using testlib::SaveNameAnswer;

// The lines' stored texts (the total row apart).
Lines lines(const T基本统计框架& frame)
{
    Lines list;
    for (int r = 0; r < frame.lvModel->LineCount(); ++r) {
        QStringList row;
        for (int c = 0; c < frame.lvModel->columnCount(); ++c)
            row << frame.lvModel->Text(r, c);
        list << row;
    }
    return list;
}

} // namespace

class TestBasestatistacfam : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAndTexts();
    void percentOf_data();
    void percentOf();
    void numberText_data();
    void numberText();
    void groupsSumsAndCutsPercents();
    void equalSumsKeepTheQueryOrder();
    void equalSumsKeepTheirOrderInLongLists();
    void emptyNameIsAGroupOfItsOwn();
    void theDatabaseSendsOneRowPerGroup_data();
    void theDatabaseSendsOneRowPerGroup();
    void zeroTotalLeavesEveryPercentAtZero();
    void tinyShareShowsZero();
    void onlyTheQueriedCategoryAndRangeCount();
    void startAfterEndGivesAnEmptyList();
    void eachCountReplacesTheList();
    void failedQueryKeepsThePreviousLines();
    void exportWithoutLinesSaysNoData();
    void exportWritesTheListAndOpensIt();
    void exportingTwiceGivesTheSameContent();
    void cancelledExportWritesAndOpensNothing();
    void failedExportShowsTheMessage();
    void amountText_data();
    void amountText();
    void figuresShowTwoDecimalsRightAligned();
    void totalRowFollowsTheLines();
    void presetRange_data();
    void presetRange();
    void presetButtonsCountTheirRange();
    void exportSuggestsTheViewAndRange_data();
    void exportSuggestsTheViewAndRange();
    void exportNameGetsTheWorkbookSuffix_data();
    void exportNameGetsTheWorkbookSuffix();
    void printingWithoutLinesSaysNoData_data();
    void printingWithoutLinesSaysNoData();
    void pdfHoldsTheLinesAndTheTotalRow();
    void pieShowsTheLargestAndTheRest();
    void pieSavedAsPicture();

private:
    void count(const QDate& from, const QDate& to);

    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<testlib::MessageRecorder> messages;
    std::unique_ptr<testlib::LaunchRecorder> launches;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QWidget> owner;
    T资金流水帐模块* journal = nullptr;
    T基本统计框架* frame = nullptr;
    int category = 1;
    bool failQuery = false;
};

// Ten purposes of 10 to 1 and one without a name: eight slices, the rest as 其它.
void TestBasestatistacfam::pieShowsTheLargestAndTheRest()
{
    for (int i = 0; i < 10; ++i)
        addEntry(*db, QStringLiteral("2009-05-01"), 1, QString::number(10 - i),
                 QStringLiteral("用途%1").arg(i));
    addEntry(*db, QStringLiteral("2009-05-02"), 1, QStringLiteral("11"), QString());
    frame->chk饼图->click();
    QVERIFY(frame->PieView->isVisibleTo(frame));
    count(QDate(2009, 5, 1), QDate(2009, 5, 31));
    const QList<QAbstractSeries*> series = frame->PieView->chart()->series();
    QCOMPARE(series.size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(series.first());
    QVERIFY(pie);
    QStringList labels;
    QList<double> values;
    for (const QPieSlice* slice : pie->slices()) {
        labels << slice->label();
        values << slice->value();
    }
    // Of 66: 11 is 16.66%, 10 is 15.15%; the last three (3 + 2 + 1) are 其它, 9.09%.
    QCOMPARE(labels.size(), 9);
    QCOMPARE(labels.first(), QStringLiteral("（空） 16.66%"));
    QCOMPARE(labels[1], QStringLiteral("用途0 15.15%"));
    QCOMPARE(labels.last(), QStringLiteral("其它 9.09%"));
    QCOMPARE(values.last(), 6.0);
    QVERIFY(frame->btn保存饼图->isEnabled());
    // Unticked, the pie goes and cannot be saved.
    frame->chk饼图->click();
    QVERIFY(!frame->PieView->isVisibleTo(frame));
    QVERIFY(!frame->btn保存饼图->isEnabled());
}

void TestBasestatistacfam::pieSavedAsPicture()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("30"), QStringLiteral("货款"));
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("10"), QStringLiteral("利息"));
    owner->show();
    frame->chk饼图->click();
    count(QDate(2009, 5, 1), QDate(2009, 5, 31));
    testlib::SaveNameAnswer answer(dir->filePath(QStringLiteral("饼")));
    frame->btn保存饼图->click();
    QVERIFY2(answer.suggested.endsWith(QStringLiteral("-饼图-2009年5月.png")), qPrintable(answer.suggested));
    const QImage picture(dir->filePath(QStringLiteral("饼.png")), "PNG");
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), frame->PieView->size());
    // The background and the two slices' colours: the slices are drawn.
    QSet<QRgb> colours;
    for (int x = 0; x < picture.width(); x += 4)
        colours.insert(picture.pixel(x, picture.height() / 2));
    QVERIFY(colours.size() >= 3);
}

void TestBasestatistacfam::init()
{
    db = std::make_unique<testlib::TestDatabase>();
    messages = std::make_unique<testlib::MessageRecorder>();
    launches = std::make_unique<testlib::LaunchRecorder>();
    dir = std::make_unique<QTemporaryDir>();
    owner = std::make_unique<QWidget>();
    journal = new T资金流水帐模块(owner.get());
    frame = new T基本统计框架(owner.get());
    frame->GroupField = JournalColumns[jc款项用途];
    frame->AmountField = JournalColumns[jc收入];
    frame->ds数据 = journal->ds数据;
    category = 1;
    failQuery = false;
    frame->OnQuery = [this](T基本统计框架* sender) {
        if (failQuery)
            throw vesk::Exception(QStringLiteral("查询失败"));
        journal->QueryByPurpose(sender->StartDate(), sender->EndDate(), category);
    };
    new QAbstractItemModelTester(frame->lvModel, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                 frame);
    owner->resize(700, 400);
    frame->resize(owner->size());
}

void TestBasestatistacfam::cleanup()
{
    owner.reset();
    dir.reset();
    launches.reset();
    messages.reset();
    db.reset();
}

void TestBasestatistacfam::count(const QDate& from, const QDate& to)
{
    frame->dtp开始日期->setDate(from);
    frame->dtp结束日期->setDate(to);
    QTest::mouseClick(frame->btn统计, Qt::LeftButton);
}

void TestBasestatistacfam::controlsAndTexts()
{
    QCOMPARE(frame->lbl1->text(), QStringLiteral("日期范围"));
    QCOMPARE(frame->lbl2->text(), QStringLiteral("至"));
    QCOMPARE(frame->btn统计->text(), QStringLiteral("统计"));
    QCOMPARE(frame->btn导出->text(), QStringLiteral("导出"));
    QCOMPARE(frame->StartDate(), QDate::currentDate());
    QCOMPARE(frame->EndDate(), QDate::currentDate());
    QCOMPARE(frame->lv数据显示->model(), frame->lvModel);
    QVERIFY(frame->lv数据显示->showGrid());
    QCOMPARE(frame->lv数据显示->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QStringList headings{QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("金额"),
                               QStringLiteral("百分比 %")};
    QCOMPARE(frame->lvModel->columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(frame->lvModel->headerData(c, Qt::Horizontal).toString(), headings[c]);
        const int alignment = frame->lvModel->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        QCOMPARE(alignment & Qt::AlignHorizontal_Mask, c == 0 ? int(Qt::AlignLeft) : int(Qt::AlignHCenter));
    }
    QCOMPARE(frame->lvModel->rowCount(), 0);
    QVERIFY(frame->Entries().empty());
    QCOMPARE(frame->veskee导出->ColPos(), 1);
    QCOMPARE(frame->veskee导出->RowPos(), 1);
    QCOMPARE(frame->dlg导出保存->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(frame->dlg导出保存->nameFilters(), QStringList{QStringLiteral("微软Excel(*.xlsx)")});
    QCOMPARE(frame->dlg导出保存->defaultSuffix(), QStringLiteral("xlsx"));
}

void TestBasestatistacfam::percentOf_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<double>("percent");
    QTest::newRow("a third") << 1.0 / 3 << 33.33;
    QTest::newRow("two thirds, cut not rounded") << 2.0 / 3 << 66.66;
    QTest::newRow("an eighth") << 1.0 / 8 << 12.5;
    QTest::newRow("the whole") << 1.0 << 100.0;
    QTest::newRow("below 0.0001") << 0.00004 << 0.0;
    QTest::newRow("exactly 0.0001") << 0.0001 << 0.01;
    QTest::newRow("nothing") << 0.0 << 0.0;
    QTest::newRow("0.29 is not 28.99") << 0.29 << 29.0;
    QTest::newRow("13 of 18") << 130.0 / 180 << 72.22;
    QTest::newRow("5 of 18") << 50.0 / 180 << 27.77;
    QTest::newRow("more than the whole") << 2.5 << 250.0;
}

void TestBasestatistacfam::percentOf()
{
    QFETCH(double, share);
    QFETCH(double, percent);
    QCOMPARE(T基本统计框架::PercentOf(share), percent);
}

void TestBasestatistacfam::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1500.0 << QStringLiteral("1500");
    QTest::newRow("one place") << 1234.5 << QStringLiteral("1234.5");
    QTest::newRow("percent") << 33.33 << QStringLiteral("33.33");
    QTest::newRow("sum with binary noise") << (0.1 + 0.2) << QStringLiteral("0.3");
    QTest::newRow("negative") << -100.0 << QStringLiteral("-100");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("large") << 12345678901.25 << QStringLiteral("12345678901.25");
}

void TestBasestatistacfam::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(T基本统计框架::NumberText(value), text);
}

void TestBasestatistacfam::groupsSumsAndCutsPercents()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("100"), QStringLiteral("工资"));
    addEntry(*db, QStringLiteral("2009-05-02"), 1, QStringLiteral("50"), QStringLiteral("房租"));
    addEntry(*db, QStringLiteral("2009-05-03"), 1, QStringLiteral("30"), QStringLiteral("工资"));

    count(QDate(2009, 5, 1), QDate(2009, 5, 31));

    QCOMPARE(lines(*frame), (Lines{{QStringLiteral("1"), QStringLiteral("工资"), QStringLiteral("130"),
                                    QStringLiteral("72.22")},
                                   {QStringLiteral("2"), QStringLiteral("房租"), QStringLiteral("50"),
                                    QStringLiteral("27.77")}}));
    QCOMPARE(frame->Entries().size(), size_t(2));
    QCOMPARE(frame->Entries()[0].Amount, 130.0);
    QCOMPARE(frame->Entries()[1].Percent, 27.77);
    QCOMPARE(frame->TotalAmount(), 180.0);
    QCOMPARE(frame->IndexOfName(QStringLiteral("房租")), 1);
    QCOMPARE(frame->IndexOfName(QStringLiteral("工")), -1);
    QVERIFY(messages->messages.isEmpty());
}

void TestBasestatistacfam::equalSumsKeepTheQueryOrder()
{
    // The query orders by purpose: A, B, C.
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("50"), QStringLiteral("C"));
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("80"), QStringLiteral("B"));
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("50"), QStringLiteral("A"));

    count(QDate(2009, 5, 1), QDate(2009, 5, 1));

    const Lines shown = lines(*frame);
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0][1], QStringLiteral("B"));
    QCOMPARE(shown[1][1], QStringLiteral("A"));
    QCOMPARE(shown[2][1], QStringLiteral("C"));
    QCOMPARE(shown[1][0], QStringLiteral("2"));
}

void TestBasestatistacfam::equalSumsKeepTheirOrderInLongLists()
{
    // More groups than an insertion sort would take alone; equal sums stay in order.
    for (int i = 0; i < 60; ++i)
        frame->AddAmount(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), i % 3 == 0 ? 20 : 10);
    frame->SortEntries();
    const std::vector<TStatItem>& entries = frame->Entries();
    QStringList expected;
    for (int i = 0; i < 60; i += 3)
        expected << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < 60; ++i) {
        if (i % 3 != 0)
            expected << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    QStringList names;
    for (const TStatItem& e : entries)
        names << e.Name;
    QCOMPARE(names, expected);
    // Lookups still find the moved entries.
    QCOMPARE(frame->IndexOfName(QStringLiteral("P01")), 20);
    frame->AddAmount(QStringLiteral("P01"), 5);
    QCOMPARE(frame->Entries()[20].Amount, 15.0);
}

void TestBasestatistacfam::emptyNameIsAGroupOfItsOwn()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("10"), QString());
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("20"), QStringLiteral(""));
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("5"), QStringLiteral("X"));
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("1"), QStringLiteral(" "));

    count(QDate(2009, 5, 1), QDate(2009, 5, 1));

    const Lines shown = lines(*frame);
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0][1], QString());
    QCOMPARE(shown[0][2], QStringLiteral("30"));
    QCOMPARE(shown[1][1], QStringLiteral("X"));
    QCOMPARE(shown[2][1], QStringLiteral(" "));
}

void TestBasestatistacfam::theDatabaseSendsOneRowPerGroup_data()
{
    QTest::addColumn<QStringList>("names"); // one entry of 10 each, one of 1 each
    QTest::addColumn<Lines>("expected");    // 名称, 金额
    QTest::newRow("one name") << QStringList{QStringLiteral("甲"), QStringLiteral("甲")}
                              << Lines{{QStringLiteral("甲"), QStringLiteral("11")}};
    QTest::newRow("trailing blank is another name")
        << QStringList{QStringLiteral("a"), QStringLiteral("a ")}
        << Lines{{QStringLiteral("a"), QStringLiteral("10")}, {QStringLiteral("a "), QStringLiteral("1")}};
    QTest::newRow("null and empty are one line")
        << QStringList{QString(), QStringLiteral("")} << Lines{{QString(), QStringLiteral("11")}};
    QTest::newRow("a quote in the name") << QStringList{QStringLiteral("O'Neil"), QStringLiteral("\"甲\"")}
                                         << Lines{{QStringLiteral("O'Neil"), QStringLiteral("10")},
                                                  {QStringLiteral("\"甲\""), QStringLiteral("1")}};
}

void TestBasestatistacfam::theDatabaseSendsOneRowPerGroup()
{
    QFETCH(QStringList, names);
    QFETCH(Lines, expected);
    for (int copy = 0; copy < 3; ++copy) {
        addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("10"), names[0]);
        addEntry(*db, QStringLiteral("2009-05-02"), 1, QStringLiteral("1"), names[1]);
    }
    // Outside the range and of the other category: not counted.
    addEntry(*db, QStringLiteral("2009-06-01"), 1, QStringLiteral("500"), names[0]);
    addEntry(*db, QStringLiteral("2009-05-01"), 0, QStringLiteral("500"), names[0]);

    count(QDate(2009, 5, 1), QDate(2009, 5, 31));

    Lines shown;
    for (const QStringList& line : lines(*frame))
        shown << QStringList{line[1], line[2]};
    for (QStringList& line : expected)
        line[1] = QString::number(line[1].toInt() * 3);
    QCOMPARE(shown, expected);
    // The rows held are the groups, not the six entries.
    QVERIFY(frame->ds数据->RecordCount() < 6);
    QVERIFY(frame->ds数据->RecordCount() >= expected.size());
}

void TestBasestatistacfam::zeroTotalLeavesEveryPercentAtZero()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("100"), QStringLiteral("A"));
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("-100"), QStringLiteral("B"));

    count(QDate(2009, 5, 1), QDate(2009, 5, 1));

    QCOMPARE(
        lines(*frame),
        (Lines{{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("100"), QStringLiteral("0")},
               {QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("-100"), QStringLiteral("0")}}));
}

void TestBasestatistacfam::tinyShareShowsZero()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("99999"), QStringLiteral("A"));
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("1"), QStringLiteral("B"));

    count(QDate(2009, 5, 1), QDate(2009, 5, 1));

    const Lines shown = lines(*frame);
    QCOMPARE(shown[0][3], QStringLiteral("99.99"));
    QCOMPARE(shown[1][3], QStringLiteral("0"));
}

void TestBasestatistacfam::onlyTheQueriedCategoryAndRangeCount()
{
    addEntry(*db, QStringLiteral("2009-04-30"), 1, QStringLiteral("1000"), QStringLiteral("A"));
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("10"), QStringLiteral("A"));
    addEntry(*db, QStringLiteral("2009-05-31"), 1, QStringLiteral("20"), QStringLiteral("A"));
    addEntry(*db, QStringLiteral("2009-05-10"), 0, QStringLiteral("500"), QStringLiteral("A"));
    addEntry(*db, QStringLiteral("2009-06-01"), 1, QStringLiteral("1000"), QStringLiteral("A"));

    count(QDate(2009, 5, 1), QDate(2009, 5, 31));
    QCOMPARE(lines(*frame), (Lines{{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("30"),
                                    QStringLiteral("100")}}));

    category = 0;
    frame->AmountField = JournalColumns[jc支出];
    count(QDate(2009, 5, 1), QDate(2009, 5, 31));
    QCOMPARE(lines(*frame), (Lines{{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("500"),
                                    QStringLiteral("100")}}));
}

void TestBasestatistacfam::startAfterEndGivesAnEmptyList()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("10"), QStringLiteral("A"));
    count(QDate(2009, 5, 2), QDate(2009, 4, 1));
    QCOMPARE(frame->lvModel->rowCount(), 0);
    QVERIFY(frame->Entries().empty());
    QVERIFY(messages->messages.isEmpty());
}

void TestBasestatistacfam::eachCountReplacesTheList()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("10"), QStringLiteral("A"));
    addEntry(*db, QStringLiteral("2009-05-02"), 1, QStringLiteral("10"), QStringLiteral("B"));
    count(QDate(2009, 5, 1), QDate(2009, 5, 2));
    QCOMPARE(frame->lvModel->LineCount(), 2);
    count(QDate(2009, 5, 2), QDate(2009, 5, 2));
    QCOMPARE(lines(*frame), (Lines{{QStringLiteral("1"), QStringLiteral("B"), QStringLiteral("10"),
                                    QStringLiteral("100")}}));
    count(QDate(2009, 6, 1), QDate(2009, 6, 2));
    QCOMPARE(frame->lvModel->rowCount(), 0);
}

void TestBasestatistacfam::failedQueryKeepsThePreviousLines()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("10"), QStringLiteral("A"));
    count(QDate(2009, 5, 1), QDate(2009, 5, 1));
    const Lines before = lines(*frame);
    QCOMPARE(before.size(), 1);

    failQuery = true;
    count(QDate(2009, 5, 1), QDate(2009, 5, 1));
    QCOMPARE(messages->Texts(), QStringList{QStringLiteral("查询失败")});
    QCOMPARE(messages->messages.first().kind, vesk::MessageKind::Error);
    QCOMPARE(lines(*frame), before);

    // The list's update bracket was closed: the next count shows at once.
    failQuery = false;
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("10"), QStringLiteral("B"));
    QSignalSpy reset(frame->lvModel, &QAbstractItemModel::modelReset);
    count(QDate(2009, 5, 1), QDate(2009, 5, 1));
    QCOMPARE(reset.size(), 1);
    QCOMPARE(frame->lvModel->LineCount(), 2);
}

void TestBasestatistacfam::exportWithoutLinesSaysNoData()
{
    SaveNameAnswer answer(dir->filePath(QStringLiteral("x.xlsx")));
    QTest::mouseClick(frame->btn导出, Qt::LeftButton);
    QCOMPARE(messages->Texts(), QStringList{QStringLiteral("没有数据")});
    QCOMPARE(messages->messages.first().kind, vesk::MessageKind::Info);
    QCOMPARE(messages->messages.first().owner, frame);
    QCOMPARE(answer.asked, 0);
    QVERIFY(launches->launches.isEmpty());
}

void TestBasestatistacfam::exportWritesTheListAndOpensIt()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("100"), QStringLiteral("工资"));
    addEntry(*db, QStringLiteral("2009-05-02"), 1, QStringLiteral("50.5"), QStringLiteral("房租"));
    addEntry(*db, QStringLiteral("2009-05-03"), 1, QStringLiteral("30"), QStringLiteral("工资"));
    addEntry(*db, QStringLiteral("2009-05-03"), 1, QStringLiteral("7"), QStringLiteral("0012"));
    count(QDate(2009, 5, 1), QDate(2009, 5, 31));
    const Lines shown = lines(*frame);
    QCOMPARE(shown.size(), 3);

    SaveNameAnswer answer(dir->filePath(QStringLiteral("统计")));
    QTest::mouseClick(frame->btn导出, Qt::LeftButton);
    QCOMPARE(answer.asked, 1);
    QCOMPARE(answer.dialog, frame->dlg导出保存);
    QVERIFY(messages->messages.isEmpty());

    const QString path = dir->filePath(QStringLiteral("统计.xlsx"));
    QCOMPARE(launches->launches.size(), 1);
    QCOMPARE(launches->launches.first().file, path);
    QCOMPARE(launches->launches.first().parameters, QStringLiteral("0"));
    QCOMPARE(launches->launches.first().directory, QStringLiteral("0"));

    // The headings, the three lines, the total row.
    const testlib::XlsxContent sheet = testlib::ReadXlsx(path);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.maxRow, 5);
    QCOMPARE(sheet.maxColumn, 4);
    const QStringList headings{QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("金额"),
                               QStringLiteral("百分比 %")};
    for (int c = 1; c <= 4; ++c)
        QCOMPARE(sheet.Shown(c, 1), headings[c - 1]);
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(sheet.Shown(c, r + 1), shown[r - 1][c - 1]);
        for (int c : {1, 3, 4})
            QCOMPARE(sheet.Cell(c, r + 1).type, testlib::XlsxCell::Number);
    }
    QCOMPARE(sheet.Cell(2, 2).type, testlib::XlsxCell::Text);
    QCOMPARE(sheet.Cell(2, 2).value.toString(), QStringLiteral("工资"));
    QCOMPARE(sheet.Cell(3, 2).value.toDouble(), 130.0);
    QCOMPARE(sheet.Cell(4, 2).value.toDouble(), 69.33);
    // A name of digits with a leading zero stays the text it is.
    QCOMPARE(sheet.Cell(2, 4).type, testlib::XlsxCell::Text);
    QCOMPARE(sheet.Cell(2, 4).value.toString(), QStringLiteral("0012"));
    QCOMPARE(sheet.Shown(1, 5), QString());
    QCOMPARE(sheet.Shown(2, 5), QStringLiteral("合计"));
    QCOMPARE(sheet.Cell(3, 5).type, testlib::XlsxCell::Number);
    QCOMPARE(sheet.Cell(3, 5).value.toDouble(), 187.5);
    QCOMPARE(sheet.Cell(4, 5).value.toDouble(), 100.0);
}

void TestBasestatistacfam::exportingTwiceGivesTheSameContent()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("100"), QStringLiteral("A"));
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("60"), QStringLiteral("B"));
    count(QDate(2009, 5, 1), QDate(2009, 5, 1));

    QList<testlib::XlsxContent> sheets;
    for (const QString& name : {QStringLiteral("one.xlsx"), QStringLiteral("two.xlsx")}) {
        SaveNameAnswer answer(dir->filePath(name));
        QTest::mouseClick(frame->btn导出, Qt::LeftButton);
        sheets << testlib::ReadXlsx(dir->filePath(name));
        QVERIFY2(sheets.last().ok, qPrintable(sheets.last().error));
    }
    QCOMPARE(sheets[0].maxRow, 4);
    QCOMPARE(sheets[1].maxRow, 4);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(sheets[1].Shown(c, r), sheets[0].Shown(c, r));
    QCOMPARE(sheets[1].Shown(2, 2), QStringLiteral("A"));
    QCOMPARE(launches->launches.size(), 2);
}

void TestBasestatistacfam::cancelledExportWritesAndOpensNothing()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("100"), QStringLiteral("A"));
    count(QDate(2009, 5, 1), QDate(2009, 5, 1));
    SaveNameAnswer answer{QString()};
    QTest::mouseClick(frame->btn导出, Qt::LeftButton);
    QCOMPARE(answer.asked, 1);
    QVERIFY(QDir(dir->path()).isEmpty());
    QVERIFY(launches->launches.isEmpty());
    QVERIFY(messages->messages.isEmpty());
}

void TestBasestatistacfam::failedExportShowsTheMessage()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("100"), QStringLiteral("A"));
    count(QDate(2009, 5, 1), QDate(2009, 5, 1));
    const QString path = dir->filePath(QStringLiteral("missing/stat.xlsx"));
    SaveNameAnswer answer(path);
    QTest::mouseClick(frame->btn导出, Qt::LeftButton);
    QCOMPARE(messages->Texts(), QStringList{vesk::TVeskExportExcel::SaveMessage()});
    QCOMPARE(messages->messages.first().kind, vesk::MessageKind::Error);
    QVERIFY(!QFile::exists(path));
    QVERIFY(launches->launches.isEmpty());
    QCOMPARE(frame->lvModel->LineCount(), 1);
}

void TestBasestatistacfam::amountText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 1500.0 << QStringLiteral("1,500.00");
    QTest::newRow("one place") << 1234.5 << QStringLiteral("1,234.50");
    QTest::newRow("below a thousand") << 33.33 << QStringLiteral("33.33");
    QTest::newRow("large") << 12345678901.25 << QStringLiteral("12,345,678,901.25");
    QTest::newRow("negative") << -1234567.0 << QStringLiteral("-1,234,567.00");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0.00");
    QTest::newRow("tiny negative is no -0.00") << -0.001 << QStringLiteral("0.00");
}

void TestBasestatistacfam::amountText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(TStatListModel::AmountText(value), text);
}

void TestBasestatistacfam::figuresShowTwoDecimalsRightAligned()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("1234567.5"), QStringLiteral("工资"));
    addEntry(*db, QStringLiteral("2009-05-02"), 1, QStringLiteral("12.25"), QStringLiteral("房租"));
    count(QDate(2009, 5, 1), QDate(2009, 5, 31));

    const QAbstractItemModel* model = frame->lv数据显示->model();
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("1,234,567.50"));
    QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("12.25"));
    QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("99.99"));
    QCOMPARE(model->index(1, 3).data().toString(), QStringLiteral("0.00"));
    for (int c : {0, 2, 3}) {
        const int alignment = model->index(0, c).data(Qt::TextAlignmentRole).toInt();
        QCOMPARE(alignment & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    }
    QCOMPARE(model->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
             int(Qt::AlignLeft));
    // The figures themselves are untouched.
    QCOMPARE(frame->Entries()[0].Amount, 1234567.5);
    QCOMPARE(frame->lvModel->Text(0, 2), QStringLiteral("1234567.5"));
    // The column is wide enough for the shown text.
    const int needed = frame->lv数据显示->fontMetrics().horizontalAdvance(QStringLiteral("1,234,579.75"));
    QVERIFY(frame->lv数据显示->columnWidth(2) > needed);
}

void TestBasestatistacfam::totalRowFollowsTheLines()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("100"), QStringLiteral("工资"));
    addEntry(*db, QStringLiteral("2009-05-02"), 1, QStringLiteral("1000.5"), QStringLiteral("房租"));
    addEntry(*db, QStringLiteral("2009-05-03"), 1, QStringLiteral("30"), QStringLiteral("工资"));
    count(QDate(2009, 5, 1), QDate(2009, 5, 31));

    const QAbstractItemModel* model = frame->lv数据显示->model();
    QCOMPARE(frame->lvModel->LineCount(), 2);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(testlib::ColumnTexts(model, 1),
             (QStringList{QStringLiteral("房租"), QStringLiteral("工资"), QStringLiteral("合计")}));
    QCOMPARE(testlib::ColumnTexts(model, 2),
             (QStringList{QStringLiteral("1,000.50"), QStringLiteral("130.00"), QStringLiteral("1,130.50")}));
    QCOMPARE(model->index(2, 0).data().toString(), QString());
    QCOMPARE(model->index(2, 3).data().toString(), QStringLiteral("100.00"));
    QVERIFY(model->index(2, 1).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!model->index(1, 1).data(Qt::FontRole).value<QFont>().bold());

    // A zero total has no whole to share; an empty list has no total.
    addEntry(*db, QStringLiteral("2009-06-01"), 1, QStringLiteral("50"), QStringLiteral("A"));
    addEntry(*db, QStringLiteral("2009-06-01"), 1, QStringLiteral("-50"), QStringLiteral("B"));
    count(QDate(2009, 6, 1), QDate(2009, 6, 1));
    QCOMPARE(model->index(2, 2).data().toString(), QStringLiteral("0.00"));
    QCOMPARE(model->index(2, 3).data().toString(), QStringLiteral("0.00"));
    count(QDate(2009, 7, 1), QDate(2009, 7, 1));
    QCOMPARE(model->rowCount(), 0);
}

void TestBasestatistacfam::presetRange_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("this month") << int(T基本统计框架::ThisMonth) << QDate(2026, 12, 24) << QDate(2026, 12, 1)
                                << QDate(2026, 12, 31);
    QTest::newRow("this month, February of a leap year")
        << int(T基本统计框架::ThisMonth) << QDate(2028, 2, 10) << QDate(2028, 2, 1) << QDate(2028, 2, 29);
    QTest::newRow("last month, across the year")
        << int(T基本统计框架::LastMonth) << QDate(2026, 1, 15) << QDate(2025, 12, 1) << QDate(2025, 12, 31);
    QTest::newRow("last month, from a 31st")
        << int(T基本统计框架::LastMonth) << QDate(2026, 3, 31) << QDate(2026, 2, 1) << QDate(2026, 2, 28);
    QTest::newRow("this year") << int(T基本统计框架::ThisYear) << QDate(2026, 7, 4) << QDate(2026, 1, 1)
                               << QDate(2026, 12, 31);
}

void TestBasestatistacfam::presetRange()
{
    QFETCH(int, preset);
    QFETCH(QDate, today);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const auto range = T基本统计框架::PresetRange(static_cast<T基本统计框架::TPreset>(preset), today);
    QCOMPARE(range.first, from);
    QCOMPARE(range.second, to);
}

void TestBasestatistacfam::presetButtonsCountTheirRange()
{
    const QDate today = QDate::currentDate();
    const QDate monthStart(today.year(), today.month(), 1);
    addEntry(*db, monthStart.toString(Qt::ISODate), 1, QStringLiteral("10"), QStringLiteral("本月的"));
    addEntry(*db, monthStart.addDays(-1).toString(Qt::ISODate), 1, QStringLiteral("20"),
             QStringLiteral("上月的"));

    const QList<QPair<QToolButton*, QString>> presets{{frame->btn本月, QStringLiteral("本月")},
                                                      {frame->btn上月, QStringLiteral("上月")},
                                                      {frame->btn本年, QStringLiteral("本年")}};
    for (const auto& [button, caption] : presets)
        QCOMPARE(button->text(), caption);

    QTest::mouseClick(frame->btn本月, Qt::LeftButton);
    QCOMPARE(frame->StartDate(), monthStart);
    QCOMPARE(frame->EndDate(), monthStart.addMonths(1).addDays(-1));
    QCOMPARE(lines(*frame).size(), 1);
    QCOMPARE(lines(*frame)[0][1], QStringLiteral("本月的"));

    QTest::mouseClick(frame->btn上月, Qt::LeftButton);
    QCOMPARE(frame->StartDate(), monthStart.addMonths(-1));
    QCOMPARE(frame->EndDate(), monthStart.addDays(-1));
    QCOMPARE(lines(*frame)[0][1], QStringLiteral("上月的"));

    QTest::mouseClick(frame->btn本年, Qt::LeftButton);
    QCOMPARE(frame->StartDate(), QDate(today.year(), 1, 1));
    QCOMPARE(frame->EndDate(), QDate(today.year(), 12, 31));
    QCOMPARE(lines(*frame).size(), today.month() == 1 ? 1 : 2);
    QVERIFY(messages->messages.isEmpty());
}

void TestBasestatistacfam::exportSuggestsTheViewAndRange_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("name");
    QTest::newRow("a month") << QDate(2009, 5, 1) << QDate(2009, 5, 31)
                             << QStringLiteral("按用途统计收入-2009年5月.xlsx");
    QTest::newRow("a year") << QDate(2009, 1, 1) << QDate(2009, 12, 31)
                            << QStringLiteral("按用途统计收入-2009年.xlsx");
    QTest::newRow("a day") << QDate(2009, 5, 3) << QDate(2009, 5, 3)
                           << QStringLiteral("按用途统计收入-2009年5月3日.xlsx");
    QTest::newRow("any range") << QDate(2009, 5, 2) << QDate(2009, 6, 1)
                               << QStringLiteral("按用途统计收入-2009年5月2日至2009年6月1日.xlsx");
}

void TestBasestatistacfam::exportSuggestsTheViewAndRange()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, name);
    addEntry(*db, QStringLiteral("2009-05-03"), 1, QStringLiteral("100"), QStringLiteral("A"));
    frame->ViewName = QStringLiteral("按用途统计收入");
    count(from, to);
    SaveNameAnswer answer{QString()};
    QTest::mouseClick(frame->btn导出, Qt::LeftButton);
    QCOMPARE(answer.asked, 1);
    QCOMPARE(answer.dialog, frame->dlg导出保存);
    QCOMPARE(answer.suggested, QDir(vesk::SaveFolderPath(vesk::SaveFolder::Documents)).filePath(name));
}

void TestBasestatistacfam::exportNameGetsTheWorkbookSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << QStringLiteral("list") << QStringLiteral("list.xlsx");
    QTest::newRow("the older workbook suffix") << QStringLiteral("list.xls") << QStringLiteral("list.xlsx");
    QTest::newRow("it in capitals") << QStringLiteral("list.XLS") << QStringLiteral("list.xlsx");
    QTest::newRow("the workbook suffix") << QStringLiteral("list.XLSX") << QStringLiteral("list.XLSX");
    QTest::newRow("another suffix") << QStringLiteral("list.txt") << QStringLiteral("list.txt.xlsx");
}

void TestBasestatistacfam::exportNameGetsTheWorkbookSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("100"), QStringLiteral("A"));
    count(QDate(2009, 5, 1), QDate(2009, 5, 1));
    SaveNameAnswer answer(dir->filePath(typed));
    QTest::mouseClick(frame->btn导出, Qt::LeftButton);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{written});
    QCOMPARE(launches->launches.size(), 1);
    QCOMPARE(launches->launches.first().file, dir->filePath(written));
    QVERIFY(testlib::ReadXlsx(dir->filePath(written)).ok);
}

void TestBasestatistacfam::printingWithoutLinesSaysNoData_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("打印") << QStringLiteral("btn打印");
    QTest::newRow("导出PDF") << QStringLiteral("btn导出PDF");
}

void TestBasestatistacfam::printingWithoutLinesSaysNoData()
{
    QFETCH(QString, button);
    SaveNameAnswer answer(dir->filePath(QStringLiteral("x.pdf")));
    QVERIFY(!testlib::OpensModal([&] { frame->findChild<QPushButton*>(button)->click(); }));
    QCOMPARE(messages->Texts(), QStringList{QStringLiteral("没有数据")});
    QCOMPARE(messages->messages.first().owner, frame);
    QCOMPARE(answer.asked, 0);
}

// GIVEN a counted month, the pickers moved on since WHEN 导出PDF THEN the file is
// headed by the view and the counted month and holds the lines, largest first, and
// the total row.
void TestBasestatistacfam::pdfHoldsTheLinesAndTheTotalRow()
{
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("100"), QStringLiteral("工资"));
    addEntry(*db, QStringLiteral("2009-05-02"), 1, QStringLiteral("1500.5"), QStringLiteral("房租"));
    count(QDate(2009, 5, 1), QDate(2009, 5, 31));
    frame->ViewName = QStringLiteral("收入用途统计");
    frame->SetRange(QDate(2009, 7, 1), QDate(2009, 7, 31));

    SaveNameAnswer answer(dir->filePath(QStringLiteral("统计")));
    QTest::mouseClick(frame->btn导出PDF, Qt::LeftButton);
    QVERIFY(messages->messages.isEmpty());
    QVERIFY2(answer.suggested.endsWith(QStringLiteral("/收入用途统计-2009年5月.pdf")),
             qPrintable(answer.suggested));
    const QString path = dir->filePath(QStringLiteral("统计.pdf"));
    QCOMPARE(launches->launches.size(), 1);
    QCOMPARE(launches->launches.first().file, path);

    const QString text = testlib::PdfText(path);
    QVERIFY(text.contains(QStringLiteral("收入用途统计")));
    QVERIFY(text.contains(QStringLiteral("期间：2009年5月")));
    for (const char* title : {"序号", "名称", "金额", "百分比 %"})
        QVERIFY(text.contains(QString::fromUtf8(title)));
    QVERIFY(text.indexOf(QStringLiteral("房租")) < text.indexOf(QStringLiteral("工资")));
    static const QRegularExpression total(QStringLiteral("合计\\s+1,600\\.50\\s+100\\.00"));
    QVERIFY2(total.match(text).hasMatch(), qPrintable(text));
    QVERIFY(text.indexOf(QStringLiteral("合计")) > text.indexOf(QStringLiteral("工资")));
}

VUZUR_TEST_MAIN(TestBasestatistacfam)
#include "tst_basestatistacfam.moc"
