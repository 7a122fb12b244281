#include "accounts/Accountdm.h"
#include "data/Booksettings.h"
#include "data/Maindm.h"
#include "journal/Moneylogdm.h"
#include "tests/journal/Journaltestdata.h"

#include <QSqlError>
#include <QSqlQuery>

using journaltest::addEntry;

namespace {

const QDate yearFrom(2009, 1, 1), yearTo(2009, 12, 31);

// A bank account, by SQL as an older client would write it; returns its key.
qint64 addAccount(const testlib::TestDatabase& db, const QString& name, const QString& opening,
                  const QString& start = QStringLiteral("2009-01-01"), const QString& type = BankType)
{
    db.Exec(QStringLiteral("INSERT INTO \"账户\" (\"名称\", \"类型\", \"期初余额\", \"建账日期\") VALUES "
                           "('%1', '%2', %3, '%4')")
                .arg(name, type, opening, start));
    return db.Scalar(QStringLiteral("SELECT MAX(\"索引\") FROM \"账户\"")).toLongLong();
}

qint64 addEntryTo(const testlib::TestDatabase& db, qint64 account, const QString& date, int category,
                  const QString& amount)
{
    const qint64 key = addEntry(db, date, category, amount);
    db.Exec(QStringLiteral("UPDATE \"资金流水账\" SET \"账户索引\" = %1 WHERE \"索引\" = %2")
                .arg(account)
                .arg(key));
    return key;
}

T转账 transfer(qint64 from, qint64 to, const QString& amount, const QDate& date = QDate(2009, 5, 4))
{
    T转账 t;
    t.日期 = date;
    t.转出账户 = from;
    t.转入账户 = to;
    t.金额 = amount;
    t.摘要 = QStringLiteral("备用金");
    t.经手人 = QStringLiteral("张三");
    return t;
}

// The balance after the last listed row and the totals' closing balance of one
// account's (or every account's) year; they must agree.
QString yearEnd(T资金流水帐模块& m, qint64 account)
{
    TJournalFilter filter;
    filter.account = account;
    m.QueryBook(yearFrom, yearTo, filter);
    const QString last =
        m.ds数据->Text(m.ds数据->RecordCount() - 1, m.ds数据->FieldIndex(QStringLiteral("余额")));
    const QString closing = CentsText(m.BookTotals().closing);
    return last == closing ? last : last + QStringLiteral(" ≠ ") + closing;
}

// Report rows as "账户/类型/期初/收入/支出/期末".
QStringList reportRows(const QDate& from, const QDate& to)
{
    QSqlQuery q(主数据模块->db数据库());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const vesk::TBoundSql select = T账户模块::FundsReportSelect(from, to);
    q.prepare(select.sql);
    for (const QVariant& value : select.values)
        q.addBindValue(value);
    if (!q.exec())
        qFatal("report: %s", qPrintable(q.lastError().text()));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 6; ++i)
            cells << (i >= 2 ? CentsText(CentsOf(q.value(i).toString())) : q.value(i).toString());
        rows << cells.join(QLatin1Char('/'));
    }
    return rows;
}

} // namespace

class TestAccounts : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        m = std::make_unique<T资金流水帐模块>();
        SaveOpeningBalance(db->Module()->ConnectionName(), QDate(2009, 1, 1), QStringLiteral("100"));
        bank = addAccount(*db, QStringLiteral("工商银行"), QStringLiteral("1000"));
        addEntryTo(*db, CashAccount, QStringLiteral("2009-05-02"), 1, QStringLiteral("50"));
        addEntryTo(*db, bank, QStringLiteral("2009-05-03"), 0, QStringLiteral("200"));
    }
    void cleanup()
    {
        m.reset();
        db.reset();
    }

    // 现金 100 + 50, 工商银行 1000 - 200, then 30 from 现金 to the bank; a change makes
    // it 70, a delete takes both halves away. The total funds never move.
    void balancesPerAccountAcrossATransfer_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("bankEnd");
        QTest::addColumn<int>("entries");
        QTest::newRow("added") << "add"
                               << "120.00"
                               << "830.00" << 4;
        QTest::newRow("changed") << "change"
                                 << "80.00"
                                 << "870.00" << 4;
        QTest::newRow("changed the other way") << "reverse"
                                               << "220.00"
                                               << "730.00" << 4;
        QTest::newRow("deleted") << "delete"
                                 << "150.00"
                                 << "800.00" << 2;
    }
    void balancesPerAccountAcrossATransfer()
    {
        QFETCH(QString, action);
        QFETCH(QString, cash);
        QFETCH(QString, bankEnd);
        QFETCH(int, entries);
        T转账 t = transfer(CashAccount, bank, QStringLiteral("30"));
        T账户模块::SaveTransfer(t);
        QVERIFY(t.转账号 > 0);
        if (action != QStringLiteral("add")) {
            T转账 stored = T账户模块::LoadTransfer(t.转账号);
            QCOMPARE(stored.转出账户, CashAccount);
            QCOMPARE(stored.转入账户, bank);
            QCOMPARE(stored.摘要, QStringLiteral("备用金"));
            if (action == QStringLiteral("delete")) {
                T账户模块::DeleteTransfer(stored);
            } else {
                stored.金额 = QStringLiteral("70");
                if (action == QStringLiteral("reverse"))
                    std::swap(stored.转出账户, stored.转入账户);
                T账户模块::SaveTransfer(stored);
                QCOMPARE(stored.转账号, t.转账号);
            }
        }
        QCOMPARE(db->Count(QStringLiteral("资金流水账")), entries);
        QCOMPARE(yearEnd(*m, CashAccount), cash);
        QCOMPARE(yearEnd(*m, bank), bankEnd);
        QCOMPARE(yearEnd(*m, AllAccounts), QStringLiteral("950.00"));
        // The same by an independent sum of the stored rows.
        QCOMPARE(
            db->Scalar(QStringLiteral("SELECT CAST(100 + SUM(COALESCE(\"收入\", 0) - COALESCE(\"支出\", 0)) "
                                      "AS VARCHAR(20)) FROM \"资金流水账\" WHERE \"账户索引\" = 1"))
                .toString(),
            cash);
        QCOMPARE(T资金流水帐模块::DayEndBalances(QDate(2009, 5, 3), QDate(2009, 5, 4), bank).last(),
                 CentsOf(bankEnd));
    }

    // Both halves show as 转账 with the other account as counterpart; the list of every
    // account names each row's account.
    void transferHalvesInTheListing()
    {
        T转账 t = transfer(CashAccount, bank, QStringLiteral("30"));
        T账户模块::SaveTransfer(t);
        m->QueryBook(QDate(2009, 5, 4), QDate(2009, 5, 4), TJournalFilter());
        QCOMPARE(m->ds数据->RecordCount(), 2);
        QStringList rows;
        for (m->ds数据->First(); !m->ds数据->Eof(); m->ds数据->Next())
            rows << QStringList{m->ds数据->FieldText(QStringLiteral("账户名称")),
                                m->ds数据->FieldText(QStringLiteral("转账")),
                                m->Get往来单位(),
                                m->Get收入(),
                                m->Get支出(),
                                m->ds数据->FieldText(QStringLiteral("余额"))}
                        .join(QLatin1Char('/'));
        QCOMPARE(rows, (QStringList{QStringLiteral("现金/转账/工商银行/0.00/30.00/920.00"),
                                    QStringLiteral("工商银行/转账/现金/30.00/0.00/950.00")}));
        QCOMPARE(m->Get转账号(), t.转账号);
    }

    // GIVEN the inbound account refuses entries WHEN a transfer is stored THEN its
    // second insert fails, and the first, sent already, is gone with it.
    void aFailingSecondHalfLeavesNeither()
    {
        db->Exec(QStringLiteral("UPDATE \"账户\" SET \"停用\" = '1' WHERE \"索引\" = %1").arg(bank));
        T转账 t = transfer(CashAccount, bank, QStringLiteral("30"));
        try {
            T账户模块::SaveTransfer(t);
            QFAIL("stored into a disabled account");
        } catch (const vesk::Exception& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("该账户已停用")), qPrintable(e.Message()));
        }
        QCOMPARE(db->Count(QStringLiteral("资金流水账")), 2);
        QCOMPARE(
            db->Scalar(QStringLiteral("SELECT COUNT(*) FROM \"资金流水账\" WHERE \"转账号\" IS NOT NULL"))
                .toInt(),
            0);
        // The connection is usable again: no transaction was left open.
        t.转入账户 = CashAccount;
        t.转出账户 = bank;
        db->Exec(QStringLiteral("UPDATE \"账户\" SET \"停用\" = '0'"));
        T账户模块::SaveTransfer(t);
        QCOMPARE(db->Count(QStringLiteral("资金流水账")), 4);
    }

    void badTransfersAreRefusedBeforeTheDatabase_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("sameAccount");
        QTest::addColumn<QString>("message");
        QTest::newRow("same account") << "30" << true << "转出账户和转入账户不能相同";
        QTest::newRow("zero") << "0" << false << "金额格式错误";
        QTest::newRow("negative") << "-5" << false << "金额格式错误";
        QTest::newRow("three places") << "1.005" << false << "金额格式错误";
        QTest::newRow("text") << "三十" << false << "金额格式错误";
    }
    void badTransfersAreRefusedBeforeTheDatabase()
    {
        QFETCH(QString, amount);
        QFETCH(bool, sameAccount);
        QFETCH(QString, message);
        T转账 t = transfer(CashAccount, sameAccount ? CashAccount : bank, amount);
        try {
            T账户模块::SaveTransfer(t);
            QFAIL("stored");
        } catch (const vesk::Exception& e) {
            QVERIFY2(e.Message().startsWith(message), qPrintable(e.Message()));
        }
        QCOMPARE(db->Count(QStringLiteral("资金流水账")), 2);
    }

    // GIVEN another seat changed one half WHEN this seat changes or deletes the
    // transfer as it read it THEN nothing is stored and the change is reported.
    void aHalfChangedMeanwhileIsNotOverwritten_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("change") << false;
        QTest::newRow("delete") << true;
    }
    void aHalfChangedMeanwhileIsNotOverwritten()
    {
        QFETCH(bool, deleting);
        T转账 t = transfer(CashAccount, bank, QStringLiteral("30"));
        T账户模块::SaveTransfer(t);
        T转账 read = T账户模块::LoadTransfer(t.转账号);
        db->Exec(QStringLiteral("UPDATE \"资金流水账\" SET \"备注\" = '别处改过' WHERE \"转账号\" = %1 AND "
                                "\"收支类别\" = '1'")
                     .arg(t.转账号));
        read.金额 = QStringLiteral("99");
        QVERIFY_THROWS_EXCEPTION(TRecordChanged,
                                 deleting ? T账户模块::DeleteTransfer(read) : T账户模块::SaveTransfer(read));
        QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM \"资金流水账\" WHERE \"转账号\" = %1 AND "
                                           "\"收入\" + \"支出\" = 30")
                                .arg(t.转账号))
                     .toInt(),
                 2);
    }

    // Statistics and the chart's income and expense leave transfers out.
    void transfersAreNotIncomeOrExpense()
    {
        T转账 t = transfer(CashAccount, bank, QStringLiteral("30"));
        T账户模块::SaveTransfer(t);
        for (int category : {0, 1}) {
            m->QueryByPurpose(yearFrom, yearTo, category);
            QCOMPARE(m->ds数据->RecordCount(), 1);
            m->QueryByPartner(yearFrom, yearTo, category);
            QCOMPARE(m->ds数据->RecordCount(), 1);
        }
        m->QueryFlows(yearFrom, yearTo);
        QCOMPARE(m->ds数据->RecordCount(), 2);
        m->QueryFlows(yearFrom, yearTo, bank);
        QCOMPARE(m->ds数据->RecordCount(), 1);
        QCOMPARE(m->Get支出(), QStringLiteral("200.00"));
        m->QueryByPurpose(yearFrom, yearTo, 1, bank);
        QCOMPARE(m->ds数据->RecordCount(), 0);
    }

    // The report: the balance before the days, their income and expense, the balance
    // after; cash, its subtotal, bank, its subtotal, then the total. Transfers move
    // money between the accounts and leave the total funds.
    void dailyReport_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one day") << QDate(2009, 5, 4) << QDate(2009, 5, 4)
                                 << QStringList{"现金/现金/150.00/0.00/30.00/120.00",
                                                "小计/现金/150.00/0.00/30.00/120.00",
                                                "工商银行/银行存款/800.00/30.00/0.00/830.00",
                                                "小计/银行存款/800.00/30.00/0.00/830.00",
                                                "合计//950.00/30.00/30.00/950.00"};
        QTest::newRow("a range") << QDate(2009, 5, 1) << QDate(2009, 6, 30)
                                 << QStringList{"现金/现金/100.00/50.00/30.00/120.00",
                                                "小计/现金/100.00/50.00/30.00/120.00",
                                                "工商银行/银行存款/1000.00/30.00/200.00/830.00",
                                                "建设银行/银行存款/5.00/0.00/0.00/5.00",
                                                "小计/银行存款/1005.00/30.00/200.00/835.00",
                                                "合计//1105.00/80.00/230.00/955.00"};
        QTest::newRow("a day without entries")
            << QDate(2009, 6, 1) << QDate(2009, 6, 1)
            << QStringList{"现金/现金/120.00/0.00/0.00/120.00", "小计/现金/120.00/0.00/0.00/120.00",
                           "工商银行/银行存款/830.00/0.00/0.00/830.00",
                           "小计/银行存款/830.00/0.00/0.00/830.00", "合计//950.00/0.00/0.00/950.00"};
        // The second bank opens in June: before that it is in no report.
        QTest::newRow("before an account's start")
            << QDate(2009, 5, 1) << QDate(2009, 5, 31)
            << QStringList{"现金/现金/100.00/50.00/30.00/120.00", "小计/现金/100.00/50.00/30.00/120.00",
                           "工商银行/银行存款/1000.00/30.00/200.00/830.00",
                           "小计/银行存款/1000.00/30.00/200.00/830.00", "合计//1100.00/80.00/230.00/950.00"};
    }
    void dailyReport()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        addAccount(*db, QStringLiteral("建设银行"), QStringLiteral("5"), QStringLiteral("2009-06-02"));
        T转账 t = transfer(CashAccount, bank, QStringLiteral("30"));
        T账户模块::SaveTransfer(t);
        QCOMPARE(reportRows(from, to), rows);
    }

    // GIVEN past months summed, one of them changed since WHEN a report runs from the
    // middle of one month to the middle of another THEN the whole months, the days
    // around them and the changed month each count once, entries on the bounds too.
    void theReportMeetsWholePartialAndChangedMonths()
    {
        addEntryTo(*db, CashAccount, QStringLiteral("2009-04-01"), 0, QStringLiteral("5"));
        for (const auto& [day, amount] : {std::pair{"2009-03-10", "40"},
                                          {"2009-03-31", "4"},
                                          {"2009-04-05", "7"},
                                          {"2009-04-14", "8"},
                                          {"2009-04-15", "1"},
                                          {"2009-04-20", "11"},
                                          {"2009-06-18", "20"},
                                          {"2009-07-05", "30"},
                                          {"2009-07-10", "2"},
                                          {"2009-07-20", "50"}})
            addEntryTo(*db, bank, QString::fromLatin1(day), 1, QString::fromLatin1(amount));
        const qint64 changed = addEntryTo(*db, bank, QStringLiteral("2009-05-15"), 1, QStringLiteral("3"));
        T资金流水帐模块::FillMonthSums(db->Module()->ConnectionName());
        db->Exec(QStringLiteral("UPDATE \"资金流水账\" SET \"收入\" = 13 WHERE \"索引\" = %1").arg(changed));
        // The setting this is about: March and June stored, May's stored row out of date
        // and marked.
        QCOMPARE(db->Scalar(QStringLiteral("SELECT CAST(\"收入\" AS VARCHAR(20)) FROM \"月度合计\" WHERE "
                                           "\"账户索引\" = %1 AND \"月份\" = '2009-05-01'")
                                .arg(bank))
                     .toString(),
                 QStringLiteral("3.00"));
        QVERIFY(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM \"月度合计变动\" WHERE \"账户索引\" = %1 AND "
                                          "\"月份\" = '2009-05-01'")
                               .arg(bank))
                    .toInt() > 0);
        QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM \"月度合计\" WHERE \"账户索引\" = %1 AND "
                                           "\"月份\" IN ('2009-03-01', '2009-06-01')")
                                .arg(bank))
                     .toInt(),
                 2);
        // Bank: 1000 + 40 + 4 + 7 + 8 before; 1 + 11 + 13 + 20 + 30 + 2 in, 200 out.
        // Cash: 100 - 5 before; 50 in.
        const QDate from(2009, 4, 15), to(2009, 7, 10);
        QCOMPARE(reportRows(from, to),
                 (QStringList{"现金/现金/95.00/50.00/0.00/145.00", "小计/现金/95.00/50.00/0.00/145.00",
                              "工商银行/银行存款/1059.00/77.00/200.00/936.00",
                              "小计/银行存款/1059.00/77.00/200.00/936.00",
                              "合计//1154.00/127.00/200.00/1081.00"}));
        // The journal's figures for the same days agree.
        TJournalFilter filter;
        filter.account = bank;
        filter.text = QStringLiteral("no such text");
        m->QueryBook(from, to, filter);
        const TJournalTotals totals = m->BookTotals();
        QCOMPARE(CentsText(totals.opening), QStringLiteral("1059.00"));
        QCOMPARE(CentsText(totals.closing), QStringLiteral("936.00"));
    }

    // GIVEN a closed month WHEN a plain client writes an account's nets THEN the database
    // refuses it, new account or old; the close and its reopening still write them.
    void onlyTheCloseWritesAnAccountsNets_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("change") << QStringLiteral("UPDATE \"账户\" SET \"结账余额\" = 5 WHERE \"索引\" = 1");
        QTest::newRow("clear") << QStringLiteral("UPDATE \"账户\" SET \"结账余额\" = NULL");
        QTest::newRow("add with nets")
            << QStringLiteral("INSERT INTO \"账户\" (\"名称\", \"类型\", \"期初余额\", \"结账余额\") VALUES "
                              "('暗账', '银行存款', 0, 5)");
    }
    void onlyTheCloseWritesAnAccountsNets()
    {
        QFETCH(QString, sql);
        SaveClosedThrough(db->Module()->ConnectionName(), QDate(2009, 5, 31));
        const QString nets =
            QStringLiteral("SELECT LIST(\"索引\" || '=' || COALESCE(\"结账余额\", '-'), ',') "
                           "FROM \"账户\"");
        QCOMPARE(db->Scalar(nets).toString(), QStringLiteral("1=50.00,%1=-200.00").arg(bank));
        QSqlQuery q(db->Module()->db数据库());
        QVERIFY(!q.exec(sql));
        QVERIFY2(q.lastError().text().contains(QStringLiteral("账户的结账余额只能由结账和反结账修改")),
                 qPrintable(q.lastError().text()));
        QCOMPARE(db->Scalar(nets).toString(), QStringLiteral("1=50.00,%1=-200.00").arg(bank));
        // An account without nets, its other columns and a reopened book stay as they were.
        QVERIFY2(q.exec(QStringLiteral("UPDATE \"账户\" SET \"备注\" = '改过', \"结账余额\" = \"结账余额\"")),
                 qPrintable(q.lastError().text()));
        SaveClosedThrough(db->Module()->ConnectionName(), QDate());
        QCOMPARE(db->Scalar(nets).toString(), QStringLiteral("1=-,%1=-").arg(bank));
    }

    // GIVEN the book closed through May WHEN a report or a listing starts after it THEN
    // each account starts from its own stored nets.
    void theCloseCoversEveryAccount()
    {
        T转账 t = transfer(CashAccount, bank, QStringLiteral("30"));
        T账户模块::SaveTransfer(t);
        SaveClosedThrough(db->Module()->ConnectionName(), QDate(2009, 5, 31));
        QCOMPARE(db->Scalar(QStringLiteral(
                                "SELECT CAST(\"结账余额\" AS VARCHAR(20)) FROM \"账户\" WHERE \"索引\" = 1"))
                     .toString(),
                 QStringLiteral("20.00"));
        QCOMPARE(db->Scalar(QStringLiteral(
                                "SELECT CAST(\"结账余额\" AS VARCHAR(20)) FROM \"账户\" WHERE \"索引\" = %1")
                                .arg(bank))
                     .toString(),
                 QStringLiteral("-170.00"));
        addEntryTo(*db, bank, QStringLiteral("2009-06-05"), 1, QStringLiteral("5"));
        TJournalFilter filter;
        filter.account = bank;
        m->QueryBook(QDate(2009, 6, 1), QDate(2009, 6, 30), filter);
        QCOMPARE(CentsText(m->BookTotals().opening), QStringLiteral("830.00"));
        QCOMPARE(m->ds数据->FieldText(QStringLiteral("余额")), QStringLiteral("835.00"));
        QCOMPARE(reportRows(QDate(2009, 6, 1), QDate(2009, 6, 30)).last(),
                 QStringLiteral("合计//950.00/5.00/0.00/955.00"));
        // A closed day takes no transfer.
        T转账 late = transfer(CashAccount, bank, QStringLiteral("1"), QDate(2009, 5, 20));
        QVERIFY_THROWS_EXCEPTION(vesk::Exception, T账户模块::SaveTransfer(late));
    }

    // A disabled account takes no new entry, through the module or a plain client;
    // its history and balance stay, and its old entries can still be corrected.
    void aDisabledAccountRefusesNewEntries()
    {
        db->Exec(QStringLiteral("UPDATE \"账户\" SET \"停用\" = '1' WHERE \"索引\" = %1").arg(bank));
        m->QueryDay(QDate(2009, 5, 3));
        m->Set日期(QStringLiteral("2009-05-10"));
        m->Set金额(1, QStringLiteral("5"));
        m->Set往来单位(QStringLiteral("甲公司"));
        m->Set账户索引(bank);
        QVERIFY_THROWS_EXCEPTION(vesk::Exception, m->AddData());
        QSqlQuery plain(db->Module()->db数据库());
        QVERIFY(
            !plain.exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"账户索引\") VALUES "
                                       "('2009-05-10', 1, %1)")
                            .arg(bank)));
        QVERIFY(plain.lastError().text().contains(QStringLiteral("该账户已停用")));
        QCOMPARE(db->Count(QStringLiteral("资金流水账")), 2);
        QCOMPARE(yearEnd(*m, bank), QStringLiteral("800.00"));
        db->Exec(
            QStringLiteral("UPDATE \"资金流水账\" SET \"支出\" = 150 WHERE \"账户索引\" = %1").arg(bank));
        QCOMPARE(yearEnd(*m, bank), QStringLiteral("850.00"));
        QCOMPARE(T账户模块::List(false).size(), 1);
        QCOMPARE(T账户模块::List(true).size(), 2);
    }

    // An account with entries cannot go (the database refuses it too); one without can.
    void onlyAnAccountWithoutEntriesIsDeleted()
    {
        QSqlQuery plain(db->Module()->db数据库());
        QVERIFY(!plain.exec(QStringLiteral("DELETE FROM \"账户\" WHERE \"索引\" = %1").arg(bank)));
        const qint64 spare = addAccount(*db, QStringLiteral("备用"), QStringLiteral("0"));
        T账户模块 accounts;
        accounts.QueryAll();
        QCOMPARE(accounts.ds数据->RecordCount(), 3);
        accounts.ds数据->SetRecNo(2);
        accounts.ReadData();
        QCOMPARE(accounts.Get名称(), QStringLiteral("工商银行"));
        QCOMPARE(accounts.EntryCount(), 1);
        accounts.ds数据->SetRecNo(3);
        accounts.ReadData();
        QCOMPARE(accounts.vesksql数据->GetKeyFieldData().toLongLong(), spare);
        QCOMPARE(accounts.EntryCount(), 0);
        testlib::MessageRecorder messages;
        messages.answers.enqueue(true);
        accounts.DeleteData();
        QCOMPARE(db->Count(QStringLiteral("账户")), 2);
    }

    // Adding an account through the module, and the log of it.
    void anAccountIsAddedAndLogged()
    {
        testlib::MessageRecorder messages;
        T账户模块 accounts;
        accounts.QueryAll();
        accounts.Set名称(QStringLiteral("农业银行"));
        accounts.Set类型(BankType);
        accounts.Set开户行(QStringLiteral("农行城东支行"));
        accounts.Set账号(QStringLiteral("6228 0000 1111"));
        accounts.Set期初余额(QStringLiteral("12.5"));
        accounts.Set建账日期(QDate(2009, 7, 1));
        accounts.Set停用(false);
        accounts.Set备注(QString());
        accounts.AddData();
        QCOMPARE(accounts.Get名称(), QStringLiteral("农业银行"));
        QCOMPARE(db->Scalar(QStringLiteral("SELECT \"新值\" FROM \"操作日志\" WHERE \"表名\" = '账户' AND "
                                           "\"新值\" CONTAINING '农业银行'"))
                     .toString(),
                 QStringLiteral("名称=农业银行\n类型=银行存款\n开户行=农行城东支行\n账号=6228 0000 1111\n"
                                "期初余额=12.50\n建账日期=2009-07-01\n停用=0\n备注=\n结账余额\n"));
        QVERIFY_THROWS_EXCEPTION(vesk::Exception, accounts.Set类型(QStringLiteral("支票")));
        // The same name twice is refused by the database.
        QVERIFY_THROWS_EXCEPTION(vesk::Exception, accounts.AddData());
        QCOMPARE(db->Count(QStringLiteral("账户")), 3);
    }

private:
    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<T资金流水帐模块> m;
    qint64 bank = 0;
};

QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
