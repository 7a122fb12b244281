#include "analysis/Basestatistacfam.h"
#include "analysis/Statistacfrm.h"
#include "journal/Customerminifrm.h"
#include "partners/Customerdm.h"
#include "tests/testlib/Testlib.h"

#include <QDateEdit>
#include <QMap>
#include <QPushButton>

// The partner list, the partner lookup and the statistics by partner show the same
// figures for a journal whose entries carry their partner's name and key.
class TestPartnerAgreement : public QObject
{
    Q_OBJECT

private slots:
    void listLookupAndStatisticsAgree()
    {
        testlib::TestDatabase db;
        testlib::MessageRecorder messages;
        db.Exec(
            QStringLiteral("INSERT INTO \"往来单位\" (\"索引\", \"单位名称\", \"收入累计\", \"支出累计\") "
                           "VALUES (1, '甲', 1, 1)"));
        db.Exec(QStringLiteral("INSERT INTO \"往来单位\" (\"索引\", \"单位名称\") VALUES (2, '乙')"));
        for (const char* values :
             {"'2009-05-01', 100, 0, '1', '甲', 1", "'2009-05-02', 0, 20, '0', '甲', 1",
              "'2009-05-03', 40.5, NULL, '1', '乙', 2", "'2009-06-03', 9, 0, '1', '甲', 1",
              "'2009-06-04', NULL, 300, '0', '乙', 2"})
            db.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", "
                                   "\"往来单位\", \"往来单位索引\") VALUES (%1)")
                        .arg(QString::fromUtf8(values)));

        QMap<QString, QString> listed;
        T往来单位模块 partners;
        partners.Query单位名称(QString());
        for (partners.ds数据->First(); !partners.ds数据->Eof(); partners.ds数据->Next())
            listed[partners.Get单位名称()] =
                partners.Get收入累计() + QLatin1Char('/') + partners.Get支出累计();
        QCOMPARE(listed, (QMap<QString, QString>{{QStringLiteral("甲"), QStringLiteral("109.00/20.00")},
                                                 {QStringLiteral("乙"), QStringLiteral("40.50/300.00")}}));

        T查询往来单位 lookup;
        QMap<QString, QString> looked;
        for (lookup.Partners->ds数据->First(); !lookup.Partners->ds数据->Eof();
             lookup.Partners->ds数据->Next())
            looked[lookup.Partners->Get单位名称()] =
                lookup.Partners->Get收入累计() + QLatin1Char('/') + lookup.Partners->Get支出累计();
        QCOMPARE(looked, listed);

        T统计窗口 statistics;
        QMap<QString, QString> counted;
        for (T基本统计框架* frame : {statistics.客户统计收入框架, statistics.客户统计支出框架}) {
            frame->dtp开始日期->setDate(QDate(2000, 1, 1));
            frame->dtp结束日期->setDate(QDate(2030, 12, 31));
            QTest::mouseClick(frame->btn统计, Qt::LeftButton);
            for (const TStatItem& item : frame->Entries()) {
                QString& line = counted[item.Name];
                line +=
                    (line.isEmpty() ? QString() : QStringLiteral("/")) + QString::number(item.Amount, 'f', 2);
            }
        }
        QCOMPARE(counted, listed);
        QVERIFY(messages.messages.isEmpty());
    }
};

VUZUR_TEST_MAIN(TestPartnerAgreement)
#include "tst_partneragreement.moc"
