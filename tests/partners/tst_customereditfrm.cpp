#include "partners/Customerdm.h"
#include "partners/Customereditfrm.h"
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

const QString kLengthText = u"个字符\n中文2，英文1"_s;

QString totalsOf(const testlib::TestDatabase& db, int key)
{
    return db
        .Scalar(u"SELECT COALESCE(\"收入累计\" || '', 'NULL') || '/' || COALESCE(\"支出累计\" || '', 'NULL') "
                u"|| '/' "
                "|| COALESCE(\"收支累计\" || '', 'NULL') || '/' || COALESCE(\"帐目累计\" || '', 'NULL') "
                "FROM \"往来单位\" WHERE \"索引\" = %1"_s.arg(key))
        .toString();
}

} // namespace

class TestCustomerEditForm : public QObject
{
    Q_OBJECT

private slots:
    void looksAsDesigned()
    {
        T往来单位编辑窗口 dialog;
        QCOMPARE(dialog.windowTitle(), u"往来单位编辑"_s);
        QCOMPARE(dialog.EditMode, TEditMode::Add);
        QVERIFY(!dialog.Module && !dialog.PartnerModule);
        const QList<QPair<QString, QString>> captions = {
            {u"lbl单位名称"_s, u"单位名称："_s},     {u"lbl联系电话"_s, u"联系电话："_s},
            {u"lbl地址"_s, u"地    址："_s},         {u"lbl备注"_s, u"备    注："_s},
            {u"lbl收入累计标题"_s, u"收入累计："_s}, {u"lbl支出累计标题"_s, u"支出累计："_s},
            {u"lbl收支累计标题"_s, u"收支累计："_s}, {u"lbl帐目累计标题"_s, u"帐目累计："_s}};
        for (const auto& [name, text] : captions) {
            auto* label = dialog.findChild<QLabel*>(name);
            QVERIFY2(label, qPrintable(name));
            QCOMPARE(label->text(), text);
        }
        // The totals are labels, empty until a partner is loaded, each beside its caption.
        for (QLabel* total :
             {dialog.lbl收入累计, dialog.lbl支出累计, dialog.lbl收支累计, dialog.lbl帐目累计}) {
            QVERIFY(total->text().isEmpty());
            QCOMPARE(total, dialog.findChild<QLabel*>(total->objectName()));
        }
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* caption = dialog.findChild<QLabel*>(u"lbl收入累计标题"_s);
        QCOMPARE(dialog.lbl收入累计->mapTo(&dialog, QPoint()).y(), caption->mapTo(&dialog, QPoint()).y());
        QVERIFY(dialog.lbl收入累计->mapTo(&dialog, QPoint()).x() > caption->mapTo(&dialog, QPoint()).x());
        // Typing starts in the name; Tab runs down the edits to the buttons.
        QCOMPARE(QApplication::focusWidget(), dialog.edt单位名称);
        QWidget* expected[] = {dialog.edt联系电话, dialog.edt地址, dialog.edt备注, dialog.btn确定,
                               dialog.btn取消};
        QWidget* w = dialog.edt单位名称;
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
        QTest::newRow("add") << 0 << u"添加往来单位"_s << false;
        QTest::newRow("change") << 1 << u"修改往来单位"_s << true;
        QTest::newRow("other") << 2 << u"往来单位编辑"_s << false;
    }

    void prepareSetsTheCaptionAndMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(bool, filled);
        testlib::TestDatabase db;
        // The stored totals are not what the dialog shows: the journal's four entries are.
        db.Exec(u"INSERT INTO \"往来单位\" VALUES (1, '甲公司', 99, 99, 99, 99, '电话', '地址', '备注')"_s);
        for (const char* amounts : {"12.5, NULL", "NULL, 3", "NULL, NULL", "0, 0"})
            db.Exec(u"INSERT INTO \"资金流水账\" (\"收入\", \"支出\", \"往来单位索引\") VALUES (%1, 1)"_s.arg(
                QLatin1String(amounts)));
        testlib::MessageRecorder messages;
        T往来单位模块 partners;
        partners.Query单位名称(QString());
        T往来单位编辑窗口 dialog;
        dialog.SetModule(&partners);
        QCOMPARE(dialog.Module, &partners);
        QCOMPARE(dialog.PartnerModule, &partners);
        dialog.Prepare(TEditMode(mode));
        QCOMPARE(dialog.windowTitle(), caption);
        QCOMPARE(dialog.EditMode, TEditMode(mode));
        QCOMPARE(dialog.edt单位名称->text(), filled ? u"甲公司"_s : QString());
        QCOMPARE(dialog.edt联系电话->text(), filled ? u"电话"_s : QString());
        QCOMPARE(dialog.edt地址->text(), filled ? u"地址"_s : QString());
        QCOMPARE(dialog.edt备注->text(), filled ? u"备注"_s : QString());
        QCOMPARE(dialog.lbl收入累计->text(), filled ? u"12.50"_s : QString());
        QCOMPARE(dialog.lbl支出累计->text(), filled ? u"3.00"_s : QString());
        QCOMPARE(dialog.lbl收支累计->text(), filled ? u"9.50"_s : QString());
        QCOMPARE(dialog.lbl帐目累计->text(), filled ? u"4"_s : QString());
        QVERIFY(messages.messages.isEmpty());
    }

    // The partner lookup shows the dialog without Prepare: it keeps its caption and adds.
    void withoutPrepareItAddsAPartner()
    {
        testlib::TestDatabase db;
        db.Exec(u"INSERT INTO \"往来单位\" VALUES (7, '旧公司', 50, 60, -10, 3, '', '', '')"_s);
        testlib::MessageRecorder messages;
        T往来单位模块 partners;
        partners.Query单位名称(QString()); // a current row with non-zero totals
        T往来单位编辑窗口 dialog;
        dialog.SetModule(&partners);
        QString caption;
        testlib::OnNextModal([&](QWidget*) {
            caption = dialog.windowTitle();
            dialog.edt单位名称->setText(u"快速添加公司"_s);
            dialog.btn确定->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(caption, u"往来单位编辑"_s);
        QCOMPARE(messages.notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(db.Count(u"往来单位"_s), 2);
        const int key =
            db.Scalar(u"SELECT \"索引\" FROM \"往来单位\" WHERE \"单位名称\" = '快速添加公司'"_s).toInt();
        QVERIFY(key != 7);
        QCOMPARE(totalsOf(db, key), u"0.00/0.00/0.00/0"_s);
        QCOMPARE(totalsOf(db, 7), u"50.00/60.00/-10.00/3"_s);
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
            << QString() << QString() << QString() << QString() << u"单位名称必须填写"_s;
        QTest::newRow("a blank is a name")
            << u" "_s << testlib::Ascii(33) << QString() << QString() << u"联系电话超过32"_s + kLengthText;
        QTest::newRow("name of 33 Chinese characters") << testlib::Chinese(33) << QString() << QString()
                                                       << QString() << u"单位名称超过64"_s + kLengthText;
        QTest::newRow("telephone of 17 Chinese characters")
            << ok << testlib::Chinese(17) << QString() << QString() << u"联系电话超过32"_s + kLengthText;
        QTest::newRow("address of 65 letters")
            << ok << QString() << testlib::Ascii(65) << QString() << u"地址超过64"_s + kLengthText;
        QTest::newRow("remark of 33 Chinese characters")
            << ok << QString() << QString() << testlib::Chinese(33) << u"备注超过64"_s + kLengthText;
        QTest::newRow("the first failing field speaks")
            << QString() << testlib::Ascii(33) << testlib::Ascii(65) << testlib::Ascii(65)
            << u"单位名称必须填写"_s;
        QTest::newRow("telephone before address") << ok << testlib::Ascii(33) << testlib::Ascii(65)
                                                  << testlib::Ascii(65) << u"联系电话超过32"_s + kLengthText;
    }

    // GIVEN an add dialog WHEN a check fails THEN its message shows with the dialog as
    // owner, the input stays and nothing is stored; once corrected one row is added.
    void checkMessagesKeepTheDialogOpen()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, address);
        QFETCH(QString, remark);
        QFETCH(QString, message);
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        T往来单位模块 partners;
        T往来单位编辑窗口 dialog;
        dialog.SetModule(&partners);
        dialog.Prepare(TEditMode::Add);
        dialog.show();
        dialog.edt单位名称->setText(name);
        dialog.edt联系电话->setText(phone);
        dialog.edt地址->setText(address);
        dialog.edt备注->setText(remark);
        QTest::mouseClick(dialog.btn确定, Qt::LeftButton);
        QCOMPARE(messages.Texts(), QStringList{message});
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Error);
        QCOMPARE(messages.messages.first().owner, &dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.edt单位名称->text(), name);
        QCOMPARE(dialog.edt联系电话->text(), phone);
        QCOMPARE(dialog.edt地址->text(), address);
        QCOMPARE(dialog.edt备注->text(), remark);
        QCOMPARE(db.Count(u"往来单位"_s), 0);

        messages.Clear();
        dialog.edt单位名称->setText(testlib::Chinese(32));
        dialog.edt联系电话->setText(testlib::Ascii(32));
        dialog.edt地址->setText(testlib::Chinese(32));
        dialog.edt备注->setText(testlib::Ascii(64));
        QTest::mouseClick(dialog.btn确定, Qt::LeftButton);
        QCOMPARE(messages.notices, QStringList{u"添加数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(db.Count(u"往来单位"_s), 1);
        QCOMPARE(db.Scalar(u"SELECT \"单位名称\" FROM \"往来单位\""_s).toString(), testlib::Chinese(32));
    }

    void changeWritesTheShownTotalsBack()
    {
        testlib::TestDatabase db;
        db.Exec(u"INSERT INTO \"往来单位\" VALUES (1, '甲公司', 1234.5, 0.01, 1234.49, 12, '1', '2', '3')"_s);
        db.Exec(u"INSERT INTO \"往来单位\" VALUES (2, '乙公司', 1, 2, -1, 1, '', '', '')"_s);
        testlib::MessageRecorder messages;
        T往来单位模块 partners;
        partners.Query单位名称(QString());
        T往来单位编辑窗口 dialog;
        dialog.SetModule(&partners);
        dialog.Prepare(TEditMode::Modify);
        dialog.show();
        dialog.edt单位名称->setText(u"甲公司（改名）"_s);
        dialog.edt备注->clear();
        dialog.btn确定->click();
        QCOMPARE(messages.notices, QStringList{u"更新数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(totalsOf(db, 1), u"1234.50/0.01/1234.49/12"_s);
        QCOMPARE(db.Scalar(u"SELECT \"单位名称\" || '/' || \"备注\" FROM \"往来单位\" WHERE \"索引\" = 1"_s)
                     .toString(),
                 u"甲公司（改名）/"_s);
        QCOMPARE(totalsOf(db, 2), u"1.00/2.00/-1.00/1"_s);
    }

    // A partner whose totals were never set can still be changed; they stay unset.
    void changeLeavesMissingTotalsAlone()
    {
        testlib::TestDatabase db;
        db.Exec(u"INSERT INTO \"往来单位\" (\"索引\", \"单位名称\", \"收入累计\") VALUES (4, '丙公司', 8)"_s);
        testlib::MessageRecorder messages;
        T往来单位模块 partners;
        partners.Query单位名称(QString());
        T往来单位编辑窗口 dialog;
        dialog.SetModule(&partners);
        dialog.Prepare(TEditMode::Modify);
        QCOMPARE(dialog.lbl收入累计->text(), u"0.00"_s); // no entries yet
        QCOMPARE(dialog.lbl帐目累计->text(), u"0"_s);
        dialog.show();
        dialog.edt联系电话->setText(u"0571-1"_s);
        dialog.btn确定->click();
        QCOMPARE(messages.notices, QStringList{u"更新数据完成!"_s});
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(totalsOf(db, 4), u"8.00/NULL/NULL/NULL"_s);
        QCOMPARE(db.Scalar(u"SELECT \"联系电话\" FROM \"往来单位\" WHERE \"索引\" = 4"_s).toString(),
                 u"0571-1"_s);
    }

    void cancelWritesNothing()
    {
        testlib::TestDatabase db;
        db.Exec(u"INSERT INTO \"往来单位\" VALUES (1, '甲公司', 1, 2, -1, 1, '1', '', '')"_s);
        testlib::MessageRecorder messages;
        T往来单位模块 partners;
        partners.Query单位名称(QString());
        T往来单位编辑窗口 dialog;
        dialog.SetModule(&partners);
        dialog.Prepare(TEditMode::Modify);
        dialog.show();
        dialog.edt单位名称->clear();
        dialog.btn确定->click(); // refused
        dialog.btn取消->click();
        QCOMPARE(messages.Texts(), QStringList{u"单位名称必须填写"_s});
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(db.Scalar(u"SELECT \"单位名称\" FROM \"往来单位\""_s).toString(), u"甲公司"_s);
    }
};

VUZUR_TEST_MAIN(TestCustomerEditForm)
#include "tst_customereditfrm.moc"
