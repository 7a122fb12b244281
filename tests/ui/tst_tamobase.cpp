#include "tests/testlib/Testlib.h"
#include "ui/Tamobase.h"
#include "vesk/Vesksqlmake.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>

namespace {

const QString kLengthText = QStringLiteral("个字符\n中文2，英文1");

// Runs a check and gives the message it raised, or a null text when it passed.
template <typename Check> QString raised(Check check)
{
    try {
        check();
    } catch (const vesk::Exception& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

class TestTamobase : public QObject
{
    Q_OBJECT

private slots:
    void checkRequired_data();
    void checkRequired();
    void checkLength_data();
    void checkLength();
    void checkDecimal_data();
    void checkDecimal();
    void checkDecimalRange_data();
    void checkDecimalRange();
    void checkLengthRefusesNul_data();
    void checkLengthRefusesNul();
    void checkInteger_data();
    void checkInteger();
    void checkDate_data();
    void checkDate();

    void readDecimal_data();
    void readDecimal();
    void decimalsReadAsTheDatabaseReadsThem();
    void readInt64_data();
    void readInt64();
    void decimalText_data();
    void decimalText();
    void dateText_data();
    void dateText();
    void readDate_data();
    void readDate();
    void readDateTime_data();
    void readDateTime();
    void dateTextsAreDatabaseLiterals();

    void containsConditionMatches_data();
    void containsConditionMatches();
    void containsConditionOfPlainTextIsTheGatewaysOwn();

    void loadPictureShowsTheFile();
    void loadPictureReportsAFailure_data();
    void loadPictureReportsAFailure();
};

void TestTamobase::checkRequired_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("passes");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("empty, not null") << QStringLiteral("") << false;
    QTest::newRow("one blank") << QStringLiteral(" ") << true;
    QTest::newRow("text") << QStringLiteral("北京公司") << true;
}

void TestTamobase::checkRequired()
{
    QFETCH(QString, value);
    QFETCH(bool, passes);
    const QString message = raised([&] { CheckRequired(value, QStringLiteral("单位名称")); });
    QCOMPARE(message, passes ? QString() : QStringLiteral("单位名称必须填写"));
}

void TestTamobase::checkLength_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("max");
    QTest::addColumn<bool>("passes");
    QTest::newRow("32 Chinese in 64") << testlib::Chinese(32) << 64 << true;
    QTest::newRow("33 Chinese in 64") << testlib::Chinese(33) << 64 << false;
    QTest::newRow("64 ASCII in 64") << testlib::Ascii(64) << 64 << true;
    QTest::newRow("65 ASCII in 64") << testlib::Ascii(65) << 64 << false;
    QTest::newRow("31 Chinese and 2 ASCII in 64") << testlib::Chinese(31) + testlib::Ascii(2) << 64 << true;
    QTest::newRow("31 Chinese and 3 ASCII in 64") << testlib::Chinese(31) + testlib::Ascii(3) << 64 << false;
    QTest::newRow("3 Chinese in 32") << testlib::Chinese(3) << 32 << true;
    QTest::newRow("32 ASCII in 32") << testlib::Ascii(32) << 32 << true;
    QTest::newRow("17 Chinese in 32") << testlib::Chinese(17) << 32 << false;
    QTest::newRow("empty in 0") << QString() << 0 << true;
    QTest::newRow("one blank in 0") << QStringLiteral(" ") << 0 << false;
    QTest::newRow("男 in 2") << QStringLiteral("男") << 2 << true;
    QTest::newRow("男女 in 2") << QStringLiteral("男女") << 2 << false;
    QTest::newRow("full-width digit counts 2") << QStringLiteral("１a") << 2 << false;
    // GBK lacks the emoji: it counts as the one byte of its replacement.
    QTest::newRow("character GBK lacks in 1") << QStringLiteral("😀") << 1 << true;
    QTest::newRow("two characters GBK lacks in 1") << QStringLiteral("😀😀") << 1 << false;
    QTest::newRow("euro sign is one byte") << QStringLiteral("€€") << 2 << true;
}

void TestTamobase::checkLength()
{
    QFETCH(QString, value);
    QFETCH(int, max);
    QFETCH(bool, passes);
    const QString message = raised([&] { CheckLength(value, QStringLiteral("往来单位"), max); });
    QCOMPARE(message,
             passes ? QString() : QStringLiteral("往来单位超过") + QString::number(max) + kLengthText);
}

void TestTamobase::checkDecimal_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("passes");
    QTest::newRow("12.5") << QStringLiteral("12.5") << true;
    QTest::newRow("0") << QStringLiteral("0") << true;
    QTest::newRow("-3") << QStringLiteral("-3") << true;
    QTest::newRow("+5") << QStringLiteral("+5") << true;
    QTest::newRow(".5") << QStringLiteral(".5") << true;
    QTest::newRow("12.") << QStringLiteral("12.") << true;
    QTest::newRow("blanks around") << QStringLiteral(" 12.5 ") << true;
    QTest::newRow("many digits") << QStringLiteral("123456789012.345") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blank") << QStringLiteral(" ") << false;
    QTest::newRow("12,5") << QStringLiteral("12,5") << false;
    QTest::newRow("group separator") << QStringLiteral("1,000.5") << false;
    QTest::newRow("abc") << QStringLiteral("abc") << false;
    QTest::newRow("exponent") << QStringLiteral("1e3") << false;
    QTest::newRow("inf") << QStringLiteral("inf") << false;
    QTest::newRow("nan") << QStringLiteral("nan") << false;
    QTest::newRow("point alone") << QStringLiteral(".") << false;
    QTest::newRow("sign alone") << QStringLiteral("-") << false;
    QTest::newRow("two points") << QStringLiteral("1.2.3") << false;
    QTest::newRow("blank inside") << QStringLiteral("1 2") << false;
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << false;
    QTest::newRow("full-width digits") << QStringLiteral("１２") << false;
    QTest::newRow("typographic minus") << QStringLiteral("−3") << false;
    QTest::newRow("too big for a double") << QStringLiteral("1") + QString(400, QLatin1Char('0')) << false;
}

void TestTamobase::checkDecimal()
{
    QFETCH(QString, value);
    QFETCH(bool, passes);
    const QString message = raised([&] { CheckDecimal(value, QStringLiteral("收入累计")); });
    QCOMPARE(message, passes ? QString() : QStringLiteral("收入累计请输入小数"));
}

void TestTamobase::checkDecimalRange_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("passes");
    QTest::newRow("largest") << QStringLiteral("9999999999999.99") << true;
    QTest::newRow("most negative") << QStringLiteral("-9999999999999.99") << true;
    QTest::newRow("ten to the thirteenth") << QStringLiteral("10000000000000") << false;
    QTest::newRow("negative ten to the thirteenth") << QStringLiteral("-10000000000000") << false;
    QTest::newRow("rounds up to it") << QStringLiteral("9999999999999.995") << false;
    QTest::newRow("where doubles lose cents") << QStringLiteral("90000000000000.01") << false;
    QTest::newRow("the column's largest") << QStringLiteral("9999999999999999.99") << false;
}

void TestTamobase::checkDecimalRange()
{
    QFETCH(QString, value);
    QFETCH(bool, passes);
    const QString message = raised([&] { CheckDecimal(value, QStringLiteral("收入")); });
    QCOMPARE(message,
             passes ? QString()
                    : QStringLiteral("收入超出范围\n只能在 -9999999999999.99 和 9999999999999.99 之间"));
}

void TestTamobase::checkLengthRefusesNul_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QTest::newRow("alone") << QString(QChar(0));
    QTest::newRow("at the end") << QStringLiteral("备注") + QChar(0);
}

void TestTamobase::checkLengthRefusesNul()
{
    QFETCH(QString, value);
    const QString message = raised([&] { CheckLength(value, QStringLiteral("备注"), 64); });
    QCOMPARE(message, QStringLiteral("备注含有空字符（NUL），请删除后再输入"));
}

void TestTamobase::checkInteger_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("passes");
    QTest::newRow("0") << QStringLiteral("0") << true;
    QTest::newRow("42") << QStringLiteral("42") << true;
    QTest::newRow("-7") << QStringLiteral("-7") << true;
    QTest::newRow("+7 with blanks") << QStringLiteral(" +7 ") << true;
    QTest::newRow("leading zeros") << QStringLiteral("007") << true;
    QTest::newRow("largest") << QStringLiteral("2147483647") << true;
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << true;
    QTest::newRow("1.5") << QStringLiteral("1.5") << false;
    QTest::newRow("1.0") << QStringLiteral("1.0") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("above the range") << QStringLiteral("2147483648") << false;
    QTest::newRow("below the range") << QStringLiteral("-2147483649") << false;
    QTest::newRow("exponent") << QStringLiteral("1e3") << false;
    QTest::newRow("hexadecimal") << QStringLiteral("0x1F") << false;
    QTest::newRow("group separator") << QStringLiteral("1,000") << false;
    QTest::newRow("blank inside") << QStringLiteral("1 2") << false;
    QTest::newRow("full-width digits") << QStringLiteral("１２") << false;
}

void TestTamobase::checkInteger()
{
    QFETCH(QString, value);
    QFETCH(bool, passes);
    const QString message = raised([&] { CheckInteger(value, QStringLiteral("帐目累计")); });
    QCOMPARE(message, passes ? QString() : QStringLiteral("帐目累计请输入整数"));
}

void TestTamobase::checkDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("passes");
    QTest::newRow("2009-03-05") << QDate(2009, 3, 5) << true;
    QTest::newRow("29 February 2008") << QDate(2008, 2, 29) << true;
    QTest::newRow("first day the database holds") << QDate(1, 1, 1) << true;
    QTest::newRow("last day the database holds") << QDate(9999, 12, 31) << true;
    QTest::newRow("null date") << QDate() << false;
    QTest::newRow("29 February 2009") << QDate(2009, 2, 29) << false;
    QTest::newRow("year 10000") << QDate(10000, 1, 1) << false;
    QTest::newRow("year before Christ") << QDate(-1, 12, 31) << false;
}

void TestTamobase::checkDate()
{
    QFETCH(QDate, date);
    QFETCH(bool, passes);
    const QString message = raised([&] { CheckDate(date, QStringLiteral("日期")); });
    QCOMPARE(message, passes ? QString() : QStringLiteral("日期格式输入不正确"));
}

void TestTamobase::readDecimal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<double>("value");
    QTest::newRow("12.5") << QStringLiteral("12.5") << true << 12.5;
    QTest::newRow("-3") << QStringLiteral("-3") << true << -3.0;
    QTest::newRow(".5") << QStringLiteral(".5") << true << 0.5;
    QTest::newRow("-.25") << QStringLiteral("-.25") << true << -0.25;
    QTest::newRow("12.") << QStringLiteral("12.") << true << 12.0;
    QTest::newRow("blanks") << QStringLiteral("  7.75  ") << true << 7.75;
    QTest::newRow("12,5") << QStringLiteral("12,5") << false << 0.0;
}

void TestTamobase::readDecimal()
{
    QFETCH(QString, text);
    QFETCH(bool, reads);
    QFETCH(double, value);
    const std::optional<double> read = ReadDecimal(text);
    QCOMPARE(read.has_value(), reads);
    if (reads)
        QCOMPARE(*read, value);
}

// The rule is only worth having if the database reads each accepted text as the
// same number: every amount is written as the text the user typed.
void TestTamobase::decimalsReadAsTheDatabaseReadsThem()
{
    testlib::TestDatabase db;
    const QStringList texts{QStringLiteral("12.5"), QStringLiteral("-3"),
                            QStringLiteral("+5"),   QStringLiteral(".5"),
                            QStringLiteral("12."),  QStringLiteral(" 7.75 "),
                            QStringLiteral("0"),    QStringLiteral("123456789012.34")};
    for (const QString& text : texts) {
        db.Exec(QStringLiteral("DELETE FROM \"往来单位\""));
        db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"收入累计\", \"帐目累计\") VALUES (") +
                vesk::TSQLMake::QuoteValue(text) + QStringLiteral(", ") +
                vesk::TSQLMake::QuoteValue(text.contains(QLatin1Char('.')) ? QStringLiteral("1") : text) +
                QStringLiteral(")"));
        const QString stored = db.Scalar(QStringLiteral("SELECT \"收入累计\" FROM \"往来单位\"")).toString();
        QVERIFY2(ReadDecimal(text).has_value(), qPrintable(text));
        QCOMPARE(stored.toDouble(), *ReadDecimal(text));
        if (!text.contains(QLatin1Char('.'))) {
            const qint64 count =
                db.Scalar(QStringLiteral("SELECT \"帐目累计\" FROM \"往来单位\"")).toLongLong();
            QCOMPARE(count, qint64(*ReadInteger(text)));
        }
    }
}

void TestTamobase::readInt64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<qint64>("value");
    QTest::newRow("key") << QStringLiteral("9223372036854775807") << true
                         << std::numeric_limits<qint64>::max();
    QTest::newRow("beyond 64 bits") << QStringLiteral("9223372036854775808") << false << qint64(0);
    QTest::newRow("beyond 32 bits") << QStringLiteral("2147483648") << true << qint64(2147483648LL);
    QTest::newRow("blanks") << QStringLiteral(" 12 ") << true << qint64(12);
    QTest::newRow("empty") << QString() << false << qint64(0);
}

void TestTamobase::readInt64()
{
    QFETCH(QString, text);
    QFETCH(bool, reads);
    QFETCH(qint64, value);
    const std::optional<qint64> read = ReadInt64(text);
    QCOMPARE(read.has_value(), reads);
    if (reads)
        QCOMPARE(*read, value);
}

void TestTamobase::decimalText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("12.5") << 12.5 << 2 << QStringLiteral("12.50");
    QTest::newRow("no group separators") << 1234567.891 << 2 << QStringLiteral("1234567.89");
    QTest::newRow("negative") << -3.0 << 2 << QStringLiteral("-3.00");
    QTest::newRow("tiny negative") << -0.001 << 2 << QStringLiteral("0.00");
    QTest::newRow("percent with one decimal") << 33.333 << 1 << QStringLiteral("33.3");
    QTest::newRow("no decimals") << 2.0 << 0 << QStringLiteral("2");
}

void TestTamobase::decimalText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(DecimalText(value, decimals), text);
}

void TestTamobase::dateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("two-digit month and day") << QDate(2009, 3, 5) << QStringLiteral("2009-03-05");
    QTest::newRow("year 1") << QDate(1, 1, 1) << QStringLiteral("0001-01-01");
    QTest::newRow("year 9999") << QDate(9999, 12, 31) << QStringLiteral("9999-12-31");
    QTest::newRow("null") << QDate() << QString();
    QTest::newRow("year 10000") << QDate(10000, 1, 1) << QString();
}

void TestTamobase::dateText()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(DateText(date), text);
    if (!text.isEmpty())
        QCOMPARE(ReadDate(text), date);
}

void TestTamobase::readDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("ISO") << QStringLiteral("2009-05-01") << QDate(2009, 5, 1);
    QTest::newRow("short month and day") << QStringLiteral("2009-5-1") << QDate(2009, 5, 1);
    QTest::newRow("blanks") << QStringLiteral(" 2008-02-29 ") << QDate(2008, 2, 29);
    QTest::newRow("empty") << QString() << QDate();
    QTest::newRow("no such day") << QStringLiteral("2009-02-29") << QDate();
    QTest::newRow("month 13") << QStringLiteral("2009-13-01") << QDate();
    QTest::newRow("year 0") << QStringLiteral("0000-01-01") << QDate();
    QTest::newRow("with a time") << QStringLiteral("2009-05-01 10:00") << QDate();
    QTest::newRow("locale form") << QStringLiteral("2009/5/1") << QDate();
    QTest::newRow("Chinese form") << QStringLiteral("2009年5月1日") << QDate();
    QTest::newRow("two-digit year") << QStringLiteral("09-05-01") << QDate();
}

void TestTamobase::readDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(ReadDate(text), date);
}

void TestTamobase::readDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("value");
    QTest::newRow("date alone") << QStringLiteral("2009-05-01") << QDateTime(QDate(2009, 5, 1), QTime(0, 0));
    QTest::newRow("hours and minutes")
        << QStringLiteral("2009-05-01 9:07") << QDateTime(QDate(2009, 5, 1), QTime(9, 7));
    QTest::newRow("seconds") << QStringLiteral("2009-05-01 23:59:58")
                             << QDateTime(QDate(2009, 5, 1), QTime(23, 59, 58));
    QTest::newRow("milliseconds, T") << QStringLiteral("2009-05-01T10:11:12.5")
                                     << QDateTime(QDate(2009, 5, 1), QTime(10, 11, 12, 500));
    QTest::newRow("hour 24") << QStringLiteral("2009-05-01 24:00") << QDateTime();
    QTest::newRow("no such day") << QStringLiteral("2009-02-30 10:00") << QDateTime();
    QTest::newRow("words") << QStringLiteral("today") << QDateTime();
    QTest::newRow("empty") << QString() << QDateTime();
}

void TestTamobase::readDateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, value);
    const QDateTime read = ReadDateTime(text);
    QCOMPARE(read.isValid(), value.isValid());
    if (value.isValid())
        QCOMPARE(read, value);
}

void TestTamobase::dateTextsAreDatabaseLiterals()
{
    testlib::TestDatabase db;
    for (const QDate& date : {QDate(1, 1, 1), QDate(2008, 2, 29), QDate(9999, 12, 31)}) {
        db.Exec(QStringLiteral("DELETE FROM \"资金流水账\""));
        db.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\") VALUES (") +
                vesk::TSQLMake::QuoteValue(DateText(date)) + QStringLiteral(")"));
        QCOMPARE(db.Scalar(QStringLiteral("SELECT \"日期\" FROM \"资金流水账\"")).toDate(), date);
    }
}

void TestTamobase::containsConditionMatches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("plain word") << QStringLiteral("公司")
                                << QStringList{QStringLiteral("北京公司"), QStringLiteral("公司甲")};
    // A typed '%' or '_' is a wildcard, as in any LIKE search.
    QTest::newRow("percent sign") << QStringLiteral("1%0")
                                  << QStringList{QStringLiteral("100%纯"), QStringLiteral("1000")};
    QTest::newRow("underscore") << QStringLiteral("a_b")
                                << QStringList{QStringLiteral("a_b"), QStringLiteral("axb")};
    QTest::newRow("backslash is no escape")
        << QStringLiteral("x\\") << QStringList{QStringLiteral("x\\%y"), QStringLiteral("x\\yy")};
    QTest::newRow("quote") << QStringLiteral("O'Neil") << QStringList{QStringLiteral("O'Neil商行")};
    QTest::newRow("empty text") << QString()
                                << QStringList{QStringLiteral("北京公司"),   QStringLiteral("公司甲"),
                                               QStringLiteral("100%纯"),     QStringLiteral("1000"),
                                               QStringLiteral("a_b"),        QStringLiteral("axb"),
                                               QStringLiteral("x\\%y"),      QStringLiteral("x\\yy"),
                                               QStringLiteral("O'Neil商行"), QString()};
}

void TestTamobase::containsConditionMatches()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    testlib::TestDatabase db;
    const QStringList all{QStringLiteral("北京公司"), QStringLiteral("公司甲"), QStringLiteral("100%纯"),
                          QStringLiteral("1000"),     QStringLiteral("a_b"),    QStringLiteral("axb"),
                          QStringLiteral("x\\%y"),    QStringLiteral("x\\yy"),  QStringLiteral("O'Neil商行")};
    for (const QString& name : all)
        db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\") VALUES (") +
                vesk::TSQLMake::QuoteValue(name) + QStringLiteral(")"));
    db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"备注\") VALUES ('no name')"));
    const QString condition = ContainsCondition(QStringLiteral("单位名称"), text);
    QSqlQuery q(db.Module()->db数据库());
    QVERIFY(q.exec(QStringLiteral("SELECT \"单位名称\" FROM \"往来单位\"") +
                   (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) +
                   QStringLiteral(" ORDER BY \"索引\"")));
    QStringList found;
    while (q.next())
        found << q.value(0).toString();
    QCOMPARE(found, names);
}

void TestTamobase::containsConditionOfPlainTextIsTheGatewaysOwn()
{
    QCOMPARE(ContainsCondition(QStringLiteral("姓名"), QStringLiteral("王")),
             QStringLiteral(" \"姓名\"  LIKE  '%王%' "));
    QCOMPARE(ContainsCondition(QStringLiteral("姓名"), QStringLiteral("it's")),
             QStringLiteral(" \"姓名\"  LIKE  '%it''s%' "));
}

void TestTamobase::loadPictureShowsTheFile()
{
    testlib::MessageRecorder recorder;
    QTemporaryDir dir(AppDirectory() + QStringLiteral("tst_tamobase-XXXXXX"));
    QVERIFY(dir.isValid());
    QImage picture(12, 7, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(dir.filePath(QStringLiteral("welcome.jpg")), "JPG"));
    const QString relative =
        QDir(AppDirectory()).relativeFilePath(dir.filePath(QStringLiteral("welcome.jpg")));

    QLabel label;
    LoadPicture(&label, relative);

    QVERIFY(recorder.messages.isEmpty());
    QCOMPARE(label.pixmap().size(), QSize(12, 7));
}

void TestTamobase::loadPictureReportsAFailure_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("this is no JPEG");
}

void TestTamobase::loadPictureReportsAFailure()
{
    QFETCH(QByteArray, content);
    testlib::MessageRecorder recorder;
    QWidget mainWindow;
    vesk::SetMainWindow(&mainWindow);
    QTemporaryDir dir(AppDirectory() + QStringLiteral("tst_tamobase-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString relative =
        QDir(AppDirectory()).relativeFilePath(dir.filePath(QStringLiteral("Res/welcome.jpg")));
    if (!content.isEmpty()) {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Res")));
        QFile file(dir.filePath(QStringLiteral("Res/welcome.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        file.close();
    }
    QLabel label;
    QPixmap before(3, 4);
    before.fill(Qt::blue);
    label.setPixmap(before);

    LoadPicture(&label, relative); // must not raise

    vesk::SetMainWindow(nullptr);
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages[0].kind, vesk::MessageKind::Error);
    QCOMPARE(recorder.messages[0].text, QStringLiteral("读取图像错误\n") + relative);
    QCOMPARE(recorder.messages[0].owner, &mainWindow);
    QCOMPARE(label.pixmap().size(), QSize(3, 4));
}

VUZUR_TEST_MAIN(TestTamobase)
#include "tst_tamobase.moc"
