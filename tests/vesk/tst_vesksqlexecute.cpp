// The record gateway over a real row set: stored and new values, the statements it
// hands to its events, and what the database makes of them.
#include "tests/testlib/Testlib.h"
#include "vesk/Vesksqlexecute.h"

using vesk::TFieldData;
using vesk::TVeskDataSet;
using vesk::TVeskSQLExecute;

namespace {

const QString partners = QStringLiteral("往来单位");
const QStringList partnerFields = {QStringLiteral("单位名称"), QStringLiteral("收入累计"),
                                   QStringLiteral("支出累计"), QStringLiteral("收支累计"),
                                   QStringLiteral("帐目累计"), QStringLiteral("联系电话"),
                                   QStringLiteral("地址"),     QStringLiteral("备注")};
const QString partnerSelect = QStringLiteral(
    R"(SELECT  "索引" , "单位名称" , "收入累计" , "支出累计" , "收支累计" , "帐目累计" , "联系电话" , )"
    R"("地址" , "备注"  FROM  "往来单位" )");

// A gateway on the partner table whose events open its row set and run statements
// through the shared runner, recording what reaches them.
struct Gateway
{
    explicit Gateway(const testlib::TestDatabase& db, const QStringList& fields = partnerFields)
    {
        dataSet.SetConnectionName(db.Module()->ConnectionName());
        gateway.SetTableName(partners);
        gateway.SetKeyField(QStringLiteral("索引"));
        gateway.SetFieldList(fields);
        gateway.DataSet = &dataSet;
        dataSet.SetFieldDefs(QStringList{QStringLiteral("索引")} + fields);
        gateway.AddFields();
        gateway.OnActiveSQL = [this](TVeskSQLExecute* sender) {
            senders << sender;
            selected << sender->SQL;
            dataSet.Close();
            dataSet.SetSelectSQL(sender->SQL);
            dataSet.Open();
        };
        gateway.OnExecuteSQL = [this, &db](TVeskSQLExecute* sender) {
            senders << sender;
            executed << sender->SQL;
            db.Module()->qry主数据.SetSQL(sender->SQL);
            db.Module()->qry主数据.ExecSQL();
        };
    }

    TFieldData* entry(const QString& name) const { return gateway.Maker()->Fields->Find(name); }
    TFieldData* key() const { return gateway.Maker()->KeyField; }

    TVeskDataSet dataSet;
    TVeskSQLExecute gateway;
    QList<TVeskSQLExecute*> senders;
    QStringList selected;
    QStringList executed;
};

void addPartner(const testlib::TestDatabase& db, const QString& name,
                const QString& remark = QStringLiteral("NULL"))
{
    db.Exec(
        QStringLiteral(R"(INSERT INTO "往来单位" ("单位名称", "备注") VALUES ('%1', %2))").arg(name, remark));
}

QString keyOf(const testlib::TestDatabase& db, const QString& name)
{
    return db.Scalar(QStringLiteral(R"(SELECT "索引" FROM "往来单位" WHERE "单位名称" = '%1')").arg(name))
        .toString();
}

QString raisedMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const vesk::Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}

} // namespace

class TestSqlExecute : public QObject
{
    Q_OBJECT

private slots:
    void properties();
    void missingEvents_data();
    void missingEvents();
    void nothingToSendNeedsNoEvent();
    void readsTheCurrentRow();
    void setFieldData_data();
    void setFieldData();
    void emptyValueReadsTheRowCurrentNow();
    void refreshDataMirrorsTheRow();
    void updateAfterRefreshSendsNothing();
    void updateWritesOnlyTheChangedColumns();
    void query_data();
    void query();
    void keyIsTheOneReadLast();
    void insertLeavesTheKeyToTheDatabase();
    void insertWithoutColumnsHandsOnAnEmptyText();
    void handlerErrorsPassThrough();
    void missingColumnRaisesTheDataSetsError();
    void unknownEntryRaises();
};

void TestSqlExecute::properties()
{
    TVeskSQLExecute gateway;
    QVERIFY(gateway.SQL.isEmpty());
    QCOMPARE(gateway.DataSet, nullptr);
    gateway.SetTableName(QStringLiteral("员工信息"));
    gateway.SetKeyField(QStringLiteral("索引"));
    QCOMPARE(gateway.GetTableName(), QStringLiteral("员工信息"));
    QCOMPARE(gateway.Maker()->TableName, QStringLiteral("员工信息"));
    QCOMPARE(gateway.GetKeyField(), QStringLiteral("索引"));
    QCOMPARE(gateway.Maker()->KeyField->Name, QStringLiteral("索引"));

    gateway.AddFields(); // an empty list adds nothing
    QCOMPARE(gateway.Maker()->Fields->Count(), 0);

    QStringList fields{QStringLiteral("姓名"), QStringLiteral("住址")};
    gateway.SetFieldList(fields);
    fields << QStringLiteral("电话"); // the gateway keeps its own copy
    QCOMPARE(gateway.FieldList(), (QStringList{QStringLiteral("姓名"), QStringLiteral("住址")}));
    gateway.AddFields();
    QCOMPARE(gateway.Maker()->Fields->Count(), 2);
    QCOMPARE(gateway.Maker()->Fields->Items(0)->Name, QStringLiteral("姓名"));
    QCOMPARE(gateway.Maker()->Fields->Items(1)->Name, QStringLiteral("住址"));
    gateway.AddFields(); // a second call appends the columns again
    QCOMPARE(gateway.Maker()->Fields->Count(), 4);
    QCOMPARE(gateway.Maker()->Fields->Items(3)->Name, QStringLiteral("住址"));
}

void TestSqlExecute::missingEvents_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sql");
    QTest::newRow("select") << 0 << "OnActiveSQL事件没有定义" << partnerSelect + ";";
    QTest::newRow("query") << 1 << "OnActiveSQL事件没有定义" << partnerSelect + R"( WHERE  "备注" = 'x' ;)";
    QTest::newRow("insert")
        << 2 << "OnExecuteSQL事件没有定义"
        << R"(INSERT INTO  "往来单位"  ( "单位名称" , "收入累计" , "支出累计" , "收支累计" , "帐目累计" , )"
           R"("联系电话" , "地址" , "备注" ) VALUES ( '' , '' , '' , '' , '' , '' , '' , 'v' );)";
    QTest::newRow("update") << 3 << "OnExecuteSQL事件没有定义"
                            << R"(UPDATE  "往来单位"  SET  "备注" = 'v'  WHERE  "索引" = '' ;)";
    QTest::newRow("delete") << 4 << "OnExecuteSQL事件没有定义"
                            << R"(DELETE FROM  "往来单位"  WHERE  "索引" = '' ;)";
}

void TestSqlExecute::missingEvents()
{
    QFETCH(int, operation);
    QFETCH(QString, message);
    QFETCH(QString, sql);
    TVeskSQLExecute gateway;
    gateway.SetTableName(partners);
    gateway.SetKeyField(QStringLiteral("索引"));
    gateway.SetFieldList(partnerFields);
    gateway.AddFields();
    gateway.Maker()->Fields->Find(QStringLiteral("备注"))->Value = QStringLiteral("v");
    gateway.Maker()->Fields->Find(QStringLiteral("备注"))->ValueSet = true;
    // The other event alone does not do.
    gateway.OnActiveSQL = operation >= 2 ? TVeskSQLExecute::TNotifyEvent([](TVeskSQLExecute*) {}) : nullptr;
    gateway.OnExecuteSQL = operation < 2 ? TVeskSQLExecute::TNotifyEvent([](TVeskSQLExecute*) {}) : nullptr;
    const QString raised = raisedMessage([&] {
        switch (operation) {
        case 0:
            gateway.Select(QString(), QString());
            break;
        case 1:
            gateway.Query(QStringLiteral("备注"), QStringLiteral("x"), false, QString());
            break;
        case 2:
            gateway.Insert(false);
            break;
        case 3:
            gateway.Update(false);
            break;
        case 4:
            gateway.Delete();
            break;
        }
    });
    QCOMPARE(raised, message);
    QCOMPARE(gateway.SQL, sql); // the statement was built before the event was wanted
}

void TestSqlExecute::nothingToSendNeedsNoEvent()
{
    TVeskSQLExecute gateway;
    gateway.SetFieldList(partnerFields);
    gateway.AddFields();
    gateway.SQL = QStringLiteral("old");
    gateway.Update(false);
    QVERIFY(gateway.SQL.isEmpty());
}

void TestSqlExecute::readsTheCurrentRow()
{
    testlib::TestDatabase db;
    addPartner(db, QStringLiteral("甲"), QStringLiteral("'备一'"));
    addPartner(db, QStringLiteral("乙"));
    Gateway g(db);
    g.gateway.Select(QString(), QStringLiteral(R"("索引")"));

    g.entry(QStringLiteral("备注"))->ValueSet = true;
    QCOMPARE(g.gateway.GetFieldData(QStringLiteral("备注")), QStringLiteral("备一"));
    QCOMPARE(g.entry(QStringLiteral("备注"))->OldValue, QStringLiteral("备一"));
    QVERIFY(!g.entry(QStringLiteral("备注"))->ValueSet);

    g.key()->ValueSet = true;
    QCOMPARE(g.gateway.GetKeyFieldData(), keyOf(db, QStringLiteral("甲")));
    QCOMPARE(g.key()->OldValue, keyOf(db, QStringLiteral("甲")));
    QVERIFY(!g.key()->ValueSet);

    g.dataSet.SetRecNo(2);
    QCOMPARE(g.gateway.GetFieldData(QStringLiteral("单位名称")), QStringLiteral("乙"));
    QCOMPARE(g.gateway.GetFieldData(QStringLiteral("备注")), QString());
    QCOMPARE(g.gateway.GetKeyFieldData(), keyOf(db, QStringLiteral("乙")));

    g.gateway.SetKeyFieldData(QStringLiteral("77"));
    QCOMPARE(g.key()->Value, QStringLiteral("77"));
    QVERIFY(g.key()->ValueSet);
    QCOMPARE(g.key()->OldValue, keyOf(db, QStringLiteral("乙")));
}

void TestSqlExecute::setFieldData_data()
{
    QTest::addColumn<QString>("stored"); // literal in the row, or NULL
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("changed");

    QTest::newRow("empty over empty takes the default") << "NULL"
                                                        << ""
                                                        << "D"
                                                        << "D" << true;
    QTest::newRow("empty over an empty text takes the default") << "''"
                                                                << ""
                                                                << "D"
                                                                << "D" << true;
    QTest::newRow("empty over stored writes empty") << "'abc'"
                                                    << ""
                                                    << "D"
                                                    << "" << true;
    QTest::newRow("empty over empty without default") << "NULL"
                                                      << ""
                                                      << ""
                                                      << "" << false;
    QTest::newRow("a value ignores the default") << "NULL"
                                                 << "x"
                                                 << "D"
                                                 << "x" << true;
    QTest::newRow("the stored value again") << "'abc'"
                                            << "abc"
                                            << "D"
                                            << "abc" << false;
    QTest::newRow("a new value") << "'abc'"
                                 << "abd"
                                 << ""
                                 << "abd" << true;
    QTest::newRow("the default equal to the stored text") << "'D'"
                                                          << "D"
                                                          << "D"
                                                          << "D" << false;
}

void TestSqlExecute::setFieldData()
{
    QFETCH(QString, stored);
    QFETCH(QString, value);
    QFETCH(QString, defaultValue);
    QFETCH(QString, written);
    QFETCH(bool, changed);

    testlib::TestDatabase db;
    addPartner(db, QStringLiteral("甲"), stored);
    Gateway g(db);
    g.gateway.Select(QString(), QString());
    g.gateway.RefreshData();
    g.gateway.SetFieldData(QStringLiteral("备注"), value, defaultValue);
    TFieldData* remark = g.entry(QStringLiteral("备注"));
    QCOMPARE(remark->Value, written);
    QVERIFY(remark->ValueSet);
    QCOMPARE(remark->IsChanged(), changed);
    QCOMPARE(g.gateway.Maker()->ChangedCount(), changed ? 1 : 0);

    g.gateway.Update(false);
    QCOMPARE(g.executed.size(), changed ? 1 : 0);
    const QVariant now = db.Scalar(QStringLiteral(R"(SELECT "备注" FROM "往来单位")"));
    if (changed)
        QCOMPARE(now.toString(), written);
}

void TestSqlExecute::emptyValueReadsTheRowCurrentNow()
{
    testlib::TestDatabase db;
    addPartner(db, QStringLiteral("甲"), QStringLiteral("'有'"));
    addPartner(db, QStringLiteral("乙"));
    Gateway g(db);
    g.gateway.Select(QString(), QStringLiteral(R"("索引")"));
    g.gateway.RefreshData(); // stored 备注 of 甲: "有"
    g.dataSet.SetRecNo(2);
    g.gateway.SetFieldData(QStringLiteral("备注"), QString(), QStringLiteral("默认"));
    QCOMPARE(g.entry(QStringLiteral("备注"))->OldValue, QString());
    QCOMPARE(g.entry(QStringLiteral("备注"))->Value, QStringLiteral("默认"));
}

void TestSqlExecute::refreshDataMirrorsTheRow()
{
    testlib::TestDatabase db;
    db.Exec(QStringLiteral(
        R"(INSERT INTO "往来单位" ("单位名称", "收入累计", "支出累计", "收支累计", "帐目累计", "联系电话", "地址", "备注") VALUES ('甲', 12.5, 0, -3, 4, '0571', '杭州', NULL))"));
    Gateway g(db);
    g.gateway.Select(QString(), QString());
    g.gateway.SetFieldData(QStringLiteral("单位名称"), QStringLiteral("新"));
    g.gateway.SetKeyFieldData(QStringLiteral("99"));
    g.gateway.RefreshData();
    const QStringList expected = {
        QStringLiteral("甲"), QStringLiteral("12.50"), QStringLiteral("0.00"), QStringLiteral("-3.00"),
        QStringLiteral("4"),  QStringLiteral("0571"),  QStringLiteral("杭州"), QString()};
    for (int i = 0; i < partnerFields.size(); ++i) {
        const TFieldData* e = g.entry(partnerFields[i]);
        QCOMPARE(e->OldValue, expected[i]);
        QVERIFY(!e->ValueSet);
    }
    QCOMPARE(g.key()->OldValue, keyOf(db, QStringLiteral("甲")));
    QVERIFY(!g.key()->ValueSet);
    QCOMPARE(g.gateway.Maker()->ChangedCount(), 0);
}

void TestSqlExecute::updateAfterRefreshSendsNothing()
{
    testlib::TestDatabase db;
    addPartner(db, QStringLiteral("甲"), QStringLiteral("'r'"));
    Gateway g(db);
    g.gateway.Select(QString(), QString());
    g.gateway.SetFieldData(QStringLiteral("备注"), QStringLiteral("changed before the read"));
    g.gateway.RefreshData();
    g.gateway.Update(false);
    QVERIFY(g.executed.isEmpty());
    QVERIFY(g.gateway.SQL.isEmpty());
    // Setting the stored values again changes nothing either.
    g.gateway.SetFieldData(QStringLiteral("单位名称"), QStringLiteral("甲"));
    g.gateway.Update(false);
    QVERIFY(g.executed.isEmpty());
}

void TestSqlExecute::updateWritesOnlyTheChangedColumns()
{
    testlib::TestDatabase db;
    db.Exec(QStringLiteral(
        R"(INSERT INTO "往来单位" ("单位名称", "收入累计", "支出累计", "收支累计", "帐目累计", "联系电话", "地址", "备注") VALUES ('甲', 12.5, 1, 2, 3, '0571', '杭州', '备'))"));
    addPartner(db, QStringLiteral("乙"), QStringLiteral("'另'"));
    Gateway g(db);
    g.gateway.Select(QString(), QStringLiteral(R"("索引")"));
    g.gateway.RefreshData();
    // What the row holds is re-read in between: only the columns given differ.
    db.Exec(QStringLiteral(R"(UPDATE "往来单位" SET "地址" = '上海' WHERE "单位名称" = '甲')"));
    g.gateway.SetFieldData(QStringLiteral("单位名称"), QStringLiteral("甲"));
    g.gateway.SetFieldData(QStringLiteral("联系电话"), QStringLiteral("0572"));
    g.gateway.SetFieldData(QStringLiteral("收入累计"), QStringLiteral("13"));
    g.gateway.Update(false);
    const QString key = keyOf(db, QStringLiteral("甲"));
    QCOMPARE(
        g.executed,
        QStringList{
            QStringLiteral(
                R"(UPDATE  "往来单位"  SET  "收入累计" = '13' , "联系电话" = '0572'  WHERE  "索引" = '%1' ;)")
                .arg(key)});
    QCOMPARE(
        db.Scalar(QStringLiteral(R"(SELECT "地址" FROM "往来单位" WHERE "索引" = %1)").arg(key)).toString(),
        QStringLiteral("上海"));
    QCOMPARE(db.Scalar(QStringLiteral(R"(SELECT "联系电话" FROM "往来单位" WHERE "索引" = %1)").arg(key))
                 .toString(),
             QStringLiteral("0572"));
    QCOMPARE(db.Scalar(QStringLiteral(R"(SELECT "备注" FROM "往来单位" WHERE "单位名称" = '乙')")).toString(),
             QStringLiteral("另"));
}

void TestSqlExecute::query_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("like");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("where"); // expected condition text, blanks and all
    QTest::addColumn<QStringList>("names");

    const QString byKey = QStringLiteral(R"("索引")");
    const QStringList all = {"abc", "xabcx", "ABC", "O'Brien", "50%", "5000", "a_c"};
    QTest::newRow("no column, like") << ""
                                     << "abc" << true << byKey << "" << all;
    QTest::newRow("no column, equal") << ""
                                      << "nothing" << false << byKey << "" << all;
    QTest::newRow("no column, descending")
        << ""
        << "" << false << R"("索引" DESC)"
        << "" << QStringList{"a_c", "5000", "50%", "O'Brien", "ABC", "xabcx", "abc"};
    QTest::newRow("like") << "单位名称"
                          << "abc" << true << byKey << R"( "单位名称"  LIKE  '%abc%' )"
                          << QStringList{"abc", "xabcx"};
    QTest::newRow("equal") << "单位名称"
                           << "abc" << false << byKey << R"( "单位名称" = 'abc' )" << QStringList{"abc"};
    QTest::newRow("like, apostrophe")
        << "单位名称"
        << "'B" << true << byKey << R"( "单位名称"  LIKE  '%''B%' )" << QStringList{"O'Brien"};
    QTest::newRow("equal, apostrophe")
        << "单位名称"
        << "O'Brien" << false << byKey << R"( "单位名称" = 'O''Brien' )" << QStringList{"O'Brien"};
    QTest::newRow("equal, percent is no pattern")
        << "单位名称"
        << "50%" << false << byKey << R"( "单位名称" = '50%' )" << QStringList{"50%"};
    QTest::newRow("like, empty value") << "单位名称"
                                       << "" << true << byKey << R"( "单位名称"  LIKE  '%%' )" << all;
    QTest::newRow("equal, nothing") << "单位名称"
                                    << "ab" << false << byKey << R"( "单位名称" = 'ab' )" << QStringList{};
    QTest::newRow("no order") << "单位名称"
                              << "ABC" << false << ""
                              << R"( "单位名称" = 'ABC' )" << QStringList{"ABC"};
}

void TestSqlExecute::query()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, like);
    QFETCH(QString, order);
    QFETCH(QString, where);
    QFETCH(QStringList, names);

    testlib::TestDatabase db;
    for (const char* name : {"abc", "xabcx", "ABC", "O''Brien", "50%", "5000", "a_c"})
        addPartner(db, QString::fromUtf8(name));
    Gateway g(db);
    g.gateway.Query(field, value, like, order);

    QString sql = partnerSelect;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    QCOMPARE(g.selected, QStringList{sql + QLatin1Char(';')});
    QCOMPARE(g.senders, QList<TVeskSQLExecute*>{&g.gateway});

    QStringList got;
    for (g.dataSet.First(); !g.dataSet.Eof(); g.dataSet.Next())
        got << g.dataSet.FieldText(QStringLiteral("单位名称"));
    if (order.isEmpty()) {
        got.sort();
        names.sort();
    }
    QCOMPARE(got, names);
}

void TestSqlExecute::keyIsTheOneReadLast()
{
    testlib::TestDatabase db;
    addPartner(db, QStringLiteral("甲"));
    addPartner(db, QStringLiteral("乙"));
    const QString first = keyOf(db, QStringLiteral("甲"));
    const QString second = keyOf(db, QStringLiteral("乙"));
    Gateway g(db);
    g.gateway.Select(QString(), QStringLiteral(R"("索引")"));
    g.gateway.RefreshData(); // on 甲
    g.gateway.SetKeyFieldData(second);
    g.dataSet.SetRecNo(2); // moving on does not read
    g.gateway.SetFieldData(QStringLiteral("备注"), QStringLiteral("改"));
    g.gateway.Update(false);
    QVERIFY(g.gateway.SQL.endsWith(QStringLiteral(R"(WHERE  "索引" = '%1' ;)").arg(first)));
    QCOMPARE(
        db.Scalar(QStringLiteral(R"(SELECT "备注" FROM "往来单位" WHERE "索引" = %1)").arg(first)).toString(),
        QStringLiteral("改"));
    QVERIFY(
        db.Scalar(QStringLiteral(R"(SELECT "备注" FROM "往来单位" WHERE "索引" = %1)").arg(second)).isNull());

    g.gateway.Delete();
    QCOMPARE(g.gateway.SQL, QStringLiteral(R"(DELETE FROM  "往来单位"  WHERE  "索引" = '%1' ;)").arg(first));
    QCOMPARE(db.Count(partners), 1);
    QCOMPARE(keyOf(db, QStringLiteral("乙")), second);

    g.gateway.GetKeyFieldData(); // now on 乙
    g.gateway.Delete();
    QCOMPARE(db.Count(partners), 0);
    QCOMPARE(g.executed.size(), 3);
}

void TestSqlExecute::insertLeavesTheKeyToTheDatabase()
{
    testlib::TestDatabase db;
    Gateway g(db);
    g.gateway.SetKeyFieldData(QStringLiteral("12345"));
    const QStringList values = {"甲", "1.5", "0", "1.5", "2", "", "", "备注"};
    for (int i = 0; i < partnerFields.size(); ++i)
        g.gateway.SetFieldData(partnerFields[i], values[i], QStringLiteral("0"));
    g.gateway.Insert(false);
    g.gateway.Insert(false);
    QCOMPARE(g.executed.size(), 2);
    QVERIFY(!g.executed.first().contains(QStringLiteral("索引")));
    QVERIFY(!g.executed.first().contains(QStringLiteral("12345")));
    QCOMPARE(db.Count(partners), 2);
    QCOMPARE(db.Scalar(QStringLiteral(R"(SELECT COUNT(DISTINCT "索引") FROM "往来单位")")).toInt(), 2);
    QCOMPARE(db.Scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "往来单位" WHERE "索引" = 12345)")).toInt(), 0);
    // The set was closed and unread: empty values took their default.
    QCOMPARE(db.Scalar(QStringLiteral(R"(SELECT "联系电话" FROM "往来单位" ROWS 1)")).toString(),
             QStringLiteral("0"));
}

void TestSqlExecute::insertWithoutColumnsHandsOnAnEmptyText()
{
    testlib::TestDatabase db;
    Gateway g(db, QStringList{});
    QCOMPARE(raisedMessage([&] { g.gateway.Insert(false); }).isEmpty(), false);
    QCOMPARE(g.executed, QStringList{QString()});
    QCOMPARE(g.senders.size(), 1);
}

void TestSqlExecute::handlerErrorsPassThrough()
{
    testlib::TestDatabase db;
    addPartner(db, QStringLiteral("甲"));
    Gateway g(db);
    g.gateway.Select(QString(), QString());
    g.gateway.RefreshData();
    g.gateway.SetFieldData(QStringLiteral("收入累计"), QStringLiteral("很多"));
    const QString update = g.gateway.Maker()->MakeUpdate(false);

    // The database's own conversion error, unchanged.
    const QString message = raisedMessage([&] { g.gateway.Update(false); });
    QVERIFY2(message.contains(QStringLiteral("conversion"), Qt::CaseInsensitive), qPrintable(message));
    QCOMPARE(g.gateway.SQL, update);
    QCOMPARE(g.entry(QStringLiteral("收入累计"))->Value, QStringLiteral("很多"));
    QVERIFY(g.entry(QStringLiteral("收入累计"))->ValueSet);
    QVERIFY(db.Scalar(QStringLiteral(R"(SELECT "收入累计" FROM "往来单位")")).isNull());

    g.gateway.OnActiveSQL = [](TVeskSQLExecute*) { throw vesk::Exception(QStringLiteral("打不开")); };
    QCOMPARE(raisedMessage([&] { g.gateway.Select(QString(), QString()); }), QStringLiteral("打不开"));
    QCOMPARE(g.gateway.SQL, partnerSelect + QLatin1Char(';'));
}

void TestSqlExecute::missingColumnRaisesTheDataSetsError()
{
    testlib::TestDatabase db;
    addPartner(db, QStringLiteral("甲"));
    Gateway g(db);
    g.dataSet.SetSelectSQL(QStringLiteral(R"(SELECT "索引" FROM "往来单位")"));
    g.dataSet.Open();
    QVERIFY(!g.gateway.GetKeyFieldData().isEmpty());
    const QString message = raisedMessage([&] { g.gateway.GetFieldData(QStringLiteral("联系电话")); });
    QVERIFY2(message.contains(QStringLiteral("联系电话")), qPrintable(message));
    QVERIFY(raisedMessage([&] { g.gateway.RefreshData(); }).contains(QStringLiteral("单位名称")));
}

void TestSqlExecute::unknownEntryRaises()
{
    testlib::TestDatabase db;
    Gateway g(db);
    QVERIFY(raisedMessage([&] {
                g.gateway.GetFieldData(QStringLiteral("电话"));
            }).contains(QStringLiteral("电话")));
    QVERIFY(raisedMessage([&] {
                g.gateway.SetFieldData(QStringLiteral("电话"), QStringLiteral("1"));
            }).contains(QStringLiteral("电话")));
    TVeskSQLExecute unbound;
    unbound.SetFieldList({QStringLiteral("a")});
    unbound.AddFields();
    QVERIFY(raisedMessage([&] { unbound.GetFieldData(QStringLiteral("a")); }) !=
            QStringLiteral("<nothing raised>"));
}

VUZUR_TEST_MAIN(TestSqlExecute)
#include "tst_vesksqlexecute.moc"
