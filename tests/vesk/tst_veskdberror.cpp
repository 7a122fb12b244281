// The engine's texts (as the driver hands them over) and the sentence each one gets.
#include "tests/testlib/Faulttexts.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskdberror.h"

#include <QApplication>

using vesk::DatabaseFault;
namespace faulttext = testlib::faulttext;

class TestVeskdberror : public QObject
{
    Q_OBJECT

private slots:
    void classifies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("sentence"); // what the user reads; empty for none
        QTest::newRow("missing") << QStringLiteral(
                                        "I/O error during \"open\" operation for file \"/x/VEDOD.FDB\" - "
                                        "Error while trying to open file - No such file or directory")
                                 << int(DatabaseFault::FileMissing) << faulttext::FileMissing;
        QTest::newRow("short file") << QStringLiteral(
                                           "I/O error during \"read\" operation for file \"/x/a.fdb\" - "
                                           "File size is less than expected")
                                    << int(DatabaseFault::NotADatabase) << faulttext::NotADatabase;
        QTest::newRow("other file") << QStringLiteral("file /x/big.fdb is not a valid database")
                                    << int(DatabaseFault::NotADatabase) << faulttext::NotADatabase;
        QTest::newRow("in use") << QStringLiteral(
                                       "I/O error during \"lock\" operation for file \"/x/a.fdb\" - "
                                       "Database already opened with engine instance, incompatible with "
                                       "current")
                                << int(DatabaseFault::InUse) << faulttext::InUse;
        QTest::newRow("file not readable")
            << QStringLiteral("I/O error during \"open\" operation for file \"/x/a.fdb\" - "
                              "Error while trying to open file - Permission denied")
            << int(DatabaseFault::NoPermission) << faulttext::NoPermission;
        QTest::newRow("backup's disk full") << QStringLiteral("free disk space exhausted")
                                            << int(DatabaseFault::DiskFull) << faulttext::DiskFull;
        QTest::newRow("sum too large")
            << QStringLiteral("Integer overflow.  The result of an integer operation caused the most "
                              "significant bit of the result to carry.")
            << int(DatabaseFault::SumTooLarge)
            << QStringLiteral("金额的合计超出了本软件能计算的范围（一个合计最多 92,233,720,368,547,758.07）。"
                              "请缩小查询的日期范围，或检查是否录入了过大的金额。");
        QTest::newRow("file read-only")
            << QStringLiteral("no permission for read-write access to database /x/a.fdb")
            << int(DatabaseFault::NoPermission) << faulttext::NoPermission;
        QTest::newRow("table refused") << QStringLiteral("no permission for SELECT access to TABLE 用户")
                                       << int(DatabaseFault::NoRights) << faulttext::NoRights;
        QTest::newRow("shared lock folder")
            << QStringLiteral("operating system directive access failed - Permission "
                              "denied - /tmp/firebird/")
            << int(DatabaseFault::LockFolder) << faulttext::LockFolder;
        QTest::newRow("lock folder not made")
            << QStringLiteral("Can not access lock files directory /x/lock.tmp.5Ej8Og")
            << int(DatabaseFault::LockFolder) << faulttext::LockFolder;
        QTest::newRow("no server") << QStringLiteral(
                                          "Unable to complete network request to host \"127.0.0.1\". - "
                                          "Failed to establish a connection.")
                                   << int(DatabaseFault::ServerSilent) << faulttext::ServerSilent;
        QTest::newRow("bad login") << QStringLiteral(
                                          "Your user name and password are not defined. Ask your database "
                                          "administrator to set up a Firebird login.")
                                   << int(DatabaseFault::BadLogin) << faulttext::BadLogin;
        QTest::newRow("disk full") << QStringLiteral(
                                          "I/O error during \"write\" operation for file \"/x/a.fdb\" - "
                                          "Error while trying to write to file - No space left on device")
                                   << int(DatabaseFault::DiskFull) << faulttext::DiskFull;
        QTest::newRow("server gone") << QStringLiteral("Error writing data to the connection.")
                                     << int(DatabaseFault::ConnectionLost) << faulttext::ConnectionLost;
        QTest::newRow("anything else") << QStringLiteral("Dynamic SQL Error - SQL error code = -104")
                                       << int(DatabaseFault::Other) << QString();
    }

    void classifies()
    {
        QFETCH(QString, text);
        QFETCH(int, fault);
        QCOMPARE(int(vesk::ClassifyDatabaseError(text)), fault);
        const QString message = vesk::DatabaseErrorText(QStringLiteral("出错了。"), text);
        // The driver's English comes last, after the Chinese sentences.
        QVERIFY(message.startsWith(QStringLiteral("出错了。\n")));
        QVERIFY(message.endsWith(QLatin1Char('\n') + text));
        QFETCH(QString, sentence);
        if (!sentence.isEmpty())
            QCOMPARE(message, QStringLiteral("出错了。\n") + sentence + QLatin1Char('\n') + text);
        else
            QCOMPARE(message, QStringLiteral("出错了。\n") + text);
    }
};

VUZUR_TEST_MAIN(TestVeskdberror)
#include "tst_veskdberror.moc"
