// The selected entry's 收款收据 or 付款单 from the journal, read back from its PDF with
// poppler's pdftotext: every field, the amount in figures and in capital numerals,
// the business's name, and 补打 once the receipt was printed before.
#include "journal/Moneylogfam.h"
#include "tests/testlib/Pdfreader.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskdatagrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

class TestReceipt : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<T资金流水账框架> frame;
    QTemporaryDir dir;

    void addEntry(const QString& category, const QString& amount, const QString& number)
    {
        const bool income = category == u"1"_s;
        db->Exec(u"INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                 u"\"款项用途\", \"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\") VALUES "
                 u"('2009-05-04', %1, %2, '%3', '甲贸易公司', '产品销售', '%4', '支票', '发票', '王芳', "
                 u"'五月货款')"_s.arg(income ? amount : u"0"_s, income ? u"0"_s : amount, category, number));
    }

    // Lists 2009-05-04 and saves the first entry's receipt through the list's menu.
    QString savePdf(const QString& name)
    {
        frame->cbb查询->setCurrentIndex(0);
        frame->dtp日期->setDate(QDate(2009, 5, 4));
        const QString path = dir.filePath(name + u".pdf"_s);
        testlib::SaveNameAnswer answer(dir.filePath(name));
        testlib::LaunchRecorder launches;
        frame->act收据PDF->trigger();
        if (launches.launches.size() != 1)
            return QString();
        return path;
    }

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        db->Exec(u"UPDATE \"帐套设置\" SET \"单位名称\" = '杭州某某贸易有限公司'"_s);
        frame = std::make_unique<T资金流水账框架>();
        frame->resize(1100, 500);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }

    void cleanup()
    {
        frame.reset();
        db.reset();
    }

    // The toolbar's button and the list's context menu lead to the same two actions.
    void reachedFromToolbarAndContextMenu()
    {
        QVERIFY(frame->btn收据->isVisibleTo(frame.get()));
        QCOMPARE(frame->btn收据->menu()->actions(), (QList<QAction*>{frame->act打印收据, frame->act收据PDF}));
        QCOMPARE(frame->grd数据->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(frame->grd数据->actions().contains(frame->act打印收据));
        QVERIFY(frame->grd数据->actions().contains(frame->act收据PDF));
    }

    void everyFieldOnTheSlip_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("signatures");
        QTest::newRow("income") << u"1"_s << u"收款收据"_s << QStringList{u"收款人"_s, u"交款人"_s};
        QTest::newRow("expense") << u"0"_s << u"付款单"_s << QStringList{u"领款人"_s, u"审批人"_s};
    }

    void everyFieldOnTheSlip()
    {
        QFETCH(QString, category);
        QFETCH(QString, title);
        QFETCH(QStringList, signatures);
        addEntry(category, u"1005.08"_s, u"NO-0042"_s);
        testlib::MessageRecorder messages;
        const QString path = savePdf(u"收据"_s);
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(!path.isEmpty());
        const QString text = testlib::PdfText(path);
        QStringList expected{u"杭州某某贸易有限公司"_s,
                             title,
                             u"NO-0042"_s,
                             u"2009年5月4日"_s,
                             u"甲贸易公司"_s,
                             u"产品销售"_s,
                             u"支票"_s,
                             u"发票"_s,
                             u"¥1,005.08"_s,
                             u"壹仟零伍元零捌分"_s,
                             u"王芳"_s,
                             u"五月货款"_s};
        expected << signatures;
        for (const QString& e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + u"\n"_s + text));
        QVERIFY2(!text.contains(u"补打"_s), qPrintable(text));
    }

    // Once out, a receipt printed again says so, with the day it is printed again.
    void aReprintSaysSo()
    {
        addEntry(u"1"_s, u"100000"_s, u"SK2009-0001"_s);
        const QString first = testlib::PdfText(savePdf(u"first"_s));
        QVERIFY(first.contains(u"壹拾万元整"_s));
        QVERIFY(!first.contains(u"补打"_s));
        const QString again = testlib::PdfText(savePdf(u"again"_s));
        const QString stamp = u"补打 "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        QVERIFY2(again.contains(stamp), qPrintable(again));
        QVERIFY(again.contains(u"壹拾万元整"_s));
        // Both are in the change log, by the entry's key.
        QCOMPARE(db->Scalar(u"SELECT LIST(TRIM(\"操作\"), ',') FROM (SELECT \"操作\" FROM \"操作日志\" WHERE "
                            u"\"表名\" = '资金流水账' AND \"操作\" LIKE '%收据' ORDER BY \"索引\")"_s)
                     .toString(),
                 u"打印收据,补打收据"_s);
        // Another entry's receipt is a first print.
        addEntry(u"1"_s, u"5"_s, u"SK2009-0002"_s);
        frame->cbb查询Change();
        frame->grd数据->selectRow(1);
        QVERIFY(!testlib::PdfText(savePdf(u"other"_s)).contains(u"补打"_s));
    }

    // A cancelled save is no print: the next one is still the first.
    void aCancelledSaveIsNoPrint()
    {
        addEntry(u"0"_s, u"3"_s, u"FK2009-0001"_s);
        frame->dtp日期->setDate(QDate(2009, 5, 4));
        {
            testlib::SaveNameAnswer cancel{QString()};
            frame->act收据PDF->trigger();
        }
        QVERIFY(!testlib::PdfText(savePdf(u"after"_s)).contains(u"补打"_s));
    }

    void noEntryNoReceipt()
    {
        frame->dtp日期->setDate(QDate(2001, 1, 1));
        testlib::MessageRecorder messages;
        testlib::SaveNameAnswer answer(dir.filePath(u"none"_s));
        frame->act收据PDF->trigger();
        QCOMPARE(messages.Texts(), QStringList{u"请先选择一笔流水。"_s});
        QCOMPARE(answer.asked, 0);
    }
};

VUZUR_TEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
