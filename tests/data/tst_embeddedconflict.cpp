// The stored row is checked before a change or delete on the embedded file too: two
// connections of one process stand in for two windows on the same books.
#include "data/Maindm.h"
#include "journal/Moneylogdm.h"
#include "partners/Customerdm.h"
#include "tests/testlib/Testlib.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString changedMessage = u"该记录已被其他用户修改，请刷新后重试。"_s;
const QString goneMessage = u"该记录已不存在，列表已刷新。"_s;

} // namespace

class TestEmbeddedConflict : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<T主数据模块> otherMain;
    std::unique_ptr<T往来单位模块> mine, other;

    QString storedRemark() const
    {
        return db->Scalar(u"SELECT \"备注\" FROM \"往来单位\" WHERE \"索引\" = 1"_s).toString();
    }

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        db->Exec(u"INSERT INTO \"往来单位\" (\"索引\", \"单位名称\", \"收入累计\", \"备注\") "
                 u"VALUES (1, '甲公司', 10.5, '原来')"_s);
        otherMain = std::make_unique<T主数据模块>(nullptr, db->Settings());
        other = std::make_unique<T往来单位模块>(nullptr);
        主数据模块 = db->Module();
        mine = std::make_unique<T往来单位模块>(nullptr);
        QVERIFY(mine->ds数据->ConnectionName() != other->ds数据->ConnectionName());
        for (T往来单位模块* seat : {mine.get(), other.get()}) {
            seat->Query单位名称(QString());
            seat->ReadData();
        }
    }

    void cleanup()
    {
        other.reset();
        mine.reset();
        otherMain.reset();
        db.reset();
    }

    // GIVEN both read the row WHEN the other connection changes or deletes it first
    // THEN this one's change or delete is refused and the other's outcome stands.
    void laterChangeIsRefused_data()
    {
        QTest::addColumn<bool>("otherDeletes");
        QTest::addColumn<bool>("thenDelete");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        QTest::newRow("change after a change") << false << false << changedMessage << 1;
        QTest::newRow("delete after a change") << false << true << changedMessage << 1;
        QTest::newRow("change after a delete") << true << false << goneMessage << 0;
        QTest::newRow("delete after a delete") << true << true << goneMessage << 0;
    }
    void laterChangeIsRefused()
    {
        QFETCH(bool, otherDeletes);
        QFETCH(bool, thenDelete);
        QFETCH(QString, message);
        QFETCH(int, rows);
        if (otherDeletes) {
            other->vesksql数据->Delete();
        } else {
            other->Set备注(u"别的"_s);
            other->UpdateData();
        }
        const QString raised = testlib::Raised([this, thenDelete] {
            if (thenDelete) {
                mine->vesksql数据->Delete();
            } else {
                mine->Set备注(u"我的"_s);
                mine->UpdateData();
            }
        });
        QCOMPARE(raised, message);
        QCOMPARE(db->Count(u"往来单位"_s), rows);
        if (rows > 0)
            QCOMPARE(storedRemark(), u"别的"_s);
    }

    // Read again, the row can be changed: the refusal was no fault of the connection.
    void changeAfterReadingAgainGoesThrough()
    {
        other->Set备注(u"别的"_s);
        other->UpdateData();
        mine->Set备注(u"我的"_s);
        QCOMPARE(testlib::Raised([this] { mine->UpdateData(); }), changedMessage);
        mine->Relist();
        mine->ReadData();
        mine->Set备注(u"我的"_s);
        mine->UpdateData();
        QCOMPARE(storedRemark(), u"我的"_s);
    }

    // Every kind of stored value reads back as the row set read it: an unchanged row
    // is never taken for a changed one.
    void unchangedRowOfAnyValuesGoesThrough_data()
    {
        QTest::addColumn<QString>("values");
        QTest::newRow("nulls")
            << u"'2009-03-01', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL"_s;
        QTest::newRow("everything")
            << u"'2009-03-01', 0.10, 9999999999999.99, '1', '甲 ', '用途', 'NO-1', '类别', '凭证', '张三', "
               u"'备注', 7"_s;
        QTest::newRow("empty texts and zeros")
            << u"'2009-12-31', 0, -0.01, '', '', '', '', '', '', '', '', 0"_s;
        QTest::newRow("quotes and colons") << u"'2009-01-01', 1, 1, '0', 'a''b', ':x', '\"', '%', '_', '\\', "
                                              u"'  ', -1"_s;
    }
    void unchangedRowOfAnyValuesGoesThrough()
    {
        QFETCH(QString, values);
        db->Exec(u"INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                 u"\"款项用途\", \"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", "
                 u"\"往来单位索引\") VALUES ("_s +
                 values + u")"_s);
        T资金流水帐模块 journal(nullptr);
        journal.QueryYear(QDate(2009, 6, 1));
        QCOMPARE(journal.ds数据->RecordCount(), 1);
        journal.ReadData();
        journal.Set备注(u"新备注"_s);
        journal.UpdateData();
        QCOMPARE(db->Scalar(u"SELECT \"备注\" FROM \"资金流水账\""_s).toString(), u"新备注"_s);
        journal.ReadData();
        QVERIFY(testlib::Raised([&journal] { journal.vesksql数据->Delete(); }).isEmpty());
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
    }
};

VUZUR_TEST_MAIN(TestEmbeddedConflict)
#include "tst_embeddedconflict.moc"
