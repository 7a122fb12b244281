#include "Importexpect.h"

#include "import/Importfile.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskexportexcel.h"

#include <QFile>
#include <QTemporaryDir>

class tst_importfile : public QObject
{
    Q_OBJECT

private slots:
    void statements_data();
    void statements();
    void refusals_data();
    void refusals();
    void detectsFormatByContent();
    void readsBackTheProgramsOwnExport();
};

Q_DECLARE_METATYPE(TImportFormat)
Q_DECLARE_METATYPE(QVector<TExpectedLine>)

void tst_importfile::statements_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<TImportFormat>("format");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QVector<TExpectedLine>>("lines");
    QTest::addColumn<QList<int>>("skippedLines");

    // Three title rows, the caption row on line 4, a 合计 row and a footnote below.
    const QVector<TExpectedLine> bank{
        {5, QDate(2026, 12, 1), 123450, QStringLiteral("华东贸易有限公司"), QStringLiteral("货款"), "SN0001"},
        {6, QDate(2026, 12, 2), -30000, QStringLiteral("国家电网"), QStringLiteral("电费,十一月"), "SN0002"},
        {7, QDate(2026, 12, 2), -500, QString(), QStringLiteral("手续费"), "SN0003"},
    };
    QTest::newRow("GBK CSV, debit/credit pair")
        << "statement-gbk.csv" << TImportFormat::Csv << "GB18030" << bank << QList<int>{8, 9};
    QTest::newRow("XLSX with date cells")
        << "statement.xlsx" << TImportFormat::Xlsx << QString() << bank << QList<int>{8, 9};
    QTest::newRow("XLS with date cells")
        << "statement.xls" << TImportFormat::Xls << QString() << bank << QList<int>{8, 9};
    QTest::newRow("UTF-8 with mark, tabs, one signed column")
        << "statement-signed-utf8bom.tsv" << TImportFormat::Csv << "UTF-8"
        << QVector<TExpectedLine>{{2, QDate(2026, 12, 1), 100000, QStringLiteral("甲公司"),
                                   QStringLiteral("预收款"), QString()},
                                  {3, QDate(2026, 12, 3), -20050, QStringLiteral("乙商店"),
                                   QStringLiteral("办公用品\t\"A4\""), QString()},
                                  {4, QDate(2026, 12, 3), -1200, QString(), QStringLiteral("短信费"),
                                   QString()}}
        << QList<int>{};
    QTest::newRow("semicolons, a line break inside quotes")
        << "statement-semicolon.csv" << TImportFormat::Csv << "UTF-8"
        << QVector<TExpectedLine>{{2, QDate(2026, 12, 5), 8800, QString(), QStringLiteral("利息\n第四季度"),
                                   QString()},
                                  {4, QDate(2026, 12, 6), -150, QString(), QStringLiteral("年费"), QString()}}
        << QList<int>{};
    QTest::newRow("OFX")
        << "statement.ofx" << TImportFormat::Ofx << QString()
        << QVector<TExpectedLine>{{2, QDate(2026, 12, 1), 123450, "Huadong Trading", "Goods", "OFX0001"},
                                  {3, QDate(2026, 12, 2), -30000, "Power Grid", "Electricity", "OFX0002"}}
        << QList<int>{};
}

void tst_importfile::statements()
{
    QFETCH(QString, file);
    QFETCH(TImportFormat, format);
    QFETCH(QString, encoding);
    QFETCH(QVector<TExpectedLine>, lines);
    QFETCH(QList<int>, skippedLines);

    const TImportSheet sheet = ReadImportFile(ImportFixture(file));
    QCOMPARE(sheet.format, format);
    if (!encoding.isEmpty())
        QCOMPARE(sheet.encoding, encoding);
    const TColumnMapping mapping = GuessColumnMapping(sheet, StatementFields());
    const TStatementRead read = ReadStatementLines(sheet, mapping);
    CompareLines(read.lines, lines);
    QList<int> skipped;
    for (const TSkippedRow& row : read.skipped)
        skipped.append(row.line);
    QCOMPARE(skipped, skippedLines);
    if (file == QLatin1String("statement-gbk.csv")) {
        QCOMPARE(read.skipped.at(0).reason, QStringLiteral("汇总行"));
        QCOMPARE(read.skipped.at(1).reason, QStringLiteral("表格下方的说明"));
        QCOMPARE(read.lines.at(0).余额, 1123450);
        QVERIFY(read.lines.at(0).has余额);
    }
}

void tst_importfile::refusals_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: take the fixture named in "fixture"
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("saying");

    QTest::newRow("a bad amount between good lines")
        << QByteArray() << "statement-badline.csv" << QStringList{"第3行", "十元", "没有导入任何内容"};
    QTest::newRow("a quote never closed")
        << QByteArray() << "statement-openquote.csv" << QStringList{"第3行", "引号没有结束"};
    QTest::newRow("a web page saved as .xls")
        << QByteArray("<html><body><table><tr><td>1</td></tr></table></body></html>") << QString()
        << QStringList{"网页"};
    QTest::newRow("bytes that are no text")
        << QByteArray("\x01\x00\x02\x00\xff\xfe\x00", 7) << QString() << QStringList{"不是文字表格"};
    QTest::newRow("half an XLSX") << QByteArray("cut:statement.xlsx") << QString() << QStringList{"XLSX"};
    QTest::newRow("half an XLS") << QByteArray("cut:statement.xls") << QString() << QStringList{"XLS"};
    QTest::newRow("neither UTF-8 nor GB18030")
        << QByteArray("日期,金额\n2026-12-01,1\n").append("\xff\xff\n", 3) << QString()
        << QStringList{"第3行", "编码"};
    QTest::newRow("no caption row, nothing mapped")
        << QByteArray("1,2,3\n4,5,6\n") << QString() << QStringList{"日期"};
}

void tst_importfile::refusals()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, fixture);
    QFETCH(QStringList, saying);

    QTemporaryDir dir;
    QString path = fixture.isEmpty() ? QString() : ImportFixture(fixture);
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("statement.xls"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (content.startsWith("cut:")) {
            QFile whole(ImportFixture(QString::fromLatin1(content.mid(4))));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            const QByteArray bytes = whole.readAll();
            content = bytes.left(bytes.size() / 2);
        }
        file.write(content);
    }
    QString message;
    try {
        const TImportSheet sheet = ReadImportFile(path);
        ReadStatementLines(sheet, GuessColumnMapping(sheet, StatementFields()));
    } catch (const vesk::Exception& e) {
        message = e.Message();
    }
    for (const QString& part : saying)
        QVERIFY2(message.contains(part), qPrintable(message));
}

void tst_importfile::detectsFormatByContent()
{
    QCOMPARE(DetectImportFormat("PK\x03\x04rest"), TImportFormat::Xlsx);
    QCOMPARE(DetectImportFormat(QByteArray::fromHex("D0CF11E0A1B11AE100")), TImportFormat::Xls);
    QCOMPARE(DetectImportFormat("\r\n<OFX>\r\n"), TImportFormat::Ofx);
    QCOMPARE(DetectImportFormat("OFXHEADER:100\r\n"), TImportFormat::Ofx);
    QCOMPARE(DetectImportFormat("交易日期,金额\n"), TImportFormat::Csv);
}

// The spreadsheet writer and the zip reader live in one program: a reader built on a
// second copy of the writer's zip code would take over its names and crash the export.
void tst_importfile::readsBackTheProgramsOwnExport()
{
    QTemporaryDir dir;
    vesk::TVeskExportExcel excel;
    excel.Open();
    const QList<QStringList> rows{
        {"日期", "金额", "摘要"}, {"2026-12-01", "12.30", "甲"}, {"2026-12-02", "-4", "乙"}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            excel.SetCells(c + 1, r + 1, rows[r][c]);
    excel.SaveFileName = dir.filePath(QStringLiteral("导出.xlsx"));
    excel.Quit();

    const TImportSheet sheet = ReadImportFile(excel.SaveFileName);
    const TStatementRead read = ReadStatementLines(sheet, GuessColumnMapping(sheet, StatementFields()));
    CompareLines(read.lines, {{2, QDate(2026, 12, 1), 1230, QString(), QStringLiteral("甲"), QString()},
                              {3, QDate(2026, 12, 2), -400, QString(), QStringLiteral("乙"), QString()}});
}

QTEST_APPLESS_MAIN(tst_importfile)
#include "tst_importfile.moc"
