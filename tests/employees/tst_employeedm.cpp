#include "employees/Employeedm.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Vesksqlmake.h"

#include <QHash>
#include <memory>

namespace {

const QString kLengthText = QStringLiteral("个字符\n中文2，英文1");

using Setter = void (T员工模块::*)(const QString&);

Setter setterOf(const QString& column)
{
    static const QHash<QString, Setter> setters{
        {QStringLiteral("姓名"), &T员工模块::Set姓名}, {QStringLiteral("电话"), &T员工模块::Set电话},
        {QStringLiteral("住址"), &T员工模块::Set住址}, {QStringLiteral("性别"), &T员工模块::Set性别},
        {QStringLiteral("备注"), &T员工模块::Set备注},
    };
    return setters.value(column);
}

void addEmployee(const testlib::TestDatabase& db, const QString& name)
{
    db.Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES (") +
            vesk::TSQLMake::QuoteValue(name) + QStringLiteral(")"));
}

void fill(T员工模块& m)
{
    m.Set姓名(QStringLiteral("王五"));
    m.Set电话(QString());
    m.Set住址(QString());
    m.Set性别(QStringLiteral("男"));
    m.Set备注(QString());
}

QStringList names(T员工模块& m)
{
    QStringList list;
    for (m.ds数据->First(); !m.ds数据->Eof(); m.ds数据->Next())
        list << m.Get姓名();
    return list;
}

} // namespace

class TestEmployeedm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gatewayIsConfiguredForTheEmployees();
    void addedEmployeeReadsBackThroughTheGetters();
    void setterChecks_data();
    void setterChecks();
    void emptyTelephoneClearsTheStoredOne();
    void queryByName_data();
    void queryByName();
    void listNamesAppendsInKeyOrder();
    void listNamesOfAnEmptyTableLeavesTheList();

private:
    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<T员工模块> m;
};

void TestEmployeedm::init()
{
    db = std::make_unique<testlib::TestDatabase>();
    m = std::make_unique<T员工模块>(nullptr);
}

void TestEmployeedm::cleanup()
{
    m.reset();
    db.reset();
}

void TestEmployeedm::gatewayIsConfiguredForTheEmployees()
{
    QCOMPARE(m->vesksql数据->GetTableName(), QStringLiteral("员工信息"));
    QCOMPARE(m->vesksql数据->GetKeyField(), QStringLiteral("索引"));
    QCOMPARE(m->vesksql数据->FieldList(), (QStringList{"姓名", "住址", "电话", "性别", "备注"}));
    QVERIFY(!m->InsertWithKey);
    QVERIFY(!m->ds数据->Active());
}

void TestEmployeedm::addedEmployeeReadsBackThroughTheGetters()
{
    m->Set姓名(QStringLiteral("王'五"));
    m->Set电话(QStringLiteral("13800000000"));
    m->Set住址(testlib::Chinese(32));
    m->Set性别(QStringLiteral("女"));
    m->Set备注(QStringLiteral("出纳"));
    m->AddData();
    // The key is taken from the table's identity before the insert, so the row can be
    // looked up whatever becomes of the commit's answer.
    QVERIFY(m->vesksql数据->SQL.contains(QStringLiteral("\"索引\"")));

    m->Query姓名(QString());
    QCOMPARE(m->ds数据->RecordCount(), 1);
    QCOMPARE(m->Get姓名(), QStringLiteral("王'五"));
    QCOMPARE(m->Get电话(), QStringLiteral("13800000000"));
    QCOMPARE(m->Get住址(), testlib::Chinese(32));
    QCOMPARE(db->Scalar(QStringLiteral("SELECT \"住址\" FROM \"员工信息\"")).toString(),
             testlib::Chinese(32));
    QCOMPARE(m->Get性别(), QStringLiteral("女"));
    QCOMPARE(m->Get备注(), QStringLiteral("出纳"));
}

void TestEmployeedm::setterChecks_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // null: accepted

    QTest::newRow("empty name") << "姓名" << QString() << QStringLiteral("姓名必须填写");
    QTest::newRow("name of 32 Chinese") << "姓名" << testlib::Chinese(32) << QString();
    QTest::newRow("name of 33 Chinese") << "姓名" << testlib::Chinese(33) << "姓名超过64" + kLengthText;
    QTest::newRow("sex 男") << "性别" << QStringLiteral("男") << QString();
    QTest::newRow("sex 女") << "性别" << QStringLiteral("女") << QString();
    QTest::newRow("sex of 3 bytes") << "性别" << QStringLiteral("男a") << "性别超过2" + kLengthText;
    QTest::newRow("sex of two characters") << "性别" << QStringLiteral("男女") << "性别超过2" + kLengthText;
    QTest::newRow("address of 32 Chinese") << "住址" << testlib::Chinese(32) << QString();
    QTest::newRow("address of 33 Chinese, caption 地址")
        << "住址" << testlib::Chinese(33) << "地址超过64" + kLengthText;
    QTest::newRow("telephone of 32 ASCII") << "电话" << testlib::Ascii(32) << QString();
    QTest::newRow("telephone of 33 ASCII") << "电话" << testlib::Ascii(33) << "电话超过32" + kLengthText;
    QTest::newRow("empty telephone") << "电话" << QString() << QString();
    QTest::newRow("remark of 33 Chinese") << "备注" << testlib::Chinese(33) << "备注超过64" + kLengthText;
}

void TestEmployeedm::setterChecks()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, message);
    const Setter setter = setterOf(column);
    QVERIFY(setter);
    fill(*m);
    vesk::TFieldData* entry = m->vesksql数据->Maker()->Fields->Find(column);
    const QString before = entry->Value;
    QCOMPARE(testlib::Raised([&] { (m.get()->*setter)(value); }), message);
    if (!message.isNull()) {
        QCOMPARE(entry->Value, before);
        return;
    }
    QCOMPARE(entry->Value, value);
    m->AddData();
    QCOMPARE(db->Scalar(QStringLiteral("SELECT \"%1\" FROM \"员工信息\"").arg(column)).toString(), value);
}

void TestEmployeedm::emptyTelephoneClearsTheStoredOne()
{
    db->Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\", \"电话\") VALUES ('王五', '123')"));
    m->Query姓名(QString());
    m->ReadData();
    m->Set电话(QString());
    m->UpdateData();
    QCOMPARE(db->Scalar(QStringLiteral("SELECT \"电话\" FROM \"员工信息\"")).toString(), QString());
}

void TestEmployeedm::queryByName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("王") << QStringLiteral("王") << QStringList{"王五", "小王", "王小王"};
    QTest::newRow("exact") << QStringLiteral("李四") << QStringList{"李四"};
    QTest::newRow("nobody") << QStringLiteral("赵") << QStringList{};
    QTest::newRow("empty selects all")
        << QString() << QStringList{"王五", "李四", "小王", "王小王", "50%", ""};
    QTest::newRow("a typed percent sign is a wildcard") << QStringLiteral("王%王") << QStringList{"王小王"};
    QTest::newRow("a typed underscore is a wildcard")
        << QStringLiteral("王_") << QStringList{"王五", "王小王"};
}

void TestEmployeedm::queryByName()
{
    QFETCH(QString, text);
    QFETCH(QStringList, selected);
    for (const char* name : {"王五", "李四", "小王", "王小王", "50%"})
        addEmployee(*db, QString::fromUtf8(name));
    db->Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"备注\") VALUES ('no name')"));
    m->Query姓名(text);
    QCOMPARE(names(*m), selected);
    QVERIFY(m->vesksql数据->SQL.endsWith(QStringLiteral(" ORDER BY \"索引\";")));
}

void TestEmployeedm::listNamesAppendsInKeyOrder()
{
    // Keys given out of name order, and one name twice.
    db->Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"索引\", \"姓名\") VALUES (30, '张三')"));
    db->Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"索引\", \"姓名\") VALUES (10, '王五')"));
    db->Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"索引\", \"姓名\") VALUES (20, '王五')"));
    QStringList list{QStringLiteral("已有")};
    m->List姓名(list);
    QCOMPARE(list, (QStringList{"已有", "王五", "王五", "张三"}));
}

void TestEmployeedm::listNamesOfAnEmptyTableLeavesTheList()
{
    QStringList list{QStringLiteral("已有")};
    m->List姓名(list);
    QCOMPARE(list, QStringList{QStringLiteral("已有")});
    QStringList empty;
    m->List姓名(empty);
    QVERIFY(empty.isEmpty());
}

VUZUR_TEST_MAIN(TestEmployeedm)
#include "tst_employeedm.moc"
