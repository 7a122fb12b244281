// The login dialog driven through its real modal run.
#include "tests/testlib/Faulttexts.h"
#include "tests/testlib/Testlib.h"
#include "users/Loginfrm.h"
#include "users/Userdm.h"
#include "vesk/Veskdberror.h"
#include "vesk/Veskgbk.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

QString md5OfGbk(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(vesk::ToGbk(text), QCryptographicHash::Md5).toHex());
}

// Runs the dialog modally; action acts on it inside the modal loop. A dialog the
// action leaves open is cancelled, so a failing test never hangs.
void runModal(T登录窗口& dialog, std::function<void()> action)
{
    testlib::OnNextModal([&dialog, action](QWidget* modal) {
        QCOMPARE(modal, &dialog);
        action();
    });
    QTimer::singleShot(10000, &dialog, [&dialog] { dialog.reject(); });
    dialog.exec();
}

// Names of the widgets that Tab reaches, in chain order from the first.
QStringList tabOrder(QWidget* window)
{
    QStringList names;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            names << w->objectName();
    }
    return names;
}

} // namespace

class TestLoginfrm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controls();
    void emptyPasswordLogsIn();
    void wrongPasswordsThenRight();
    void leavingWithoutLogin_data();
    void leavingWithoutLogin();
    void enterAndEscapeDoNothing();
    void databaseErrorKeepsDialogOpen();
    void refusedTableSaysSoInChinese();
    void layoutClipsNothing();
    void initialPasswordHint_data();
    void initialPasswordHint();
    void initialPasswordHintWhenTheUsersCannotBeRead();
    void secondUserChosenInTheBox();

private:
    std::unique_ptr<testlib::TestDatabase> m_db;
};

void TestLoginfrm::init()
{
    m_db = std::make_unique<testlib::TestDatabase>();
    用户模块 = new T用户模块;
}

void TestLoginfrm::cleanup()
{
    delete 用户模块;
    用户模块 = nullptr;
    m_db.reset();
}

void TestLoginfrm::controls()
{
    T登录窗口 dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("登录"));
    QVERIFY(!dialog.LoggedIn);
    QCOMPARE(dialog.Users, 用户模块);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));

    auto* lbl1 = dialog.findChild<QLabel*>(QStringLiteral("lbl1"));
    auto* lbl2 = dialog.findChild<QLabel*>(QStringLiteral("lbl2"));
    auto* lbl3 = dialog.findChild<QLabel*>(QStringLiteral("lbl3"));
    auto* cbb = dialog.findChild<QComboBox*>(QStringLiteral("cbb用户名"));
    auto* edt = dialog.findChild<QLineEdit*>(QStringLiteral("edt密码"));
    auto* login = dialog.findChild<QPushButton*>(QStringLiteral("btn登录"));
    auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("btn取消"));
    QVERIFY(lbl1 && lbl2 && lbl3 && cbb && edt && login && cancel);
    QCOMPARE(lbl1->text(), QStringLiteral("用户名："));
    QCOMPARE(lbl2->text(), QStringLiteral("密  码："));
    QCOMPARE(lbl3->text(), QStringLiteral("初始密码为空"));
    QCOMPARE(login->text(), QStringLiteral("登录"));
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    QCOMPARE(cbb->count(), 1);
    QCOMPARE(cbb->currentText(), QStringLiteral("verev"));
    QVERIFY(!cbb->isEditable());
    QCOMPARE(edt->echoMode(), QLineEdit::Password);
    QVERIFY(edt->text().isEmpty());
    for (QPushButton* button : {login, cancel}) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(lbl1->isHidden());
    QVERIFY(cbb->isHidden());
    QCOMPARE(dialog.focusWidget(), edt);
    QCOMPARE(tabOrder(&dialog), QStringList({QStringLiteral("cbb用户名"), QStringLiteral("edt密码"),
                                             QStringLiteral("btn登录"), QStringLiteral("btn取消")}));
    QTest::keyClick(edt, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), login);
    QTest::keyClick(login, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cancel);
    // Typed characters show as "*", not the style's own mask.
    QTest::keyClicks(edt, QStringLiteral("a1b"));
    QCOMPARE(edt->text(), QStringLiteral("a1b"));
    QCOMPARE(edt->displayText(), QStringLiteral("***"));
}

void TestLoginfrm::emptyPasswordLogsIn()
{
    testlib::MessageRecorder messages;
    T登录窗口 dialog;
    runModal(dialog, [&dialog] { dialog.btn登录->click(); });
    QVERIFY(dialog.LoggedIn);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(用户模块->CurrentUser, QStringLiteral("verev"));
    QVERIFY(messages.messages.isEmpty());
}

void TestLoginfrm::wrongPasswordsThenRight()
{
    m_db->Exec(QStringLiteral("UPDATE \"用户\" SET \"密码\" = '%1' WHERE \"用户名\" = 'verev'")
                   .arg(md5OfGbk(QStringLiteral("Secret9"))));
    testlib::MessageRecorder messages;
    T登录窗口 dialog;
    runModal(dialog, [&] {
        for (const QString& wrong : {QString(), QStringLiteral("秘密"), QStringLiteral("secret9")}) {
            dialog.edt密码->setText(wrong);
            QTest::mouseClick(dialog.btn登录, Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.LoggedIn);
            // Emptied and focused for the next try.
            QCOMPARE(dialog.edt密码->text(), QString());
            QCOMPARE(dialog.focusWidget(), dialog.edt密码);
        }
        QCOMPARE(messages.Texts(), QStringList(3, QStringLiteral("密码错误！")));
        for (const testlib::Message& m : messages.messages) {
            QCOMPARE(m.kind, vesk::MessageKind::Info);
            QCOMPARE(m.owner, &dialog);
        }
        QVERIFY(用户模块->CurrentUser.isEmpty());
        QTest::keyClicks(dialog.edt密码, QStringLiteral("Secret9"));
        QTest::mouseClick(dialog.btn登录, Qt::LeftButton);
    });
    QVERIFY(dialog.LoggedIn);
    QCOMPARE(messages.messages.size(), 3);
    QCOMPARE(用户模块->CurrentUser, QStringLiteral("verev"));
}

void TestLoginfrm::leavingWithoutLogin_data()
{
    QTest::addColumn<bool>("viaCloseBox");
    QTest::newRow("取消") << false;
    QTest::newRow("close box") << true;
}

void TestLoginfrm::leavingWithoutLogin()
{
    QFETCH(bool, viaCloseBox);
    // An earlier login of another user stays on record.
    m_db->Exec(QStringLiteral("INSERT INTO \"用户\" (\"用户名\", \"密码\") VALUES ('张三', '%1')")
                   .arg(md5OfGbk(QString())));
    QVERIFY(用户模块->Login(QStringLiteral("张三"), QString()));
    testlib::MessageRecorder messages;
    T登录窗口 dialog;
    runModal(dialog, [&] {
        // The right password typed but never submitted.
        dialog.edt密码->setText(QString());
        if (viaCloseBox)
            dialog.close();
        else
            dialog.btn取消->click();
    });
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.LoggedIn);
    QCOMPARE(用户模块->CurrentUser, QStringLiteral("张三"));
    QVERIFY(messages.messages.isEmpty());
}

void TestLoginfrm::enterAndEscapeDoNothing()
{
    testlib::MessageRecorder messages;
    T登录窗口 dialog;
    bool stillOpen = false;
    runModal(dialog, [&] {
        dialog.edt密码->setFocus();
        QTest::keyClick(dialog.edt密码, Qt::Key_Return);
        QTest::keyClick(dialog.edt密码, Qt::Key_Enter);
        QTest::keyClick(dialog.edt密码, Qt::Key_Escape);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        stillOpen = dialog.isVisible() && !dialog.LoggedIn;
        dialog.btn取消->click();
    });
    QVERIFY(stillOpen);
    QVERIFY(!dialog.LoggedIn);
    QVERIFY(用户模块->CurrentUser.isEmpty());
    QVERIFY(messages.messages.isEmpty());
}

void TestLoginfrm::databaseErrorKeepsDialogOpen()
{
    testlib::MessageRecorder messages;
    T登录窗口 dialog;
    bool stillOpen = false;
    runModal(dialog, [&] {
        m_db->Close();
        dialog.btn登录->click();
        stillOpen = dialog.isVisible();
        dialog.btn取消->click();
    });
    QVERIFY(stillOpen);
    QVERIFY(!dialog.LoggedIn);
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY(messages.Last() != QStringLiteral("密码错误！"));
    QVERIFY(!messages.Last().isEmpty());
    // The general error report, not the information box of a wrong password.
    QCOMPARE(messages.messages.last().kind, vesk::MessageKind::Error);
    QVERIFY(用户模块->CurrentUser.isEmpty());
}

void TestLoginfrm::refusedTableSaysSoInChinese()
{
    // A database user that owns nothing may read no table: the books refuse it as they
    // open, before any login, in Chinese first.
    TInstallSettings settings = m_db->Settings();
    settings.user = QStringLiteral("STRANGER");
    delete 用户模块;
    用户模块 = nullptr;
    m_db->Close();
    const QString text = testlib::Raised([&] { T主数据模块 stranger(nullptr, settings); });
    QVERIFY2(text.startsWith(QStringLiteral("无法读取数据库的版本。\n") + testlib::faulttext::NoRights +
                             QLatin1Char('\n')),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("no permission for SELECT access")), qPrintable(text));
}

void TestLoginfrm::layoutClipsNothing()
{
    T登录窗口 dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), dialog.minimumSize()); // fixed size
    QCOMPARE(dialog.size(), dialog.maximumSize());
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.lbl2, dialog.lbl3, dialog.edt密码,
                                                      dialog.btn登录, dialog.btn取消}) {
        QVERIFY2(w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height(),
                 qPrintable(w->objectName()));
        QVERIFY2(dialog.rect().contains(w->geometry()), qPrintable(w->objectName()));
    }
}

void TestLoginfrm::initialPasswordHint_data()
{
    QTest::addColumn<QString>("stored"); // null: no such user
    QTest::addColumn<bool>("shown");
    QTest::newRow("still the empty password") << md5OfGbk(QString()) << true;
    QTest::newRow("a password set") << md5OfGbk(QStringLiteral("Secret9")) << false;
    QTest::newRow("a blank set") << md5OfGbk(QStringLiteral(" ")) << false;
    QTest::newRow("no such user") << QString() << false;
}

// "初始密码为空" only while it is true: the stored digest is the empty text's.
void TestLoginfrm::initialPasswordHint()
{
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    if (stored.isNull())
        m_db->Exec(QStringLiteral("DELETE FROM \"用户\" WHERE \"用户名\" = 'verev'"));
    else
        m_db->Exec(
            QStringLiteral("UPDATE \"用户\" SET \"密码\" = '%1' WHERE \"用户名\" = 'verev'").arg(stored));
    testlib::MessageRecorder messages;
    T登录窗口 dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.lbl3->isVisible(), shown);
    QVERIFY(messages.messages.isEmpty());
}

void TestLoginfrm::initialPasswordHintWhenTheUsersCannotBeRead()
{
    testlib::MessageRecorder messages;
    m_db->Close();
    T登录窗口 dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.lbl3->isVisible());
    // Nothing said yet: the login itself reports what fails.
    QVERIFY(messages.messages.isEmpty());
}

// With two users the box shows both; the one chosen logs in with their own password
// and rights, and is chosen next time on this machine.
void TestLoginfrm::secondUserChosenInTheBox()
{
    m_db->Exec(
        QStringLiteral("INSERT INTO \"用户\" VALUES ('出纳', '%1', '1', '1', '0', '0', CURRENT_DATE, '0')")
            .arg(md5OfGbk(QStringLiteral("现金"))));
    testlib::MessageRecorder messages;
    {
        T登录窗口 dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.cbb用户名->isVisible() && dialog.lbl1->isVisible());
        QCOMPARE(testlib::ColumnTexts(dialog.cbb用户名->model(), 0),
                 (QStringList{QStringLiteral("verev"), QStringLiteral("出纳")}));
        QCOMPARE(dialog.cbb用户名->currentText(), QStringLiteral("verev"));
        QVERIFY(dialog.lbl3->isVisible());
        dialog.hide();
        runModal(dialog, [&dialog] {
            dialog.cbb用户名->setCurrentIndex(1);
            emit dialog.cbb用户名->activated(1);
            // Not empty like verev's.
            dialog.btn登录->click();
            dialog.edt密码->setText(QStringLiteral("现金"));
            dialog.btn登录->click();
        });
        QVERIFY(dialog.LoggedIn);
        QVERIFY(!dialog.lbl3->isVisible());
    }
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("密码错误！")});
    QCOMPARE(用户模块->CurrentUser, QStringLiteral("出纳"));
    const T用户权限 rights = 用户模块->CurrentRights();
    QVERIFY(rights.允许浏览 && rights.允许添加 && !rights.允许编辑 && !rights.允许删除 && !rights.允许管理);
    T登录窗口 again;
    QCOMPARE(again.cbb用户名->currentText(), QStringLiteral("出纳"));
}

VUZUR_TEST_MAIN(TestLoginfrm)
#include "tst_loginfrm.moc"
