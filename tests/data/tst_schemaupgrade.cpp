#include "data/Bookstructure.h"
#include "data/Schemaupgrade.h"
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>

namespace {

const QStringList tables{QStringLiteral("资金流水账"), QStringLiteral("往来单位"), QStringLiteral("员工信息"),
                         QStringLiteral("用户")};

// A database made by a creation script, at path.
void makeDatabase(const QString& script, const QString& path)
{
    QProcess p;
    p.start(QStringLiteral(VUZUR_MAKEDB), {script, path});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
}

QString firstReleaseScript()
{
    return QStringLiteral(VUZUR_SOURCE_DIR "/tests/data/firstrelease/schema.sql");
}

// A plain connection that upgrades nothing, for arranging and inspecting.
class PlainConnection
{
public:
    explicit PlainConnection(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("axlfwbxkzp"));
        db.setPassword(QStringLiteral("plumtrees"));
        if (!db.open())
            qFatal("cannot open %s: %s", qPrintable(path), qPrintable(db.lastError().text()));
    }
    ~PlainConnection()
    {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    void Exec(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        if (!q.exec(sql))
            qFatal("%s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    // Every row of every column, each cell's bytes as the driver hands them.
    QList<QByteArray> Rows(const QString& sql) const
    {
        QList<QByteArray> rows;
        QSqlQuery q(QSqlDatabase::database(name, false));
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(sql))
            qFatal("%s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next()) {
            QByteArray row;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                row += v.isNull() ? QByteArray("<null>") : v.toString().toUtf8();
                row += '\x1f';
            }
            rows << row;
        }
        return rows;
    }
    int Version() const { return TSchemaUpgrade(name).DatabaseVersion(); }

    const QString name = QStringLiteral("plain");
};

// Tables, columns with their types and defaults, indices with their columns.
QList<QByteArray> metadata(const PlainConnection& c)
{
    return c.Rows(QStringLiteral(
               "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), rf.RDB$FIELD_POSITION, "
               "f.RDB$FIELD_TYPE, f.RDB$FIELD_SCALE, f.RDB$FIELD_PRECISION, f.RDB$CHARACTER_LENGTH, "
               "rf.RDB$NULL_FLAG, COALESCE(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE) "
               "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
               "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
               "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 2")) +
           c.Rows(QStringLiteral(
               "SELECT TRIM(i.RDB$RELATION_NAME), i.RDB$UNIQUE_FLAG, TRIM(s.RDB$FIELD_NAME), "
               "s.RDB$FIELD_POSITION, "
               "CASE WHEN i.RDB$INDEX_NAME STARTING WITH 'RDB$' THEN '' ELSE TRIM(i.RDB$INDEX_NAME) END "
               "FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
               "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 5, 3")) +
           c.Rows(QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
                                 "RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")) +
           c.Rows(QStringLiteral("SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE FROM RDB$EXCEPTIONS "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")) +
           c.Rows(
               QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), CAST(RDB$PROCEDURE_SOURCE AS VARCHAR(8000)) "
                              "FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")) +
           c.Rows(QStringLiteral("SELECT TRIM(RDB$ROLE_NAME) FROM RDB$ROLES "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1")) +
           // The rights of the roles, triggers and procedures (the owner's own are implied).
           // An identity's generator by its table: the engine names it in creation order.
           c.Rows(
               QStringLiteral("SELECT TRIM(p.RDB$USER), p.RDB$USER_TYPE, TRIM(p.RDB$PRIVILEGE), "
                              "COALESCE((SELECT TRIM(rf.RDB$RELATION_NAME) FROM RDB$RELATION_FIELDS rf WHERE "
                              "p.RDB$OBJECT_TYPE = 14 AND rf.RDB$GENERATOR_NAME = p.RDB$RELATION_NAME), "
                              "TRIM(p.RDB$RELATION_NAME)), p.RDB$OBJECT_TYPE, p.RDB$GRANT_OPTION "
                              "FROM RDB$USER_PRIVILEGES p WHERE p.RDB$USER_TYPE IN (2, 5, 13) "
                              "ORDER BY 1, 2, 3, 4, 5"));
}

QMap<QString, QList<QByteArray>> allRows(const PlainConnection& c)
{
    QMap<QString, QList<QByteArray>> rows;
    // The first release's columns; the upgrade adds the administrator right and the
    // entries' account.
    const QMap<QString, QString> firstColumns{
        {QStringLiteral("用户"), QStringLiteral("\"用户名\", \"密码\", \"允许浏览\", \"允许添加\", "
                                                "\"允许编辑\", \"允许删除\", \"创建日期\"")},
        {QStringLiteral("资金流水账"),
         QStringLiteral("\"索引\", \"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", "
                        "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\"")}};
    for (const QString& table : tables)
        rows[table] = c.Rows(QStringLiteral("SELECT %2 FROM \"%1\" ORDER BY 1")
                                 .arg(table, firstColumns.value(table, QStringLiteral("*"))));
    return rows;
}

// The rows a first-release file may hold: Chinese text, NULLs, amounts, edge dates.
void fillFirstRelease(const PlainConnection& c)
{
    c.Exec(QStringLiteral(
        "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", "
        "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\") VALUES "
        "('2009-05-01', 12.5, 0, '1', '华联商厦', '货款', 'No.001', '现金', '收据', '张三', '单引号''在内', "
        "7)"));
    c.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"支出\", \"收支类别\") VALUES "
                          "('9999-12-31', 99999999999.99, '0')"));
    c.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"收入\") VALUES (NULL)"));
    c.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\", \"收入累计\", \"支出累计\", \"收支累计\", "
                          "\"帐目累计\", \"联系电话\", \"地址\", \"备注\") VALUES "
                          "('旧单位', 100.25, 3, 97.25, 4, '010-1234', '北京', '€ 与 ©')"));
    c.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('')"));
    c.Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\", \"性别\", \"电话\", \"住址\", \"备注\") "
                          "VALUES ('李四', '女', '139', '上海', NULL)"));
    c.Exec(QStringLiteral("INSERT INTO \"用户\" (\"用户名\", \"密码\", \"允许浏览\", \"允许添加\", "
                          "\"允许编辑\", \"允许删除\", \"创建日期\") VALUES "
                          "('出纳', '0cc175b9c0f1b6a831c399e269772661', '1', '0', '1', '0', '2001-02-03')"));
}

TInstallSettings settingsFor(const QString& path)
{
    TInstallSettings s;
    s.database = path;
    return s;
}

// Records each backup the upgrade asks for and answers with a name.
struct BackupRecorder
{
    BackupRecorder(QString answer = QStringLiteral("/backups/VEDOD-升级前.fbk"))
    {
        previous = SetUpgradeBackup([this, answer](const QString& connection) {
            versionsSeen << TSchemaUpgrade(connection).DatabaseVersion();
            if (answer.isEmpty())
                throw vesk::Exception(QStringLiteral("磁盘已满"));
            return answer;
        });
    }
    ~BackupRecorder() { SetUpgradeBackup(previous); }
    QList<int> versionsSeen;
    TUpgradeBackup previous;
};

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstReleaseIsVersionOne();
    void upgradeKeepsEveryRow();
    void upgradeReachesTheCreationScript();
    void upgradeMakesFullRightUsersAdministrators();
    void upgradedBooksLogChanges();
    void upgradeStoresTheNetsOfAClosedBook_data();
    void upgradeStoresTheNetsOfAClosedBook();
    void upgradePutsTheBookIntoOneCashAccount_data();
    void upgradePutsTheBookIntoOneCashAccount();
    void shippedStepsAreFrozen_data();
    void shippedStepsAreFrozen();
    void secondConnectionDoesNothing();
    void failingStepStopsAtLastCompleteStep();
    void failedBackupUpgradesNothing();
    void newerDatabaseIsRefusedUntouched();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestSchemaUpgrade::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("Data/VEDOD.FDB"));
    makeDatabase(firstReleaseScript(), m_path);
}

void TestSchemaUpgrade::firstReleaseIsVersionOne()
{
    PlainConnection c(m_path);
    QCOMPARE(c.Version(), 1);
    QCOMPARE(TSchemaUpgrade(c.name).ProgramVersion(), NewestSchemaVersion());
    QVERIFY(NewestSchemaVersion() > 1);
}

void TestSchemaUpgrade::upgradeKeepsEveryRow()
{
    QMap<QString, QList<QByteArray>> before;
    {
        PlainConnection c(m_path);
        fillFirstRelease(c);
        before = allRows(c);
    }
    QCOMPARE(before[QStringLiteral("资金流水账")].size(), 3);
    {
        T主数据模块 module(nullptr, settingsFor(m_path));
    }
    PlainConnection c(m_path);
    QCOMPARE(c.Version(), NewestSchemaVersion());
    const QMap<QString, QList<QByteArray>> after = allRows(c);
    for (const QString& table : tables)
        QCOMPARE(after[table], before[table]);
}

void TestSchemaUpgrade::upgradeReachesTheCreationScript()
{
    {
        T主数据模块 module(nullptr, settingsFor(m_path));
    }
    const QString fresh = m_dir->filePath(QStringLiteral("fresh/VEDOD.FDB"));
    makeDatabase(QStringLiteral(VUZUR_SOURCE_DIR "/data/schema.sql"), fresh);
    QList<QByteArray> upgraded, created;
    {
        PlainConnection c(m_path);
        upgraded = metadata(c);
        // What a restore checks is what the upgrade makes, trigger bodies included.
        QCOMPARE(StructureDifferences(ExpectedBookStructure(),
                                      BookStructure(QSqlDatabase::database(c.name, false))),
                 QStringList());
    }
    {
        PlainConnection c(fresh);
        created = metadata(c);
        QCOMPARE(c.Version(), NewestSchemaVersion());
    }
    QCOMPARE(upgraded, created);
}

void TestSchemaUpgrade::upgradeMakesFullRightUsersAdministrators()
{
    {
        PlainConnection c(m_path);
        fillFirstRelease(c);
        c.Exec(QStringLiteral("INSERT INTO \"用户\" (\"用户名\", \"允许浏览\", \"允许添加\", \"允许编辑\", "
                              "\"允许删除\") VALUES ('老板', '1', '1', '1', '1')"));
    }
    {
        T主数据模块 module(nullptr, settingsFor(m_path));
    }
    PlainConnection c(m_path);
    QCOMPARE(c.Rows(QStringLiteral("SELECT \"用户名\", TRIM(\"允许管理\") FROM \"用户\" ORDER BY 1")),
             (QList<QByteArray>{"verev\x1f"
                                "1\x1f",
                                "出纳\x1f"
                                "0\x1f",
                                "老板\x1f"
                                "1\x1f"}));
}

// The rows of a first-release file are not logged by the upgrade (only the settings'
// own changes once their log exists: the version, the receipt prefixes); later changes are.
void TestSchemaUpgrade::upgradedBooksLogChanges()
{
    {
        PlainConnection c(m_path);
        fillFirstRelease(c);
    }
    {
        T主数据模块 module(nullptr, settingsFor(m_path));
    }
    PlainConnection c(m_path);
    QCOMPARE(c.Rows(QStringLiteral("SELECT COUNT(*) FROM \"操作日志\" WHERE \"表名\" <> '帐套设置'")),
             QList<QByteArray>{"0\x1f"});
    c.Exec(QStringLiteral("UPDATE \"员工信息\" SET \"电话\" = '138'"));
    QCOMPARE(c.Rows(QStringLiteral("SELECT \"操作\", \"表名\", \"旧值\", \"新值\" FROM \"操作日志\" WHERE "
                                   "\"表名\" <> '帐套设置'")),
             QList<QByteArray>{"修改\x1f员工信息\x1f电话=139\n\x1f电话=138\n\x1f"});
}

void TestSchemaUpgrade::upgradeStoresTheNetsOfAClosedBook_data()
{
    QTest::addColumn<QString>("closed"); // the closed-through day as SQL
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("never closed") << "NULL" << QByteArray("<null>\x1f");
    QTest::newRow("closed") << "'2009-05-31'" << QByteArray("19.5\x1f");
    QTest::newRow("closed before every entry") << "'2001-01-31'" << QByteArray("0\x1f");
}

// A book closed before the stored nets existed gets them by the upgrade: the entries
// on or before the closed day, neither later nor undated ones nor the opening balance.
void TestSchemaUpgrade::upgradeStoresTheNetsOfAClosedBook()
{
    QFETCH(QString, closed);
    QFETCH(QByteArray, stored);
    {
        PlainConnection c(m_path);
        QVector<TSchemaStep> steps = SchemaSteps();
        steps.erase(std::remove_if(steps.begin(), steps.end(),
                                   [](const TSchemaStep& step) { return step.version > 10; }),
                    steps.end());
        TSchemaUpgrade(c.name, steps).Run();
        QCOMPARE(c.Version(), 10);
        for (const char* values : {"'2009-05-01', 12.5, 0", "'2009-05-31', 10, 3", "'2009-06-01', 100, 0",
                                   "NULL, 1000, 0", "'2009-04-30', NULL, NULL"})
            c.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\") VALUES (%1)")
                       .arg(QString::fromUtf8(values)));
        c.Exec(QStringLiteral("UPDATE \"帐套设置\" SET \"期初余额\" = 50, \"结账日期\" = %1").arg(closed));
    }
    {
        T主数据模块 module(nullptr, settingsFor(m_path));
    }
    PlainConnection c(m_path);
    QCOMPARE(c.Version(), NewestSchemaVersion());
    QCOMPARE(c.Rows(QStringLiteral("SELECT \"结账余额\" FROM \"帐套设置\"")), QList<QByteArray>{stored});
    QCOMPARE(c.Rows(QStringLiteral("SELECT \"结账余额\" FROM \"账户\"")), QList<QByteArray>{stored});
}

void TestSchemaUpgrade::upgradePutsTheBookIntoOneCashAccount_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("withSettings"); // the file has the settings table's columns
    QTest::newRow("first release") << firstReleaseScript() << false;
    QTest::newRow("last release") << QStringLiteral(VUZUR_SOURCE_DIR "/tests/data/lastturn/schema.sql")
                                  << true;
}

// Every stored entry lands in the one 现金 account, which takes the book's start;
// nothing else of the book changes, and no entry of it is written to the log.
void TestSchemaUpgrade::upgradePutsTheBookIntoOneCashAccount()
{
    QFETCH(QString, script);
    QFETCH(bool, withSettings);
    const QString path = m_dir->filePath(QStringLiteral("books/VEDOD.FDB"));
    makeDatabase(script, path);
    QMap<QString, QList<QByteArray>> before;
    QList<QByteArray> settingsBefore, logBefore;
    {
        PlainConnection c(path);
        fillFirstRelease(c);
        if (withSettings) {
            c.Exec(
                QStringLiteral("UPDATE \"帐套设置\" SET \"建账日期\" = '2009-01-01', \"期初余额\" = 300.5"));
            settingsBefore = c.Rows(QStringLiteral("SELECT * FROM \"帐套设置\""));
            logBefore = c.Rows(QStringLiteral(
                "SELECT \"索引\", \"时间\", \"用户\", \"操作\", \"表名\", \"行索引\", \"旧值\", \"新值\" "
                "FROM \"操作日志\" WHERE \"表名\" <> '帐套设置' ORDER BY \"索引\""));
        }
        before = allRows(c);
    }
    {
        T主数据模块 module(nullptr, settingsFor(path));
    }
    PlainConnection c(path);
    QCOMPARE(c.Version(), NewestSchemaVersion());
    const QMap<QString, QList<QByteArray>> after = allRows(c);
    for (const QString& table : tables)
        QCOMPARE(after[table], before[table]);
    QCOMPARE(c.Rows(QStringLiteral(
                 "SELECT \"名称\", \"类型\", \"期初余额\", \"建账日期\", TRIM(\"停用\") FROM \"账户\"")),
             QList<QByteArray>{withSettings ? QByteArray("现金\x1f"
                                                         "现金\x1f"
                                                         "300.5\x1f"
                                                         "2009-01-01\x1f"
                                                         "0\x1f")
                                            : QByteArray("现金\x1f"
                                                         "现金\x1f"
                                                         "0\x1f"
                                                         "<null>\x1f"
                                                         "0\x1f")});
    QCOMPARE(c.Rows(QStringLiteral("SELECT COUNT(*) FROM \"资金流水账\" j JOIN \"账户\" a ON a.\"索引\" = "
                                   "j.\"账户索引\" WHERE a.\"名称\" = '现金' AND j.\"转账号\" IS NULL")),
             QList<QByteArray>{"3\x1f"});
    if (withSettings) {
        QList<QByteArray> settingsAfter = c.Rows(QStringLiteral("SELECT * FROM \"帐套设置\""));
        // Only the version moves; the columns added since (the receipts' name and
        // prefixes) follow the ones the book had.
        settingsAfter[0].replace(QByteArray::number(NewestSchemaVersion()) + '\x1f', "12\x1f");
        QVERIFY2(settingsAfter.size() == 1 && settingsAfter[0].startsWith(settingsBefore.value(0)),
                 settingsAfter.value(0).constData());
        QCOMPARE(settingsAfter[0].mid(settingsBefore.value(0).size()), QByteArray("<null>\x1fSK\x1f"
                                                                                  "FK\x1f"));
    }
    QCOMPARE(c.Rows(QStringLiteral(
                 "SELECT \"索引\", \"时间\", \"用户\", \"操作\", \"表名\", \"行索引\", \"旧值\", \"新值\" "
                 "FROM \"操作日志\" WHERE \"表名\" <> '帐套设置' ORDER BY \"索引\"")),
             logBefore);
}

void TestSchemaUpgrade::shippedStepsAreFrozen_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("digest"); // SHA-256 of the statements, one a line
    // The steps as they shipped; a new step is appended and gets its row here when it ships.
    QTest::newRow("2") << 2 << QByteArray("e4597af8df898b7939ba1f48f977eaa6264f8f05beac5e419cecb94c261348e6");
    QTest::newRow("3") << 3 << QByteArray("57e0c6a0670db6eb82643b7f8d2bb6279d382cafd29668eb6a488f18a19c4b9f");
    QTest::newRow("4") << 4 << QByteArray("0654644bb6826375c8e2eb16a27bc91a5eb68d740f855c935e36f8e0b0091d38");
    QTest::newRow("5") << 5 << QByteArray("cff088c27b71c5324450b6beb144b8ad8c649ce05d1fac0bcbb0c0c5e4c1672a");
    QTest::newRow("6") << 6 << QByteArray("3c6b70beb9d84091861ccaf8a1ec029a4ed8d54f80bc5de5277d05580e759824");
    QTest::newRow("7") << 7 << QByteArray("9ff1134a39243e2135f16c6904db38f63df9ef308bf39a990a92ea796474d659");
    QTest::newRow("8") << 8 << QByteArray("0837ee88afa65af1337035beebd29fd91e396762081d60ca4322ca7ff911ac2f");
    QTest::newRow("9") << 9 << QByteArray("ce6ce07ca6ca1e3af638875f7a8de1856cf30375bb5b3029adc0d5419a1c67e8");
    QTest::newRow("10") << 10
                        << QByteArray("c689e2cd2697ed7bdc47ae6ac75871daa2af735cf91e761feba5c15625eee2f8");
    QTest::newRow("11") << 11
                        << QByteArray("136791f6d9fb17921cf4dc6501b5abb706a62f79604f1cc0f2ad5428f93c1489");
    QTest::newRow("12") << 12
                        << QByteArray("ddcf91d0d3af819d4ebae68fe3d6545a03949c25d5f84a91721f818782314542");
}

// An old book must get what the old step did: a step's text never follows a later
// change of the definitions or of the functions that build today's SQL.
void TestSchemaUpgrade::shippedStepsAreFrozen()
{
    QFETCH(int, version);
    QFETCH(QByteArray, digest);
    const auto step = std::find_if(SchemaSteps().begin(), SchemaSteps().end(),
                                   [&](const TSchemaStep& s) { return s.version == version; });
    QVERIFY(step != SchemaSteps().end());
    QCOMPARE(QCryptographicHash::hash(step->statements.join(QLatin1Char('\n')).toUtf8(),
                                      QCryptographicHash::Sha256)
                 .toHex(),
             digest);
}

void TestSchemaUpgrade::secondConnectionDoesNothing()
{
    {
        T主数据模块 module(nullptr, settingsFor(m_path));
    }
    QList<QByteArray> first;
    {
        PlainConnection c(m_path);
        first = metadata(c);
    }
    BackupRecorder backups;
    {
        T主数据模块 module(nullptr, settingsFor(m_path));
    }
    QCOMPARE(backups.versionsSeen, QList<int>{});
    PlainConnection c(m_path);
    QCOMPARE(c.Version(), NewestSchemaVersion());
    QCOMPARE(metadata(c), first);
}

void TestSchemaUpgrade::failingStepStopsAtLastCompleteStep()
{
    BackupRecorder backups;
    PlainConnection c(m_path);
    fillFirstRelease(c);
    const int last = NewestSchemaVersion();
    QVector<TSchemaStep> steps = SchemaSteps();
    // The first statement works; the step must not keep it when the second fails.
    steps << TSchemaStep{last + 1,
                         {QStringLiteral("CREATE TABLE \"半途\" (\"甲\" INTEGER)"),
                          QStringLiteral("ALTER TABLE \"没有这张表\" ADD \"乙\" INTEGER")}}
          << TSchemaStep{last + 2, {QStringLiteral("CREATE TABLE \"之后\" (\"丙\" INTEGER)")}};
    const QString message = testlib::Raised([&] { TSchemaUpgrade(c.name, steps).Run(); });
    QVERIFY2(message.contains(
                 QStringLiteral("数据库升级到第%1版失败，数据库保持在第%2版").arg(last + 1).arg(last)),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("升级前的备份：/backups/VEDOD-升级前.fbk")),
             qPrintable(message));
    QCOMPARE(backups.versionsSeen, QList<int>{1});
    QCOMPARE(c.Version(), last);
    QCOMPARE(c.Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                                   "('半途', '之后')")),
             QList<QByteArray>{"0\x1f"});
    QCOMPARE(c.Rows(QStringLiteral("SELECT COUNT(*) FROM \"资金流水账\"")), QList<QByteArray>{"3\x1f"});
}

void TestSchemaUpgrade::failedBackupUpgradesNothing()
{
    BackupRecorder backups{QString()};
    const QString message = testlib::Raised([&] { T主数据模块 module(nullptr, settingsFor(m_path)); });
    QVERIFY2(message.startsWith(QStringLiteral("升级数据库前备份失败，数据库没有升级")), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("磁盘已满")));
    PlainConnection c(m_path);
    QCOMPARE(c.Version(), 1);
}

void TestSchemaUpgrade::newerDatabaseIsRefusedUntouched()
{
    {
        T主数据模块 module(nullptr, settingsFor(m_path));
    }
    const int newer = NewestSchemaVersion() + 1;
    QList<QByteArray> before;
    {
        PlainConnection c(m_path);
        c.Exec(QStringLiteral("UPDATE \"帐套设置\" SET \"版本\" = %1").arg(newer));
        before = metadata(c);
    }
    BackupRecorder backups;
    const QString message = testlib::Raised([&] { T主数据模块 module(nullptr, settingsFor(m_path)); });
    QCOMPARE(message,
             QStringLiteral("数据库的版本（第%1版）比本程序所能识别的（第%2版）新，本程序不能使用它。\n"
                            "请安装新版本的程序。")
                 .arg(newer)
                 .arg(NewestSchemaVersion()));
    QVERIFY(!QSqlDatabase::connectionNames().contains(QStringLiteral("vuzur-1")));
    QCOMPARE(backups.versionsSeen, QList<int>{});
    PlainConnection c(m_path);
    QCOMPARE(c.Version(), newer);
    QCOMPARE(metadata(c), before);
}

VUZUR_TEST_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
