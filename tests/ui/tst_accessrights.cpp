#include "tests/testlib/Testlib.h"
#include "ui/Accessrights.h"

using namespace Qt::StringLiterals;

class TestAccessRights : public QObject
{
    Q_OBJECT

private slots:
    // Before the first login and after 注销 nobody's rights are installed.
    void withoutALoginNothingIsAllowed()
    {
        testlib::MessageRecorder messages;
        QWidget owner;
        for (TRight r : {TRight::Browse, TRight::Add, TRight::Edit, TRight::Delete, TRight::Admin}) {
            QVERIFY(!HasRight(r));
            QVERIFY(!CheckRight(r, &owner));
        }
        QVERIFY(!HasAdminRight());
        QVERIFY(!CheckAdminRight(&owner));
        QCOMPARE(messages.Texts(),
                 (QStringList{u"没有浏览数据的权限!"_s, u"没有添加数据的权限!"_s, u"没有修改数据的权限!"_s,
                              u"没有删除数据的权限!"_s, u"只有管理员才能进行此操作!"_s,
                              u"只有管理员才能进行此操作!"_s}));
    }

    void refusalShowsOneMessage_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("message");
        QTest::newRow("browse") << int(TRight::Browse) << u"没有浏览数据的权限!"_s;
        QTest::newRow("add") << int(TRight::Add) << u"没有添加数据的权限!"_s;
        QTest::newRow("edit") << int(TRight::Edit) << u"没有修改数据的权限!"_s;
        QTest::newRow("delete") << int(TRight::Delete) << u"没有删除数据的权限!"_s;
        QTest::newRow("admin") << int(TRight::Admin) << u"只有管理员才能进行此操作!"_s;
    }

    void refusalShowsOneMessage()
    {
        QFETCH(int, right);
        QFETCH(QString, message);
        testlib::MessageRecorder messages;
        QWidget owner;
        TRightsOverride rights([right](TRight r) { return int(r) != right; });
        QVERIFY(!CheckRight(TRight(right), &owner));
        QCOMPARE(messages.Texts(), QStringList{message});
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Info);
        QCOMPARE(messages.messages.first().owner, &owner);
        for (TRight r : {TRight::Browse, TRight::Add, TRight::Edit, TRight::Delete, TRight::Admin})
            QCOMPARE(HasRight(r), int(r) != right);
    }

    void overrideRestoresThePreviousProvider()
    {
        {
            TRightsOverride none([](TRight) { return false; });
            {
                TRightsOverride all([](TRight) { return true; });
                QVERIFY(HasRight(TRight::Add));
            }
            QVERIFY(!HasRight(TRight::Add));
        }
        QVERIFY(!HasRight(TRight::Add));
        {
            TRightsOverride all([](TRight) { return true; });
            QVERIFY(HasRight(TRight::Admin));
        }
        QVERIFY(!HasRight(TRight::Admin)); // back to nobody logged in
    }
};

VUZUR_TEST_MAIN(TestAccessRights)
#include "tst_accessrights.moc"
