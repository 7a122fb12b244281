// Several seats on one set of books: client processes add entries through the journal
// module at the same time while this process lists the journal over and over.
//
// A listing shows a half-done change when it holds a row that is not an entry exactly
// as a client wrote it, or a client's later entry without an earlier one (each client
// adds its entries one after another, so a committed entry can only follow a committed
// predecessor), or fewer entries of a client than an earlier listing showed. A listing
// reads one snapshot (the driver's transactions are snapshot transactions), so none of
// these may ever show.
#include "journal/Moneylogdm.h"
#include "tests/server/Journalclient.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace {

constexpr int clients = 4;
constexpr int entriesEach = 500;

struct Listing
{
    QVector<int> highest = QVector<int>(clients + 1, 0); // per client, the last entry seen
    QSet<QString> keys;
    int rows = 0;
};

// Reads the module's listing; returns what is wrong with it, "" when nothing is.
QString readListing(T资金流水帐模块& journal, Listing* listing)
{
    QVector<QSet<int>> seen(clients + 1);
    for (journal.ds数据->First(); !journal.ds数据->Eof(); journal.ds数据->Next()) {
        const serverclients::TEntry row = serverclients::Current(journal);
        int client = 0, number = 0;
        if (!serverclients::ParseReceipt(row.receipt, &client, &number) || client < 1 || client > clients ||
            number < 1 || number > entriesEach)
            return QStringLiteral("a row no client wrote: receipt '%1'").arg(row.receipt);
        if (!(row == serverclients::Entry(client, number)))
            return QStringLiteral("entry %1 is not as its client wrote it").arg(row.receipt);
        if (seen[client].contains(number))
            return QStringLiteral("entry %1 is listed twice").arg(row.receipt);
        seen[client].insert(number);
        listing->keys.insert(journal.ds数据->FieldText(QStringLiteral("索引")));
        ++listing->rows;
    }
    for (int client = 1; client <= clients; ++client) {
        int highest = 0;
        for (int number : seen[client])
            highest = std::max(highest, number);
        if (seen[client].size() != highest)
            return QStringLiteral("client %1: entry %2 listed, but only %3 of its entries")
                .arg(client)
                .arg(highest)
                .arg(seen[client].size());
        listing->highest[client] = highest;
    }
    return QString();
}

} // namespace

class TestServerConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void fourClientsAddTheirEntriesWhileAFifthLists();
    void twoSeatsTransferBetweenTheSameAccounts();
    void listingCheckTellsAHalfDoneChange_data();
    void listingCheckTellsAHalfDoneChange();

private:
    std::unique_ptr<testlib::TPrivateServer> server;
};

void TestServerConcurrency::initTestCase()
{
    server = std::make_unique<testlib::TPrivateServer>();
}

void TestServerConcurrency::cleanupTestCase()
{
    server.reset();
}

void TestServerConcurrency::fourClientsAddTheirEntriesWhileAFifthLists()
{
    // GIVEN four client seats connected to fresh books on the server
    testlib::TServerDatabase db(*server);
    QTemporaryDir seat;
    const QString ini = seat.filePath(QStringLiteral("Vuzur.ini"));
    server->WriteSettingsFile(db.Path(), ini);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/journalclient");
    std::vector<std::unique_ptr<QProcess>> seats;
    for (int client = 1; client <= clients; ++client) {
        auto process = std::make_unique<QProcess>();
        process->start(program, {ini, QString::number(client), QString::number(entriesEach)});
        QVERIFY2(process->waitForStarted(30000), qPrintable(process->errorString()));
        seats.push_back(std::move(process));
    }
    for (auto& process : seats) {
        while (!process->canReadLine() && process->state() == QProcess::Running)
            process->waitForReadyRead(1000);
        QCOMPARE(process->readLine(), QByteArray("ready\n"));
    }

    // WHEN they all add their entries at once while this seat lists the journal
    for (auto& process : seats)
        process->write("go\n");
    T资金流水帐模块 journal(nullptr);
    Listing previous;
    int listings = 0, partial = 0;
    QElapsedTimer guard;
    guard.start();
    auto running = [&seats] {
        return std::any_of(seats.begin(), seats.end(),
                           [](const auto& p) { return p->state() != QProcess::NotRunning; });
    };
    while (running()) {
        QVERIFY2(guard.elapsed() < 240000, "the clients did not finish");
        journal.QueryYear(QDate(2009, 6, 1));
        Listing listing;
        const QString problem = readListing(journal, &listing);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        for (int client = 1; client <= clients; ++client)
            QVERIFY2(listing.highest[client] >= previous.highest[client],
                     qPrintable(QStringLiteral("client %1 went back from %2 to %3 entries")
                                    .arg(client)
                                    .arg(previous.highest[client])
                                    .arg(listing.highest[client])));
        ++listings;
        if (listing.rows > 0 && listing.rows < clients * entriesEach)
            ++partial;
        previous = listing;
        for (auto& process : seats)
            process->waitForFinished(0);
        QCoreApplication::processEvents();
    }

    // THEN each client added all of its entries without an error
    for (auto& process : seats) {
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        const QByteArray errors = process->readAllStandardError();
        QVERIFY2(process->exitCode() == 0, errors.constData());
        QCOMPARE(process->readAll(), QByteArray("done\n"));
    }
    // and the listings ran while they did (else nothing above was put to the test)
    qInfo("%d listings, %d of them while the clients were at work, %lld ms", listings, partial,
          qint64(guard.elapsed()));
    QVERIFY2(partial > 0,
             qPrintable(QStringLiteral("none of %1 listings caught the clients at work").arg(listings)));

    journal.QueryYear(QDate(2009, 6, 1));
    Listing last;
    const QString problem = readListing(journal, &last);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(last.rows, clients * entriesEach);
    QCOMPARE(last.keys.size(), clients * entriesEach);
    for (int client = 1; client <= clients; ++client)
        QCOMPARE(last.highest[client], entriesEach);
    QCOMPARE(db.Count(QStringLiteral("资金流水账")), clients * entriesEach);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(DISTINCT \"索引\") FROM \"资金流水账\"")).toInt(),
             clients * entriesEach);
}

// GIVEN two seats on the same books WHEN both store transfers between the same two
// accounts at once, one each way THEN every transfer has both its halves, and the
// balances are what the amounts make.
void TestServerConcurrency::twoSeatsTransferBetweenTheSameAccounts()
{
    testlib::TServerDatabase db(*server);
    db.Exec(QStringLiteral("INSERT INTO \"账户\" (\"名称\", \"类型\") VALUES ('工商银行', '银行存款')"));
    QTemporaryDir seat;
    const QString ini = seat.filePath(QStringLiteral("Vuzur.ini"));
    server->WriteSettingsFile(db.Path(), ini);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/journalclient");
    const int each = 60;
    std::vector<std::unique_ptr<QProcess>> seats;
    for (int client = 1; client <= 2; ++client) {
        auto process = std::make_unique<QProcess>();
        process->start(program,
                       {ini, QString::number(client), QString::number(each), QStringLiteral("transfer")});
        QVERIFY2(process->waitForStarted(30000), qPrintable(process->errorString()));
        seats.push_back(std::move(process));
    }
    for (auto& process : seats) {
        while (!process->canReadLine() && process->state() == QProcess::Running)
            process->waitForReadyRead(1000);
        QCOMPARE(process->readLine(), QByteArray("ready\n"));
    }
    for (auto& process : seats)
        process->write("go\n");
    for (auto& process : seats) {
        QVERIFY(process->waitForFinished(240000));
        const QByteArray errors = process->readAllStandardError();
        QVERIFY2(process->exitCode() == 0, errors.constData());
    }
    QCOMPARE(db.Count(QStringLiteral("资金流水账")), 2 * 2 * each);
    QCOMPARE(db.Scalar(QStringLiteral("SELECT COUNT(DISTINCT \"转账号\") FROM \"资金流水账\"")).toInt(),
             2 * each);
    // Each transfer: one half out of one account, the same amount into the other.
    QCOMPARE(db.Scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM (SELECT \"转账号\" FROM \"资金流水账\" GROUP BY \"转账号\" "
                           "HAVING COUNT(*) <> 2 OR SUM(\"收入\") <> SUM(\"支出\") OR "
                           "COUNT(DISTINCT \"账户索引\") <> 2)"))
                 .toInt(),
             0);
    // 现金: out 60 × 1, in 60 × 2; the bank the other way.
    QCOMPARE(
        db.Scalar(QStringLiteral("SELECT CAST(SUM(\"收入\" - \"支出\") AS VARCHAR(20)) FROM \"资金流水账\" "
                                 "WHERE \"账户索引\" = 1"))
            .toString(),
        QStringLiteral("60.00"));
    QCOMPARE(
        db.Scalar(QStringLiteral("SELECT CAST(SUM(\"收入\" - \"支出\") AS VARCHAR(20)) FROM \"资金流水账\" "
                                 "WHERE \"账户索引\" = 2"))
            .toString(),
        QStringLiteral("-60.00"));
}

void TestServerConcurrency::listingCheckTellsAHalfDoneChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("problem");
    QTest::newRow("whole entries") << QString() << QString();
    QTest::newRow("a column not as written")
        << QStringLiteral("UPDATE \"资金流水账\" SET \"经手人\" = '' WHERE \"收据编号\" = 'C2-0002'")
        << QStringLiteral("entry C2-0002 is not as its client wrote it");
    QTest::newRow("a later entry without an earlier one")
        << QStringLiteral("DELETE FROM \"资金流水账\" WHERE \"收据编号\" = 'C1-0002'")
        << QStringLiteral("client 1: entry 3 listed, but only 2 of its entries");
    QTest::newRow("a row no client wrote")
        << QStringLiteral("UPDATE \"资金流水账\" SET \"收据编号\" = 'C1-0' WHERE \"收据编号\" = 'C1-0003'")
        << QStringLiteral("a row no client wrote: receipt 'C1-0'");
    const QString columns =
        QStringLiteral("\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", \"备注\", "
                       "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"往来单位索引\"");
    QTest::newRow("an entry twice") << QStringLiteral(
                                           "INSERT INTO \"资金流水账\" (%1) SELECT %1 FROM \"资金流水账\" "
                                           "WHERE \"收据编号\" = 'C2-0001'")
                                           .arg(columns)
                                    << QStringLiteral("entry C2-0001 is listed twice");
}

// The check above must be able to fail, or its passing says nothing.
void TestServerConcurrency::listingCheckTellsAHalfDoneChange()
{
    QFETCH(QString, change);
    QFETCH(QString, problem);
    testlib::TServerDatabase db(*server);
    T资金流水帐模块 journal(nullptr);
    for (int client = 1; client <= 2; ++client)
        for (int number = 1; number <= 3; ++number) {
            serverclients::Fill(journal, serverclients::Entry(client, number));
            journal.AddData();
        }
    if (!change.isEmpty())
        db.Exec(change);
    journal.QueryYear(QDate(2009, 6, 1));
    Listing listing;
    QCOMPARE(readListing(journal, &listing), problem);
}

VUZUR_TEST_MAIN(TestServerConcurrency)
#include "tst_serverconcurrency.moc"
