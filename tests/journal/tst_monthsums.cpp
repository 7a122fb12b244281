// The monthly sums against the entries they stand for: adds, changes that move an
// entry between months and accounts, deletes, a close and reopen, and a fill racing a
// seat's open change, on the embedded file and from two seats on a private server.
#include "data/Booksettings.h"
#include "data/Maindm.h"
#include "data/Schemaupgrade.h"
#include "journal/Moneylogdm.h"
#include "partners/Customerdm.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The first day of the month months away from the running one.
QDate monthAway(int months)
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1).addMonths(months);
}

QString sqlDate(const QDate& date)
{
    return u"'"_s + date.toString(u"yyyy-MM-dd"_s) + u"'"_s;
}

QSqlDatabase openSeat(const TInstallSettings& settings, const QString& name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, name);
    const TInstallSettings::Target target = settings.DatabaseTarget();
    db.setHostName(target.host);
    db.setPort(target.port);
    db.setDatabaseName(target.path);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    if (!db.open())
        qFatal("cannot open a seat: %s", qPrintable(db.lastError().text()));
    return db;
}

void exec(const QString& connection, const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    if (!q.exec(sql))
        QFAIL(qPrintable(sql + u"\n"_s + q.lastError().text()));
}

QVariant scalar(const QString& connection, const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.exec(sql) || !q.next())
        qFatal("%s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

// The partner an entry is added for, unless told otherwise.
qint64 defaultPartner = 0;

// Adds an entry on the seat's connection; returns its key.
qint64 add(const QString& seat, const QDate& date, qint64 account, const QString& income,
           const QString& expense, qint64 partner = defaultPartner)
{
    exec(seat, u"INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
               "\"账户索引\", \"往来单位索引\") VALUES (%1, %2, %3, '%4', '甲公司', %5, %6)"_s
                   .arg(date.isValid() ? sqlDate(date) : u"NULL"_s, income, expense,
                        income == u"0"_s ? u"0"_s : u"1"_s)
                   .arg(account)
                   .arg(partner));
    return scalar(seat, u"SELECT MAX(\"索引\") FROM \"资金流水账\""_s).toLongLong();
}

// Every stored month that has sums next to the same sums of its entries, as text;
// "" when all agree.
QString disagreements(const QString& seat)
{
    QSqlQuery q(QSqlDatabase::database(seat));
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QString sql =
        u"SELECT m.\"账户索引\", m.\"月份\", CAST(m.\"收入\" AS VARCHAR(32)), CAST(m.\"支出\" AS "
        u"VARCHAR(32)), "
        "m.\"笔数\", (SELECT CAST(COALESCE(SUM(e.\"收入\"), 0) AS VARCHAR(32)) || '/' || "
        "CAST(COALESCE(SUM(e.\"支出\"), 0) AS VARCHAR(32)) || '/' || COUNT(*) FROM \"资金流水账\" e "
        "WHERE e.\"账户索引\" = m.\"账户索引\" AND e.\"日期\" >= m.\"月份\" AND "
        "e.\"日期\" < DATEADD(1 MONTH TO m.\"月份\")) FROM \"月度合计\" m WHERE NOT EXISTS (SELECT 1 FROM "
        "\"月度合计变动\" v WHERE v.\"账户索引\" = m.\"账户索引\" AND v.\"月份\" = m.\"月份\")"_s;
    if (!q.exec(sql))
        return q.lastError().text();
    QStringList wrong;
    while (q.next()) {
        const QString stored =
            q.value(2).toString() + u"/"_s + q.value(3).toString() + u"/"_s + q.value(4).toString();
        if (stored != q.value(5).toString())
            wrong << u"%1 %2: %3 stored, %4 in the entries"_s.arg(q.value(0).toString(),
                                                                  q.value(1).toDate().toString(Qt::ISODate),
                                                                  stored, q.value(5).toString());
    }
    return wrong.join(u"; "_s);
}

// The balance before day of one account or of all, summed straight from the entries.
qint64 balanceFromEntries(const QString& seat, const QDate& day, qint64 account)
{
    const QString one = account == AllAccounts ? QString() : u" AND \"账户索引\" = %1"_s.arg(account);
    const QString accounts = account == AllAccounts ? QString() : u" WHERE \"索引\" = %1"_s.arg(account);
    return CentsOf(
        scalar(seat, u"SELECT CAST((SELECT SUM(\"期初余额\") FROM \"账户\"%1) + (SELECT COALESCE(SUM("
                     "COALESCE(\"收入\", 0) - COALESCE(\"支出\", 0)), 0) FROM \"资金流水账\" WHERE "
                     "(\"日期\" < %2 OR \"日期\" IS NULL)%3) AS VARCHAR(32)) FROM RDB$DATABASE"_s.arg(
                         accounts, sqlDate(day), one))
            .toString());
}

// Every partner whose totals in the partner list differ from its entries' own sums
// (transfers left out), as text; "" when all agree.
QString partnerDisagreements(const QString& seat)
{
    QSqlQuery q(QSqlDatabase::database(seat));
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QString sql =
        u"SELECT l.\"索引\", CAST(l.\"收入累计\" AS VARCHAR(32)) || '/' || CAST(l.\"支出累计\" AS "
        "VARCHAR(32)) || '/' || l.\"帐目累计\", (SELECT CAST(COALESCE(SUM(COALESCE(e.\"收入\", 0)), "
        "0) AS NUMERIC(18,2)) || '/' || CAST(COALESCE(SUM(COALESCE(e.\"支出\", 0)), 0) AS "
        "NUMERIC(18,2)) || '/' || COUNT(*) FROM \"资金流水账\" e WHERE e.\"往来单位索引\" = l.\"索引\" "
        "AND e.\"转账号\" IS NULL) FROM ("_s +
        T往来单位模块::ListSelect(QString()).chopped(1) + u") l"_s;
    if (!q.exec(sql))
        return q.lastError().text();
    QStringList wrong;
    int partners = 0;
    while (q.next()) {
        ++partners;
        if (q.value(1).toString() != q.value(2).toString())
            wrong << u"partner %1: %2 listed, %3 in the entries"_s.arg(
                q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    }
    return partners == 0 ? u"no partner listed"_s : wrong.join(u"; "_s);
}

// Each text's sum of the column over the range, in cents, as the statistics read it:
// the rows added up by their exact text, no text counting as "" as the list shows it.
QMap<QString, qint64> statisticsRead(TJournalColumn column, const QDate& from, const QDate& to, int category,
                                     qint64 account)
{
    T资金流水帐模块 journal;
    journal.QueryTotalsByColumn(column, from, to, category, account);
    const int name = journal.ds数据->FieldIndex(JournalColumns[column]);
    const int amount = journal.ds数据->FieldIndex(category == 1 ? u"收入"_s : u"支出"_s);
    QMap<QString, qint64> sums;
    for (int r = 0; r < journal.ds数据->RecordCount(); ++r)
        sums[journal.ds数据->Text(r, name)] += CentsOf(journal.ds数据->Text(r, amount));
    return sums;
}

// The same grouped straight from the entries, transfers left out.
QMap<QString, qint64> statisticsFromEntries(const QString& seat, TJournalColumn column, const QDate& from,
                                            const QDate& to, int category, qint64 account)
{
    const QString name = u"\""_s + JournalColumns[column] + u"\""_s;
    QSqlQuery q(QSqlDatabase::database(seat));
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QString sql =
        u"SELECT %1, CAST(SUM(%2) AS VARCHAR(32)) FROM \"资金流水账\" WHERE \"日期\" >= %3 AND \"日期\" <= "
        u"%4 "
        "AND \"收支类别\" = '%5' AND \"转账号\" IS NULL%6 GROUP BY %1, OCTET_LENGTH(%1)"_s.arg(
            name, category == 1 ? u"\"收入\""_s : u"\"支出\""_s, sqlDate(from), sqlDate(to),
            QString::number(category),
            account == AllAccounts ? QString() : u" AND \"账户索引\" = %1"_s.arg(account));
    if (!q.exec(sql))
        qFatal("%s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
    QMap<QString, qint64> sums;
    while (q.next())
        sums[q.value(0).toString()] += CentsOf(q.value(1).toString());
    return sums;
}

QString sumsText(const QMap<QString, qint64>& sums)
{
    QStringList texts;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        texts << u"[%1]=%2"_s.arg(it.key(), CentsText(it.value()));
    return texts.join(u" "_s);
}

// Every statistic by partner and by purpose, of income and of expense, of each account
// and of all, over ranges with partial months at either end, whole months, a part of
// one month and through today, that differs from the entries; "" when all agree.
QString statisticsDisagreements(const QString& seat, qint64 bank)
{
    const QDate today = QDate::currentDate();
    const QList<QPair<QDate, QDate>> ranges{{monthAway(-9).addDays(10), monthAway(-5).addDays(12)},
                                            {monthAway(-9), monthAway(-4).addDays(-1)},
                                            {monthAway(-7).addDays(5), monthAway(-7).addDays(20)},
                                            {monthAway(-10).addDays(3), today},
                                            {monthAway(-12), monthAway(0).addDays(-1)}};
    QStringList wrong;
    for (const auto& [from, to] : ranges)
        for (TJournalColumn column : {jc往来单位, jc款项用途, jc经手人, jc款项类别, jc收据凭证})
            for (int category : {0, 1})
                for (qint64 account : {AllAccounts, CashAccount, bank}) {
                    const QMap<QString, qint64> read = statisticsRead(column, from, to, category, account);
                    const QMap<QString, qint64> entries =
                        statisticsFromEntries(seat, column, from, to, category, account);
                    if (read != entries)
                        wrong << u"%1 %2..%3 category %4 account %5: %6 read, %7 in the entries"_s
                                     .arg(JournalColumns[column], from.toString(Qt::ISODate),
                                          to.toString(Qt::ISODate))
                                     .arg(category)
                                     .arg(account)
                                     .arg(sumsText(read), sumsText(entries));
                }
    return wrong.join(u"; "_s);
}

// The marks of months whose entries changed since their sums were worked out.
int marks(const QString& seat, const QString& where = QString())
{
    return scalar(seat, u"SELECT COUNT(*) FROM \"月度合计变动\""_s + where).toInt();
}

int storedMonths(const QString& seat, const QString& where = QString())
{
    return scalar(seat, u"SELECT COUNT(*) FROM \"月度合计\""_s + where).toInt();
}

} // namespace

class TestMonthSums : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TPrivateServer> server;
    std::unique_ptr<testlib::TestDatabase> embedded;
    std::unique_ptr<testlib::TServerDatabase> served;
    TInstallSettings settings;
    QString seatA, seatB = u"seat-b"_s;
    qint64 bank = 0, otherPartner = 0;

    // The sums stored agree with the entries, the statistics read through them with
    // the entries grouped, and the balances read through them with those summed from
    // the entries, for each account and for all, at the first
    // of every month of the test and at a day inside one.
    void verifyAgreement(const char* when)
    {
        const QString wrong = disagreements(seatA);
        QVERIFY2(wrong.isEmpty(), qPrintable(QString::fromLatin1(when) + u": "_s + wrong));
        const QString partners = partnerDisagreements(seatA);
        QVERIFY2(partners.isEmpty(), qPrintable(QString::fromLatin1(when) + u": "_s + partners));
        const QString statistics = statisticsDisagreements(seatA, bank);
        QVERIFY2(statistics.isEmpty(), qPrintable(QString::fromLatin1(when) + u": "_s + statistics));
        QList<QDate> days;
        for (int months = -10; months <= 1; ++months)
            days << monthAway(months);
        days << monthAway(-5).addDays(12) << QDate::currentDate();
        for (const QDate& day : std::as_const(days))
            for (qint64 account : {AllAccounts, CashAccount, bank})
                QVERIFY2(T资金流水帐模块::BalanceBefore(day, account) ==
                             balanceFromEntries(seatA, day, account),
                         qPrintable(u"%1: before %2, account %3: %4 read, %5 in the entries"_s
                                        .arg(QString::fromLatin1(when), day.toString(Qt::ISODate))
                                        .arg(account)
                                        .arg(T资金流水帐模块::BalanceBefore(day, account))
                                        .arg(balanceFromEntries(seatA, day, account))));
    }

    void fill()
    {
        try {
            T资金流水帐模块::FillMonthSums(seatA);
        } catch (const vesk::Exception& e) {
            QFAIL(qPrintable(e.Message()));
        }
    }

private slots:
    void initTestCase() { server = std::make_unique<testlib::TPrivateServer>(); }
    void cleanupTestCase() { server.reset(); }

    void init()
    {
        if (QByteArray(QTest::currentDataTag()) == "server") {
            served = std::make_unique<testlib::TServerDatabase>(*server);
            settings = served->Settings();
            seatA = served->Module()->ConnectionName();
            主数据模块 = served->Module();
        } else {
            embedded = std::make_unique<testlib::TestDatabase>();
            settings = embedded->Settings();
            seatA = embedded->Module()->ConnectionName();
            主数据模块 = embedded->Module();
        }
        openSeat(settings, seatB);
        exec(seatA,
             u"INSERT INTO \"账户\" (\"名称\", \"类型\", \"期初余额\") VALUES ('银行', '银行存款', 500)"_s);
        bank = scalar(seatA, u"SELECT MAX(\"索引\") FROM \"账户\""_s).toLongLong();
        exec(seatA, u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('甲公司')"_s);
        defaultPartner = scalar(seatA, u"SELECT MAX(\"索引\") FROM \"往来单位\""_s).toLongLong();
        exec(seatA, u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('乙公司')"_s);
        otherPartner = scalar(seatA, u"SELECT MAX(\"索引\") FROM \"往来单位\""_s).toLongLong();
    }
    void cleanup()
    {
        QSqlDatabase::database(seatB).close();
        QSqlDatabase::removeDatabase(seatB);
        embedded.reset();
        served.reset();
    }

    void bothBooks_data()
    {
        QTest::addColumn<bool>("unused");
        QTest::newRow("embedded") << true;
        QTest::newRow("server") << true;
    }

    // GIVEN entries of both accounts in past months and today WHEN a second seat
    // changes, moves and deletes them across months and accounts, between fills and
    // across a close and reopen THEN the stored sums and the balances keep agreeing
    // with the entries.
    void sumsFollowTheEntries_data() { bothBooks_data(); }
    void sumsFollowTheEntries()
    {
        add(seatA, monthAway(-9).addDays(29), bank, u"0"_s, u"20"_s);
        const qint64 march = add(seatA, monthAway(-7).addDays(9), CashAccount, u"100"_s, u"0"_s);
        const qint64 moved = add(seatA, monthAway(-7).addDays(19), CashAccount, u"0"_s, u"30.40"_s);
        const qint64 changed = add(seatA, monthAway(-6).addDays(4), bank, u"50"_s, u"0"_s);
        const qint64 rehomed = add(seatA, monthAway(-5).addDays(14), CashAccount, u"7.50"_s, u"0"_s);
        const qint64 gone = add(seatA, monthAway(-9).addDays(2), CashAccount, u"3"_s, u"0"_s);
        add(seatA, QDate::currentDate(), CashAccount, u"1"_s, u"0"_s);
        // Purposes and a second partner's text for the statistics, one entry with neither.
        exec(seatA, u"UPDATE \"资金流水账\" SET \"款项用途\" = IIF(MOD(\"索引\", 2) = 0, '货款', '房租')"_s);
        exec(seatA, u"UPDATE \"资金流水账\" SET \"往来单位\" = '乙公司' WHERE \"索引\" = %1"_s.arg(changed));
        exec(seatA,
             u"UPDATE \"资金流水账\" SET \"往来单位\" = NULL, \"款项用途\" = NULL WHERE \"索引\" = %1"_s.arg(
                 march));
        // Handlers, kinds and vouchers too, a voucher missing.
        exec(seatA, u"UPDATE \"资金流水账\" SET \"经手人\" = IIF(MOD(\"索引\", 3) = 0, '王芳', '李四'), "
                    "\"款项类别\" = IIF(MOD(\"索引\", 2) = 0, '现金', '支票'), \"收据凭证\" = "
                    "IIF(MOD(\"索引\", 3) = 1, NULL, '发票')"_s);
        verifyAgreement("before any fill");
        fill();
        // Every month from the first entry's to two months ago has its row, and the
        // running month none.
        QVERIFY(storedMonths(seatA, u" WHERE \"账户索引\" = 1 AND \"笔数\" IS NOT NULL"_s) >= 8);
        QCOMPARE(storedMonths(seatA, u" WHERE \"月份\" >= "_s + sqlDate(monthAway(0))), 0);
        verifyAgreement("after the first fill");

        exec(seatB, u"UPDATE \"资金流水账\" SET \"日期\" = %1 WHERE \"索引\" = %2"_s
                        .arg(sqlDate(monthAway(-5).addDays(1)))
                        .arg(moved));
        QCOMPARE(marks(seatA,
                       u" WHERE \"月份\" IN (%1, %2)"_s.arg(sqlDate(monthAway(-7)), sqlDate(monthAway(-5)))),
                 2);
        verifyAgreement("after a move to a later month");
        exec(seatB, u"UPDATE \"资金流水账\" SET \"收入\" = 61.25 WHERE \"索引\" = %1"_s.arg(changed));
        exec(seatB,
             u"UPDATE \"资金流水账\" SET \"账户索引\" = %1 WHERE \"索引\" = %2"_s.arg(bank).arg(rehomed));
        exec(seatB, u"DELETE FROM \"资金流水账\" WHERE \"索引\" = %1"_s.arg(gone));
        exec(seatB, u"UPDATE \"资金流水账\" SET \"日期\" = CURRENT_DATE WHERE \"索引\" = %1"_s.arg(march));
        add(seatB, monthAway(-8).addDays(3), bank, u"0"_s, u"11"_s);
        add(seatB, monthAway(-8).addDays(6), bank, u"4"_s, u"0"_s, otherPartner);
        add(seatB, QDate(), CashAccount, u"2.20"_s, u"0"_s, otherPartner);
        verifyAgreement("after changes, an account's change, a delete and a move to today");
        fill();
        // A past entry given to another partner, and one that becomes half of a transfer.
        exec(seatB, u"UPDATE \"资金流水账\" SET \"往来单位索引\" = %1 WHERE \"索引\" = %2"_s.arg(otherPartner)
                        .arg(rehomed));
        QVERIFY(marks(seatA, u" WHERE \"月份\" = "_s + sqlDate(monthAway(-5))) > 0);
        exec(seatB,
             u"UPDATE \"资金流水账\" SET \"转账号\" = NEXT VALUE FOR \"转账号\" WHERE \"索引\" = %1"_s.arg(
                 changed));
        verifyAgreement("after a partner's and a transfer's change");
        fill();
        // Texts the statistics group by, one told apart only by a trailing space, and a
        // category, each changed alone.
        exec(seatB, u"UPDATE \"资金流水账\" SET \"往来单位\" = '丙公司' WHERE \"索引\" = %1"_s.arg(rehomed));
        exec(seatB, u"UPDATE \"资金流水账\" SET \"款项用途\" = \"款项用途\" || ' ' WHERE \"索引\" = %1"_s.arg(
                        moved));
        // each change marks its month twice, as the old and the new entry
        QCOMPARE(marks(seatA, u" WHERE \"月份\" = "_s + sqlDate(monthAway(-5))), 4);
        verifyAgreement("after a partner's text and a purpose's trailing space changed");
        const qint64 recategorised = add(seatB, monthAway(-4).addDays(2), CashAccount, u"8"_s, u"0"_s);
        fill();
        exec(seatB, u"UPDATE \"资金流水账\" SET \"收支类别\" = '0' WHERE \"索引\" = %1"_s.arg(recategorised));
        QCOMPARE(marks(seatA, u" WHERE \"月份\" = "_s + sqlDate(monthAway(-4))), 2);
        verifyAgreement("after a category changed");
        // the handler's, the kind's (by a trailing space) and the voucher's, each alone
        exec(seatB, u"UPDATE \"资金流水账\" SET \"经手人\" = '赵六' WHERE \"索引\" = %1"_s.arg(changed));
        exec(seatB, u"UPDATE \"资金流水账\" SET \"款项类别\" = \"款项类别\" || ' ' WHERE \"索引\" = %1"_s.arg(
                        rehomed));
        exec(seatB, u"UPDATE \"资金流水账\" SET \"收据凭证\" = '收据' WHERE \"索引\" = %1"_s.arg(moved));
        QCOMPARE(marks(seatA, u" WHERE \"月份\" = "_s + sqlDate(monthAway(-6))), 2);
        QCOMPARE(marks(seatA, u" WHERE \"月份\" = "_s + sqlDate(monthAway(-5))), 4);
        verifyAgreement("after a handler's, a kind's and a voucher's change");
        fill();
        QCOMPARE(marks(seatA, u" WHERE \"月份\" < "_s + sqlDate(monthAway(-1))), 0);
        verifyAgreement("after the second fill");

        SaveClosedThrough(seatA, monthAway(-6).addDays(-1));
        {
            // A refused write's transaction stays open (and keeps the journal written)
            // while its query lives, which would keep the reopen below waiting.
            QSqlQuery refused(QSqlDatabase::database(seatB));
            QVERIFY(!refused.exec(
                u"UPDATE \"资金流水账\" SET \"支出\" = 12 WHERE \"账户索引\" = %1 AND \"日期\" = %2"_s
                    .arg(bank)
                    .arg(sqlDate(monthAway(-8).addDays(3)))));
        }
        exec(seatB, u"UPDATE \"资金流水账\" SET \"收入\" = 1 WHERE \"索引\" = %1"_s.arg(changed));
        verifyAgreement("a closed book");
        SaveClosedThrough(seatA, QDate());
        exec(seatB, u"UPDATE \"资金流水账\" SET \"日期\" = %1 WHERE \"索引\" = %2"_s
                        .arg(sqlDate(monthAway(-9).addDays(5)))
                        .arg(changed));
        verifyAgreement("reopened and changed");
        fill();
        verifyAgreement("reopened and filled");
    }

    // GIVEN a past month whose stored income of a partner is made 1000 more than its
    // entries WHEN the statistics count a range THEN they read that month's sums only
    // where the range covers the whole month and it carries no mark, and its entries
    // otherwise.
    void wholeMonthsComeFromTheSums_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<qint64>("shift"); // cents read above the entries
        QTest::newRow("the whole month")
            << monthAway(-6) << monthAway(-5).addDays(-1) << false << qint64(100000);
        QTest::newRow("partial months around it")
            << monthAway(-7).addDays(3) << monthAway(-4).addDays(3) << false << qint64(100000);
        QTest::newRow("all but its first day")
            << monthAway(-6).addDays(1) << monthAway(-5).addDays(-1) << false << qint64(0);
        QTest::newRow("all but its last day")
            << monthAway(-6) << monthAway(-5).addDays(-2) << false << qint64(0);
        QTest::newRow("the whole month, marked")
            << monthAway(-6) << monthAway(-5).addDays(-1) << true << qint64(0);
    }
    void wholeMonthsComeFromTheSums()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, marked);
        QFETCH(qint64, shift);
        for (const QDate& day :
             {monthAway(-7).addDays(20), monthAway(-6).addDays(1), monthAway(-6).addDays(14),
              monthAway(-5).addDays(-1), monthAway(-4).addDays(2)})
            add(seatA, day, CashAccount, u"10"_s, u"0"_s);
        fill();
        // the day's fill that the first statistics start is behind us
        statisticsRead(jc往来单位, from, to, 1, AllAccounts);
        exec(seatA,
             u"UPDATE \"统计月度合计\" SET \"收入\" = \"收入\" + 1000 WHERE \"月份\" = %1 AND \"分组\" = "
             "'往来单位' AND \"收支类别\" = '1'"_s.arg(sqlDate(monthAway(-6))));
        if (marked)
            exec(seatA, u"INSERT INTO \"月度合计变动\" (\"账户索引\", \"月份\") VALUES (1, %1)"_s.arg(
                            sqlDate(monthAway(-6))));
        const QMap<QString, qint64> entries =
            statisticsFromEntries(seatA, jc往来单位, from, to, 1, AllAccounts);
        QVERIFY(entries.value(u"甲公司"_s) > 0);
        for (qint64 account : {AllAccounts, CashAccount})
            QCOMPARE(statisticsRead(jc往来单位, from, to, 1, account).value(u"甲公司"_s),
                     entries.value(u"甲公司"_s) + shift);
        // the purposes' sums of the month were left as they were
        QCOMPARE(statisticsRead(jc款项用途, from, to, 1, AllAccounts),
                 statisticsFromEntries(seatA, jc款项用途, from, to, 1, AllAccounts));
    }

    // GIVEN past months without sums WHEN the day's first statistics are read, before
    // any listing of the journal THEN those months are summed first, and the figures
    // agree with the entries.
    void theDaysFirstStatisticsFillTheSums()
    {
        add(seatA, monthAway(-4).addDays(2), CashAccount, u"10"_s, u"0"_s);
        add(seatA, monthAway(-3).addDays(5), bank, u"7"_s, u"0"_s);
        QCOMPARE(storedMonths(seatA, u" WHERE \"笔数\" IS NOT NULL"_s), 0);
        const QDate from = monthAway(-4), to = monthAway(-2).addDays(-1);
        QCOMPARE(statisticsRead(jc往来单位, from, to, 1, AllAccounts),
                 statisticsFromEntries(seatA, jc往来单位, from, to, 1, AllAccounts));
        QVERIFY(storedMonths(seatA, u" WHERE \"笔数\" IS NOT NULL"_s) >= 2);
        QCOMPARE(marks(seatA), 0);
    }

    // GIVEN a seat's change of a past month's entry, not yet committed WHEN the month's
    // sums are filled meanwhile from a third connection THEN the fill waits or fails,
    // and after the commit the stored sums still agree with the entries.
    void fillRacingAnOpenChange_data() { bothBooks_data(); }
    void fillRacingAnOpenChange()
    {
        const qint64 key = add(seatA, monthAway(-4).addDays(6), CashAccount, u"40"_s, u"0"_s);
        add(seatA, monthAway(-4).addDays(8), CashAccount, u"5"_s, u"0"_s);
        fill();
        QSqlDatabase b = QSqlDatabase::database(seatB);
        QVERIFY(b.transaction());
        exec(seatB, u"UPDATE \"资金流水账\" SET \"收入\" = 41 WHERE \"索引\" = %1"_s.arg(key));
        add(seatB, monthAway(-3).addDays(2), CashAccount, u"9"_s, u"0"_s);
        QString fillError;
        bool filled = false;
        std::thread third([&] {
            const QString name = u"seat-c"_s;
            {
                openSeat(settings, name);
                try {
                    T资金流水帐模块::FillMonthSums(name);
                    filled = true;
                } catch (const vesk::Exception& e) {
                    fillError = e.Message();
                }
                QSqlDatabase::database(name).close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        QTest::qWait(400);
        QVERIFY(b.commit());
        third.join();
        QVERIFY2(filled || fillError.contains(u"无法计算月度合计"_s), qPrintable(fillError));
        verifyAgreement("after the race");
        fill();
        verifyAgreement("filled after the race");
    }

    // GIVEN one seat's entry of today not yet committed WHEN another seat adds and
    // commits one of today too THEN neither wrote a monthly row: seats adding the
    // running month's entries never meet on one.
    void todaysEntriesWriteNoRow_data() { bothBooks_data(); }
    void todaysEntriesWriteNoRow()
    {
        add(seatA, monthAway(-3).addDays(1), CashAccount, u"8"_s, u"0"_s);
        fill();
        const int before = storedMonths(seatA);
        QSqlDatabase b = QSqlDatabase::database(seatB);
        QVERIFY(b.transaction());
        add(seatB, QDate::currentDate(), CashAccount, u"2"_s, u"0"_s);
        add(seatA, QDate::currentDate(), CashAccount, u"3"_s, u"0"_s);
        QCOMPARE(storedMonths(seatA), before);
        QVERIFY(b.commit());
        QCOMPARE(storedMonths(seatA), before);
        QCOMPARE(disagreements(seatA), QString());
    }

    // GIVEN a book brought up from before the monthly sums WHEN the upgrade's own
    // statements sum its past months, for the accounts and then their partners THEN
    // each of them agrees with the entries, and the running month and the last days
    // are left to the entries.
    void upgradeSumsThePastMonths_data() { bothBooks_data(); }
    void upgradeSumsThePastMonths()
    {
        add(seatA, monthAway(-12).addDays(3), CashAccount, u"12.34"_s, u"0"_s);
        add(seatA, monthAway(-2).addDays(27), bank, u"0"_s, u"5"_s);
        add(seatA, monthAway(-2).addDays(1), CashAccount, u"0"_s, u"1.01"_s);
        add(seatA, QDate::currentDate(), CashAccount, u"9"_s, u"0"_s);
        QString fill, partners;
        QStringList texts;
        for (const TSchemaStep& step : SchemaSteps())
            for (const QString& statement : step.statements) {
                if (statement.startsWith(u"INSERT INTO \"月度合计\""_s))
                    fill = statement;
                if (statement.startsWith(u"INSERT INTO \"往来单位月度合计\""_s))
                    partners = statement;
                if (statement.startsWith(u"INSERT INTO \"统计月度合计\""_s))
                    texts << statement;
            }
        QVERIFY(!fill.isEmpty());
        QVERIFY(!partners.isEmpty());
        QCOMPARE(texts.size(), 5); // by partner, purpose, handler, kind and voucher
        add(seatA, monthAway(-2).addDays(3), CashAccount, u"6"_s, u"0"_s, otherPartner);
        exec(seatA, u"DELETE FROM \"月度合计\""_s);
        exec(seatA, u"DELETE FROM \"往来单位月度合计\""_s);
        exec(seatA, u"DELETE FROM \"统计月度合计\""_s);
        exec(seatA, u"DELETE FROM \"月度合计变动\""_s);
        exec(seatA, u"UPDATE \"资金流水账\" SET \"款项用途\" = '货款 ' WHERE \"账户索引\" = %1"_s.arg(bank));
        exec(seatA, fill);
        exec(seatA, partners);
        for (const QString& statement : std::as_const(texts))
            exec(seatA, statement);
        QCOMPARE(storedMonths(seatA, u" WHERE \"笔数\" IS NOT NULL"_s), 3);
        QCOMPARE(storedMonths(seatA, u" WHERE \"月份\" >= "_s + sqlDate(monthAway(-1))), 0);
        verifyAgreement("after the upgrade's sums");
    }

    // GIVEN one seat's entry in a past month not yet committed WHEN another seat adds
    // one to the same month and account THEN it saves at once, without waiting for the
    // first, and both are counted once the month is summed again.
    void seatsAddToAPastMonthAtOnce_data() { bothBooks_data(); }
    void seatsAddToAPastMonthAtOnce()
    {
        add(seatA, monthAway(-3).addDays(1), CashAccount, u"8"_s, u"0"_s);
        fill();
        QSqlDatabase b = QSqlDatabase::database(seatB);
        QVERIFY(b.transaction());
        add(seatB, monthAway(-3).addDays(4), CashAccount, u"2"_s, u"0"_s);
        std::atomic<bool> saved = false;
        QString failure;
        std::thread other([&] {
            const QString name = u"seat-c"_s;
            {
                QSqlDatabase c = openSeat(settings, name);
                QSqlQuery q(c);
                if (q.exec(u"INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", "
                           u"\"往来单位\") "
                           "VALUES (%1, 3, 0, '1', '乙公司')"_s.arg(sqlDate(monthAway(-3).addDays(9)))))
                    saved = true;
                else
                    failure = q.lastError().text();
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        QTRY_VERIFY_WITH_TIMEOUT(saved || !failure.isEmpty(), 5000);
        const bool savedBeforeTheFirst = saved;
        QVERIFY(b.commit());
        other.join();
        QVERIFY2(savedBeforeTheFirst, qPrintable(failure));
        fill();
        verifyAgreement("after two seats added to one past month");
        QCOMPARE(scalar(seatA, u"SELECT \"笔数\" FROM \"月度合计\" WHERE \"账户索引\" = 1 AND \"月份\" = "_s +
                                   sqlDate(monthAway(-3)))
                     .toInt(),
                 3);
    }
};

QTEST_MAIN(TestMonthSums)
#include "tst_monthsums.moc"
