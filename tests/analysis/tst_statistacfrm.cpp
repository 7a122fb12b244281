#include "accounts/Accountbox.h"
#include "analysis/Basestatistacfam.h"
#include "analysis/Statistacfrm.h"
#include "analysis/Yearreportfam.h"
#include "journal/Moneylogdm.h"
#include "tests/analysis/Analysistestdata.h"
#include "tests/testlib/Testlib.h"

#include <QDateEdit>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

using analysistest::addEntry;

namespace {

// name → amount text of each line, in the list's order.
QStringList shown(const T基本统计框架* frame)
{
    QStringList list;
    for (int r = 0; r < frame->lvModel->LineCount(); ++r)
        list << frame->lvModel->Text(r, 1) + QLatin1Char('=') + frame->lvModel->Text(r, 2);
    return list;
}

void count(T基本统计框架* frame, const QDate& from, const QDate& to)
{
    frame->dtp开始日期->setDate(from);
    frame->dtp结束日期->setDate(to);
    QTest::mouseClick(frame->btn统计, Qt::LeftButton);
}

} // namespace

class TestStatistacfrm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tenPagesOnOneJournal();
    void eachPageGroupsItsColumnAndCategory_data();
    void eachPageGroupsItsColumnAndCategory();
    void everyPageCountsTheChosenAccount();
    void purposeAndPartnerPagesReadTheMonthlySums_data();
    void purposeAndPartnerPagesReadTheMonthlySums();
    void pagesShareOneRange();
    void pageShownAgainCountsTheSharedRange();
    void opensWholeOnTheScreen();
    void opensOnThisMonthCounted();

private:
    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<testlib::MessageRecorder> messages;
    std::unique_ptr<T统计窗口> window;
};

void TestStatistacfrm::init()
{
    db = std::make_unique<testlib::TestDatabase>();
    messages = std::make_unique<testlib::MessageRecorder>();
    window = std::make_unique<T统计窗口>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // Income: 工资 from 甲 and 乙, 利息 from 乙; expense: 房租 to 丙, 工资 to 甲.
    addEntry(*db, QStringLiteral("2009-05-01"), 1, QStringLiteral("100"), QStringLiteral("工资"),
             QStringLiteral("甲"));
    addEntry(*db, QStringLiteral("2009-05-02"), 1, QStringLiteral("40"), QStringLiteral("工资"),
             QStringLiteral("乙"));
    addEntry(*db, QStringLiteral("2009-05-03"), 1, QStringLiteral("70"), QStringLiteral("利息"),
             QStringLiteral("乙"));
    addEntry(*db, QStringLiteral("2009-05-04"), 0, QStringLiteral("300"), QStringLiteral("房租"),
             QStringLiteral("丙"));
    addEntry(*db, QStringLiteral("2009-05-05"), 0, QStringLiteral("20"), QStringLiteral("工资"),
             QStringLiteral("甲"));
    addEntry(*db, QStringLiteral("2009-06-01"), 1, QStringLiteral("999"), QStringLiteral("工资"),
             QStringLiteral("甲"));
    // Handler, kind and voucher of each: one handler with a trailing blank, one none.
    const char* const others[][4] = {
        {"2009-05-01", "'王芳'", "'现金'", "'发票'"}, {"2009-05-02", "NULL", "'支票'", "'收据'"},
        {"2009-05-03", "'王芳 '", "'现金'", "NULL"},  {"2009-05-04", "'李四'", "'转帐'", "'发票'"},
        {"2009-05-05", "'王芳'", "'现金'", "'发票'"}, {"2009-06-01", "'王芳'", "'现金'", "'发票'"}};
    for (const auto& o : others)
        db->Exec(
            QStringLiteral("UPDATE \"资金流水账\" SET \"经手人\" = %2, \"款项类别\" = %3, \"收据凭证\" = %4 "
                           "WHERE \"日期\" = '%1'")
                .arg(QString::fromUtf8(o[0]), QString::fromUtf8(o[1]), QString::fromUtf8(o[2]),
                     QString::fromUtf8(o[3])));
}

void TestStatistacfrm::cleanup()
{
    window.reset();
    messages.reset();
    db.reset();
}

void TestStatistacfrm::tenPagesOnOneJournal()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("统计中心"));
    QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(window->pgc1->count(), 11);
    QCOMPARE(window->pgc1->tabText(10), QStringLiteral("年度汇总"));
    QCOMPARE(window->pgc1->widget(10), window->ts年度汇总);
    QCOMPARE(window->年度汇总框架->parentWidget(), window->ts年度汇总);
    QCOMPARE(window->pgc1->currentIndex(), 0);
    const QStringList captions{QStringLiteral("按用途统计收入"),     QStringLiteral("按用途统计支出"),
                               QStringLiteral("按往来单位统计收入"), QStringLiteral("按往来单位统计支出"),
                               QStringLiteral("按经手人统计收入"),   QStringLiteral("按经手人统计支出"),
                               QStringLiteral("按款项类别统计收入"), QStringLiteral("按款项类别统计支出"),
                               QStringLiteral("按收据凭证统计收入"), QStringLiteral("按收据凭证统计支出")};
    const QList<QWidget*> pages{window->ts1, window->ts2, window->ts3, window->ts4, window->ts5,
                                window->ts6, window->ts7, window->ts8, window->ts9, window->ts10};
    const QList<T基本统计框架*> frames{window->用途统计收入框架,   window->用途统计支出框架,
                                       window->客户统计收入框架,   window->客户统计支出框架,
                                       window->经手人统计收入框架, window->经手人统计支出框架,
                                       window->类别统计收入框架,   window->类别统计支出框架,
                                       window->凭证统计收入框架,   window->凭证统计支出框架};
    QCOMPARE(window->Frames(), frames);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(window->pgc1->tabText(i), captions[i]);
        QCOMPARE(window->pgc1->widget(i), pages[i]);
        QCOMPARE(frames[i]->parentWidget(), pages[i]);
        QCOMPARE(frames[i]->ds数据, window->Journal->ds数据);
        QVERIFY(frames[i]->OnQuery);
    }
    QCOMPARE(window->Journal->parent(), window.get());
    QCOMPARE(window->findChild<T基本统计框架*>(QStringLiteral("客户统计支出框架")), window->客户统计支出框架);
}

void TestStatistacfrm::eachPageGroupsItsColumnAndCategory_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("purpose, income") << 0 << QStringLiteral("款项用途") << QStringLiteral("收入")
                                     << QStringList{QStringLiteral("工资=140"), QStringLiteral("利息=70")};
    QTest::newRow("purpose, expense") << 1 << QStringLiteral("款项用途") << QStringLiteral("支出")
                                      << QStringList{QStringLiteral("房租=300"), QStringLiteral("工资=20")};
    QTest::newRow("partner, income") << 2 << QStringLiteral("往来单位") << QStringLiteral("收入")
                                     << QStringList{QStringLiteral("乙=110"), QStringLiteral("甲=100")};
    QTest::newRow("partner, expense") << 3 << QStringLiteral("往来单位") << QStringLiteral("支出")
                                      << QStringList{QStringLiteral("丙=300"), QStringLiteral("甲=20")};
    // No handler is a line of its own; a trailing blank makes another name.
    QTest::newRow("handler, income") << 4 << QStringLiteral("经手人") << QStringLiteral("收入")
                                     << QStringList{QStringLiteral("王芳=100"), QStringLiteral("王芳 =70"),
                                                    QStringLiteral("=40")};
    QTest::newRow("handler, expense") << 5 << QStringLiteral("经手人") << QStringLiteral("支出")
                                      << QStringList{QStringLiteral("李四=300"), QStringLiteral("王芳=20")};
    QTest::newRow("kind, income") << 6 << QStringLiteral("款项类别") << QStringLiteral("收入")
                                  << QStringList{QStringLiteral("现金=170"), QStringLiteral("支票=40")};
    QTest::newRow("kind, expense") << 7 << QStringLiteral("款项类别") << QStringLiteral("支出")
                                   << QStringList{QStringLiteral("转帐=300"), QStringLiteral("现金=20")};
    QTest::newRow("voucher, income") << 8 << QStringLiteral("收据凭证") << QStringLiteral("收入")
                                     << QStringList{QStringLiteral("发票=100"), QStringLiteral("=70"),
                                                    QStringLiteral("收据=40")};
    QTest::newRow("voucher, expense") << 9 << QStringLiteral("收据凭证") << QStringLiteral("支出")
                                      << QStringList{QStringLiteral("发票=320")};
}

void TestStatistacfrm::eachPageGroupsItsColumnAndCategory()
{
    QFETCH(int, page);
    QFETCH(QString, group);
    QFETCH(QString, amount);
    QFETCH(QStringList, lines);

    window->pgc1->setCurrentIndex(page);
    auto* frame = window->pgc1->widget(page)->findChild<T基本统计框架*>();
    QVERIFY(frame);
    QCOMPARE(frame->GroupField, group);
    QCOMPARE(frame->AmountField, amount);
    count(frame, QDate(2009, 5, 1), QDate(2009, 5, 31));
    QCOMPARE(shown(frame), lines);
    QVERIFY(messages->messages.isEmpty());
}

// GIVEN entries of May in a second account too WHEN the bank account is chosen THEN
// each of the ten pages counts that account's entries alone, and 全部账户 both.
void TestStatistacfrm::everyPageCountsTheChosenAccount()
{
    db->Exec(QStringLiteral(
        "INSERT INTO \"账户\" (\"名称\", \"类型\", \"期初余额\") VALUES ('银行', '银行存款', 0)"));
    const qint64 bank = db->Scalar(QStringLiteral("SELECT MAX(\"索引\") FROM \"账户\"")).toLongLong();
    addEntry(*db, QStringLiteral("2009-05-10"), 1, QStringLiteral("8"), QStringLiteral("汇款"),
             QStringLiteral("戊"));
    addEntry(*db, QStringLiteral("2009-05-11"), 0, QStringLiteral("6"), QStringLiteral("手续费"),
             QStringLiteral("戊"));
    db->Exec(
        QStringLiteral("UPDATE \"资金流水账\" SET \"账户索引\" = %1, \"经手人\" = '赵六', \"款项类别\" = "
                       "'网银', \"收据凭证\" = '回单' WHERE \"往来单位\" = '戊'")
            .arg(bank));
    window->cbb账户->Reload(true, true);
    const QList<T基本统计框架*> frames = window->Frames();
    const QStringList income{QStringLiteral("汇款=8"), QStringLiteral("戊=8"), QStringLiteral("赵六=8"),
                             QStringLiteral("网银=8"), QStringLiteral("回单=8")};
    const QStringList expense{QStringLiteral("手续费=6"), QStringLiteral("戊=6"), QStringLiteral("赵六=6"),
                              QStringLiteral("网银=6"), QStringLiteral("回单=6")};
    for (qint64 account : {bank, qint64(AllAccounts)}) {
        window->cbb账户->SetAccount(account);
        for (int page = 0; page < frames.size(); ++page) {
            window->pgc1->setCurrentIndex(page);
            count(frames[page], QDate(2009, 5, 1), QDate(2009, 5, 31));
            const QStringList lines = shown(frames[page]);
            const QString own = (page % 2 == 0 ? income : expense).at(page / 2);
            if (account == bank)
                QCOMPARE(lines, QStringList{own});
            else
                QVERIFY2(lines.contains(own) && lines.size() > 1, qPrintable(lines.join(u' ')));
        }
    }
    QVERIFY(messages->messages.isEmpty());
}

// GIVEN the past months summed, and a range with parts of April and June around the
// whole of May WHEN the purpose and partner pages count it, before and after a partner's
// and a purpose's text of May change (a trailing blank making another name) THEN each
// shows what the entries of the range add up to.
void TestStatistacfrm::purposeAndPartnerPagesReadTheMonthlySums_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("purpose, income") << 0 << false
                                     << QStringList{QStringLiteral("工资=1139"), QStringLiteral("利息=80")};
    QTest::newRow("purpose, expense")
        << 1 << false << QStringList{QStringLiteral("房租=313"), QStringLiteral("工资=20")};
    QTest::newRow("partner, income") << 2 << false
                                     << QStringList{QStringLiteral("甲=1099"), QStringLiteral("乙=117"),
                                                    QStringLiteral("乙 =3")};
    QTest::newRow("partner, expense")
        << 3 << false << QStringList{QStringLiteral("丙=313"), QStringLiteral("甲=20")};
    QTest::newRow("purpose, expense, changed")
        << 1 << true
        << QStringList{QStringLiteral("房租 =300"), QStringLiteral("工资=20"), QStringLiteral("房租=13")};
    QTest::newRow("partner, expense, changed")
        << 3 << true
        << QStringList{QStringLiteral("丁=300"), QStringLiteral("甲=20"), QStringLiteral("丙=13")};
    QTest::newRow("partner, income, changed")
        << 2 << true
        << QStringList{QStringLiteral("甲=1099"), QStringLiteral("乙=117"), QStringLiteral("乙 =3")};
}

void TestStatistacfrm::purposeAndPartnerPagesReadTheMonthlySums()
{
    QFETCH(int, page);
    QFETCH(bool, changed);
    QFETCH(QStringList, lines);
    addEntry(*db, QStringLiteral("2009-04-10"), 1, QStringLiteral("5"), QStringLiteral("工资"),
             QStringLiteral("甲"));
    addEntry(*db, QStringLiteral("2009-04-20"), 1, QStringLiteral("7"), QStringLiteral("利息"),
             QStringLiteral("乙"));
    addEntry(*db, QStringLiteral("2009-05-20"), 1, QStringLiteral("3"), QStringLiteral("利息"),
             QStringLiteral("乙 "));
    addEntry(*db, QStringLiteral("2009-06-05"), 0, QStringLiteral("13"), QStringLiteral("房租"),
             QStringLiteral("丙"));
    addEntry(*db, QStringLiteral("2009-06-20"), 0, QStringLiteral("11"), QStringLiteral("房租"),
             QStringLiteral("丙"));
    T资金流水帐模块::FillMonthSums(db->Module()->ConnectionName());
    QVERIFY(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM \"统计月度合计\" WHERE \"月份\" = '2009-05-01'"))
                .toInt() > 0);
    auto* frame = window->Frames().at(page);
    if (changed)
        db->Exec(QStringLiteral("UPDATE \"资金流水账\" SET \"往来单位\" = '丁', \"款项用途\" = '房租 ' WHERE "
                                "\"日期\" = '2009-05-04'"));
    count(frame, QDate(2009, 4, 15), QDate(2009, 6, 10));
    QCOMPARE(shown(frame), lines);
    if (changed) {
        // and once the marked month is summed again
        T资金流水帐模块::FillMonthSums(db->Module()->ConnectionName());
        count(frame, QDate(2009, 4, 15), QDate(2009, 6, 10));
        QCOMPARE(shown(frame), lines);
    }
    QVERIFY(messages->messages.isEmpty());
}

void TestStatistacfrm::pagesShareOneRange()
{
    count(window->用途统计收入框架, QDate(2009, 5, 1), QDate(2009, 5, 31));
    for (T基本统计框架* frame : window->Frames()) {
        QCOMPARE(frame->StartDate(), QDate(2009, 5, 1));
        QCOMPARE(frame->EndDate(), QDate(2009, 5, 31));
    }
    // A page never shown holds no lines yet, only the range.
    QCOMPARE(window->用途统计支出框架->lvModel->rowCount(), 0);

    window->客户统计支出框架->btn上月->click();
    const QDate first = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1);
    for (T基本统计框架* frame : window->Frames()) {
        QCOMPARE(frame->StartDate(), first);
        QCOMPARE(frame->EndDate(), first.addMonths(1).addDays(-1));
    }
    QVERIFY(messages->messages.isEmpty());
}

void TestStatistacfrm::pageShownAgainCountsTheSharedRange()
{
    // GIVEN May counted on the first page
    count(window->用途统计收入框架, QDate(2009, 5, 1), QDate(2009, 5, 31));
    // WHEN the last page is shown THEN it lists May too
    window->pgc1->setCurrentIndex(3);
    QCOMPARE(shown(window->客户统计支出框架),
             (QStringList{QStringLiteral("丙=300"), QStringLiteral("甲=20")}));
    // WHEN it counts May and June and the first page is shown again THEN that one
    // lists May and June, not its old May
    count(window->客户统计支出框架, QDate(2009, 5, 1), QDate(2009, 6, 30));
    window->pgc1->setCurrentIndex(0);
    QCOMPARE(shown(window->用途统计收入框架),
             (QStringList{QStringLiteral("工资=1139"), QStringLiteral("利息=70")}));
    QCOMPARE(window->用途统计收入框架->CountedEnd(), QDate(2009, 6, 30));
    // Pages not shown are not counted.
    QCOMPARE(window->用途统计支出框架->lvModel->rowCount(), 0);
    QVERIFY(messages->messages.isEmpty());
}

void TestStatistacfrm::opensWholeOnTheScreen()
{
    T统计窗口 fresh;
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    const QRect screen = fresh.screen()->availableGeometry();
    QVERIFY2(screen.contains(fresh.frameGeometry()), qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                                                    .arg(fresh.width())
                                                                    .arg(fresh.height())
                                                                    .arg(screen.width())
                                                                    .arg(screen.height())));
    // Nothing is cut: the window holds what its layout needs.
    const QSize needed = fresh.layout()->minimumSize();
    QVERIFY(fresh.width() >= needed.width());
    QVERIFY(fresh.height() >= needed.height());
}

// GIVEN entries this month and before WHEN the window opens THEN its first page shows
// this month counted, and the other pages count the same range when shown.
void TestStatistacfrm::opensOnThisMonthCounted()
{
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    addEntry(*db, first.toString(QStringLiteral("yyyy-MM-dd")), 1, QStringLiteral("25"),
             QStringLiteral("货款"), QStringLiteral("丁"));
    T统计窗口 opened;
    opened.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opened));
    T基本统计框架* page = opened.用途统计收入框架;
    QCOMPARE(page->CountedStart(), first);
    QCOMPARE(page->CountedEnd(), first.addMonths(1).addDays(-1));
    QCOMPARE(shown(page), QStringList{QStringLiteral("货款=25")});
    opened.pgc1->setCurrentIndex(2);
    QCOMPARE(shown(opened.客户统计收入框架), QStringList{QStringLiteral("丁=25")});
    QVERIFY(messages->messages.isEmpty());
}

VUZUR_TEST_MAIN(TestStatistacfrm)
#include "tst_statistacfrm.moc"
