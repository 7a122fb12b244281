#include "partners/Customerdm.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Vesksqlmake.h"

#include <QHash>
#include <memory>

namespace {

const QString kLengthText = QStringLiteral("个字符\n中文2，英文1");

using Setter = void (T往来单位模块::*)(const QString&);

Setter setterOf(const QString& column)
{
    static const QHash<QString, Setter> setters{
        {QStringLiteral("单位名称"), &T往来单位模块::Set单位名称},
        {QStringLiteral("收入累计"), &T往来单位模块::Set收入累计},
        {QStringLiteral("支出累计"), &T往来单位模块::Set支出累计},
        {QStringLiteral("收支累计"), &T往来单位模块::Set收支累计},
        {QStringLiteral("帐目累计"), &T往来单位模块::Set帐目累计},
        {QStringLiteral("联系电话"), &T往来单位模块::Set联系电话},
        {QStringLiteral("地址"), &T往来单位模块::Set地址},
        {QStringLiteral("备注"), &T往来单位模块::Set备注},
    };
    return setters.value(column);
}

void addPartner(const testlib::TestDatabase& db, const QString& name)
{
    db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES (") +
            vesk::TSQLMake::QuoteValue(name) + QStringLiteral(")"));
}

// Every column valid, as the partner dialog writes a new partner.
void fill(T往来单位模块& m)
{
    m.Set单位名称(QStringLiteral("甲"));
    m.Set收入累计(QStringLiteral("0"));
    m.Set支出累计(QStringLiteral("0"));
    m.Set收支累计(QStringLiteral("0"));
    m.Set帐目累计(QStringLiteral("0"));
    m.Set联系电话(QStringLiteral("1"));
    m.Set地址(QStringLiteral("1"));
    m.Set备注(QStringLiteral("1"));
}

QStringList names(T往来单位模块& m)
{
    QStringList list;
    for (m.ds数据->First(); !m.ds数据->Eof(); m.ds数据->Next())
        list << m.Get单位名称();
    return list;
}

} // namespace

class TestCustomerdm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gatewayIsConfiguredForThePartners();
    void addedPartnerReadsBackThroughTheGetters();
    void setterChecks_data();
    void setterChecks();
    void failingSetterStoresNothing();
    void emptyTextClearsAStoredValue_data();
    void emptyTextClearsAStoredValue();
    void queryByName_data();
    void queryByName();
    void totalsComeFromTheJournal();
    void changeKeepsTheStoredTotals();

private:
    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<T往来单位模块> m;
};

void TestCustomerdm::init()
{
    db = std::make_unique<testlib::TestDatabase>();
    m = std::make_unique<T往来单位模块>(nullptr);
}

void TestCustomerdm::cleanup()
{
    m.reset();
    db.reset();
}

void TestCustomerdm::gatewayIsConfiguredForThePartners()
{
    QCOMPARE(m->vesksql数据->GetTableName(), QStringLiteral("往来单位"));
    QCOMPARE(m->vesksql数据->GetKeyField(), QStringLiteral("索引"));
    QCOMPARE(m->vesksql数据->FieldList(), (QStringList{"单位名称", "收入累计", "支出累计", "收支累计",
                                                       "帐目累计", "联系电话", "地址", "备注"}));
    QVERIFY(!m->InsertWithKey);
    QVERIFY(!m->ds数据->Active());
    const QStringList columns{"索引",     "单位名称", "收入累计", "支出累计", "收支累计",
                              "帐目累计", "联系电话", "地址",     "备注"};
    QCOMPARE(CustomerColumns, columns);
    QCOMPARE(CustomerCaptions, columns);
}

void TestCustomerdm::addedPartnerReadsBackThroughTheGetters()
{
    m->Set单位名称(QStringLiteral("北京'友谊'公司"));
    m->Set收入累计(QStringLiteral("0"));
    m->Set支出累计(QStringLiteral("12.5"));
    m->Set收支累计(QStringLiteral("-12.5"));
    m->Set帐目累计(QStringLiteral("3"));
    m->Set联系电话(QStringLiteral("010-12345678"));
    m->Set地址(QStringLiteral("北京市东城区"));
    m->Set备注(QStringLiteral("老客户"));
    m->AddData();
    // The key is taken from the table's identity before the insert, so the row can be
    // looked up whatever becomes of the commit's answer.
    QVERIFY(m->vesksql数据->SQL.contains(QStringLiteral("\"索引\"")));
    m->AddData();
    // The totals read back are the journal's: three entries of the second partner.
    const QString added = db->Scalar(QStringLiteral("SELECT MAX(\"索引\") FROM \"往来单位\"")).toString();
    db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"收入\", \"支出\", \"往来单位索引\") VALUES "
                            "(NULL, 12.5, %1)")
                 .arg(added));
    db->Exec(
        QStringLiteral("INSERT INTO \"资金流水账\" (\"收入\", \"往来单位索引\") VALUES (0, %1)").arg(added));
    db->Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"收入\", \"支出\", \"往来单位索引\") VALUES "
                            "(0, 0, %1)")
                 .arg(added));

    m->Query单位名称(QString());
    QCOMPARE(m->ds数据->RecordCount(), 2);
    m->ds数据->SetRecNo(2);
    QCOMPARE(m->Get单位名称(), QStringLiteral("北京'友谊'公司"));
    QCOMPARE(m->Get收入累计(), QStringLiteral("0.00"));
    QCOMPARE(m->Get支出累计(), QStringLiteral("12.50"));
    QCOMPARE(m->Get收支累计(), QStringLiteral("-12.50"));
    QCOMPARE(m->Get帐目累计(), QStringLiteral("3"));
    QCOMPARE(m->Get联系电话(), QStringLiteral("010-12345678"));
    QCOMPARE(m->Get地址(), QStringLiteral("北京市东城区"));
    QCOMPARE(m->Get备注(), QStringLiteral("老客户"));
    const QString second = m->Get索引();
    m->ds数据->First();
    QVERIFY(m->Get索引().toLongLong() < second.toLongLong()); // keys from the database, ascending
}

void TestCustomerdm::setterChecks_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // null: accepted

    QTest::newRow("empty name") << "单位名称" << QString() << QStringLiteral("单位名称必须填写");
    QTest::newRow("name of 32 Chinese") << "单位名称" << testlib::Chinese(32) << QString();
    QTest::newRow("name of 33 Chinese")
        << "单位名称" << testlib::Chinese(33) << "单位名称超过64" + kLengthText;
    QTest::newRow("telephone of 32 ASCII") << "联系电话" << testlib::Ascii(32) << QString();
    QTest::newRow("telephone of 33 ASCII")
        << "联系电话" << testlib::Ascii(33) << "联系电话超过32" + kLengthText;
    QTest::newRow("address of 33 Chinese") << "地址" << testlib::Chinese(33) << "地址超过64" + kLengthText;
    QTest::newRow("remark of 65 ASCII") << "备注" << testlib::Ascii(65) << "备注超过64" + kLengthText;
    QTest::newRow("income total abc")
        << "收入累计" << QStringLiteral("abc") << QStringLiteral("收入累计请输入小数");
    QTest::newRow("empty income total") << "收入累计" << QString() << QStringLiteral("收入累计请输入小数");
    QTest::newRow("expense total 12,5")
        << "支出累计" << QStringLiteral("12,5") << QStringLiteral("支出累计请输入小数");
    QTest::newRow("empty balance") << "收支累计" << QString() << QStringLiteral("收支累计请输入小数");
    QTest::newRow("negative balance") << "收支累计" << QStringLiteral("-3") << QString();
    QTest::newRow("count 1.5") << "帐目累计" << QStringLiteral("1.5") << QStringLiteral("帐目累计请输入整数");
    QTest::newRow("empty count") << "帐目累计" << QString() << QStringLiteral("帐目累计请输入整数");
    QTest::newRow("count beyond 32 bits")
        << "帐目累计" << QStringLiteral("2147483648") << QStringLiteral("帐目累计请输入整数");
    QTest::newRow("largest count") << "帐目累计" << QStringLiteral("2147483647") << QString();
}

void TestCustomerdm::setterChecks()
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
    // What a setter lets through, the database takes.
    m->AddData();
    QCOMPARE(db->Count(QStringLiteral("往来单位")), 1);
}

void TestCustomerdm::failingSetterStoresNothing()
{
    QVERIFY(!testlib::Raised([&] { m->Set帐目累计(QStringLiteral("x")); }).isNull());
    QVERIFY(!m->vesksql数据->Maker()->Fields->Find(QStringLiteral("帐目累计"))->ValueSet);
}

void TestCustomerdm::emptyTextClearsAStoredValue_data()
{
    QTest::addColumn<QString>("column");
    QTest::newRow("telephone") << "联系电话";
    QTest::newRow("address") << "地址";
    QTest::newRow("remark") << "备注";
}

void TestCustomerdm::emptyTextClearsAStoredValue()
{
    QFETCH(QString, column);
    db->Exec(
        QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\", \"%1\") VALUES ('甲', 'old')").arg(column));
    m->Query单位名称(QString());
    m->ReadData();
    (m.get()->*setterOf(column))(QString());
    m->UpdateData();
    QCOMPARE(db->Scalar(QStringLiteral("SELECT \"%1\" FROM \"往来单位\"").arg(column)).toString(), QString());
}

void TestCustomerdm::queryByName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("word anywhere") << QStringLiteral("公司")
                                   << QStringList{"北京公司", "公司甲", "上海公司分部"};
    QTest::newRow("exact name") << QStringLiteral("公司甲") << QStringList{"公司甲"};
    QTest::newRow("nothing") << QStringLiteral("广州") << QStringList{};
    QTest::newRow("empty selects all")
        << QString() << QStringList{"北京公司", "张三商行", "公司甲", "上海公司分部", "100%纯", "1000", ""};
    QTest::newRow("a typed percent sign is a wildcard")
        << QStringLiteral("北京%司") << QStringList{"北京公司"};
    QTest::newRow("a typed underscore is a wildcard") << QStringLiteral("张_") << QStringList{"张三商行"};
    QTest::newRow("quote") << QStringLiteral("'") << QStringList{};
}

void TestCustomerdm::queryByName()
{
    QFETCH(QString, text);
    QFETCH(QStringList, selected);
    for (const char* name : {"北京公司", "张三商行", "公司甲", "上海公司分部", "100%纯", "1000"})
        addPartner(*db, QString::fromUtf8(name));
    db->Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"备注\") VALUES ('no name')"));
    m->Query单位名称(text);
    QCOMPARE(m->ds数据->RecNo(), selected.isEmpty() ? 0 : 1);
    QCOMPARE(names(*m), selected);
    QVERIFY(m->vesksql数据->SQL.endsWith(QStringLiteral(" ORDER BY \"索引\";")));
}

namespace {

// Partner 1 with stored totals nobody keeps up, partner 2 with NULL ones, partner 3
// without entries; entries with NULL amounts, a missing partner and none at all.
void knownJournal(const testlib::TestDatabase& db)
{
    db.Exec(QStringLiteral("INSERT INTO \"往来单位\" VALUES (1, '甲', 1, 2, 3, 4, '', '', '')"));
    db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"索引\", \"单位名称\") VALUES (2, '乙')"));
    db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"索引\", \"单位名称\") VALUES (3, '丙')"));
    for (const char* values : {"100.10, NULL, 1", "NULL, 30.05, 1", "NULL, NULL, 1", "0.01, 0.02, 1",
                               "0, 5, 2", "7, 7, 99", "8, 0, NULL"})
        db.Exec(
            QStringLiteral("INSERT INTO \"资金流水账\" (\"收入\", \"支出\", \"往来单位索引\") VALUES (%1)")
                .arg(QLatin1String(values)));
}

QStringList listedTotals(T往来单位模块& m)
{
    QStringList rows;
    for (m.ds数据->First(); !m.ds数据->Eof(); m.ds数据->Next())
        rows << QStringList{m.Get索引(), m.Get收入累计(), m.Get支出累计(), m.Get收支累计(), m.Get帐目累计()}
                    .join(QLatin1Char('/'));
    return rows;
}

} // namespace

void TestCustomerdm::totalsComeFromTheJournal()
{
    knownJournal(*db);
    m->Query单位名称(QString());
    QCOMPARE(listedTotals(*m),
             (QStringList{QStringLiteral("1/100.11/30.07/70.04/4"), QStringLiteral("2/0.00/5.00/-5.00/1"),
                          QStringLiteral("3/0.00/0.00/0.00/0")}));
    m->Query单位名称(QStringLiteral("乙"));
    QCOMPARE(listedTotals(*m), QStringList{QStringLiteral("2/0.00/5.00/-5.00/1")});
}

void TestCustomerdm::changeKeepsTheStoredTotals()
{
    knownJournal(*db);
    m->Query单位名称(QString());
    m->ReadData();
    m->Set联系电话(QStringLiteral("123"));
    m->UpdateData();
    QCOMPARE(db->Scalar(QStringLiteral(
                            "SELECT \"收入累计\" || '/' || \"支出累计\" || '/' || \"收支累计\" || '/' || "
                            "\"帐目累计\" || '/' || \"联系电话\" FROM \"往来单位\" WHERE \"索引\" = 1"))
                 .toString(),
             QStringLiteral("1.00/2.00/3.00/4/123"));
}

VUZUR_TEST_MAIN(TestCustomerdm)
#include "tst_customerdm.moc"
