#include "data/Backup.h"
#include "data/Booksettings.h"
#include "data/Schemaupgrade.h"
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

void seed(const testlib::TestDatabase& db)
{
    db.Exec(QStringLiteral(
        "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", "
        "\"备注\", \"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"往来单位索引\") VALUES "
        "('2026-12-01', '1234567.89', '0', '1', '青枫公司', '货款', '含''引号', 'R-1', '现金', '发票', "
        "'张三', 1)"));
    db.Exec(
        QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"支出\", \"收支类别\") VALUES ('2026-12-02', "
                       "'0.01', '0')"));
    db.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\") VALUES (NULL)"));
    db.Exec(
        QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\", \"收入累计\", \"支出累计\", \"收支累计\", "
                       "\"帐目累计\", \"联系电话\", \"地址\", \"备注\") VALUES ('青枫公司', '1.5', '2.25', "
                       "'-0.75', 3, '010-1234', '北京', '')"));
    db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('第二家')"));
    db.Exec(
        QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\", \"性别\", \"电话\", \"住址\", \"备注\") VALUES "
                       "('张三', '男', '139', '上海', '出纳')"));
    db.Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\", \"性别\") VALUES ('李四', '女')"));
    db.Exec(QStringLiteral(
        "INSERT INTO \"用户\" (\"用户名\", \"密码\", \"允许浏览\", \"允许添加\", \"允许编辑\", "
        "\"允许删除\", \"创建日期\") VALUES ('会计', 'abc', '1', '0', '0', '0', '2020-02-29')"));
}

void changeEverything(const testlib::TestDatabase& db)
{
    for (const QString& table :
         {QStringLiteral("资金流水账"), QStringLiteral("往来单位"), QStringLiteral("员工信息")}) {
        db.Exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"索引\" = (SELECT MIN(\"索引\") FROM \"%1\")")
                    .arg(table));
        db.Exec(QStringLiteral("UPDATE \"%1\" SET \"备注\" = '改过' ").arg(table));
    }
    db.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\") VALUES ('2027-01-01', '9')"));
    db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('新来的')"));
    db.Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('王五')"));
    db.Exec(QStringLiteral("DELETE FROM \"用户\" WHERE \"用户名\" = '会计'"));
    db.Exec(QStringLiteral("UPDATE \"用户\" SET \"密码\" = 'changed'"));
    db.Exec(QStringLiteral("INSERT INTO \"用户\" (\"用户名\") VALUES ('新用户')"));
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

void writeFile(const QString& name, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(name));
}

QByteArray readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void restoreBringsBackEveryRow();
    void backupWhileAnotherConnectionInserts();
    void badBackupsAreRefused_data();
    void badBackupsAreRefused();
    void booksItCannotKeepAreRefused_data();
    void booksItCannotKeepAreRefused();
    void questionNamesTheAdministrators();
    void swapNeverLeavesTheBooksMissing();
    void killedRestoreIsClearedAtTheNextStart();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void progressReachesTheEnd();
    void leftoversOfAKilledRunAreRemoved();
    void backupNowForAnUpgrade();
    void rotationKeepsOnlyAutomaticOnes();
    void automaticAtMostOnceADay();
    void failedAutomaticIsSaidOnce();
    void folders_data();
    void folders();
    void settings_data();
    void settings();

private:
    QTemporaryDir m_state;
};

void TestBackup::init()
{
    TBackupService::SetStateFile(
        m_state.filePath(QStringLiteral("state-%1.ini").arg(QTest::currentTestFunction())));
    QFile::remove(m_state.filePath(QStringLiteral("state-%1.ini").arg(QTest::currentTestFunction())));
}

void TestBackup::restoreBringsBackEveryRow()
{
    // GIVEN books with rows in every table, the settings and the log included, and a
    // backup of them
    testlib::TestDatabase db;
    seed(db);
    SaveOpeningBalance(db.Module()->ConnectionName(), QDate(2026, 11, 1), QStringLiteral("88.5"));
    SaveClosedThrough(db.Module()->ConnectionName(), QDate(2026, 11, 30));
    const QStringList before = testlib::DumpBookTables(db.Module()->db数据库());
    for (const char* table : {"帐套设置|", "操作日志|", "资金流水账|", "往来单位|", "员工信息|", "用户|"})
        QVERIFY2(!before.filter(QRegularExpression(QLatin1Char('^') + QString::fromUtf8(table))).isEmpty(),
                 table);
    TBackupService service(db.Settings());
    const QString backup = service.Backup(service.DefaultFileName(TBackupService::TKind::Manual));
    QVERIFY(QFileInfo(backup).size() > 0);
    QCOMPARE(QFileInfo(backup).fileName().left(6), QStringLiteral("VEDOD-"));

    // WHEN rows are added, changed and deleted everywhere and the backup restored
    changeEverything(db);
    SaveOpeningBalance(db.Module()->ConnectionName(), QDate(2026, 10, 1), QStringLiteral("1"));
    SaveClosedThrough(db.Module()->ConnectionName(), QDate(2026, 12, 31));
    QVERIFY(testlib::DumpBookTables(db.Module()->db数据库()) != before);
    const TBackupService::TPreparedRestore prepared = service.PrepareRestore(backup);
    QCOMPARE(prepared.counts.value(QStringLiteral("资金流水账")), 3);
    QCOMPARE(prepared.counts.value(QStringLiteral("用户")), 2);
    QCOMPARE(prepared.counts.value(QStringLiteral("账户")), 1);
    QVERIFY(TBackupService::RestoreQuestion(prepared).contains(QStringLiteral("3 条流水帐")));
    db.Close();
    const QDateTime when(QDate(2026, 12, 24), QTime(10, 11, 12));
    const QString kept = service.CompleteRestore(prepared, when);

    // THEN every row of every table is as it was, and the replaced books are kept
    QCOMPARE(QFileInfo(kept).fileName(), QStringLiteral("VEDOD-恢复前-20261224-101112.FDB"));
    QVERIFY(!QFileInfo::exists(prepared.restoredFile));
    T主数据模块 reopened(nullptr, db.Settings());
    QCOMPARE(testlib::DumpBookTables(reopened.db数据库()), before);
    reopened.Close();
    TInstallSettings old = db.Settings();
    old.database = kept;
    T主数据模块 keptBooks(nullptr, old);
    QVERIFY(testlib::DumpBookTables(keptBooks.db数据库()) != before);
    QVERIFY(testlib::DumpBookTables(keptBooks.db数据库()).join(QString()).contains(QStringLiteral("新来的")));
}

void TestBackup::backupWhileAnotherConnectionInserts()
{
    testlib::TestDatabase db;
    seed(db);
    for (int i = 0; i < 50; ++i)
        db.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\") VALUES ('2026-12-03', '%1')")
                    .arg(i));
    const int countBefore = db.Count(QStringLiteral("资金流水账"));
    int inserted = 0;
    {
        QSqlDatabase second = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("second"));
        second.setDatabaseName(db.Path());
        second.setUserName(db.Settings().user);
        second.setPassword(db.Settings().password);
        QVERIFY2(second.open(), qPrintable(second.lastError().text()));
        TBackupService service(db.Settings());
        // Every line the service reports, the second seat commits another entry.
        const QString backup =
            service.Backup(service.DefaultFileName(TBackupService::TKind::Manual), [&](int, const QString&) {
                second.transaction();
                QSqlQuery q(second);
                if (q.exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", "
                                          "\"收入\") VALUES ('2026-12-04', '1')")))
                    ++inserted;
                return second.commit();
            });
        second.close();
        QVERIFY(inserted > 5);
        const TBackupService::TPreparedRestore prepared = service.PrepareRestore(backup);
        const qlonglong restored = prepared.counts.value(QStringLiteral("资金流水账"));
        QVERIFY(restored >= countBefore);
        QVERIFY(restored <= countBefore + inserted);
        service.DiscardRestore(prepared);
        QVERIFY(!QFileInfo::exists(prepared.restoredFile));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("second"));
    QCOMPARE(db.Count(QStringLiteral("资金流水账")), countBefore + inserted);
}

void TestBackup::badBackupsAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("damaged middle") << "damaged";
    QTest::newRow("books of another program") << "foreign";
}

void TestBackup::badBackupsAreRefused()
{
    QFETCH(QString, kind);
    testlib::TestDatabase db;
    seed(db);
    db.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"备注\") VALUES ('2026-12-03', '%1')")
                .arg(QString(60, QChar(0x4E2D))));
    for (int i = 0; i < 6; ++i)
        db.Exec(
            QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"备注\") SELECT \"日期\", \"备注\" FROM "
                           "\"资金流水账\""));
    TBackupService service(db.Settings());
    if (kind == QLatin1String("foreign")) {
        // A sound backup of a database without our tables.
        testlib::TestDatabase other;
        other.Exec(QStringLiteral("DROP TABLE \"员工信息\""));
        TBackupService otherService(other.Settings());
        QVERIFY(QDir().mkpath(service.Folder()));
        QVERIFY(QFile::copy(otherService.Backup(otherService.DefaultFileName(TBackupService::TKind::Manual)),
                            service.Folder() + QStringLiteral("foreign.fbk")));
    }
    const QString good = kind == QLatin1String("foreign")
                             ? service.Folder() + QStringLiteral("foreign.fbk")
                             : service.Backup(service.DefaultFileName(TBackupService::TKind::Manual));
    QByteArray content = readFile(good);
    if (kind == QLatin1String("truncated"))
        content.truncate(content.size() / 2);
    else if (kind == QLatin1String("text"))
        content = "这不是备份文件。\nJust some notes.\n";
    else if (kind == QLatin1String("empty"))
        content.clear();
    else if (kind == QLatin1String("damaged")) {
        // Among the rows: damage in the definitions' source texts alone restores.
        const qsizetype row = content.indexOf(QStringLiteral("青枫公司").toUtf8());
        QVERIFY(row > 16);
        for (qsizetype i = row - 16; i < row + 48; ++i)
            content[i] = char(0xA5);
    }
    const QString bad = QFileInfo(good).absolutePath() + QStringLiteral("/bad.fbk");
    writeFile(bad, content);
    const QString folder = QFileInfo(db.Path()).absolutePath();
    const QStringList filesBefore = filesIn(folder);
    const QStringList rowsBefore = testlib::DumpBookTables(db.Module()->db数据库());

    const QString message = testlib::Raised([&] { service.PrepareRestore(bad); });

    QVERIFY2(message.startsWith(QStringLiteral("无法恢复备份文件 bad.fbk")) ||
                 message.startsWith(QStringLiteral("恢复的数据库未通过检查")) ||
                 (kind == QLatin1String("foreign") &&
                  message.startsWith(QStringLiteral("备份中的帐簿缺少本程序的保护或结构不符，不能恢复："))),
             qPrintable(message));
    if (kind == QLatin1String("foreign"))
        QVERIFY2(message.contains(QStringLiteral("员工信息")), qPrintable(message));
    QCOMPARE(filesIn(folder), filesBefore);
    QCOMPARE(testlib::DumpBookTables(db.Module()->db数据库()), rowsBefore);
}

void TestBackup::booksItCannotKeepAreRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("named"); // what the message names
    QTest::newRow("newer version")
        << QStringLiteral("UPDATE \"帐套设置\" SET \"版本\" = \"版本\" + 1")
        << QStringLiteral("数据库的版本（第%1版）比本程序所能识别的（第%2版）新，本程序不能使用它。")
               .arg(NewestSchemaVersion() + 1)
               .arg(NewestSchemaVersion());
    QTest::newRow("log's read-only trigger dropped") << QStringLiteral("DROP TRIGGER \"操作日志_只读\"")
                                                     << QStringLiteral("缺少或不同：触发器 操作日志_只读");
    QTest::newRow("journal's log trigger inactive")
        << QStringLiteral("ALTER TRIGGER \"资金流水账_日志\" INACTIVE") << QStringLiteral("资金流水账_日志");
    QTest::newRow("close's trigger emptied")
        << QStringLiteral("ALTER TRIGGER \"资金流水账_结账\" AS BEGIN END")
        << QStringLiteral("资金流水账_结账");
    QTest::newRow("settings' guard dropped")
        << QStringLiteral("DROP TRIGGER \"帐套设置_结账\"") << QStringLiteral("帐套设置_结账");
    // (An index a procedure's plan names cannot be dropped at all.)
    QTest::newRow("index dropped") << QStringLiteral("DROP INDEX \"资金流水账_日期索引\"")
                                   << QStringLiteral("索引 资金流水账_日期索引");
    QTest::newRow("trigger added")
        << QStringLiteral("CREATE TRIGGER \"偷偷\" FOR \"资金流水账\" ACTIVE BEFORE INSERT AS BEGIN END")
        << QStringLiteral("多出或不同：触发器 偷偷");
    QTest::newRow("column added") << QStringLiteral("ALTER TABLE \"用户\" ADD \"口令\" VARCHAR(64)")
                                  << QStringLiteral("用户.口令");
}

void TestBackup::booksItCannotKeepAreRefused()
{
    QFETCH(QString, change);
    QFETCH(QString, named);
    // GIVEN a sound backup of books changed behind the program's back
    testlib::TestDatabase db;
    seed(db);
    QString backup;
    QString opening;
    {
        testlib::TestDatabase other;
        other.Exec(change);
        other.Close();
        // The newer books, opened as they are, give the message a restore must give.
        if (change.contains(QStringLiteral("版本")))
            opening = testlib::Raised([&] { T主数据模块 module(nullptr, other.Settings()); });
        TBackupService otherService(other.Settings());
        backup = otherService.Backup(otherService.DefaultFileName(TBackupService::TKind::Manual));
        QVERIFY(QFile::copy(backup, db.Path() + QStringLiteral(".fbk")));
        backup = db.Path() + QStringLiteral(".fbk");
    }
    const QString folder = QFileInfo(db.Path()).absolutePath();
    const QStringList filesBefore = filesIn(folder);
    const QStringList rowsBefore = testlib::DumpBookTables(db.Module()->db数据库());

    // WHEN it is to be restored, THEN it is refused before any question, naming why
    const QString message = testlib::Raised([&] { TBackupService(db.Settings()).PrepareRestore(backup); });
    QVERIFY2(message.contains(named), qPrintable(message));
    if (!opening.isEmpty())
        QVERIFY2(opening.contains(message), qPrintable(opening + QStringLiteral(" / ") + message));
    QCOMPARE(filesIn(folder), filesBefore);
    QCOMPARE(testlib::DumpBookTables(db.Module()->db数据库()), rowsBefore);
}

void TestBackup::questionNamesTheAdministrators()
{
    testlib::TestDatabase db;
    seed(db);
    db.Exec(QStringLiteral("UPDATE \"用户\" SET \"允许管理\" = '1' WHERE \"用户名\" = '会计'"));
    TBackupService service(db.Settings());
    const QString backup = service.Backup(service.DefaultFileName(TBackupService::TKind::Manual));
    db.Exec(QStringLiteral("UPDATE \"用户\" SET \"允许管理\" = '0'"));
    const TBackupService::TPreparedRestore prepared = service.PrepareRestore(backup);
    const QString question = TBackupService::RestoreQuestion(prepared);
    service.DiscardRestore(prepared);
    QVERIFY2(question.contains(QStringLiteral("恢复后的管理员：verev、会计")) ||
                 question.contains(QStringLiteral("恢复后的管理员：会计、verev")),
             qPrintable(question));
}

void TestBackup::swapNeverLeavesTheBooksMissing()
{
    // GIVEN a checked restore, and a stop between the swap's two steps (as a kill there)
    testlib::TestDatabase db;
    seed(db);
    TBackupService service(db.Settings());
    const QString backup = service.Backup(service.DefaultFileName(TBackupService::TKind::Manual));
    db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('之后的')"));
    const TBackupService::TPreparedRestore prepared = service.PrepareRestore(backup);
    db.Close();
    struct TStopped
    {
    };
    bool booksThere = false;
    TBackupService::SetSwapStepHook([&] {
        booksThere = QFileInfo(db.Path()).isFile();
        throw TStopped();
    });
    bool stopped = false;
    try {
        service.CompleteRestore(prepared, QDateTime(QDate(2026, 12, 24), QTime(1, 2, 3)));
    } catch (const TStopped&) {
        stopped = true;
    }
    TBackupService::SetSwapStepHook({});
    QVERIFY(stopped);
    // THEN the books were there at that moment, and are still the current ones
    QVERIFY(booksThere);
    {
        T主数据模块 reopened(nullptr, db.Settings());
        QSqlQuery q(reopened.db数据库());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"往来单位\" WHERE \"单位名称\" = '之后的'")) &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }
    // and the swap, run again to its end, puts the restored books in their place
    const QString kept = service.CompleteRestore(prepared, QDateTime(QDate(2026, 12, 24), QTime(1, 2, 4)));
    QVERIFY(QFileInfo::exists(kept));
    T主数据模块 restored(nullptr, db.Settings());
    QSqlQuery q(restored.db数据库());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"往来单位\" WHERE \"单位名称\" = '之后的'")) &&
            q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void TestBackup::killedRestoreIsClearedAtTheNextStart()
{
    testlib::TestDatabase db;
    const QString folder = QFileInfo(db.Path()).absolutePath();
    // An old one and one of a minute ago: whatever their age, no other run owns them.
    for (const QString& name :
         {QStringLiteral("VEDOD-恢复中-20200101-000000.FDB"),
          QStringLiteral("VEDOD-恢复中-%1.FDB")
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))})
        writeFile(folder + QLatin1Char('/') + name, "left by a killed restore");
    writeFile(folder + QStringLiteral("/VEDOD-恢复前-20200101-000000.FDB"), "kept books");
    TBackupService(db.Settings()).RemoveRestoreLeftovers();
    QCOMPARE(filesIn(folder).filter(QStringLiteral("恢复中")), QStringList());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/VEDOD-恢复前-20200101-000000.FDB")));
}

void TestBackup::cancelLeavesNoFile_data()
{
    QTest::addColumn<int>("cancelAtLine");
    QTest::newRow("first line") << 1;
    QTest::newRow("midway") << 12;
}

void TestBackup::cancelLeavesNoFile()
{
    QFETCH(int, cancelAtLine);
    testlib::TestDatabase db;
    seed(db);
    TBackupService service(db.Settings());
    const QString name = service.DefaultFileName(TBackupService::TKind::Manual);
    int lines = 0;
    bool cancelled = false;
    try {
        service.Backup(name, [&](int, const QString&) { return ++lines < cancelAtLine; });
    } catch (const TBackupCancelled&) {
        cancelled = true;
    }
    QVERIFY(cancelled);
    QCOMPARE(lines, cancelAtLine);
    QCOMPARE(filesIn(service.Folder()), QStringList());
    // The books stay usable and a later backup works.
    db.Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES ('后来')"));
    QVERIFY(QFileInfo(service.Backup(name)).isFile());
}

void TestBackup::leftoversOfAKilledRunAreRemoved()
{
    testlib::TestDatabase db;
    TBackupService service(db.Settings());
    const QString folder = QFileInfo(db.Path()).absolutePath();
    writeFile(service.Folder() + QStringLiteral("VEDOD-20261201-080000.fbk.part"), "half a backup");
    writeFile(folder + QStringLiteral("/VEDOD-恢复中-20261201-080000.FDB"), "half a restore");
    writeFile(service.Folder() + QStringLiteral("notes.part"), "not ours");
    const QString backup = service.Backup(service.DefaultFileName(TBackupService::TKind::Manual));
    QCOMPARE(filesIn(service.Folder()),
             (QStringList{QFileInfo(backup).fileName(), QStringLiteral("notes.part")}));
    service.DiscardRestore(service.PrepareRestore(backup));
    QCOMPARE(filesIn(folder), QStringList{QStringLiteral("VEDOD.FDB")});
}

void TestBackup::progressReachesTheEnd()
{
    testlib::TestDatabase db;
    for (int i = 0; i < 30; ++i)
        db.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\") VALUES ('2026-12-03')"));
    TBackupService service(db.Settings());
    service.SetExpectedRecords(31);
    QList<int> percents;
    service.Backup(service.DefaultFileName(TBackupService::TKind::Manual), [&](int percent, const QString&) {
        percents << percent;
        return true;
    });
    QVERIFY(percents.size() > 3);
    QCOMPARE(percents.last(), 100);
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    QVERIFY(percents.contains(96) || percents.contains(99)); // the journal's 30 of 31 rows
}

void TestBackup::backupNowForAnUpgrade()
{
    testlib::TestDatabase db;
    seed(db);
    const QString written = TBackupService::BackupNow(db.Settings());
    QVERIFY(QFileInfo(written).isFile());
    QCOMPARE(QFileInfo(written).absolutePath(),
             QFileInfo(db.Path()).absolutePath() + QStringLiteral("/Backup"));
    QVERIFY(QFileInfo(written).fileName().startsWith(QStringLiteral("VEDOD-升级前-")));
    QCOMPARE(QFile::permissions(written) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    TBackupService service(db.Settings());
    const TBackupService::TPreparedRestore prepared = service.PrepareRestore(written);
    QCOMPARE(prepared.counts.value(QStringLiteral("员工信息")), 2);
    service.DiscardRestore(prepared);
}

void TestBackup::rotationKeepsOnlyAutomaticOnes()
{
    testlib::TestDatabase db;
    TInstallSettings settings = db.Settings();
    settings.backupKeep = 3;
    TBackupService service(settings);
    const QStringList manual = {QStringLiteral("VEDOD-20200101-000000.fbk"),
                                QStringLiteral("VEDOD-20300101-000000.fbk"),
                                QStringLiteral("VEDOD-升级前-20200101-000000.fbk"),
                                QStringLiteral("我的备份.fbk"), QStringLiteral("VEDOD-自动-notes.txt")};
    for (const QString& name : manual)
        writeFile(service.Folder() + name, "hand-made");
    for (int day = 1; day <= 5; ++day)
        writeFile(service.Folder() + QStringLiteral("VEDOD-自动-2026120%1-080000.fbk").arg(day), "old");

    service.RunAutomatic(QDateTime(QDate(2026, 12, 24), QTime(18, 0)));

    QStringList expected = manual;
    expected << QStringLiteral("VEDOD-自动-20261204-080000.fbk")
             << QStringLiteral("VEDOD-自动-20261205-080000.fbk")
             << QStringLiteral("VEDOD-自动-20261224-180000.fbk");
    expected.sort();
    QCOMPARE(filesIn(service.Folder()), expected);
    QVERIFY(readFile(service.Folder() + QStringLiteral("VEDOD-自动-20261224-180000.fbk")).size() > 100);
}

void TestBackup::automaticAtMostOnceADay()
{
    testlib::TestDatabase db;
    TBackupService service(db.Settings());
    const QDateTime morning(QDate(2026, 12, 24), QTime(9, 0));
    QVERIFY(service.AutomaticDue(morning.date()));
    service.RunAutomatic(morning);
    QVERIFY(!service.AutomaticDue(morning.date()));
    service.RunAutomatic(morning.addSecs(3600 * 8));
    QCOMPARE(filesIn(service.Folder()), QStringList{QStringLiteral("VEDOD-自动-20261224-090000.fbk")});
    service.RunAutomatic(morning.addDays(1));
    QCOMPARE(filesIn(service.Folder()).size(), 2);

    TInstallSettings off = db.Settings();
    off.backupAuto = false;
    TBackupService disabled(off);
    QVERIFY(!disabled.AutomaticDue(morning.addDays(5).date()));
    disabled.RunAutomatic(morning.addDays(5));
    QCOMPARE(filesIn(service.Folder()).size(), 2);
}

void TestBackup::failedAutomaticIsSaidOnce()
{
    testlib::TestDatabase db;
    TInstallSettings settings = db.Settings();
    // A file where the folder should be: the backup cannot be written.
    settings.backupFolder = QFileInfo(db.Path()).absolutePath() + QStringLiteral("/blocked");
    writeFile(settings.backupFolder, "in the way");
    TBackupService service(settings);
    QCOMPARE(service.TakeAutomaticFailure(), QString());
    service.RunAutomatic(QDateTime(QDate(2026, 12, 24), QTime(18, 30)));
    const QString failure = service.TakeAutomaticFailure();
    QVERIFY2(failure.startsWith(QStringLiteral("2026-12-24 18:30 的自动备份失败")), qPrintable(failure));
    QCOMPARE(service.TakeAutomaticFailure(), QString());
    // A failed day is tried again at the next exit.
    QVERIFY(service.AutomaticDue(QDate(2026, 12, 24)));
}

void TestBackup::folders_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    const QString app = AppDirectory();
    QTest::newRow("default beside a local file") << "/books/VEDOD.FDB"
                                                 << ""
                                                 << "/books/Backup/";
    QTest::newRow("relative to the program") << "/books/VEDOD.FDB"
                                             << "Sicherung" << app + "Sicherung/";
    QTest::newRow("absolute") << "/books/VEDOD.FDB"
                              << "/mnt/usb/"
                              << "/mnt/usb/";
    QTest::newRow("server default") << "fbhost/3051:/srv/fb/VEDOD.FDB"
                                    << ""
                                    << "/srv/fb/Backup/";
    QTest::newRow("server relative") << "fbhost:/srv/fb/VEDOD.FDB"
                                     << "bak"
                                     << "/srv/fb/bak/";
}

void TestBackup::folders()
{
    QFETCH(QString, database);
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    TInstallSettings settings;
    settings.database = database;
    settings.backupFolder = folder;
    TBackupService service(settings);
    QCOMPARE(service.Folder(), expected);
    QCOMPARE(service.OnServer(), database.contains(QLatin1String("fbhost")));
    QCOMPARE(QFileInfo(service.DefaultFileName(TBackupService::TKind::Manual,
                                               QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))))
                 .fileName(),
             QStringLiteral("VEDOD-20260102-030405.fbk"));
}

void TestBackup::settings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("problems");
    QTest::newRow("defaults") << QByteArray("[Database]\nPath=x.FDB\n") << "" << true << 10 << 0;
    QTest::newRow("all set") << QByteArray("[Backup]\nFolder=/mnt/备份\nAuto=0\nKeep=3\n") << "/mnt/备份"
                             << false << 3 << 0;
    QTest::newRow("words") << QByteArray("[Backup]\nAuto=yes\n") << "" << true << 10 << 0;
    QTest::newRow("bad values") << QByteArray("[Backup]\nAuto=maybe\nKeep=0\n") << "" << true << 10 << 2;
    QTest::newRow("misspelt key") << QByteArray("[Backup]\nKepp=3\n") << "" << true << 10 << 1;
}

void TestBackup::settings()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, folder);
    QFETCH(bool, automatic);
    QFETCH(int, keep);
    QFETCH(int, problems);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vuzur.ini"));
    writeFile(file, content);
    const TInstallSettings s = TInstallSettings::Read(file);
    QCOMPARE(s.backupFolder, folder);
    QCOMPARE(s.backupAuto, automatic);
    QCOMPARE(s.backupKeep, keep);
    QCOMPARE(s.problems.size(), problems);
}

VUZUR_TEST_MAIN(TestBackup)
#include "tst_backup.moc"
