// Statement texts of the builder, compared character for character (blanks included).
#include "tests/testlib/Testlib.h"
#include "vesk/Vesksqlmake.h"

using vesk::TFieldData;
using vesk::TFieldDatas;
using vesk::TSQLMake;
using namespace Qt::StringLiterals;

namespace {

struct Entry
{
    QString name;
    QString value;
    QString oldValue;
    bool valueSet = false;
};

// Each case builds the statement named by `make`.
enum class Make { Insert, InsertWithKey, Select, Update, UpdateWithKey, Delete };

std::unique_ptr<TSQLMake> builder(const QString& table, const Entry& key, const QList<Entry>& fields)
{
    auto make = std::make_unique<TSQLMake>();
    make->TableName = table;
    make->KeyField->Name = key.name;
    make->KeyField->Value = key.value;
    make->KeyField->OldValue = key.oldValue;
    make->KeyField->ValueSet = key.valueSet;
    for (const Entry& e : fields) {
        make->Fields->Add(e.name);
        TFieldData* f = make->Fields->Items(make->Fields->Count() - 1);
        f->Value = e.value;
        f->OldValue = e.oldValue;
        f->ValueSet = e.valueSet;
    }
    return make;
}

Entry set(const QString& name, const QString& value, const QString& oldValue)
{
    return {name, value, oldValue, true};
}

Entry unset(const QString& name, const QString& value, const QString& oldValue = QString())
{
    return {name, value, oldValue, false};
}

} // namespace

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Make)

class TestSqlMake : public QObject
{
    Q_OBJECT

private slots:
    void statements_data();
    void statements();
    void quoting_data();
    void quoting();
    void isChanged_data();
    void isChanged();
    void changedCountLeavesTheKeyOut();
    void buildingChangesNothingButTheCache();
    void fieldList();
    void newEntriesAreEmpty();
};

void TestSqlMake::statements_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<Entry>("key");
    QTest::addColumn<QList<Entry>>("fields");
    QTest::addColumn<Make>("make");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("expected");

    const QString partners = QStringLiteral("往来单位");
    const Entry key = set(QStringLiteral("索引"), QStringLiteral("7"), QStringLiteral("5"));
    const QList<Entry> two = {unset(QStringLiteral("单位名称"), QStringLiteral("甲公司")),
                              unset(QStringLiteral("联系电话"), QStringLiteral("0571-1"))};

    QTest::newRow("insert without key")
        << partners << key << two << Make::Insert << QString() << QString()
        << uR"(INSERT INTO  "往来单位"  ( "单位名称" , "联系电话" ) VALUES ( '甲公司' , '0571-1' );)"_s;
    QTest::newRow("insert with key")
        << partners << key << two << Make::InsertWithKey << QString() << QString()
        << uR"(INSERT INTO  "往来单位"  ( "索引" , "单位名称" , "联系电话" ) VALUES ( '7' , '甲公司' , '0571-1' );)"_s;
    QTest::newRow("insert of one column")
        << partners << key << QList<Entry>{unset(QStringLiteral("单位名称"), QStringLiteral("甲"))}
        << Make::Insert << QString() << QString()
        << uR"(INSERT INTO  "往来单位"  ( "单位名称" ) VALUES ( '甲' );)"_s;
    QTest::newRow("insert writes every value, set or not, empty too")
        << partners << key
        << QList<Entry>{set(QStringLiteral("单位名称"), QStringLiteral("乙"), QStringLiteral("乙")),
                        unset(QStringLiteral("联系电话"), QString(), QStringLiteral("old")),
                        unset(QStringLiteral("备注"), QStringLiteral("x"), QStringLiteral("y"))}
        << Make::Insert << QString() << QString()
        << uR"(INSERT INTO  "往来单位"  ( "单位名称" , "联系电话" , "备注" ) VALUES ( '乙' , '' , 'x' );)"_s;
    QTest::newRow("insert of an empty field list")
        << partners << key << QList<Entry>{} << Make::InsertWithKey << QString() << QString() << QString();

    QTest::newRow("select without where and order")
        << partners << key << two << Make::Select << QString() << QString()
        << uR"(SELECT  "索引" , "单位名称" , "联系电话"  FROM  "往来单位" ;)"_s;
    QTest::newRow("select with where")
        << partners << key << two << Make::Select << uR"("单位名称" LIKE '%甲%')"_s << QString()
        << uR"(SELECT  "索引" , "单位名称" , "联系电话"  FROM  "往来单位"  WHERE "单位名称" LIKE '%甲%';)"_s;
    QTest::newRow("select with order")
        << partners << key << two << Make::Select << QString() << uR"("索引")"_s
        << uR"(SELECT  "索引" , "单位名称" , "联系电话"  FROM  "往来单位"  ORDER BY "索引";)"_s;
    QTest::newRow("select with where and order")
        << partners << key << two << Make::Select << uR"("索引">3)"_s << uR"("单位名称" DESC)"_s
        << uR"(SELECT  "索引" , "单位名称" , "联系电话"  FROM  "往来单位"  WHERE "索引">3 ORDER BY "单位名称" DESC;)"_s;
    QTest::newRow("select of an empty field list")
        << partners << key << QList<Entry>{} << Make::Select << QString() << QString() << QString();

    const QList<Entry> noneChanged = {
        set(QStringLiteral("单位名称"), QStringLiteral("甲"), QStringLiteral("甲")),
        unset(QStringLiteral("联系电话"), QStringLiteral("1"), QStringLiteral("1"))};
    QTest::newRow("update with nothing changed")
        << partners << key << noneChanged << Make::Update << QString() << QString() << QString();
    QTest::newRow("update with one change")
        << partners << key
        << QList<Entry>{set(QStringLiteral("单位名称"), QStringLiteral("甲"), QStringLiteral("甲")),
                        set(QStringLiteral("联系电话"), QStringLiteral("2"), QStringLiteral("1"))}
        << Make::Update << QString() << QString()
        << uR"(UPDATE  "往来单位"  SET  "联系电话" = '2'  WHERE  "索引" = '5' ;)"_s;
    QTest::newRow("update with three changes among four")
        << partners << key
        << QList<Entry>{set(QStringLiteral("单位名称"), QStringLiteral("a"), QStringLiteral("A")),
                        set(QStringLiteral("地址"), QStringLiteral("same"), QStringLiteral("same")),
                        set(QStringLiteral("联系电话"), QStringLiteral("b"), QString()),
                        set(QStringLiteral("备注"), QStringLiteral("c"), QStringLiteral("d"))}
        << Make::Update << QString() << QString()
        << uR"(UPDATE  "往来单位"  SET  "单位名称" = 'a' , "联系电话" = 'b' , "备注" = 'c'  WHERE  "索引" = '5' ;)"_s;
    QTest::newRow("update ignores entries without a new value")
        << partners << key
        << QList<Entry>{unset(QStringLiteral("单位名称"), QStringLiteral("new"), QStringLiteral("old")),
                        unset(QStringLiteral("备注"), QString(), QStringLiteral("old"))}
        << Make::Update << QString() << QString() << QString();
    QTest::newRow("update with an empty value over a stored one")
        << partners << key << QList<Entry>{set(QStringLiteral("备注"), QString(), QStringLiteral("abc"))}
        << Make::Update << QString() << QString()
        << uR"(UPDATE  "往来单位"  SET  "备注" = ''  WHERE  "索引" = '5' ;)"_s;
    QTest::newRow("update compares texts exactly")
        << partners << key
        << QList<Entry>{set(QStringLiteral("收入累计"), QStringLiteral("12.5"), QStringLiteral("12.50"))}
        << Make::Update << QString() << QString()
        << uR"(UPDATE  "往来单位"  SET  "收入累计" = '12.5'  WHERE  "索引" = '5' ;)"_s;

    const QString users = QStringLiteral("用户");
    const Entry renamed = set(QStringLiteral("用户名"), QStringLiteral("bob"), QStringLiteral("alice"));
    const Entry sameName = set(QStringLiteral("用户名"), QStringLiteral("alice"), QStringLiteral("alice"));
    const QList<Entry> password = {set(QStringLiteral("密码"), QStringLiteral("x"), QStringLiteral("y")),
                                   set(QStringLiteral("允许浏览"), QStringLiteral("1"), QStringLiteral("1"))};
    const QList<Entry> unchanged = {set(QStringLiteral("密码"), QStringLiteral("y"), QStringLiteral("y"))};
    QTest::newRow("update with a changed key and a change")
        << users << renamed << password << Make::UpdateWithKey << QString() << QString()
        << uR"(UPDATE  "用户"  SET  "用户名" = 'bob' , "密码" = 'x'  WHERE  "用户名" = 'alice' ;)"_s;
    QTest::newRow("update with a changed key alone")
        << users << renamed << unchanged << Make::UpdateWithKey << QString() << QString()
        << uR"(UPDATE  "用户"  SET  "用户名" = 'bob'  WHERE  "用户名" = 'alice' ;)"_s;
    QTest::newRow("update with key, nothing changed")
        << users << sameName << unchanged << Make::UpdateWithKey << QString() << QString() << QString();
    QTest::newRow("update without key leaves a changed key out")
        << users << renamed << password << Make::Update << QString() << QString()
        << uR"(UPDATE  "用户"  SET  "密码" = 'x'  WHERE  "用户名" = 'alice' ;)"_s;
    QTest::newRow("update with key, key given but not read")
        << users << unset(QStringLiteral("用户名"), QStringLiteral("bob"), QStringLiteral("alice"))
        << unchanged << Make::UpdateWithKey << QString() << QString() << QString();
    QTest::newRow("update of an empty field list, key changed")
        << users << renamed << QList<Entry>{} << Make::UpdateWithKey << QString() << QString() << QString();

    QTest::newRow("delete") << partners << key << two << Make::Delete << QString() << QString()
                            << uR"(DELETE FROM  "往来单位"  WHERE  "索引" = '5' ;)"_s;
    QTest::newRow("delete with an empty field list")
        << partners << key << QList<Entry>{} << Make::Delete << QString() << QString()
        << uR"(DELETE FROM  "往来单位"  WHERE  "索引" = '5' ;)"_s;

    QTest::newRow("quotes doubled in values")
        << partners << set(QStringLiteral("索引"), QString(), QStringLiteral("1' OR '1'='1"))
        << QList<Entry>{set(QStringLiteral("单位名称"), QStringLiteral("O'Brien"), QString())} << Make::Update
        << QString() << QString()
        << uR"(UPDATE  "往来单位"  SET  "单位名称" = 'O''Brien'  WHERE  "索引" = '1'' OR ''1''=''1' ;)"_s;
    QTest::newRow("quotes doubled in an inserted value")
        << partners << key
        << QList<Entry>{unset(QStringLiteral("单位名称"), uR"(x'); DELETE FROM "往来单位"; --)"_s)}
        << Make::Insert << QString() << QString()
        << uR"(INSERT INTO  "往来单位"  ( "单位名称" ) VALUES ( 'x''); DELETE FROM "往来单位"; --' );)"_s;
    QTest::newRow("quotes doubled in names")
        << uR"(a"b)"_s << unset(uR"(k")"_s, QString(), QStringLiteral("1"))
        << QList<Entry>{unset(uR"("c)"_s, QStringLiteral("v"))} << Make::Select << QString() << QString()
        << uR"(SELECT  "k""" , """c"  FROM  "a""b" ;)"_s;
    QTest::newRow("quotes doubled in names of a delete")
        << uR"(a"b)"_s << unset(uR"(k")"_s, QString(), QStringLiteral("1")) << QList<Entry>{} << Make::Delete
        << QString() << QString() << uR"(DELETE FROM  "a""b"  WHERE  "k""" = '1' ;)"_s;
}

void TestSqlMake::statements()
{
    QFETCH(QString, table);
    QFETCH(Entry, key);
    QFETCH(QList<Entry>, fields);
    QFETCH(Make, make);
    QFETCH(QString, where);
    QFETCH(QString, order);
    QFETCH(QString, expected);

    auto maker = builder(table, key, fields);
    QString text;
    switch (make) {
    case Make::Insert:
        text = maker->MakeInsert(false);
        break;
    case Make::InsertWithKey:
        text = maker->MakeInsert(true);
        break;
    case Make::Select:
        text = maker->MakeSelect(where, order);
        break;
    case Make::Update:
        text = maker->MakeUpdate(false);
        break;
    case Make::UpdateWithKey:
        text = maker->MakeUpdate(true);
        break;
    case Make::Delete:
        text = maker->MakeDelete();
        break;
    }
    QCOMPARE(text, expected);
}

void TestSqlMake::quoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("plain") << QStringLiteral("单位名称") << uR"( "单位名称" )"_s << uR"( '单位名称' )"_s;
    QTest::newRow("empty") << QString() << uR"( "" )"_s << uR"( '' )"_s;
    QTest::newRow("apostrophe") << QStringLiteral("O'Brien") << uR"( "O'Brien" )"_s << uR"( 'O''Brien' )"_s;
    QTest::newRow("double quote") << uR"(say "hi")"_s << uR"( "say ""hi""" )"_s << uR"( 'say "hi"' )"_s;
    QTest::newRow("only quotes") << uR"('"'')"_s << uR"( "'""''" )"_s << uR"( '''"''''' )"_s;
    QTest::newRow("backslash and colon") << uR"(C:\temp\)"_s << uR"( "C:\temp\" )"_s << uR"( 'C:\temp\' )"_s;
    QTest::newRow("emoji") << QStringLiteral("😀'") << uR"( "😀'" )"_s << uR"( '😀''' )"_s;
}

void TestSqlMake::quoting()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(TSQLMake::QuoteName(text), name);
    QCOMPARE(TSQLMake::QuoteValue(text), value);
    QCOMPARE(TSQLMake::Enclose(text, QLatin1Char('"')), name);
    QCOMPARE(TSQLMake::AssignText(text, text), name + QLatin1Char('=') + value);
    QCOMPARE(TSQLMake::Enclose(QStringLiteral("a|b"), QLatin1Char('|')), QStringLiteral(" |a||b| "));
}

void TestSqlMake::isChanged_data()
{
    QTest::addColumn<bool>("valueSet");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("oldValue");
    QTest::addColumn<bool>("changed");

    QTest::newRow("set, differs") << true << QStringLiteral("b") << QStringLiteral("a") << true;
    QTest::newRow("set, equal") << true << QStringLiteral("a") << QStringLiteral("a") << false;
    QTest::newRow("not set, differs") << false << QStringLiteral("b") << QStringLiteral("a") << false;
    QTest::newRow("set, case differs") << true << QStringLiteral("A") << QStringLiteral("a") << true;
    QTest::newRow("set, same number spelt twice")
        << true << QStringLiteral("1.0") << QStringLiteral("1") << true;
    QTest::newRow("set, empty over stored") << true << QString() << QStringLiteral("abc") << true;
    QTest::newRow("set, both empty") << true << QString() << QString() << false;
    QTest::newRow("set, trailing blank") << true << QStringLiteral("a ") << QStringLiteral("a") << true;
}

void TestSqlMake::isChanged()
{
    QFETCH(bool, valueSet);
    QFETCH(QString, value);
    QFETCH(QString, oldValue);
    QFETCH(bool, changed);

    TFieldData entry;
    entry.Changed = !changed; // the cache is overwritten by every test
    entry.ValueSet = valueSet;
    entry.Value = value;
    entry.OldValue = oldValue;
    QCOMPARE(entry.IsChanged(), changed);
    QCOMPARE(entry.Changed, changed);
}

void TestSqlMake::changedCountLeavesTheKeyOut()
{
    auto maker = builder(QStringLiteral("用户"),
                         set(QStringLiteral("用户名"), QStringLiteral("b"), QStringLiteral("a")),
                         {set(QStringLiteral("密码"), QStringLiteral("x"), QStringLiteral("y")),
                          set(QStringLiteral("允许浏览"), QStringLiteral("1"), QStringLiteral("1")),
                          set(QStringLiteral("允许添加"), QStringLiteral("1"), QStringLiteral("0"))});
    QCOMPARE(maker->ChangedCount(), 2);
    maker->Fields->Items(0)->ValueSet = false;
    QCOMPARE(maker->ChangedCount(), 1);
}

void TestSqlMake::buildingChangesNothingButTheCache()
{
    auto maker = builder(QStringLiteral("往来单位"),
                         set(QStringLiteral("索引"), QStringLiteral("9"), QStringLiteral("5")),
                         {set(QStringLiteral("单位名称"), QStringLiteral("新"), QStringLiteral("旧")),
                          unset(QStringLiteral("备注"), QStringLiteral("r"), QStringLiteral("s"))});
    const QString first = maker->MakeUpdate(true);
    QCOMPARE(maker->MakeUpdate(true), first);
    maker->MakeInsert(true);
    maker->MakeSelect(QString(), QString());
    maker->MakeDelete();
    QCOMPARE(maker->MakeUpdate(true), first);
    const TFieldData* name = maker->Fields->Items(0);
    QCOMPARE(name->Value, QStringLiteral("新"));
    QCOMPARE(name->OldValue, QStringLiteral("旧"));
    QVERIFY(name->ValueSet);
    QVERIFY(name->Changed);
    QVERIFY(!maker->Fields->Items(1)->Changed);
    QCOMPARE(maker->KeyField->OldValue, QStringLiteral("5"));
    QCOMPARE(maker->KeyField->Value, QStringLiteral("9"));
}

void TestSqlMake::fieldList()
{
    TFieldDatas list;
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.Find(QStringLiteral("a")), nullptr);
    list.Add(QStringLiteral("名称"));
    list.Add(QStringLiteral("a"));
    list.Add(QStringLiteral("名称")); // duplicates are not checked
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list.Items(0)->Name, QStringLiteral("名称"));
    QCOMPARE(list.Items(1)->Name, QStringLiteral("a"));
    QCOMPARE(list.Find(QStringLiteral("名称")), list.Items(0));
    QCOMPARE(list.Find(QStringLiteral("A")), nullptr);
    QCOMPARE(list.Find(QStringLiteral("名称 ")), nullptr);
}

void TestSqlMake::newEntriesAreEmpty()
{
    TSQLMake maker;
    QVERIFY(maker.TableName.isEmpty());
    QCOMPARE(maker.Fields->Count(), 0);
    maker.Fields->Add(QStringLiteral("x"));
    for (const TFieldData* e :
         std::initializer_list<const TFieldData*>{maker.KeyField, maker.Fields->Items(0)}) {
        QVERIFY(!e->Changed);
        QVERIFY(!e->ValueSet);
        QVERIFY(e->Value.isEmpty());
        QVERIFY(e->OldValue.isEmpty());
    }
    QVERIFY(maker.KeyField->Name.isEmpty());
    QCOMPARE(maker.MakeDelete(), uR"(DELETE FROM  ""  WHERE  "" = '' ;)"_s);
}

VUZUR_TEST_MAIN(TestSqlMake)
#include "tst_vesksqlmake.moc"
