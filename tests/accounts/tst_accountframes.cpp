#include "accounts/Accountbox.h"
#include "accounts/Accountdm.h"
#include "accounts/Accountfam.h"
#include "accounts/Fundsreportfam.h"
#include "accounts/Transferfrm.h"
#include "data/Booksettings.h"
#include "journal/Moneylogeditfrm.h"
#include "journal/Moneylogfam.h"
#include "journal/Totalsbar.h"
#include "tests/journal/Journaltestdata.h"
#include "tests/testlib/Loggedin.h"
#include "tests/testlib/Pdfreader.h"
#include "ui/Accessrights.h"
#include "ui/Datebox.h"
#include "vesk/Veskdatagrid.h"

#include <QAbstractItemModelTester>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;
using journaltest::addEntry;

class TestAccountFrames : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<TRightsOverride> clerk;
    qint64 bank = 0;

    QStringList column(QAbstractItemModel* model, const QString& title) const
    {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == title)
                return testlib::ColumnTexts(model, c);
        return {QStringLiteral("no column ") + title};
    }

    // A journal frame listing May 2009 of one account (or every one).
    std::unique_ptr<T资金流水账框架> journalOf(qint64 account)
    {
        auto frame = std::make_unique<T资金流水账框架>();
        frame->resize(1200, 500);
        frame->show();
        frame->dtp日期->setDate(QDate(2009, 5, 15));
        frame->cbb查询->setCurrentIndex(1);
        frame->cbb账户->SetAccount(account);
        frame->cbb查询Change();
        return frame;
    }

    // Fills the open transfer dialog and confirms it.
    static void fillTransfer(const QString& amount, qint64 to)
    {
        testlib::OnNextModal([amount, to](QWidget* modal) {
            auto* dialog = qobject_cast<T内部转账窗口*>(modal);
            QVERIFY(dialog);
            dialog->dtp日期->setDate(QDate(2009, 5, 4));
            dialog->cbb转入账户->SetAccount(to);
            dialog->edt金额->setText(amount);
            dialog->edt摘要->setText(u"存现"_s);
            dialog->btn确定->click();
        });
    }

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        clerk = testlib::LogInWithEveryRight();
        SaveOpeningBalance(db->Module()->ConnectionName(), QDate(2009, 1, 1), u"100"_s);
        db->Exec(u"INSERT INTO \"账户\" (\"名称\", \"类型\", \"期初余额\", \"建账日期\") VALUES "
                 "('工商银行', '银行存款', 1000, '2009-01-01')"_s);
        bank = db->Scalar(u"SELECT MAX(\"索引\") FROM \"账户\""_s).toLongLong();
        addEntry(*db, u"2009-05-02"_s, 1, u"50"_s);
        const qint64 key = addEntry(*db, u"2009-05-03"_s, 0, u"200"_s);
        db->Exec(u"UPDATE \"资金流水账\" SET \"账户索引\" = %1 WHERE \"索引\" = %2"_s.arg(bank).arg(key));
    }
    void cleanup()
    {
        clerk.reset();
        db.reset();
    }

    // One account: its own balance and totals, no 账户 column; every account: the
    // total funds, each row with its account.
    void theJournalOfOneAccountOrOfAll_data()
    {
        QTest::addColumn<int>("which"); // 0 every account, 1 现金, 2 the bank
        QTest::addColumn<QStringList>("balances");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<bool>("accountShown");
        QTest::newRow("every account")
            << 0 << QStringList{u"1,150.00"_s, u"950.00"_s}
            << u"期初：1,100.00  本期收入：50.00  本期支出：200.00  期末：950.00  笔数：2"_s << true;
        QTest::newRow("cash") << 1 << QStringList{u"150.00"_s}
                              << u"期初：100.00  本期收入：50.00  本期支出：0.00  期末：150.00  笔数：1"_s
                              << false;
        QTest::newRow("bank") << 2 << QStringList{u"800.00"_s}
                              << u"期初：1,000.00  本期收入：0.00  本期支出：200.00  期末：800.00  笔数：1"_s
                              << false;
    }
    void theJournalOfOneAccountOrOfAll()
    {
        QFETCH(int, which);
        QFETCH(QStringList, balances);
        QFETCH(QString, totals);
        QFETCH(bool, accountShown);
        const auto frame = journalOf(which == 0 ? AllAccounts : which == 1 ? CashAccount : bank);
        QAbstractItemModelTester tester(frame->grd数据->model());
        QCOMPARE(column(frame->grd数据->model(), u"余额"_s), balances);
        QTRY_COMPARE(frame->pnl合计->Text(), totals);
        const int accountColumn = frame->grd数据->model()->columnCount() - 1;
        QCOMPARE(!frame->grd数据->isColumnHidden(accountColumn), accountShown);
        if (accountShown)
            QCOMPARE(column(frame->grd数据->model(), u"账户"_s), (QStringList{u"现金"_s, u"工商银行"_s}));
        QCOMPARE(frame->PrintTitle(), u"资金流水账（%1）"_s.arg(frame->AccountName()));
    }

    // GIVEN the bank's journal WHEN a transfer is made from its tool bar THEN the bank's
    // list shows its half as 转账, the new balance, and the cash account the other half.
    void aTransferFromTheToolBar()
    {
        testlib::MessageRecorder messages;
        const auto frame = journalOf(bank);
        fillTransfer(u"30"_s, CashAccount);
        QVERIFY(frame->btn内部转账->isEnabled() && frame->btn内部转账->isVisible());
        frame->btn内部转账->click();
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.Last()));
        QCOMPARE(db->Count(u"资金流水账"_s), 4);
        QCOMPARE(column(frame->grd数据->model(), u"类型"_s), (QStringList{QString(), u"转账"_s}));
        QCOMPARE(column(frame->grd数据->model(), u"余额"_s), (QStringList{u"800.00"_s, u"770.00"_s}));
        QCOMPARE(
            db->Scalar(
                  u"SELECT CAST(SUM(\"收入\") AS VARCHAR(20)) FROM \"资金流水账\" WHERE \"账户索引\" = 1 "
                  "AND \"转账号\" IS NOT NULL"_s)
                .toString(),
            u"30.00"_s);
    }

    // A transfer's half opens as the transfer; a change moves both halves, a delete
    // takes both.
    void aHalfIsChangedAndDeletedAsTheTransfer()
    {
        testlib::MessageRecorder messages;
        T转账 t;
        t.日期 = QDate(2009, 5, 4);
        t.转出账户 = CashAccount;
        t.转入账户 = bank;
        t.金额 = u"30"_s;
        T账户模块::SaveTransfer(t);
        const auto frame = journalOf(CashAccount);
        frame->Journal->ds数据->SetRecNo(2);
        QCOMPARE(frame->Journal->Get转账号(), t.转账号);
        testlib::OnNextModal([](QWidget* modal) {
            auto* dialog = qobject_cast<T内部转账窗口*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->edt金额->text(), u"30.00"_s);
            QCOMPARE(dialog->cbb转入账户->currentText(), u"工商银行"_s);
            dialog->edt金额->setText(u"45"_s);
            dialog->btn确定->click();
        });
        frame->btn修改->click();
        QCOMPARE(column(frame->grd数据->model(), u"余额"_s), (QStringList{u"150.00"_s, u"105.00"_s}));
        QCOMPARE(
            db->Scalar(
                  u"SELECT COUNT(*) FROM \"资金流水账\" WHERE \"转账号\" = %1 AND \"收入\" + \"支出\" = 45"_s
                      .arg(t.转账号))
                .toInt(),
            2);
        frame->Journal->ds数据->SetRecNo(2);
        messages.answers.enqueue(true);
        frame->btn删除->click();
        QCOMPARE(db->Count(u"资金流水账"_s), 2);
        QCOMPARE(column(frame->grd数据->model(), u"余额"_s), (QStringList{u"150.00"_s}));
    }

    // The entry dialog: 账户 after 日期, the last used one chosen next time; the entry
    // lands in it.
    void anEntryGoesToTheChosenAccount()
    {
        testlib::MessageRecorder messages;
        const auto frame = journalOf(AllAccounts);
        for (int round = 0; round < 2; ++round) {
            testlib::OnNextModal([this, round](QWidget* modal) {
                auto* dialog = qobject_cast<T资金流水账编辑窗口*>(modal);
                QVERIFY(dialog);
                if (round == 0) {
                    QCOMPARE(dialog->cbb账户->Account(), CashAccount);
                    dialog->cbb账户->SetAccount(bank);
                } else {
                    QCOMPARE(dialog->cbb账户->Account(), bank);
                }
                dialog->dtp日期->setDate(QDate(2009, 5, 20));
                dialog->SetPartner(u"1"_s, u"甲公司"_s);
                dialog->edt金额->setText(u"7"_s);
                dialog->btn确定->click();
            });
            frame->btn添加->click();
        }
        QCOMPARE(
            db->Scalar(u"SELECT COUNT(*) FROM \"资金流水账\" WHERE \"账户索引\" = %1"_s.arg(bank)).toInt(),
            3);
    }

    // The report opens on today; printed to PDF it says the days and every figure.
    void theReportOpensOnTodayAndPrints()
    {
        T资金日报表框架 frame;
        frame.resize(900, 500);
        frame.show();
        QCOMPARE(frame.dtp从->date(), QDate::currentDate());
        QCOMPARE(frame.dtp至->date(), QDate::currentDate());
        QCOMPARE(testlib::ColumnTexts(frame.grd数据->model(), 0),
                 (QStringList{u"现金"_s, u"小计"_s, u"工商银行"_s, u"小计"_s, u"合计"_s}));
        frame.dtp从->setDate(QDate(2009, 5, 1));
        frame.dtp至->setDate(QDate(2009, 5, 31));
        QCOMPARE(testlib::ColumnTexts(frame.grd数据->model(), 5).last(), u"950.00"_s);
        QTemporaryDir dir;
        testlib::SaveNameAnswer answer(dir.filePath(u"日报"_s));
        testlib::LaunchRecorder launches;
        testlib::MessageRecorder messages;
        frame.btn导出PDF->click();
        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.Last()));
        const QString text = testlib::PdfText(dir.filePath(u"日报.pdf"_s));
        QVERIFY2(text.contains(u"资金日报表"_s), qPrintable(text));
        for (const QString& figure :
             {u"1,100.00"_s, u"1,000.00"_s, u"200.00"_s, u"950.00"_s, u"800.00"_s, u"150.00"_s})
            QVERIFY2(text.contains(figure) || text.contains(QString(figure).remove(QLatin1Char(','))),
                     qPrintable(figure));
    }

    // The account list: a delete of an account with entries is refused with a reason.
    void anAccountWithEntriesIsNotDeleted()
    {
        testlib::MessageRecorder messages;
        T账户设置框架 frame;
        frame.show();
        QCOMPARE(testlib::ColumnTexts(frame.grd数据->model(), 1), (QStringList{u"现金"_s, u"工商银行"_s}));
        frame.Accounts->ds数据->SetRecNo(2);
        frame.btn删除->click();
        QCOMPARE(messages.Last(), u"该账户已有帐目，不能删除。\n不再使用的账户请停用。"_s);
        QCOMPARE(db->Count(u"账户"_s), 2);
    }
};

QTEST_MAIN(TestAccountFrames)
#include "tst_accountframes.moc"
