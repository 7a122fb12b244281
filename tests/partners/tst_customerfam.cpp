#include "export/Exportexcelfrm.h"
#include "partners/Customerdm.h"
#include "partners/Customereditfrm.h"
#include "partners/Customerfam.h"
#include "tests/export/Xlsxreader.h"
#include "tests/testlib/Loggedin.h"
#include "tests/testlib/Pdfreader.h"
#include "tests/testlib/Testlib.h"
#include "ui/Accessrights.h"
#include "vesk/Veskdatagrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

struct Partner
{
    int key;
    QString name;
    QString phone;
    QString totals; // "收入, 支出, 收支, 帐目" as SQL values
};

void addPartners(const testlib::TestDatabase& db, const QList<Partner>& partners)
{
    for (const Partner& p : partners)
        db.Exec(
            u"INSERT INTO \"往来单位\" (\"索引\", \"单位名称\", \"联系电话\", \"收入累计\", \"支出累计\", "
            "\"收支累计\", \"帐目累计\") VALUES (%1, '%2', '%3', %4)"_s.arg(p.key)
                .arg(p.name, p.phone, p.totals.isEmpty() ? u"NULL, NULL, NULL, NULL"_s : p.totals));
    // Keys given by hand do not move the key generator on.
    db.Exec(u"ALTER TABLE \"往来单位\" ALTER COLUMN \"索引\" RESTART WITH 100"_s);
    // The list shows the journal's totals: entries that add up to the same figures,
    // one with both amounts and the rest without any.
    for (const Partner& p : partners) {
        const QStringList t = p.totals.split(u", "_s);
        const int count = t.value(3).toInt();
        for (int i = 0; i < count; ++i)
            db.Exec(u"INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"往来单位索引\") "
                    "VALUES ('2020-01-01', %1, %2, %3)"_s
                        .arg(i == 0 ? t[0] : u"NULL"_s, i == 0 ? t[1] : u"NULL"_s)
                        .arg(p.key));
    }
}

const QList<Partner> kPartners = {
    {3, u"北京华信公司"_s, u"010-1"_s, u"1234.5, 99.99, 1134.51, 7"_s},
    {1, u"上海机电公司"_s, u"021-2"_s, u"0, 0, 0, 0"_s},
    {2, u"张三"_s, u"139"_s, u"10, 20, -10, 2"_s},
    {5, u"广州分公司"_s, u"020-5"_s, u"0, 0, 0, 0"_s},
};

} // namespace

class TestCustomerFrame : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRightsOverride> clerk;

private slots:
    void init() { clerk = testlib::LogInWithEveryRight(); }
    void cleanup() { clerk.reset(); }

    void looksAsDesigned()
    {
        testlib::TestDatabase db;
        addPartners(db, kPartners);
        T往来单位框架 frame;
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        QCOMPARE(frame.findChild<QLabel*>(u"pnlTitle"_s)->text(), u"往来单位"_s);
        // Two rows of buttons: 添加 删除 修改, then 导出 打印 导出PDF 关闭.
        for (QToolButton* b : {frame.btn添加, frame.btn删除, frame.btn修改, frame.btn导出, frame.btn打印,
                               frame.btn导出PDF, frame.btn关闭}) {
            QVERIFY(frame.tlb1->isAncestorOf(b));
            QVERIFY(b->isVisibleTo(&frame));
        }
        QCOMPARE(testlib::PosIn(frame.btn导出, &frame).y(), testlib::PosIn(frame.btn关闭, &frame).y());
        const int firstRow = testlib::PosIn(frame.btn添加, &frame).y();
        QCOMPARE(testlib::PosIn(frame.btn删除, &frame).y(), firstRow);
        QCOMPARE(testlib::PosIn(frame.btn修改, &frame).y(), firstRow);
        QVERIFY(testlib::PosIn(frame.btn删除, &frame).x() > testlib::PosIn(frame.btn添加, &frame).x());
        QVERIFY(testlib::PosIn(frame.btn修改, &frame).x() > testlib::PosIn(frame.btn删除, &frame).x());
        QVERIFY(testlib::PosIn(frame.btn关闭, &frame).y() >= firstRow + frame.btn添加->height());
        QCOMPARE(testlib::PosIn(frame.btn导出, &frame).x(), testlib::PosIn(frame.btn添加, &frame).x());
        QVERIFY(testlib::PosIn(frame.btn关闭, &frame).x() > testlib::PosIn(frame.btn导出, &frame).x());
        for (QToolButton* b : {frame.btn打印, frame.btn导出PDF}) {
            QCOMPARE(testlib::PosIn(b, &frame).y(), testlib::PosIn(frame.btn导出, &frame).y());
            QVERIFY(testlib::PosIn(b, &frame).x() > testlib::PosIn(frame.btn导出, &frame).x());
            QVERIFY(testlib::PosIn(b, &frame).x() < testlib::PosIn(frame.btn关闭, &frame).x());
        }

        // The search panel lies between the toolbar and the grid.
        auto* panel = frame.findChild<QWidget*>(u"pnl3"_s);
        QVERIFY(panel);
        QVERIFY(testlib::PosIn(panel, &frame).y() >=
                testlib::PosIn(frame.tlb1, &frame).y() + frame.tlb1->height());
        QVERIFY(testlib::PosIn(frame.grd数据, &frame).y() >=
                testlib::PosIn(panel, &frame).y() + panel->height());
        auto* combo = frame.findChild<QComboBox*>(u"cbb查询"_s);
        QVERIFY(combo && !combo->isEditable());
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->currentText(), u"单位名称"_s);
        QVERIFY(frame.findChild<QLineEdit*>(u"edt查询"_s));
        QCOMPARE(frame.findChild<QPushButton*>(u"btn查询"_s)->text(), u"查询"_s);

        // A fresh frame lists every partner, before any search.
        QAbstractItemModelTester tester(frame.grd数据->model());
        QCOMPARE(frame.grd数据->model()->rowCount(), 4);

        frame.btn查询->click();
        const struct
        {
            QString title;
            Qt::Alignment alignment;
            int width;
        } expected[] = {{u"编号"_s, Qt::AlignRight, 90},      {u"单位名称"_s, Qt::AlignHCenter, 100},
                        {u"收入累计"_s, Qt::AlignRight, 100}, {u"支出累计"_s, Qt::AlignRight, 100},
                        {u"收支累计"_s, Qt::AlignRight, 100}, {u"帐目累计"_s, Qt::AlignRight, 100},
                        {u"联系电话"_s, Qt::AlignLeft, 100},  {u"地址"_s, Qt::AlignLeft, 100},
                        {u"备注"_s, Qt::AlignLeft, 100}};
        const QAbstractItemModel* model = frame.grd数据->model();
        QCOMPARE(model->columnCount(), 9);
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(model->headerData(i, Qt::Horizontal).toString(), expected[i].title);
            QCOMPARE(model->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignCenter));
            QCOMPARE(model->index(0, i).data(Qt::TextAlignmentRole).toInt() & int(Qt::AlignHorizontal_Mask),
                     int(expected[i].alignment));
            QCOMPARE(frame.grd数据->columnWidth(i), expected[i].width);
        }
    }

    void emptySearchListsEveryPartnerByKey_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("查询 button") << false;
        QTest::newRow("Enter in the search box") << true;
    }

    void emptySearchListsEveryPartnerByKey()
    {
        QFETCH(bool, byEnter);
        testlib::TestDatabase db;
        addPartners(db, kPartners);
        T往来单位框架 frame;
        frame.show();
        if (byEnter)
            QTest::keyClick(frame.edt查询, Qt::Key_Return);
        else
            QTest::mouseClick(frame.btn查询, Qt::LeftButton);
        const QAbstractItemModel* model = frame.grd数据->model();
        QCOMPARE(testlib::ColumnTexts(model, 0), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"5"_s}));
        QCOMPARE(testlib::ColumnTexts(model, 1),
                 (QStringList{u"上海机电公司"_s, u"张三"_s, u"北京华信公司"_s, u"广州分公司"_s}));
        // Amounts read as a bookkeeper expects them.
        QCOMPARE(model->index(2, 2).data().toString(), u"1,234.50"_s);
        QCOMPARE(model->index(1, 4).data().toString(), u"-10.00"_s);
        QCOMPARE(model->index(2, 5).data().toString(), u"7"_s);
        QCOMPARE(frame.Partners->ds数据->RecNo(), 1);
        QCOMPARE(frame.grd数据->currentIndex().row(), 0);
    }

    void partOfANameFindsEveryMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("公司 anywhere") << u"公司"_s << QStringList{u"1"_s, u"3"_s, u"5"_s};
        QTest::newRow("one character") << u"张"_s << QStringList{u"2"_s};
        QTest::newRow("middle of a name") << u"华信"_s << QStringList{u"3"_s};
        QTest::newRow("no match") << u"深圳"_s << QStringList{};
    }

    void partOfANameFindsEveryMatch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        testlib::TestDatabase db;
        addPartners(db, kPartners);
        testlib::MessageRecorder messages;
        T往来单位框架 frame;
        frame.edt查询->setText(text);
        frame.btn查询->click();
        QCOMPARE(testlib::ColumnTexts(frame.grd数据->model(), 0), keys);
        QVERIFY(messages.messages.isEmpty());
    }

    void searchErrorIsReported()
    {
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        T往来单位框架 frame;
        db.Close();
        frame.btn查询->click();
        QCOMPARE(testlib::Headlines(messages.Texts()), QStringList{u"查询数据出错!"_s});
        QVERIFY2(!testlib::Cause(messages.Last()).isEmpty(), qPrintable(messages.Last()));
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Error);
        QCOMPARE(messages.messages.first().owner, &frame);
        QCOMPARE(frame.grd数据->model()->rowCount(), 0);
    }

    // GIVEN a listed table WHEN a partner is added THEN it gets zero totals and a key
    // from the database, and shows only after the next search.
    void addStoresZeroTotals()
    {
        testlib::TestDatabase db;
        addPartners(db, kPartners);
        testlib::MessageRecorder messages;
        T往来单位框架 frame;
        frame.btn查询->click();
        bool seen = false;
        testlib::OnNextModal([&](QWidget* modal) {
            const auto closer = qScopeGuard([modal] { modal->close(); }); // a failed check never hangs
            auto* dialog = qobject_cast<T往来单位编辑窗口*>(modal);
            QVERIFY(dialog);
            seen = true;
            QCOMPARE(dialog->parentWidget(), &frame);
            QCOMPARE(dialog->windowTitle(), u"添加往来单位"_s);
            QCOMPARE(dialog->EditMode, TEditMode::Add);
            QCOMPARE(dialog->PartnerModule, frame.Partners);
            QCOMPARE(dialog->Module, frame.Partners);
            QVERIFY(dialog->edt单位名称->text().isEmpty());
            QVERIFY(dialog->lbl收入累计->text().isEmpty());
            dialog->edt单位名称->setText(u"深圳新公司"_s);
            dialog->edt联系电话->setText(u"0755-8"_s);
            dialog->edt地址->setText(u"深圳市南山区"_s);
            dialog->edt备注->setText(u"新客户"_s);
            dialog->btn确定->click();
        });
        frame.btn添加->click();
        QVERIFY(seen);
        QCOMPARE(messages.notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(db.Count(u"往来单位"_s), 5);
        const QString where = u" FROM \"往来单位\" WHERE \"单位名称\" = '深圳新公司'"_s;
        QCOMPARE(
            db.Scalar(
                  u"SELECT \"收入累计\" || '/' || \"支出累计\" || '/' || \"收支累计\" || '/' || \"帐目累计\""_s +
                  where)
                .toString(),
            u"0.00/0.00/0.00/0"_s);
        QCOMPARE(db.Scalar(u"SELECT \"联系电话\" || '/' || \"地址\" || '/' || \"备注\""_s + where).toString(),
                 u"0755-8/深圳市南山区/新客户"_s);
        const qlonglong key = db.Scalar(u"SELECT \"索引\""_s + where).toLongLong();
        QVERIFY(key > 0);
        QVERIFY(key != 1 && key != 2 && key != 3 && key != 5);

        // Listed at once, as the current row.
        QCOMPARE(frame.grd数据->model()->rowCount(), 5);
        QCOMPARE(frame.Partners->ds数据->FieldText(u"单位名称"_s), u"深圳新公司"_s);
        QCOMPARE(frame.grd数据->model()->index(frame.grd数据->currentIndex().row(), 1).data().toString(),
                 u"深圳新公司"_s);
    }

    void changingTheTelephoneLeavesTheTotals()
    {
        testlib::TestDatabase db;
        addPartners(db, kPartners);
        testlib::MessageRecorder messages;
        T往来单位框架 frame;
        frame.btn查询->click();
        frame.grd数据->selectRow(2); // key 3
        QCOMPARE(frame.Partners->ds数据->RecNo(), 3);
        bool seen = false;
        testlib::OnNextModal([&](QWidget* modal) {
            const auto closer = qScopeGuard([modal] { modal->close(); }); // a failed check never hangs
            auto* dialog = qobject_cast<T往来单位编辑窗口*>(modal);
            QVERIFY(dialog);
            seen = true;
            QCOMPARE(dialog->windowTitle(), u"修改往来单位"_s);
            QCOMPARE(dialog->EditMode, TEditMode::Modify);
            QCOMPARE(dialog->edt单位名称->text(), u"北京华信公司"_s);
            QCOMPARE(dialog->edt联系电话->text(), u"010-1"_s);
            QCOMPARE(dialog->lbl收入累计->text(), u"1234.50"_s);
            QCOMPARE(dialog->lbl支出累计->text(), u"99.99"_s);
            QCOMPARE(dialog->lbl收支累计->text(), u"1134.51"_s);
            QCOMPARE(dialog->lbl帐目累计->text(), u"7"_s);
            dialog->edt联系电话->setText(u"010-99999"_s);
            dialog->btn确定->click();
        });
        frame.btn修改->click();
        QVERIFY(seen);
        QCOMPARE(messages.notices, QStringList{u"更新数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        const auto row = [&db](int key) {
            return db
                .Scalar(
                    u"SELECT \"单位名称\" || '/' || \"联系电话\" || '/' || \"收入累计\" || '/' || "
                    u"\"支出累计\" || '/' "
                    "|| \"收支累计\" || '/' || \"帐目累计\" FROM \"往来单位\" WHERE \"索引\" = %1"_s.arg(key))
                .toString();
        };
        QCOMPARE(row(3), u"北京华信公司/010-99999/1234.50/99.99/1134.51/7"_s);
        QCOMPARE(row(2), u"张三/139/10.00/20.00/-10.00/2"_s);
        // The grid shows what is stored at once, on the changed row.
        QCOMPARE(frame.grd数据->model()->index(2, 6).data().toString(), u"010-99999"_s);
        QCOMPARE(frame.grd数据->currentIndex().row(), 2);
    }

    void doubleClickOnARowChangesThatRow()
    {
        testlib::TestDatabase db;
        addPartners(db, kPartners);
        testlib::MessageRecorder messages;
        T往来单位框架 frame;
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.btn查询->click();
        frame.grd数据->doItemsLayout();
        QString shown;
        testlib::OnNextModal([&](QWidget* modal) {
            const auto closer = qScopeGuard([modal] { modal->close(); }); // a failed check never hangs
            auto* dialog = qobject_cast<T往来单位编辑窗口*>(modal);
            QVERIFY(dialog);
            shown = dialog->edt单位名称->text();
            dialog->btn取消->click();
        });
        const QRect rect = frame.grd数据->visualRect(frame.grd数据->model()->index(1, 1));
        QTest::mouseDClick(frame.grd数据->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(shown, u"张三"_s);
        QVERIFY(messages.messages.isEmpty());
    }

    void modifyOnAnEmptyGridOpensNothing_data()
    {
        QTest::addColumn<bool>("searched");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("no partners, 修改") << false << false;
        QTest::newRow("no partners, double click") << false << true;
        QTest::newRow("no match, 修改") << true << false;
        QTest::newRow("no match, double click") << true << true;
    }

    void modifyOnAnEmptyGridOpensNothing()
    {
        QFETCH(bool, searched);
        QFETCH(bool, doubleClick);
        testlib::TestDatabase db;
        if (searched)
            addPartners(db, kPartners);
        testlib::MessageRecorder messages;
        T往来单位框架 frame;
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        if (searched) {
            frame.edt查询->setText(u"深圳"_s);
            frame.btn查询->click();
            QCOMPARE(frame.grd数据->model()->rowCount(), 0);
        }
        QVERIFY(!testlib::OpensModal([&] {
            if (doubleClick)
                QTest::mouseDClick(frame.grd数据->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
            else
                QTest::mouseClick(frame.btn修改, Qt::LeftButton);
        }));
        QVERIFY(messages.messages.isEmpty());
    }

    void deleteAsksForTheKeyAndRemovesTheRow()
    {
        testlib::TestDatabase db;
        addPartners(db, kPartners);
        testlib::MessageRecorder messages;
        messages.answers.enqueue(true);
        T往来单位框架 frame;
        frame.btn查询->click();
        frame.grd数据->selectRow(3); // key 5
        frame.btn删除->click();
        QCOMPARE(messages.Texts(), QStringList{u"确定删除记录 5 ？"_s});
        QCOMPARE(messages.notices, QStringList{u"删除数据完成!"_s});
        QCOMPARE(db.Count(u"往来单位"_s), 3);
        QCOMPARE(db.Scalar(u"SELECT COUNT(*) FROM \"往来单位\" WHERE \"索引\" = 5"_s).toInt(), 0);
        // Gone from the list; the one before it (the last row went) is current.
        QCOMPARE(testlib::ColumnTexts(frame.grd数据->model(), 0), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(frame.grd数据->currentIndex().row(), 2);
    }

    // GIVEN a search listing two partners WHEN 导出 THEN the sheet holds the grid's
    // titles above the two partners, and the save dialog suggested 往来单位.xlsx.
    void exportWritesTheListedPartners()
    {
        testlib::TestDatabase db;
        addPartners(db, kPartners);
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"单位.xls"_s);
        testlib::SaveNameAnswer answer(path);
        T往来单位框架 frame;
        frame.btn查询->click();
        const int listed = frame.grd数据->model()->rowCount();
        QVERIFY(listed > 0);
        bool seen = false;
        testlib::OnNextModal([&](QWidget* modal) {
            const auto closer = qScopeGuard([modal] { modal->close(); });
            auto* dialog = dynamic_cast<T导出Excel窗口*>(modal);
            QVERIFY(dialog);
            seen = true;
            QCOMPARE(dialog->parentWidget(), &frame);
            dialog->btn微软Excel->click();
        });
        QTest::mouseClick(frame.btn导出, Qt::LeftButton);
        QVERIFY(seen);
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(answer.suggested,
                 QDir(vesk::SaveFolderPath(vesk::SaveFolder::Documents)).filePath(u"往来单位.xlsx"_s));
        // The older workbook suffix becomes the one the file has.
        const QString written = dir.filePath(u"单位.xlsx"_s);
        QCOMPARE(launches.launches.size(), 1);
        QCOMPARE(launches.launches.first().file, written);
        const testlib::XlsxContent sheet = testlib::ReadXlsx(written);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        QCOMPARE(sheet.maxRow, 1 + listed + 1);
        QCOMPARE(sheet.maxColumn, 9);
        QCOMPARE(sheet.title, u"往来单位"_s);
        QCOMPARE(sheet.Shown(1, 1), u"往来单位"_s);
        const QAbstractItemModel* model = frame.grd数据->model();
        for (int c = 0; c < 9; ++c)
            QCOMPARE(sheet.Shown(c + 1, 2), model->headerData(c, Qt::Horizontal).toString());
        QCOMPARE(sheet.Shown(2, 3), model->index(0, 1).data().toString());
    }

    void exportOnAnEmptyListOpensNothing()
    {
        testlib::TestDatabase db;
        T往来单位框架 frame;
        QVERIFY(!testlib::OpensModal([&] { QTest::mouseClick(frame.btn导出, Qt::LeftButton); }));
        frame.btn查询->click();
        QVERIFY(!testlib::OpensModal([&] { QTest::mouseClick(frame.btn导出, Qt::LeftButton); }));
    }

    void refusedRightsOpenAndDeleteNothing_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("添加") << int(TRight::Add) << u"btn添加"_s << u"没有添加数据的权限!"_s;
        QTest::newRow("修改") << int(TRight::Edit) << u"btn修改"_s << u"没有修改数据的权限!"_s;
        QTest::newRow("删除") << int(TRight::Delete) << u"btn删除"_s << u"没有删除数据的权限!"_s;
    }

    void refusedRightsOpenAndDeleteNothing()
    {
        QFETCH(int, right);
        QFETCH(QString, button);
        QFETCH(QString, message);
        testlib::TestDatabase db;
        addPartners(db, kPartners);
        testlib::MessageRecorder messages;
        messages.answers.enqueue(true);
        TRightsOverride rights([right](TRight r) { return int(r) != right; });
        T往来单位框架 frame;
        frame.btn查询->click();
        QVERIFY(!testlib::OpensModal([&] { frame.findChild<QToolButton*>(button)->click(); }));
        QCOMPARE(messages.Texts(), QStringList{message});
        QCOMPARE(messages.messages.first().owner, &frame);
        QCOMPARE(db.Count(u"往来单位"_s), 4);

        // With the right the same button goes on.
        TRightsOverride all([](TRight) { return true; });
        messages.Clear();
        const bool opened = testlib::OpensModal([&] { frame.findChild<QToolButton*>(button)->click(); });
        QCOMPARE(opened, right != int(TRight::Delete));
        QCOMPARE(db.Count(u"往来单位"_s), right == int(TRight::Delete) ? 3 : 4);
    }

    // The PDF of the listed partners: the view's name, the grid's titles, the names.
    void pdfHoldsTheListedPartners()
    {
        testlib::TestDatabase db;
        addPartners(db, kPartners);
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        QTemporaryDir dir;
        testlib::SaveNameAnswer answer(dir.filePath(u"单位.pdf"_s));
        T往来单位框架 frame;
        frame.btn查询->click();
        QTest::mouseClick(frame.btn导出PDF, Qt::LeftButton);
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(answer.suggested,
                 QDir(vesk::SaveFolderPath(vesk::SaveFolder::Documents)).filePath(u"往来单位.pdf"_s));
        QCOMPARE(launches.launches.size(), 1);
        const QString text = testlib::PdfText(dir.filePath(u"单位.pdf"_s));
        QVERIFY(text.contains(u"往来单位"_s));
        const QAbstractItemModel* grid = frame.grd数据->model();
        for (int c = 0; c < grid->columnCount(); ++c)
            QVERIFY(text.contains(grid->headerData(c, Qt::Horizontal).toString()));
        for (const Partner& partner : kPartners)
            QVERIFY2(text.contains(partner.name), qPrintable(partner.name));
        QVERIFY(text.contains(u"1,234.50"_s));
        QVERIFY(text.contains(u"第 1 页 共 1 页"_s));
    }
};

VUZUR_TEST_MAIN(TestCustomerFrame)
#include "tst_customerfam.moc"
