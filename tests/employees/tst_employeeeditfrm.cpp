#include "employees/Employeedm.h"
#include "employees/Employeeeditfrm.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Vesksqlmake.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

const QString kLengthText = u"个字符\n中文2，英文1"_s;

} // namespace

class TestEmployeeEditForm : public QObject
{
    Q_OBJECT

private slots:
    void looksAsDesigned()
    {
        T员工信息编辑窗口 dialog;
        QCOMPARE(dialog.windowTitle(), u"员工信息编辑"_s);
        QCOMPARE(dialog.EditMode, TEditMode::Add);
        QVERIFY(!dialog.Module && !dialog.EmployeeModule);
        QVERIFY(!dialog.cbb性别->isEditable());
        QCOMPARE(dialog.cbb性别->count(), 2);
        QCOMPARE(dialog.cbb性别->itemText(0), u"男"_s);
        QCOMPARE(dialog.cbb性别->itemText(1), u"女"_s);
        QCOMPARE(dialog.cbb性别->currentIndex(), 0);
        const QList<QPair<QString, QWidget*>> labels = {{u"姓名"_s, dialog.edt姓名},
                                                        {u"性别"_s, dialog.cbb性别},
                                                        {u"电话"_s, dialog.edt电话},
                                                        {u"住址"_s, dialog.edt住址},
                                                        {u"备注"_s, dialog.edt备注}};
        for (const auto& [text, control] : labels) {
            auto* label = dialog.findChild<QLabel*>(u"lbl"_s + text);
            QVERIFY2(label, qPrintable(text));
            QCOMPARE(label->text(), text);
            QCOMPARE(label->buddy(), control);
        }
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.edt姓名);
        QWidget* expected[] = {dialog.cbb性别, dialog.edt电话, dialog.edt住址,
                               dialog.edt备注, dialog.btn确定, dialog.btn取消};
        QWidget* w = dialog.edt姓名;
        for (QWidget* next : expected) {
            w = w->nextInFocusChain();
            while (w->focusPolicy() == Qt::NoFocus)
                w = w->nextInFocusChain();
            QCOMPARE(w, next);
        }
    }

    void prepareSetsTheCaptionAndMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("filled");
        QTest::newRow("add") << 0 << u"添加员工信息"_s << false;
        QTest::newRow("change") << 1 << u"修改员工信息"_s << true;
        QTest::newRow("other") << 2 << u"员工信息编辑"_s << false;
    }

    void prepareSetsTheCaptionAndMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(bool, filled);
        testlib::TestDatabase db;
        db.Exec(u"INSERT INTO \"员工信息\" VALUES (1, '周八', '女', '123', '台州', '司机')"_s);
        testlib::MessageRecorder messages;
        T员工模块 employees;
        employees.Query姓名(QString());
        T员工信息编辑窗口 dialog;
        dialog.SetModule(&employees);
        QCOMPARE(dialog.Module, &employees);
        QCOMPARE(dialog.EmployeeModule, &employees);
        dialog.Prepare(TEditMode(mode));
        QCOMPARE(dialog.windowTitle(), caption);
        QCOMPARE(dialog.EditMode, TEditMode(mode));
        QCOMPARE(dialog.edt姓名->text(), filled ? u"周八"_s : QString());
        QCOMPARE(dialog.cbb性别->currentText(), filled ? u"女"_s : u"男"_s);
        QCOMPARE(dialog.edt电话->text(), filled ? u"123"_s : QString());
        QCOMPARE(dialog.edt住址->text(), filled ? u"台州"_s : QString());
        QCOMPARE(dialog.edt备注->text(), filled ? u"司机"_s : QString());
        QVERIFY(messages.messages.isEmpty());
    }

    void readingRuleOfTheSex_data()
    {
        QTest::addColumn<QString>("stored"); // an SQL value
        QTest::addColumn<QString>("shown");
        QTest::newRow("男") << u"'男'"_s << u"男"_s;
        QTest::newRow("女") << u"'女'"_s << u"女"_s;
        QTest::newRow("empty") << u"''"_s << u"女"_s;
        QTest::newRow("NULL") << u"NULL"_s << u"女"_s;
        QTest::newRow("unexpected") << u"'M'"_s << u"女"_s;
        QTest::newRow("男 with a blank") << u"'男 '"_s << u"女"_s;
    }

    // What the dialog shows is what it saves.
    void readingRuleOfTheSex()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        testlib::TestDatabase db;
        db.Exec(
            u"INSERT INTO \"员工信息\" (\"索引\", \"姓名\", \"性别\") VALUES (1, '吴九', %1)"_s.arg(stored));
        testlib::MessageRecorder messages;
        T员工模块 employees;
        employees.Query姓名(QString());
        T员工信息编辑窗口 dialog;
        dialog.SetModule(&employees);
        dialog.Prepare(TEditMode::Modify);
        QCOMPARE(dialog.cbb性别->currentText(), shown);
        dialog.show();
        dialog.btn确定->click();
        QCOMPARE(messages.notices, QStringList{u"更新数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(db.Scalar(u"SELECT \"性别\" FROM \"员工信息\""_s).toString(), shown);
    }

    void checkMessagesKeepTheDialogOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("message");
        const QString ok = u"甲"_s;
        QTest::newRow("name missing")
            << QString() << QString() << QString() << QString() << u"姓名必须填写"_s;
        QTest::newRow("name of 33 Chinese characters")
            << testlib::Chinese(33) << QString() << QString() << QString() << u"姓名超过64"_s + kLengthText;
        QTest::newRow("telephone of 33 letters")
            << ok << testlib::Ascii(33) << QString() << QString() << u"电话超过32"_s + kLengthText;
        QTest::newRow("address says 地址")
            << ok << QString() << testlib::Chinese(33) << QString() << u"地址超过64"_s + kLengthText;
        QTest::newRow("remark of 65 letters")
            << ok << QString() << QString() << testlib::Ascii(65) << u"备注超过64"_s + kLengthText;
        QTest::newRow("name before the rest") << QString() << testlib::Ascii(33) << testlib::Ascii(65)
                                              << testlib::Ascii(65) << u"姓名必须填写"_s;
        QTest::newRow("telephone before address") << ok << testlib::Ascii(33) << testlib::Ascii(65)
                                                  << testlib::Ascii(65) << u"电话超过32"_s + kLengthText;
        QTest::newRow("address before remark")
            << ok << QString() << testlib::Ascii(65) << testlib::Ascii(65) << u"地址超过64"_s + kLengthText;
    }

    void checkMessagesKeepTheDialogOpen()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, address);
        QFETCH(QString, remark);
        QFETCH(QString, message);
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        T员工模块 employees;
        T员工信息编辑窗口 dialog;
        dialog.SetModule(&employees);
        dialog.Prepare(TEditMode::Add);
        dialog.show();
        dialog.edt姓名->setText(name);
        dialog.edt电话->setText(phone);
        dialog.edt住址->setText(address);
        dialog.edt备注->setText(remark);
        dialog.cbb性别->setCurrentIndex(1);
        QTest::mouseClick(dialog.btn确定, Qt::LeftButton);
        QCOMPARE(messages.Texts(), QStringList{message});
        QCOMPARE(messages.messages.first().owner, &dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.edt姓名->text(), name);
        QCOMPARE(dialog.edt住址->text(), address);
        QCOMPARE(dialog.cbb性别->currentText(), u"女"_s);
        QCOMPARE(db.Count(u"员工信息"_s), 0);

        messages.Clear();
        dialog.edt姓名->setText(testlib::Chinese(32));
        dialog.edt电话->setText(testlib::Chinese(16));
        dialog.edt住址->setText(testlib::Ascii(64));
        dialog.edt备注->setText(testlib::Chinese(32));
        QTest::mouseClick(dialog.btn确定, Qt::LeftButton);
        QCOMPARE(messages.notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(db.Count(u"员工信息"_s), 1);
        QCOMPARE(db.Scalar(u"SELECT \"性别\" || '/' || \"住址\" FROM \"员工信息\""_s).toString(),
                 u"女/"_s + testlib::Ascii(64));
    }
};

VUZUR_TEST_MAIN(TestEmployeeEditForm)
#include "tst_employeeeditfrm.moc"
