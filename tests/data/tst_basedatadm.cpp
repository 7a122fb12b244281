#include "data/Basedatadm.h"
#include "data/Maindm.h"
#include "tests/testlib/Testlib.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList PartnerFields = {u"单位名称"_s, u"收入累计"_s, u"支出累计"_s, u"收支累计"_s,
                                   u"帐目累计"_s, u"联系电话"_s, u"地址"_s,     u"备注"_s};

// The partner table through the base module, counting what reaches the runner.
struct Partners : T基本数据模块
{
    Partners() : T基本数据模块(nullptr, u"往来单位"_s, u"索引"_s, PartnerFields)
    {
        const auto execute = vesksql数据->OnExecuteSQL;
        vesksql数据->OnExecuteSQL = [this, execute](vesk::TVeskSQLExecute* sender) {
            sent << sender->SQL;
            execute(sender);
        };
    }
    void SelectAll() { vesksql数据->Select(QString(), u"\"索引\""_s); }
    void Set(const QString& name, const QString& value) { vesksql数据->SetFieldData(name, value, u"0"_s); }
    void SetAll(const QString& name)
    {
        for (const QString& field : PartnerFields)
            Set(field, field == u"单位名称"_s ? name : QString());
    }
    QStringList sent;
};

} // namespace

class TestBasedatadm : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        messages = std::make_unique<testlib::MessageRecorder>();
    }
    void cleanup()
    {
        messages.reset();
        db.reset();
    }

    void addListsTheNewRowAsCurrent()
    {
        db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('甲')"_s);
        Partners m;
        m.SelectAll();
        QCOMPARE(m.ds数据->RecordCount(), 1);
        // Someone else adds a row meanwhile: ours is still the one made current.
        db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('别人的')"_s);
        m.SetAll(u"乙"_s);
        m.AddData();
        QCOMPARE(m.sent.size(), 1);
        // The key comes from the table's identity before the insert: the two rows
        // before took 1 and 2.
        QVERIFY2(m.sent.first().contains(u"\"索引\""_s), qPrintable(m.sent.first()));
        QCOMPARE(m.ds数据->RecordCount(), 3);
        QCOMPARE(m.ds数据->RecNo(), 3);
        QCOMPARE(m.ds数据->FieldText(u"索引"_s), u"3"_s);
        QCOMPARE(m.ds数据->FieldText(u"单位名称"_s), u"乙"_s);
        QCOMPARE(m.ds数据->FieldText(u"收入累计"_s), u"0.00"_s); // empty amounts took their default
    }

    void addToAnEmptyListShowsTheRow()
    {
        Partners m;
        m.SelectAll();
        QCOMPARE(m.ds数据->RecordCount(), 0);
        m.SetAll(u"甲"_s);
        m.AddData();
        QCOMPARE(m.ds数据->RecordCount(), 1);
        QCOMPARE(m.ds数据->RecNo(), 1);
    }

    void updateFollowsTheChangedRow()
    {
        for (const QString& name : {u"A"_s, u"B"_s, u"C"_s})
            db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('%1')"_s.arg(name));
        Partners m;
        m.vesksql数据->Select(QString(), u"\"单位名称\""_s);
        m.ds数据->SetRecNo(1); // A
        m.ReadData();
        m.Set(u"单位名称"_s, u"Z"_s); // moves to the end of the name order
        m.UpdateData();
        QCOMPARE(m.ds数据->RecordCount(), 3);
        QCOMPARE(m.ds数据->RecNo(), 3);
        QCOMPARE(m.ds数据->FieldText(u"单位名称"_s), u"Z"_s);
        QCOMPARE(m.ds数据->FieldText(u"索引"_s), u"1"_s);
    }

    void updateAfterReadWithoutChangeSendsNothing()
    {
        db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\", \"备注\") VALUES ('甲', '备')"_s);
        Partners m;
        m.SelectAll();
        m.ReadData();
        m.Set(u"单位名称"_s, u"甲"_s);
        m.UpdateData();
        QCOMPARE(m.sent, QStringList());
        m.Set(u"备注"_s, u"新"_s);
        m.UpdateData();
        QCOMPARE(m.sent.size(), 1);
        QCOMPARE(db->Scalar(u"SELECT \"备注\" FROM \"往来单位\""_s).toString(), u"新"_s);
    }

    void deleteData_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("left");
        QTest::addColumn<QStringList>("noticed");
        QTest::newRow("closed set") << 2 << false << true << QStringList() << 2 << QStringList();
        QTest::newRow("empty set") << 0 << true << true << QStringList() << 0 << QStringList();
        QTest::newRow("cancel") << 2 << true << false << QStringList{u"确定删除记录 2 ？"_s} << 2
                                << QStringList();
        QTest::newRow("ok") << 2 << true << true << QStringList{u"确定删除记录 2 ？"_s} << 1
                            << QStringList{u"删除数据完成!"_s};
    }

    void deleteData()
    {
        QFETCH(int, rows);
        QFETCH(bool, open);
        QFETCH(bool, answer);
        QFETCH(QStringList, shown);
        QFETCH(int, left);
        QFETCH(QStringList, noticed);
        for (int i = 0; i < rows; ++i)
            db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('p%1')"_s.arg(i));
        Partners m;
        if (open) {
            m.SelectAll();
            m.ds数据->SetRecNo(2);
        }
        messages->answers.enqueue(answer);
        m.DeleteData();
        QCOMPARE(messages->Texts(), shown);
        QCOMPARE(messages->notices, noticed);
        QCOMPARE(m.sent.size(), answer && !shown.isEmpty() ? 1 : 0);
        QCOMPARE(db->Count(u"往来单位"_s), left);
        if (open)
            QCOMPARE(m.ds数据->RecordCount(), left); // listed again
        if (left == 1)
            QCOMPARE(db->Scalar(u"SELECT \"单位名称\" FROM \"往来单位\""_s).toString(), u"p0"_s);
    }

    void failedDeleteIsReported()
    {
        db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('p')"_s);
        Partners m;
        m.SelectAll();
        m.vesksql数据->OnExecuteSQL = [](vesk::TVeskSQLExecute*) {
            throw vesk::Exception(u"lock conflict"_s);
        };
        messages->answers.enqueue(true);
        m.DeleteData();
        QCOMPARE(testlib::Headlines(messages->Texts()),
                 (QStringList{u"确定删除记录 1 ？"_s, u"删除数据出错!"_s}));
        QVERIFY2(testlib::Cause(messages->Last()).contains(u"lock conflict"_s), qPrintable(messages->Last()));
        QCOMPARE(messages->messages.last().kind, vesk::MessageKind::Error);
        QVERIFY(messages->notices.isEmpty());
        QCOMPARE(db->Count(u"往来单位"_s), 1);
    }

    void deleteMakesTheFollowingRowCurrent_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("current"); // the key, "" for none
        QTest::newRow("middle") << 3 << 2 << u"3"_s;
        QTest::newRow("first") << 3 << 1 << u"2"_s;
        QTest::newRow("last: the one before") << 3 << 3 << u"2"_s;
        QTest::newRow("only") << 1 << 1 << QString();
    }

    void deleteMakesTheFollowingRowCurrent()
    {
        QFETCH(int, rows);
        QFETCH(int, deleted);
        QFETCH(QString, current);
        for (int i = 1; i <= rows; ++i)
            db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('p%1')"_s.arg(i));
        Partners m;
        m.SelectAll();
        m.ds数据->SetRecNo(deleted);
        messages->answers.enqueue(true);
        m.DeleteData();
        QCOMPARE(m.ds数据->RecordCount(), rows - 1);
        QCOMPARE(m.ds数据->FieldText(u"索引"_s), current);
    }

    // Another statement removed the row after it was listed.
    void vanishedRowIsNoSuccess_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("delete") << false;
        QTest::newRow("update") << true;
    }

    void vanishedRowIsNoSuccess()
    {
        QFETCH(bool, update);
        db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('甲')"_s);
        db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('乙')"_s);
        Partners m;
        m.SelectAll();
        m.ReadData();
        db->Exec(u"DELETE FROM \"往来单位\" WHERE \"索引\" = 1"_s);
        if (update) {
            m.Set(u"备注"_s, u"改"_s);
            QCOMPARE(testlib::Raised([&m] { m.UpdateData(); }), u"该记录已不存在，列表已刷新。"_s);
            QCOMPARE(db->Count(u"往来单位"_s), 1);
            return; // the dialog says so and lists again
        }
        messages->answers.enqueue(true);
        m.DeleteData();
        QCOMPARE(messages->Texts(), (QStringList{u"确定删除记录 1 ？"_s, u"该记录已不存在，列表已刷新。"_s}));
        QCOMPARE(messages->messages.last().kind, vesk::MessageKind::Error);
        QVERIFY(messages->notices.isEmpty());
        QCOMPARE(m.ds数据->RecordCount(), 1);
        QCOMPARE(m.ds数据->FieldText(u"单位名称"_s), u"乙"_s);
    }

    void hostileValuesAreStoredExactly_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("apostrophe") << u"O'Brien"_s;
        QTest::newRow("injection") << u"x'); DELETE FROM \"往来单位\"; --"_s;
        QTest::newRow("colon") << u"a :b :1"_s;
        QTest::newRow("percent and underscore") << u"100%_x"_s;
        QTest::newRow("backslash") << u"C:\\temp\\"_s;
        QTest::newRow("double quote") << u"say \"hi\""_s;
        QTest::newRow("Chinese") << u"杭州青枫贸易有限公司"_s;
        QTest::newRow("outside GBK") << u"笑😀"_s;
        QTest::newRow("64 characters") << QString(64, QChar(u'汉'));
    }

    void hostileValuesAreStoredExactly()
    {
        QFETCH(QString, value);
        db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('bystander')"_s);
        Partners m;
        m.SetAll(value);
        m.Set(u"备注"_s, value);
        m.AddData();
        m.SelectAll();
        QCOMPARE(m.ds数据->RecordCount(), 2);
        m.ds数据->SetRecNo(2);
        QCOMPARE(m.ds数据->FieldText(u"单位名称"_s), value);
        QCOMPARE(m.ds数据->FieldText(u"备注"_s), value);

        // Changed and read back again: the other row stays as it was.
        m.ReadData();
        m.Set(u"地址"_s, value);
        m.UpdateData();
        m.SelectAll();
        m.ds数据->SetRecNo(2);
        QCOMPARE(m.ds数据->FieldText(u"地址"_s), value);
        QCOMPARE(
            db->Scalar(
                  u"SELECT COUNT(*) FROM \"往来单位\" WHERE \"单位名称\" = 'bystander' AND \"地址\" IS NULL"_s)
                .toInt(),
            1);
    }

    void unconvertibleValueChangesNothing()
    {
        db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\", \"收入累计\") VALUES ('甲', 5)"_s);
        Partners m;
        m.SelectAll();
        m.ReadData();
        m.Set(u"单位名称"_s, u"乙"_s);
        m.Set(u"收入累计"_s, u"abc"_s);
        bool raised = false;
        try {
            m.UpdateData();
        } catch (const vesk::Exception& e) {
            raised = !e.Message().isEmpty();
        }
        QVERIFY(raised);
        QCOMPARE(db->Scalar(u"SELECT \"单位名称\" || '/' || \"收入累计\" FROM \"往来单位\""_s).toString(),
                 u"甲/5.00"_s);
    }

private:
    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<testlib::MessageRecorder> messages;
};

VUZUR_TEST_MAIN(TestBasedatadm)
#include "tst_basedatadm.moc"
