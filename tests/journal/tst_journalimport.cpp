// An old spreadsheet journal brought into one account: partners found or made, every
// failing row listed before anything is stored, closed months refused, one transaction.
#include "data/Booksettings.h"
#include "import/Importfile.h"
#include "journal/Journalimportdm.h"
#include "tests/journal/Journaltestdata.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

TJournalRead readCsv(const QByteArray& csv)
{
    const TImportSheet sheet = ReadCsv(csv);
    return ReadJournalRows(sheet, GuessColumnMapping(sheet, JournalFields()));
}

const QByteArray caption = "日期,摘要,往来单位,收入,支出,经手人\n";

QStringList entries(const testlib::TestDatabase& db)
{
    QSqlQuery q(db.Module()->db数据库());
    q.exec(u"SELECT e.\"日期\", CAST(e.\"收入\" AS VARCHAR(20)), CAST(e.\"支出\" AS VARCHAR(20)), "
           u"e.\"收支类别\", "
           "e.\"往来单位\", p.\"单位名称\", e.\"账户索引\" FROM \"资金流水账\" e LEFT JOIN \"往来单位\" p ON "
           "p.\"索引\" = "
           "e.\"往来单位索引\" ORDER BY e.\"索引\""_s);
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 7; ++i)
            cells << q.value(i).toString().trimmed(); // CHAR(1) comes padded
        rows << cells.join(u'/');
    }
    return rows;
}

} // namespace

class TestJournalImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;

private slots:
    void init() { db = std::make_unique<testlib::TestDatabase>(); }
    void cleanup() { db.reset(); }

    void oldJournalComesInWithItsPartners()
    {
        journaltest::addPartner(*db, u"甲公司"_s);
        const TImportSheet sheet =
            ReadImportFile(QStringLiteral(VUZUR_SOURCE_DIR "/tests/data/import/journal-old.csv"));
        const TJournalRead read = ReadJournalRows(sheet, GuessColumnMapping(sheet, JournalFields()));
        QCOMPARE(read.skipped.size(), 1); // the total row
        QCOMPARE(read.skipped.first().line, 7);
        const TJournalStored stored = StoreJournal(1, u"journal-old.csv"_s, read);
        QCOMPARE(stored.added, 4);
        QCOMPARE(stored.newPartners, 2); // 乙物业 once, though in two rows; 丙文具
        QCOMPARE(entries(*db), (QStringList{u"2026-01-05/1200.00/0.00/1/甲公司/甲公司/1"_s,
                                            u"2026-02-03/0.00/3000.00/0/乙物业/乙物业/1"_s,
                                            u"2026-02-10/150.50/0.00/1/乙物业/乙物业/1"_s,
                                            u"2026-02-11/0.00/88.00/0/丙文具/丙文具/1"_s}));
        QCOMPARE(db->Count(u"往来单位"_s), 3);
        // One import in the log besides the rows' own lines.
        QCOMPARE(
            db->Scalar(
                  u"SELECT COUNT(*) FROM \"操作日志\" WHERE \"操作\" = '导入' AND \"表名\" = '资金流水账'"_s)
                .toInt(),
            1);
    }

    void everyFailingRowIsListedAndNothingStored()
    {
        const QString error = testlib::Raised([] {
            readCsv(caption + "2026-03-01,好,甲,10,,张三\n"
                              "2026-13-40,坏日期,甲,10,,张三\n"
                              "2026-03-02,两边都有,甲,10,5,张三\n"
                              "2026-03-03,没有单位,,10,,张三\n"
                              "2026-03-04,三位小数,甲,1.005,,张三\n"
                              "2026-03-05,好,甲,,7,张三\n");
        });
        QVERIFY2(error.startsWith(u"以下各行不能导入，没有导入任何一行："_s), qPrintable(error));
        const QStringList lines = error.split(u'\n').mid(1);
        QCOMPARE(lines.size(), 4);
        QVERIFY2(lines.at(0).startsWith(u"第3行：日期"_s), qPrintable(lines.at(0)));
        QCOMPARE(lines.at(1), u"第4行：收入和支出不能同时有金额"_s);
        QVERIFY2(lines.at(2).startsWith(u"第5行：往来单位"_s), qPrintable(lines.at(2)));
        QVERIFY2(lines.at(3).startsWith(u"第6行：金额格式错误"_s), qPrintable(lines.at(3)));
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
    }

    void amountAndCategoryColumns_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("stored");
        QTest::newRow("金额 with 收支类别")
            << QByteArray("日期,往来单位,金额,收支类别\n2026-03-01,甲,12.5,支出\n")
            << u"2026-03-01/0.00/12.50/0/甲/甲/1"_s;
        QTest::newRow("signed 金额, money out negative")
            << QByteArray("日期,往来单位,金额\n2026-03-01,甲,-12.5\n")
            << u"2026-03-01/0.00/12.50/0/甲/甲/1"_s;
        QTest::newRow("signed 金额, money in") << QByteArray("日期,往来单位,金额\n2026-03-01,甲,￥12.5\n")
                                               << u"2026-03-01/12.50/0.00/1/甲/甲/1"_s;
    }
    void amountAndCategoryColumns()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, stored);
        StoreJournal(1, u"f.csv"_s, readCsv(csv));
        QCOMPARE(entries(*db), QStringList{stored});
    }

    void aClosedMonthRefusesTheFile()
    {
        SaveClosedThrough(db->Module()->ConnectionName(), QDate(2026, 2, 28));
        const TJournalRead read = readCsv(caption + "2026-02-27,a,甲,10,,张三\n2026-03-01,b,新单位,10,,张三\n"
                                                    "2026-02-28,c,甲,10,,张三\n");
        const QString error = testlib::Raised([&] { StoreJournal(1, u"f.csv"_s, read); });
        QCOMPARE(error,
                 u"以下各行不能导入，没有导入任何一行：\n第2行：%1\n第4行：%1"_s.arg(ClosedMonthMessage));
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
        QCOMPARE(db->Count(u"往来单位"_s), 0);
    }

    // A row the database refuses late still takes back the rows and partners before it.
    void aRefusedRowTakesBackTheRest()
    {
        db->Exec(u"UPDATE \"账户\" SET \"停用\" = '1' WHERE \"索引\" = 1"_s);
        const QString error = testlib::Raised(
            [&] { StoreJournal(1, u"f.csv"_s, readCsv(caption + "2026-03-01,a,新单位,10,,张三\n")); });
        QVERIFY2(error.contains(u"第2行无法保存"_s), qPrintable(error));
        QCOMPARE(db->Count(u"资金流水账"_s), 0);
        QCOMPARE(db->Count(u"往来单位"_s), 0);
    }
};

VUZUR_TEST_MAIN(TestJournalImport)
#include "tst_journalimport.moc"
