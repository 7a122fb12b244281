#include "data/Booksettings.h"
#include "journal/Moneylogdm.h"
#include "journal/Moneylogeditfrm.h"
#include "journal/Moneylogfam.h"
#include "journal/Monthclosefrm.h"
#include "journal/Openingbalancefrm.h"
#include "tests/journal/Journaltestdata.h"
#include "tests/testlib/Loggedin.h"
#include "ui/Accessrights.h"
#include "ui/Datebox.h"
#include "ui/Tamobase.h"
#include "vesk/Veskdatagrid.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>

using namespace Qt::StringLiterals;
using journaltest::addEntry;

namespace {

// A second connection to the same file, as another client or a hand-written
// statement would use.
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
    // The database's error text; "" when the statement went through.
    QString Exec(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        return q.exec(sql) ? QString() : q.lastError().text();
    }
    const QString name = u"other"_s;
};

} // namespace

class TestMonthClose : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<TRightsOverride> clerk;

    void closeThrough(const QDate& day) { SaveClosedThrough(db->Module()->ConnectionName(), day); }

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        clerk = testlib::LogInWithEveryRight();
    }

    void cleanup()
    {
        clerk.reset();
        db.reset();
    }

    void databaseRefusesClosedDays_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("refused");
        QTest::newRow("add on the closed day")
            << "INSERT INTO \"资金流水账\" (\"日期\") VALUES ('2009-03-31')" << true;
        QTest::newRow("add before it")
            << "INSERT INTO \"资金流水账\" (\"日期\") VALUES ('2008-01-01')" << true;
        QTest::newRow("add the day after")
            << "INSERT INTO \"资金流水账\" (\"日期\") VALUES ('2009-04-01')" << false;
        QTest::newRow("change a closed entry")
            << "UPDATE \"资金流水账\" SET \"备注\" = 'x' WHERE \"日期\" = '2009-03-15'" << true;
        QTest::newRow("move a closed entry out")
            << "UPDATE \"资金流水账\" SET \"日期\" = '2009-04-10' WHERE \"日期\" = '2009-03-15'" << true;
        QTest::newRow("move an open entry in")
            << "UPDATE \"资金流水账\" SET \"日期\" = '2009-03-31' WHERE \"日期\" = '2009-04-05'" << true;
        QTest::newRow("change an open entry")
            << "UPDATE \"资金流水账\" SET \"备注\" = 'x' WHERE \"日期\" = '2009-04-05'" << false;
        QTest::newRow("delete a closed entry")
            << "DELETE FROM \"资金流水账\" WHERE \"日期\" = '2009-03-15'" << true;
        QTest::newRow("delete an open entry")
            << "DELETE FROM \"资金流水账\" WHERE \"日期\" = '2009-04-05'" << false;
    }
    void databaseRefusesClosedDays()
    {
        QFETCH(QString, statement);
        QFETCH(bool, refused);
        addEntry(*db, u"2009-03-15"_s);
        addEntry(*db, u"2009-04-05"_s);
        closeThrough(QDate(2009, 3, 31));
        OtherClient other(db->Path());
        const QString error = other.Exec(statement);
        if (refused)
            QVERIFY2(error.contains(ClosedMonthMessage), qPrintable(error));
        else
            QCOMPARE(error, QString());
        // Reopened, the same statement goes through.
        if (refused) {
            closeThrough(QDate());
            QCOMPARE(other.Exec(statement), QString());
        }
    }

    // The entry dialog says it before sending anything: the database's own refusal
    // would come back as the save's error instead.
    // Nothing but the close moves the closed day or its nets; every other change of the
    // settings is kept in the log with its old and new values.
    void settingsChangedOnlyByTheirActions_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("logged"); // "" when refused
        const QString refused;
        QTest::newRow("reopen") << u"UPDATE \"帐套设置\" SET \"结账日期\" = NULL"_s << refused;
        QTest::newRow("close further") << u"UPDATE \"帐套设置\" SET \"结账日期\" = '2009-04-30'"_s << refused;
        QTest::newRow("falsify the nets") << u"UPDATE \"帐套设置\" SET \"结账余额\" = 999"_s << refused;
        QTest::newRow("both at once")
            << u"UPDATE \"帐套设置\" SET \"结账日期\" = '2009-04-30', \"结账余额\" = 10"_s << refused;
        QTest::newRow("delete the row") << u"DELETE FROM \"帐套设置\""_s << refused;
        QTest::newRow("opening balance")
            << u"UPDATE \"帐套设置\" SET \"期初余额\" = 5.5"_s << u"修改|期初余额=0.00\n|期初余额=5.50\n"_s;
        QTest::newRow("first day") << u"UPDATE \"帐套设置\" SET \"建账日期\" = '2009-01-01'"_s
                                   << u"修改|建账日期\n|建账日期=2009-01-01\n"_s;
        QTest::newRow("version") << u"UPDATE \"帐套设置\" SET \"版本\" = \"版本\" + 1"_s << u"修改|版本="_s;
        // Even a client that mimics the close gets the nets the entries add up to.
        QTest::newRow("mimicked close") << u"EXECUTE BLOCK AS DECLARE x INTEGER; BEGIN "
                                           "x = RDB$SET_CONTEXT('USER_TRANSACTION', 'VUZUR_CLOSE', '1'); "
                                           "UPDATE \"帐套设置\" SET \"结账余额\" = 999; END"_s
                                        << u"-"_s;
    }
    void settingsChangedOnlyByTheirActions()
    {
        QFETCH(QString, statement);
        QFETCH(QString, logged);
        addEntry(*db, u"2009-03-15"_s, 1, u"12.5"_s);
        addEntry(*db, u"2009-04-05"_s, 1, u"3"_s);
        closeThrough(QDate(2009, 3, 31));
        const auto settings = [this] {
            return db
                ->Scalar(
                    u"SELECT \"结账日期\" || '|' || CAST(\"结账余额\" AS VARCHAR(32)) FROM \"帐套设置\""_s)
                .toString();
        };
        QCOMPARE(settings(), u"2009-03-31|12.50"_s);
        const int logs = db->Count(u"操作日志"_s);
        const QString error = [&] {
            OtherClient other(db->Path());
            return other.Exec(statement);
        }();
        QCOMPARE(settings(), u"2009-03-31|12.50"_s);
        if (logged.isEmpty()) {
            QVERIFY2(error.contains(u"结账日期和结账余额只能由结账和反结账修改"_s), qPrintable(error));
            QCOMPARE(db->Count(u"操作日志"_s), logs);
            return;
        }
        QCOMPARE(error, QString());
        if (logged == u"-"_s)
            return;
        QCOMPARE(db->Count(u"操作日志"_s), logs + 1);
        const QString last =
            db->Scalar(u"SELECT \"操作\" || '|' || COALESCE(\"旧值\", '') || '|' || "
                       "COALESCE(\"新值\", '') FROM \"操作日志\" WHERE \"表名\" = '帐套设置' "
                       "ORDER BY \"索引\" DESC ROWS 1"_s)
                .toString();
        QVERIFY2(last.startsWith(logged), qPrintable(last));
    }

    void entryDialogRefusesFirst_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<QDate>("entered");
        QTest::addColumn<bool>("refused");
        QTest::newRow("add on the closed day") << 0 << QDate() << QDate(2009, 3, 31) << true;
        QTest::newRow("add the day after") << 0 << QDate() << QDate(2009, 4, 1) << false;
        QTest::newRow("move an open entry in") << 1 << QDate(2009, 4, 5) << QDate(2009, 3, 1) << true;
        QTest::newRow("change an open entry") << 1 << QDate(2009, 4, 5) << QDate(2009, 4, 6) << false;
    }
    void entryDialogRefusesFirst()
    {
        QFETCH(int, mode);
        QFETCH(QDate, stored);
        QFETCH(QDate, entered);
        QFETCH(bool, refused);
        if (stored.isValid())
            addEntry(*db, DateText(stored));
        closeThrough(QDate(2009, 3, 31));
        testlib::MessageRecorder messages;
        T资金流水帐模块 journal;
        journal.QueryBook(QDate(2009, 1, 1), QDate(2009, 12, 31));
        T资金流水账编辑窗口 dialog;
        dialog.SetModule(&journal);
        dialog.Prepare(TEditMode(mode));
        dialog.show();
        QVERIFY(dialog.btn确定->isEnabled());
        dialog.dtp日期->setDate(entered);
        dialog.SetPartner(u"1"_s, u"甲公司"_s);
        dialog.edt金额->setText(u"5"_s);
        dialog.btn确定->click();
        const int count = db->Count(u"资金流水账"_s);
        if (refused) {
            QCOMPARE(messages.Texts(), QStringList{ClosedMonthMessage});
            QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Error);
            QCOMPARE(count, stored.isValid() ? 1 : 0);
            if (stored.isValid())
                QCOMPARE(db->Scalar(u"SELECT \"日期\" FROM \"资金流水账\""_s).toDate(), stored);
        } else {
            QVERIFY(messages.Texts().isEmpty());
            QCOMPARE(messages.notices.size(), 1); // the save's confirmation
            QCOMPARE(db->Scalar(u"SELECT MAX(\"日期\") FROM \"资金流水账\""_s).toDate(), entered);
        }
    }

    // GIVEN an entry in a closed month WHEN it is opened THEN it shows read-only and
    // says why; nothing can be saved, by button, Enter or Ctrl+Enter.
    void aClosedEntryOpensReadOnly()
    {
        addEntry(*db, u"2009-03-15"_s, 1, u"7"_s);
        closeThrough(QDate(2009, 3, 31));
        testlib::MessageRecorder messages;
        T资金流水帐模块 journal;
        journal.QueryBook(QDate(2009, 1, 1), QDate(2009, 12, 31));
        T资金流水账编辑窗口 dialog;
        dialog.SetModule(&journal);
        dialog.Prepare(TEditMode::Modify);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(dialog.lbl只读->isVisible());
        QVERIFY2(dialog.lbl只读->text().contains(ClosedMonthMessage), qPrintable(dialog.lbl只读->text()));
        QCOMPARE(dialog.windowTitle(), u"查看资金流水账"_s);
        QCOMPARE(dialog.edt金额->text(), u"7.00"_s);
        QVERIFY(dialog.edt金额->isReadOnly() && dialog.edt往来单位->isReadOnly() &&
                dialog.dtp日期->isReadOnly());
        QVERIFY(!dialog.cbb收支类别->isEnabled());
        QVERIFY(!dialog.btn确定->isEnabled() && !dialog.btn保存并新增->isEnabled());
        QCOMPARE(dialog.btn取消->text(), u"关闭"_s);
        dialog.btn确定->click();
        QTest::keyClick(dialog.edt金额, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(messages.Texts().isEmpty());
        QVERIFY(messages.notices.isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // 关闭
        QVERIFY(!dialog.isVisible());
        QCOMPARE(db->Scalar(u"SELECT \"收入\" FROM \"资金流水账\""_s).toString(), u"7"_s);
    }

    // GIVEN entries before and after the closed day WHEN the journal lists them THEN
    // those of the closed months are greyed with a lock and say why; the others not.
    void closedRowsLookLocked()
    {
        addEntry(*db, u"2009-03-31"_s);
        addEntry(*db, u"2009-04-01"_s);
        closeThrough(QDate(2009, 3, 31));
        T资金流水账框架 frame;
        frame.show();
        frame.dtp日期->setDate(QDate(2009, 4, 1));
        frame.cbb查询->setCurrentIndex(2);
        const QAbstractItemModel* grid = frame.grd数据->model();
        QCOMPARE(grid->rowCount(), 2);
        const QColor normal = QApplication::palette().color(QPalette::Text);
        for (int row = 0; row < 2; ++row) {
            const bool closed = grid->index(row, 1).data().toString() == u"2009-03-31"_s;
            const QVariant ink = grid->index(row, 3).data(Qt::ForegroundRole);
            QCOMPARE(ink.isValid() && ink.value<QBrush>().color() != normal, closed);
            QCOMPARE(grid->index(row, 0).data(Qt::DecorationRole).isValid(), closed);
            QCOMPARE(grid->index(row, 5).data(Qt::ToolTipRole).toString(),
                     closed ? ClosedMonthMessage : QString());
        }
    }

    void deleteOfAClosedEntryIsRefusedFirst()
    {
        addEntry(*db, u"2009-03-31"_s);
        closeThrough(QDate(2009, 3, 31));
        testlib::MessageRecorder messages;
        messages.answers.enqueue(true);
        T资金流水账框架 frame;
        frame.Journal->QueryBook(QDate(2009, 3, 31), QDate(2009, 3, 31));
        frame.DeleteCurrent();
        QCOMPARE(messages.Texts(), QStringList{ClosedMonthMessage});
        // A refusal, not news: the warning sign.
        QCOMPARE(messages.messages.first().kind, vesk::MessageKind::Error);
        QCOMPARE(db->Count(u"资金流水账"_s), 1);
    }

    // GIVEN no month closed WHEN the first close picks March, then the next one runs
    // THEN it can only take April; reopening goes back a month at a time, to none.
    void closeForwardMonthByMonthAndReopen()
    {
        addEntry(*db, u"2009-03-02"_s);
        testlib::MessageRecorder messages;
        T结账窗口 dialog;
        QCOMPARE(dialog.lbl已结账至->text(), u"未结账"_s);
        QVERIFY(dialog.dtp结账月份->isEnabled());
        QVERIFY(!dialog.btn反结账->isEnabled());
        dialog.dtp结账月份->setDate(QDate(2009, 3, 20));
        messages.answers.enqueue(true);
        dialog.btn结账->click();
        QCOMPARE(ReadBookSettings(db->Module()->ConnectionName()).结账日期, QDate(2009, 3, 31));
        QCOMPARE(dialog.lbl已结账至->text(), u"已结账至 2009-03-31"_s);
        QVERIFY(!dialog.dtp结账月份->isEnabled());
        QCOMPARE(dialog.dtp结账月份->date(), QDate(2009, 4, 1));
        dialog.dtp结账月份->setDate(QDate(2009, 9, 1)); // a program's change cannot skip months
        messages.answers.enqueue(true);
        dialog.btn结账->click();
        QCOMPARE(ReadBookSettings(db->Module()->ConnectionName()).结账日期, QDate(2009, 4, 30));
        QCOMPARE(ClosedThroughText(), u"已结账至 2009-04-30"_s);

        messages.answers.enqueue(true);
        dialog.btn反结账->click();
        QCOMPARE(ReadBookSettings(db->Module()->ConnectionName()).结账日期, QDate(2009, 3, 31));
        messages.answers.enqueue(true);
        dialog.btn反结账->click();
        QCOMPARE(ReadBookSettings(db->Module()->ConnectionName()).结账日期, QDate());
        QCOMPARE(dialog.lbl已结账至->text(), u"未结账"_s);
    }

    void closeAndOpeningNeedAdminRight()
    {
        // Every right to the entries is not enough.
        const TRightsOverride rights([](TRight right) { return right != TRight::Admin; });
        testlib::MessageRecorder messages;
        T结账窗口 close;
        close.btn结账->click();
        T期初设置窗口 opening;
        opening.edt期初余额->setText(u"100"_s);
        opening.btn确定->click();
        QCOMPARE(messages.Texts(), QStringList(2, u"只有管理员才能进行此操作!"_s));
        const TBookSettings settings = ReadBookSettings(db->Module()->ConnectionName());
        QCOMPARE(settings.结账日期, QDate());
        QCOMPARE(settings.期初余额, u"0.00"_s);
    }

    void openingBalanceDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("negative, two decimals") << "-1234.56"
                                                << "保存期初设置完成!"
                                                << "-1234.56";
        QTest::newRow("whole") << "800"
                               << "保存期初设置完成!"
                               << "800.00";
        QTest::newRow("three decimals") << "1.005"
                                        << "期初余额请输入金额（最多两位小数）"
                                        << "0.00";
        QTest::newRow("not a number") << "abc"
                                      << "期初余额请输入金额（最多两位小数）"
                                      << "0.00";
        QTest::newRow("empty") << ""
                               << "期初余额请输入金额（最多两位小数）"
                               << "0.00";
    }
    void openingBalanceDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        testlib::MessageRecorder messages;
        T期初设置窗口 dialog;
        QCOMPARE(dialog.edt期初余额->text(), u"0.00"_s);
        dialog.dtp建账日期->setDate(QDate(2009, 1, 1));
        dialog.edt期初余额->setText(typed);
        dialog.btn确定->click();
        QCOMPARE(messages.Texts(), QStringList{message});
        // A refused amount warns; only the saved settings come as news.
        QCOMPARE(messages.messages.first().kind,
                 stored == u"0.00"_s ? vesk::MessageKind::Error : vesk::MessageKind::Info);
        const TBookSettings settings = ReadBookSettings(db->Module()->ConnectionName());
        QCOMPARE(settings.期初余额, stored);
        QCOMPARE(settings.建账日期, stored == u"0.00"_s ? QDate() : QDate(2009, 1, 1));
        if (stored != u"0.00"_s) {
            T期初设置窗口 again;
            QCOMPARE(again.edt期初余额->text(), stored);
            QCOMPARE(again.dtp建账日期->date(), QDate(2009, 1, 1));
        }
    }

    // The business's name and the prefixes are kept with the book, beside the opening
    // balance, and the next receipt number takes the new prefix.
    void receiptSettingsAreKept()
    {
        testlib::MessageRecorder messages;
        {
            T期初设置窗口 dialog;
            QCOMPARE(dialog.edt单位名称->text(), QString());
            QCOMPARE(dialog.edt收款编号前缀->text(), u"SK"_s);
            QCOMPARE(dialog.edt付款编号前缀->text(), u"FK"_s);
            dialog.edt期初余额->setText(u"50"_s);
            dialog.edt单位名称->setText(u"  杭州某某贸易有限公司 "_s);
            dialog.edt收款编号前缀->setText(u"收"_s);
            dialog.edt付款编号前缀->clear();
            dialog.btn确定->click();
        }
        QCOMPARE(messages.Texts(), QStringList{u"保存期初设置完成!"_s});
        const TBookSettings settings = ReadBookSettings(db->Module()->ConnectionName());
        QCOMPARE(settings.单位名称, u"杭州某某贸易有限公司"_s);
        QCOMPARE(settings.收款编号前缀, u"收"_s);
        QCOMPARE(settings.付款编号前缀, QString());
        QCOMPARE(settings.期初余额, u"50.00"_s);
        T资金流水帐模块 journal;
        QCOMPARE(journal.ProposedReceiptNumber(QDate(2009, 2, 1), 1), u"收2009-0001"_s);
        QCOMPARE(journal.ProposedReceiptNumber(QDate(2009, 2, 1), 0), u"2009-0001"_s);
        T期初设置窗口 again;
        QCOMPARE(again.edt单位名称->text(), u"杭州某某贸易有限公司"_s);
    }
};

VUZUR_TEST_MAIN(TestMonthClose)
#include "tst_monthclose.moc"
