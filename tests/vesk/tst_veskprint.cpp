#include "tests/testlib/Pdfreader.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskpdftext.h"
#include "vesk/Veskprint.h"

#include <QHeaderView>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A grid of rows "行0001"…, with an amount and a name; columns as given.
struct Grid
{
    QStandardItemModel model;
    QSortFilterProxyModel sorted;
    QTableView view;

    explicit Grid(int rows, int extraColumns = 0)
    {
        QStringList titles{u"编号"_s, u"名称"_s, u"金额"_s};
        for (int c = 0; c < extraColumns; ++c)
            titles << u"附加说明栏目%1"_s.arg(c + 1);
        model.setHorizontalHeaderLabels(titles);
        for (int r = 0; r < rows; ++r) {
            QList<QStandardItem*> items{new QStandardItem(u"行%1"_s.arg(r + 1, 4, 10, QChar(u'0'))),
                                        new QStandardItem(u"单位%1"_s.arg(r + 1)),
                                        new QStandardItem(u"%1.00"_s.arg((r + 1) * 10))};
            items[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            for (int c = 0; c < extraColumns; ++c)
                items << new QStandardItem(u"一段相当长的说明文字%1"_s.arg(c + 1));
            model.appendRow(items);
        }
        sorted.setSourceModel(&model);
        view.setModel(&sorted);
    }
};

QStringList rowNamesOf(const QString& text)
{
    QStringList names;
    static const QRegularExpression row(u"行\\d{4}"_s);
    for (auto it = row.globalMatch(text); it.hasNext();)
        names << it.next().captured();
    return names;
}

} // namespace

class TestVeskPrint : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const vesk::TVeskPrintDocument& document, const QString& name = u"out.pdf"_s)
    {
        const QString path = dir.filePath(name);
        document.WritePdf(path);
        return path;
    }

private slots:
    // The grid's hidden column stays out, its moved column prints where it is shown,
    // and the rows come in the grid's sorted order.
    void columnsAndRowsAsShown()
    {
        Grid grid(3);
        grid.view.horizontalHeader()->setSectionHidden(1, true);
        grid.view.horizontalHeader()->moveSection(2, 0);
        grid.sorted.sort(2, Qt::DescendingOrder);
        const vesk::TVeskListPrint document(u"清单"_s, u"2026年12月"_s, &grid.view);
        QCOMPARE(document.ColumnCount(), 2);

        const QString text = testlib::PdfText(write(document));
        const qsizetype amountTitle = text.indexOf(u"金额"_s), numberTitle = text.indexOf(u"编号"_s);
        QVERIFY(amountTitle >= 0 && numberTitle > amountTitle);
        QVERIFY(!text.contains(u"名称"_s));
        QVERIFY(!text.contains(u"单位1"_s));
        QCOMPARE(rowNamesOf(text), (QStringList{u"行0003"_s, u"行0002"_s, u"行0001"_s}));
        QVERIFY(text.contains(u"清单"_s));
        QVERIFY(text.contains(u"期间：2026年12月"_s));
    }

    void pagesCarryTitlesRowsAndNumbers_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("several");
        QTest::newRow("one row") << 1 << false;
        QTest::newRow("200 rows") << 200 << true;
    }

    // Every row once and in order; the column titles head every page; each page but
    // the last is full, the first holding fewer rows for the title; every page says
    // "第 n 页 共 m 页" with m the file's pages.
    void pagesCarryTitlesRowsAndNumbers()
    {
        QFETCH(int, rows);
        QFETCH(bool, several);
        Grid grid(rows);
        const vesk::TVeskListPrint document(u"清单"_s, QString(), &grid.view, {u"合计：%1 笔"_s.arg(rows)});
        const QString path = write(document);
        const int pages = testlib::PdfPageCount(path);
        QCOMPARE(pages > 1, several);

        QStringList all;
        QList<int> perPage;
        for (int page = 1; page <= pages; ++page) {
            const QString text = testlib::PdfText(path, page);
            QVERIFY2(text.contains(u"第 %1 页 共 %2 页"_s.arg(page).arg(pages)), qPrintable(text));
            QVERIFY(text.contains(u"编号"_s) && text.contains(u"名称"_s) && text.contains(u"金额"_s));
            QCOMPARE(text.contains(u"合计：%1 笔"_s.arg(rows)), page == pages);
            const QStringList names = rowNamesOf(text);
            perPage << int(names.size());
            all << names;
        }
        QStringList expected;
        for (int r = 1; r <= rows; ++r)
            expected << u"行%1"_s.arg(r, 4, 10, QChar(u'0'));
        QCOMPARE(all, expected);
        if (pages > 2) {
            QVERIFY(perPage[0] < perPage[1]);
            for (int page = 2; page < pages - 1; ++page)
                QCOMPARE(perPage[page], perPage[1]);
            QVERIFY(perPage.last() <= perPage[1]);
            QCOMPARE(pages, 1 + (rows - perPage[0] + perPage[1] - 1) / perPage[1]);
        }
    }

    // Rows that fill their last page exactly leave the totals a page of their own,
    // under the running head and the page number, instead of losing them.
    void totalsOfAFullLastPageGoOnANewPage()
    {
        QList<int> perPage;
        {
            Grid sample(200);
            const QString path = write(vesk::TVeskListPrint(u"清单"_s, QString(), &sample.view));
            for (int page = 1; page <= 2; ++page)
                perPage << int(rowNamesOf(testlib::PdfText(path, page)).size());
        }
        Grid grid(perPage[0] + perPage[1]);
        QCOMPARE(testlib::PdfPageCount(write(vesk::TVeskListPrint(u"清单"_s, QString(), &grid.view))), 2);
        const QString path = write(
            vesk::TVeskListPrint(u"清单"_s, u"2026年12月"_s, &grid.view, {u"合计：一"_s, u"合计：二"_s}));
        QCOMPARE(testlib::PdfPageCount(path), 3);
        QCOMPARE(rowNamesOf(testlib::PdfText(path, 2)).size(), perPage[1]);
        const QString last = testlib::PdfText(path, 3);
        QVERIFY(rowNamesOf(last).isEmpty());
        QVERIFY(last.contains(u"合计：一"_s) && last.contains(u"合计：二"_s));
        QVERIFY2(QRegularExpression(u"清单\\s+2026年12月"_s).match(last).hasMatch(), qPrintable(last));
        QVERIFY(last.contains(u"第 3 页 共 3 页"_s));
    }

    // A text with a line break prints on its one row.
    void aBreakInATextStaysOnItsRow()
    {
        Grid grid(2);
        grid.model.item(0, 1)->setText(u"上行\n下行"_s);
        const QString text = testlib::PdfText(write(vesk::TVeskListPrint(u"清单"_s, QString(), &grid.view)));
        static const QRegularExpression oneLine(u"行0001\\s+上行 下行\\s+10\\.00"_s);
        QVERIFY2(oneLine.match(text).hasMatch(), qPrintable(text));
    }

    // A text wider than its column wraps onto more lines of its row instead of being
    // cut with "…"; the rows under it still print, each once.
    void aLongTextWrapsWhole()
    {
        Grid grid(3);
        QString longText;
        for (int i = 0; i < 12; ++i)
            longText += u"第%1段很长的往来单位说明文字"_s.arg(i + 1);
        longText += u"AndWordsMuchTooLongForTheirColumnToHoldOnOneLine"_s;
        // Alone on its row, so that the text reader reads its lines one after another.
        grid.model.item(1, 0)->setText(QString());
        grid.model.item(1, 1)->setText(longText);
        grid.model.item(1, 2)->setText(QString());
        const QString text = testlib::PdfText(write(vesk::TVeskListPrint(u"清单"_s, QString(), &grid.view)));
        QString joined = text;
        joined.remove(QRegularExpression(u"\\s+"_s));
        QVERIFY2(joined.contains(longText), qPrintable(text));
        QVERIFY2(!text.contains(u"…"_s), qPrintable(text));
        QCOMPARE(rowNamesOf(text), (QStringList{u"行0001"_s, u"行0003"_s}));
        QVERIFY2(QRegularExpression(u"行0003\\s+单位3\\s+30\\.00"_s).match(text).hasMatch(),
                 qPrintable(text));
    }

    void charactersBeyondTheBasicPlaneStayText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("an emoji") << u"甲公司😀"_s;
        QTest::newRow("two emoji and text between") << u"😀乙公司🎉"_s;
        QTest::newRow("the same emoji twice") << u"丙😀😀丁"_s;
    }

    // The writer names only the characters below U+10000; the text layer still gives
    // back every character the page shows.
    void charactersBeyondTheBasicPlaneStayText()
    {
        QFETCH(QString, name);
        Grid grid(2);
        grid.model.item(0, 1)->setText(name);
        const QString text = testlib::PdfText(write(vesk::TVeskListPrint(u"清单"_s, QString(), &grid.view)));
        QVERIFY2(text.contains(name), qPrintable(text));
        QVERIFY2(text.contains(u"单位2"_s), qPrintable(text));
    }

    // A file that is no PDF is said so, with the reader's reason, and left as it was.
    void aFileThatIsNoPdfIsLeftAlone()
    {
        const QString path = dir.filePath(u"lies.pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\nnot really\n");
        file.close();
        try {
            vesk::RestorePdfText(path);
            QFAIL("no error");
        } catch (const vesk::Exception& e) {
            QVERIFY2(e.Message().startsWith(u"无法补全 PDF 的文字"_s), qPrintable(e.Message()));
            QVERIFY2(e.Message().count(u'\n') >= 1 && !e.Message().section(u'\n', 1).trimmed().isEmpty(),
                     qPrintable(e.Message()));
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("%PDF-1.4\nnot really\n"));
    }

    void wideListsTurnThePage_data()
    {
        QTest::addColumn<int>("extraColumns");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("three columns") << 0 << false;
        QTest::newRow("eleven columns") << 8 << true;
    }

    void wideListsTurnThePage()
    {
        QFETCH(int, extraColumns);
        QFETCH(bool, landscape);
        Grid grid(2, extraColumns);
        const vesk::TVeskListPrint document(u"清单"_s, QString(), &grid.view);
        QCOMPARE(document.WantsLandscape(), landscape);
        const QSizeF size = testlib::PdfPageSize(write(document));
        QVERIFY(size.isValid());
        QCOMPARE(size.width() > size.height(), landscape);
        // Wide or not, every column is on the page.
        const QString text = testlib::PdfText(dir.filePath(u"out.pdf"_s));
        for (int c = 1; c <= extraColumns; ++c)
            QVERIFY2(text.contains(u"附加说明栏目%1"_s.arg(c)), qPrintable(text));
    }

    void unwritableFileRaises()
    {
        Grid grid(1);
        const vesk::TVeskListPrint document(u"清单"_s, QString(), &grid.view);
        const QString path = dir.filePath(u"missing/folder/out.pdf"_s);
        const QString message = testlib::Raised([&] { document.WritePdf(path); });
        QVERIFY2(message.startsWith(u"无法写入文件"_s), qPrintable(message));
        QVERIFY(message.contains(QDir::toNativeSeparators(path)));
    }

    void pictureFillsOnePage()
    {
        QImage picture(600, 300, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const vesk::TVeskPicturePrint document(u"收支图表"_s, u"2026年12月"_s, picture);
        const QString path = write(document);
        QCOMPARE(testlib::PdfPageCount(path), 1);
        const QSizeF size = testlib::PdfPageSize(path);
        QVERIFY(size.width() > size.height());
        const QString text = testlib::PdfText(path);
        QVERIFY(text.contains(u"收支图表"_s));
        QVERIFY(text.contains(u"第 1 页 共 1 页"_s));
    }

    // The preview lays out the same pages as the file.
    void previewShowsThePages()
    {
        Grid grid(200);
        const vesk::TVeskListPrint document(u"清单"_s, QString(), &grid.view);
        const int pages = testlib::PdfPageCount(write(document));
        int shown = -1;
        QString title;
        testlib::OnNextModal([&](QWidget* modal) {
            title = modal->windowTitle();
            if (auto* preview = modal->findChild<QPrintPreviewWidget*>())
                shown = preview->pageCount();
            modal->close();
        });
        vesk::PrintWithPreview(document, nullptr);
        QCOMPARE(title, u"打印预览 - 清单"_s);
        QCOMPARE(shown, pages);
    }

    static vesk::TReceiptSlip slip()
    {
        vesk::TReceiptSlip s;
        s.unitName = u"杭州某某贸易有限公司"_s;
        s.title = u"收款收据"_s;
        s.number = u"SK2026-0007"_s;
        s.date = u"2026年12月25日"_s;
        s.partner = u"甲公司"_s;
        s.purpose = u"产品销售"_s;
        s.kind = u"现金"_s;
        s.voucher = u"收据"_s;
        s.amountFigures = u"¥1,005.08"_s;
        s.amountWords = u"壹仟零伍元零捌分"_s;
        s.handler = u"王芳"_s;
        s.remark = u"十二月货款"_s;
        s.signatures = {u"收款人"_s, u"交款人"_s};
        return s;
    }

    // Its own paper, 241 × 93 mm, one copy with every field.
    void receiptOnItsSlip()
    {
        vesk::TReceiptSlip s = slip();
        s.reprint = u"补打 2026-12-26"_s;
        const QString path = write(vesk::TVeskReceiptPrint(s));
        QCOMPARE(testlib::PdfPageCount(path), 1);
        const QSizeF size = testlib::PdfPageSize(path);
        QVERIFY2(qAbs(size.width() - 241 / 25.4 * 72) < 2 && qAbs(size.height() - 93 / 25.4 * 72) < 2,
                 qPrintable(u"%1 x %2"_s.arg(size.width()).arg(size.height())));
        const QString text = testlib::PdfText(path);
        for (const QString& expected : {s.unitName, s.title, s.number, s.date, s.partner, s.purpose, s.kind,
                                        s.voucher, s.amountFigures, s.amountWords, s.handler, s.remark,
                                        u"收款人"_s, u"交款人"_s, u"经手人"_s, u"补打 2026-12-26"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u"\n"_s + text));
        QCOMPARE(text.count(s.number), 1);
    }

    void copiesPerPage_data()
    {
        QTest::addColumn<QSizeF>("pageMm");
        QTest::addColumn<int>("copies");
        QTest::newRow("the slip") << QSizeF(241, 93) << 1;
        QTest::newRow("A4") << QSizeF(210, 297) << 2;
        QTest::newRow("A5 across") << QSizeF(210, 148) << 1;
        QTest::newRow("A4 across") << QSizeF(297, 210) << 1;
    }

    void copiesPerPage()
    {
        QFETCH(QSizeF, pageMm);
        QFETCH(int, copies);
        QCOMPARE(vesk::TVeskReceiptPrint::CopiesPerPage(pageMm), copies);
    }

    // A4 chosen in the print dialog takes two copies, neither cut off.
    void twoReceiptsToAnA4Page()
    {
        const vesk::TVeskReceiptPrint document(slip());
        const QString path = dir.filePath(u"a4.pdf"_s);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        document.PreparePrinter(&printer);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QVERIFY(document.Paint(&printer));
        QCOMPARE(testlib::PdfPageCount(path), 1);
        const QString text = testlib::PdfText(path);
        for (const QString& expected : {slip().amountWords, slip().number, slip().unitName, u"交款人"_s})
            QCOMPARE(text.count(expected), 2);
    }
};

VUZUR_TEST_MAIN(TestVeskPrint)
#include "tst_veskprint.moc"
