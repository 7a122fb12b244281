// Receipt numbers taken by two seats at the same moment on shared books: the database
// hands each number out once, and the numbers of a year and kind run without a gap.
#include "data/Maindm.h"
#include "journal/Moneylogdm.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskbase.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>
#include <vector>

class TestServerReceipts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { server = std::make_unique<testlib::TPrivateServer>(); }
    void cleanupTestCase() { server.reset(); }
    void twoSeatsNeverTakeTheSameNumber();
    void aNumberHeldByAnotherSeatIsTakenAfterIt();

private:
    std::unique_ptr<testlib::TPrivateServer> server;
};

void TestServerReceipts::twoSeatsNeverTakeTheSameNumber()
{
    // GIVEN two seats on fresh books, each about to add 150 entries of 2009 (income
    // and expense in turn) that take the book's numbers
    constexpr int seatsCount = 2, each = 150;
    testlib::TServerDatabase db(*server);
    QTemporaryDir seat;
    const QString ini = seat.filePath(QStringLiteral("Vuzur.ini"));
    server->WriteSettingsFile(db.Path(), ini);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/journalclient");
    std::vector<std::unique_ptr<QProcess>> seats;
    for (int client = 1; client <= seatsCount; ++client) {
        auto process = std::make_unique<QProcess>();
        process->start(program,
                       {ini, QString::number(client), QString::number(each), QStringLiteral("take")});
        QVERIFY2(process->waitForStarted(30000), qPrintable(process->errorString()));
        seats.push_back(std::move(process));
    }
    for (auto& process : seats) {
        while (!process->canReadLine() && process->state() == QProcess::Running)
            process->waitForReadyRead(1000);
        QCOMPARE(process->readLine(), QByteArray("ready\n"));
    }

    // WHEN both add them at once
    for (auto& process : seats)
        process->write("go\n");
    for (auto& process : seats) {
        QVERIFY(process->waitForFinished(240000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        const QByteArray errors = process->readAllStandardError();
        QVERIFY2(process->exitCode() == 0, errors.constData());
    }

    // THEN every entry has a number of its own, SK for income and FK for expense,
    // and each kind's numbers are 1 to its count
    QCOMPARE(db.Count(QStringLiteral("资金流水账")), seatsCount * each);
    const QRegularExpression form(QStringLiteral("^(SK|FK)2009-(\\d{4})$"));
    QSet<QString> numbers;
    QSet<int> income, expense;
    QList<QStringList> rows;
    {
        QSqlQuery q(db.Module()->db数据库());
        QVERIFY(q.exec(QStringLiteral("SELECT \"收据编号\", \"收支类别\" FROM \"资金流水账\"")));
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString().trimmed()};
    }
    for (const QStringList& row : rows) {
        const QRegularExpressionMatch match = form.match(row[0]);
        QVERIFY2(match.hasMatch(), qPrintable(row[0]));
        QCOMPARE(match.captured(1),
                 row[1] == QLatin1String("1") ? QStringLiteral("SK") : QStringLiteral("FK"));
        QVERIFY2(!numbers.contains(row[0]), qPrintable(row[0] + QStringLiteral(" twice")));
        numbers.insert(row[0]);
        (row[1] == QLatin1String("1") ? income : expense).insert(match.captured(2).toInt());
    }
    QCOMPARE(numbers.size(), seatsCount * each);
    for (const QSet<int>* kind : {&income, &expense}) {
        QCOMPARE(kind->size(), seatsCount * each / 2);
        for (int n = 1; n <= seatsCount * each / 2; ++n)
            QVERIFY2(kind->contains(n), qPrintable(QString::number(n)));
    }
    QCOMPARE(db.Scalar(QStringLiteral("SELECT \"序号\" FROM \"收据编号序号\" WHERE \"年份\" = 2009 AND "
                                      "\"收支类别\" = '1'"))
                 .toInt(),
             seatsCount * each / 2);
}

// Another client (a plain SQL client here) holds the year's counter in an open
// transaction: the seat's save waits for it, meets its change and takes the number
// after it, rather than failing or taking the same one.
void TestServerReceipts::aNumberHeldByAnotherSeatIsTakenAfterIt()
{
    testlib::TServerDatabase db(*server);
    db.Exec(QStringLiteral(
        "INSERT INTO \"收据编号序号\" (\"年份\", \"收支类别\", \"序号\") VALUES (2009, '1', 5)"));
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), server->UserName());
    environment.insert(QStringLiteral("ISC_PASSWORD"), server->UserPassword());
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("(echo \"UPDATE \\\"收据编号序号\\\" SET \\\"序号\\\" = \\\"序号\\\" + 1 WHERE "
                        "\\\"年份\\\" = 2009; SELECT 'HELD' FROM RDB\\$DATABASE;\"; sleep 3; "
                        "echo 'COMMIT;') | isql-fb -q %1")
             .arg(server->Address(db.Path()))});
    QVERIFY(client.waitForStarted(10000));
    QByteArray said;
    while (!said.contains("HELD") && client.state() == QProcess::Running) {
        client.waitForReadyRead(1000);
        said += client.readAll();
    }
    QVERIFY2(said.contains("HELD"), said.constData());

    T资金流水帐模块 journal;
    journal.Set日期(QStringLiteral("2009-05-01"));
    journal.Set金额(1, QStringLiteral("8"));
    journal.Set往来单位(QStringLiteral("甲"));
    for (auto setter :
         {&T资金流水帐模块::Set款项用途, &T资金流水帐模块::Set备注, &T资金流水帐模块::Set收据编号,
          &T资金流水帐模块::Set款项类别, &T资金流水帐模块::Set收据凭证, &T资金流水帐模块::Set经手人,
          &T资金流水帐模块::Set往来单位索引})
        (journal.*setter)(QString());
    journal.TakeReceiptNumber();
    try {
        journal.AddData();
    } catch (const vesk::Exception& e) {
        QFAIL(qPrintable(e.Message()));
    }
    QVERIFY(client.waitForFinished(30000));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT \"收据编号\" FROM \"资金流水账\"")).toString(),
             QStringLiteral("SK2009-0007"));
    QCOMPARE(db.Scalar(QStringLiteral("SELECT \"序号\" FROM \"收据编号序号\" WHERE \"年份\" = 2009")).toInt(),
             7);
}

VUZUR_TEST_MAIN(TestServerReceipts)
#include "tst_serverreceipts.moc"
