#include "tests/testlib/Testlib.h"
#include "tests/ui/Testviews.h"
#include "ui/Accessrights.h"
#include <QPushButton>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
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

private slots:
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

    void toolbarHasFiveButtonsInOrder()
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
        const QList<Expected> expected = {{u"btn添加"_s, u"添加(&A)"_s},
                                          {u"btn删除"_s, u"删除(&D)"_s},
                                          {u"btn修改"_s, u"修改(&E)"_s},
                                          {u"btn导出"_s, u"导出(&F)"_s},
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
        // Pictures 0, 1, 2, 9, 3 of the toolbar lists.
        const int pictures[] = {0, 1, 2, 9, 3};
        for (int i = 0; i < 5; ++i) {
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

    // The whole path through a real modal dialog: the new row reaches the table, the
    // grid shows it only after the next query.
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
        QCOMPARE(messages.Texts(), QStringList{u"添加数据完成!"_s});
        QCOMPARE(db.Count(u"员工信息"_s), 2);
        QCOMPARE(frame.grd数据->model()->rowCount(), 1);
        frame.Employees->QueryAll();
        QCOMPARE(frame.grd数据->model()->rowCount(), 2);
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
        if (answer)
            QCOMPARE(messages.Last(), u"删除数据完成!"_s);
        QCOMPARE(frame.grd数据->model()->rowCount(), 2); // until the next query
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
            void OpenEditor(int) override { throw vesk::Exception(u"打不开"_s); }
        } frame;
        frame.btn添加->click();
        QCOMPARE(messages.Texts(), QStringList{u"打不开"_s});
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Error);
    }
};

VUZUR_TEST_MAIN(TestShowDataFrame)
#include "tst_showdatafam.moc"
