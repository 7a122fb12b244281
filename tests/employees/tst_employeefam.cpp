#include "employees/Employeedm.h"
#include "employees/Employeeeditfrm.h"
#include "employees/Employeefam.h"
#include "export/Exportexcelfrm.h"
#include "tests/export/Xlsxreader.h"
#include "tests/testlib/Loggedin.h"
#include "tests/testlib/Pdfreader.h"
#include "tests/testlib/Testlib.h"
#include "ui/Accessrights.h"
#include "vesk/Veskdatagrid.h"
#include "vesk/Vesksqlmake.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

struct Employee
{
    int key;
    QString name, sex, phone, address, remark;
};

const QList<Employee> kEmployees = {
    {4, u"王小明"_s, u"男"_s, u"13800000004"_s, u"杭州市西湖区"_s, u"出纳"_s},
    {1, u"李四"_s, u"女"_s, u"13800000001"_s, QString(), QString()},
    {2, u"老王"_s, u"男"_s, QString(), u"宁波"_s, u"会计"_s},
    {7, u"赵六"_s, QString(), u"13800000007"_s, QString(), QString()},
};

void addEmployees(const testlib::TestDatabase& db, const QList<Employee>& employees)
{
    using vesk::TSQLMake;
    for (const Employee& e : employees)
        db.Exec(u"INSERT INTO \"员工信息\" VALUES (%1, %2, %3, %4, %5, %6)"_s.arg(e.key).arg(
            TSQLMake::QuoteValue(e.name), TSQLMake::QuoteValue(e.sex), TSQLMake::QuoteValue(e.phone),
            TSQLMake::QuoteValue(e.address), TSQLMake::QuoteValue(e.remark)));
    // Keys given by hand do not move the key generator on.
    db.Exec(u"ALTER TABLE \"员工信息\" ALTER COLUMN \"索引\" RESTART WITH 100"_s);
}

} // namespace

class TestEmployeeFrame : public QObject
{
    Q_OBJECT

    std::unique_ptr<TRightsOverride> clerk;

private slots:
    void init() { clerk = testlib::LogInWithEveryRight(); }
    void cleanup() { clerk.reset(); }

    void looksAsDesigned()
    {
        testlib::TestDatabase db;
        addEmployees(db, kEmployees);
        T员工信息框架 frame;
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        QCOMPARE(frame.findChild<QLabel*>(u"pnlTitle"_s)->text(), u"员工信息"_s);
        // 添加, 删除, 修改 in the first row; 导出 (shown), 打印, 导出PDF and 关闭 in the second.
        for (QToolButton* b : {frame.btn添加, frame.btn删除, frame.btn修改, frame.btn导出, frame.btn打印,
                               frame.btn导出PDF, frame.btn关闭}) {
            QVERIFY(frame.tlb1->isAncestorOf(b));
            QVERIFY(b->isVisibleTo(&frame));
        }
        const int firstRow = testlib::PosIn(frame.btn添加, &frame).y();
        QCOMPARE(testlib::PosIn(frame.btn删除, &frame).y(), firstRow);
        QCOMPARE(testlib::PosIn(frame.btn修改, &frame).y(), firstRow);
        const int secondRow = testlib::PosIn(frame.btn导出, &frame).y();
        QVERIFY(secondRow >= firstRow + frame.btn添加->height());
        QCOMPARE(testlib::PosIn(frame.btn关闭, &frame).y(), secondRow);
        QCOMPARE(testlib::PosIn(frame.btn导出, &frame).x(), testlib::PosIn(frame.btn添加, &frame).x());
        QVERIFY(testlib::PosIn(frame.btn关闭, &frame).x() > testlib::PosIn(frame.btn导出, &frame).x());
        for (QToolButton* b : {frame.btn打印, frame.btn导出PDF})
            QCOMPARE(testlib::PosIn(b, &frame).y(), secondRow);
        QVERIFY(testlib::PosIn(frame.btn打印, &frame).x() > testlib::PosIn(frame.btn导出, &frame).x());
        QVERIFY(testlib::PosIn(frame.btn导出PDF, &frame).x() > testlib::PosIn(frame.btn打印, &frame).x());
        QVERIFY(testlib::PosIn(frame.btn关闭, &frame).x() > testlib::PosIn(frame.btn导出PDF, &frame).x());

        auto* panel = frame.findChild<QWidget*>(u"pnl3"_s);
        QVERIFY(panel);
        QVERIFY(testlib::PosIn(panel, &frame).y() >=
                testlib::PosIn(frame.tlb1, &frame).y() + frame.tlb1->height());
        QVERIFY(testlib::PosIn(frame.grd数据, &frame).y() >=
                testlib::PosIn(panel, &frame).y() + panel->height());
        auto* combo = frame.findChild<QComboBox*>(u"cbb查询"_s);
        QVERIFY(combo && !combo->isEditable());
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->currentText(), u"姓名"_s);
        QVERIFY(frame.findChild<QLineEdit*>(u"edt查询"_s));
        QCOMPARE(frame.findChild<QPushButton*>(u"btn查询"_s)->text(), u"查询"_s);

        // A fresh frame lists every employee, before any search.
        QAbstractItemModelTester tester(frame.grd数据->model());
        QCOMPARE(frame.grd数据->model()->rowCount(), 4);

        frame.btn查询->click();
        const struct
        {
            QString title;
            Qt::Alignment alignment;
            int width;
        } expected[] = {{u"编号"_s, Qt::AlignRight, 90},   {u"姓名"_s, Qt::AlignHCenter, 100},
                        {u"性别"_s, Qt::AlignHCenter, 60}, {u"电话"_s, Qt::AlignLeft, 120},
                        {u"住址"_s, Qt::AlignLeft, 120},   {u"备注"_s, Qt::AlignLeft, 120}};
        const QAbstractItemModel* model = frame.grd数据->model();
        QCOMPARE(model->columnCount(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(model->headerData(i, Qt::Horizontal).toString(), expected[i].title);
            QCOMPARE(model->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignCenter));
            QCOMPARE(model->index(0, i).data(Qt::TextAlignmentRole).toInt() & int(Qt::AlignHorizontal_Mask),
                     int(expected[i].alignment));
            QCOMPARE(frame.grd数据->columnWidth(i), expected[i].width);
        }
    }

    void searchListsByKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QStringList>("names");
        const QStringList all{u"李四"_s, u"老王"_s, u"王小明"_s, u"赵六"_s};
        QTest::newRow("empty text, 查询") << QString() << false << all;
        QTest::newRow("empty text, Enter") << QString() << true << all;
        QTest::newRow("王 anywhere in the name") << u"王"_s << false << QStringList{u"老王"_s, u"王小明"_s};
        QTest::newRow("no match") << u"孙"_s << false << QStringList{};
    }

    void searchListsByKey()
    {
        QFETCH(QString, text);
        QFETCH(bool, byEnter);
        QFETCH(QStringList, names);
        testlib::TestDatabase db;
        addEmployees(db, kEmployees);
        testlib::MessageRecorder messages;
        T员工信息框架 frame;
        frame.show();
        frame.edt查询->setText(text);
        if (byEnter)
            QTest::keyClick(frame.edt查询, Qt::Key_Return);
        else
            QTest::mouseClick(frame.btn查询, Qt::LeftButton);
        QCOMPARE(testlib::ColumnTexts(frame.grd数据->model(), 1), names);
        QVERIFY(messages.messages.isEmpty());
        if (text.isEmpty()) {
            QCOMPARE(testlib::ColumnTexts(frame.grd数据->model(), 0),
                     (QStringList{u"1"_s, u"2"_s, u"4"_s, u"7"_s}));
            QCOMPARE(testlib::ColumnTexts(frame.grd数据->model(), 2),
                     (QStringList{u"女"_s, u"男"_s, u"男"_s, QString()}));
        }
    }

    void searchErrorIsReported()
    {
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        T员工信息框架 frame;
        db.Close();
        frame.btn查询->click();
        QCOMPARE(testlib::Headlines(messages.Texts()), QStringList{u"查询数据出错!"_s});
        QVERIFY2(!testlib::Cause(messages.Last()).isEmpty(), qPrintable(messages.Last()));
        QCOMPARE(messages.messages.first().owner, &frame);
    }

    // GIVEN the add dialog WHEN 确定 without a name THEN the required-field message;
    // WHEN a name is given THEN the row is inserted with a key of the database's, and
    // its address shows in the 住址 column after the next search.
    void addNeedsANameAndStoresTheAddress()
    {
        testlib::TestDatabase db;
        addEmployees(db, kEmployees);
        testlib::MessageRecorder messages;
        T员工信息框架 frame;
        frame.btn查询->click();
        QStringList afterFirstTry;
        bool stayedOpen = false;
        testlib::OnNextModal([&](QWidget* modal) {
            const auto closer = qScopeGuard([modal] { modal->close(); }); // a failed check never hangs
            auto* dialog = qobject_cast<T员工信息编辑窗口*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->parentWidget(), &frame);
            QCOMPARE(dialog->windowTitle(), u"添加员工信息"_s);
            QCOMPARE(dialog->EmployeeModule, frame.Employees);
            QCOMPARE(dialog->cbb性别->currentText(), u"男"_s);
            QVERIFY(dialog->edt姓名->text().isEmpty());
            dialog->edt住址->setText(u"温州市鹿城区"_s);
            dialog->btn确定->click();
            afterFirstTry = messages.Texts();
            stayedOpen = dialog->isVisible();
            dialog->edt姓名->setText(u"钱七"_s);
            dialog->btn确定->click();
        });
        frame.btn添加->click();
        QCOMPARE(afterFirstTry, QStringList{u"姓名必须填写"_s});
        QVERIFY(stayedOpen);
        QCOMPARE(messages.Texts(), QStringList{u"姓名必须填写"_s});
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Error);
        QCOMPARE(messages.notices, QStringList{u"添加数据完成!"_s});
        QCOMPARE(db.Count(u"员工信息"_s), 5);
        const QString where = u" FROM \"员工信息\" WHERE \"姓名\" = '钱七'"_s;
        QCOMPARE(
            db.Scalar(u"SELECT \"性别\" || '/' || \"住址\" || '/' || \"电话\" || '/' || \"备注\""_s + where)
                .toString(),
            u"男/温州市鹿城区//"_s);
        const int key = db.Scalar(u"SELECT \"索引\""_s + where).toInt();
        QVERIFY(key >= 100);

        // Listed at once, as the current row.
        const QAbstractItemModel* model = frame.grd数据->model();
        QCOMPARE(model->rowCount(), 5);
        QCOMPARE(frame.grd数据->currentIndex().row(), 4);
        QCOMPARE(model->index(4, 0).data().toString(), QString::number(key));
        QCOMPARE(model->index(4, 1).data().toString(), u"钱七"_s);
        QCOMPARE(model->index(4, 4).data().toString(), u"温州市鹿城区"_s);
    }

    void emptyStoredSexShowsAndSavesFemale()
    {
        testlib::TestDatabase db;
        addEmployees(db, kEmployees);
        testlib::MessageRecorder messages;
        T员工信息框架 frame;
        frame.btn查询->click();
        frame.grd数据->selectRow(3); // 赵六, no sex stored
        QString shown;
        testlib::OnNextModal([&](QWidget* modal) {
            const auto closer = qScopeGuard([modal] { modal->close(); });
            auto* dialog = qobject_cast<T员工信息编辑窗口*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), u"修改员工信息"_s);
            QCOMPARE(dialog->edt姓名->text(), u"赵六"_s);
            shown = dialog->cbb性别->currentText();
            dialog->btn确定->click();
        });
        frame.btn修改->click();
        QCOMPARE(shown, u"女"_s);
        QCOMPARE(messages.notices, QStringList{u"更新数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(db.Scalar(u"SELECT \"性别\" FROM \"员工信息\" WHERE \"索引\" = 7"_s).toString(), u"女"_s);
        QCOMPARE(db.Scalar(u"SELECT \"性别\" FROM \"员工信息\" WHERE \"索引\" = 4"_s).toString(), u"男"_s);
    }

    void modifyOnAnEmptyGridOpensNothing_data()
    {
        QTest::addColumn<bool>("searched");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("no employees, 修改") << false << false;
        QTest::newRow("no employees, double click") << false << true;
        QTest::newRow("no match, 修改") << true << false;
        QTest::newRow("no match, double click") << true << true;
    }

    void modifyOnAnEmptyGridOpensNothing()
    {
        QFETCH(bool, searched);
        QFETCH(bool, doubleClick);
        testlib::TestDatabase db;
        if (searched)
            addEmployees(db, kEmployees);
        testlib::MessageRecorder messages;
        T员工信息框架 frame;
        frame.resize(900, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        if (searched) {
            frame.edt查询->setText(u"孙"_s);
            frame.btn查询->click();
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
        addEmployees(db, kEmployees);
        testlib::MessageRecorder messages;
        messages.answers.enqueue(true);
        T员工信息框架 frame;
        frame.btn查询->click();
        frame.grd数据->selectRow(2); // key 4
        frame.btn删除->click();
        QCOMPARE(messages.Texts(), QStringList{u"确定删除记录 4 ？"_s});
        QCOMPARE(messages.notices, QStringList{u"删除数据完成!"_s});
        QCOMPARE(db.Scalar(u"SELECT COUNT(*) FROM \"员工信息\" WHERE \"索引\" = 4"_s).toInt(), 0);
        QCOMPARE(db.Count(u"员工信息"_s), 3);
        // The row that followed is current.
        QCOMPARE(frame.grd数据->model()->rowCount(), 3);
        QCOMPARE(frame.grd数据->currentIndex().row(), 2);
        QCOMPARE(frame.Employees->ds数据->FieldText(u"索引"_s), u"7"_s);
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
        addEmployees(db, kEmployees);
        testlib::MessageRecorder messages;
        messages.answers.enqueue(true);
        TRightsOverride rights([right](TRight r) { return int(r) != right; });
        T员工信息框架 frame;
        frame.btn查询->click();
        QVERIFY(!testlib::OpensModal([&] { frame.findChild<QToolButton*>(button)->click(); }));
        QCOMPARE(messages.Texts(), QStringList{message});
        QCOMPARE(messages.messages.first().owner, &frame);
        QCOMPARE(db.Count(u"员工信息"_s), 4);
    }

    // GIVEN a search listing two of four employees WHEN 导出 THEN the export dialog
    // writes those two under the grid's titles and the written file is opened.
    void exportWritesTheListedEmployees()
    {
        testlib::TestDatabase db;
        addEmployees(db, kEmployees);
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"员工.xlsx"_s);
        testlib::SaveNameAnswer answer(path);
        T员工信息框架 frame;
        frame.edt查询->setText(u"王"_s);
        frame.btn查询->click();
        frame.grd数据->selectRow(1);
        bool seen = false;
        testlib::OnNextModal([&](QWidget* modal) {
            const auto closer = qScopeGuard([modal] { modal->close(); });
            auto* dialog = dynamic_cast<T导出Excel窗口*>(modal);
            QVERIFY(dialog);
            seen = true;
            QCOMPARE(dialog->parentWidget(), &frame);
            QCOMPARE(dialog->veskeeMS->DataSource(), frame.Employees->ds数据);
            QCOMPARE(dialog->veskeeMS->FieldList(),
                     (QStringList{u"索引"_s, u"姓名"_s, u"性别"_s, u"电话"_s, u"住址"_s, u"备注"_s}));
            dialog->btn微软Excel->click();
            dialog->btn关闭->click();
        });
        QTest::mouseClick(frame.btn导出, Qt::LeftButton);
        QVERIFY(seen);
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(answer.suggested,
                 QDir(vesk::SaveFolderPath(vesk::SaveFolder::Documents)).filePath(u"员工信息.xlsx"_s));
        QCOMPARE(launches.launches.size(), 1);
        QCOMPARE(QFileInfo(launches.launches.first().file).canonicalFilePath(),
                 QFileInfo(path).canonicalFilePath());
        QCOMPARE(frame.Employees->ds数据->RecNo(), 2); // the grid stays where it was

        const testlib::XlsxContent sheet = testlib::ReadXlsx(path);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        QCOMPARE(sheet.maxRow, 4);
        QCOMPARE(sheet.maxColumn, 6);
        QCOMPARE(sheet.title, u"员工信息"_s);
        QCOMPARE(sheet.Shown(1, 1), u"员工信息"_s);
        const QStringList rows[] = {
            {u"编号"_s, u"姓名"_s, u"性别"_s, u"电话"_s, u"住址"_s, u"备注"_s},
            {u"2"_s, u"老王"_s, u"男"_s, QString(), u"宁波"_s, u"会计"_s},
            {u"4"_s, u"王小明"_s, u"男"_s, u"13800000004"_s, u"杭州市西湖区"_s, u"出纳"_s}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 6; ++c)
                QCOMPARE(sheet.Shown(c + 1, r + 2), rows[r][c]);
        // A telephone stays text, leading digits and all.
        QCOMPARE(sheet.Cell(4, 4).type, testlib::XlsxCell::Text);
    }

    void exportDoesNothingWithoutRows_data()
    {
        QTest::addColumn<bool>("searched");
        QTest::newRow("no employees") << false;
        QTest::newRow("no match") << true;
    }

    void exportDoesNothingWithoutRows()
    {
        QFETCH(bool, searched);
        testlib::TestDatabase db;
        if (searched)
            addEmployees(db, kEmployees);
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        T员工信息框架 frame;
        if (searched) {
            frame.edt查询->setText(u"孙"_s);
            frame.btn查询->click();
        }
        QVERIFY(!testlib::OpensModal([&] { frame.btn导出->click(); }));
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(launches.launches.isEmpty());
    }

    // The PDF of a search: the listed employees only, under the grid's titles.
    void pdfHoldsTheListedEmployees()
    {
        testlib::TestDatabase db;
        addEmployees(db, kEmployees);
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        QTemporaryDir dir;
        testlib::SaveNameAnswer answer(dir.filePath(u"员工"_s));
        T员工信息框架 frame;
        frame.edt查询->setText(u"王"_s);
        frame.btn查询->click();
        QTest::mouseClick(frame.btn导出PDF, Qt::LeftButton);
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(answer.suggested,
                 QDir(vesk::SaveFolderPath(vesk::SaveFolder::Documents)).filePath(u"员工信息.pdf"_s));
        QCOMPARE(launches.launches.size(), 1);
        const QString text = testlib::PdfText(dir.filePath(u"员工.pdf"_s));
        QVERIFY(text.contains(u"员工信息"_s));
        for (const QString& title : {u"编号"_s, u"姓名"_s, u"性别"_s, u"住址"_s})
            QVERIFY(text.contains(title));
        QVERIFY(text.contains(u"王小明"_s) && text.contains(u"杭州市西湖区"_s) && text.contains(u"老王"_s));
        QVERIFY(!text.contains(u"李四"_s) && !text.contains(u"赵六"_s));
    }
};

VUZUR_TEST_MAIN(TestEmployeeFrame)
#include "tst_employeefam.moc"
