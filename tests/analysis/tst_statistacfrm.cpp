#include "analysis/Basestatistacfam.h"
#include "analysis/Statistacfrm.h"
#include "journal/Moneylogdm.h"
#include "tests/analysis/Analysistestdata.h"
#include "tests/testlib/Testlib.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

using analysistest::addEntry;

namespace {

// name → amount text of each line, in the list's order.
QStringList shown(const T基本统计框架* frame)
{
    QStringList list;
    for (int r = 0; r < frame->lvModel->rowCount(); ++r)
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

    void fourPagesOnOneJournal();
    void eachPageGroupsItsColumnAndCategory_data();
    void eachPageGroupsItsColumnAndCategory();
    void pagesKeepTheirOwnLines();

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
}

void TestStatistacfrm::cleanup()
{
    window.reset();
    messages.reset();
    db.reset();
}

void TestStatistacfrm::fourPagesOnOneJournal()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("统计中心"));
    QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(window->pgc1->count(), 4);
    QCOMPARE(window->pgc1->currentIndex(), 0);
    const QStringList captions{QStringLiteral("按用途统计收入"), QStringLiteral("按用途统计支出"),
                               QStringLiteral("按客户统计收入"), QStringLiteral("按客户统计支出")};
    const QList<QWidget*> pages{window->ts1, window->ts2, window->ts3, window->ts4};
    const QList<T基本统计框架*> frames{window->用途统计收入框架, window->用途统计支出框架,
                                       window->客户统计收入框架, window->客户统计支出框架};
    for (int i = 0; i < 4; ++i) {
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

void TestStatistacfrm::pagesKeepTheirOwnLines()
{
    count(window->用途统计收入框架, QDate(2009, 5, 1), QDate(2009, 5, 31));
    count(window->客户统计支出框架, QDate(2009, 5, 1), QDate(2009, 6, 30));
    window->pgc1->setCurrentIndex(3);
    window->pgc1->setCurrentIndex(0);
    QCOMPARE(shown(window->用途统计收入框架),
             (QStringList{QStringLiteral("工资=140"), QStringLiteral("利息=70")}));
    QCOMPARE(shown(window->客户统计支出框架),
             (QStringList{QStringLiteral("丙=300"), QStringLiteral("甲=20")}));
    QCOMPARE(window->用途统计支出框架->lvModel->rowCount(), 0);
}

VUZUR_TEST_MAIN(TestStatistacfrm)
#include "tst_statistacfrm.moc"
