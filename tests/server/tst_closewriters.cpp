// The month close against another seat writing at the same moment, on the embedded file
// and on a server: the stored nets count every entry through the closed day, and no
// entry joins the closed month afterwards.
#include "data/Booksettings.h"
#include "data/Maindm.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"

#include <QSqlError>
#include <QSqlQuery>
#include <future>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A plain client of its own, as isql or another program would be.
class PlainClient
{
public:
    PlainClient(const TInstallSettings& settings, const QString& name) : m_name(name)
    {
        const TInstallSettings::Target target = settings.DatabaseTarget();
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, m_name);
        db.setHostName(target.host);
        if (target.port > 0)
            db.setPort(target.port);
        db.setDatabaseName(target.path);
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
    }
    ~PlainClient()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase Db() const { return QSqlDatabase::database(m_name, false); }
    void Begin() const { QVERIFY(Db().transaction()); }
    // The database's error text; "" when the statement went through.
    QString Exec(const QString& sql) const
    {
        QSqlQuery q(Db());
        return q.exec(sql) ? QString() : q.lastError().text();
    }
    bool Commit() const { return Db().commit(); }

private:
    QString m_name;
};

QString insertOn(const QString& day, const QString& income)
{
    return uR"(INSERT INTO "资金流水账" ("日期", "收入", "支出", "收支类别") VALUES ('%1', %2, 0, '1'))"_s
        .arg(day, income);
}

} // namespace

class TestCloseWriters : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TPrivateServer> server;
    std::unique_ptr<testlib::TestDatabase> local;
    std::unique_ptr<testlib::TServerDatabase> shared;

    T主数据模块* module() const { return local ? local->Module() : shared->Module(); }
    TInstallSettings settings() const { return local ? local->Settings() : shared->Settings(); }
    QVariant scalar(const QString& sql) const { return local ? local->Scalar(sql) : shared->Scalar(sql); }
    void exec(const QString& sql) const { local ? local->Exec(sql) : shared->Exec(sql); }
    QString nets() const
    {
        return scalar(u"SELECT CAST(\"结账余额\" AS VARCHAR(32)) FROM \"帐套设置\""_s).toString();
    }
    QString sumThrough(const QString& day) const
    {
        return scalar(
                   uR"(SELECT CAST(SUM("收入" - "支出") AS VARCHAR(32)) FROM "资金流水账" WHERE "日期" <= '%1')"_s
                       .arg(day))
            .toString();
    }

    void open()
    {
        QFETCH(bool, onServer);
        if (onServer) {
            if (!server) {
                server = std::make_unique<testlib::TPrivateServer>();
                server->Start();
            }
            shared = std::make_unique<testlib::TServerDatabase>(*server);
        } else {
            local = std::make_unique<testlib::TestDatabase>();
        }
        exec(insertOn(u"2009-03-02"_s, u"100.25"_s));
        exec(insertOn(u"2009-04-02"_s, u"7"_s));
    }

    void where()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("embedded") << false;
        QTest::newRow("server") << true;
    }

private slots:
    void cleanup()
    {
        local.reset();
        shared.reset();
    }
    void cleanupTestCase() { server.reset(); }

    // GIVEN an entry of March not yet committed by another seat, WHEN March is closed,
    // THEN the close is refused with a message saying why, and closes once it is in.
    void closeRefusedWhileAnEntryIsUncommitted_data() { where(); }
    void closeRefusedWhileAnEntryIsUncommitted()
    {
        open();
        PlainClient other(settings(), u"other"_s);
        other.Begin();
        QCOMPARE(other.Exec(insertOn(u"2009-03-20"_s, u"538.5"_s)), QString());

        const QString refused =
            testlib::Raised([&] { SaveClosedThrough(module()->ConnectionName(), QDate(2009, 3, 31), 1); });
        QVERIFY2(refused.startsWith(u"其他用户正在添加或修改帐目，暂时不能结账，请稍后再试。\n"_s),
                 qPrintable(refused));
        QVERIFY(refused.size() > 30); // the engine's reason follows
        QVERIFY(scalar(u"SELECT \"结账日期\" FROM \"帐套设置\""_s).isNull());

        QVERIFY(other.Commit());
        SaveClosedThrough(module()->ConnectionName(), QDate(2009, 3, 31), 1);
        QCOMPARE(nets(), u"638.75"_s);
        QCOMPARE(nets(), sumThrough(u"2009-03-31"_s));
    }

    // GIVEN another seat with an uncommitted entry of March that commits while the close
    // waits, THEN the close counts it.
    void closeWaitsForAWriterThatCommits_data() { where(); }
    void closeWaitsForAWriterThatCommits()
    {
        open();
        std::promise<void> inserted;
        std::promise<bool> committed;
        std::thread writer([&, s = settings()] {
            bool ok = false;
            {
                PlainClient other(s, u"writer"_s);
                ok =
                    other.Db().transaction() && other.Exec(insertOn(u"2009-03-20"_s, u"4063.25"_s)).isEmpty();
                inserted.set_value();
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                ok = ok && other.Commit();
            }
            committed.set_value(ok);
        });
        inserted.get_future().wait();
        const QString failure =
            testlib::Raised([&] { SaveClosedThrough(module()->ConnectionName(), QDate(2009, 3, 31), 10); });
        writer.join();
        QVERIFY(committed.get_future().get());
        QCOMPARE(failure, QString());
        QCOMPARE(nets(), u"4163.50"_s);
    }

    // GIVEN another seat whose transaction began before the close, WHEN it adds, changes
    // or deletes an entry of the closed month after the close, THEN the database refuses.
    void aWriterOlderThanTheCloseCannotEnterTheMonth_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::addColumn<QString>("statement");
        for (const bool onServer : {false, true}) {
            const char* at = onServer ? "server" : "embedded";
            QTest::addRow("%s: add", at) << onServer << insertOn(u"2009-03-20"_s, u"538.5"_s);
            QTest::addRow("%s: change", at)
                << onServer << uR"(UPDATE "资金流水账" SET "收入" = 1 WHERE "日期" = '2009-03-02')"_s;
            QTest::addRow("%s: delete", at)
                << onServer << uR"(DELETE FROM "资金流水账" WHERE "日期" = '2009-03-02')"_s;
            QTest::addRow("%s: move in", at)
                << onServer
                << uR"(UPDATE "资金流水账" SET "日期" = '2009-03-31' WHERE "日期" = '2009-04-02')"_s;
        }
    }
    void aWriterOlderThanTheCloseCannotEnterTheMonth()
    {
        QFETCH(QString, statement);
        open();
        PlainClient other(settings(), u"other"_s);
        other.Begin();
        // The other seat's snapshot is taken now, with March still open.
        QCOMPARE(other.Exec(u"SELECT COUNT(*) FROM \"帐套设置\""_s), QString());
        SaveClosedThrough(module()->ConnectionName(), QDate(2009, 3, 31), 1);

        const QString error = other.Exec(statement);
        QVERIFY2(error.contains(ClosedMonthMessage), qPrintable(error));
        other.Commit();
        QCOMPARE(nets(), u"100.25"_s);
        QCOMPARE(nets(), sumThrough(u"2009-03-31"_s));
    }
};

VUZUR_TEST_MAIN(TestCloseWriters)
#include "tst_closewriters.moc"
