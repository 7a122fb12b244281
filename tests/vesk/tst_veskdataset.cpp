// The row set on a real database: fetching, moving, and the text of every column type.
#include "tests/testlib/Testlib.h"
#include "vesk/Veskdataset.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

using vesk::FieldKind;
using vesk::TVeskDataSet;

namespace {

const QString journalColumns = QStringLiteral(
    R"("索引", "日期", "收入", "支出", "收支类别", "往来单位", "款项用途", "收据编号", "款项类别", )"
    R"("收据凭证", "经手人", "备注", "往来单位索引")");

std::unique_ptr<TVeskDataSet> openSet(const testlib::TestDatabase& db, const QString& sql)
{
    auto set = std::make_unique<TVeskDataSet>();
    set->SetConnectionName(db.Module()->ConnectionName());
    set->SetSelectSQL(sql);
    set->Open();
    return set;
}

void addPartners(const testlib::TestDatabase& db, const QStringList& names)
{
    for (const QString& name : names)
        db.Exec(QStringLiteral(R"(INSERT INTO "往来单位" ("单位名称") VALUES ('%1'))").arg(name));
}

// n partners "P0001" ... in one statement.
void addNumberedPartners(const testlib::TestDatabase& db, int n)
{
    db.Exec(QStringLiteral(R"(EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= %1) DO BEGIN )"
                           R"(INSERT INTO "往来单位" ("单位名称") VALUES ('P' || LPAD(:i, 4, '0')); )"
                           R"(i = i + 1; END END)")
                .arg(n));
}

QStringList numberedNames(int n)
{
    QStringList names;
    for (int i = 1; i <= n; ++i)
        names << QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
    return names;
}

QStringList columnOf(const TVeskDataSet& set, int column)
{
    QStringList texts;
    for (int row = 0; row < set.RecordCount(); ++row)
        texts << set.Text(row, column);
    return texts;
}

// Transactions the connection has open besides the one asking.
int otherTransactions(const testlib::TestDatabase& db)
{
    QSqlQuery query(QSqlDatabase::database(db.Module()->ConnectionName()));
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS "
                                   "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")) ||
        !query.next())
        return -1;
    return query.value(0).toInt() - 1;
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

Q_DECLARE_METATYPE(vesk::FieldKind)

class TestDataSet : public QObject
{
    Q_OBJECT

private slots:
    void closedUntilOpened();
    void walksEveryRowInOrder();
    void recordNumber_data();
    void recordNumber();
    void emptyResult();
    void journalTexts_data();
    void journalTexts();
    void nullBigintIsEmpty();
    void charColumnsLoseTheirPadding();
    void timestampsAndOtherTypes();
    void chineseColumnNames_data();
    void chineseColumnNames();
    void unknownColumnRaisesNamingIt();
    void declaredColumnsOfAClosedSet();
    void failedOpenLeavesTheSetClosed();
    void emptyStatementRaises();
    void placeholderLookingTextIsText_data();
    void placeholderLookingTextIsText();
    void derivedColumnsFollowTheirSource_data();
    void derivedColumnsFollowTheirSource();
    void aRewriteKeepsTheBoundValues();
    void closeForgetsTheRows();
    void reopeningSeesNewRows();
    void signalsAroundChanges();
    void cellAccess();
    void slicedFillEndsWithEveryRow_data();
    void slicedFillEndsWithEveryRow();
    void slicedFillReleasesTheQuery_data();
    void slicedFillReleasesTheQuery();
    void newQueryCancelsTheFill();
    void finishFillReadsTheRest();
    void aFillThatBreaksOffKeepsWhatItRead_data();
    void aFillThatBreaksOffKeepsWhatItRead();
};

void TestDataSet::closedUntilOpened()
{
    TVeskDataSet set;
    QVERIFY(!set.Active());
    QCOMPARE(set.RecordCount(), 0);
    QVERIFY(set.IsEmpty());
    QCOMPARE(set.RecNo(), 0);
    QVERIFY(set.Eof());
    QCOMPARE(set.FieldCount(), 0);
    set.First();
    set.Next();
    set.SetRecNo(3);
    QCOMPARE(set.RecNo(), 0);
    QVERIFY(set.Eof());
}

void TestDataSet::walksEveryRowInOrder()
{
    testlib::TestDatabase db;
    addPartners(db, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    auto set = openSet(db, QStringLiteral(R"(SELECT "索引", "单位名称" FROM "往来单位" ORDER BY "索引";)"));
    QVERIFY(set->Active());
    QCOMPARE(set->RecordCount(), 3);
    QCOMPARE(set->RecNo(), 1);
    QVERIFY(!set->Eof());

    QStringList seen;
    QList<int> numbers;
    for (set->First(); !set->Eof(); set->Next()) {
        seen << set->FieldText(QStringLiteral("单位名称"));
        numbers << set->RecNo();
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    QCOMPARE(numbers, (QList<int>{1, 2, 3}));
    // Eof leaves the last row current, as the walk found it.
    QCOMPARE(set->RecNo(), 3);
    QCOMPARE(set->FieldText(QStringLiteral("单位名称")), QStringLiteral("丙"));
    set->Next();
    QVERIFY(set->Eof());
    QCOMPARE(set->RecNo(), 3);

    set->First();
    QVERIFY(!set->Eof());
    QCOMPARE(set->RecNo(), 1);
    QCOMPARE(set->FieldText(QStringLiteral("索引")),
             db.Scalar(QStringLiteral(R"(SELECT MIN("索引") FROM "往来单位")")).toString());
}

void TestDataSet::recordNumber_data()
{
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("got");
    QTest::newRow("first") << 1 << 1;
    QTest::newRow("middle") << 2 << 2;
    QTest::newRow("last") << 3 << 3;
    QTest::newRow("past the end") << 9 << 3;
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("negative") << -4 << 1;
}

void TestDataSet::recordNumber()
{
    QFETCH(int, wanted);
    QFETCH(int, got);
    testlib::TestDatabase db;
    addPartners(db, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    auto set = openSet(db, QStringLiteral(R"(SELECT "单位名称" FROM "往来单位" ORDER BY "单位名称")"));
    set->Next();
    set->Next();
    set->Next(); // at Eof
    QVERIFY(set->Eof());
    set->SetRecNo(wanted);
    QCOMPARE(set->RecNo(), got);
    QVERIFY(!set->Eof());
    QCOMPARE(set->FieldText(QStringLiteral("单位名称")), QString(QChar('a' + got - 1)));
}

void TestDataSet::emptyResult()
{
    testlib::TestDatabase db;
    auto set = openSet(db, QStringLiteral(R"(SELECT "索引", "单位名称" FROM "往来单位";)"));
    QVERIFY(set->Active());
    QVERIFY(set->IsEmpty());
    QCOMPARE(set->RecordCount(), 0);
    QCOMPARE(set->RecNo(), 0);
    QVERIFY(set->Eof());
    set->First();
    QVERIFY(set->Eof());
    QCOMPARE(set->FieldNames(), (QStringList{QStringLiteral("索引"), QStringLiteral("单位名称")}));
    // No current row reads like an empty record; a wrong name still raises.
    QCOMPARE(set->FieldText(QStringLiteral("单位名称")), QString());
    QVERIFY(raisedMessage([&] { set->FieldText(QStringLiteral("地址")); }).contains(QStringLiteral("地址")));
}

void TestDataSet::journalTexts_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("literal"); // SQL literal stored, or NULL
    QTest::addColumn<QString>("text");
    QTest::addColumn<FieldKind>("kind");

    QTest::newRow("date") << "日期"
                          << "'2009-5-1'"
                          << "2009-05-01" << FieldKind::Date;
    QTest::newRow("date, year end") << "日期"
                                    << "'1999-12-31'"
                                    << "1999-12-31" << FieldKind::Date;
    QTest::newRow("date null") << "日期"
                               << "NULL"
                               << "" << FieldKind::Date;
    QTest::newRow("amount one decimal") << "收入"
                                        << "'12.5'"
                                        << "12.50" << FieldKind::Decimal;
    QTest::newRow("amount two decimals") << "收入"
                                         << "'12.49'"
                                         << "12.49" << FieldKind::Decimal;
    QTest::newRow("amount cents") << "收入"
                                  << "'0.07'"
                                  << "0.07" << FieldKind::Decimal;
    QTest::newRow("amount zero") << "收入"
                                 << "0"
                                 << "0.00" << FieldKind::Decimal;
    QTest::newRow("amount negative") << "支出"
                                     << "'-3.1'"
                                     << "-3.10" << FieldKind::Decimal;
    QTest::newRow("amount negative cents") << "支出"
                                           << "'-0.01'"
                                           << "-0.01" << FieldKind::Decimal;
    QTest::newRow("amount whole") << "支出"
                                  << "'100'"
                                  << "100.00" << FieldKind::Decimal;
    QTest::newRow("amount large") << "收入"
                                  << "'1234567890123.45'"
                                  << "1234567890123.45" << FieldKind::Decimal;
    QTest::newRow("amount of noise") << "收入"
                                     << "'0.29'"
                                     << "0.29" << FieldKind::Decimal;
    QTest::newRow("amount null") << "收入"
                                 << "NULL"
                                 << "" << FieldKind::Decimal;
    QTest::newRow("bigint") << "往来单位索引"
                            << "'9223372036854775807'"
                            << "9223372036854775807" << FieldKind::Integer;
    QTest::newRow("bigint negative") << "往来单位索引"
                                     << "-42"
                                     << "-42" << FieldKind::Integer;
    QTest::newRow("bigint zero") << "往来单位索引"
                                 << "0"
                                 << "0" << FieldKind::Integer;
    QTest::newRow("bigint null") << "往来单位索引"
                                 << "NULL"
                                 << "" << FieldKind::Integer;
    QTest::newRow("text") << "往来单位"
                          << "'杭州青枫'"
                          << "杭州青枫" << FieldKind::Text;
    QTest::newRow("text with blanks kept") << "备注"
                                           << "'  a b  '"
                                           << "  a b  " << FieldKind::Text;
    QTest::newRow("text empty") << "备注"
                                << "''"
                                << "" << FieldKind::Text;
    QTest::newRow("text null") << "备注"
                               << "NULL"
                               << "" << FieldKind::Text;
    QTest::newRow("char") << "收支类别"
                          << "'1'"
                          << "1" << FieldKind::Text;
    QTest::newRow("char null") << "收支类别"
                               << "NULL"
                               << "" << FieldKind::Text;
}

void TestDataSet::journalTexts()
{
    QFETCH(QString, column);
    QFETCH(QString, literal);
    QFETCH(QString, text);
    QFETCH(FieldKind, kind);

    testlib::TestDatabase db;
    db.Exec(QStringLiteral(R"(INSERT INTO "资金流水账" ("%1") VALUES (%2))").arg(column, literal));
    auto set = openSet(db, QStringLiteral("SELECT %1 FROM \"资金流水账\";").arg(journalColumns));
    QCOMPARE(set->RecordCount(), 1);
    QCOMPARE(set->FieldText(column), text);
    QCOMPARE(set->Kind(set->FieldIndex(column)), kind);
    QVERIFY(!set->FieldText(QStringLiteral("索引")).isEmpty());
}

void TestDataSet::nullBigintIsEmpty()
{
    // The driver hands a NULL BIGINT over as a typed null holding 0.
    testlib::TestDatabase db;
    db.Exec(QStringLiteral(R"(INSERT INTO "往来单位" ("单位名称", "帐目累计") VALUES ('无', NULL))"));
    db.Exec(QStringLiteral(R"(INSERT INTO "往来单位" ("单位名称", "帐目累计") VALUES ('零', 0))"));
    auto set = openSet(
        db, QStringLiteral(R"(SELECT "单位名称", "帐目累计", "收入累计" FROM "往来单位" ORDER BY "索引")"));
    QCOMPARE(set->FieldText(QStringLiteral("帐目累计")), QString());
    QCOMPARE(set->FieldText(QStringLiteral("收入累计")), QString());
    set->Next();
    QCOMPARE(set->FieldText(QStringLiteral("帐目累计")), QStringLiteral("0"));
}

void TestDataSet::charColumnsLoseTheirPadding()
{
    // A UTF-8 CHAR(1) fills four bytes; the code is the one character.
    testlib::TestDatabase db;
    auto set = openSet(db, QStringLiteral(R"(SELECT "用户名", "允许浏览", CAST('ab' AS CHAR(5)) AS "c5", )"
                                          R"(CAST(' x ' AS VARCHAR(5)) AS "v5" FROM "用户")"));
    QCOMPARE(set->FieldText(QStringLiteral("用户名")), QStringLiteral("verev"));
    QCOMPARE(set->FieldText(QStringLiteral("允许浏览")), QStringLiteral("1"));
    QCOMPARE(set->FieldText(QStringLiteral("c5")), QStringLiteral("ab"));
    QCOMPARE(set->FieldText(QStringLiteral("v5")), QStringLiteral(" x "));
}

void TestDataSet::timestampsAndOtherTypes()
{
    testlib::TestDatabase db;
    auto set = openSet(
        db, QStringLiteral(
                R"(SELECT CAST('2009-05-01 13:04:05' AS TIMESTAMP) AS "t", )"
                R"(CAST(0.1 AS DOUBLE PRECISION) + CAST(0.2 AS DOUBLE PRECISION) AS "d", )"
                R"(CAST(1e20 AS DOUBLE PRECISION) AS "big", CAST(-0.0000001 AS DOUBLE PRECISION) AS "tiny", )"
                R"(CAST(7 AS INTEGER) AS "i", COUNT(*) AS "n" FROM "用户")"));
    QCOMPARE(set->FieldText(QStringLiteral("t")), QStringLiteral("2009-05-01 13:04:05"));
    QCOMPARE(set->Kind(0), FieldKind::DateTime);
    QCOMPARE(set->FieldText(QStringLiteral("d")), QStringLiteral("0.3"));
    QCOMPARE(set->FieldText(QStringLiteral("big")), QStringLiteral("100000000000000000000"));
    QCOMPARE(set->FieldText(QStringLiteral("tiny")), QStringLiteral("0"));
    QCOMPARE(set->FieldText(QStringLiteral("i")), QStringLiteral("7"));
    QCOMPARE(set->Kind(4), FieldKind::Integer);
    QCOMPARE(set->FieldText(QStringLiteral("n")), QStringLiteral("1"));
}

void TestDataSet::chineseColumnNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("journal") << "资金流水账"
                             << QStringList{"索引",     "日期",     "收入",         "支出",     "收支类别",
                                            "往来单位", "款项用途", "收据编号",     "款项类别", "收据凭证",
                                            "经手人",   "备注",     "往来单位索引", "账户索引", "转账号"};
    // 收入累计 has the byte 0x85 in its UTF-8 form, which the driver turns into a blank.
    QTest::newRow("partners") << "往来单位"
                              << QStringList{"索引",     "单位名称", "收入累计", "支出累计", "收支累计",
                                             "帐目累计", "联系电话", "地址",     "备注"};
    QTest::newRow("employees") << "员工信息" << QStringList{"索引", "姓名", "住址", "电话", "性别", "备注"};
    QTest::newRow("users") << "用户" << QStringList{"用户名",   "密码",     "允许浏览", "允许添加",
                                                    "允许编辑", "允许删除", "创建日期", "允许管理"};
    QTest::newRow("accounts") << "账户" << QStringList{"索引",     "名称",     "类型", "开户行", "账号",
                                                       "期初余额", "建账日期", "停用", "备注",   "结账余额"};
}

void TestDataSet::chineseColumnNames()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    testlib::TestDatabase db;
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    const QString sql = QStringLiteral("SELECT %1 FROM \"%2\"").arg(quoted.join(QStringLiteral(", ")), table);

    // Matched against the names the statement spells...
    auto set = openSet(db, sql);
    QCOMPARE(set->FieldNames(), columns);

    // ...and against the declared ones when it spells none.
    TVeskDataSet declared;
    declared.SetConnectionName(db.Module()->ConnectionName());
    declared.SetFieldDefs(columns);
    declared.SetSelectSQL(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    declared.Open();
    QStringList got = declared.FieldNames();
    got.sort();
    columns.sort();
    QCOMPARE(got, columns);
}

void TestDataSet::unknownColumnRaisesNamingIt()
{
    testlib::TestDatabase db;
    auto set = openSet(db, QStringLiteral(R"(SELECT "用户名", "密码" FROM "用户")"));
    QCOMPARE(set->FieldText(QStringLiteral("密码")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    const QString message = raisedMessage([&] { set->FieldText(QStringLiteral("口令")); });
    QVERIFY2(message.contains(QStringLiteral("口令")), qPrintable(message));
    QVERIFY(
        raisedMessage([&] { set->FieldText(QStringLiteral("密码 ")); }).contains(QStringLiteral("密码 ")));
    QVERIFY(raisedMessage([&] { set->FieldText(QString()); }) != QStringLiteral("<nothing raised>"));
}

void TestDataSet::declaredColumnsOfAClosedSet()
{
    TVeskDataSet set;
    set.SetFieldDefs({QStringLiteral("索引"), QStringLiteral("备注")});
    QCOMPARE(set.FieldText(QStringLiteral("备注")), QString());
    QCOMPARE(set.FieldText(QStringLiteral("索引")), QString());
    QVERIFY(raisedMessage([&] { set.FieldText(QStringLiteral("地址")); }).contains(QStringLiteral("地址")));
    TVeskDataSet undeclared;
    QVERIFY(raisedMessage([&] {
                undeclared.FieldText(QStringLiteral("备注"));
            }).contains(QStringLiteral("备注")));
}

void TestDataSet::failedOpenLeavesTheSetClosed()
{
    testlib::TestDatabase db;
    addPartners(db, {QStringLiteral("甲")});
    auto set = openSet(db, QStringLiteral(R"(SELECT "单位名称" FROM "往来单位")"));
    QCOMPARE(set->RecordCount(), 1);
    set->SetSelectSQL(QStringLiteral(R"(SELECT "没有" FROM "往来单位")"));
    const QString message = raisedMessage([&] { set->Open(); });
    QVERIFY2(message.contains(QStringLiteral("没有")), qPrintable(message)); // the database's own words
    QVERIFY(!set->Active());
    QCOMPARE(set->RecordCount(), 0);
    QCOMPARE(set->RecNo(), 0);

    // A conversion failure while fetching, after the statement was accepted.
    set->SetSelectSQL(QStringLiteral(R"(SELECT CAST("单位名称" AS INTEGER) FROM "往来单位")"));
    QVERIFY(raisedMessage([&] { set->Open(); }) != QStringLiteral("<nothing raised>"));
    QVERIFY(!set->Active());
}

void TestDataSet::placeholderLookingTextIsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("named") << QStringLiteral("a :b");
    QTest::newRow("numbered") << QStringLiteral(":1 and ?");
    QTest::newRow("question mark alone") << QStringLiteral("?");
}

// The select text goes to the database as it is: no parameters are looked for.
void TestDataSet::placeholderLookingTextIsText()
{
    QFETCH(QString, name);
    testlib::TestDatabase db;
    addPartners(db, {name, QStringLiteral("other")});
    auto set = openSet(
        db, QStringLiteral(R"(SELECT "单位名称" FROM "往来单位" WHERE "单位名称" LIKE '%%1%')").arg(name));
    QCOMPARE(set->RecordCount(), 1);
    QCOMPARE(set->FieldText(QStringLiteral("单位名称")), name);
}

void TestDataSet::derivedColumnsFollowTheirSource_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("whole") << QStringLiteral("whole");
    QTest::newRow("in slices of one row") << QStringLiteral("slices");
    QTest::newRow("streamed") << QStringLiteral("stream");
}

// A derived column is made for each row from its source cell (NULL reads as empty),
// after the statement's own columns, and the same whether the rows come at once, in
// slices or streamed; without its source in the answer it is not there.
void TestDataSet::derivedColumnsFollowTheirSource()
{
    QFETCH(QString, how);
    testlib::TestDatabase db;
    addPartners(db, {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    const QList<vesk::TDerivedColumn> derived{
        {QStringLiteral("称呼"), QStringLiteral("号"), [](QByteArrayView number) {
             return number.isEmpty() ? QByteArrayLiteral("无")
                                     : QByteArray("第") + number.toByteArray() + "家";
         }}};
    const QString sql = QStringLiteral(R"(SELECT "单位名称", IIF("单位名称" = '乙', NULL, "索引") AS "号" )"
                                       R"(FROM "往来单位" WHERE "单位名称" <> ? ORDER BY "索引")");
    const QStringList expectedNames{QStringLiteral("单位名称"), QStringLiteral("号"), QStringLiteral("称呼")};
    const QStringList expected{QStringLiteral("甲|1|第1家"), QStringLiteral("乙||无"),
                               QStringLiteral("丙|3|第3家")};
    QStringList rows;
    if (how == QStringLiteral("stream")) {
        vesk::TVeskRowStream stream(
            vesk::TVeskStatement{db.Module()->ConnectionName(), sql, {QStringLiteral("丁")}, {}, derived});
        QCOMPARE(stream.FieldNames(), expectedNames);
        while (stream.Next())
            rows << QString::fromUtf8(stream.Utf8View(0).toByteArray() + '|' +
                                      stream.Utf8View(1).toByteArray() + '|' +
                                      stream.Utf8View(2).toByteArray());
    } else {
        TVeskDataSet set;
        set.SetConnectionName(db.Module()->ConnectionName());
        set.SetSelectSQL(sql, {QStringLiteral("丁")});
        set.SetDerivedColumns(derived);
        if (how == QStringLiteral("slices")) {
            set.OpenInSlices(1);
            QTRY_VERIFY(!set.Filling());
        } else {
            set.Open();
        }
        QCOMPARE(set.FieldNames(), expectedNames);
        for (int row = 0; row < set.RecordCount(); ++row)
            rows << set.Text(row, 0) + QLatin1Char('|') + set.Text(row, 1) + QLatin1Char('|') +
                        set.Text(row, 2);
        // The statement asks for what the owner reads again: the same rows, derived too.
        const vesk::TVeskStatement statement = set.Statement();
        QCOMPARE(statement.values, (QVariantList{QStringLiteral("丁")}));
        QCOMPARE(statement.derived.size(), 1);
    }
    QCOMPARE(rows, expected);

    TVeskDataSet without;
    without.SetConnectionName(db.Module()->ConnectionName());
    without.SetSelectSQL(QStringLiteral(R"(SELECT "单位名称" FROM "往来单位")"));
    without.SetDerivedColumns(derived);
    without.Open();
    QCOMPARE(without.FieldNames(), QStringList{QStringLiteral("单位名称")});
}

// A rewrite may wrap a statement with bound values as long as each ? stays one; one
// that repeats the statement would bind them wrongly and is refused.
void TestDataSet::aRewriteKeepsTheBoundValues()
{
    testlib::TestDatabase db;
    addPartners(db, {QStringLiteral("甲"), QStringLiteral("乙?"), QStringLiteral("丙")});
    TVeskDataSet set;
    set.SetConnectionName(db.Module()->ConnectionName());
    set.SetSelectSQL(QStringLiteral(R"(SELECT "单位名称" FROM "往来单位" WHERE "单位名称" <> ?)"),
                     {QStringLiteral("甲")});
    set.SetStatementRewrite([](const QString& sql) {
        return QStringLiteral("SELECT COUNT(*) AS \"数\", '?' AS \"问\" FROM (%1) r").arg(sql);
    });
    set.Open();
    QCOMPARE(set.FieldText(QStringLiteral("数")), QStringLiteral("2"));
    set.SetStatementRewrite([](const QString& sql) { return sql + QStringLiteral(" UNION ALL ") + sql; });
    QVERIFY(raisedMessage([&] { set.Open(); }).contains(QStringLiteral("不能改写")));
    QVERIFY(!set.Active());
}

void TestDataSet::emptyStatementRaises()
{
    testlib::TestDatabase db;
    TVeskDataSet set;
    set.SetConnectionName(db.Module()->ConnectionName());
    const QString message = raisedMessage([&] { set.Open(); });
    QVERIFY(!message.isEmpty());
    QVERIFY(message != QStringLiteral("<nothing raised>"));
    QVERIFY(!set.Active());
}

void TestDataSet::closeForgetsTheRows()
{
    testlib::TestDatabase db;
    addPartners(db, {QStringLiteral("甲"), QStringLiteral("乙")});
    auto set = openSet(db, QStringLiteral(R"(SELECT "单位名称" FROM "往来单位")"));
    set->SetRecNo(2);
    set->Close();
    QVERIFY(!set->Active());
    QCOMPARE(set->RecordCount(), 0);
    QCOMPARE(set->RecNo(), 0);
    QVERIFY(set->Eof());
    QVERIFY(raisedMessage([&] { set->FieldText(QStringLiteral("单位名称")); }) !=
            QStringLiteral("<nothing raised>"));
    set->Open();
    QCOMPARE(set->RecNo(), 1);
    QCOMPARE(set->RecordCount(), 2);
}

void TestDataSet::reopeningSeesNewRows()
{
    // The fetch leaves no transaction open behind it, so a later write is seen.
    testlib::TestDatabase db;
    addPartners(db, {QStringLiteral("甲")});
    auto set = openSet(db, QStringLiteral(R"(SELECT "单位名称" FROM "往来单位")"));
    QCOMPARE(set->RecordCount(), 1);
    db.Module()->qry主数据.SetSQL(QStringLiteral(R"(INSERT INTO "往来单位" ("单位名称") VALUES ('乙'))"));
    db.Module()->qry主数据.ExecSQL();
    QCOMPARE(set->RecordCount(), 1);
    set->Open();
    QCOMPARE(set->RecordCount(), 2);
}

void TestDataSet::signalsAroundChanges()
{
    testlib::TestDatabase db;
    addPartners(db, {QStringLiteral("甲"), QStringLiteral("乙")});
    TVeskDataSet set;
    set.SetConnectionName(db.Module()->ConnectionName());
    set.SetSelectSQL(QStringLiteral(R"(SELECT "单位名称" FROM "往来单位")"));
    QSignalSpy about(&set, &TVeskDataSet::aboutToChange);
    QSignalSpy changed(&set, &TVeskDataSet::changed);
    QSignalSpy row(&set, &TVeskDataSet::currentRowChanged);

    set.Open();
    QCOMPARE(about.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(row.count(), 1);
    QCOMPARE(row.last().at(0).toInt(), 0);

    set.Next();
    QCOMPARE(row.last().at(0).toInt(), 1);
    set.Next(); // Eof: no move
    QCOMPARE(row.count(), 2);
    set.SetRecNo(2); // already there
    QCOMPARE(row.count(), 2);
    set.First();
    QCOMPARE(row.last().at(0).toInt(), 0);

    set.Open(); // closes, then opens: every aboutToChange has its changed
    QCOMPARE(about.count(), 3);
    QCOMPARE(changed.count(), 3);
    set.Close();
    QCOMPARE(row.last().at(0).toInt(), -1);
    set.Close(); // already closed: nothing happens
    QCOMPARE(about.count(), 4);
    QCOMPARE(changed.count(), 4);

    set.SetSelectSQL(QStringLiteral("SELECT nonsense"));
    QVERIFY(raisedMessage([&] { set.Open(); }) != QStringLiteral("<nothing raised>"));
    QCOMPARE(about.count(), changed.count());
}

void TestDataSet::cellAccess()
{
    testlib::TestDatabase db;
    addPartners(db, {QStringLiteral("甲"), QStringLiteral("😀")});
    auto set = openSet(db, QStringLiteral(R"(SELECT "索引", "单位名称" FROM "往来单位" ORDER BY "索引")"));
    QCOMPARE(set->Text(1, 1), QStringLiteral("😀"));
    QCOMPARE(set->Utf8(0, 1), QStringLiteral("甲").toUtf8());
    const QByteArray kept = set->Utf8(1, 1);
    set->Close();
    QCOMPARE(kept, QStringLiteral("😀").toUtf8()); // a copy, not a view into the closed set
}

void TestDataSet::slicedFillEndsWithEveryRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstRows");
    QTest::newRow("none") << 0 << 10;
    QTest::newRow("fewer than the first slice") << 3 << 10;
    QTest::newRow("exactly the first slice") << 10 << 10;
    QTest::newRow("one more") << 11 << 10;
    QTest::newRow("many slices") << 1500 << 10;
}

void TestDataSet::slicedFillEndsWithEveryRow()
{
    QFETCH(int, rows);
    QFETCH(int, firstRows);
    testlib::TestDatabase db;
    addNumberedPartners(db, rows);
    TVeskDataSet set;
    set.SetConnectionName(db.Module()->ConnectionName());
    set.SetSelectSQL(QStringLiteral(R"(SELECT "单位名称" FROM "往来单位" ORDER BY "单位名称")"));
    QSignalSpy filled(&set, &TVeskDataSet::filled);
    QSignalSpy appended(&set, &TVeskDataSet::rowsAppended);
    QSignalSpy about(&set, &TVeskDataSet::rowsAboutToBeAppended);
    // Each announcement comes while the count is still the old one.
    connect(&set, &TVeskDataSet::rowsAboutToBeAppended, this,
            [&set](int first, int) { QCOMPARE(set.RecordCount(), first); });
    set.OpenInSlices(firstRows);
    QVERIFY(set.Active());
    QCOMPARE(set.RecordCount(), std::min(rows, firstRows));
    QCOMPARE(set.RecNo(), rows > 0 ? 1 : 0);
    if (set.Filling())
        QVERIFY(filled.wait(20000));
    QCOMPARE(filled.count(), 1);
    QVERIFY(!set.Filling());
    QCOMPARE(set.RecordCount(), rows);
    QCOMPARE(columnOf(set, 0), numberedNames(rows));
    // The slices join without gaps from the first screenful to the end.
    int next = std::min(rows, firstRows);
    for (int i = 0; i < appended.count(); ++i) {
        QCOMPARE(appended[i].at(0).toInt(), next);
        QCOMPARE(about[i], appended[i]);
        next = appended[i].at(1).toInt() + 1;
    }
    QCOMPARE(next, rows);
    QCOMPARE(set.RecNo(), rows > 0 ? 1 : 0);
}

void TestDataSet::slicedFillReleasesTheQuery_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("fill completes") << QStringLiteral("complete");
    QTest::newRow("set closed") << QStringLiteral("close");
    QTest::newRow("set opened at once") << QStringLiteral("open");
    QTest::newRow("set destroyed") << QStringLiteral("destroy");
}

void TestDataSet::slicedFillReleasesTheQuery()
{
    QFETCH(QString, end);
    testlib::TestDatabase db;
    db.Exec(QStringLiteral("CREATE TABLE ROWS_T (N INTEGER)"));
    db.Exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 2000) DO BEGIN "
                           "INSERT INTO ROWS_T VALUES (:i); i = i + 1; END END"));
    auto set = std::make_unique<TVeskDataSet>();
    set->SetConnectionName(db.Module()->ConnectionName());
    set->SetSelectSQL(QStringLiteral("SELECT N FROM ROWS_T ORDER BY N"));
    QSignalSpy filled(set.get(), &TVeskDataSet::filled);
    set->OpenInSlices(5);
    QVERIFY(set->Filling());
    QCOMPARE(otherTransactions(db), 1);
    if (end == QLatin1String("complete")) {
        QVERIFY(filled.wait(20000));
        QCOMPARE(set->RecordCount(), 2000);
    } else if (end == QLatin1String("close")) {
        set->Close();
        QVERIFY(!set->Filling());
        QVERIFY(!set->Active());
    } else if (end == QLatin1String("open")) {
        set->SetSelectSQL(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        set->Open();
        QCOMPARE(set->RecordCount(), 1);
    } else {
        set.reset();
    }
    QCoreApplication::processEvents();
    QCOMPARE(otherTransactions(db), 0);
    if (set) {
        QCOMPARE(filled.count(), end == QLatin1String("complete") ? 1 : 0);
        QVERIFY(!set->Filling());
    }
}

void TestDataSet::newQueryCancelsTheFill()
{
    testlib::TestDatabase db;
    addNumberedPartners(db, 1200);
    TVeskDataSet set;
    set.SetConnectionName(db.Module()->ConnectionName());
    set.SetSelectSQL(QStringLiteral(R"(SELECT "单位名称" FROM "往来单位" ORDER BY "单位名称")"));
    QSignalSpy filled(&set, &TVeskDataSet::filled);
    set.OpenInSlices(10);
    QVERIFY(set.Filling());
    // Another period chosen while the first still fills: only the new rows arrive.
    set.SetSelectSQL(QStringLiteral(
        R"(SELECT "单位名称" FROM "往来单位" WHERE "单位名称" > 'P1100' ORDER BY "单位名称")"));
    set.OpenInSlices(10);
    QVERIFY(filled.wait(20000));
    QCoreApplication::processEvents();
    QCOMPARE(filled.count(), 1);
    QCOMPARE(columnOf(set, 0), numberedNames(1200).mid(1100));
}

void TestDataSet::finishFillReadsTheRest()
{
    testlib::TestDatabase db;
    addNumberedPartners(db, 700);
    TVeskDataSet set;
    set.SetConnectionName(db.Module()->ConnectionName());
    set.SetSelectSQL(QStringLiteral(R"(SELECT "单位名称" FROM "往来单位" ORDER BY "单位名称")"));
    QSignalSpy filled(&set, &TVeskDataSet::filled);
    {
        // Through the guard a plain Open() fills in slices; afterwards it reads at once.
        const vesk::TSlicedOpen sliced(&set);
        set.Open();
    }
    QVERIFY(set.Filling());
    QVERIFY(set.RecordCount() < 700);
    set.FinishFill();
    QVERIFY(!set.Filling());
    QCOMPARE(filled.count(), 1);
    QCOMPARE(columnOf(set, 0), numberedNames(700));
    set.Open();
    QVERIFY(!set.Filling());
    QCOMPARE(set.RecordCount(), 700);
}

void TestDataSet::aFillThatBreaksOffKeepsWhatItRead_data()
{
    QTest::addColumn<bool>("finishAtOnce");
    QTest::newRow("from the event loop") << false;
    QTest::newRow("finished at once") << true;
}

void TestDataSet::aFillThatBreaksOffKeepsWhatItRead()
{
    QFETCH(bool, finishAtOnce);
    testlib::TestDatabase db;
    db.Exec(QStringLiteral("CREATE TABLE ROWS_T (N INTEGER)"));
    db.Exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 3000) DO BEGIN "
                           "INSERT INTO ROWS_T VALUES (:i); i = i + 1; END END"));
    TVeskDataSet set;
    set.SetConnectionName(db.Module()->ConnectionName());
    // Row 2000 divides by zero: the database fails in the middle of the answer.
    set.SetSelectSQL(QStringLiteral("SELECT N, 1 / (N - 2000) AS Q FROM ROWS_T ORDER BY N"));
    QSignalSpy failed(&set, &TVeskDataSet::fillFailed);
    QSignalSpy filled(&set, &TVeskDataSet::filled);
    set.OpenInSlices(10);
    QVERIFY(set.Filling());
    if (finishAtOnce) {
        QVERIFY(raisedMessage([&] { set.FinishFill(); }) != QStringLiteral("<nothing raised>"));
    } else {
        QVERIFY(failed.wait(20000));
        QCOMPARE(failed.count(), 1);
        QVERIFY(!failed.first().at(0).toString().isEmpty());
    }
    QVERIFY(!set.Filling());
    QCOMPARE(filled.count(), 0);
    QVERIFY(set.Active());
    QCOMPARE(set.RecordCount(), 2000);
    QCOMPARE(set.Text(1999, 0), QStringLiteral("1999"));
    QCOMPARE(otherTransactions(db), 0);
}

VUZUR_TEST_MAIN(TestDataSet)
#include "tst_veskdataset.moc"
