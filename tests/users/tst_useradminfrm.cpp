// User administration against a real database, through the real dialogs.
#include "data/Maindm.h"
#include "tests/testlib/Testlib.h"
#include "users/Useradminfrm.h"
#include "users/Userdm.h"
#include "vesk/Veskgbk.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

QString md5OfGbk(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(vesk::ToGbk(text), QCryptographicHash::Md5).toHex());
}

// Fills the next user dialog and presses 确定; the dialog is closed if it stays open.
void onUserDialog(std::function<void(T用户编辑窗口*)> fill)
{
    testlib::OnNextModal([fill](QWidget* modal) {
        auto* dialog = qobject_cast<T用户编辑窗口*>(modal);
        QVERIFY2(dialog, "the modal window is not the user dialog");
        fill(dialog);
        dialog->btn确定->click();
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

class TestUseradminfrm : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<testlib::TestDatabase>();
        m_users = std::make_unique<T用户模块>();
        用户模块 = m_users.get();
        QVERIFY(m_users->Login(u"verev"_s, QString()));
        m_messages = std::make_unique<testlib::MessageRecorder>();
    }
    void cleanup()
    {
        m_messages.reset();
        用户模块 = nullptr;
        m_users.reset();
        m_db.reset();
    }

    void listsUsersWithRights()
    {
        m_db->Exec(u"INSERT INTO \"用户\" VALUES ('出纳', 'x', '1', '1', '0', '0', '2020-02-29', '0')"_s);
        T用户管理窗口 window;
        QAbstractItemModelTester tester(window.Model);
        QCOMPARE(testlib::ColumnTexts(window.Model, 0), (QStringList{u"verev"_s, u"出纳"_s}));
        QCOMPARE(testlib::ColumnTexts(window.Model, 5), (QStringList{u"√"_s, QString()}));
        QCOMPARE(testlib::ColumnTexts(window.Model, 3).value(1), QString());
        QCOMPARE(testlib::ColumnTexts(window.Model, 6).value(1), u"2020-02-29"_s);
    }

    void addUserThenLogsInWithOwnPassword()
    {
        T用户管理窗口 window;
        onUserDialog([](T用户编辑窗口* d) {
            d->edt用户名->setText(u"出纳"_s);
            d->edt密码->setText(u"现金1"_s);
            d->edt确认密码->setText(u"现金1"_s);
            d->chk允许添加->setChecked(true);
        });
        window.btn添加->click();
        QCOMPARE(m_messages->Texts(), QStringList{});
        QCOMPARE(window.CurrentName(), u"出纳"_s);
        QCOMPARE(m_db->Scalar(u"SELECT \"密码\" FROM \"用户\" WHERE \"用户名\" = '出纳'"_s).toString(),
                 md5OfGbk(u"现金1"_s));
        QCOMPARE(m_db->Scalar(u"SELECT \"允许浏览\" || \"允许添加\" || \"允许编辑\" || \"允许删除\" || "
                              "\"允许管理\" FROM \"用户\" WHERE \"用户名\" = '出纳'"_s)
                     .toString(),
                 u"11000"_s);
        QCOMPARE(m_db->Scalar(u"SELECT \"用户\" || ' ' || \"操作\" || ' ' || \"行索引\" FROM \"操作日志\" "
                              "WHERE \"表名\" = '用户' AND \"操作\" = '添加'"_s)
                     .toString(),
                 u"verev 添加 出纳"_s);
        T用户模块 other;
        QVERIFY(!other.Login(u"出纳"_s, QString()));
        QVERIFY(other.Login(u"出纳"_s, u"现金1"_s));
        QVERIFY(other.CurrentRights().允许添加 && !other.CurrentRights().允许编辑);
        QVERIFY(!other.CurrentRights().允许管理);
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << QString() << u"a"_s << u"a"_s << u"用户名不能为空"_s;
        QTest::newRow("33 bytes") << testlib::Ascii(33) << u"a"_s << u"a"_s
                                  << u"用户名最多32个字节（16个汉字）"_s;
        QTest::newRow("17 Chinese") << testlib::Chinese(17) << u"a"_s << u"a"_s
                                    << u"用户名最多32个字节（16个汉字）"_s;
        QTest::newRow("passwords differ") << u"出纳"_s << u"a"_s << u"b"_s << u"两次输入的密码不一致"_s;
        // Names are compared exactly: only the same bytes are the same user.
        QTest::newRow("exists") << u"verev"_s << u"a"_s << u"a"_s << u"用户“verev”已经存在。"_s;
    }
    void addRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        T用户管理窗口 window;
        onUserDialog([&](T用户编辑窗口* d) {
            d->edt用户名->setText(name);
            d->edt密码->setText(password);
            d->edt确认密码->setText(confirm);
        });
        window.btn添加->click();
        QCOMPARE(m_messages->Texts(), QStringList{message});
        QCOMPARE(m_db->Count(u"用户"_s), 1);
    }

    void namesDifferingInCaseAreTwoUsers()
    {
        const TUserAdmin admin(m_db->Module()->ConnectionName(), u"verev"_s);
        admin.AddUser(u"Verev"_s, u"b"_s, u"b"_s, T用户权限{});
        admin.AddUser(testlib::Chinese(16), u"b"_s, u"b"_s, T用户权限{});
        QCOMPARE(m_db->Count(u"用户"_s), 3);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        QTest::newRow("delete oneself") << "delete"
                                        << "verev"
                                        << "不能删除当前登录的用户。";
        QTest::newRow("change own rights") << "rights"
                                           << "verev"
                                           << "不能修改当前登录的用户。";
        QTest::newRow("own password") << "password"
                                      << "verev"
                                      << "自己的密码请用“修改密码”修改。";
        QTest::newRow("delete last admin") << "delete"
                                           << "老板"
                                           << "不能删除最后一个管理员（或该用户已被删除）。";
        QTest::newRow("take last admin's right") << "rights"
                                                 << "老板"
                                                 << "不能取消最后一个管理员的管理权限（或该用户已被删除）。";
    }
    void refusals()
    {
        QFETCH(QString, act);
        QFETCH(QString, user);
        QFETCH(QString, message);
        // verev is logged in without the right; 老板 is the one administrator.
        m_db->Exec(u"INSERT INTO \"用户\" VALUES ('老板', 'x', '1', '1', '1', '1', CURRENT_DATE, '1')"_s);
        m_db->Exec(u"UPDATE \"用户\" SET \"允许管理\" = '0' WHERE \"用户名\" = 'verev'"_s);
        const QString before =
            m_db->Scalar(u"SELECT LIST(\"用户名\" || \"密码\" || \"允许管理\", ',') FROM \"用户\""_s)
                .toString();
        const int logged = m_db->Count(u"操作日志"_s);
        const TUserAdmin admin(m_db->Module()->ConnectionName(), u"verev"_s);
        QString raised;
        if (act == u"delete"_s)
            raised = testlib::Raised([&] { admin.DeleteUser(user); });
        else if (act == u"rights"_s)
            raised = testlib::Raised([&] {
                admin.SetRights(user, T用户权限{true, true, true, true, false});
            });
        else
            raised = testlib::Raised([&] { admin.SetPassword(user, u"n"_s, u"n"_s); });
        QCOMPARE(raised, message);
        QCOMPARE(m_db->Scalar(u"SELECT LIST(\"用户名\" || \"密码\" || \"允许管理\", ',') FROM \"用户\""_s)
                     .toString(),
                 before);
        QCOMPARE(m_db->Count(u"操作日志"_s), logged);
    }

    // With a second administrator the first may go, rights and all.
    void secondAdministratorMayBeChangedAndDeleted()
    {
        m_db->Exec(u"INSERT INTO \"用户\" VALUES ('老板', 'x', '1', '1', '1', '1', CURRENT_DATE, '1')"_s);
        T用户管理窗口 window;
        window.grd用户->selectRow(1);
        QCOMPARE(window.CurrentName(), u"老板"_s);
        onUserDialog([](T用户编辑窗口* d) {
            QVERIFY(d->edt用户名->isHidden() && d->edt密码->isHidden());
            QVERIFY(d->chk允许管理->isChecked());
            d->chk允许管理->setChecked(false);
            d->chk允许删除->setChecked(false);
        });
        window.btn修改权限->click();
        QCOMPARE(m_messages->Texts(), QStringList{});
        QCOMPARE(testlib::ColumnTexts(window.Model, 5), (QStringList{u"√"_s, QString()}));
        QCOMPARE(
            m_db->Scalar(u"SELECT \"旧值\" || '|' || \"新值\" FROM \"操作日志\" WHERE \"操作\" = '修改'"_s)
                .toString(),
            u"允许删除=1\n允许管理=1\n|允许删除=0\n允许管理=0\n"_s);

        onUserDialog([](T用户编辑窗口* d) {
            QVERIFY(d->chk允许浏览->isHidden());
            d->edt密码->setText(u"新"_s);
            d->edt确认密码->setText(u"新"_s);
        });
        window.btn设置密码->click();
        QCOMPARE(m_messages->Texts(), QStringList{u"用户“老板”的密码已设置。"_s});
        QCOMPARE(m_db->Scalar(u"SELECT \"密码\" FROM \"用户\" WHERE \"用户名\" = '老板'"_s).toString(),
                 md5OfGbk(u"新"_s));

        m_messages->answers.enqueue(true);
        window.btn删除->click();
        QCOMPARE(m_db->Count(u"用户"_s), 1);
        QCOMPARE(testlib::ColumnTexts(window.Model, 0), QStringList{u"verev"_s});
    }

private:
    std::unique_ptr<testlib::TestDatabase> m_db;
    std::unique_ptr<T用户模块> m_users;
    std::unique_ptr<testlib::MessageRecorder> m_messages;
};

VUZUR_TEST_MAIN(TestUseradminfrm)
#include "tst_useradminfrm.moc"
