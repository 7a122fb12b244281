#include "import/Importmapping.h"
#include "vesk/Veskbase.h"

#include <QTest>

class tst_importmapping : public QObject
{
    Q_OBJECT

private slots:
    void dates_data();
    void dates();
    void amounts_data();
    void amounts();
    void guessesCaptionRowBelowTitles();
    void remembersByCaptionNotByRow();
    void remembersColumnsOfSheetWithoutCaptions();
    void directionColumnSignsTheAmount();
    void bothSidesOfAPairRefused();
};

namespace {

TImportSheet sheetOf(const QList<QStringList>& rows)
{
    TImportSheet sheet;
    int line = 0;
    for (const QStringList& row : rows)
        sheet.rows.append({++line, row});
    return sheet;
}

} // namespace

void tst_importmapping::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    const QDate d(2026, 12, 1);
    QTest::newRow("iso") << "2026-12-01" << d;
    QTest::newRow("digits") << "20261201" << d;
    QTest::newRow("digits and time") << "20261201093000" << d;
    QTest::newRow("slashes, short") << "2026/12/1" << d;
    QTest::newRow("dots") << "2026.12.1" << d;
    QTest::newRow("Chinese") << "2026年12月1日" << d;
    QTest::newRow("with a time") << "2026-12-01 10:22:33" << d;
    QTest::newRow("spaces around") << "  2026-12-01 " << d;
    QTest::newRow("month 13") << "2026-13-01" << QDate();
    QTest::newRow("February 30") << "2026-2-30" << QDate();
    QTest::newRow("day first") << "01/12/2026" << QDate();
    QTest::newRow("a word") << "合计" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void tst_importmapping::dates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(ParseImportDate(text), date);
}

void tst_importmapping::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("thousands") << "1,234.50" << true << false << qint64(123450);
    QTest::newRow("yen sign, one decimal") << "¥1234.5" << true << false << qint64(123450);
    QTest::newRow("full-width sign, negative") << "￥-12" << true << false << qint64(-1200);
    QTest::newRow("parentheses") << "(12.00)" << true << false << qint64(-1200);
    QTest::newRow("full-width parentheses") << "（1,000）" << true << false << qint64(-100000);
    QTest::newRow("plus") << "+3" << true << false << qint64(300);
    QTest::newRow("yuan") << "12元" << true << false << qint64(1200);
    QTest::newRow("trailing zeros") << "1.500" << true << false << qint64(150);
    QTest::newRow("a third decimal") << "1.005" << false << false << qint64(0);
    QTest::newRow("exponent") << "1e3" << false << false << qint64(0);
    QTest::newRow("words") << "十元" << false << false << qint64(0);
    QTest::newRow("beyond the program's limit") << "10000000000000" << false << false << qint64(0);
    QTest::newRow("the limit") << "9,999,999,999,999.99" << true << false << qint64(999999999999999);
    QTest::newRow("empty") << "" << true << true << qint64(0);
    QTest::newRow("a dash") << "-" << true << true << qint64(0);
}

void tst_importmapping::amounts()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, empty);
    QFETCH(qint64, cents);
    const TAmountRead read = ParseImportAmount(text);
    QCOMPARE(read.ok, ok);
    if (ok) {
        QCOMPARE(read.empty, empty);
        QCOMPARE(read.cents, cents);
    }
}

void tst_importmapping::guessesCaptionRowBelowTitles()
{
    const TImportSheet sheet =
        sheetOf({{"交易明细查询"},
                 {"户名：余额宝商行", "账号：1"},
                 {"序号", "交易时间", "收入金额", "支出金额", "账户余额", "对方户名", "交易附言"},
                 {"1", "2026-12-01", "5", "", "5", "甲", "x"}});
    const TColumnMapping m = GuessColumnMapping(sheet, StatementFields());
    QCOMPARE(m.headerRow, 2);
    QCOMPARE(m.column("日期"), 1);
    QCOMPARE(m.column("收入"), 2);
    QCOMPARE(m.column("支出"), 3);
    QCOMPARE(m.column("余额"), 4);
    QCOMPARE(m.column("对方户名"), 5);
    QCOMPARE(m.column("摘要"), 6);
    QVERIFY(!m.has("金额"));
}

void tst_importmapping::remembersByCaptionNotByRow()
{
    // The user put 摘要 on the column titled 备注 and left 用途 alone.
    const TImportSheet first = sheetOf({{"日期", "用途", "备注", "金额"}, {"2026-12-01", "a", "b", "1"}});
    TColumnMapping chosen = GuessColumnMapping(first, StatementFields());
    chosen.columns.insert("摘要", 2);
    const QString kept = MappingText(first, chosen);

    // Next month's statement has two title rows more and its columns in another order.
    const TImportSheet next =
        sheetOf({{"标题"}, {"说明"}, {"金额", "备注", "用途", "日期"}, {"1", "b", "a", "2026-12-02"}});
    const TColumnMapping again = RememberedMapping(next, kept, StatementFields());
    QCOMPARE(again.headerRow, 2);
    QCOMPARE(again.column("日期"), 3);
    QCOMPARE(again.column("摘要"), 1);
    QCOMPARE(again.column("金额"), 0);

    // A file that lacks a remembered caption gets a fresh guess rather than a wrong column.
    const TImportSheet other = sheetOf({{"交易日期", "交易金额"}, {"2026-12-01", "1"}});
    QCOMPARE(RememberedMapping(other, kept, StatementFields()), GuessColumnMapping(other, StatementFields()));
}

void tst_importmapping::remembersColumnsOfSheetWithoutCaptions()
{
    const TImportSheet sheet = sheetOf({{"2026-12-01", "9.00", "x"}});
    TColumnMapping chosen;
    chosen.columns = {{"日期", 0}, {"金额", 1}, {"摘要", 2}};
    const TColumnMapping again = RememberedMapping(sheet, MappingText(sheet, chosen), StatementFields());
    QCOMPARE(again, chosen);
    const TStatementRead read = ReadStatementLines(sheet, again);
    QCOMPARE(read.lines.size(), 1);
    QCOMPARE(read.lines.at(0).金额, 900);
}

void tst_importmapping::directionColumnSignsTheAmount()
{
    const TImportSheet sheet = sheetOf({{"交易日期", "金额", "借贷标志"},
                                        {"2026-12-01", "100.00", "贷"},
                                        {"2026-12-01", "30.00", "借"},
                                        {"2026-12-02", "1.00", "D"}});
    const TStatementRead read = ReadStatementLines(sheet, GuessColumnMapping(sheet, StatementFields()));
    QCOMPARE(read.lines.size(), 3);
    QCOMPARE(read.lines.at(0).金额, 10000);
    QCOMPARE(read.lines.at(1).金额, -3000);
    QCOMPARE(read.lines.at(2).金额, -100);
}

void tst_importmapping::bothSidesOfAPairRefused()
{
    const TImportSheet sheet = sheetOf({{"交易日期", "收入", "支出"}, {"2026-12-01", "1.00", "2.00"}});
    try {
        ReadStatementLines(sheet, GuessColumnMapping(sheet, StatementFields()));
        QFAIL("a line with both sides was taken");
    } catch (const vesk::Exception& e) {
        QVERIFY2(e.Message().contains("第2行") && e.Message().contains("两栏都有金额"),
                 qPrintable(e.Message()));
    }
}

QTEST_APPLESS_MAIN(tst_importmapping)
#include "tst_importmapping.moc"
