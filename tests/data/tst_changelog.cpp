#include "data/Booksettings.h"
#include "data/Changelog.h"
#include "data/Maindm.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskbase.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// The log's rows as "用户|操作|表名|行索引|旧值|新值", oldest first.
QStringList logRows(const testlib::TestDatabase& db)
{
    QStringList rows;
    QSqlQuery q(db.Module()->db数据库());
    if (!q.exec(u"SELECT \"用户\", \"操作\", \"表名\", \"行索引\", \"旧值\", \"新值\" FROM \"操作日志\" "
                "ORDER BY \"索引\""_s))
        qFatal("%s", qPrintable(q.lastError().text()));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 6; ++i)
            cells << (q.isNull(i) ? u"-"_s : q.value(i).toString());
        rows << cells.join(u'|');
    }
    return rows;
}

// A change through the program's own runner, as every list and dialog makes it.
void change(const QString& sql)
{
    主数据模块->qry主数据.SetSQL(sql);
    主数据模块->qry主数据.ExecSQL();
}

const QString journalRow = u"INSERT INTO \"资金流水账\" (\"索引\", \"日期\", \"收入\", \"支出\", "
                           u"\"收支类别\", \"往来单位\", \"备注\") "
                           "VALUES (7, '2009-05-01', 12.5, 0, '1', '华联', NULL)"_s;

} // namespace

class TestChangelog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<testlib::TestDatabase>();
        SetSessionUser(m_db->Module()->ConnectionName(), u"出纳"_s);
    }
    void cleanup()
    {
        SetSessionUser(m_db->Module()->ConnectionName(), QString());
        m_db.reset();
    }

    void eachActionLogsItsRow_data()
    {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("logged");
        QTest::newRow("journal add") << QString() << journalRow
                                     << u"出纳|添加|资金流水账|7|-|日期=2009-05-01\n收入=12.50\n支出=0.00\n"
                                        "收支类别=1\n往来单位=华联\n款项用途\n收据编号\n款项类别\n收据凭证\n"
                                        "经手人\n备注\n往来单位索引\n账户索引=1\n转账号\n"_s;
        QTest::newRow("journal change of two columns")
            << journalRow
            << u"UPDATE \"资金流水账\" SET \"收入\" = 20, \"备注\" = '改''过', \"往来单位\" = '华联' "
               "WHERE \"索引\" = 7"_s
            << u"出纳|修改|资金流水账|7|收入=12.50\n备注\n|收入=20.00\n备注=改'过\n"_s;
        QTest::newRow("journal delete")
            << journalRow << u"DELETE FROM \"资金流水账\" WHERE \"索引\" = 7"_s
            << u"出纳|删除|资金流水账|7|日期=2009-05-01\n收入=12.50\n支出=0.00\n收支类别=1\n往来单位=华联\n"
               "款项用途\n收据编号\n款项类别\n收据凭证\n经手人\n备注\n往来单位索引\n账户索引=1\n转账号\n|-"_s;
        QTest::newRow("partner change")
            << u"INSERT INTO \"往来单位\" (\"索引\", \"单位名称\") VALUES (3, '甲')"_s
            << u"UPDATE \"往来单位\" SET \"联系电话\" = '010' WHERE \"索引\" = 3"_s
            << u"出纳|修改|往来单位|3|联系电话\n|联系电话=010\n"_s;
        QTest::newRow("employee delete")
            << u"INSERT INTO \"员工信息\" (\"索引\", \"姓名\", \"备注\") VALUES (4, '张三', '一行\\n二\\行')"_s
            << u"DELETE FROM \"员工信息\" WHERE \"索引\" = 4"_s
            << u"出纳|删除|员工信息|4|姓名=张三\n性别\n电话\n住址\n备注=一行\\\\n二\\\\行\n|-"_s;
        // The digest never reaches the log.
        QTest::newRow("user's password")
            << QString()
            << u"UPDATE \"用户\" SET \"密码\" = '0cc175b9c0f1b6a831c399e269772661' WHERE \"用户名\" = 'verev'"_s
            << u"出纳|修改|用户|verev|密码=（原密码）\n|密码=（已修改）\n"_s;
        QTest::newRow("user deleted")
            << u"INSERT INTO \"用户\" (\"用户名\", \"密码\", \"允许浏览\", \"允许管理\") VALUES ('会计', "
               "'0cc175b9c0f1b6a831c399e269772661', '1', '0')"_s
            << u"DELETE FROM \"用户\" WHERE \"用户名\" = '会计'"_s
            << u"出纳|删除|用户|会计|允许浏览=1\n允许添加\n允许编辑\n允许删除\n创建日期\n允许管理=0\n|-"_s;
    }
    void eachActionLogsItsRow()
    {
        QFETCH(QString, arrange);
        QFETCH(QString, sql);
        QFETCH(QString, logged);
        if (!arrange.isEmpty()) {
            change(arrange);
            m_db->Exec(u"ALTER TRIGGER \"操作日志_只读\" INACTIVE"_s);
            m_db->Exec(u"DELETE FROM \"操作日志\""_s);
            m_db->Exec(u"ALTER TRIGGER \"操作日志_只读\" ACTIVE"_s);
        }
        change(sql);
        QCOMPARE(logRows(*m_db), QStringList{logged});
        QVERIFY(!logRows(*m_db).join(u' ').contains(u"0cc175b9"_s));
    }

    void noOpSaveLogsNothing()
    {
        change(journalRow);
        const QStringList before = logRows(*m_db);
        change(u"UPDATE \"资金流水账\" SET \"收入\" = 12.50, \"备注\" = NULL WHERE \"索引\" = 7"_s);
        QCOMPARE(logRows(*m_db), before);
    }

    // Whoever bypasses the program is logged as the database's user.
    void outsideStatementLogsTheDatabaseUser()
    {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(u"QIBASE"_s, u"outside"_s);
            other.setDatabaseName(m_db->Path());
            other.setUserName(m_db->Settings().user);
            other.setPassword(m_db->Settings().password);
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            QSqlQuery q(other);
            QVERIFY2(q.exec(u"INSERT INTO \"员工信息\" (\"索引\", \"姓名\") VALUES (9, '李四')"_s),
                     qPrintable(q.lastError().text()));
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(u"outside"_s);
        const QStringList rows = logRows(*m_db);
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows[0].startsWith(m_db->Settings().user.toUpper() + u"|添加|员工信息|9|"_s),
                 qPrintable(rows[0]));
    }

    void refusedSaveLogsNothing()
    {
        change(journalRow);
        SaveClosedThrough(m_db->Module()->ConnectionName(), QDate(2009, 5, 31));
        const QStringList before = logRows(*m_db);
        // The entry, the cash account's stored nets, the close.
        QCOMPARE(before.size(), 3);
        QVERIFY2(before[1].startsWith(u"出纳|修改|账户|1|结账余额\n|结账余额="_s), qPrintable(before[1]));
        QVERIFY2(before[2].startsWith(
                     u"出纳|结账|帐套设置|1|结账日期\n结账余额\n|结账日期=2009-05-31\n结账余额="_s),
                 qPrintable(before[2]));
        QVERIFY(!testlib::Raised([] { change(u"UPDATE \"资金流水账\" SET \"收入\" = 1"_s); }).isEmpty());
        QVERIFY(!testlib::Raised([] { change(u"DELETE FROM \"资金流水账\""_s); }).isEmpty());
        QCOMPARE(logRows(*m_db), before);
    }

    void logRefusesUpdateAndDelete_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("update") << u"UPDATE \"操作日志\" SET \"用户\" = '别人'"_s;
        QTest::newRow("delete") << u"DELETE FROM \"操作日志\""_s;
    }
    void logRefusesUpdateAndDelete()
    {
        QFETCH(QString, sql);
        change(journalRow);
        const QStringList before = logRows(*m_db);
        const QString message = testlib::Raised([&] { change(sql); });
        QVERIFY2(message.contains(LogReadOnlyMessage), qPrintable(message));
        QCOMPARE(logRows(*m_db), before);
    }

    // Time and user are the database's, even for a row written by hand.
    void eventsCannotNameAnotherUser()
    {
        change(
            u"INSERT INTO \"操作日志\" (\"用户\", \"时间\", \"操作\") VALUES ('老板', '2000-01-01', '备份')"_s);
        LogEvent(m_db->Module()->ConnectionName(), u"登录"_s, u"用户"_s, u"出纳"_s, QString());
        QCOMPARE(logRows(*m_db), (QStringList{u"出纳|备份|-|-|-|-"_s, u"出纳|登录|用户|出纳|-|-"_s}));
        QVERIFY(m_db->Scalar(u"SELECT MIN(\"时间\") FROM \"操作日志\""_s).toDateTime().date().year() > 2000);
    }

    // A connection opened afresh names the logged-in user again before the change.
    void reopenedConnectionNamesTheUserAgain()
    {
        m_db->Module()->db数据库().close();
        change(journalRow);
        QCOMPARE(logRows(*m_db).value(0).section(u'|', 0, 1), u"出纳|添加"_s);
    }

    void valuesReadBackAsWritten()
    {
        change(u"INSERT INTO \"员工信息\" (\"索引\", \"姓名\", \"备注\") VALUES (5, '王=五', 'a\\b' || "
               "ASCII_CHAR(10) || 'c')"_s);
        const QString text = m_db->Scalar(u"SELECT \"新值\" FROM \"操作日志\""_s).toString();
        const TLogValues values = ParseLogValues(text);
        QCOMPARE(values.size(), 5);
        QCOMPARE(values[0], (QPair<QString, QString>(u"姓名"_s, u"王=五"_s)));
        QVERIFY(values[1].second.isNull());
        QCOMPARE(values[4], (QPair<QString, QString>(u"备注"_s, u"a\\b\nc"_s)));
    }

private:
    std::unique_ptr<testlib::TestDatabase> m_db;
};

VUZUR_TEST_MAIN(TestChangelog)
#include "tst_changelog.moc"
