#include "analysis/Basestatistacfam.h"
#include "journal/Moneylogdm.h"
#include "tests/analysis/Analysistestdata.h"
#include "tests/export/Xlsxreader.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskexportexcel.h"

#include <QAbstractItemModelTester>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

using analysistest::addEntry;

namespace {

using Lines = QList<QStringList>;

// Answers the save dialog with a fixed name (empty: cancel) and counts the asks.
class SaveNameAnswer
{
public:
    explicit SaveNameAnswer(QString name)
        : m_previous(T基本统计框架::SetSaveNameChooser([this, name](QFileDialog* dialog) {
              ++asked;
              this->dialog = dialog;
              return name;
          }))
    {
    }
    ~SaveNameAnswer() { T基本统计框架::SetSaveNameChooser(m_previous); }
    int asked = 0;
    QFileDialog* dialog = nullptr;

private:
    T基本统计框架::TSaveNameChooser m_previous;
};

Lines lines(const T基本统计框架& frame)
{
    Lines list;
    for (int r = 0; r < frame.lvModel->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < frame.lvModel->columnCount(); ++c)
            row << frame.lvModel->index(r, c).data().toString();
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
    QCOMPARE(frame->lvModel->rowCount(), 2);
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
    QCOMPARE(frame->lvModel->rowCount(), 2);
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

    const testlib::XlsxContent sheet = testlib::ReadXlsx(path);
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    QCOMPARE(sheet.maxRow, 3);
    QCOMPARE(sheet.maxColumn, 4);
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(sheet.Shown(c, r), shown[r - 1][c - 1]);
        for (int c : {1, 3, 4})
            QCOMPARE(sheet.Cell(c, r).type, testlib::XlsxCell::Number);
    }
    QCOMPARE(sheet.Cell(2, 1).type, testlib::XlsxCell::Text);
    QCOMPARE(sheet.Cell(2, 1).value.toString(), QStringLiteral("工资"));
    QCOMPARE(sheet.Cell(3, 1).value.toDouble(), 130.0);
    QCOMPARE(sheet.Cell(4, 1).value.toDouble(), 69.33);
    // A name of digits with a leading zero stays the text it is.
    QCOMPARE(sheet.Cell(2, 3).type, testlib::XlsxCell::Text);
    QCOMPARE(sheet.Cell(2, 3).value.toString(), QStringLiteral("0012"));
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
    QCOMPARE(sheets[0].maxRow, 2);
    QCOMPARE(sheets[1].maxRow, 2);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 4; ++c)
            QCOMPARE(sheets[1].Shown(c, r), sheets[0].Shown(c, r));
    QCOMPARE(sheets[1].Shown(2, 1), QStringLiteral("A"));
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
    QCOMPARE(messages->messages.first().kind, vesk::MessageKind::Info);
    QVERIFY(!QFile::exists(path));
    QVERIFY(launches->launches.isEmpty());
    QCOMPARE(frame->lvModel->rowCount(), 1);
}

VUZUR_TEST_MAIN(TestBasestatistacfam)
#include "tst_basestatistacfam.moc"
