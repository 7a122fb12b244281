#include "analysis/Graphfrm.h"
#include "analysis/Graphinoutfam.h"
#include "tests/analysis/Analysistestdata.h"
#include "tests/testlib/Pdfreader.h"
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
#include <QLayout>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using analysistest::addEntry;
using namespace Qt::StringLiterals;

namespace {

using testlib::SaveNameAnswer;

} // namespace

class TestGraphfrm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAndTexts();
    void opensWithTheCurrentMonthDrawn();
    void stepsMonthByMonth();
    void eachViewMakesANewFrame();
    void viewChecksAllBoxesAgain();
    void boxesHideAndShowTheirLines();
    void monthWithoutDataKeepsTheFrame();
    void failedQueryLeavesNoChart();
    void savesThePicture_data();
    void savesThePicture();
    void suggestionFollowsTheChosenType();
    void opensWholeOnTheScreen();
    void savingKeepsAGivenSuffix();
    void cancelledSaveWritesNothing();
    void unwritableFileIsReported();
    void chartPdfIsOnePageWithThePicture();
    void printPreviewShowsOnePage();
    void noChartNoPrint_data();
    void noChartNoPrint();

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
    // It opens on this month, which the fresh books have no entries for.
    QTRY_VERIFY(window->Chart);
    messages->Clear();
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
    QCOMPARE(window->dlgSave收支->nameFilters(),
             (QStringList{QStringLiteral("png格式 (*.png)"), QStringLiteral("bmp格式 (*.bmp)")}));
    QCOMPARE(window->dlgSave收支->defaultSuffix(), QStringLiteral("png"));
    // What the user sees: the filters' own texts and the suggested name.
    const auto* types = window->dlgSave收支->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QCOMPARE(types->count(), 2);
    QCOMPARE(types->itemText(0), QStringLiteral("png格式"));
    QCOMPARE(types->itemText(1), QStringLiteral("bmp格式"));
    QCOMPARE(window->btn上月->text(), QStringLiteral("◀"));
    QCOMPARE(window->btn下月->text(), QStringLiteral("▶"));
    // The steps lie either side of the date.
    QVERIFY(window->btn上月->x() < window->dtp收支->x());
    QVERIFY(window->btn下月->x() > window->dtp收支->x());
    const auto* name = window->dlgSave收支->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("收支图表"));
    QCOMPARE(window->dlgSave收支->acceptMode(), QFileDialog::AcceptSave);
}

void TestGraphfrm::opensWithTheCurrentMonthDrawn()
{
    const QDate today = QDate::currentDate();
    addEntry(*db, QDate(today.year(), today.month(), 1).toString(Qt::ISODate), 1, QStringLiteral("100"));
    addEntry(*db, today.toString(Qt::ISODate), 0, QStringLiteral("40"));
    T图表窗口 fresh;
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QTRY_VERIFY(fresh.Chart);
    QVERIFY(fresh.Chart->ChartShown());
    QCOMPARE(fresh.Chart->SelectedDate, today);
    QCOMPARE(fresh.Chart->cht图表->chart()->title(),
             today.toString(QStringLiteral("yyyy年M月")) + u" 收支图"_s);
    QCOMPARE(fresh.Chart->flsrs收入->at(0).y(), 100.0);
    QVERIFY(messages->messages.isEmpty());
    // Shown again, it keeps the month the user is on.
    fresh.hide();
    fresh.dtp收支->setDate(QDate(2009, 5, 5));
    fresh.show();
    QTest::qWait(0);
    QCOMPARE(fresh.Chart->SelectedDate, today);
}

void TestGraphfrm::stepsMonthByMonth()
{
    addEntry(*db, QStringLiteral("2009-04-30"), 1, QStringLiteral("40"));
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("50"));
    addEntry(*db, QStringLiteral("2009-06-01"), 1, QStringLiteral("60"));
    view(QDate(2009, 5, 31));
    QTest::mouseClick(window->btn下月, Qt::LeftButton);
    QCOMPARE(window->dtp收支->date(), QDate(2009, 6, 30));
    QCOMPARE(window->Chart->cht图表->chart()->title(), u"2009年6月 收支图"_s);
    QCOMPARE(window->Chart->flsrs收入->count(), 30);
    QCOMPARE(window->Chart->flsrs收入->at(0).y(), 60.0);
    QTest::mouseClick(window->btn上月, Qt::LeftButton);
    QTest::mouseClick(window->btn上月, Qt::LeftButton);
    QCOMPARE(window->dtp收支->date().month(), 4);
    QCOMPARE(window->Chart->cht图表->chart()->title(), u"2009年4月 收支图"_s);
    QCOMPARE(window->Chart->flsrs收入->at(29).y(), 40.0);
    QVERIFY(messages->messages.isEmpty());
    // A step into a month without entries says so, as 查看 does.
    QTest::mouseClick(window->btn上月, Qt::LeftButton);
    QCOMPARE(messages->Texts(), QStringList{u"2009年3月没有数据"_s});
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

void TestGraphfrm::savesThePicture_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter"); // the chosen type; empty: as the dialog opens
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("PNG by default") << u"收支图表"_s << QString() << u"收支图表.png"_s << QByteArray("png");
    QTest::newRow("BMP chosen") << u"收支图表"_s << u"bmp格式 (*.bmp)"_s << u"收支图表.bmp"_s
                                << QByteArray("bmp");
    QTest::newRow("a typed suffix wins")
        << u"chart.BMP"_s << QString() << u"chart.BMP"_s << QByteArray("bmp");
}

void TestGraphfrm::savesThePicture()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    view(QDate(2009, 5, 5));
    SaveNameAnswer answer(dir->filePath(typed));
    if (!filter.isEmpty())
        answer.onAsk = [filter](QFileDialog* dialog) { dialog->selectNameFilter(filter); };
    QTest::mouseClick(window->btn收支保存图片, Qt::LeftButton);

    QCOMPARE(answer.asked, 1);
    QCOMPARE(answer.dialog, window->dlgSave收支);
    QCOMPARE(answer.suggested,
             QDir(vesk::SaveFolderPath(vesk::SaveFolder::Pictures)).filePath(u"收支图表-2009年5月.png"_s));
    const QString path = dir->filePath(written);
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{written});
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    const QImage saved = reader.read();
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), window->Chart->cht图表->size());
    QVERIFY(saved.width() > 300 && saved.height() > 200);
    // It says where the picture went.
    QCOMPARE(messages->messages.size(), 1);
    QCOMPARE(messages->messages.first().kind, vesk::MessageKind::Info);
    QVERIFY(messages->Last().contains(QDir::toNativeSeparators(path)));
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

void TestGraphfrm::suggestionFollowsTheChosenType()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    view(QDate(2009, 5, 5));
    {
        SaveNameAnswer answer(dir->filePath(u"one"_s));
        answer.onAsk = [](QFileDialog* dialog) { dialog->selectNameFilter(u"bmp格式 (*.bmp)"_s); };
        QTest::mouseClick(window->btn收支保存图片, Qt::LeftButton);
        QVERIFY(answer.suggested.endsWith(u"收支图表-2009年5月.png"_s));
    }
    QTest::mouseClick(window->btn下月, Qt::LeftButton);
    SaveNameAnswer answer{QString()};
    QTest::mouseClick(window->btn收支保存图片, Qt::LeftButton);
    QVERIFY2(answer.suggested.endsWith(u"收支图表-2009年6月.bmp"_s), qPrintable(answer.suggested));
}

void TestGraphfrm::opensWholeOnTheScreen()
{
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY2(screen.contains(window->frameGeometry()), qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                                                      .arg(window->width())
                                                                      .arg(window->height())
                                                                      .arg(screen.width())
                                                                      .arg(screen.height())));
    // Nothing is cut: the window holds what its layout needs.
    const QSize needed = window->layout()->minimumSize();
    QVERIFY(window->width() >= needed.width());
    QVERIFY(window->height() >= needed.height());
}

void TestGraphfrm::chartPdfIsOnePageWithThePicture()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    view(QDate(2009, 5, 5));
    testlib::LaunchRecorder launches;
    SaveNameAnswer answer(dir->filePath(u"图表"_s));
    QTest::mouseClick(window->btn收支导出PDF, Qt::LeftButton);
    QVERIFY(messages->messages.isEmpty());
    QCOMPARE(answer.suggested,
             QDir(vesk::SaveFolderPath(vesk::SaveFolder::Documents)).filePath(u"收支图表-2009年5月.pdf"_s));
    const QString path = dir->filePath(u"图表.pdf"_s);
    QCOMPARE(launches.launches.size(), 1);
    QCOMPARE(launches.launches.first().file, path);
    QCOMPARE(testlib::PdfPageCount(path), 1);
    const QSizeF page = testlib::PdfPageSize(path);
    QVERIFY(page.width() > page.height());
    const QString text = testlib::PdfText(path);
    QVERIFY(text.contains(u"收支图表"_s) && text.contains(u"2009年5月"_s));
    QVERIFY(text.contains(u"第 1 页 共 1 页"_s));
    // One picture, lossless, larger than the chart on the screen.
    const QStringList images = testlib::RunPdfTool(u"pdfimages"_s, {u"-list"_s, path})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    QCOMPARE(images.size(), 1);
    const QStringList fields = images.first().simplified().split(QLatin1Char(' '));
    QVERIFY(fields.value(3).toInt() > window->Chart->cht图表->width());
    QVERIFY2(fields.value(8) != u"jpeg"_s, qPrintable(images.first()));
}

void TestGraphfrm::printPreviewShowsOnePage()
{
    addEntry(*db, QStringLiteral("2009-05-05"), 1, QStringLiteral("100"));
    view(QDate(2009, 5, 5));
    int pages = -1;
    QWidget* owner = nullptr;
    testlib::OnNextModal([&](QWidget* modal) {
        if (auto* preview = modal->findChild<QPrintPreviewWidget*>()) {
            pages = preview->pageCount();
            owner = modal->parentWidget();
        }
        modal->close();
    });
    QTest::mouseClick(window->btn收支打印, Qt::LeftButton);
    QCOMPARE(owner, window.get());
    QCOMPARE(pages, 1);
}

void TestGraphfrm::noChartNoPrint_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("打印") << u"btn收支打印"_s;
    QTest::newRow("导出PDF") << u"btn收支导出PDF"_s;
}

// A month without entries shows no chart, so there is nothing to print.
void TestGraphfrm::noChartNoPrint()
{
    QFETCH(QString, button);
    view(QDate(2009, 5, 5));
    messages->Clear();
    SaveNameAnswer answer(dir->filePath(u"x.pdf"_s));
    QVERIFY(!testlib::OpensModal([&] { window->findChild<QPushButton*>(button)->click(); }));
    QCOMPARE(messages->Texts(), QStringList{u"没有数据"_s});
    QCOMPARE(answer.asked, 0);
}

VUZUR_TEST_MAIN(TestGraphfrm)
#include "tst_graphfrm.moc"
