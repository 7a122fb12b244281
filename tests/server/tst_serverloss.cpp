// The server goes away while Vuzur has the books open, and comes back.
#include "data/Changelog.h"
#include "journal/Moneylogdm.h"
#include "journal/Moneylogeditfrm.h"
#include "journal/Moneylogfam.h"
#include "tests/server/Journalclient.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"
#include "ui/Datebox.h"
#include "vesk/Veskdatagrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString lostMessage = u"与数据库服务器的连接已断开！\n请检查服务器和网络后重试。"_s;
// A change cut off before its commit went out.
const QString notSavedMessage = u"连接中断，未保存，请重试。"_s;

// The message the action raised and how long it took to say it.
QString raisedWithin(const std::function<void()>& action, qint64* ms)
{
    QElapsedTimer clock;
    clock.start();
    const QString raised = testlib::Raised(action);
    *ms = clock.elapsed();
    return raised;
}

} // namespace

class TestServerLoss : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TPrivateServer> server;
    std::unique_ptr<testlib::TServerDatabase> db;
    std::unique_ptr<T资金流水帐模块> journal;

    void add(int number)
    {
        serverclients::Fill(*journal, serverclients::Entry(1, number));
        journal->AddData();
    }

    void stop(bool killed)
    {
        if (killed)
            server->Kill();
        else
            server->Stop();
    }

private slots:
    void initTestCase() { server = std::make_unique<testlib::TPrivateServer>(); }

    void init()
    {
        if (!server->Running())
            server->Start();
        db = std::make_unique<testlib::TServerDatabase>(*server);
        journal = std::make_unique<T资金流水帐模块>(nullptr);
    }

    void cleanup()
    {
        journal.reset();
        db.reset();
    }

    void cleanupTestCase() { server.reset(); }

    void nextActionSaysTheConnectionIsLostThenReconnects_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::addColumn<bool>("listFirst"); // the first action after the loss: a listing, or a save
        QTest::newRow("shut down, then a listing") << false << true;
        QTest::newRow("shut down, then a save") << false << false;
        QTest::newRow("killed, then a listing") << true << true;
        QTest::newRow("killed, then a save") << true << false;
    }

    // GIVEN two saved entries WHEN the server goes THEN every action says the connection
    // is lost (a save: that it stored nothing), within 10 seconds; once it is back the same module works
    // again and both entries are there.
    void nextActionSaysTheConnectionIsLostThenReconnects()
    {
        QFETCH(bool, killed);
        QFETCH(bool, listFirst);
        add(1);
        add(2);
        journal->QueryYear(QDate(2009, 1, 1));
        QCOMPARE(journal->ds数据->RecordCount(), 2);

        stop(killed);
        qint64 ms = 0;
        const std::function<void()> list = [this] { journal->QueryYear(QDate(2009, 1, 1)); };
        const std::function<void()> save = [this] { add(3); };
        QCOMPARE(raisedWithin(listFirst ? list : save, &ms), listFirst ? lostMessage : notSavedMessage);
        QVERIFY2(ms < 10000, qPrintable(QString::number(ms)));
        // and so does every action while it stays away, the other kind too
        QCOMPARE(raisedWithin(listFirst ? save : list, &ms), listFirst ? notSavedMessage : lostMessage);
        QVERIFY2(ms < 10000, qPrintable(QString::number(ms)));
        QCOMPARE(raisedWithin(list, &ms), lostMessage);

        server->Start();
        journal->QueryYear(QDate(2009, 1, 1));
        QCOMPARE(journal->ds数据->RecordCount(), 2);
        add(3);
        QCOMPARE(db->Count(u"资金流水账"_s), 3);
        QCOMPARE(db->Scalar(u"SELECT COUNT(*) FROM \"资金流水账\" WHERE \"收据编号\" = 'C1-0003'"_s).toInt(),
                 1);
    }

    void theLogNamesTheUserAfterAReconnect_data()
    {
        QTest::addColumn<bool>("listFirst"); // which call opens the connection again
        QTest::newRow("a listing reconnects") << true;
        QTest::newRow("the save reconnects") << false;
    }

    // GIVEN a logged-in user's entry WHEN the server goes and comes back and a call
    // opens the connection again THEN the next save is logged under that user too,
    // not under the database login.
    void theLogNamesTheUserAfterAReconnect()
    {
        QFETCH(bool, listFirst);
        const QString connection = db->Module()->ConnectionName();
        SetSessionUser(connection, u"出纳"_s);
        const auto logout = qScopeGuard([&] { SetSessionUser(connection, QString()); });
        add(1);
        server->Kill();
        QCOMPARE(testlib::Raised([this] { journal->QueryYear(QDate(2009, 1, 1)); }), lostMessage);
        server->Start();
        if (listFirst) {
            journal->QueryYear(QDate(2009, 1, 1));
            QCOMPARE(journal->ds数据->RecordCount(), 1);
        }
        add(2);
        const QString users =
            db->Scalar(u"SELECT LIST(\"用户\", ' ') FROM (SELECT \"用户\" FROM \"操作日志\" "
                       u"WHERE \"表名\" = '资金流水账' ORDER BY \"索引\")"_s)
                .toString();
        QCOMPARE(users, u"出纳 出纳"_s);
    }

    // Other failures keep the database's own message, and the connection stays.
    void aStatementErrorIsNoLoss()
    {
        const QString raised = testlib::Raised([] {
            主数据模块->qry主数据.SetSQL(u"INSERT INTO \"没有的表\" (\"甲\") VALUES (1)"_s);
            主数据模块->qry主数据.ExecSQL();
        });
        QVERIFY(!raised.isEmpty());
        QVERIFY(raised != lostMessage);
        QVERIFY(db->Module()->db数据库().isOpen());
        add(1);
        QCOMPARE(db->Count(u"资金流水账"_s), 1);
    }

    // A save that failed because of the loss keeps the dialog open with its input; 确定
    // again once the server is back saves it.
    void failedSaveKeepsTheDialogsInput()
    {
        testlib::MessageRecorder messages;
        T资金流水账编辑窗口 dialog;
        dialog.SetModule(journal.get());
        dialog.Prepare(TEditMode::Add);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.dtp日期->setDate(QDate(2009, 5, 1));
        dialog.SetPartner(u"1"_s, u"甲公司"_s);
        dialog.edt收据编号->clear();
        QTest::keyClicks(dialog.edt收据编号, u"NO-7"_s);
        QTest::keyClicks(dialog.edt金额, u"30.5"_s);

        server->Kill();
        QTest::mouseClick(dialog.btn确定, Qt::LeftButton);
        QCOMPARE(messages.Texts().size(), 1);
        QCOMPARE(messages.Last(), notSavedMessage);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.edt收据编号->text(), u"NO-7"_s);
        QCOMPARE(dialog.edt金额->text(), u"30.5"_s);
        QCOMPARE(dialog.dtp日期->date(), QDate(2009, 5, 1));

        server->Start();
        messages.Clear();
        QTest::mouseClick(dialog.btn确定, Qt::LeftButton);
        QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join(u"|"_s)));
        QCOMPARE(messages.notices, QStringList{u"添加数据完成!"_s});
        QCOMPARE(db->Scalar(u"SELECT COUNT(*) FROM \"资金流水账\" WHERE \"收据编号\" = 'NO-7'"_s).toInt(), 1);
    }

    // The journal view stays usable: its refresh reports the failure instead of
    // crashing or hanging, and lists again once the server is back.
    void journalViewListsAgainOnceTheServerIsBack()
    {
        add(1);
        add(2);
        testlib::MessageRecorder messages;
        T资金流水账框架 frame;
        frame.resize(1100, 500);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.cbb查询->setCurrentIndex(2);
        frame.dtp日期->setDate(QDate(2009, 6, 1));
        QTest::mouseClick(frame.btn刷新, Qt::LeftButton);
        QCOMPARE(frame.grd数据->model()->rowCount(), 2);
        QCOMPARE(messages.Texts(), QStringList());

        server->Kill();
        QTest::mouseClick(frame.btn刷新, Qt::LeftButton);
        QCOMPARE(messages.Texts().size(), 1);

        server->Start();
        messages.Clear();
        QTest::mouseClick(frame.btn刷新, Qt::LeftButton);
        QCOMPARE(messages.Texts(), QStringList());
        QCOMPARE(frame.grd数据->model()->rowCount(), 2);
    }
};

VUZUR_TEST_MAIN(TestServerLoss)
#include "tst_serverloss.moc"
