// The user module against a real database: digests, login and rights.
#include "data/Changelog.h"
#include "data/Maindm.h"
#include "tests/testlib/Testlib.h"
#include "users/Userdm.h"
#include "vesk/Veskgbk.h"

#include <QCryptographicHash>
#include <QSqlQuery>

namespace {

const QString kEmptyDigest = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");

QString md5OfGbk(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(vesk::ToGbk(text), QCryptographicHash::Md5).toHex());
}

QString storedDigest(const testlib::TestDatabase& db, const QString& user)
{
    return db.Scalar(QStringLiteral("SELECT \"密码\" FROM \"用户\" WHERE \"用户名\" = '%1'").arg(user))
        .toString();
}

// Counts the statements the module's gateway hands on for execution.
struct StatementLog
{
    explicit StatementLog(T用户模块& users)
    {
        auto previous = users.vesksql数据->OnExecuteSQL;
        users.vesksql数据->OnExecuteSQL = [this, previous](vesk::TVeskSQLExecute* sender) {
            statements << sender->SQL;
            previous(sender);
        };
    }
    QStringList statements;
};

} // namespace

class TestUserdm : public QObject
{
    Q_OBJECT

private slots:
    void configuration();
    void verevLogsInWithEmptyPassword();
    void wrongPasswordFails();
    void unknownUserFailsLikeWrongPassword();
    void namesAreQuotedLiterals_data();
    void namesAreQuotedLiterals();
    void uppercaseStoredDigestNeverMatches();
    void rights_data();
    void rights();
    void currentRightsCapturedAtLogin();
    void currentUserSurvivesFailedLogin();
    void setPasswordStoresDigest_data();
    void setPasswordStoresDigest();
    void chinesePasswordDigestedFromGbk();
    void charactersGbkLacks_data();
    void charactersGbkLacks();
    void checkPasswordWithoutRow();
    void insertCarriesKey();
    void loginsAndLogoffsAreLogged();
};

void TestUserdm::configuration()
{
    testlib::TestDatabase db;
    T用户模块 users;
    QCOMPARE(users.vesksql数据->GetTableName(), QStringLiteral("用户"));
    QCOMPARE(users.vesksql数据->GetKeyField(), QStringLiteral("用户名"));
    QCOMPARE(users.vesksql数据->FieldList(),
             QStringList({QStringLiteral("密码"), QStringLiteral("允许浏览"), QStringLiteral("允许添加"),
                          QStringLiteral("允许编辑"), QStringLiteral("允许删除"), QStringLiteral("创建日期"),
                          QStringLiteral("允许管理")}));
    QVERIFY(users.InsertWithKey);
    QVERIFY(users.veskmd5);
    QVERIFY(users.CurrentUser.isEmpty());
    const T用户权限 rights = users.CurrentRights();
    QVERIFY(!rights.允许浏览 && !rights.允许添加 && !rights.允许编辑 && !rights.允许删除);
}

void TestUserdm::verevLogsInWithEmptyPassword()
{
    testlib::TestDatabase db;
    QCOMPARE(storedDigest(db, QStringLiteral("verev")), kEmptyDigest);
    T用户模块 users;
    QVERIFY(users.Login(QStringLiteral("verev"), QString()));
    QCOMPARE(users.CurrentUser, QStringLiteral("verev"));
    QCOMPARE(users.Get用户名(), QStringLiteral("verev"));
    QCOMPARE(users.Get密码(), kEmptyDigest);
}

void TestUserdm::wrongPasswordFails()
{
    testlib::TestDatabase db;
    T用户模块 users;
    QVERIFY(!users.Login(QStringLiteral("verev"), QStringLiteral(" ")));
    QVERIFY(!users.Login(QStringLiteral("verev"), kEmptyDigest));
    QVERIFY(users.CurrentUser.isEmpty());
}

void TestUserdm::unknownUserFailsLikeWrongPassword()
{
    testlib::TestDatabase db;
    T用户模块 users;
    QVERIFY(users.Login(QStringLiteral("verev"), QString()));
    bool result = true;
    try {
        result = users.Login(QStringLiteral("nobody"), QString());
    } catch (const vesk::Exception& e) {
        QFAIL(qPrintable(QStringLiteral("unknown user raised: ") + e.Message()));
    }
    QVERIFY(!result);
    QCOMPARE(users.CurrentUser, QStringLiteral("verev"));
}

void TestUserdm::namesAreQuotedLiterals_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quote") << QStringLiteral("o'brien");
    QTest::newRow("injection") << QStringLiteral("x' OR '1'='1");
    QTest::newRow("double quote") << QStringLiteral("ve\"rev");
}

void TestUserdm::namesAreQuotedLiterals()
{
    QFETCH(QString, name);
    testlib::TestDatabase db;
    T用户模块 users;
    QVERIFY(!users.Login(name, QString()));
    QVERIFY(users.CurrentUser.isEmpty());

    db.Exec(QStringLiteral("INSERT INTO \"用户\" (\"用户名\", \"密码\") VALUES ('%1', '%2')")
                .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''")),
                     md5OfGbk(QStringLiteral("pw"))));
    QVERIFY(users.Login(name, QStringLiteral("pw")));
    QCOMPARE(users.CurrentUser, name);
}

void TestUserdm::uppercaseStoredDigestNeverMatches()
{
    testlib::TestDatabase db;
    db.Exec(QStringLiteral("UPDATE \"用户\" SET \"密码\" = '%1' WHERE \"用户名\" = 'verev'")
                .arg(kEmptyDigest.toUpper()));
    T用户模块 users;
    QVERIFY(!users.Login(QStringLiteral("verev"), QString()));
    QVERIFY(users.CurrentUser.isEmpty());
    users.Query用户名(QStringLiteral("verev"), false);
    users.ReadData();
    QVERIFY(!users.CheckPassword(QString()));
    QCOMPARE(users.Get密码(), kEmptyDigest.toUpper());
}

void TestUserdm::rights_data()
{
    QTest::addColumn<QString>("literal");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("1") << QStringLiteral("'1'") << true;
    QTest::newRow("Y") << QStringLiteral("'Y'") << true;
    QTest::newRow("blank") << QStringLiteral("' '") << true;
    QTest::newRow("NULL") << QStringLiteral("NULL") << true;
    QTest::newRow("0") << QStringLiteral("'0'") << false;
}

void TestUserdm::rights()
{
    QFETCH(QString, literal);
    QFETCH(bool, allowed);
    testlib::TestDatabase db;
    db.Exec(QStringLiteral("UPDATE \"用户\" SET \"允许浏览\" = %1, \"允许添加\" = %1, \"允许编辑\" = %1, "
                           "\"允许删除\" = %1 WHERE \"用户名\" = 'verev'")
                .arg(literal));
    T用户模块 users;
    users.Query用户名(QStringLiteral("verev"), false);
    QCOMPARE(users.Get允许浏览(), allowed);
    QCOMPARE(users.Get允许添加(), allowed);
    QCOMPARE(users.Get允许编辑(), allowed);
    QCOMPARE(users.Get允许删除(), allowed);

    QVERIFY(users.Login(QStringLiteral("verev"), QString()));
    const T用户权限 rights = users.CurrentRights();
    QCOMPARE(rights.允许浏览, allowed);
    QCOMPARE(rights.允许添加, allowed);
    QCOMPARE(rights.允许编辑, allowed);
    QCOMPARE(rights.允许删除, allowed);
}

void TestUserdm::currentRightsCapturedAtLogin()
{
    testlib::TestDatabase db;
    db.Exec(QStringLiteral("UPDATE \"用户\" SET \"允许浏览\" = '1', \"允许添加\" = '0', \"允许编辑\" = NULL, "
                           "\"允许删除\" = '0' WHERE \"用户名\" = 'verev'"));
    db.Exec(
        QStringLiteral("INSERT INTO \"用户\" VALUES ('其他', '%1', '0', '1', '0', '1', CURRENT_DATE, '0')")
            .arg(kEmptyDigest));
    T用户模块 users;
    QVERIFY(users.Login(QStringLiteral("verev"), QString()));
    auto check = [&users] {
        const T用户权限 r = users.CurrentRights();
        QVERIFY(r.允许浏览);
        QVERIFY(!r.允许添加);
        QVERIFY(r.允许编辑);
        QVERIFY(!r.允许删除);
        QVERIFY(r.允许管理);
    };
    check();

    // Neither another row made current, nor a failed login, nor a later change in the table moves them.
    users.Query用户名(QStringLiteral("其他"), false);
    check();
    QVERIFY(!users.Login(QStringLiteral("其他"), QStringLiteral("wrong")));
    check();
    db.Exec(QStringLiteral("UPDATE \"用户\" SET \"允许浏览\" = '0' WHERE \"用户名\" = 'verev'"));
    check();
    QCOMPARE(users.CurrentUser, QStringLiteral("verev"));

    QVERIFY(users.Login(QStringLiteral("其他"), QString()));
    const T用户权限 other = users.CurrentRights();
    QVERIFY(!other.允许浏览);
    QVERIFY(other.允许添加);
    QVERIFY(!other.允许编辑);
    QVERIFY(other.允许删除);
    QVERIFY(!other.允许管理);
}

void TestUserdm::currentUserSurvivesFailedLogin()
{
    testlib::TestDatabase db;
    T用户模块 users;
    QVERIFY(!users.Login(QStringLiteral("verev"), QStringLiteral("x")));
    QVERIFY(users.CurrentUser.isEmpty());
    QVERIFY(users.Login(QStringLiteral("verev"), QString()));
    QVERIFY(!users.Login(QStringLiteral("verev"), QStringLiteral("x")));
    QCOMPARE(users.CurrentUser, QStringLiteral("verev"));
}

void TestUserdm::setPasswordStoresDigest_data()
{
    QTest::addColumn<QString>("before"); // SQL literal of the stored value
    QTest::addColumn<QString>("password");
    QTest::newRow("empty over NULL") << QStringLiteral("NULL") << QString();
    QTest::newRow("empty over other")
        << QStringLiteral("'%1'").arg(md5OfGbk(QStringLiteral("x"))) << QString();
    QTest::newRow("ascii") << QStringLiteral("'%1'").arg(kEmptyDigest) << QStringLiteral("s3cret'; --");
    QTest::newRow("chinese") << QStringLiteral("NULL") << QStringLiteral("新密码1");
}

void TestUserdm::setPasswordStoresDigest()
{
    QFETCH(QString, before);
    QFETCH(QString, password);
    testlib::TestDatabase db;
    db.Exec(QStringLiteral("UPDATE \"用户\" SET \"密码\" = %1 WHERE \"用户名\" = 'verev'").arg(before));
    T用户模块 users;
    StatementLog log(users);
    users.Query用户名(QStringLiteral("verev"), false);
    users.ReadData();
    const QString prior = storedDigest(db, QStringLiteral("verev"));
    users.Set密码(password);
    QCOMPARE(storedDigest(db, QStringLiteral("verev")), prior); // nothing written before the update
    users.UpdateData();
    QCOMPARE(log.statements.size(), 1);
    QVERIFY2(!log.statements[0].contains(QStringLiteral("允许")), qPrintable(log.statements[0]));
    const QString stored = storedDigest(db, QStringLiteral("verev"));
    QCOMPARE(stored, md5OfGbk(password));
    QCOMPARE(stored.size(), 32);
    QVERIFY(users.Login(QStringLiteral("verev"), password));
}

void TestUserdm::charactersGbkLacks_data()
{
    QTest::addColumn<QString>("password");
    // Each once became "??" (or "a?") before its digest was taken.
    QTest::newRow("two faces") << QStringLiteral("😀😁");
    QTest::newRow("two others") << QStringLiteral("💩👻");
    QTest::newRow("one among letters") << QStringLiteral("a😀");
}

void TestUserdm::charactersGbkLacks()
{
    QFETCH(QString, password);
    testlib::TestDatabase db;
    const QString replaced = QString::fromLatin1(vesk::ToGbk(password));
    QVERIFY(replaced.contains(QLatin1Char('?')));
    db.Exec(QStringLiteral("UPDATE \"用户\" SET \"密码\" = '%1' WHERE \"用户名\" = 'verev'")
                .arg(md5OfGbk(replaced)));
    T用户模块 users;
    // At login it never matches, though its digest equals the stored one...
    QVERIFY(!users.Login(QStringLiteral("verev"), password));
    QVERIFY(users.CurrentUser.isEmpty());
    // ...while the stored digest stays good for the password it was made from.
    QVERIFY(users.Login(QStringLiteral("verev"), replaced));
    QVERIFY(!users.CheckPassword(password));
    QVERIFY(users.CheckPassword(replaced));
    // Refused as a new password, with nothing written.
    const QString before = storedDigest(db, QStringLiteral("verev"));
    QCOMPARE(testlib::Raised([&] { users.Set密码(password); }), T用户模块::PasswordCharactersMessage());
    QVERIFY_THROWS_NO_EXCEPTION(users.UpdateData());
    QCOMPARE(storedDigest(db, QStringLiteral("verev")), before);
    // GBK holds the euro sign: it stays a password character.
    QVERIFY(T用户模块::PasswordCharactersAllowed(QStringLiteral("€100")));
}

void TestUserdm::chinesePasswordDigestedFromGbk()
{
    testlib::TestDatabase db;
    // The digest an earlier installation on a code-page-936 system stored for "密码".
    db.Exec(QStringLiteral("UPDATE \"用户\" SET \"密码\" = 'd2293e30f0c964c5f6242486aa8a483c' "
                           "WHERE \"用户名\" = 'verev'"));
    T用户模块 users;
    QVERIFY(users.Login(QStringLiteral("verev"), QStringLiteral("密码")));
    QVERIFY(users.CheckPassword(QStringLiteral("密码")));
    QVERIFY(!users.CheckPassword(QStringLiteral("密")));
}

void TestUserdm::checkPasswordWithoutRow()
{
    testlib::TestDatabase db;
    T用户模块 users;
    QVERIFY(!users.CheckPassword(QString()));
    users.Query用户名(QStringLiteral("nobody"), false);
    QVERIFY(!users.CheckPassword(QString()));
}

void TestUserdm::insertCarriesKey()
{
    testlib::TestDatabase db;
    T用户模块 users;
    StatementLog log(users);
    users.Query用户名(QStringLiteral("verev"), false);
    users.vesksql数据->SetKeyFieldData(QStringLiteral("新用户"));
    users.Set密码(QStringLiteral("abc"));
    for (const char* right : {"允许浏览", "允许添加", "允许编辑", "允许删除"})
        users.vesksql数据->SetFieldData(QString::fromUtf8(right), QStringLiteral("1"));
    users.vesksql数据->SetFieldData(QStringLiteral("创建日期"), QStringLiteral("2009-05-01"));
    users.AddData();
    QCOMPARE(log.statements.size(), 1);
    // The key comes first, with the value given to it.
    const QString compact = QString(log.statements[0]).remove(QLatin1Char(' '));
    QVERIFY2(compact.startsWith(QStringLiteral("INSERTINTO\"用户\"(\"用户名\",\"密码\"")),
             qPrintable(compact));
    QVERIFY2(compact.contains(QStringLiteral("VALUES('新用户',")), qPrintable(compact));
    QCOMPARE(storedDigest(db, QStringLiteral("新用户")), md5OfGbk(QStringLiteral("abc")));
    QVERIFY(users.Login(QStringLiteral("新用户"), QStringLiteral("abc")));
}

VUZUR_TEST_MAIN(TestUserdm)
// The log names the user of each login from then on, and nobody after the log-off.
void TestUserdm::loginsAndLogoffsAreLogged()
{
    testlib::TestDatabase db;
    T用户模块 users;
    QVERIFY(!users.Login(QStringLiteral("verev"), QStringLiteral("x")));
    QVERIFY(!users.Login(QStringLiteral("没有此人"), QString()));
    QVERIFY(users.Login(QStringLiteral("verev"), QString()));
    QCOMPARE(SessionUser(db.Module()->ConnectionName()), QStringLiteral("verev"));
    db.Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('张三')"));
    users.Logoff();
    QCOMPARE(SessionUser(db.Module()->ConnectionName()), QString());
    QVERIFY(!users.CurrentRights().允许管理);
    db.Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('李四')"));
    QStringList rows;
    {
        QSqlQuery q(db.Module()->db数据库());
        QVERIFY(q.exec(QStringLiteral("SELECT \"用户\" || '|' || \"操作\" || '|' || COALESCE(\"行索引\", '') "
                                      "FROM \"操作日志\" ORDER BY \"索引\"")));
        while (q.next())
            rows << q.value(0).toString();
    }
    const QString database = db.Settings().user.toUpper();
    QCOMPARE(rows, (QStringList{database + QStringLiteral("|登录失败|verev"),
                                database + QStringLiteral("|登录失败|没有此人"),
                                QStringLiteral("verev|登录|verev"), QStringLiteral("verev|添加|1"),
                                QStringLiteral("verev|注销|verev"), database + QStringLiteral("|添加|2")}));
}

#include "tst_userdm.moc"
