#include "tests/export/Exportfixture.h"
#include "tests/export/Xlsxreader.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskdataset.h"
#include "vesk/Veskexportexcel.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>
#include <tuple>

using namespace Qt::StringLiterals;
using testlib::AddEntry;
using testlib::XlsxCell;
using vesk::TVeskExportExcel;

namespace {

// The three rows of the "日期, 收入" cases.
void addThreeRows(const testlib::TestDatabase& db)
{
    AddEntry(db, {QStringLiteral("2009-05-01"), QStringLiteral("100"), QStringLiteral("0")});
    AddEntry(db, {QStringLiteral("2009-05-02"), QStringLiteral("12.5"), QStringLiteral("0")});
    AddEntry(db, {QStringLiteral("2009-05-03"), QStringLiteral("0.05"), QStringLiteral("0")});
}

QStringList dateIncome()
{
    return {QStringLiteral("日期"), QStringLiteral("收入")};
}

// Everything in the folder, hidden files too: a failed save must leave nothing behind.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestVeskExportExcel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString file(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void construction()
    {
        TVeskExportExcel e;
        QVERIFY(e.OpenFileName.isEmpty());
        QVERIFY(e.SaveFileName.isEmpty());
        QCOMPARE(e.ColPos(), 1);
        QCOMPARE(e.RowPos(), 1);
        QVERIFY(e.FieldList().isEmpty());
        QVERIFY(!e.Opened());
    }

    void positionWriters_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -5 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("seven") << 7 << 7;
    }

    void positionWriters()
    {
        QFETCH(int, value);
        QFETCH(int, stored);
        TVeskExportExcel e;
        e.SetColPos(value);
        e.SetRowPos(value);
        QCOMPARE(e.ColPos(), stored);
        QCOMPARE(e.RowPos(), stored);
    }

    // What a text written with SetCells is in the file: a plain decimal becomes a
    // number shown with the text's decimals, anything else stays text, every
    // character intact.
    void setCellsKeepsWhatCellsAre_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        const int n = XlsxCell::Number, t = XlsxCell::Text;
        QTest::newRow("integer") << u"42"_s << n << QVariant(42.0) << u"0"_s;
        QTest::newRow("amount") << u"12.50"_s << n << QVariant(12.5) << u"#,##0.00"_s;
        QTest::newRow("negative") << u"-3.5"_s << n << QVariant(-3.5) << u"#,##0.0"_s;
        QTest::newRow("below one") << u"0.05"_s << n << QVariant(0.05) << u"#,##0.00"_s;
        QTest::newRow("leading zeros") << u"00123"_s << t << QVariant(u"00123"_s) << QString();
        QTest::newRow("exponent") << u"1e5"_s << t << QVariant(u"1e5"_s) << QString();
        QTest::newRow("grouped") << u"1,234"_s << t << QVariant(u"1,234"_s) << QString();
        QTest::newRow("plus") << u"+1"_s << t << QVariant(u"+1"_s) << QString();
        QTest::newRow("dot only") << u"12."_s << t << QVariant(u"12."_s) << QString();
        QTest::newRow("too precise") << u"1234567890123456"_s << t << QVariant(u"1234567890123456"_s)
                                     << QString();
        QTest::newRow("blanks") << u" 7 "_s << t << QVariant(u" 7 "_s) << QString();
        QTest::newRow("date text") << u"2009-05-01"_s << t << QVariant(u"2009-05-01"_s) << QString();
        QTest::newRow("chinese") << u"往来单位：甲公司"_s << t << QVariant(u"往来单位：甲公司"_s)
                                 << QString();
        QTest::newRow("emoji") << u"收入😀💰"_s << t << QVariant(u"收入😀💰"_s) << QString();
        QTest::newRow("not in gbk") << u"€ ẞ Ж 한"_s << t << QVariant(u"€ ẞ Ж 한"_s) << QString();
        QTest::newRow("line breaks") << u"a\r\nb\tc"_s << t << QVariant(u"a\r\nb\tc"_s) << QString();
        QTest::newRow("control") << u"\u0001控\u001f"_s << t << QVariant(u"\u0001控\u001f"_s) << QString();
        QTest::newRow("escape lookalike") << u"_x0041_"_s << t << QVariant(u"_x0041_"_s) << QString();
        QTest::newRow("nul") << QStringView(u"a\0b", 3).toString() << t
                             << QVariant(QStringView(u"a\0b", 3).toString()) << QString();
        QTest::newRow("non-character")
            << u"x\uFFFFy\uFFFE"_s << t << QVariant(u"x\uFFFFy\uFFFE"_s) << QString();
        const QString longText = QString(32767, QChar(0x4E2D));
        QTest::newRow("longest") << longText << t << QVariant(longText) << QString();
    }

    void sheetNameAndBoldRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("the list's") << u"资金流水账"_s << u"资金流水账"_s;
        QTest::newRow("none") << QString() << u"Sheet1"_s;
        QTest::newRow("forbidden characters") << u"收[入]:支*出?/余\\额"_s << u"收 入  支 出  余 额"_s;
        QTest::newRow("quoted") << u"'往来单位'"_s << u"往来单位"_s;
        QTest::newRow("too long") << QString(40, QChar(0x8D26)) << QString(31, QChar(0x8D26));
        QTest::newRow("too long at an emoji")
            << QString(30, QChar(0x8D26)) + u"😀"_s << QString(30, QChar(0x8D26));
    }

    // The sheet takes a name a workbook can hold; bold rows are bold in every kind of
    // cell, the heading too, and the others stay plain.
    void sheetNameAndBoldRows()
    {
        QFETCH(QString, name);
        QFETCH(QString, sheet);
        TVeskExportExcel e;
        e.SaveFileName = file(u"named.xlsx"_s);
        e.Open();
        e.SheetName = name;
        e.SetCells(1, 1, u"一个很长很长很长很长很长很长很长很长的标题"_s);
        e.SetHeadingRow(1);
        e.SetCells(1, 2, u"日期"_s);
        e.SetCells(2, 2, u"金额"_s);
        e.SetRowBold(2);
        e.SetCells(1, 3, u"甲"_s);
        e.SetCells(2, 3, u"1234567.5"_s);
        e.SetCells(1, 4, u"合计"_s);
        e.SetCells(2, 4, u"1234567.5"_s);
        e.SetRowBold(4);
        e.Quit();

        const testlib::XlsxContent x = testlib::ReadXlsx(e.SaveFileName);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.title, sheet);
        for (const auto& [col, row, bold] : {std::tuple{1, 1, true},
                                             {1, 2, true},
                                             {2, 2, true},
                                             {1, 3, false},
                                             {2, 3, false},
                                             {1, 4, true},
                                             {2, 4, true}})
            QVERIFY2(x.Cell(col, row).bold == bold, qPrintable(u"%1,%2"_s.arg(col).arg(row)));
        QCOMPARE(x.Cell(2, 4).type, XlsxCell::Number);
        QCOMPARE(x.Cell(2, 4).value.toDouble(), 1234567.5);
        QCOMPARE(x.Shown(2, 4), u"1,234,567.5"_s);
        QCOMPARE(x.Shown(2, 3), u"1,234,567.5"_s);
        // The heading runs over the cells beside it and widens no column.
        QVERIFY2(x.widths.value(u"A"_s) < 10, qPrintable(QString::number(x.widths.value(u"A"_s))));
    }

    void setCellsKeepsWhatCellsAre()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        TVeskExportExcel e;
        e.SaveFileName = file(u"cells.xlsx"_s);
        e.Open();
        e.SetCells(2, 3, text);
        QCOMPARE(e.GetCells(2, 3), text);
        e.Quit();

        const testlib::XlsxContent x = testlib::ReadXlsx(e.SaveFileName);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.sheets, 1);
        QCOMPARE(x.cells.size(), 1);
        QVERIFY(x.Has(2, 3));
        const XlsxCell c = x.Cell(2, 3);
        QCOMPARE(int(c.type), type);
        if (type == XlsxCell::Number) {
            QCOMPARE(c.value.toDouble(), value.toDouble());
            QCOMPARE(c.numberFormat, format);
        } else {
            QCOMPARE(c.value.toString(), value.toString());
        }
    }

    // SetCells and GetCells keep the position they were given; a later write wins
    // and an empty text clears the cell.
    void setCellsPositions()
    {
        TVeskExportExcel e;
        e.SaveFileName = file(u"positions.xlsx"_s);
        e.Open();
        e.SetCells(5, 9, u"甲"_s);
        QCOMPARE(e.ColPos(), 5);
        QCOMPARE(e.RowPos(), 9);
        QCOMPARE(e.GetCells(3, 2), QString());
        QCOMPARE(e.ColPos(), 3);
        QCOMPARE(e.RowPos(), 2);
        e.SetCells(1, 1, u"旧"_s);
        e.SetCells(2, 1, u"去掉"_s);
        e.SetCells(1, 1, u"新"_s);
        e.SetCells(2, 1, QString());
        QCOMPARE(e.GetCells(1, 1), u"新"_s);
        QCOMPARE(e.GetCells(5, 9), u"甲"_s);
        e.Quit();

        const testlib::XlsxContent x = testlib::ReadXlsx(e.SaveFileName);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.cells.size(), 2);
        QCOMPARE(x.Shown(1, 1), u"新"_s);
        QCOMPARE(x.Shown(5, 9), u"甲"_s);
    }

    // A position the sheet does not have fails the call, which closes the workbook.
    void outsideTheSheet_data()
    {
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("write column 0") << true << 0 << 1 << TVeskExportExcel::WriteMessage();
        QTest::newRow("write past last row") << true << 1 << 1048577 << TVeskExportExcel::WriteMessage();
        QTest::newRow("read row 0") << false << 1 << 0 << TVeskExportExcel::ReadMessage();
        QTest::newRow("read past last column") << false << 16385 << 1 << TVeskExportExcel::ReadMessage();
    }

    void outsideTheSheet()
    {
        QFETCH(bool, write);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(QString, message);
        TVeskExportExcel e;
        e.SaveFileName = file(u"outside.xlsx"_s);
        e.Open();
        e.SetCells(1, 1, u"先写"_s);
        const QString got =
            testlib::Raised([&] { write ? e.SetCells(col, row, u"x"_s) : (void)e.GetCells(col, row); });
        QCOMPARE(got, message);
        QVERIFY(!e.Opened());
        QCOMPARE(e.ColPos(), 1);
        QCOMPARE(e.RowPos(), 1);
        e.Quit();
        QVERIFY(entries(m_dir.path()).isEmpty());
    }

    void textTooLongForACell()
    {
        TVeskExportExcel e;
        e.Open();
        QCOMPARE(testlib::Raised([&] { e.SetCells(1, 1, QString(32768, QLatin1Char('a'))); }),
                 TVeskExportExcel::WriteMessage());
        QVERIFY(!e.Opened());
    }

    // After Quit() (and before Open()) the cell calls do nothing.
    void closedDoesNothing()
    {
        testlib::TestDatabase db;
        addThreeRows(db);
        const auto ds = testlib::OpenJournal(db);
        TVeskExportExcel e;
        e.SetDataSource(ds.get());
        e.SetFieldList(dateIncome());
        QStringList events;
        e.OnExportBefore = [&](TVeskExportExcel*) { events << u"before"_s; };
        e.OnQuit = [&](TVeskExportExcel*) { events << u"quit"_s; };
        e.Open();
        e.SetCells(1, 1, u"甲"_s);
        e.Quit();
        events.clear();

        e.SaveFileName = file(u"after.xlsx"_s);
        e.SetCells(3, 4, u"乙"_s);
        QCOMPARE(e.ColPos(), 1);
        QCOMPARE(e.RowPos(), 1);
        QCOMPARE(e.GetCells(1, 1), QString());
        QCOMPARE(e.Export(), 0);
        QCOMPARE(e.RowPos(), 1);
        e.Quit();
        QVERIFY(events.isEmpty());
        QVERIFY(entries(m_dir.path()).isEmpty());
    }

    void quitWithoutNameWritesNothing()
    {
        const QString before = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        TVeskExportExcel e;
        bool quit = false;
        e.OnQuit = [&](TVeskExportExcel* sender) { quit = sender == &e && !sender->Opened(); };
        e.Open();
        e.SetCells(1, 1, u"不保存"_s);
        e.Quit();
        QDir::setCurrent(before);
        QVERIFY(quit);
        QVERIFY(!e.Opened());
        QVERIFY(entries(m_dir.path()).isEmpty());
    }

    // Opening an existing workbook is not offered: the writer only creates files.
    void openFileNameIsRefused()
    {
        TVeskExportExcel e;
        e.SaveFileName = file(u"first.xlsx"_s);
        e.Open();
        e.SetCells(1, 1, u"旧"_s);
        e.Quit();
        e.OpenFileName = e.SaveFileName;
        e.SaveFileName = file(u"second.xlsx"_s);
        QCOMPARE(testlib::Raised([&] { e.Open(); }), TVeskExportExcel::OpenMessage());
        QVERIFY(!e.Opened());
        e.SetCells(1, 1, u"新"_s);
        e.Quit();
        QVERIFY(!QFile::exists(e.SaveFileName));
    }

    void failingOpenHandlerCloses()
    {
        TVeskExportExcel e;
        e.OnOpen = [](TVeskExportExcel*) { throw std::runtime_error("handler"); };
        QCOMPARE(testlib::Raised([&] { e.Open(); }), TVeskExportExcel::OpenMessage());
        QVERIFY(!e.Opened());
    }

    void eventsInOrder()
    {
        testlib::TestDatabase db;
        addThreeRows(db);
        const auto ds = testlib::OpenJournal(db);
        TVeskExportExcel e;
        e.SaveFileName = file(u"events.xlsx"_s);
        e.SetDataSource(ds.get());
        e.SetFieldList(dateIncome());
        QStringList log;
        auto note = [&](const QString& name) {
            return [&, name](TVeskExportExcel* sender) {
                log << QStringLiteral("%1 %2 row%3 %4")
                           .arg(name, sender->Opened() ? u"opened"_s : u"closed"_s)
                           .arg(sender->RowPos())
                           .arg(QFile::exists(e.SaveFileName) ? u"file"_s : u"nofile"_s);
            };
        };
        e.OnOpen = note(u"open"_s);
        e.OnExportBefore = note(u"before"_s);
        e.OnExportAfter = note(u"after"_s);
        e.OnQuit = note(u"quit"_s);
        e.Open();
        QCOMPARE(e.Export(), 3);
        e.Quit();
        const QStringList expected{u"open opened row1 nofile"_s, u"before opened row1 nofile"_s,
                                   u"after opened row4 nofile"_s, u"quit closed row4 file"_s};
        QCOMPARE(log, expected);
    }

    void exportWithoutFieldsDoesNothing()
    {
        testlib::TestDatabase db;
        addThreeRows(db);
        const auto ds = testlib::OpenJournal(db);
        TVeskExportExcel e;
        e.SetDataSource(ds.get());
        int events = 0;
        e.OnExportBefore = [&](TVeskExportExcel*) { ++events; };
        e.OnExportAfter = [&](TVeskExportExcel*) { ++events; };
        e.Open();
        QCOMPARE(e.Export(), 0);
        QCOMPARE(events, 0);
        QCOMPARE(e.RowPos(), 1);
        QVERIFY(e.Opened());
        e.Quit();
    }

    // Rows go below the current position, columns from ColPos on, without a header;
    // a second export appends below the first.
    void exportAppendsFromPosition_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::newRow("A1") << 1 << 1;
        QTest::newRow("C2") << 3 << 2;
    }

    void exportAppendsFromPosition()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        testlib::TestDatabase db;
        addThreeRows(db);
        const auto ds = testlib::OpenJournal(db);
        ds->SetRecNo(2);
        TVeskExportExcel e;
        e.SaveFileName = file(u"append.xlsx"_s);
        e.SetDataSource(ds.get());
        e.SetFieldList(dateIncome());
        e.SetColPos(col);
        e.SetRowPos(row);
        e.Open();
        QCOMPARE(e.Export(), 3);
        QCOMPARE(e.RowPos(), row + 3);
        QCOMPARE(e.ColPos(), col);
        QCOMPARE(e.Export(), 3);
        QCOMPARE(e.RowPos(), row + 6);
        QCOMPARE(ds->RecNo(), 2);
        e.Quit();

        const testlib::XlsxContent x = testlib::ReadXlsx(e.SaveFileName);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.cells.size(), 12);
        const QStringList dates{u"2009-05-01"_s, u"2009-05-02"_s, u"2009-05-03"_s};
        const QList<double> incomes{100, 12.5, 0.05};
        for (int i = 0; i < 6; ++i) {
            const XlsxCell date = x.Cell(col, row + i);
            QCOMPARE(int(date.type), int(XlsxCell::Date));
            QCOMPARE(date.value.toDateTime().date().toString(Qt::ISODate), dates[i % 3]);
            QCOMPARE(date.numberFormat, u"yyyy-mm-dd"_s);
            const XlsxCell income = x.Cell(col + 1, row + i);
            QCOMPARE(int(income.type), int(XlsxCell::Number));
            QCOMPARE(income.value.toDouble(), incomes[i % 3]);
            QCOMPARE(income.numberFormat, u"#,##0.00"_s);
        }
    }

    // Every journal column keeps its kind: keys and amounts are numbers, the date a
    // date, texts stay texts (receipt numbers keep their leading zeros), an empty
    // column leaves its cell empty; the columns are about as wide as their content.
    void exportKeepsKinds()
    {
        testlib::TestDatabase db;
        const QString remark = QString(24, QChar(0x5907)); // 备
        AddEntry(db, {u"2009-12-31"_s, u"1234.56"_s, u"0"_s, u"甲公司😀"_s, u"货款"_s, u"00123"_s, u"现金"_s,
                      u"_x0041_"_s, u"张三"_s, remark});
        AddEntry(db, {u"1900-01-01"_s, QString(), u"-7.5"_s, u"乙"_s, QString(), u"12"_s, QString(),
                      QString(), QString(), QString()});
        const auto ds = testlib::OpenJournal(db);
        const QStringList fields = testlib::ExportFields();
        TVeskExportExcel e;
        e.SaveFileName = file(u"kinds.xlsx"_s);
        e.SetDataSource(ds.get());
        e.SetFieldList(fields);
        e.Open();
        QCOMPARE(e.Export(), 2);
        e.Quit();

        const testlib::XlsxContent x = testlib::ReadXlsx(e.SaveFileName);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.maxRow, 2);
        QCOMPARE(x.maxColumn, 11);
        const auto type = [&](int col, int row) { return int(x.Cell(col, row).type); };
        QCOMPARE(type(1, 1), int(XlsxCell::Number));
        QCOMPARE(x.Shown(1, 1), ds->Text(0, ds->FieldIndex(u"索引"_s)));
        QCOMPARE(type(2, 1), int(XlsxCell::Date));
        QCOMPARE(x.Shown(2, 1), u"2009-12-31"_s);
        QCOMPARE(type(2, 2), int(XlsxCell::Date));
        QCOMPARE(x.Shown(2, 2), u"1900-01-01"_s);
        QCOMPARE(type(3, 1), int(XlsxCell::Number));
        QCOMPARE(x.Cell(3, 1).value.toDouble(), 1234.56);
        QVERIFY(!x.Has(3, 2)); // NULL
        QCOMPARE(type(4, 1), int(XlsxCell::Number));
        QCOMPARE(x.Cell(4, 1).value.toDouble(), 0.0);
        QCOMPARE(x.Cell(4, 2).value.toDouble(), -7.5);
        QCOMPARE(type(5, 1), int(XlsxCell::Text));
        QCOMPARE(x.Shown(5, 1), u"甲公司😀"_s);
        QCOMPARE(x.Shown(6, 1), u"货款"_s);
        QVERIFY(!x.Has(6, 2)); // NULL
        QCOMPARE(type(7, 1), int(XlsxCell::Text));
        QCOMPARE(x.Shown(7, 1), u"00123"_s);
        QCOMPARE(type(7, 2), int(XlsxCell::Text));
        QCOMPARE(x.Shown(7, 2), u"12"_s);
        QCOMPARE(x.Shown(9, 1), u"_x0041_"_s);
        QCOMPARE(x.Shown(11, 1), remark);

        QVERIFY(x.widths.value(u"K"_s) >= 2 * 24);
        QVERIFY(x.widths.value(u"K"_s) <= 2 * 24 + 10);
        QVERIFY(x.widths.value(u"B"_s) >= 10);
        QVERIFY(x.widths.value(u"A"_s) < 10);
        QVERIFY(x.widths.value(u"E"_s) > x.widths.value(u"F"_s));
    }

    void exportOfNoRows()
    {
        testlib::TestDatabase db;
        const auto ds = testlib::OpenJournal(db);
        TVeskExportExcel e;
        e.SaveFileName = file(u"empty.xlsx"_s);
        e.SetDataSource(ds.get());
        e.SetFieldList(dateIncome());
        int after = 0;
        e.OnExportAfter = [&](TVeskExportExcel*) { ++after; };
        e.Open();
        QCOMPARE(e.Export(), 0);
        QCOMPARE(after, 1);
        QCOMPARE(e.RowPos(), 1);
        e.Quit();
        const testlib::XlsxContent x = testlib::ReadXlsx(e.SaveFileName);
        QVERIFY2(x.ok, qPrintable(x.error));
        QVERIFY(x.cells.isEmpty());
    }

    // A failing export closes the workbook, gives the export message and leaves the
    // position as it was before the export.
    void failingExportRestoresPosition_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("midway");
        QTest::newRow("unknown field") << QStringList{u"日期"_s, u"没有的字段"_s} << 2 << 5 << false;
        QTest::newRow("past the last row") << dateIncome() << 1 << 1048575 << false;
        QTest::newRow("past the last column") << dateIncome() << 16384 << 3 << false;
        QTest::newRow("midway") << dateIncome() << 2 << 3 << true;
    }

    void failingExportRestoresPosition()
    {
        QFETCH(QStringList, fields);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(bool, midway);
        testlib::TestDatabase db;
        addThreeRows(db);
        if (midway)
            testlib::AddEntries(db, 2000);
        const auto ds = testlib::OpenJournal(db);
        ds->SetRecNo(3);
        TVeskExportExcel e;
        e.SaveFileName = file(u"failed.xlsx"_s);
        e.SetDataSource(ds.get());
        e.SetFieldList(fields);
        bool after = false;
        e.OnExportAfter = [&](TVeskExportExcel*) { after = true; };
        int movedTo = 0;
        if (midway) {
            e.OnProgress = [&](TVeskExportExcel* sender, TVeskExportExcel::TStage, qint64 done, qint64) {
                if (done < 1000)
                    return true;
                movedTo = sender->RowPos();
                throw std::runtime_error("midway");
            };
        }
        e.Open();
        e.SetCells(1, 1, u"已写"_s);
        e.SetColPos(col);
        e.SetRowPos(row);
        QCOMPARE(testlib::Raised([&] { e.Export(); }), TVeskExportExcel::ExportMessage());
        QCOMPARE(e.ColPos(), col);
        QCOMPARE(e.RowPos(), row);
        QVERIFY(!e.Opened());
        QVERIFY(!after);
        QCOMPARE(ds->RecNo(), 3);
        QVERIFY(!midway || movedTo > row);
        e.Quit();
        QVERIFY(entries(m_dir.path()).isEmpty());
    }

    // A save that cannot be done gives the save message, closes, and leaves no file
    // (and no half-written temporary one) behind; what was there before stays.
    void unwritableTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("isFolder");
        QTest::newRow("missing folder") << u"没有的文件夹/导出.xlsx"_s << false;
        QTest::newRow("target is a folder") << u"已有文件夹.xlsx"_s << true;
    }

    void unwritableTarget()
    {
        QFETCH(QString, target);
        QFETCH(bool, isFolder);
        if (isFolder)
            QVERIFY(QDir(m_dir.path()).mkpath(target + u"/里面"_s));
        const QStringList before = entries(m_dir.path());
        TVeskExportExcel e;
        e.SaveFileName = file(target);
        bool quit = false;
        e.OnQuit = [&](TVeskExportExcel*) { quit = true; };
        e.Open();
        e.SetCells(1, 1, u"内容"_s);
        QCOMPARE(testlib::Raised([&] { e.Quit(); }), TVeskExportExcel::SaveMessage());
        QVERIFY(!e.Opened());
        QVERIFY(!quit);
        QCOMPARE(entries(m_dir.path()), before);
        QCOMPARE(QFileInfo(e.SaveFileName).isDir(), isFolder);
        if (isFolder)
            QCOMPARE(entries(e.SaveFileName), QStringList{u"里面"_s});
    }

    void saveReplacesAnOlderFile()
    {
        const QString target = file(u"旧文件.xlsx"_s);
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("not a workbook");
        }
        TVeskExportExcel e;
        e.SaveFileName = target;
        e.Open();
        e.SetCells(1, 1, u"新的"_s);
        e.Quit();
        QCOMPARE(entries(m_dir.path()), QStringList{u"旧文件.xlsx"_s});
        const testlib::XlsxContent x = testlib::ReadXlsx(target);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.Shown(1, 1), u"新的"_s);
    }

    // What a killed save left behind goes with the next save to that folder; a fresh
    // temporary (another copy saving right now) and files not of our naming stay.
    void staleTemporariesGo()
    {
        const auto make = [this](const QString& name, int ageSeconds) {
            QFile f(file(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("partial");
            QVERIFY(f.flush()); // before the time is set, or the write sets it again
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                  QFileDevice::FileModificationTime));
        };
        make(u".~旧账.xlsx.1a2b3c4d.tmp"_s, 3600);
        make(u".~其他.xlsx.ff.tmp"_s, 86400);
        make(u".~正在写.xlsx.9e.tmp"_s, 5);
        make(u".~别人的.tmp"_s, 86400);
        make(u"报表.xlsx.tmp"_s, 86400);
        TVeskExportExcel e;
        e.SaveFileName = file(u"新账.xlsx"_s);
        e.Open();
        e.SetCells(1, 1, u"内容"_s);
        e.Quit();
        QStringList left = entries(m_dir.path());
        left.sort();
        QStringList expected{u".~别人的.tmp"_s, u".~正在写.xlsx.9e.tmp"_s, u"报表.xlsx.tmp"_s,
                             u"新账.xlsx"_s};
        expected.sort();
        QCOMPARE(left, expected);
    }

    // A killed save's temporary names its program's pid: it goes at the next save into
    // that folder however fresh it is, unless that program still runs.
    void killedSavesTemporaryGoesWhateverItsAge()
    {
        const auto make = [this](const QString& name) {
            QFile f(file(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("partial");
        };
        // A program that has ended, and one that runs but is not this program.
        QProcess ended;
        ended.start(u"true"_s);
        QVERIFY(ended.waitForFinished());
        QProcess other;
        other.start(u"sleep"_s, {u"30"_s});
        QVERIFY(other.waitForStarted());
        const auto killedName = u".~旧账.xlsx.p%1-1a2b.tmp"_s.arg(ended.processId());
        const auto otherName = u".~别的程序.xlsx.p%1-ff.tmp"_s.arg(other.processId());
        const auto ownName = u".~正在写.xlsx.p%1-9e.tmp"_s.arg(QCoreApplication::applicationPid());
        make(killedName);
        make(otherName);
        make(ownName);
        TVeskExportExcel e;
        e.SaveFileName = file(u"新账.xlsx"_s);
        e.Open();
        e.SetCells(1, 1, u"内容"_s);
        e.Quit();
        other.kill();
        other.waitForFinished();
        QStringList left = entries(m_dir.path());
        left.sort();
        QStringList expected{ownName, u"新账.xlsx"_s};
        expected.sort();
        QCOMPARE(left, expected);
    }

    // A progress handler that says stop cancels: no file, the workbook closed, the
    // position as before.
    void cancelWritesNothing_data()
    {
        QTest::addColumn<int>("stage");
        QTest::newRow("export") << int(TVeskExportExcel::TStage::Export);
        QTest::newRow("save") << int(TVeskExportExcel::TStage::Save);
    }

    void cancelWritesNothing()
    {
        QFETCH(int, stage);
        testlib::TestDatabase db;
        addThreeRows(db);
        const auto ds = testlib::OpenJournal(db);
        TVeskExportExcel e;
        e.SaveFileName = file(u"cancelled.xlsx"_s);
        e.SetDataSource(ds.get());
        e.SetFieldList(dateIncome());
        e.OnProgress = [&](TVeskExportExcel*, TVeskExportExcel::TStage s, qint64, qint64) {
            return int(s) != stage;
        };
        bool cancelled = false;
        e.Open();
        try {
            e.Export();
            QCOMPARE(e.RowPos(), 4);
            e.Quit();
        } catch (const vesk::TExportCancelled&) {
            cancelled = true;
        }
        QVERIFY(cancelled);
        QVERIFY(!e.Opened());
        QCOMPARE(e.RowPos(), stage == int(TVeskExportExcel::TStage::Export) ? 1 : 4);
        QVERIFY(entries(m_dir.path()).isEmpty());
    }

    // What Export() took is what the file holds, whatever happens to the row set
    // before Quit(); a cell written over the exported rows later wins.
    void exportedRowsOutliveTheirRowSet_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("kept") << u"kept"_s;
        QTest::newRow("reopened on other rows") << u"reopened"_s;
        QTest::newRow("closed") << u"closed"_s;
        QTest::newRow("destroyed") << u"destroyed"_s;
        QTest::newRow("a cell written over it") << u"overwritten"_s;
    }

    void exportedRowsOutliveTheirRowSet()
    {
        QFETCH(QString, then);
        testlib::TestDatabase db;
        addThreeRows(db);
        auto ds = testlib::OpenJournal(db);
        TVeskExportExcel e;
        e.SaveFileName = file(u"kept.xlsx"_s);
        e.SetDataSource(ds.get());
        e.SetFieldList(dateIncome());
        e.Open();
        e.SetCells(1, 1, u"标题"_s);
        e.SetRowPos(2);
        QCOMPARE(e.Export(), 3);
        QCOMPARE(e.GetCells(2, 3), u"12.50"_s);
        if (then == u"reopened"_s) {
            ds->SetSelectSQL(u"SELECT '1999-01-01' AS \"日期\", 7 AS \"收入\" FROM RDB$DATABASE"_s);
            ds->Open();
        } else if (then == u"closed"_s) {
            ds->Close();
        } else if (then == u"destroyed"_s) {
            ds.reset();
        } else if (then == u"overwritten"_s) {
            e.SetCells(2, 3, u"改"_s);
            QCOMPARE(e.GetCells(2, 3), u"改"_s);
        }
        QCOMPARE(e.GetCells(1, 2), u"2009-05-01"_s);
        e.SetCells(1, 6, u"合计"_s);
        e.Quit();

        const testlib::XlsxContent x = testlib::ReadXlsx(e.SaveFileName);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.cells.size(), 8);
        QCOMPARE(x.Shown(1, 1), u"标题"_s);
        const QStringList dates{u"2009-05-01"_s, u"2009-05-02"_s, u"2009-05-03"_s};
        const QList<double> incomes{100, 12.5, 0.05};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(x.Cell(1, 2 + i).value.toDateTime().date().toString(Qt::ISODate), dates[i]);
            if (then == u"overwritten"_s && i == 1)
                QCOMPARE(x.Shown(2, 3), u"改"_s);
            else
                QCOMPARE(x.Cell(2, 2 + i).value.toDouble(), incomes[i]);
        }
        QCOMPARE(x.Shown(1, 6), u"合计"_s);
    }

    // Rows exported twice over the same place: the second export is what stays.
    void exportOverAnExportReplacesIt()
    {
        testlib::TestDatabase db;
        addThreeRows(db);
        const auto ds = testlib::OpenJournal(db);
        TVeskExportExcel e;
        e.SaveFileName = file(u"twice.xlsx"_s);
        e.SetDataSource(ds.get());
        e.Open();
        e.SetFieldList(dateIncome());
        e.Export();
        e.SetRowPos(2);
        e.SetColPos(2);
        e.SetFieldList({u"收入"_s});
        e.Export();
        e.Quit();
        const testlib::XlsxContent x = testlib::ReadXlsx(e.SaveFileName);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.cells.size(), 7);
        QCOMPARE(x.Cell(2, 1).value.toDouble(), 100.0);
        QCOMPARE(x.Cell(2, 2).value.toDouble(), 100.0);
        QCOMPARE(x.Cell(2, 3).value.toDouble(), 12.5);
        QCOMPARE(x.Cell(2, 4).value.toDouble(), 0.05);
        QCOMPARE(x.Cell(1, 3).value.toDateTime().date(), QDate(2009, 5, 3));
    }

    // Rows read from a query while the file is written: a count that does not match
    // what the query answers leaves no file, and the query's transaction ends with the
    // save whether it finished, failed or was cancelled.
    void rowsFromAQueryEndWithTheSave_data()
    {
        QTest::addColumn<int>("counted");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("as many as counted") << 3 << false << u"written"_s;
        QTest::newRow("fewer than counted") << 4 << false << u"failed"_s;
        QTest::newRow("more than counted") << 2 << false << u"failed"_s;
        QTest::newRow("cancelled while saving") << 3 << true << u"cancelled"_s;
    }

    void rowsFromAQueryEndWithTheSave()
    {
        QFETCH(int, counted);
        QFETCH(bool, cancel);
        QFETCH(QString, outcome);
        testlib::TestDatabase db;
        addThreeRows(db);
        const QString transactions =
            u"SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"_s;
        const int idle = db.Scalar(transactions).toInt();
        const QString connection = db.Module()->ConnectionName();
        const QString sql = u"SELECT \"日期\", \"收入\" FROM \"资金流水账\" ORDER BY \"索引\""_s;
        int open = 0;
        TVeskExportExcel e;
        e.SaveFileName = file(u"query.xlsx"_s);
        e.SetFieldList(dateIncome());
        e.SetRowStream(
            [&] {
                auto rows = std::make_unique<vesk::TVeskRowStream>(connection, sql, dateIncome());
                open = db.Scalar(transactions).toInt();
                return rows;
            },
            counted);
        e.OnProgress = [&](TVeskExportExcel*, TVeskExportExcel::TStage s, qint64 done, qint64) {
            return !(cancel && s == TVeskExportExcel::TStage::Save && done > 0);
        };
        QString result = u"written"_s;
        e.Open();
        e.SetCells(1, 1, u"日期"_s);
        e.SetCells(2, 1, u"收入"_s);
        e.SetColPos(1);
        e.SetRowPos(2);
        QCOMPARE(e.Export(), counted);
        QCOMPARE(e.RowPos(), 2 + counted);
        e.SetCells(1, e.RowPos(), u"合计"_s);
        try {
            e.Quit();
        } catch (const vesk::TExportCancelled&) {
            result = u"cancelled"_s;
        } catch (const vesk::Exception& error) {
            QCOMPARE(error.Message(), TVeskExportExcel::SaveMessage());
            result = u"failed"_s;
        }
        QCOMPARE(result, outcome);
        QCOMPARE(open, idle + 1);
        QCOMPARE(db.Scalar(transactions).toInt(), idle);
        if (outcome != u"written"_s) {
            QVERIFY(entries(m_dir.path()).isEmpty());
            return;
        }
        const testlib::XlsxContent x = testlib::ReadXlsx(e.SaveFileName);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.maxRow, 5);
        QCOMPARE(x.Cell(1, 2).type, testlib::XlsxCell::Date);
        QCOMPARE(x.Cell(1, 4).value.toDateTime().date(), QDate(2009, 5, 3));
        QCOMPARE(x.Cell(2, 3).value.toDouble(), 12.5);
        QCOMPARE(x.Cell(2, 3).numberFormat, u"#,##0.00"_s);
        QCOMPARE(x.Shown(1, 5), u"合计"_s);
    }
};

VUZUR_TEST_MAIN(TestVeskExportExcel)
#include "tst_veskexportexcel.moc"
