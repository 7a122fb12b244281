#include "analysis/Graphfrm.h"
#include "analysis/Graphinoutfam.h"
#include "tests/analysis/Analysistestdata.h"
#include "tests/testlib/Testlib.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

using analysistest::addEntry;

namespace {

// Answers the save dialog with a fixed name (empty: cancel) and counts the asks.
class SaveNameAnswer
{
public:
    explicit SaveNameAnswer(QString name)
        : m_previous(T图表窗口::SetSaveNameChooser([this, name](QFileDialog* dialog) {
              ++asked;
              this->dialog = dialog;
              return name;
          }))
    {
    }
    ~SaveNameAnswer() { T图表窗口::SetSaveNameChooser(m_previous); }
    int asked = 0;
    QFileDialog* dialog = nullptr;

private:
    T图表窗口::TSaveNameChooser m_previous;
};

} // namespace

class TestGraphfrm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAndTexts();
    void beforeTheFirstViewNothingHappens();
    void eachViewMakesANewFrame();
    void viewChecksAllBoxesAgain();
    void boxesHideAndShowTheirLines();
    void monthWithoutDataKeepsTheFrame();
    void failedQueryLeavesNoChart();
    void savesTheChartAsABitmap();
    void savingKeepsAGivenSuffix();
    void cancelledSaveWritesNothing();
    void unwritableFileIsReported();

private:
    void view(const QDate& date);

    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<testlib::MessageRecorder> messages;
    std::unique_ptr<T图表窗口> window;
    std::unique_ptr<QTemporaryDir> dir;
};

void TestGraphfrm::init()
{
    db = std::make_unique<testlib::TestDatabase>();
    messages = std::make_unique<testlib::MessageRecorder>();
    dir = std::make_unique<QTemporaryDir>();
    window = std::make_unique<T图表窗口>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void TestGraphfrm::cleanup()
{
    window.reset();
    dir.reset();
    messages.reset();
    db.reset();
}

void TestGraphfrm::view(const QDate& date)
{
    window->dtp收支->setDate(date);
    QTest::mouseClick(window->btn收支, Qt::LeftButton);
}

void TestGraphfrm::controlsAndTexts()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("图表窗口"));
    QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(window->pgc1->count(), 1);
    QCOMPARE(window->pgc1->tabText(0), QStringLiteral("收支图表"));
    QCOMPARE(window->pgc1->widget(0), window->ts收支);
    QCOMPARE(window->dtp收支->date(), QDate::currentDate());
    QVERIFY(window->dtp收支->calendarPopup());
    QCOMPARE(window->btn收支->text(), QStringLiteral("查看"));
    QCOMPARE(window->btn收支保存图片->text(), QStringLiteral("保存图片"));
    const QList<QPair<QCheckBox*, QString>> boxes{{window->chk收入, QStringLiteral("收入")},
                                                  {window->chk支出, QStringLiteral("支出")},
                                                  {window->chk收支合计, QStringLiteral("收支合计")}};
    for (const auto& [box, text] : boxes) {
        QCOMPARE(box->text(), text);
        QVERIFY(box->isChecked());
        QVERIFY(box->isVisible());
    }
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("btn收支")), window->btn收支);
    QCOMPARE(window->dlgSave收支->nameFilters(), QStringList{QStringLiteral("bmp格式 (*.bmp)")});
    QCOMPARE(window->dlgSave收支->defaultSuffix(), QStringLiteral("bmp"));
    // What the user sees: the filter's own text and the suggested name.
    const auto* types = window->dlgSave收支->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QCOMPARE(types->count(), 1);
    QCOMPARE(types->itemText(0), QStringLiteral("bmp格式"));
    const auto* name = window->dlgSave收支->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("收支图表"));
    QCOMPARE(window->dlgSave收支->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(window->Chart == nullptr);
}

void TestGraphfrm::beforeTheFirstViewNothingHappens()
{
    SaveNameAnswer answer(dir->filePath(QStringLiteral("x.bmp")));
    window->chk收入->click();
    window->chk收支合计->click();
    QTest::mouseClick(window->btn收支保存图片, Qt::LeftButton);
    QCOMPARE(answer.asked, 0);
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("x.bmp"))));
    QVERIFY(messages->messages.isEmpty());
    QVERIFY(window->Chart == nullptr);
}

void TestGraphfrm::eachViewMakesANewFrame()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    view(QDate(2009, 5, 5));
    QPointer<T收支图表框架> first = window->Chart;
    QVERIFY(first);
    QCOMPARE(first->parentWidget(), window->pnl收支);
    QCOMPARE(first->OwnerHandle, window.get());
    QVERIFY(first->ChartShown());
    QCOMPARE(first->cht图表->chart()->title(), QStringLiteral("2009年5月 收支图"));
    QCOMPARE(first->geometry(), window->pnl收支->rect());

    view(QDate(2009, 5, 6));
    QVERIFY(first.isNull());
    QVERIFY(window->Chart);
    QCOMPARE(window->pnl收支->findChildren<T收支图表框架*>().size(), 1);
}

void TestGraphfrm::viewChecksAllBoxesAgain()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    view(QDate(2009, 5, 5));
    window->chk收入->click();
    window->chk收支合计->click();
    QVERIFY(!window->Chart->flsrs收入->isVisible());

    view(QDate(2009, 5, 5));
    for (QCheckBox* box : {window->chk收入, window->chk支出, window->chk收支合计})
        QVERIFY(box->isChecked());
    for (const QLineSeries* s :
         {window->Chart->flsrs收入, window->Chart->flsrs支出, window->Chart->flsrs收支合计})
        QVERIFY(s->isVisible());
}

void TestGraphfrm::boxesHideAndShowTheirLines()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    view(QDate(2009, 5, 5));
    T收支图表框架* chart = window->Chart;

    window->chk支出->click();
    QVERIFY(!chart->flsrs支出->isVisible());
    QVERIFY(chart->flsrs收入->isVisible());
    window->chk收支合计->click();
    QVERIFY(!chart->flsrs收支合计->isVisible());
    window->chk支出->click();
    QVERIFY(chart->flsrs支出->isVisible());
    // A box set by the program acts as a click does.
    window->chk收入->setChecked(false);
    QVERIFY(!chart->flsrs收入->isVisible());
}

void TestGraphfrm::monthWithoutDataKeepsTheFrame()
{
    view(QDate(2008, 2, 10));
    QCOMPARE(messages->Texts(), QStringList{QStringLiteral("2008年2月没有数据")});
    QCOMPARE(messages->messages.first().owner, window.get());
    QVERIFY(window->Chart);
    QVERIFY(!window->Chart->ChartShown());

    // The boxes change nothing; the empty chart's picture can still be saved.
    window->chk收入->click();
    QVERIFY(!window->Chart->flsrs收入->isVisible());
    const QString path = dir->filePath(QStringLiteral("empty.bmp"));
    SaveNameAnswer answer(path);
    QTest::mouseClick(window->btn收支保存图片, Qt::LeftButton);
    const QImage saved(path);
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), window->Chart->cht图表->size());
    QCOMPARE(saved.size(), window->pnl收支->size());
}

void TestGraphfrm::failedQueryLeavesNoChart()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    view(QDate(2009, 5, 5));
    QVERIFY(window->Chart);

    db->Close();
    view(QDate(2009, 5, 5));
    QVERIFY(window->Chart == nullptr);
    QVERIFY(window->pnl收支->findChildren<T收支图表框架*>().isEmpty());
    QCOMPARE(messages->messages.size(), 1);
    QCOMPARE(messages->messages.first().kind, vesk::MessageKind::Error);
    QVERIFY(window->isVisible());
}

void TestGraphfrm::savesTheChartAsABitmap()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    view(QDate(2009, 5, 5));
    SaveNameAnswer answer(dir->filePath(QStringLiteral("收支图表")));
    QTest::mouseClick(window->btn收支保存图片, Qt::LeftButton);

    QCOMPARE(answer.asked, 1);
    QCOMPARE(answer.dialog, window->dlgSave收支);
    const QString path = dir->filePath(QStringLiteral("收支图表.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(2), QByteArray("BM"));
    file.close();
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage saved = reader.read();
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), window->Chart->cht图表->size());
    QVERIFY(saved.width() > 300 && saved.height() > 200);
    QVERIFY(messages->messages.isEmpty());
}

void TestGraphfrm::savingKeepsAGivenSuffix()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    view(QDate(2009, 5, 5));
    SaveNameAnswer answer(dir->filePath(QStringLiteral("chart.bmp")));
    QTest::mouseClick(window->btn收支保存图片, Qt::LeftButton);
    QVERIFY(QFile::exists(dir->filePath(QStringLiteral("chart.bmp"))));
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("chart.bmp.bmp"))));
}

void TestGraphfrm::cancelledSaveWritesNothing()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    view(QDate(2009, 5, 5));
    SaveNameAnswer answer{QString()};
    QTest::mouseClick(window->btn收支保存图片, Qt::LeftButton);
    QCOMPARE(answer.asked, 1);
    QVERIFY(QDir(dir->path()).isEmpty());
    QVERIFY(messages->messages.isEmpty());
}

void TestGraphfrm::unwritableFileIsReported()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    view(QDate(2009, 5, 5));
    const QString path = dir->filePath(QStringLiteral("missing/chart.bmp"));
    SaveNameAnswer answer(path);
    QTest::mouseClick(window->btn收支保存图片, Qt::LeftButton);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(messages->messages.size(), 1);
    QCOMPARE(messages->messages.first().kind, vesk::MessageKind::Error);
    QVERIFY(messages->Last().contains(QStringLiteral("保存图片错误")));
    QVERIFY(window->Chart && window->Chart->ChartShown());
}

VUZUR_TEST_MAIN(TestGraphfrm)
#include "tst_graphfrm.moc"
