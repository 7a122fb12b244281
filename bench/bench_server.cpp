// Shared books on a private Firebird server.
// 1. Four client processes add 1,000 entries each through the journal module at once,
//    against one process adding 4,000 with plain QSqlQuery INSERTs, one commit each,
//    in the same run: the server should let four seats together write at least as
//    fast as one.
// 2. The row set opens 100,000 journal rows through the server against the embedded
//    file.
// 3. Four clients add 1,000 entries each through the journal module, each with a
//    seat's own login in the seats' role, against the same through the owner's login:
//    the grants and the log's login column should cost nothing measurable.
// Prints the figures; run by hand (not part of the tests).
//   bench_server [entries-per-client [rows]]
#include "bench/Benchlib.h"
#include "data/Maindm.h"
#include "tests/server/Journalclient.h"
#include "tests/testlib/Privateserver.h"
#include "vesk/Veskdataset.h"
#include "vesk/Vesksqlmake.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString Select = QStringLiteral(
    "SELECT \"索引\", \"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", \"收据编号\", "
    "\"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\" FROM \"资金流水账\"");

QString insertText(const serverclients::TEntry& e)
{
    auto q = [](const QString& v) { return vesk::TSQLMake::QuoteValue(v); };
    return QStringLiteral(
               "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
               "\"款项用途\", \"备注\", \"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", "
               "\"往来单位索引\") VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12)")
        .arg(q(e.date), q(e.income), q(e.expense), q(QString::number(e.category)), q(e.partner), q(e.purpose),
             q(e.remark), q(e.receipt), q(e.kind))
        .arg(q(e.voucher), q(e.handler), q(e.partnerKey));
}

// The plain client: bench_server plain VUZUR.INI COUNT, with ClientMain's protocol.
int plainMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const TInstallSettings settings = TInstallSettings::Read(args[2]);
    const int count = args[3].toInt();
    const TInstallSettings::Target target = settings.DatabaseTarget();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"));
    db.setHostName(target.host);
    db.setPort(target.port);
    db.setDatabaseName(target.path);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    if (!db.open()) {
        std::fprintf(stderr, "plain: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    QTextStream(stdin).readLine();
    for (int number = 1; number <= count; ++number) {
        QSqlQuery query(db);
        if (!query.exec(insertText(serverclients::Entry(9, number)))) {
            std::fprintf(stderr, "plain: %s\n", qPrintable(query.lastError().text()));
            return 1;
        }
    }
    out << "done" << Qt::endl;
    return 0;
}

// Starts the clients, lets them go at once and answers the milliseconds until the
// last one is done.
double runClients(const std::vector<QStringList>& argumentLists)
{
    std::vector<std::unique_ptr<QProcess>> clients;
    for (const QStringList& arguments : argumentLists) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(), arguments);
        if (!process->waitForStarted())
            qFatal("cannot start a client");
        clients.push_back(std::move(process));
    }
    for (auto& process : clients) {
        while (!process->canReadLine())
            if (!process->waitForReadyRead(60000))
                qFatal("a client did not get ready");
        process->readLine();
    }
    QElapsedTimer clock;
    clock.start();
    for (auto& process : clients)
        process->write("go\n");
    for (auto& process : clients)
        if (!process->waitForFinished(600000) || process->exitCode() != 0)
            qFatal("a client failed");
    return clock.nsecsElapsed() / 1e6;
}

// Seats' logins in the seats' role, made as SYSDBA (the set-up tool does the same).
void addSeats(const testlib::TPrivateServer& server, const QString& books, int seats)
{
    TInstallSettings sysdba = server.Settings(books);
    sysdba.user = QStringLiteral("SYSDBA");
    sysdba.password = server.SysdbaPassword();
    T主数据模块 module(nullptr, sysdba);
    QSqlQuery q(module.db数据库());
    for (int seat = 1; seat <= seats; ++seat) {
        if (!q.exec(QStringLiteral("CREATE OR ALTER USER BENCHSEAT%1 PASSWORD 'seat%1pw' USING PLUGIN Srp")
                        .arg(seat)) ||
            !q.exec(QStringLiteral("GRANT VUZUR_SEAT TO BENCHSEAT%1").arg(seat)))
            qFatal("seat: %s", qPrintable(q.lastError().text()));
    }
}

void writeSeatFile(const testlib::TPrivateServer& server, const QString& books, int seat, const QString& ini)
{
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        qFatal("cannot write %s", qPrintable(ini));
    QTextStream(&file) << "[Database]\nPath=" << server.Address(books) << "\nUser=BENCHSEAT" << seat
                       << "\nPassword=seat" << seat << "pw\nRole=VUZUR_SEAT\n";
}

int count(const TInstallSettings& settings)
{
    T主数据模块 books(nullptr, settings);
    QSqlQuery q(books.db数据库());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM \"资金流水账\""));
    return q.next() ? q.value(0).toInt() : -1;
}

double openRowSet(const TInstallSettings& settings, int rows)
{
    T主数据模块 books(nullptr, settings);
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        vesk::TVeskDataSet dataSet;
        dataSet.SetConnectionName(books.ConnectionName());
        dataSet.SetSelectSQL(Select);
        QElapsedTimer clock;
        clock.start();
        dataSet.Open();
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (dataSet.RecordCount() != rows)
            qFatal("expected %d rows, got %d", rows, dataSet.RecordCount());
    }
    return bench::Median(times);
}

void fill(const TInstallSettings& settings, int rows)
{
    T主数据模块 books(nullptr, settings);
    QSqlQuery query(books.db数据库());
    const QString block = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
        "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", "
        "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\") VALUES ("
        "DATEADD(DAY, MOD(:i, 3650), DATE '2000-01-01'), MOD(:i, 1000) + 0.25, MOD(:i, 7) * 1.5, MOD(:i, 2), "
        "'往来单位' || MOD(:i, 500), '用途' || MOD(:i, 40), 'NO' || :i, '现金', '收据', '经手人' || MOD(:i, "
        "9), "
        "'备注备注', MOD(:i, 500)); i = i + 1; END END");
    if (!query.exec(block.arg(rows)))
        qFatal("fill: %s", qPrintable(query.lastError().text()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "client") == 0) {
        // bench_server client VUZUR.INI CLIENT COUNT
        std::vector<char*> rest{argv[0]};
        rest.insert(rest.end(), argv + 2, argv + argc);
        return serverclients::ClientMain(int(rest.size()), rest.data());
    }
    if (argc > 1 && qstrcmp(argv[1], "plain") == 0)
        return plainMain(argc, argv);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int each = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    const bench::TBenchDatabase embedded;
    const QString file = embedded.Settings().database; // empty until the reading half fills it
    testlib::TPrivateServer server;
    QTemporaryDir seat;

    // 1. Writing seats. Each side gets fresh books; the plain side goes first and last
    // so that a warming disk favours neither.
    std::vector<double> plain, four;
    for (int round = 0; round < 3; ++round) {
        for (bool modules : {false, true}) {
            const QString books = server.NewDatabase(file);
            const QString ini = seat.filePath(QStringLiteral("Vuzur%1.ini").arg(round));
            server.WriteSettingsFile(books, ini);
            std::vector<QStringList> clients;
            if (modules)
                for (int client = 1; client <= 4; ++client)
                    clients.push_back(
                        {QStringLiteral("client"), ini, QString::number(client), QString::number(each)});
            else
                clients.push_back({QStringLiteral("plain"), ini, QString::number(4 * each)});
            (modules ? four : plain).push_back(runClients(clients));
            if (count(server.Settings(books)) != 4 * each)
                qFatal("the clients did not add %d entries", 4 * each);
            QFile::remove(books);
        }
    }
    const double p = bench::Median(plain), f = bench::Median(four);
    std::printf("inserts through the server: 1 plain QSqlQuery client x %d: %.0f ms (%.0f rows/s); "
                "4 journal-module clients x %d: %.0f ms (%.0f rows/s); throughput ratio %.2f (target >= 1)\n",
                4 * each, p, 4 * each / (p / 1000), each, f, 4 * each / (f / 1000), p / f);

    // 3. The same four writing seats through seats' logins against the owner's.
    std::vector<double> byOwner, bySeats;
    for (int round = 0; round < 4; ++round) {
        // Each side goes first in every other round, so that a warming server favours neither.
        for (bool seats : {round % 2 == 1, round % 2 == 0}) {
            const QString books = server.NewDatabase(file);
            std::vector<QStringList> clients;
            if (seats)
                addSeats(server, books, 4);
            for (int client = 1; client <= 4; ++client) {
                const QString ini = seat.filePath(QStringLiteral("Seat%1-%2.ini").arg(round).arg(client));
                if (seats)
                    writeSeatFile(server, books, client, ini);
                else
                    server.WriteSettingsFile(books, ini);
                clients.push_back(
                    {QStringLiteral("client"), ini, QString::number(client), QString::number(each)});
            }
            (seats ? bySeats : byOwner).push_back(runClients(clients));
            if (count(server.Settings(books)) != 4 * each)
                qFatal("the clients did not add %d entries", 4 * each);
            QFile::remove(books);
        }
    }
    const double o = bench::Median(byOwner), s = bench::Median(bySeats);
    std::printf(
        "4 journal-module clients x %d through the server: owner's login %.0f ms, seats' logins %.0f ms, "
        "ratio %.2f (expected about 1.0)\n",
        each, o, s, s / o);
    // 2. Reading: the same 100,000 rows embedded and through the server.
    fill(embedded.Settings(), rows);
    const double local = openRowSet(embedded.Settings(), rows);
    const QString served = server.NewDatabase(file);
    const double remote = openRowSet(server.Settings(served), rows);
    std::printf("row set of %d rows: embedded %.1f ms, through the server %.1f ms, ratio %.2f\n", rows, local,
                remote, remote / local);

    return 0;
}
