// Statement lines and matches in a real database: each line once however often a
// statement is imported, all or nothing, and a matched entry held by the database itself.
#include "data/Booksettings.h"
#include "import/Importfile.h"
#include "journal/Moneylogdm.h"
#include "journal/Moneylogeditfrm.h"
#include "reconcile/Reconciledm.h"
#include "tests/journal/Journaltestdata.h"

#include "ui/Datebox.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using journaltest::addEntry;

namespace {

// A second connection to the same file, as another client or a hand-written statement.
class OtherClient
{
public:
    explicit OtherClient(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, name);
        db.setDatabaseName(path);
        db.setUserName(u"axlfwbxkzp"_s);
        db.setPassword(u"plumtrees"_s);
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
    }
    ~OtherClient()
    {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QString Exec(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        return q.exec(sql) ? QString() : q.lastError().text();
    }
    const QString name = u"other"_s;
};

qint64 addBank(const testlib::TestDatabase& db)
{
    db.Exec(
        u"INSERT INTO \"账户\" (\"名称\", \"类型\", \"期初余额\", \"建账日期\") VALUES ('工行', '银行存款', 0, '2026-01-01')"_s);
    return db.Scalar(u"SELECT MAX(\"索引\") FROM \"账户\""_s).toLongLong();
}

qint64 addEntryTo(const testlib::TestDatabase& db, qint64 account, const QString& date, int category,
                  const QString& amount, const QString& number = QString())
{
    const qint64 key = addEntry(db, date, category, amount);
    db.Exec(
        u"UPDATE \"资金流水账\" SET \"账户索引\" = %1, \"收据编号\" = %2 WHERE \"索引\" = %3"_s.arg(account)
            .arg(journaltest::literal(number))
            .arg(key));
    return key;
}

TStatementRead readCsv(const QByteArray& csv)
{
    const TImportSheet sheet = ReadCsv(csv);
    return ReadStatementLines(sheet, GuessColumnMapping(sheet, StatementFields()));
}

const QByteArray caption = "交易日期,收入金额,支出金额,对方户名,摘要,流水号,余额\n";

// The account's lines as "日期/金额/摘要/流水号", in date and key order.
QStringList stored(const testlib::TestDatabase& db, qint64 account)
{
    QSqlQuery q(db.Module()->db数据库());
    q.exec(
        u"SELECT \"日期\", CAST(\"金额\" AS VARCHAR(32)), \"摘要\", COALESCE(\"流水号\", '') FROM \"对账单\" WHERE \"账户索引\" = %1 ORDER BY \"日期\", \"索引\""_s
            .arg(account));
    QStringList rows;
    while (q.next())
        rows << u"%1/%2/%3/%4"_s.arg(q.value(0).toDate().toString(Qt::ISODate), q.value(1).toString(),
                                     q.value(2).toString(), q.value(3).toString());
    return rows;
}

} // namespace

class TestReconcileData : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;

private slots:
    void init() { db = std::make_unique<testlib::TestDatabase>(); }
    void cleanup() { db.reset(); }

    void reimportAddsOnlyNewLines_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("total");
        // Overlapping statements, with the bank's numbers: the two overlapping lines are there.
        QTest::newRow("overlap by 流水号")
            << caption + "2026-12-01,100.00,,甲,货款,A1,100\n2026-12-02,,30.00,乙,手续费,A2,70\n"
            << caption + "2026-12-02,,30.00,乙,手续费,A2,70\n2026-12-03,5.00,,,利息,A3,75\n"
            << 1 << 1 << 3;
        // Without numbers two identical lines of one day are two; the overlap finds both.
        QTest::newRow("two identical lines stay two")
            << caption + "2026-12-01,50.00,,甲,货款,,50\n2026-12-01,50.00,,甲,货款,,100\n"
            << caption + "2026-12-01,50.00,,甲,货款,,50\n2026-12-01,50.00,,甲,货款,,100\n2026-12-02,1.00,,,"
                         "利息,,101\n"
            << 1 << 2 << 3;
        // A third identical line of that day arrived with the later statement.
        QTest::newRow("a third identical line is new")
            << caption + "2026-12-01,50.00,,甲,货款,,\n2026-12-01,50.00,,甲,货款,,\n"
            << caption +
                   "2026-12-01,50.00,,甲,货款,,\n2026-12-01,50.00,,甲,货款,,\n2026-12-01,50.00,,甲,货款,,\n"
            << 1 << 2 << 3;
        QTest::newRow("same file again") << caption + "2026-12-01,1,,,a,,\n2026-12-01,1,,,a,,\n"
                                         << caption + "2026-12-01,1,,,a,,\n2026-12-01,1,,,a,,\n"
                                         << 0 << 2 << 2;
    }
    void reimportAddsOnlyNewLines()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, added);
        QFETCH(int, existing);
        QFETCH(int, total);
        const qint64 bank = addBank(*db);
        const TStatementStored one = reconcile::StoreStatement(bank, u"一.csv"_s, readCsv(first));
        QCOMPARE(one.existing, 0);
        const TStatementStored two = reconcile::StoreStatement(bank, u"二.csv"_s, readCsv(second));
        QCOMPARE(two.added, added);
        QCOMPARE(two.existing, existing);
        QCOMPARE(stored(*db, bank).size(), total);
        // Each store is one import in the log, with its counts.
        QCOMPARE(db->Scalar(u"SELECT COUNT(*) FROM \"操作日志\" WHERE \"操作\" = '导入'"_s).toInt(), 2);
        QVERIFY(
            db->Scalar(
                  u"SELECT MAX(\"新值\") FROM \"操作日志\" WHERE \"操作\" = '导入' AND \"新值\" LIKE '%二.csv%'"_s)
                .toString()
                .contains(u"新增=%1"_s.arg(added)));
    }

    void aNumberTwiceInOneFileIsSkippedWithItsReason()
    {
        const qint64 bank = addBank(*db);
        const TStatementStored s = reconcile::StoreStatement(
            bank, u"f.csv"_s,
            readCsv(caption + "2026-12-01,1,,,a,N1,\n2026-12-01,2,,,b,N1,\n2026-12-01,3,,,c,N2,\n"));
        QCOMPARE(s.added, 2);
        QCOMPARE(s.skipped.size(), 1);
        QCOMPARE(s.skipped.first().line, 3);
        QVERIFY2(s.skipped.first().reason.contains(u"N1"_s), qPrintable(s.skipped.first().reason));
    }

    // A line the database refuses halfway through the file leaves the books as they were.
    void aFailingLineStoresNothing()
    {
        const qint64 bank = addBank(*db);
        TStatementRead read =
            readCsv(caption + "2026-12-01,1,,,a,,\n2026-12-02,2,,,b,,\n2026-12-03,3,,,c,,\n");
        read.lines[1].日期 = QDate(); // as a reader fault would leave it: no date
        const QString error = testlib::Raised([&] { reconcile::StoreStatement(bank, u"f.csv"_s, read); });
        QVERIFY2(error.contains(u"第3行"_s), qPrintable(error));
        QCOMPARE(db->Count(u"对账单"_s), 0);
        QCOMPARE(db->Scalar(u"SELECT COUNT(*) FROM \"操作日志\" WHERE \"操作\" = '导入'"_s).toInt(), 0);
    }

    // The database itself keeps each line once, whoever writes.
    void databaseRefusesATwiceStoredLine_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same 流水号") << u"'2026-12-09', 9, 'x', 'K1', NULL"_s << true;
        QTest::newRow("same day, amount, text, occurrence") << u"'2026-12-01', 5, 'y', NULL, 1"_s << true;
        QTest::newRow("next occurrence") << u"'2026-12-01', 5, 'y', NULL, 2"_s << false;
        QTest::newRow("neither number nor occurrence") << u"'2026-12-05', 5, 'z', NULL, NULL"_s << true;
    }
    void databaseRefusesATwiceStoredLine()
    {
        QFETCH(QString, values);
        QFETCH(bool, refused);
        const qint64 bank = addBank(*db);
        reconcile::StoreStatement(bank, u"f.csv"_s, readCsv(caption + "2026-12-01,1,,,a,K1,\n"));
        reconcile::StoreStatement(bank, u"g.csv"_s, readCsv(caption + "2026-12-01,5,,,y,,\n"));
        db->Module()->db数据库().commit();
        OtherClient other(db->Path());
        const QString error = other.Exec(
            u"INSERT INTO \"对账单\" (\"账户索引\", \"日期\", \"金额\", \"摘要\", \"流水号\", \"日内序号\", \"导入时间\") VALUES (%1, %2, CURRENT_TIMESTAMP)"_s
                .arg(bank)
                .arg(values));
        QCOMPARE(!error.isEmpty(), refused);
    }

    void autoMatchPairsNearDatesOnce()
    {
        const qint64 bank = addBank(*db);
        // Two equal amounts: each line takes the entry nearest its own date.
        const qint64 e1 = addEntryTo(*db, bank, u"2026-12-01"_s, 1, u"100"_s);
        const qint64 e2 = addEntryTo(*db, bank, u"2026-12-05"_s, 1, u"100"_s);
        const qint64 e3 = addEntryTo(*db, bank, u"2026-12-10"_s, 0, u"20"_s); // too far: stays open
        reconcile::StoreStatement(
            bank, u"f.csv"_s,
            readCsv(caption + "2026-12-06,100,,,a,,\n2026-12-02,100,,,b,,\n2026-12-20,,20,,c,,\n"));
        QCOMPARE(reconcile::AutoMatchPeriod(bank, QDate(2026, 12, 1), QDate(2026, 12, 31), 3), 2);
        QMap<QDate, qint64> byLine;
        for (const T对账帐目& e : reconcile::Entries(bank, QDate(2026, 12, 1), QDate(2026, 12, 31)))
            if (e.对账单)
                byLine.insert(e.对账日期, e.索引);
        QCOMPARE(byLine.value(QDate(2026, 12, 2)), e1);
        QCOMPARE(byLine.value(QDate(2026, 12, 6)), e2);
        QVERIFY(!reconcile::MatchedDate(e3).isValid());
        // Again: nothing left to pair, nothing paired twice.
        QCOMPARE(reconcile::AutoMatchPeriod(bank, QDate(2026, 12, 1), QDate(2026, 12, 31), 3), 0);
        QCOMPARE(db->Count(u"对账记录"_s), 2);
        QCOMPARE(reconcile::AutoMatchPeriod(bank, QDate(2026, 12, 1), QDate(2026, 12, 31), 10), 1);
    }

    void handMatchNeedsAgreeingAmounts()
    {
        const qint64 bank = addBank(*db);
        const qint64 a = addEntryTo(*db, bank, u"2026-12-01"_s, 1, u"60"_s);
        const qint64 b = addEntryTo(*db, bank, u"2026-12-01"_s, 1, u"40"_s);
        const qint64 c = addEntryTo(*db, bank, u"2026-12-01"_s, 1, u"41"_s);
        reconcile::StoreStatement(bank, u"f.csv"_s, readCsv(caption + "2026-12-02,100,,,两笔,,\n"));
        const qint64 line = reconcile::Lines(bank, QDate(2026, 12, 1), QDate(2026, 12, 31)).first().索引;
        QVERIFY(testlib::Raised([&] { reconcile::Match(line, {a, c}); }).contains(u"金额不符"_s));
        QCOMPARE(db->Count(u"对账记录"_s), 0);
        reconcile::Match(line, {a, b});
        QCOMPARE(reconcile::MatchedDate(b), QDate(2026, 12, 2));
        QVERIFY(!testlib::Raised([&] { reconcile::Match(line, {c}); }).isEmpty());
        reconcile::Unmatch(line);
        QCOMPARE(db->Count(u"对账记录"_s), 0);
    }

    void matchedEntryIsHeldByTheDatabase_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("refused");
        QTest::newRow("date") << u"UPDATE \"资金流水账\" SET \"日期\" = '2026-12-03' WHERE \"索引\" = %1"_s
                              << true;
        QTest::newRow("amount") << u"UPDATE \"资金流水账\" SET \"收入\" = 99 WHERE \"索引\" = %1"_s << true;
        QTest::newRow("account") << u"UPDATE \"资金流水账\" SET \"账户索引\" = 1 WHERE \"索引\" = %1"_s
                                 << true;
        QTest::newRow("delete") << u"DELETE FROM \"资金流水账\" WHERE \"索引\" = %1"_s << true;
        QTest::newRow("remark") << u"UPDATE \"资金流水账\" SET \"备注\" = '改' WHERE \"索引\" = %1"_s
                                << false;
    }
    void matchedEntryIsHeldByTheDatabase()
    {
        QFETCH(QString, statement);
        QFETCH(bool, refused);
        const qint64 bank = addBank(*db);
        const qint64 entry = addEntryTo(*db, bank, u"2026-12-01"_s, 1, u"100"_s);
        reconcile::StoreStatement(bank, u"f.csv"_s, readCsv(caption + "2026-12-01,100,,,a,,\n"));
        const qint64 line = reconcile::Lines(bank, QDate(2026, 12, 1), QDate(2026, 12, 31)).first().索引;
        reconcile::Match(line, {entry});
        {
            OtherClient other(db->Path());
            const QString error = other.Exec(statement.arg(entry));
            QCOMPARE(error.contains(MatchedEntryMessage), refused);
        }
        // Unmatched, it is an ordinary entry again.
        reconcile::Unmatch(line);
        OtherClient other(db->Path());
        QCOMPARE(other.Exec(statement.arg(entry)), QString());
    }

    // The entry dialog says so before anything is sent; what matching does not hold saves.
    void entryDialogRefusesChangingAMatchedEntry_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("refused");
        QTest::newRow("another date") << QDate(2026, 12, 2) << u"100"_s << true;
        QTest::newRow("another amount") << QDate(2026, 12, 1) << u"100.01"_s << true;
        QTest::newRow("the remark only") << QDate(2026, 12, 1) << u"100.00"_s << false;
    }
    void entryDialogRefusesChangingAMatchedEntry()
    {
        QFETCH(QDate, date);
        QFETCH(QString, amount);
        QFETCH(bool, refused);
        const qint64 bank = addBank(*db);
        const qint64 entry = addEntryTo(*db, bank, u"2026-12-01"_s, 1, u"100"_s);
        reconcile::StoreStatement(bank, u"f.csv"_s, readCsv(caption + "2026-12-01,100,,,a,,\n"));
        reconcile::Match(reconcile::Lines(bank, QDate(2026, 12, 1), QDate(2026, 12, 31)).first().索引,
                         {entry});
        testlib::MessageRecorder messages;
        T资金流水帐模块 journal;
        TJournalFilter filter;
        filter.account = bank;
        journal.QueryBook(QDate(2026, 12, 1), QDate(2026, 12, 31), filter);
        T资金流水账编辑窗口 dialog;
        dialog.SetModule(&journal);
        dialog.Prepare(TEditMode::Modify);
        dialog.show();
        dialog.dtp日期->setDate(date);
        dialog.edt金额->setText(amount);
        dialog.edt备注->setText(u"改过"_s);
        dialog.btn确定->click();
        const QString stored =
            db->Scalar(
                  u"SELECT \"日期\" || '/' || CAST(\"收入\" AS VARCHAR(20)) || '/' || COALESCE(\"备注\", '') FROM \"资金流水账\""_s)
                .toString();
        if (refused) {
            QCOMPARE(messages.messages.size(), 1);
            QVERIFY2(messages.Last().contains(u"已对账（对账单日期 2026-12-01）"_s),
                     qPrintable(messages.Last()));
            QCOMPARE(stored, u"2026-12-01/100.00/"_s);
        } else {
            QVERIFY2(messages.Texts().isEmpty(), qPrintable(messages.Texts().join(u'|')));
            QCOMPARE(stored, u"2026-12-01/100.00/改过"_s);
        }
    }

    // What the entry dialog starts with for a line no entry has; a line matched already or
    // in a closed month gives none.
    void unmatchedLineSuggestsAnEntry_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("partners"); // in the books beforehand
        QTest::addColumn<QString>("expected"); // 日期/类别/金额/往来单位/单位键?/用途/编号
        // A line naming nobody is the bank's own: the account's name (it has no 开户行 here).
        QTest::newRow("a fee") << QByteArray("2026-12-05,,12.50,,手续费,F9,\n") << QStringList{u"工行"_s}
                               << u"2026-12-05/0/12.50/工行/yes/手续费/F9"_s;
        QTest::newRow("interest from a known partner")
            << QByteArray("2026-12-21,3.20,,工商银行,结息,,\n") << QStringList{u"工商银行"_s, u"国家电网"_s}
            << u"2026-12-21/1/3.20/工商银行/yes/结息/"_s;
        // Two partners of the name: the dialog asks which, as when it is typed.
        QTest::newRow("a name two partners have")
            << QByteArray("2026-12-21,3.20,,工商银行,结息,,\n") << QStringList{u"工商银行"_s, u"工商银行"_s}
            << u"2026-12-21/1/3.20/工商银行/no/结息/"_s;
        QTest::newRow("a name no partner has")
            << QByteArray("2026-12-21,,300,国家电网,电费,,\n") << QStringList{u"工商银行"_s}
            << u"2026-12-21/0/300.00/国家电网/no/电费/"_s;
    }

    void unmatchedLineSuggestsAnEntry()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, partners);
        QFETCH(QString, expected);
        const qint64 bank = addBank(*db);
        QString named;
        for (const QString& name : partners) {
            db->Exec(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('%1')"_s.arg(name));
            if (named.isEmpty())
                named = db->Scalar(u"SELECT MAX(\"索引\") FROM \"往来单位\""_s).toString();
        }
        reconcile::StoreStatement(bank, u"f.csv"_s, readCsv(caption + line));
        const qint64 key = reconcile::Lines(bank, QDate(2026, 12, 1), QDate(2026, 12, 31)).first().索引;
        const T帐目草稿 draft = reconcile::EntryDraft(key);
        QCOMPARE(draft.账户, bank);
        if (QTest::currentDataTag() == QByteArray("a fee")) {
            db->Exec(u"UPDATE \"账户\" SET \"开户行\" = '工商银行北京分行' WHERE \"索引\" = %1"_s.arg(bank));
            QCOMPARE(reconcile::EntryDraft(key).往来单位, u"工商银行北京分行"_s);
        }
        QCOMPARE(u"%1/%2/%3/%4/%5/%6/%7"_s.arg(draft.日期.toString(Qt::ISODate))
                     .arg(draft.收支类别)
                     .arg(CentsText(draft.金额), draft.往来单位, draft.往来单位索引 ? u"yes"_s : u"no"_s,
                          draft.款项用途, draft.收据编号),
                 expected);
        if (draft.往来单位索引)
            QCOMPARE(QString::number(draft.往来单位索引), named);
        // Matched, the line suggests nothing more.
        const qint64 entry =
            addEntryTo(*db, bank, draft.日期.toString(Qt::ISODate), draft.收支类别, CentsText(draft.金额));
        reconcile::Match(key, {entry});
        QCOMPARE(testlib::Raised([&] { reconcile::EntryDraft(key); }), u"该对账单行已对账"_s);
    }

    void closedMonthLineSuggestsNoEntry()
    {
        const qint64 bank = addBank(*db);
        reconcile::StoreStatement(bank, u"g.csv"_s, readCsv(caption + "2026-11-05,,1,银行,手续费,F8,\n"));
        SaveClosedThrough(db->Module()->ConnectionName(), QDate(2026, 11, 30));
        const qint64 old = reconcile::Lines(bank, QDate(2026, 11, 1), QDate(2026, 11, 30)).first().索引;
        QCOMPARE(testlib::Raised([&] { reconcile::EntryDraft(old); }), ClosedMonthMessage);
    }

    // Worked by hand: book 1000 + in 200 (interest the books lack) − out 50 (fee) = 1150;
    // bank 1300 + 100 (a deposit the bank lacks) − 250 (a cheque not yet cleared) = 1150.
    void adjustmentAgreesWithTheHandWorkedExample()
    {
        const qint64 bank = addBank(*db);
        const qint64 matched = addEntryTo(*db, bank, u"2026-12-01"_s, 1, u"1200"_s);
        addEntryTo(*db, bank, u"2026-12-20"_s, 1, u"100"_s);
        addEntryTo(*db, bank, u"2026-12-28"_s, 0, u"300"_s);
        reconcile::StoreStatement(bank, u"f.csv"_s,
                                  readCsv(caption +
                                          "2026-12-01,1200,,,存入,,1200\n2026-12-25,200,,,利息,,1400\n"
                                          "2026-12-26,,50,,手续费,,1350\n2026-12-29,,50,,支票,,1300\n"));
        reconcile::Match(reconcile::Lines(bank, QDate(2026, 12, 1), QDate(2026, 12, 1)).first().索引,
                         {matched});
        // The cheque of 300 cleared only 50 in part: no, it is simply not the same amount.
        const TAdjustmentAt at = reconcile::AdjustmentAt(bank, QDate(2026, 12, 31));
        QVERIFY(at.hasBankBalance);
        QCOMPARE(at.parts.bookBalance, 100000);
        QCOMPARE(at.parts.bankBalance, 130000);
        QCOMPARE(TAdjustment::Sum(at.parts.bankInBookNot), 20000);
        QCOMPARE(TAdjustment::Sum(at.parts.bankOutBookNot), 10000);
        QCOMPARE(TAdjustment::Sum(at.parts.bookInBankNot), 10000);
        QCOMPARE(TAdjustment::Sum(at.parts.bookOutBankNot), 30000);
        QCOMPARE(at.parts.AdjustedBook(), 110000);
        QCOMPARE(at.parts.AdjustedBank(), 110000);
        QVERIFY(at.parts.Agrees());
    }

    void mappingIsKeptPerAccountAndKind()
    {
        const qint64 bank = addBank(*db);
        QCOMPARE(reconcile::Mapping(bank, StatementMappingKind), QString());
        reconcile::SaveMapping(bank, StatementMappingKind, u"日期=交易日期"_s);
        reconcile::SaveMapping(bank, StatementMappingKind, u"日期=记账日期"_s);
        QCOMPARE(reconcile::Mapping(bank, StatementMappingKind), u"日期=记账日期"_s);
        QCOMPARE(reconcile::Mapping(bank, JournalMappingKind), QString());
        QCOMPARE(reconcile::Mapping(1, StatementMappingKind), QString());
    }
};

VUZUR_TEST_MAIN(TestReconcileData)
#include "tst_reconciledm.moc"
