#include "tests/testlib/Testlib.h"
#include "tests/ui/Testviews.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

class TestEditDataForm : public QObject
{
    Q_OBJECT

    QString nameOf(int key, const testlib::TestDatabase& db)
    {
        return db.Scalar(u"SELECT \"姓名\" FROM \"员工信息\" WHERE \"索引\" = %1"_s.arg(key)).toString();
    }

    void addEmployees(const testlib::TestDatabase& db)
    {
        db.Exec(
            u"INSERT INTO \"员工信息\" (\"索引\", \"姓名\", \"性别\", \"电话\") VALUES (1, '张三', '男', '111')"_s);
        db.Exec(
            u"INSERT INTO \"员工信息\" (\"索引\", \"姓名\", \"性别\", \"电话\") VALUES (2, '李四', '女', '222')"_s);
    }

private slots:
    void baseLooksAsTheDialogsExpect()
    {
        TTestEmployeeDialog dialog;
        auto* ok = dialog.findChild<QPushButton*>(u"btn确定"_s);
        auto* cancel = dialog.findChild<QPushButton*>(u"btn取消"_s);
        QVERIFY(ok && cancel);
        QCOMPARE(ok->text(), u"确定"_s);
        QCOMPARE(cancel->text(), u"取消"_s);
        QCOMPARE(ok->nextInFocusChain(), cancel);
        QCOMPARE(dialog.font().pixelSize(), 15);
        QCOMPARE(dialog.EditMode, TEditMode::Add);
        QVERIFY(!dialog.Module);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    }

    void addWritesTheRowAndCloses()
    {
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        TTestEmployeeModule employees;
        TTestEmployeeDialog dialog;
        dialog.SetModule(&employees);
        dialog.Prepare(TEditMode::Add);
        QCOMPARE(dialog.EditMode, TEditMode::Add);
        QCOMPARE(dialog.edt性别->text(), u"男"_s);
        dialog.show();
        dialog.edt姓名->setText(u"王五"_s);
        dialog.edt电话->setText(u"333"_s);
        QTest::mouseClick(dialog.btn确定, Qt::LeftButton);

        QCOMPARE(messages.notices, QStringList{u"添加数据完成!"_s});

        QVERIFY(messages.messages.isEmpty()); // a notice, no box to click
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(db.Count(u"员工信息"_s), 1);
        QCOMPARE(db.Scalar(u"SELECT \"姓名\" || '/' || \"性别\" || '/' || \"电话\" FROM \"员工信息\""_s)
                     .toString(),
                 u"王五/男/333"_s);
    }

    // GIVEN an add dialog WHEN a check fails THEN the input stays and nothing is
    // written; WHEN corrected THEN every setter runs again and one row is written.
    void failingCheckKeepsInputAndRetryWritesOnce()
    {
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        TTestEmployeeModule employees;
        TTestEmployeeDialog dialog;
        dialog.SetModule(&employees);
        dialog.Prepare(TEditMode::Add);
        dialog.show();
        dialog.edt电话->setText(u"555"_s);
        dialog.btn确定->click();

        QCOMPARE(messages.Texts(), QStringList{u"姓名必须填写"_s});
        QCOMPARE(messages.messages.first().owner, &dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.edt电话->text(), u"555"_s);
        QCOMPARE(dialog.edt性别->text(), u"男"_s);
        QCOMPARE(db.Count(u"员工信息"_s), 0);

        messages.Clear();
        dialog.edt姓名->setText(u"赵六"_s);
        dialog.btn确定->click();
        QCOMPARE(dialog.writes, 2);
        QCOMPARE(messages.notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(db.Count(u"员工信息"_s), 1);
        QCOMPARE(db.Scalar(u"SELECT \"电话\" FROM \"员工信息\" WHERE \"姓名\" = '赵六'"_s).toString(),
                 u"555"_s);
    }

    void otherFailureIsAnUnknownDataError()
    {
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        TTestEmployeeModule employees;
        TTestEmployeeDialog dialog;
        dialog.SetModule(&employees);
        dialog.Prepare(TEditMode::Add);
        dialog.show();
        dialog.edt姓名->setText(u"!"_s);
        dialog.btn确定->click();
        QCOMPARE(testlib::Headlines(messages.Texts()), QStringList{u"未知的数据异常!"_s});
        QVERIFY2(testlib::Cause(messages.Last()).contains(u"not a message-carrying error"_s),
                 qPrintable(messages.Last()));
        QVERIFY(dialog.isVisible());
        QCOMPARE(db.Count(u"员工信息"_s), 0);
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("取消") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("Escape") << 2;
    }

    void cancelWritesNothing()
    {
        QFETCH(int, way);
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        TTestEmployeeModule employees;
        TTestEmployeeDialog dialog;
        dialog.SetModule(&employees);
        dialog.Prepare(TEditMode::Add);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.btn确定->click(); // a failed attempt first: 性别 is already in the gateway
        QCOMPARE(messages.Texts(), QStringList{u"姓名必须填写"_s});
        dialog.edt姓名->setText(u"钱七"_s);
        if (way == 0)
            dialog.btn取消->click();
        else if (way == 1)
            dialog.close();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(db.Count(u"员工信息"_s), 0);
    }

    // A database refusal used to close the dialog and lose the input.
    void refusedInsertKeepsInputAndRetrySaves()
    {
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        TTestEmployeeModule employees;
        TTestEmployeeDialog dialog;
        dialog.SetModule(&employees);
        dialog.Prepare(TEditMode::Add);
        dialog.show();
        dialog.edt姓名->setText(u"孙八"_s);
        dialog.edt性别->setText(u"男性的"_s); // longer than the column
        dialog.btn确定->click();

        QCOMPARE(testlib::Headlines(messages.Texts()), QStringList{u"添加数据出错!"_s});
        QVERIFY2(!testlib::Cause(messages.Last()).isEmpty(), qPrintable(messages.Last()));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.edt姓名->text(), u"孙八"_s);
        QCOMPARE(dialog.edt性别->text(), u"男性的"_s);
        QCOMPARE(db.Count(u"员工信息"_s), 0);

        messages.Clear();
        dialog.edt性别->setText(u"男"_s);
        dialog.btn确定->click();
        QCOMPARE(messages.notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(db.Count(u"员工信息"_s), 1);
    }

    void modifyUpdatesTheCurrentRowOnly()
    {
        testlib::TestDatabase db;
        addEmployees(db);
        testlib::MessageRecorder messages;
        TTestEmployeeModule employees;
        employees.QueryAll();
        employees.ds数据->SetRecNo(2);
        TTestEmployeeDialog dialog;
        dialog.SetModule(&employees);
        dialog.Prepare(TEditMode::Modify);
        QCOMPARE(dialog.EditMode, TEditMode::Modify);
        QVERIFY(dialog.RecordRead());
        QCOMPARE(dialog.edt姓名->text(), u"李四"_s);
        QCOMPARE(dialog.edt电话->text(), u"222"_s);
        dialog.show();
        dialog.edt电话->setText(u"2222"_s);
        dialog.btn确定->click();

        QCOMPARE(messages.notices, QStringList{u"更新数据完成!"_s});

        QVERIFY(messages.messages.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(db.Scalar(u"SELECT \"电话\" FROM \"员工信息\" WHERE \"索引\" = 2"_s).toString(), u"2222"_s);
        QCOMPARE(db.Scalar(u"SELECT \"电话\" FROM \"员工信息\" WHERE \"索引\" = 1"_s).toString(), u"111"_s);
    }

    void refusedUpdateKeepsInputAndRetrySaves()
    {
        testlib::TestDatabase db;
        addEmployees(db);
        testlib::MessageRecorder messages;
        TTestEmployeeModule employees;
        employees.QueryAll();
        TTestEmployeeDialog dialog;
        dialog.SetModule(&employees);
        dialog.Prepare(TEditMode::Modify);
        dialog.show();
        dialog.edt姓名->setText(u"张三丰"_s);
        dialog.edt性别->setText(u"男性的"_s);
        dialog.btn确定->click();
        QCOMPARE(testlib::Headlines(messages.Texts()), QStringList{u"更新数据出错!"_s});
        QVERIFY2(!testlib::Cause(messages.Last()).isEmpty(), qPrintable(messages.Last()));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.edt姓名->text(), u"张三丰"_s);
        QCOMPARE(nameOf(1, db), u"张三"_s);

        messages.Clear();
        dialog.edt性别->setText(u"男"_s);
        dialog.btn确定->click();
        QCOMPARE(messages.notices, QStringList{u"更新数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(nameOf(1, db), u"张三丰"_s);
    }

    // GIVEN the gateway still holds the key of a row read earlier WHEN a modify
    // dialog cannot re-read its row THEN 确定 refuses and that other row is untouched.
    void modifyWithoutReadRowSendsNoUpdate()
    {
        testlib::TestDatabase db;
        addEmployees(db);
        testlib::MessageRecorder messages;
        TTestEmployeeModule employees;
        employees.QueryAll();
        {
            TTestEmployeeDialog earlier;
            earlier.SetModule(&employees);
            earlier.Prepare(TEditMode::Modify); // reads row 1 into the gateway, then is cancelled
        }
        employees.ds数据->Close();

        TTestEmployeeDialog dialog;
        dialog.SetModule(&employees);
        dialog.Prepare(TEditMode::Modify);
        QCOMPARE(testlib::Headlines(messages.Texts()), QStringList{u"读取数据出错!"_s});
        QCOMPARE(dialog.EditMode, TEditMode::Modify);
        QVERIFY(!dialog.RecordRead());
        QVERIFY(dialog.edt姓名->text().isEmpty()); // the controls keep their initial values
        dialog.show();
        dialog.edt姓名->setText(u"改错了"_s);
        dialog.edt性别->setText(u"女"_s);
        messages.Clear();
        dialog.btn确定->click();

        QCOMPARE(testlib::Headlines(messages.Texts()), QStringList{u"读取数据出错!"_s});
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.edt姓名->text(), u"改错了"_s);
        QVERIFY(!dialog.PostUpdate());
        QCOMPARE(nameOf(1, db), u"张三"_s);
        QCOMPARE(nameOf(2, db), u"李四"_s);
        QCOMPARE(db.Scalar(u"SELECT \"性别\" FROM \"员工信息\" WHERE \"索引\" = 1"_s).toString(), u"男"_s);
    }

    // GIVEN a modify dialog WHEN another statement deleted its row meanwhile THEN 确定
    // says so, the list runs again without it, nothing is written and the dialog closes.
    void changeOfADeletedRowIsNoSuccess()
    {
        testlib::TestDatabase db;
        addEmployees(db);
        testlib::MessageRecorder messages;
        TTestEmployeeModule employees;
        employees.QueryAll();
        TTestEmployeeDialog dialog;
        dialog.SetModule(&employees);
        dialog.Prepare(TEditMode::Modify);
        dialog.show();
        dialog.edt姓名->setText(u"张三丰"_s);
        db.Exec(u"DELETE FROM \"员工信息\" WHERE \"索引\" = 1"_s);
        dialog.btn确定->click();

        QCOMPARE(messages.Texts(), QStringList{u"该记录已不存在，列表已刷新。"_s});
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Error);
        QVERIFY(messages.notices.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(employees.ds数据->RecordCount(), 1);
        QCOMPARE(employees.ds数据->FieldText(u"姓名"_s), u"李四"_s);
        QCOMPARE(db.Count(u"员工信息"_s), 1);
    }

    void postOperationsReportTheirOutcome()
    {
        testlib::TestDatabase db;
        addEmployees(db);
        testlib::MessageRecorder messages;
        TTestEmployeeModule employees;
        employees.QueryAll();
        TTestEmployeeDialog dialog;
        dialog.SetModule(&employees);
        QVERIFY(dialog.ReadRecord());
        QVERIFY(dialog.PostUpdate()); // nothing changed: no statement, still a success
        employees.vesksql数据->SetFieldData(u"性别"_s, u"太长的值"_s);
        QVERIFY(!dialog.PostInsert());
        QCOMPARE(messages.notices, QStringList{u"更新数据完成!"_s});
        QCOMPARE(testlib::Headlines(messages.Texts()), QStringList{u"添加数据出错!"_s});
        QVERIFY2(!testlib::Cause(messages.Last()).isEmpty(), qPrintable(messages.Last()));
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Error);
        QCOMPARE(db.Count(u"员工信息"_s), 2);
    }

    void otherModeWritesButSavesNothing()
    {
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        TTestEmployeeModule employees;
        TTestEmployeeDialog dialog;
        dialog.SetModule(&employees);
        dialog.Prepare(static_cast<TEditMode>(2));
        QCOMPARE(dialog.EditMode, static_cast<TEditMode>(2));
        dialog.show();
        dialog.edt姓名->setText(u"周九"_s);
        dialog.btn确定->click();
        QCOMPARE(dialog.writes, 1);
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(db.Count(u"员工信息"_s), 0);
    }
};

VUZUR_TEST_MAIN(TestEditDataForm)
#include "tst_editdatafrm.moc"
