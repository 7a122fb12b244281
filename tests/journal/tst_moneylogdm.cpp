#include "journal/Moneylogdm.h"
#include "tests/testlib/Testlib.h"
#include "ui/Tamobase.h"
#include "vesk/Vesksqlmake.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kLengthText = QStringLiteral("个字符\n中文2，英文1");

using Setter = void (T资金流水帐模块::*)(const QString&);

Setter setterOf(const QString& column)
{
    static const QHash<QString, Setter> setters{
        {QStringLiteral("日期"), &T资金流水帐模块::Set日期},
        {QStringLiteral("收入"), &T资金流水帐模块::Set收入},
        {QStringLiteral("支出"), &T资金流水帐模块::Set支出},
        {QStringLiteral("往来单位"), &T资金流水帐模块::Set往来单位},
        {QStringLiteral("款项用途"), &T资金流水帐模块::Set款项用途},
        {QStringLiteral("备注"), &T资金流水帐模块::Set备注},
        {QStringLiteral("收据编号"), &T资金流水帐模块::Set收据编号},
        {QStringLiteral("款项类别"), &T资金流水帐模块::Set款项类别},
        {QStringLiteral("收据凭证"), &T资金流水帐模块::Set收据凭证},
        {QStringLiteral("经手人"), &T资金流水帐模块::Set经手人},
        {QStringLiteral("往来单位索引"), &T资金流水帐模块::Set往来单位索引},
    };
    return setters.value(column);
}

// An entry straight into the table, past the module.
void addEntry(const testlib::TestDatabase& db, const QString& date,
              const QString& category = QStringLiteral("1"), const QString& amount = QStringLiteral("10"),
              const QString& partner = QStringLiteral("甲公司"),
              const QString& purpose = QStringLiteral("货款"))
{
    const bool income = category == QLatin1String("1");
    db.Exec(QStringLiteral(
                "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                "\"款项用途\") VALUES (%1, %2, %3, %4, %5, %6)")
                .arg(date.isEmpty() ? QStringLiteral("NULL") : vesk::TSQLMake::QuoteValue(date),
                     vesk::TSQLMake::QuoteValue(income ? amount : QStringLiteral("0")),
                     vesk::TSQLMake::QuoteValue(income ? QStringLiteral("0") : amount),
                     category.isNull() ? QStringLiteral("NULL") : vesk::TSQLMake::QuoteValue(category),
                     vesk::TSQLMake::QuoteValue(partner), vesk::TSQLMake::QuoteValue(purpose)));
}

// Every column valid, as the entry dialog writes an entry.
void fill(T资金流水帐模块& m)
{
    m.Set日期(QStringLiteral("2009-03-05"));
    m.Set收入(QStringLiteral("1"));
    m.Set支出(QStringLiteral("0"));
    m.Set收支类别(1);
    m.Set往来单位(QStringLiteral("甲"));
    m.Set款项用途(QString());
    m.Set备注(QString());
    m.Set收据编号(QString());
    m.Set款项类别(QString());
    m.Set收据凭证(QString());
    m.Set经手人(QString());
    m.Set往来单位索引(QString());
}

QStringList dates(T资金流水帐模块& m)
{
    QStringList list;
    for (m.ds数据->First(); !m.ds数据->Eof(); m.ds数据->Next())
        list << m.Get日期();
    return list;
}

QStringList column(T资金流水帐模块& m, QString (T资金流水帐模块::*getter)())
{
    QStringList list;
    for (m.ds数据->First(); !m.ds数据->Eof(); m.ds数据->Next())
        list << (m.*getter)();
    return list;
}

} // namespace

class TestMoneylogdm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gatewayIsConfiguredForTheJournal();
    void addedEntryReadsBackThroughTheGetters();
    void addingAnEntryLeavesThePartnerAlone();
    void updateWritesOnlyWhatChanged();

    void setterChecks_data();
    void setterChecks();
    void failingSetterKeepsTheColumnAsItWas();
    void handlerOf16ChineseCharactersIsStored();
    void partnerIndexDefaultsToZero_data();
    void partnerIndexDefaultsToZero();

    void setDate_data();
    void setDate();
    void getDateOfAnEmptyColumnIsToday();

    void getCategory_data();
    void getCategory();
    void setCategory_data();
    void setCategory();
    void amountGoesWithItsCategory_data();
    void amountGoesWithItsCategory();
    void amountOfAnUnknownCategorySetsNothing();
    void amountReadsFromTheCategoryColumn_data();
    void amountReadsFromTheCategoryColumn();

    void queryDaySelectsThatDateOnly();
    void queryMonth_data();
    void queryMonth();
    void queryYearIncludesBothBounds();
    void queryRangeOrdersByDate();
    void rangeCondition();
    void rangeCategoryCondition_data();
    void rangeCategoryCondition();
    void queryByPurposeAndPartner_data();
    void queryByPurposeAndPartner();
    void queryWithoutADateRaisesTheDateCheck();
    void takenNumbersAreLogged();
    void kindsInUseAreEachKindOnce();

private:
    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<T资金流水帐模块> m;
};

void TestMoneylogdm::init()
{
    db = std::make_unique<testlib::TestDatabase>();
    m = std::make_unique<T资金流水帐模块>(nullptr);
}

void TestMoneylogdm::cleanup()
{
    m.reset();
    db.reset();
}

void TestMoneylogdm::gatewayIsConfiguredForTheJournal()
{
    QCOMPARE(m->vesksql数据->GetTableName(), QStringLiteral("资金流水账"));
    QCOMPARE(m->vesksql数据->GetKeyField(), QStringLiteral("索引"));
    const QStringList fields{
        QStringLiteral("日期"),     QStringLiteral("收入"),     QStringLiteral("支出"),
        QStringLiteral("收支类别"), QStringLiteral("往来单位"), QStringLiteral("款项用途"),
        QStringLiteral("备注"),     QStringLiteral("收据编号"), QStringLiteral("款项类别"),
        QStringLiteral("收据凭证"), QStringLiteral("经手人"),   QStringLiteral("往来单位索引"),
        QStringLiteral("账户索引")};
    QCOMPARE(m->vesksql数据->FieldList(), fields);
    QCOMPARE(m->vesksql数据->Maker()->Fields->Count(), fields.size());
    QVERIFY(!m->InsertWithKey);
    QVERIFY(!m->ds数据->Active());

    const QStringList columns{
        QStringLiteral("索引"),         QStringLiteral("日期"),     QStringLiteral("收入"),
        QStringLiteral("支出"),         QStringLiteral("收支类别"), QStringLiteral("往来单位"),
        QStringLiteral("款项用途"),     QStringLiteral("收据编号"), QStringLiteral("款项类别"),
        QStringLiteral("收据凭证"),     QStringLiteral("经手人"),   QStringLiteral("备注"),
        QStringLiteral("往来单位索引"), QStringLiteral("账户索引"), QStringLiteral("转账号")};
    QCOMPARE(JournalColumns, columns);
    QCOMPARE(JournalCaptions, columns);
    QCOMPARE(JournalColumns[jc往来单位索引], QStringLiteral("往来单位索引"));
}

void TestMoneylogdm::addedEntryReadsBackThroughTheGetters()
{
    m->Set日期(QStringLiteral("2009-03-05"));
    m->Set收入(QStringLiteral("12.5"));
    m->Set支出(QStringLiteral("0"));
    m->Set收支类别(1);
    m->Set往来单位(QStringLiteral("北京'友谊'公司"));
    m->Set款项用途(QStringLiteral("货款"));
    m->Set备注(QStringLiteral("第一笔"));
    m->Set收据编号(QStringLiteral("NO.001"));
    m->Set款项类别(QStringLiteral("现金"));
    m->Set收据凭证(QStringLiteral("发票"));
    m->Set经手人(QStringLiteral("王五"));
    m->Set往来单位索引(QStringLiteral("7"));
    m->AddData();

    QVERIFY(m->vesksql数据->SQL.startsWith(QStringLiteral("INSERT INTO")));
    // The key is taken from the table's identity before the insert, so the row can be
    // looked up whatever becomes of the commit's answer.
    QVERIFY(m->vesksql数据->SQL.contains(QStringLiteral("\"索引\"")));
    QCOMPARE(db->Count(QStringLiteral("资金流水账")), 1);
    QVERIFY(!m->ds数据->Active()); // seen only after the next query

    m->QueryDay(QDate(2009, 3, 5));
    QCOMPARE(m->ds数据->RecordCount(), 1);
    QCOMPARE(m->Get日期(), QStringLiteral("2009-03-05"));
    QCOMPARE(m->Get收入(), QStringLiteral("12.50"));
    QCOMPARE(m->Get支出(), QStringLiteral("0.00"));
    QCOMPARE(m->Get收支类别(), 1);
    QCOMPARE(m->Get往来单位(), QStringLiteral("北京'友谊'公司"));
    QCOMPARE(m->Get款项用途(), QStringLiteral("货款"));
    QCOMPARE(m->Get备注(), QStringLiteral("第一笔"));
    QCOMPARE(m->Get收据编号(), QStringLiteral("NO.001"));
    QCOMPARE(m->Get款项类别(), QStringLiteral("现金"));
    QCOMPARE(m->Get收据凭证(), QStringLiteral("发票"));
    QCOMPARE(m->Get经手人(), QStringLiteral("王五"));
    QCOMPARE(m->Get往来单位索引(), QStringLiteral("7"));
}

void TestMoneylogdm::addingAnEntryLeavesThePartnerAlone()
{
    db->Exec(QStringLiteral(
        "INSERT INTO \"往来单位\" (\"索引\", \"单位名称\", \"收入累计\", \"支出累计\", \"收支累计\", "
        "\"帐目累计\") VALUES (7, '甲公司', '100', '40', '60', '3')"));
    fill(*m);
    m->Set往来单位(QStringLiteral("甲公司"));
    m->Set往来单位索引(QStringLiteral("7"));
    m->AddData();
    QCOMPARE(db->Scalar(QStringLiteral(
                            "SELECT \"收入累计\" || '/' || \"支出累计\" || '/' || \"收支累计\" || '/' || "
                            "\"帐目累计\" FROM \"往来单位\""))
                 .toString(),
             QStringLiteral("100.00/40.00/60.00/3"));
}

void TestMoneylogdm::updateWritesOnlyWhatChanged()
{
    addEntry(*db, QStringLiteral("2009-03-05"), QStringLiteral("0"), QStringLiteral("8"));
    m->QueryDay(QDate(2009, 3, 5));
    m->ReadData();
    m->Set备注(QStringLiteral("改过"));
    m->Set日期(QStringLiteral("2009-03-05")); // unchanged
    m->UpdateData();
    QVERIFY(m->vesksql数据->SQL.contains(QStringLiteral("\"备注\"")));
    QVERIFY(!m->vesksql数据->SQL.contains(QStringLiteral("\"日期\"")));
    QCOMPARE(db->Scalar(QStringLiteral("SELECT \"备注\" FROM \"资金流水账\"")).toString(),
             QStringLiteral("改过"));
    QCOMPARE(db->Scalar(QStringLiteral("SELECT \"支出\" FROM \"资金流水账\"")).toDouble(), 8.0);
}

void TestMoneylogdm::setterChecks_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // null: accepted

    QTest::newRow("partner of 32 Chinese") << "往来单位" << testlib::Chinese(32) << QString();
    QTest::newRow("partner of 33 Chinese")
        << "往来单位" << testlib::Chinese(33) << "往来单位超过64" + kLengthText;
    QTest::newRow("partner of 64 ASCII") << "往来单位" << testlib::Ascii(64) << QString();
    QTest::newRow("partner of 65 ASCII")
        << "往来单位" << testlib::Ascii(65) << "往来单位超过64" + kLengthText;
    QTest::newRow("empty partner") << "往来单位" << QString() << QStringLiteral("往来单位必须填写");
    QTest::newRow("blank partner") << "往来单位" << QStringLiteral(" ") << QString();
    QTest::newRow("handler of 16 Chinese") << "经手人" << testlib::Chinese(16) << QString();
    QTest::newRow("handler of 17 Chinese")
        << "经手人" << testlib::Chinese(17) << "经手人超过32" + kLengthText;
    QTest::newRow("handler of 33 ASCII") << "经手人" << testlib::Ascii(33) << "经手人超过32" + kLengthText;
    QTest::newRow("empty handler") << "经手人" << QString() << QString();
    QTest::newRow("purpose of 16 Chinese") << "款项用途" << testlib::Chinese(16) << QString();
    QTest::newRow("purpose of 17 Chinese")
        << "款项用途" << testlib::Chinese(17) << "款项用途超过32" + kLengthText;
    QTest::newRow("receipt number of 33 ASCII")
        << "收据编号" << testlib::Ascii(33) << "收据编号超过32" + kLengthText;
    QTest::newRow("kind of payment of 33 ASCII")
        << "款项类别" << testlib::Ascii(33) << "款项类别超过32" + kLengthText;
    QTest::newRow("voucher of 33 ASCII")
        << "收据凭证" << testlib::Ascii(33) << "收据凭证超过32" + kLengthText;
    QTest::newRow("remark of 32 Chinese") << "备注" << testlib::Chinese(32) << QString();
    QTest::newRow("remark of 33 Chinese") << "备注" << testlib::Chinese(33) << "备注超过64" + kLengthText;
    QTest::newRow("income 12.5") << "收入" << QStringLiteral("12.5") << QString();
    QTest::newRow("empty income") << "收入" << QString() << QStringLiteral("收入请输入小数");
    QTest::newRow("income 12,5") << "收入" << QStringLiteral("12,5") << QStringLiteral("收入请输入小数");
    QTest::newRow("empty expense") << "支出" << QString() << QStringLiteral("支出请输入小数");
    QTest::newRow("expense abc") << "支出" << QStringLiteral("abc") << QStringLiteral("支出请输入小数");
    QTest::newRow("partner index, no check") << "往来单位索引" << QStringLiteral("123") << QString();
}

void TestMoneylogdm::setterChecks()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, message);
    const Setter setter = setterOf(column);
    QVERIFY(setter);
    QCOMPARE(testlib::Raised([&] { (m.get()->*setter)(value); }), message);
    if (message.isNull()) {
        vesk::TFieldData* entry = m->vesksql数据->Maker()->Fields->Find(column);
        QVERIFY(entry->ValueSet);
        if (!value.isEmpty())
            QCOMPARE(entry->Value, value);
    }
}

void TestMoneylogdm::failingSetterKeepsTheColumnAsItWas()
{
    m->Set往来单位(QStringLiteral("甲公司"));
    QVERIFY(!testlib::Raised([&] { m->Set往来单位(testlib::Chinese(33)); }).isNull());
    vesk::TFieldData* entry = m->vesksql数据->Maker()->Fields->Find(QStringLiteral("往来单位"));
    QCOMPARE(entry->Value, QStringLiteral("甲公司"));
    QVERIFY(entry->ValueSet);

    QVERIFY(!testlib::Raised([&] { m->Set收入(QString()); }).isNull());
    QVERIFY(!m->vesksql数据->Maker()->Fields->Find(QStringLiteral("收入"))->ValueSet);
}

void TestMoneylogdm::handlerOf16ChineseCharactersIsStored()
{
    fill(*m);
    m->Set往来单位(testlib::Chinese(32));
    m->Set经手人(testlib::Chinese(16));
    m->AddData();
    m->QueryDay(QDate(2009, 3, 5));
    QCOMPARE(m->Get经手人(), testlib::Chinese(16));
    QCOMPARE(m->Get往来单位(), testlib::Chinese(32));
}

void TestMoneylogdm::partnerIndexDefaultsToZero_data()
{
    QTest::addColumn<QString>("stored"); // null: NULL in the column
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("kept");
    QTest::newRow("empty over empty") << QString() << QString() << QStringLiteral("0");
    QTest::newRow("empty over a key") << QStringLiteral("5") << QString() << QString();
    QTest::newRow("a key over empty") << QString() << QStringLiteral("9") << QStringLiteral("9");
}

void TestMoneylogdm::partnerIndexDefaultsToZero()
{
    QFETCH(QString, stored);
    QFETCH(QString, given);
    QFETCH(QString, kept);
    addEntry(*db, QStringLiteral("2009-03-05"));
    if (!stored.isNull())
        db->Exec(QStringLiteral("UPDATE \"资金流水账\" SET \"往来单位索引\"=") + stored);
    m->QueryDay(QDate(2009, 3, 5));
    m->Set往来单位索引(given);
    QCOMPARE(m->vesksql数据->Maker()->Fields->Find(QStringLiteral("往来单位索引"))->Value, kept);
}

void TestMoneylogdm::setDate_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored"); // null: rejected
    QTest::newRow("date") << QStringLiteral("2009-03-05") << QStringLiteral("2009-03-05");
    QTest::newRow("short month and day") << QStringLiteral("2009-5-1") << QStringLiteral("2009-05-01");
    QTest::newRow("time is dropped") << QStringLiteral("2009-03-05 23:59:59") << QStringLiteral("2009-03-05");
    QTest::newRow("leap day") << QStringLiteral("2008-02-29") << QStringLiteral("2008-02-29");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("words") << QStringLiteral("abc") << QString();
    QTest::newRow("no such day") << QStringLiteral("2009-02-29") << QString();
    QTest::newRow("Chinese form") << QStringLiteral("2009年3月5日") << QString();
}

void TestMoneylogdm::setDate()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    const QString message = testlib::Raised([&] { m->Set日期(value); });
    vesk::TFieldData* entry = m->vesksql数据->Maker()->Fields->Find(QStringLiteral("日期"));
    if (stored.isNull()) {
        QCOMPARE(message, QStringLiteral("'%1'不是有效的日期和时间").arg(value));
        QVERIFY(!entry->ValueSet);
        return;
    }
    QCOMPARE(message, QString());
    QCOMPARE(entry->Value, stored);
    // The stored text is a literal the database reads as that date.
    fill(*m);
    m->Set日期(value);
    m->AddData();
    QCOMPARE(db->Scalar(QStringLiteral("SELECT \"日期\" FROM \"资金流水账\"")).toDate(), ReadDate(stored));
}

void TestMoneylogdm::getDateOfAnEmptyColumnIsToday()
{
    addEntry(*db, QString());
    m->QueryRange(QDate(1, 1, 1), QDate(9999, 12, 31)); // NULL is in no range
    QCOMPARE(m->ds数据->RecordCount(), 0);
    m->vesksql数据->Select(QString(), QString());
    QCOMPARE(m->ds数据->RecordCount(), 1);
    QCOMPARE(m->Get日期(), DateText(QDate::currentDate()));
}

void TestMoneylogdm::getCategory_data()
{
    QTest::addColumn<QString>("stored"); // null: NULL in the column
    QTest::addColumn<int>("category");   // -1: raises
    QTest::newRow("1 is income") << QStringLiteral("1") << 1;
    QTest::newRow("0 is expense") << QStringLiteral("0") << 0;
    QTest::newRow("2") << QStringLiteral("2") << -1;
    QTest::newRow("a letter") << QStringLiteral("x") << -1;
    QTest::newRow("a blank") << QStringLiteral(" ") << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestMoneylogdm::getCategory()
{
    QFETCH(QString, stored);
    QFETCH(int, category);
    addEntry(*db, QStringLiteral("2009-03-05"), stored);
    m->QueryDay(QDate(2009, 3, 5));
    int read = -1;
    const QString message = testlib::Raised([&] { read = m->Get收支类别(); });
    if (category < 0) {
        QCOMPARE(message, QStringLiteral("未知的读取收支类别！"));
    } else {
        QCOMPARE(message, QString());
        QCOMPARE(read, category);
    }
}

void TestMoneylogdm::setCategory_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("stored"); // null: rejected
    QTest::newRow("1") << 1 << QStringLiteral("1");
    QTest::newRow("0") << 0 << QStringLiteral("0");
    QTest::newRow("2") << 2 << QString();
    QTest::newRow("-1") << -1 << QString();
}

void TestMoneylogdm::setCategory()
{
    QFETCH(int, category);
    QFETCH(QString, stored);
    const QString message = testlib::Raised([&] { m->Set收支类别(category); });
    vesk::TFieldData* entry = m->vesksql数据->Maker()->Fields->Find(QStringLiteral("收支类别"));
    if (stored.isNull()) {
        QCOMPARE(message, QStringLiteral("未知的写入收支类别！"));
        QVERIFY(!entry->ValueSet);
    } else {
        QCOMPARE(message, QString());
        QVERIFY(entry->ValueSet);
        QCOMPARE(entry->Value, stored);
    }
}

void TestMoneylogdm::amountGoesWithItsCategory_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("expense");
    QTest::newRow("income") << 1 << QStringLiteral("12.5") << QStringLiteral("0");
    QTest::newRow("expense") << 0 << QStringLiteral("0") << QStringLiteral("12.5");
}

// GIVEN an entry stored the other way round WHEN its amount is set with a category
// THEN the category's column holds the amount and the other one "0".
void TestMoneylogdm::amountGoesWithItsCategory()
{
    QFETCH(int, category);
    QFETCH(QString, income);
    QFETCH(QString, expense);
    addEntry(*db, QStringLiteral("2009-03-05"), QString::number(1 - category), QStringLiteral("99"));
    m->QueryDay(QDate(2009, 3, 5));
    m->ReadData();
    m->Set金额(category, QStringLiteral("12.5"));
    m->UpdateData();
    QCOMPARE(db->Scalar(QStringLiteral("SELECT \"收入\" FROM \"资金流水账\"")).toString(), income);
    QCOMPARE(db->Scalar(QStringLiteral("SELECT \"支出\" FROM \"资金流水账\"")).toString(), expense);
    QCOMPARE(db->Scalar(QStringLiteral("SELECT \"收支类别\" FROM \"资金流水账\"")).toString().trimmed(),
             QString::number(category));
}

void TestMoneylogdm::amountOfAnUnknownCategorySetsNothing()
{
    for (int category : {-1, 2}) {
        QCOMPARE(testlib::Raised([&] { m->Set金额(category, QStringLiteral("5")); }),
                 QStringLiteral("未知的写入收支类别！"));
        for (const QString& column :
             {QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("收支类别")})
            QVERIFY2(!m->vesksql数据->Maker()->Fields->Find(column)->ValueSet, qPrintable(column));
    }
    // A bad amount is the amount check's message, whichever column it was meant for.
    QCOMPARE(testlib::Raised([&] { m->Set金额(1, QStringLiteral("abc")); }),
             QStringLiteral("收入请输入小数"));
    QCOMPARE(testlib::Raised([&] { m->Set金额(0, QStringLiteral("abc")); }),
             QStringLiteral("支出请输入小数"));
}

void TestMoneylogdm::amountReadsFromTheCategoryColumn_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("amount"); // null: raises
    QTest::newRow("income") << QStringLiteral("1") << QStringLiteral("30");
    QTest::newRow("expense") << QStringLiteral("0") << QStringLiteral("30");
    QTest::newRow("unknown") << QStringLiteral("2") << QString();
}

void TestMoneylogdm::amountReadsFromTheCategoryColumn()
{
    QFETCH(QString, category);
    QFETCH(QString, amount);
    addEntry(*db, QStringLiteral("2009-03-05"), category, QStringLiteral("30"));
    m->QueryDay(QDate(2009, 3, 5));
    QString read;
    const QString message = testlib::Raised([&] { read = m->Get金额(); });
    if (amount.isNull()) {
        QCOMPARE(message, QStringLiteral("未知的读取收支类别！"));
    } else {
        QCOMPARE(message, QString());
        QCOMPARE(read.toDouble(), amount.toDouble());
    }
}

void TestMoneylogdm::queryDaySelectsThatDateOnly()
{
    addEntry(*db, QStringLiteral("2009-03-04"));
    addEntry(*db, QStringLiteral("2009-03-05"), QStringLiteral("1"), QStringLiteral("1"));
    addEntry(*db, QStringLiteral("2009-03-06"));
    addEntry(*db, QStringLiteral("2009-03-05"), QStringLiteral("0"), QStringLiteral("2"));
    m->QueryDay(QDate(2009, 3, 5));
    QCOMPARE(m->vesksql数据->SQL.contains(QStringLiteral("ORDER BY")), false);
    QCOMPARE(m->ds数据->RecNo(), 1);
    QCOMPARE(dates(*m), QStringList(2, QStringLiteral("2009-03-05")));
}

void TestMoneylogdm::queryMonth_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("February of a leap year")
        << QDate(2008, 2, 10)
        << QStringList{"2008-03-01", "2008-02-29", "2008-01-31", "2008-02-01", "2008-02-28"}
        << QStringList{"2008-02-01", "2008-02-28", "2008-02-29"};
    QTest::newRow("February of a common year")
        << QDate(2009, 2, 10) << QStringList{"2009-03-01", "2009-02-28", "2009-01-31", "2009-02-01"}
        << QStringList{"2009-02-01", "2009-02-28"};
    QTest::newRow("December") << QDate(2009, 12, 15)
                              << QStringList{"2010-01-01", "2009-12-31", "2009-11-30", "2009-12-01"}
                              << QStringList{"2009-12-01", "2009-12-31"};
    QTest::newRow("a 30-day month") << QDate(2009, 4, 30)
                                    << QStringList{"2009-05-01", "2009-04-30", "2009-03-31"}
                                    << QStringList{"2009-04-30"};
    QTest::newRow("empty month") << QDate(2009, 6, 1) << QStringList{"2009-05-31", "2009-07-01"}
                                 << QStringList{};
}

void TestMoneylogdm::queryMonth()
{
    QFETCH(QDate, date);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, selected);
    for (const QString& d : stored)
        addEntry(*db, d);
    m->QueryMonth(date);
    QCOMPARE(dates(*m), selected);
}

void TestMoneylogdm::queryYearIncludesBothBounds()
{
    for (const char* d : {"2010-01-01", "2009-12-31", "2008-12-31", "2009-06-15", "2009-01-01"})
        addEntry(*db, QString::fromLatin1(d));
    m->QueryYear(QDate(2009, 6, 15));
    QCOMPARE(dates(*m), (QStringList{"2009-01-01", "2009-06-15", "2009-12-31"}));
    QVERIFY(m->vesksql数据->SQL.contains(QStringLiteral("\"日期\">=? AND \"日期\"<=? ORDER BY \"日期\"")));
    QCOMPARE(m->ds数据->BindValues(), (QVariantList{QDate(2009, 1, 1), QDate(2009, 12, 31)}));
}

void TestMoneylogdm::queryRangeOrdersByDate()
{
    for (const char* d : {"2009-03-09", "2009-03-01", "2009-03-05", "2009-02-28", "2009-03-10"})
        addEntry(*db, QString::fromLatin1(d));
    m->QueryRange(QDate(2009, 3, 1), QDate(2009, 3, 9));
    QCOMPARE(dates(*m), (QStringList{"2009-03-01", "2009-03-05", "2009-03-09"}));
    m->QueryRange(QDate(2009, 3, 9), QDate(2009, 3, 1));
    QCOMPARE(m->ds数据->RecordCount(), 0);
}

// The kinds read one lookup each are the book's distinct kinds as a plain grouping
// of every entry gives them: none lost between neighbours, a kind with trailing
// blanks the same kind, one with a blank inside another, no empty or missing kind.
void TestMoneylogdm::kindsInUseAreEachKindOnce()
{
    QCOMPARE(T资金流水帐模块::List款项类别(), QStringList());
    const QStringList kinds{u"支票"_s, u"现金"_s, u"现金 "_s, u""_s,  u"汇款"_s, u"支票"_s,
                            u"A"_s,    u"A "_s,   u"AB"_s,    u"B"_s, u"现金"_s, u"A B"_s};
    for (const QString& kind : kinds) {
        addEntry(*db, u"2009-03-01"_s);
        db->Exec(u"UPDATE \"资金流水账\" SET \"款项类别\" = %1 WHERE \"索引\" = (SELECT MAX(\"索引\") "
                 "FROM \"资金流水账\")"_s.arg(vesk::TSQLMake::QuoteValue(kind)));
    }
    addEntry(*db, u"2009-03-02"_s); // no kind at all
    QSqlQuery plain(QSqlDatabase::database(db->Module()->ConnectionName()));
    QVERIFY(plain.exec(
        u"SELECT DISTINCT \"款项类别\" FROM \"资金流水账\" WHERE \"款项类别\" <> '' ORDER BY 1"_s));
    QStringList expected;
    while (plain.next())
        expected << plain.value(0).toString().trimmed();
    QCOMPARE(expected, (QStringList{u"A"_s, u"A B"_s, u"AB"_s, u"B"_s, u"支票"_s, u"汇款"_s, u"现金"_s}));
    QCOMPARE(T资金流水帐模块::List款项类别(), expected);
}

void TestMoneylogdm::rangeCondition()
{
    // The days are bound, never written into the statement.
    const vesk::TBoundSql range = T资金流水帐模块::RangeCondition(QDate(2009, 1, 1), QDate(2009, 12, 31));
    QCOMPARE(range.sql, QStringLiteral("\"日期\">=? AND \"日期\"<=?"));
    QCOMPARE(range.values, (QVariantList{QDate(2009, 1, 1), QDate(2009, 12, 31)}));
}

void TestMoneylogdm::rangeCategoryCondition_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("appended");
    QTest::addColumn<QVariantList>("values"); // after the two days
    QTest::newRow("income") << 1 << QStringLiteral(" AND \"收支类别\"=?")
                            << QVariantList{QStringLiteral("1")};
    QTest::newRow("expense") << 0 << QStringLiteral(" AND \"收支类别\"=?")
                             << QVariantList{QStringLiteral("0")};
    QTest::newRow("2 selects both") << 2 << QString() << QVariantList{};
    QTest::newRow("-1 selects both") << -1 << QString() << QVariantList{};
}

void TestMoneylogdm::rangeCategoryCondition()
{
    QFETCH(int, category);
    QFETCH(QString, appended);
    QFETCH(QVariantList, values);
    const QDate from(2009, 3, 1), to(2009, 3, 31);
    const vesk::TBoundSql condition = T资金流水帐模块::RangeCategoryCondition(from, to, category);
    QCOMPARE(condition.sql, T资金流水帐模块::RangeCondition(from, to).sql + appended);
    QCOMPARE(condition.values, QVariantList({from, to}) + values);
}

void TestMoneylogdm::queryByPurposeAndPartner_data()
{
    QTest::addColumn<bool>("byPartner");
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("selected"); // purpose or partner, in order
    QTest::newRow("income by purpose") << false << 1 << QStringList{"利息", "货款", "货款"};
    QTest::newRow("expense by purpose") << false << 0 << QStringList{"工资", "房租"};
    QTest::newRow("both by purpose") << false << 2 << QStringList{"利息", "工资", "房租", "货款", "货款"};
    QTest::newRow("income by partner") << true << 1 << QStringList{"丙", "甲", "甲"};
    QTest::newRow("expense by partner") << true << 0 << QStringList{"乙", "丁"};
}

void TestMoneylogdm::queryByPurposeAndPartner()
{
    QFETCH(bool, byPartner);
    QFETCH(int, category);
    QFETCH(QStringList, selected);
    addEntry(*db, QStringLiteral("2009-03-01"), QStringLiteral("1"), QStringLiteral("5"),
             QStringLiteral("甲"), QStringLiteral("货款"));
    addEntry(*db, QStringLiteral("2009-03-02"), QStringLiteral("0"), QStringLiteral("6"),
             QStringLiteral("乙"), QStringLiteral("房租"));
    addEntry(*db, QStringLiteral("2009-03-03"), QStringLiteral("1"), QStringLiteral("7"),
             QStringLiteral("丙"), QStringLiteral("利息"));
    addEntry(*db, QStringLiteral("2009-03-31"), QStringLiteral("1"), QStringLiteral("8"),
             QStringLiteral("甲"), QStringLiteral("货款"));
    addEntry(*db, QStringLiteral("2009-03-15"), QStringLiteral("0"), QStringLiteral("9"),
             QStringLiteral("丁"), QStringLiteral("工资"));
    addEntry(*db, QStringLiteral("2009-04-01"), QStringLiteral("1"), QStringLiteral("9"),
             QStringLiteral("甲"), QStringLiteral("货款"));
    const QDate from(2009, 3, 1), to(2009, 3, 31);
    if (byPartner)
        m->QueryByPartner(from, to, category);
    else
        m->QueryByPurpose(from, to, category);
    // The database's collation orders the Chinese words; compare with its own order.
    QSqlQuery q(db->Module()->db数据库());
    const QString order = byPartner ? QStringLiteral("\"往来单位\"") : QStringLiteral("\"款项用途\"");
    const vesk::TBoundSql condition = T资金流水帐模块::RangeCategoryCondition(from, to, category);
    QVERIFY(q.prepare(
        QStringLiteral("SELECT %1 FROM \"资金流水账\" WHERE %2 ORDER BY %1").arg(order, condition.sql)));
    for (const QVariant& value : condition.values)
        q.addBindValue(value);
    QVERIFY(q.exec());
    QStringList expected;
    while (q.next())
        expected << q.value(0).toString();
    QCOMPARE(expected.size(), selected.size());
    std::sort(selected.begin(), selected.end());
    QStringList sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    QCOMPARE(sortedExpected, selected); // the right rows
    QCOMPARE(column(*m, byPartner ? &T资金流水帐模块::Get往来单位 : &T资金流水帐模块::Get款项用途),
             expected); // in the database's order of that column
    QVERIFY(m->vesksql数据->SQL.endsWith(QStringLiteral(" ORDER BY ") + order + QLatin1Char(';')));
}

void TestMoneylogdm::queryWithoutADateRaisesTheDateCheck()
{
    addEntry(*db, QStringLiteral("2009-03-05"));
    m->QueryDay(QDate(2009, 3, 5));
    const QString sql = m->vesksql数据->SQL;
    const QString message = QStringLiteral("日期格式输入不正确");
    QCOMPARE(testlib::Raised([&] { m->QueryDay(QDate()); }), message);
    QCOMPARE(testlib::Raised([&] { m->QueryMonth(QDate()); }), message);
    QCOMPARE(testlib::Raised([&] { m->QueryYear(QDate(10000, 1, 1)); }), message);
    QCOMPARE(testlib::Raised([&] { m->QueryRange(QDate(2009, 1, 1), QDate()); }), message);
    QCOMPARE(testlib::Raised([&] { m->QueryByPartner(QDate(), QDate(2009, 1, 1), 1); }), message);
    QCOMPARE(m->vesksql数据->SQL, sql);
    QCOMPARE(m->ds数据->RecordCount(), 1);
}

// A taken number is the counter's change, logged like any other.
void TestMoneylogdm::takenNumbersAreLogged()
{
    T资金流水帐模块 taker;
    for (int i = 0; i < 2; ++i) {
        fill(taker);
        taker.TakeReceiptNumber();
        taker.AddData();
    }
    // Without the flag the number is what was set.
    fill(taker);
    taker.Set收据编号(QStringLiteral("手写"));
    taker.AddData();
    QCOMPARE(db->Scalar(QStringLiteral("SELECT LIST(\"收据编号\", ',') FROM (SELECT \"收据编号\" FROM "
                                       "\"资金流水账\" "
                                       "ORDER BY \"索引\")"))
                 .toString(),
             QStringLiteral("SK2009-0001,SK2009-0002,手写"));
    QCOMPARE(db->Scalar(QStringLiteral("SELECT LIST(TRIM(\"操作\") || ':' || \"行索引\" || ':' || "
                                       "COALESCE(\"旧值\", '') || '>' || \"新值\", '|') FROM (SELECT * FROM "
                                       "\"操作日志\" WHERE \"表名\" = '收据编号序号' ORDER BY \"索引\")"))
                 .toString(),
             QStringLiteral("添加:1:>年份=2009\n收支类别=1\n序号=1\n|修改:1:序号=1\n>序号=2\n"));
}

VUZUR_TEST_MAIN(TestMoneylogdm)
#include "tst_moneylogdm.moc"
