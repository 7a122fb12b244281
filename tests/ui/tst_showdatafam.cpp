#include "tests/testlib/Loggedin.h"
#include "tests/testlib/Pdfreader.h"
#include "tests/testlib/Testlib.h"
#include "tests/ui/Testviews.h"
#include "ui/Accessrights.h"
#include "ui/Toolbarpictures.h"
#include <QPushButton>

#include "vesk/Vesksettings.h"
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <stdexcept>

using namespace Qt::StringLiterals;

class TestShowDataFrame : public QObject
{
    Q_OBJECT

    void addEmployees(const testlib::TestDatabase& db, int count)
    {
        for (int i = 1; i <= count; ++i)
            db.Exec(u"INSERT INTO \"员工信息\" (\"姓名\") VALUES ('员工%1')"_s.arg(i));
    }

    static QPoint sectionCentre(const QHeaderView* header, int section)
    {
        const int middle = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        return header->orientation() == Qt::Horizontal ? QPoint(middle, header->height() / 2)
                                                       : QPoint(header->width() / 2, middle);
    }

    static QImage picture(const QIcon& icon, QIcon::Mode mode)
    {
        return icon.pixmap(QSize(24, 24), mode).toImage();
    }

    std::unique_ptr<TRightsOverride> clerk;

private slots:
    void init() { clerk = testlib::LogInWithEveryRight(); }
    void cleanup() { clerk.reset(); }

    void guardedActionsSayWhatFailedInChinese_data()
    {
        QTest::addColumn<int>("kind"); // 0 our message, 1 a library's, 2 anything else
        QTest::addColumn<QString>("shown");
        QTest::newRow("our message") << 0 << QStringLiteral("查询数据出错!");
        QTest::newRow("a library's text")
            << 1 << QStringLiteral("发生了意外的错误，这次操作没有完成。\nbad file descriptor");
        QTest::newRow("anything else") << 2 << QString();
    }

    void guardedActionsSayWhatFailedInChinese()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        testlib::MessageRecorder messages;
        GuardUserAction(nullptr, [kind] {
            if (kind == 0)
                throw vesk::Exception(QStringLiteral("查询数据出错!"));
            if (kind == 1)
                throw std::runtime_error("bad file descriptor");
            throw 42;
        });
        QCOMPARE(messages.Texts(), QStringList{shown});
        QCOMPARE(messages.messages[0].kind, vesk::MessageKind::Error);
    }

    void toolbarButtonsInOrder()
    {
        testlib::TestDatabase db;
        TTestEmployeeFrame frame;
        QCOMPARE(frame.font().pixelSize(), 15);
        QCOMPARE(frame.findChild<QLabel*>(u"pnlTitle"_s)->text(), u"员工信息"_s);
        QVERIFY(frame.findChild<vesk::TVeskDataGrid*>(u"grd数据"_s));

        struct Expected
        {
            QString name, caption;
        };
        const QList<Expected> expected = {{u"btn添加"_s, u"添加(&A)"_s}, {u"btn删除"_s, u"删除(&D)"_s},
                                          {u"btn修改"_s, u"修改(&E)"_s}, {u"btn导出"_s, u"导出(&F)"_s},
                                          {u"btn打印"_s, u"打印(&P)"_s}, {u"btn导出PDF"_s, u"导出PDF"_s},
                                          {u"btn关闭"_s, u"关闭(&C)"_s}};
        auto* bar = frame.findChild<QToolBar*>(u"tlb1"_s);
        QVERIFY(bar);
        const QList<QAction*> actions = bar->actions();
        QCOMPARE(actions.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(actions[i]));
            QVERIFY(button);
            QCOMPARE(button->objectName(), expected[i].name);
            QCOMPARE(button->text(), expected[i].caption);
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
            QVERIFY(button->minimumWidth() >= 89);
            QVERIFY(button->minimumHeight() >= 30);
            QVERIFY(!button->icon().isNull());
            // The hot picture is a different one.
            QVERIFY(picture(button->icon(), QIcon::Normal) != picture(button->icon(), QIcon::Active));
        }
        // Pictures 0, 1, 2, 9, 14, 9, 3 of the toolbar lists.
        const int pictures[] = {0, 1, 2, 9, 14, 9, 3};
        for (int i = 0; i < 7; ++i) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(actions[i]));
            QCOMPARE(picture(button->icon(), QIcon::Normal),
                     picture(ToolbarIcon(pictures[i]), QIcon::Normal));
        }
    }

    void gridShowsTheModuleRows()
    {
        testlib::TestDatabase db;
        addEmployees(db, 3);
        TTestEmployeeFrame frame;
        QAbstractItemModelTester tester(frame.grd数据->model());
        QCOMPARE(frame.DataSet(), frame.Employees->ds数据);
        QCOMPARE(frame.grd数据->model()->rowCount(), 0);
        frame.Employees->QueryAll();
        QCOMPARE(frame.grd数据->model()->rowCount(), 3);
        QCOMPARE(frame.grd数据->model()->headerData(0, Qt::Horizontal).toString(), u"姓名"_s);
        QVERIFY(frame.grd数据->verticalHeader()->isVisibleTo(&frame));
        QCOMPARE(frame.grd数据->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(frame.grd数据->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void modifyOpensNothingWithoutRows_data()
    {
        QTest::addColumn<bool>("queried");
        QTest::addColumn<int>("how");
        QTest::newRow("never queried, button") << false << 0;
        QTest::newRow("never queried, double click") << false << 1;
        QTest::newRow("empty list, button") << true << 0;
        QTest::newRow("empty list, double click") << true << 1;
        QTest::newRow("empty list, double click on a title") << true << 2;
    }

    void modifyOpensNothingWithoutRows()
    {
        QFETCH(bool, queried);
        QFETCH(int, how);
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        TTestEmployeeFrame frame;
        frame.resize(600, 400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        if (queried)
            frame.Employees->QueryAll();
        if (how == 0)
            QTest::mouseClick(frame.btn修改, Qt::LeftButton);
        else if (how == 1)
            QTest::mouseDClick(frame.grd数据->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
        else
            QTest::mouseDClick(frame.grd数据->horizontalHeader()->viewport(), Qt::LeftButton, {},
                               sectionCentre(frame.grd数据->horizontalHeader(), 0));
        QVERIFY(frame.opened.isEmpty());
        QVERIFY(messages.messages.isEmpty());
    }

    void modifyOpensTheEditorOnRows_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("button") << 0;
        QTest::newRow("double click on a row") << 1;
        QTest::newRow("double click below the rows") << 2;
        QTest::newRow("double click on a title") << 3;
        QTest::newRow("double click on a row indicator") << 4;
    }

    void modifyOpensTheEditorOnRows()
    {
        QFETCH(int, how);
        testlib::TestDatabase db;
        addEmployees(db, 3);
        TTestEmployeeFrame frame;
        frame.resize(600, 400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.Employees->QueryAll();
        frame.grd数据->doItemsLayout(); // rows are placed lazily; the click needs them where they show
        if (how == 0) {
            QTest::mouseClick(frame.btn修改, Qt::LeftButton);
        } else if (how == 1) {
            const QRect row = frame.grd数据->visualRect(frame.grd数据->model()->index(1, 0));
            QTest::mouseDClick(frame.grd数据->viewport(), Qt::LeftButton, {}, row.center());
            QCOMPARE(frame.Employees->ds数据->RecNo(), 2);
        } else if (how == 2) {
            QTest::mouseDClick(frame.grd数据->viewport(), Qt::LeftButton, {},
                               QPoint(40, frame.grd数据->viewport()->height() - 5));
        } else if (how == 3) {
            QTest::mouseDClick(frame.grd数据->horizontalHeader()->viewport(), Qt::LeftButton, {},
                               sectionCentre(frame.grd数据->horizontalHeader(), 0));
        } else {
            QTest::mouseDClick(frame.grd数据->verticalHeader()->viewport(), Qt::LeftButton, {},
                               sectionCentre(frame.grd数据->verticalHeader(), 2));
            QCOMPARE(frame.Employees->ds数据->RecNo(), 3);
        }
        QCOMPARE(frame.opened, QList<int>{1});
    }

    // A double click on a title's border is column sizing, no request to change a row.
    void doubleClickOnATitleBorderOpensNothing()
    {
        testlib::TestDatabase db;
        addEmployees(db, 3);
        TTestEmployeeFrame frame;
        frame.resize(600, 400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.Employees->QueryAll();
        QHeaderView* header = frame.grd数据->horizontalHeader();
        const int border = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(border, header->height() / 2));
        QVERIFY(frame.opened.isEmpty());
    }

    void addOpensTheEditorWhateverTheGridShows_data()
    {
        QTest::addColumn<bool>("queried");
        QTest::newRow("never queried") << false;
        QTest::newRow("queried") << true;
    }

    void addOpensTheEditorWhateverTheGridShows()
    {
        QFETCH(bool, queried);
        testlib::TestDatabase db;
        TTestEmployeeFrame frame;
        if (queried)
            frame.Employees->QueryAll();
        frame.btn添加->click();
        QCOMPARE(frame.opened, QList<int>{0});
    }

    // The whole path through a real modal dialog: the new row reaches the table and
    // the grid lists it at once as its current row.
    void addThroughTheDialog()
    {
        testlib::TestDatabase db;
        addEmployees(db, 1);
        testlib::MessageRecorder messages;
        TTestEmployeeFrame frame;
        frame.runDialog = true;
        frame.Employees->QueryAll();
        bool seen = false;
        testlib::OnNextModal([&](QWidget* modal) {
            auto* dialog = dynamic_cast<TTestEmployeeDialog*>(modal);
            QVERIFY(dialog);
            seen = true;
            QCOMPARE(dialog->windowTitle(), u"添加员工"_s);
            QCOMPARE(dialog->parentWidget(), &frame);
            dialog->edt姓名->setText(u"新员工"_s);
            dialog->btn确定->click();
        });
        frame.btn添加->click();
        QVERIFY(seen);
        QCOMPARE(messages.notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(db.Count(u"员工信息"_s), 2);
        QCOMPARE(frame.grd数据->model()->rowCount(), 2);
        QCOMPARE(frame.grd数据->currentIndex().row(), 1);
        QCOMPARE(frame.Employees->ds数据->FieldText(u"姓名"_s), u"新员工"_s);
    }

    void enterOnARowOpensItForChange()
    {
        testlib::TestDatabase db;
        addEmployees(db, 3);
        TTestEmployeeFrame frame;
        frame.show();
        frame.Employees->QueryAll();
        frame.grd数据->setFocus();
        frame.grd数据->selectRow(1);
        QTest::keyClick(frame.grd数据, Qt::Key_Return);
        QCOMPARE(frame.opened, QList<int>{1});
        QCOMPARE(frame.Employees->ds数据->FieldText(u"姓名"_s), u"员工2"_s);
        QTest::keyClick(frame.grd数据, Qt::Key_Enter);
        QCOMPARE(frame.opened, (QList<int>{1, 1}));
    }

    // GIVEN a long list scrolled down, with a width of the user's WHEN a row is changed
    // THEN the grid lists the stored rows, keeps its place and widths, and the changed
    // row is current.
    void changeKeepsScrollWidthsAndCurrentRow()
    {
        testlib::TestDatabase db;
        addEmployees(db, 80);
        testlib::MessageRecorder messages;
        TTestEmployeeFrame frame;
        frame.runDialog = true;
        frame.resize(500, 300);
        frame.show();
        frame.Employees->QueryAll();
        frame.grd数据->horizontalHeader()->resizeSection(0, 171);
        frame.grd数据->verticalScrollBar()->setValue(frame.grd数据->verticalScrollBar()->maximum() / 2);
        const int scrolled = frame.grd数据->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        const int row = frame.grd数据->rowAt(frame.grd数据->viewport()->height() / 2);
        frame.grd数据->selectRow(row);
        testlib::OnNextModal([](QWidget* modal) {
            auto* dialog = dynamic_cast<TTestEmployeeDialog*>(modal);
            QVERIFY(dialog);
            dialog->edt姓名->setText(u"改过的"_s);
            dialog->btn确定->click();
        });
        frame.btn修改->click();
        QCOMPARE(messages.notices, QStringList{u"更新数据完成!"_s});
        QCOMPARE(frame.grd数据->model()->index(row, 0).data().toString(), u"改过的"_s);
        QCOMPARE(frame.grd数据->currentIndex().row(), row);
        QCOMPARE(frame.grd数据->verticalScrollBar()->value(), scrolled);
        QCOMPARE(frame.grd数据->columnWidth(0), 171);
    }

    // A title click sorts; the row set's current row follows the view's and back.
    void sortedColumnKeepsTheCurrentRowInStep()
    {
        testlib::TestDatabase db;
        for (const QString& name : {u"丙"_s, u"甲"_s, u"乙"_s})
            db.Exec(u"INSERT INTO \"员工信息\" (\"姓名\", \"电话\") VALUES ('%1', '%2')"_s.arg(name).arg(
                name.size()));
        db.Exec(u"UPDATE \"员工信息\" SET \"电话\" = CAST(\"索引\" * 5 AS VARCHAR(32))"_s); // 5, 10, 15
        TTestEmployeeFrame frame;
        frame.resize(500, 300);
        frame.show();
        frame.Employees->QueryAll();
        auto* header = frame.grd数据->horizontalHeader();
        const auto clickTitle = [&](int section) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionCentre(header, section));
        };
        clickTitle(2); // 电话: numbers read as text sort "10" < "15" < "5"
        QCOMPARE(testlib::ColumnTexts(frame.grd数据->model(), 2), (QStringList{u"10"_s, u"15"_s, u"5"_s}));
        clickTitle(2);
        QCOMPARE(testlib::ColumnTexts(frame.grd数据->model(), 2), (QStringList{u"5"_s, u"15"_s, u"10"_s}));

        frame.grd数据->selectRow(0);
        QCOMPARE(frame.Employees->ds数据->FieldText(u"电话"_s), u"5"_s);
        frame.Employees->ds数据->SetRecNo(2); // 10 in the row set's order
        QCOMPARE(frame.grd数据->currentIndex().row(), 2);
        QCOMPARE(frame.grd数据->model()->index(2, 0).data().toString(), u"甲"_s);
        // The row indicator counts from the top whatever the order.
        QCOMPARE(frame.grd数据->model()->headerData(0, Qt::Vertical).toInt(), 1);
    }

    void widthsAreRememberedInTheNextFrame()
    {
        testlib::TestDatabase db;
        addEmployees(db, 2);
        {
            TTestEmployeeFrame frame;
            frame.show();
            frame.Employees->QueryAll();
            frame.grd数据->horizontalHeader()->resizeSection(1, 133);
        }
        TTestEmployeeFrame second;
        QCOMPARE(second.grd数据->columnWidth(1), 133);
        second.show();
        second.Employees->QueryAll();
        QCOMPARE(second.grd数据->columnWidth(1), 133);
        QVERIFY(QFileInfo(vesk::UserSettingsFile()).isFile());
        QVERIFY(!vesk::UserSettingsFile().startsWith(AppDirectory()));
    }

    void columnsSizeToContentAtFirstShow()
    {
        testlib::TestDatabase db;
        const QString phone = u"0755-12345678 转 8888 分机"_s;
        db.Exec(u"INSERT INTO \"员工信息\" (\"姓名\", \"电话\") VALUES ('甲', '%1')"_s.arg(phone));
        TTestEmployeeFrame frame;
        frame.resize(900, 300);
        frame.Employees->QueryAll();
        QCOMPARE(frame.grd数据->columnWidth(2), 80); // the column list's width until shown
        frame.show();
        const int needed = frame.grd数据->fontMetrics().horizontalAdvance(phone);
        QVERIFY2(frame.grd数据->columnWidth(2) > needed,
                 qPrintable(QString::number(frame.grd数据->columnWidth(2))));
        QCOMPARE(frame.grd数据->columnWidth(1), 80); // short texts keep their width
    }

    // GIVEN two lists of the same rows WHEN one deletes a row THEN deleting it again in
    // the other says it is gone, lists again and reports no success.
    void secondDeleteOfAVanishedRow()
    {
        testlib::TestDatabase db;
        addEmployees(db, 3);
        testlib::MessageRecorder messages;
        TTestEmployeeFrame first, second;
        first.Employees->QueryAll();
        second.Employees->QueryAll();
        first.grd数据->selectRow(1);
        second.grd数据->selectRow(1);
        messages.answers << true << true;
        first.btn删除->click();
        QCOMPARE(messages.notices, QStringList{u"删除数据完成!"_s});
        QCOMPARE(second.grd数据->model()->rowCount(), 3); // the other list has not looked yet
        messages.Clear();
        second.btn删除->click();
        QCOMPARE(messages.Texts(), (QStringList{u"确定删除记录 2 ？"_s, u"该记录已不存在，列表已刷新。"_s}));
        QCOMPARE(messages.messages.last().kind, vesk::MessageKind::Error);
        QVERIFY(messages.notices.isEmpty());
        QCOMPARE(testlib::ColumnTexts(second.grd数据->model(), 0), (QStringList{u"员工1"_s, u"员工3"_s}));
        QCOMPARE(db.Count(u"员工信息"_s), 2);
    }

    void deleteRemovesTheRowAfterAsking_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void deleteRemovesTheRowAfterAsking()
    {
        QFETCH(bool, answer);
        testlib::TestDatabase db;
        addEmployees(db, 2);
        testlib::MessageRecorder messages;
        messages.answers.enqueue(answer);
        TTestEmployeeFrame frame;
        frame.Employees->QueryAll();
        frame.btn删除->click();
        QCOMPARE(frame.deletes, 1);
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Ask);
        QCOMPARE(db.Count(u"员工信息"_s), answer ? 1 : 2);
        QCOMPARE(messages.Texts().size(), 1); // the question, no box after it
        QCOMPARE(messages.notices, answer ? QStringList{u"删除数据完成!"_s} : QStringList());
        QCOMPARE(frame.grd数据->model()->rowCount(), answer ? 1 : 2);
    }

    void closeReleasesTheFrameLaterAndClearsTheHostSlot()
    {
        testlib::TestDatabase db;
        QWidget host;
        auto* frame = new TTestEmployeeFrame(&host);
        QPointer<TTestEmployeeFrame> alive(frame);
        QPointer<TTestEmployeeModule> module(frame->Employees);
        TShowDataFrame* slot = frame;
        frame->HostSlot = &slot;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTest::mouseClick(frame->btn关闭, Qt::LeftButton);
        QVERIFY(alive); // still there while its click is handled
        QCOMPARE(slot, frame);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QVERIFY(!module); // the frame's own data module goes with it
        QVERIFY(!slot);
    }

    void hostSlotIsLeftAloneWhenItNamesAnotherFrame()
    {
        testlib::TestDatabase db;
        auto* first = new TTestEmployeeFrame;
        TTestEmployeeFrame second;
        TShowDataFrame* slot = &second;
        first->HostSlot = &slot;
        delete first;
        QCOMPARE(slot, &second);
        delete new TTestEmployeeFrame; // no slot at all
    }

    void refusedRightsChangeNothing_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("add") << int(TRight::Add) << u"btn添加"_s << u"没有添加数据的权限!"_s;
        QTest::newRow("edit") << int(TRight::Edit) << u"btn修改"_s << u"没有修改数据的权限!"_s;
        QTest::newRow("delete") << int(TRight::Delete) << u"btn删除"_s << u"没有删除数据的权限!"_s;
    }

    void refusedRightsChangeNothing()
    {
        QFETCH(int, right);
        QFETCH(QString, button);
        QFETCH(QString, message);
        testlib::TestDatabase db;
        addEmployees(db, 2);
        testlib::MessageRecorder messages;
        messages.answers.enqueue(true);
        TRightsOverride rights([right](TRight r) { return int(r) != right; });
        TTestEmployeeFrame frame;
        frame.Employees->QueryAll();
        frame.findChild<QToolButton*>(button)->click();

        QCOMPARE(messages.Texts(), QStringList{message});
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Info);
        QCOMPARE(messages.messages.first().owner, &frame);
        QVERIFY(frame.opened.isEmpty());
        QCOMPARE(frame.deletes, 0);
        QCOMPARE(db.Count(u"员工信息"_s), 2);

        // The other actions are not affected.
        messages.Clear();
        for (const QString& other : {u"btn添加"_s, u"btn修改"_s})
            if (other != button)
                frame.findChild<QToolButton*>(other)->click();
        QCOMPARE(frame.opened.size(), button == u"btn删除"_s ? 2 : 1);
    }

    void doubleClickNeedsTheEditRightToo()
    {
        testlib::TestDatabase db;
        addEmployees(db, 1);
        testlib::MessageRecorder messages;
        TRightsOverride rights([](TRight r) { return r != TRight::Edit; });
        TTestEmployeeFrame frame;
        frame.resize(600, 400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.Employees->QueryAll();
        const QRect row = frame.grd数据->visualRect(frame.grd数据->model()->index(0, 0));
        QTest::mouseDClick(frame.grd数据->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(messages.Texts(), QStringList{u"没有修改数据的权限!"_s});
        QVERIFY(frame.opened.isEmpty());
    }

    void errorsOfAnEditorAreShownAndTheProgramGoesOn()
    {
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        struct Failing : TTestEmployeeFrame
        {
            void OpenEditor(TEditMode) override { throw vesk::Exception(u"打不开"_s); }
        } frame;
        frame.btn添加->click();
        QCOMPARE(messages.Texts(), QStringList{u"打不开"_s});
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Error);
    }

    void printingAnEmptyListSaysSo_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("打印") << u"btn打印"_s;
        QTest::newRow("导出PDF") << u"btn导出PDF"_s;
    }

    void printingAnEmptyListSaysSo()
    {
        QFETCH(QString, button);
        testlib::TestDatabase db;
        TTestEmployeeFrame frame;
        testlib::MessageRecorder messages;
        testlib::SaveNameAnswer answer{QString()};
        frame.Employees->QueryAll();
        QVERIFY(!testlib::OpensModal([&] { frame.findChild<QToolButton*>(button)->click(); }));
        QCOMPARE(messages.Texts(), QStringList{u"没有数据"_s});
        QCOMPARE(messages.messages.first().owner, &frame);
        QCOMPARE(answer.asked, 0);
    }

    // GIVEN a sorted list WHEN 导出PDF THEN the documents folder is suggested under the
    // view's name, and the file holds the title, the shown columns and the rows in the
    // grid's order, and is opened.
    void pdfHoldsTheListAsShownAndOpens()
    {
        testlib::TestDatabase db;
        addEmployees(db, 3);
        TTestEmployeeFrame frame;
        frame.Employees->QueryAll();
        frame.grd数据->sortByColumn(0, Qt::DescendingOrder);
        frame.grd数据->horizontalHeader()->setSectionHidden(2, true);
        QTemporaryDir dir;
        testlib::SaveNameAnswer answer(dir.filePath(u"名单"_s));
        testlib::LaunchRecorder launches;
        testlib::MessageRecorder messages;
        frame.btn导出PDF->click();

        QCOMPARE(answer.asked, 1);
        QCOMPARE(QFileInfo(answer.suggested).fileName(), u"员工信息.pdf"_s);
        QCOMPARE(QFileInfo(answer.suggested).absolutePath(),
                 QFileInfo(vesk::SaveFolderPath(vesk::SaveFolder::Documents)).absoluteFilePath());
        const QString path = dir.filePath(u"名单.pdf"_s);
        QCOMPARE(launches.launches.size(), 1);
        QCOMPARE(launches.launches.first().file, path);
        QVERIFY(messages.messages.isEmpty());
        const QString text = testlib::PdfText(path);
        QVERIFY(text.contains(u"员工信息"_s));
        QVERIFY(text.contains(u"姓名"_s) && text.contains(u"性别"_s));
        QVERIFY(!text.contains(u"电话"_s));
        QVERIFY(!text.contains(u"期间"_s));
        QVERIFY(text.indexOf(u"员工3"_s) < text.indexOf(u"员工2"_s));
        QVERIFY(text.indexOf(u"员工2"_s) < text.indexOf(u"员工1"_s));
        QVERIFY(text.contains(u"第 1 页 共 1 页"_s));
    }

    void pdfThatCannotBeWrittenSaysSo()
    {
        testlib::TestDatabase db;
        addEmployees(db, 1);
        TTestEmployeeFrame frame;
        frame.Employees->QueryAll();
        QTemporaryDir dir;
        testlib::SaveNameAnswer answer(dir.filePath(u"gone/名单.pdf"_s));
        testlib::LaunchRecorder launches;
        testlib::MessageRecorder messages;
        frame.btn导出PDF->click();
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Error);
        QVERIFY(messages.Last().startsWith(u"无法写入文件"_s));
        QVERIFY(launches.launches.isEmpty());
    }

    // 打印 opens the preview, owned by the frame, over the listed rows.
    void printOpensThePreview()
    {
        testlib::TestDatabase db;
        addEmployees(db, 2);
        TTestEmployeeFrame frame;
        frame.Employees->QueryAll();
        QWidget* owner = nullptr;
        int pages = -1;
        testlib::OnNextModal([&](QWidget* modal) {
            if (qobject_cast<QPrintPreviewDialog*>(modal)) {
                owner = modal->parentWidget();
                if (auto* preview = modal->findChild<QPrintPreviewWidget*>())
                    pages = preview->pageCount();
            }
            modal->close();
        });
        frame.btn打印->click();
        QCOMPARE(owner, &frame);
        QCOMPARE(pages, 1);
    }
};

VUZUR_TEST_MAIN(TestShowDataFrame)
#include "tst_showdatafam.moc"
