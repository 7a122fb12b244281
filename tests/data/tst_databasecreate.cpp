// A database made from a schema script through the client API: what the build's tool
// and a first start per user rely on.
#include "data/Databasecreate.h"
#include "data/Installsettings.h"
#include "tests/testlib/Testlib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

const QString Schema = QStringLiteral(VUZUR_SOURCE_DIR "/data/schema.sql");

void WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Read on a plain connection: the scripts here make databases that are not the books,
// which the main data module would try to upgrade.
QVariant Scalar(const QString& database, const QString& sql)
{
    const QString name = QStringLiteral("tst_databasecreate-read");
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("SYSDBA"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

} // namespace

class TestDatabasecreate : public QObject
{
    Q_OBJECT

private slots:
    void shippedSchemaMakesTheBooks();
    void readableByItsOwnerOnly();
    void existingFileIsNeverTouched_data();
    void existingFileIsNeverTouched();
    void failedScriptLeavesNothing_data();
    void failedScriptLeavesNothing();
    void scriptAsIsqlReadsIt();
};

void TestDatabasecreate::shippedSchemaMakesTheBooks()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("账本 o'neil/Data/VEDOD.FDB"));
    QCOMPARE(CreateDatabaseFromSchema(Schema, database), QString());
    QCOMPARE(Entries(QFileInfo(database).path()), QStringList{QStringLiteral("VEDOD.FDB")});
    QCOMPARE(Scalar(database, QStringLiteral("SELECT \"用户名\" FROM \"用户\"")).toString(),
             QStringLiteral("verev"));
    // Chinese names and the UTF8 default character set came through whole.
    QCOMPARE(Scalar(database, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                             "'资金流水账'"))
                 .toInt(),
             1);
    QCOMPARE(
        Scalar(database, QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE")).toString(),
        QStringLiteral("UTF8"));
}

void TestDatabasecreate::readableByItsOwnerOnly()
{
    QTemporaryDir dir;
    const mode_t previous = ::umask(022);
    const QString database = dir.filePath(QStringLiteral("VEDOD.FDB"));
    const QString error = CreateDatabaseFromSchema(Schema, database);
    ::umask(previous);
    QCOMPARE(error, QString());
    QCOMPARE(QFileInfo(database).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner);
}

void TestDatabasecreate::existingFileIsNeverTouched_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("a file") << false;
    QTest::newRow("a dangling link") << true;
}

void TestDatabasecreate::existingFileIsNeverTouched()
{
    QFETCH(bool, link);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("VEDOD.FDB"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.FDB"));
    if (link)
        QVERIFY(QFile::link(elsewhere, database));
    else
        WriteFile(database, "my books");
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QFile::Permissions before = QFileInfo(database).permissions();
    QCOMPARE(CreateDatabaseFromSchema(Schema, database), QString());
    QCOMPARE(QFileInfo(database).isSymLink(), link);
    QVERIFY(!QFileInfo::exists(elsewhere));
    if (!link) {
        QFile file(database);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("my books"));
        QCOMPARE(QFileInfo(database).permissions(), before);
    }
}

void TestDatabasecreate::failedScriptLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("bad statement") << QByteArray(
        "CREATE DATABASE '@DATABASE@' USER '@USER@' PASSWORD '@PASSWORD@';\n"
        "CREATE TABLE T (A INTEGER);\nCREATE TABEL U (B INTEGER);\n");
    QTest::newRow("no CREATE DATABASE") << QByteArray("CREATE TABLE T (A INTEGER);\n");
    QTest::newRow("empty") << QByteArray();
}

void TestDatabasecreate::failedScriptLeavesNothing()
{
    QFETCH(QByteArray, script);
    QTemporaryDir dir;
    const QString schema = dir.filePath(QStringLiteral("schema.sql"));
    WriteFile(schema, script);
    const QString folder = dir.filePath(QStringLiteral("Data"));
    const QString error = CreateDatabaseFromSchema(schema, folder + QStringLiteral("/VEDOD.FDB"));
    QVERIFY(!error.isEmpty());
    QCOMPARE(Entries(folder), QStringList());
}

void TestDatabasecreate::scriptAsIsqlReadsIt()
{
    // isql's commands, both kinds of comment, terminators inside texts and comments, and
    // a procedure under another terminator.
    QTemporaryDir dir;
    const QString schema = dir.filePath(QStringLiteral("schema.sql"));
    WriteFile(schema, "SET SQL DIALECT 3;\nSET NAMES UTF8;\n"
                      "CREATE DATABASE '@DATABASE@' USER '@USER@' PASSWORD '@PASSWORD@' DEFAULT CHARACTER "
                      "SET UTF8;\n"
                      "-- a comment; with a terminator\n"
                      "CREATE TABLE \"表;一\" (\"名\" VARCHAR(40)); /* another; one */\n"
                      "INSERT INTO \"表;一\" VALUES ('it''s; -- not a comment');\n"
                      "COMMIT;\n"
                      "SET TERM ^ ;\n"
                      "CREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN N = 7; SUSPEND; END^\n"
                      "SET TERM ; ^\n"
                      "INSERT INTO \"表;一\" SELECT CAST(N AS VARCHAR(20)) FROM P;\n");
    const QString database = dir.filePath(QStringLiteral("VEDOD.FDB"));
    QCOMPARE(CreateDatabaseFromSchema(schema, database), QString());
    QCOMPARE(Scalar(database, QStringLiteral("SELECT LIST(\"名\", '|') FROM \"表;一\"")).toString(),
             QStringLiteral("it's; -- not a comment|7"));
}

VUZUR_TEST_MAIN(TestDatabasecreate)
#include "tst_databasecreate.moc"
