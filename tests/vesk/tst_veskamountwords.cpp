// Capital numerals as a receipt writes them, worked out by hand.
#include "tests/testlib/Testlib.h"
#include "vesk/Veskamountwords.h"

class TestVeskAmountWords : public QObject
{
    Q_OBJECT

private slots:
    void cents_data();
    void cents();
    void texts_data();
    void texts();
};

void TestVeskAmountWords::cents_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("words");
    const struct
    {
        qint64 cents;
        const char* words;
    } cases[] = {
        {0, "零元整"},
        {5, "伍分"},
        {50, "伍角整"},
        {55, "伍角伍分"},
        {100, "壹元整"},
        {1000, "壹拾元整"},
        {1005, "壹拾元零伍分"},
        {1050, "壹拾元伍角整"},
        {100508, "壹仟零伍元零捌分"},
        {101000, "壹仟零壹拾元整"},
        {100100, "壹仟零壹元整"},
        {1000000, "壹万元整"},
        {1001000, "壹万零壹拾元整"},
        {10000000, "壹拾万元整"},
        {10000100, "壹拾万零壹元整"},
        {100000100, "壹佰万零壹元整"},
        {1000000100, "壹仟万零壹元整"},
        {1010000000, "壹仟零壹拾万元整"},
        {10000000000, "壹亿元整"},
        {10001000000, "壹亿零壹万元整"},
        {11000000000, "壹亿壹仟万元整"},
        {10000000100, "壹亿零壹元整"},
        {1000100000000, "壹佰亿零壹佰万元整"},
        {100010000000000, "壹万零壹亿元整"},
        {100000000000000, "壹万亿元整"},
        {100000000000100, "壹万亿零壹元整"},
        {123456789, "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"},
        {-100, "负壹元整"},
        {-5, "负伍分"},
        {999999999999999, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {-999999999999999, "负玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {1000000000000000, ""},
        {-1000000000000000, ""},
    };
    for (const auto& c : cases)
        QTest::addRow("%lld", static_cast<long long>(c.cents)) << c.cents << QString::fromUtf8(c.words);
}

void TestVeskAmountWords::cents()
{
    QFETCH(qint64, cents);
    QFETCH(QString, words);
    QCOMPARE(vesk::AmountInWords(cents), words);
}

void TestVeskAmountWords::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");
    QTest::newRow("grouped cents") << QStringLiteral("1005.08") << QStringLiteral("壹仟零伍元零捌分");
    QTest::newRow("one decimal") << QStringLiteral("12.5") << QStringLiteral("壹拾贰元伍角整");
    QTest::newRow("point only") << QStringLiteral("7.") << QStringLiteral("柒元整");
    QTest::newRow("spaces") << QStringLiteral(" 100000 ") << QStringLiteral("壹拾万元整");
    QTest::newRow("negative") << QStringLiteral("-0.05") << QStringLiteral("负伍分");
    QTest::newRow("limit") << QStringLiteral("9999999999999.99")
                           << QStringLiteral("玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分");
    QTest::newRow("past the limit") << QStringLiteral("10000000000000") << QString();
    QTest::newRow("three decimals") << QStringLiteral("1.005") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letters") << QStringLiteral("12a") << QString();
}

void TestVeskAmountWords::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, words);
    QCOMPARE(vesk::AmountTextInWords(text), words);
}

VUZUR_TEST_MAIN(TestVeskAmountWords)
#include "tst_veskamountwords.moc"
