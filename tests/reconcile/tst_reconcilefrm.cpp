// The 银行对账 window and the adjustment statement as a cashier uses them: a bank's GBK
// statement through the column dialog, twice; matching by the buttons; the statement
// printed to PDF and exported, both read back by independent readers.
#include "accounts/Accountbox.h"
#include "import/Importmapfrm.h"
#include "journal/Moneylogeditfrm.h"
#include "reconcile/Adjustmentfrm.h"
#include "reconcile/Reconcilefrm.h"
#include "tests/export/Xlsxreader.h"
#include "tests/import/Importexpect.h"
#include "tests/journal/Journaltestdata.h"
#include "tests/testlib/Pdfreader.h"
#include "ui/Datebox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

qint64 addBank(const testlib::TestDatabase& db)
{
    db.Exec(
        u"INSERT INTO \"账户\" (\"名称\", \"类型\", \"期初余额\", \"建账日期\") VALUES ('工行', '银行存款', 0, '2026-01-01')"_s);
    return db.Scalar(u"SELECT MAX(\"索引\") FROM \"账户\""_s).toLongLong();
}

qint64 addEntryTo(const testlib::TestDatabase& db, qint64 account, const QString& date, int category,
                  const QString& amount)
{
    const qint64 key = journaltest::addEntry(db, date, category, amount);
    db.Exec(u"UPDATE \"资金流水账\" SET \"账户索引\" = %1 WHERE \"索引\" = %2"_s.arg(account).arg(key));
    return key;
}

void addPartner(const testlib::TestDatabase& db, const QString& name)
{
    db.Exec(u"INSERT INTO \"往来单位\" (\"单位名称\") VALUES ('%1')"_s.arg(name));
}

// With VUZUR_SHOTS naming a folder, the windows are saved there as the README shows them.
void shoot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("VUZUR_SHOTS");
    if (folder.isEmpty())
        return;
    widget->show();
    QCoreApplication::processEvents();
    widget->grab().save(folder + u"/"_s + name + u".png"_s);
}

void openDecember(T银行对账窗口& window)
{
    window.dtp从->setDate(QDate(2026, 12, 1));
    window.dtp至->setDate(QDate(2026, 12, 31));
    window.Query();
}

// Imports the file, accepting the column dialog as it comes up; notes its 摘要 choice.
QString importAccepting(T银行对账窗口& window, const QString& path)
{
    QString memo;
    testlib::OnNextModal([&](QWidget* modal) {
        auto* columns = qobject_cast<T导入列设置窗口*>(modal);
        if (!columns) {
            modal->close();
            return;
        }
        memo = columns->cbb字段[u"摘要"_s]->currentText();
        shoot(columns, u"mapping-gbk"_s);
        columns->btn确定->click();
    });
    window.ImportFile(path);
    return memo;
}

} // namespace

class TestReconcileFrames : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;

private slots:
    void init() { db = std::make_unique<testlib::TestDatabase>(); }
    void cleanup() { db.reset(); }

    void gbkStatementTwiceStoresItsLinesOnce()
    {
        addBank(*db);
        testlib::MessageRecorder messages;
        T银行对账窗口 window;
        window.show();
        openDecember(window);
        importAccepting(window, ImportFixture(u"statement-gbk.csv"_s));
        QCOMPARE(messages.messages.size(), 1);
        // Three lines under three title rows; the total and the note are skipped, said why.
        QVERIFY2(messages.Last().startsWith(u"对账单导入完成：新增 3 行，已有 0 行，跳过 2 行。"_s),
                 qPrintable(messages.Last()));
        QVERIFY2(messages.Last().contains(u"第8行"_s) && messages.Last().contains(u"第9行"_s),
                 qPrintable(messages.Last()));
        QCOMPARE(window.grd对账单->model()->rowCount(), 3);
        QCOMPARE(window.grd对账单->model()->index(1, 1).data().toString(), u"-300.00"_s);
        importAccepting(window, ImportFixture(u"statement-gbk.csv"_s));
        QVERIFY2(messages.Last().startsWith(u"对账单导入完成：新增 0 行，已有 3 行，跳过 2 行。"_s),
                 qPrintable(messages.Last()));
        QCOMPARE(db->Count(u"对账单"_s), 3);
    }

    // A correction in the column dialog is what the next file of that account starts with.
    void correctedMappingIsRememberedForTheAccount()
    {
        addBank(*db);
        testlib::MessageRecorder messages;
        T银行对账窗口 window;
        openDecember(window);
        testlib::OnNextModal([&](QWidget* modal) {
            auto* columns = qobject_cast<T导入列设置窗口*>(modal);
            QVERIFY(columns);
            QComboBox* memo = columns->cbb字段[u"摘要"_s];
            memo->setCurrentIndex(memo->findData(5)); // 对方户名's column as the memo
            emit memo->activated(memo->currentIndex());
            columns->btn确定->click();
        });
        window.ImportFile(ImportFixture(u"statement-gbk.csv"_s));
        const QString second = importAccepting(window, ImportFixture(u"statement-gbk.csv"_s));
        QCOMPARE(second, u"第6列：对方户名"_s);
        QCOMPARE(db->Scalar(u"SELECT \"摘要\" FROM \"对账单\" WHERE \"流水号\" = 'SN0002'"_s).toString(),
                 u"国家电网"_s);
    }

    void buttonsMatchAndUnmatch()
    {
        const qint64 bank = addBank(*db);
        addEntryTo(*db, bank, u"2026-12-01"_s, 1, u"1234.5"_s);
        addEntryTo(*db, bank, u"2026-12-02"_s, 0, u"200"_s);
        addEntryTo(*db, bank, u"2026-12-02"_s, 0, u"100"_s);
        addPartner(*db, u"工行"_s); // the bank itself, the partner of its fees
        testlib::MessageRecorder messages;
        T银行对账窗口 window;
        window.show();
        openDecember(window);
        importAccepting(window, ImportFixture(u"statement-gbk.csv"_s));
        window.btn自动对账->click();
        QCOMPARE(messages.Last(), u"自动对账完成，对上 1 笔。"_s);
        // The 300 of electricity was paid in two entries: matched together by hand.
        window.grd对账单->setCurrentIndex(window.grd对账单->model()->index(1, 0));
        QItemSelectionModel* entries = window.grd帐目->selectionModel();
        entries->select(window.grd帐目->model()->index(1, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        entries->select(window.grd帐目->model()->index(2, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window.btn对账->click();
        QCOMPARE(db->Count(u"对账记录"_s), 3);
        QCOMPARE(testlib::ColumnTexts(window.grd帐目->model(), 5),
                 (QStringList{u"已对账 2026-12-01"_s, u"已对账 2026-12-02"_s, u"已对账 2026-12-02"_s}));
        // The fee of 5 is in no entry: one click opens the entry filled in from it, and
        // saved it is matched.
        window.grd对账单->setCurrentIndex(window.grd对账单->model()->index(2, 0));
        QString filled;
        testlib::OnNextModal([&](QWidget* modal) {
            auto* entry = qobject_cast<T资金流水账编辑窗口*>(modal);
            QVERIFY(entry);
            filled = QStringList{entry->windowTitle(),
                                 entry->dtp日期->text(),
                                 entry->cbb收支类别->currentText(),
                                 entry->edt金额->text(),
                                 entry->cbb款项用途->currentText(),
                                 entry->edt收据编号->text(),
                                 entry->edt备注->text(),
                                 entry->cbb账户->currentText()}
                         .join(u'|');
            QVERIFY(!entry->cbb账户->isEnabled());
            QVERIFY(!entry->btn保存并新增->isVisible() && !entry->btn内部转账->isVisible());
            shoot(entry, u"entry-from-line"_s);
            entry->btn确定->click();
            if (entry->isVisible())
                entry->reject(); // refused: the counts below say so
        });
        window.btn生成帐目->click();
        QCOMPARE(filled, u"由对账单生成帐目|2026-12-02|支出|5.00|手续费|SN0003|由对账单生成|工行"_s);
        QCOMPARE(window.grd帐目->model()->rowCount(), 4);
        QCOMPARE(db->Count(u"对账记录"_s), 4);
        window.resize(1180, 560);
        shoot(&window, u"reconcile-window"_s);
        window.grd对账单->setCurrentIndex(window.grd对账单->model()->index(1, 0));
        window.btn取消对账->click();
        QCOMPARE(db->Count(u"对账记录"_s), 2);
        QCOMPARE(window.grd对账单->model()->index(1, 5).data().toString(), QString());
    }

    // The cashier may change what the line suggests: cancelled nothing is stored; saved
    // with another amount the entry stays, unmatched, and the window says why.
    void entryFromALineAsTheCashierLeavesIt_data()
    {
        QTest::addColumn<QString>("amount"); // typed over the suggestion; empty: cancelled
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("matches");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << QString() << 0 << 0 << QString();
        QTest::newRow("saved as suggested") << u"5.00"_s << 1 << 1 << QString();
        QTest::newRow("another amount")
            << u"6"_s << 1 << 0
            << u"帐目已保存，但没有与对账单行对账：金额不符：对账单 -5.00，所选帐目合计 -6.00"_s;
    }

    void entryFromALineAsTheCashierLeavesIt()
    {
        QFETCH(QString, amount);
        QFETCH(int, entries);
        QFETCH(int, matches);
        QFETCH(QString, message);
        addBank(*db);
        addPartner(*db, u"工行"_s);
        testlib::MessageRecorder messages;
        T银行对账窗口 window;
        openDecember(window);
        importAccepting(window, ImportFixture(u"statement-gbk.csv"_s));
        messages.Clear();
        window.grd对账单->setCurrentIndex(window.grd对账单->model()->index(2, 0));
        testlib::OnNextModal([&](QWidget* modal) {
            auto* entry = qobject_cast<T资金流水账编辑窗口*>(modal);
            QVERIFY(entry);
            if (amount.isEmpty()) {
                entry->btn取消->click();
                return;
            }
            entry->edt金额->setText(amount);
            entry->btn确定->click();
            if (entry->isVisible())
                entry->reject();
        });
        window.btn生成帐目->click();
        QCOMPARE(db->Count(u"资金流水账"_s), entries);
        QCOMPARE(db->Count(u"对账记录"_s), matches);
        QCOMPARE(window.grd帐目->model()->rowCount(), entries);
        QCOMPARE(messages.Texts().filter(u"帐目已保存"_s).join(u'|'), message);
    }

    void adjustmentStatementPrintsAndExports()
    {
        const qint64 bank = addBank(*db);
        addEntryTo(*db, bank, u"2026-12-01"_s, 1, u"1234.5"_s);
        addEntryTo(*db, bank, u"2026-12-30"_s, 1, u"800"_s); // not yet at the bank
        // The statement's opening balance of 10000 is not in the books: an opening amount.
        addEntryTo(*db, bank, u"2026-11-30"_s, 1, u"10000"_s);
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        T银行对账窗口 window;
        openDecember(window);
        importAccepting(window, ImportFixture(u"statement-gbk.csv"_s));
        window.btn自动对账->click();
        const TAdjustmentAt at = reconcile::AdjustmentAt(bank, QDate(2026, 12, 31));
        // Books 12034.50 − bank's 305.00 not in the books = 11729.50;
        // bank 10929.50 + 800 the bank lacks = 11729.50.
        T余额调节表窗口 form(u"工行"_s, QDate(2026, 12, 31), at);
        QCOMPARE(form.Conclusion(), u"两边调节后余额相符：11729.50。"_s);
        shoot(&form, u"adjustment"_s);
        QTemporaryDir dir;
        {
            testlib::SaveNameAnswer answer(dir.filePath(u"调节表.pdf"_s));
            form.btnPDF->click();
        }
        const QString text = testlib::PdfText(dir.filePath(u"调节表.pdf"_s));
        for (const QString& part :
             {u"银行存款余额调节表"_s, u"企业银行存款日记账余额"_s, u"12034.50"_s, u"银行已付企业未付"_s,
              u"305.00"_s, u"10929.50"_s, u"800.00"_s, u"两边调节后余额相符"_s})
            QVERIFY2(text.contains(part), qPrintable(part + u" not in:\n"_s + text));
        {
            testlib::SaveNameAnswer answer(dir.filePath(u"调节表.xlsx"_s));
            form.btn导出->click();
        }
        QVERIFY2(messages.messages.size() <= 2, qPrintable(messages.Texts().join(u'|')));
        const testlib::XlsxContent book = testlib::ReadXlsx(dir.filePath(u"调节表.xlsx"_s));
        QVERIFY2(book.ok, qPrintable(book.error));
        QCOMPARE(book.Shown(1, 1), u"银行存款余额调节表"_s);
        QCOMPARE(book.Shown(1, 4), u"企业银行存款日记账余额"_s);
        QCOMPARE(book.Shown(2, 4), u"12,034.50"_s); // amounts grouped, as every workbook shows them
        QCOMPARE(book.Shown(3, 4), u"银行对账单余额"_s);
        QCOMPARE(book.Shown(4, 4), u"10,929.50"_s);
    }

    void disagreeingSidesAreSaidPlainly()
    {
        TAdjustmentAt at;
        at.hasBankBalance = true;
        at.parts.bookBalance = 10000;
        at.parts.bankBalance = 9000;
        T余额调节表窗口 form(u"工行"_s, QDate(2026, 12, 31), at);
        QCOMPARE(form.Conclusion(),
                 u"两边调节后余额不符：企业 100.00，银行 90.00，相差 10.00。请检查未达账项和对账。"_s);
    }
};

VUZUR_TEST_MAIN(TestReconcileFrames)
#include "tst_reconcilefrm.moc"
