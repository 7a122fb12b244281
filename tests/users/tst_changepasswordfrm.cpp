// The change-password dialog driven through its real modal run, against a real database.
#include "tests/testlib/Testlib.h"
#include "users/Changepasswordfrm.h"
#include "users/Loginfrm.h"
#include "users/Userdm.h"
#include "vesk/Veskgbk.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kEmptyDigest = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");

QString md5OfGbk(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(vesk::ToGbk(text), QCryptographicHash::Md5).toHex());
}

// Runs the dialog modally; action acts on it inside the modal loop. A dialog the
// action leaves open is closed, so a failing test never hangs.
int runModal(QDialog& dialog, std::function<void()> action)
{
    testlib::OnNextModal([&dialog, action](QWidget* modal) {
        QCOMPARE(modal, &dialog);
        action();
    });
    QTimer::singleShot(10000, &dialog, [&dialog] { dialog.reject(); });
    return dialog.exec();
}

// Counts the statements the dialog's own module hands on for execution.
struct StatementLog
{
    explicit StatementLog(T用户模块* users)
    {
        auto previous = users->vesksql数据->OnExecuteSQL;
        users->vesksql数据->OnExecuteSQL = [this, previous](vesk::TVeskSQLExecute* sender) {
            statements << sender->SQL;
            previous(sender);
        };
    }
    QStringList statements;
};

void fill(T修改用户密码窗口& dialog, const QString& old, const QString& fresh, const QString& confirm)
{
    dialog.edt旧密码->setText(old);
    dialog.edt新密码->setText(fresh);
    dialog.edt确认密码->setText(confirm);
}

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

class TestChangepasswordfrm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controls();
    void checks_data();
    void checks();
    void successfulChange();
    void passwordChangedMeanwhileStands();
    void allEmptySendsNoStatement();
    void newPasswordNeededAtNextLogin();
    void closeAfterFailedCheckKeepsPassword();
    void failedUpdateKeepsDialogOpen();
    void unreadableUserDoesNotOpen_data();
    void unreadableUserDoesNotOpen();
    void enterConfirmsEscapeDoesNothing();
    void layoutClipsNothing();

private:
    QString stored() const
    {
        return m_db->Scalar(QStringLiteral("SELECT \"密码\" FROM \"用户\" WHERE \"用户名\" = 'verev'"))
            .toString();
    }
    void setStored(const QString& password) const
    {
        m_db->Exec(QStringLiteral("UPDATE \"用户\" SET \"密码\" = '%1' WHERE \"用户名\" = 'verev'")
                       .arg(md5OfGbk(password)));
    }

    std::unique_ptr<testlib::TestDatabase> m_db;
};

void TestChangepasswordfrm::init()
{
    m_db = std::make_unique<testlib::TestDatabase>();
    用户模块 = new T用户模块;
    QVERIFY(用户模块->Login(QStringLiteral("verev"), QString()));
}

void TestChangepasswordfrm::cleanup()
{
    delete 用户模块;
    用户模块 = nullptr;
    m_db.reset();
}

void TestChangepasswordfrm::controls()
{
    testlib::MessageRecorder messages;
    T修改用户密码窗口 dialog;
    QVERIFY(dialog.Loaded());
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("修改密码"));
    QVERIFY(dialog.Users && dialog.Users != 用户模块);
    QCOMPARE(dialog.Users->parent(), &dialog);
    QCOMPARE(dialog.Users->Get用户名(), QStringLiteral("verev"));

    const QList<std::pair<const char*, const char*>> labels = {
        {"lbl1", "旧密码："}, {"lbl2", "新密码："}, {"lbl3", "确认密码："}};
    for (const auto& [name, text] : labels) {
        auto* label = dialog.findChild<QLabel*>(QString::fromUtf8(name));
        QVERIFY2(label, name);
        QCOMPARE(label->text(), QString::fromUtf8(text));
    }
    for (const char* name : {"edt旧密码", "edt新密码", "edt确认密码"}) {
        auto* edit = dialog.findChild<QLineEdit*>(QString::fromUtf8(name));
        QVERIFY2(edit, name);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QVERIFY(edit->text().isEmpty());
        // Typed characters show as "*", not the style's own mask.
        QTest::keyClicks(edit, QStringLiteral("x9y"));
        QCOMPARE(edit->displayText(), QStringLiteral("***"));
        edit->clear();
    }
    const QList<std::pair<const char*, const char*>> buttons = {{"btn修改", "修改"}, {"btn关闭", "关闭"}};
    for (const auto& [name, text] : buttons) {
        auto* button = dialog.findChild<QPushButton*>(QString::fromUtf8(name));
        QVERIFY2(button, name);
        QCOMPARE(button->text(), QString::fromUtf8(text));
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
    QCOMPARE(tabOrder(&dialog), QStringList({QStringLiteral("edt旧密码"), QStringLiteral("edt新密码"),
                                             QStringLiteral("edt确认密码"), QStringLiteral("btn修改"),
                                             QStringLiteral("btn关闭")}));
}

void TestChangepasswordfrm::checks_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    // The stored password is "旧pw".
    QTest::newRow("mismatch and wrong old")
        << QStringLiteral("错") << QStringLiteral("a") << QStringLiteral("b")
        << QStringLiteral("新密码和确认密码不相同");
    QTest::newRow("mismatch, right old") << QStringLiteral("旧pw") << QStringLiteral("a")
                                         << QStringLiteral("a ") << QStringLiteral("新密码和确认密码不相同");
    QTest::newRow("case differs") << QStringLiteral("旧pw") << QStringLiteral("Abc") << QStringLiteral("abc")
                                  << QStringLiteral("新密码和确认密码不相同");
    QTest::newRow("wrong old") << QStringLiteral("旧PW") << QStringLiteral("新") << QStringLiteral("新")
                               << QStringLiteral("原始密码不正确");
    QTest::newRow("old empty") << QString() << QStringLiteral("新") << QStringLiteral("新")
                               << QStringLiteral("原始密码不正确");
    QTest::newRow("characters GBK lacks") << QStringLiteral("旧pw") << QStringLiteral("😀😁")
                                          << QStringLiteral("😀😁") << T用户模块::PasswordCharactersMessage();
    QTest::newRow("one GBK lacks") << QStringLiteral("旧pw") << QStringLiteral("pass💩")
                                   << QStringLiteral("pass💩") << T用户模块::PasswordCharactersMessage();
}

void TestChangepasswordfrm::checks()
{
    QFETCH(QString, old);
    QFETCH(QString, fresh);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    setStored(QStringLiteral("旧pw"));
    testlib::MessageRecorder messages;
    T修改用户密码窗口 dialog;
    StatementLog log(dialog.Users);
    bool stillOpen = false;
    runModal(dialog, [&] {
        fill(dialog, old, fresh, confirm);
        dialog.btn修改->click();
        stillOpen = dialog.isVisible();
        QCOMPARE(dialog.edt旧密码->text(), old);
        QCOMPARE(dialog.edt新密码->text(), fresh);
        QCOMPARE(dialog.edt确认密码->text(), confirm);
        dialog.btn关闭->click();
    });
    QVERIFY(stillOpen);
    QCOMPARE(messages.Texts(), QStringList{message});
    QCOMPARE(messages.messages[0].owner, &dialog);
    QCOMPARE(messages.messages[0].kind, vesk::MessageKind::Info);
    QVERIFY(log.statements.isEmpty());
    QCOMPARE(stored(), md5OfGbk(QStringLiteral("旧pw")));
}

void TestChangepasswordfrm::successfulChange()
{
    testlib::MessageRecorder messages;
    T修改用户密码窗口 dialog;
    StatementLog log(dialog.Users);
    runModal(dialog, [&] {
        fill(dialog, QString(), QStringLiteral("新密码1"), QStringLiteral("新密码1"));
        dialog.btn修改->click();
    });
    QVERIFY(!dialog.isVisible());
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("新密码修改完毕")});
    QCOMPARE(messages.messages[0].owner, &dialog);
    QCOMPARE(log.statements.size(), 1);
    // Only the password column is written, and only the user's row.
    QVERIFY2(!log.statements[0].contains(QStringLiteral("允许")), qPrintable(log.statements[0]));
    QCOMPARE(stored(), QStringLiteral("ae5484fdd667328be9b35a69e7f063a9"));
    QCOMPARE(m_db->Scalar(QStringLiteral(
                              "SELECT \"允许浏览\" || \"允许删除\" FROM \"用户\" WHERE \"用户名\" = 'verev'"))
                 .toString(),
             QStringLiteral("11"));
}

// Someone else set the password after the dialog read the user: theirs stands.
void TestChangepasswordfrm::passwordChangedMeanwhileStands()
{
    testlib::MessageRecorder messages;
    T修改用户密码窗口 dialog;
    setStored(QStringLiteral("别人的"));
    bool stillOpen = false;
    runModal(dialog, [&] {
        fill(dialog, QString(), QStringLiteral("新密码1"), QStringLiteral("新密码1"));
        dialog.btn修改->click();
        stillOpen = dialog.isVisible();
        dialog.btn关闭->click();
    });
    QVERIFY(stillOpen);
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("该记录已被其他用户修改，请刷新后重试。")});
    QCOMPARE(stored(), md5OfGbk(QStringLiteral("别人的")));
}

void TestChangepasswordfrm::allEmptySendsNoStatement()
{
    QCOMPARE(stored(), kEmptyDigest);
    testlib::MessageRecorder messages;
    T修改用户密码窗口 dialog;
    StatementLog log(dialog.Users);
    runModal(dialog, [&] { dialog.btn修改->click(); });
    QVERIFY(!dialog.isVisible());
    QVERIFY(log.statements.isEmpty());
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("新密码修改完毕")});
    QCOMPARE(stored(), kEmptyDigest);
}

void TestChangepasswordfrm::newPasswordNeededAtNextLogin()
{
    testlib::MessageRecorder messages;
    {
        T修改用户密码窗口 dialog;
        runModal(dialog, [&] {
            fill(dialog, QString(), QStringLiteral("Secret9"), QStringLiteral("Secret9"));
            dialog.btn修改->click();
        });
    }
    QCOMPARE(messages.Last(), QStringLiteral("新密码修改完毕"));
    messages.Clear();

    // Log off and on again through the login dialog.
    T登录窗口 login;
    runModal(login, [&] {
        login.btn登录->click(); // the old, empty password
        QCOMPARE(messages.Texts(), QStringList{QStringLiteral("密码错误！")});
        QVERIFY(login.isVisible());
        login.edt密码->setText(QStringLiteral("Secret9"));
        login.btn登录->click();
    });
    QVERIFY(login.LoggedIn);
    QCOMPARE(用户模块->CurrentUser, QStringLiteral("verev"));
}

void TestChangepasswordfrm::closeAfterFailedCheckKeepsPassword()
{
    testlib::MessageRecorder messages;
    T修改用户密码窗口 dialog;
    StatementLog log(dialog.Users);
    const int result = runModal(dialog, [&] {
        fill(dialog, QStringLiteral("wrong"), QStringLiteral("x"), QStringLiteral("x"));
        dialog.btn修改->click();
        dialog.btn关闭->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("原始密码不正确")});
    QVERIFY(log.statements.isEmpty());
    QCOMPARE(stored(), kEmptyDigest);
    QVERIFY(用户模块->Login(QStringLiteral("verev"), QString()));
}

void TestChangepasswordfrm::failedUpdateKeepsDialogOpen()
{
    m_db->Exec(QStringLiteral("CREATE EXCEPTION \"禁止修改\" 'no change'"));
    m_db->Exec(QStringLiteral("CREATE TRIGGER \"用户_禁止修改\" FOR \"用户\" BEFORE UPDATE AS "
                              "BEGIN EXCEPTION \"禁止修改\"; END"));
    testlib::MessageRecorder messages;
    T修改用户密码窗口 dialog;
    bool stillOpen = false;
    runModal(dialog, [&] {
        fill(dialog, QString(), QStringLiteral("new"), QStringLiteral("new"));
        dialog.btn修改->click();
        stillOpen = dialog.isVisible();
        QCOMPARE(dialog.edt新密码->text(), QStringLiteral("new"));
        dialog.btn关闭->click();
    });
    QVERIFY(stillOpen);
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("更新数据出现错误，密码修改失败！")});
    QCOMPARE(stored(), kEmptyDigest);
}

void TestChangepasswordfrm::unreadableUserDoesNotOpen_data()
{
    QTest::addColumn<bool>("closeDatabase");
    QTest::newRow("user row gone") << false;
    QTest::newRow("database error") << true;
}

void TestChangepasswordfrm::unreadableUserDoesNotOpen()
{
    QFETCH(bool, closeDatabase);
    if (closeDatabase)
        m_db->Close();
    else
        m_db->Exec(QStringLiteral("DELETE FROM \"用户\" WHERE \"用户名\" = 'verev'"));
    testlib::MessageRecorder messages;
    QWidget owner;
    auto* dialog = new T修改用户密码窗口(&owner);
    QVERIFY(!dialog->Loaded());
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("查询用户名出错！")});
    // The command ends there: the modal run returns at once and nothing is shown.
    bool appeared = false;
    testlib::OnNextModal(
        [&appeared](QWidget* modal) {
            appeared = true;
            static_cast<QDialog*>(modal)->reject();
        },
        200);
    QCOMPARE(ExecModal(dialog), int(QDialog::Rejected));
    QTest::qWait(300);
    QVERIFY(!appeared);
    QCOMPARE(messages.messages.size(), 1);
}

// Enter in a field is 修改, as its button is: its checks run and speak; Escape does
// nothing.
void TestChangepasswordfrm::enterConfirmsEscapeDoesNothing()
{
    testlib::MessageRecorder messages;
    T修改用户密码窗口 dialog;
    StatementLog log(dialog.Users);
    bool stillOpen = false;
    runModal(dialog, [&] {
        fill(dialog, QString(), QStringLiteral("n"), QStringLiteral("m"));
        dialog.edt确认密码->setFocus();
        QTest::keyClick(dialog.edt确认密码, Qt::Key_Return);
        QTest::keyClick(dialog.edt确认密码, Qt::Key_Escape);
        stillOpen = dialog.isVisible();
        dialog.btn关闭->click();
    });
    QVERIFY(stillOpen);
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("新密码和确认密码不相同")});
    QVERIFY(log.statements.isEmpty());
}

void TestChangepasswordfrm::layoutClipsNothing()
{
    T修改用户密码窗口 dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), dialog.minimumSize());
    QCOMPARE(dialog.size(), dialog.maximumSize());
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.lbl1, dialog.lbl2, dialog.lbl3, dialog.edt旧密码,
                                                      dialog.edt新密码, dialog.edt确认密码, dialog.btn修改,
                                                      dialog.btn关闭}) {
        QVERIFY2(w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height(),
                 qPrintable(w->objectName()));
        QVERIFY2(dialog.rect().contains(w->geometry()), qPrintable(w->objectName()));
    }
}

VUZUR_TEST_MAIN(TestChangepasswordfrm)
#include "tst_changepasswordfrm.moc"
