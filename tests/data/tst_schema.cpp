#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// A column's type as the system tables describe it, in the notation of our schema.
QString columnType(const testlib::TestDatabase& db, const QString& table, const QString& column)
{
    QSqlQuery q(db.Module()->db数据库());
    const QString sql =
        QStringLiteral(
            "SELECT f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE, "
            "f.RDB$CHARACTER_LENGTH, f.RDB$CHARACTER_SET_ID, COALESCE(rf.RDB$NULL_FLAG, 0) "
            "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "WHERE rf.RDB$RELATION_NAME = '%1' AND rf.RDB$FIELD_NAME = '%2'")
            .arg(table, column);
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("missing");
    const int type = q.value(0).toInt(), subType = q.value(1).toInt(), precision = q.value(2).toInt();
    const int scale = q.value(3).toInt(), length = q.value(4).toInt(), charset = q.value(5).toInt();
    const QString notNull = q.value(6).toInt() ? QStringLiteral(" not null") : QString();
    const QString utf8 = charset == 4 ? QString() : QStringLiteral(" charset %1").arg(charset);
    switch (type) {
    case 16:
        if (subType == 0 && scale == 0)
            return QStringLiteral("bigint") + notNull;
        return QStringLiteral("numeric(%1,%2)").arg(precision).arg(-scale) + notNull;
    case 7:
        return QStringLiteral("smallint") + notNull;
    case 8:
        return QStringLiteral("integer") + notNull;
    case 12:
        return QStringLiteral("date") + notNull;
    case 37:
        return QStringLiteral("varchar(%1)").arg(length) + utf8 + notNull;
    case 14:
        return QStringLiteral("char(%1)").arg(length) + utf8 + notNull;
    default:
        return QStringLiteral("type %1").arg(type);
    }
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void columns_data();
    void columns();
    void noOtherColumns_data();
    void noOtherColumns();
    void keysAreAssignedByTheDatabase();
    void primaryKeys_data();
    void primaryKeys();
    void firstUser();
    void userNameLength();
    void chineseTextRoundTrips();
    void journalRowMayNameAMissingPartner();
    void makedbTakesAnyFolderName();
    void everyTableIsGrantedToTheSeats();
};

void TestSchema::columns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("type");
    const struct
    {
        const char* table;
        const char* column;
        const char* type;
    } expected[] = {
        {"资金流水账", "索引", "bigint not null"},
        {"资金流水账", "日期", "date"},
        {"资金流水账", "收入", "numeric(18,2)"},
        {"资金流水账", "支出", "numeric(18,2)"},
        {"资金流水账", "收支类别", "char(1)"},
        {"资金流水账", "往来单位", "varchar(64)"},
        {"资金流水账", "款项用途", "varchar(32)"},
        {"资金流水账", "收据编号", "varchar(32)"},
        {"资金流水账", "款项类别", "varchar(32)"},
        {"资金流水账", "收据凭证", "varchar(32)"},
        {"资金流水账", "经手人", "varchar(64)"},
        {"资金流水账", "备注", "varchar(64)"},
        {"资金流水账", "往来单位索引", "bigint"},
        {"资金流水账", "账户索引", "bigint not null"},
        {"资金流水账", "转账号", "bigint"},
        {"账户", "索引", "bigint not null"},
        {"账户", "名称", "varchar(64) not null"},
        {"账户", "类型", "varchar(8) not null"},
        {"账户", "开户行", "varchar(64)"},
        {"账户", "账号", "varchar(32)"},
        {"账户", "期初余额", "numeric(18,2) not null"},
        {"账户", "建账日期", "date"},
        {"账户", "停用", "char(1) not null"},
        {"账户", "备注", "varchar(64)"},
        {"账户", "结账余额", "numeric(18,2)"},
        {"往来单位", "索引", "bigint not null"},
        {"往来单位", "单位名称", "varchar(64)"},
        {"往来单位", "收入累计", "numeric(18,2)"},
        {"往来单位", "支出累计", "numeric(18,2)"},
        {"往来单位", "收支累计", "numeric(18,2)"},
        {"往来单位", "帐目累计", "bigint"},
        {"往来单位", "联系电话", "varchar(32)"},
        {"往来单位", "地址", "varchar(64)"},
        {"往来单位", "备注", "varchar(64)"},
        {"员工信息", "索引", "bigint not null"},
        {"员工信息", "姓名", "varchar(64)"},
        {"员工信息", "性别", "varchar(2)"},
        {"员工信息", "电话", "varchar(32)"},
        {"员工信息", "住址", "varchar(64)"},
        {"员工信息", "备注", "varchar(64)"},
        {"用户", "用户名", "varchar(32) not null"},
        {"用户", "密码", "varchar(64)"},
        {"用户", "允许浏览", "char(1)"},
        {"用户", "允许添加", "char(1)"},
        {"用户", "允许编辑", "char(1)"},
        {"用户", "允许删除", "char(1)"},
        {"用户", "创建日期", "date"},
        {"用户", "允许管理", "char(1)"},
        {"帐套设置", "单位名称", "varchar(64)"},
        {"帐套设置", "收款编号前缀", "varchar(8)"},
        {"帐套设置", "付款编号前缀", "varchar(8)"},
        {"收据编号序号", "索引", "bigint not null"},
        {"收据编号序号", "年份", "smallint not null"},
        {"收据编号序号", "收支类别", "char(1) not null"},
        {"收据编号序号", "序号", "integer not null"},
    };
    for (const auto& e : expected) {
        QTest::addRow("%s.%s", e.table, e.column)
            << QString::fromUtf8(e.table) << QString::fromUtf8(e.column) << QString::fromUtf8(e.type);
    }
}

void TestSchema::columns()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, type);
    testlib::TestDatabase db;
    QCOMPARE(columnType(db, table, column), type);
}

void TestSchema::noOtherColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("count");
    QTest::newRow("journal") << QStringLiteral("资金流水账") << 15;
    QTest::newRow("accounts") << QStringLiteral("账户") << 10;
    QTest::newRow("partners") << QStringLiteral("往来单位") << 9;
    QTest::newRow("employees") << QStringLiteral("员工信息") << 6;
    QTest::newRow("users") << QStringLiteral("用户") << 8;
    QTest::newRow("receipt numbers") << QStringLiteral("收据编号序号") << 4;
}

void TestSchema::noOtherColumns()
{
    QFETCH(QString, table);
    QFETCH(int, count);
    testlib::TestDatabase db;
    QCOMPARE(
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1'")
                      .arg(table))
            .toInt(),
        count);
}

void TestSchema::keysAreAssignedByTheDatabase()
{
    testlib::TestDatabase db;
    for (int i = 0; i < 3; ++i)
        db.Exec(QStringLiteral(
            "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\") VALUES ('2009-5-1', '1', '0')"));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(DISTINCT \"索引\") FROM \"资金流水账\"")).toInt(), 3);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM \"资金流水账\" WHERE \"索引\" IS NULL")).toInt(),
             0);
}

void TestSchema::primaryKeys_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::newRow("journal") << QStringLiteral("资金流水账") << QStringLiteral("索引");
    QTest::newRow("partners") << QStringLiteral("往来单位") << QStringLiteral("索引");
    QTest::newRow("employees") << QStringLiteral("员工信息") << QStringLiteral("索引");
    QTest::newRow("users") << QStringLiteral("用户") << QStringLiteral("用户名");
}

void TestSchema::primaryKeys()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    testlib::TestDatabase db;
    const QString sql =
        QStringLiteral("SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS c "
                       "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                       "WHERE c.RDB$RELATION_NAME = '%1' AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'")
            .arg(table);
    QCOMPARE(db.Scalar(sql).toString(), key);
}

void TestSchema::firstUser()
{
    testlib::TestDatabase db;
    QCOMPARE(db.Count(QStringLiteral("用户")), 1);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT \"密码\" FROM \"用户\" WHERE \"用户名\" = 'verev'")).toString(),
             QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    QCOMPARE(
        db.Scalar(QStringLiteral(
                      "SELECT \"允许浏览\" || \"允许添加\" || \"允许编辑\" || \"允许删除\" FROM \"用户\""))
            .toString(),
        QStringLiteral("1111"));
    // The template was made by this build; its creation day is not in the future.
    const QDate created = db.Scalar(QStringLiteral("SELECT \"创建日期\" FROM \"用户\"")).toDate();
    QVERIFY(created.isValid());
    QVERIFY(created <= QDate::currentDate());
}

void TestSchema::userNameLength()
{
    testlib::TestDatabase db;
    const QString name32 = QString(32, QChar(0x7528)); // 32 Chinese characters
    db.Exec(QStringLiteral("INSERT INTO \"用户\" (\"用户名\") VALUES ('%1')").arg(name32));
    QCOMPARE(
        db.Scalar(QStringLiteral("SELECT \"用户名\" FROM \"用户\" WHERE \"用户名\" <> 'verev'")).toString(),
        name32);
    QSqlQuery q(db.Module()->db数据库());
    QVERIFY(!q.exec(QStringLiteral("INSERT INTO \"用户\" (\"用户名\") VALUES ('%1')")
                        .arg(QString(33, QLatin1Char('u')))));
    QCOMPARE(db.Count(QStringLiteral("用户")), 2);
}

void TestSchema::chineseTextRoundTrips()
{
    testlib::TestDatabase db;
    const QString name = QStringLiteral("青枫贸易有限公司·€😀");
    db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('%1')").arg(name));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT \"单位名称\" FROM \"往来单位\"")).toString(), name);
}

void TestSchema::journalRowMayNameAMissingPartner()
{
    testlib::TestDatabase db;
    db.Exec(QStringLiteral(
        "INSERT INTO \"资金流水账\" (\"日期\", \"往来单位索引\") VALUES ('2009-05-01', '4711')"));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT \"往来单位索引\" FROM \"资金流水账\"")).toLongLong(), 4711);
}

// The build's tool puts the path into a quoted SQL literal.
void TestSchema::makedbTakesAnyFolderName()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("o'neil a&b|c\\d/Data/VEDOD.FDB"));
    const QString source = QStringLiteral(VUZUR_SOURCE_DIR);
    const auto makedb = [&] {
        QProcess p;
        p.start(QStringLiteral(VUZUR_MAKEDB), {source + QStringLiteral("/data/schema.sql"), database});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QCOMPARE(makedb(), 0);
    QVERIFY(QFileInfo::exists(database));
    QCOMPARE(QDir(QFileInfo(database).path()).entryList(QDir::Files),
             QStringList{QStringLiteral("VEDOD.FDB")});
    TInstallSettings settings;
    settings.database = database;
    {
        T主数据模块 module(nullptr, settings);
        QSqlQuery q(module.db数据库());
        QVERIFY(q.exec(QStringLiteral("SELECT \"用户名\" FROM \"用户\"")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("verev"));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('在场')")));
    }
    // A second run leaves the existing file as it is.
    QCOMPARE(makedb(), 0);
    T主数据模块 module(nullptr, settings);
    QSqlQuery q(module.db数据库());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"员工信息\"")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

// A table the books gain later must be granted to the seats' roles as well, or the
// seats cannot use it on a server; the change log and the settings only to be read.
void TestSchema::everyTableIsGrantedToTheSeats()
{
    testlib::TestDatabase db;
    QSqlQuery q(db.Module()->db数据库());
    QVERIFY(q.exec(QStringLiteral(
        "SELECT TRIM(r.RDB$RELATION_NAME), TRIM(u.RDB$USER), "
        "(SELECT LIST(TRIM(p.RDB$PRIVILEGE), '') FROM (SELECT RDB$PRIVILEGE FROM RDB$USER_PRIVILEGES "
        "  WHERE RDB$RELATION_NAME = r.RDB$RELATION_NAME AND RDB$USER = u.RDB$USER ORDER BY 1) p) "
        "FROM RDB$RELATIONS r CROSS JOIN (SELECT RDB$ROLE_NAME AS RDB$USER FROM RDB$ROLES "
        "  WHERE RDB$ROLE_NAME IN ('VUZUR_SEAT', 'VUZUR_ADMIN')) u "
        "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 2")));
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QString table = q.value(0).toString();
        const bool readOnly = QStringList{QStringLiteral("操作日志"),         QStringLiteral("帐套设置"),
                                          QStringLiteral("月度合计"),         QStringLiteral("月度合计变动"),
                                          QStringLiteral("往来单位月度合计"), QStringLiteral("统计月度合计")}
                                  .contains(table);
        QVERIFY2(
            q.value(2).toString() == (readOnly ? QStringLiteral("S") : QStringLiteral("DISU")),
            qPrintable(
                QStringLiteral("%1 for %2: %3").arg(table, q.value(1).toString(), q.value(2).toString())));
    }
    QVERIFY(rows >= 12); // six tables, two roles
    // and the key of a new row, which the program takes before it inserts
    QCOMPARE(
        db
            .Scalar(QStringLiteral(
                "SELECT COUNT(*) FROM RDB$RELATION_FIELDS rf CROSS JOIN RDB$ROLES r WHERE "
                "rf.RDB$GENERATOR_NAME "
                "IS NOT NULL AND rf.RDB$RELATION_NAME NOT IN ('操作日志', '帐套设置') AND r.RDB$ROLE_NAME IN "
                "('VUZUR_SEAT', 'VUZUR_ADMIN') AND NOT EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES p WHERE "
                "p.RDB$USER = r.RDB$ROLE_NAME AND p.RDB$RELATION_NAME = rf.RDB$GENERATOR_NAME AND "
                "p.RDB$PRIVILEGE = 'G')"))
            .toInt(),
        0);
    // Only the administrators' role runs the close and the opening balance; both fill the
    // monthly sums and read the partners' and the statistics' totals through the books'
    // procedures.
    QCOMPARE(
        db.Scalar(QStringLiteral("SELECT LIST(TRIM(RDB$USER) || ':' || TRIM(RDB$RELATION_NAME), ' ') FROM "
                                 "(SELECT RDB$USER, RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES WHERE "
                                 "RDB$PRIVILEGE = 'X' AND RDB$USER_TYPE = 13 ORDER BY 1, 2)"))
            .toString(),
        QStringLiteral(
            "VUZUR_ADMIN:往来单位合计 VUZUR_ADMIN:期初设置 VUZUR_ADMIN:结账 VUZUR_ADMIN:统计合计 "
            "VUZUR_ADMIN:补算月度合计 VUZUR_ADMIN:记录事件 VUZUR_SEAT:往来单位合计 VUZUR_SEAT:统计合计 "
            "VUZUR_SEAT:补算月度合计 VUZUR_SEAT:记录事件"));
}

VUZUR_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
