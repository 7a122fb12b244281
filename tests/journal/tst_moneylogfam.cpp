#include "export/Exportexcelfrm.h"
#include "journal/Moneylogeditfrm.h"
#include "journal/Moneylogfam.h"
#include "journal/Totalsbar.h"
#include "tests/export/Xlsxreader.h"
#include "tests/journal/Journaltestdata.h"
#include "tests/testlib/Loggedin.h"
#include "tests/testlib/Pdfreader.h"
#include "ui/Datebox.h"
#include "ui/Tamobase.h"
#include "vesk/Veskdatagrid.h"
#include <QSignalSpy>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;
using journaltest::addEntry;

class TestMoneylogfam : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TestDatabase> db;
    std::unique_ptr<TRightsOverride> clerk;
    std::unique_ptr<T资金流水账框架> frame;

    QStringList column(int col) const
    {
        QStringList texts;
        const QAbstractItemModel* model = frame->grd数据->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, col).data().toString();
        return texts;
    }
    QStringList dates() const { return column(1); }

    // A spread of dates around May 2009 and the turns of the years.
    void addSpread()
    {
        for (const char* date :
             {"2008-01-01", "2008-12-31", "2009-01-01", "2009-04-30", "2009-05-01", "2009-05-10",
              "2009-05-10", "2009-05-31", "2009-06-01", "2009-12-31", "2010-01-01"})
            addEntry(*db, QString::fromLatin1(date));
    }

    // As the user picks a date (the picker's own change signal runs).
    void pick(const QDate& date) { frame->dtp日期->setDate(date); }
    void choose(int period) { frame->cbb查询->setCurrentIndex(period); }

private slots:
    void init()
    {
        db = std::make_unique<testlib::TestDatabase>();
        clerk = testlib::LogInWithEveryRight();
        frame = std::make_unique<T资金流水账框架>();
        frame->resize(1100, 500);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }

    void cleanup()
    {
        frame.reset();
        clerk.reset();
        db.reset();
    }

    // An empty grid on a day with entries would look like lost data.
    void openingListsToday()
    {
        addEntry(*db, DateText(QDate::currentDate()), 1, u"5"_s);
        addEntry(*db, DateText(QDate::currentDate()), 0, u"7"_s);
        addEntry(*db, DateText(QDate::currentDate().addDays(-1)));
        frame = std::make_unique<T资金流水账框架>();

        QCOMPARE(frame->Title(), u"资金流水账"_s);
        QCOMPARE(frame->cbb查询->currentText(), u"当天"_s);
        QCOMPARE(frame->dtp日期->date(), QDate::currentDate());
        QCOMPARE(frame->DataSet(), frame->Journal->ds数据);
        QCOMPARE(dates(), QStringList(2, DateText(QDate::currentDate())));
        QCOMPARE(frame->Journal->ds数据->RecNo(), 1);
        QCOMPARE(frame->grd数据->currentIndex().row(), 0);
    }

    // The period chosen last is the one the next journal opens with, around today.
    void lastPeriodIsRemembered()
    {
        addEntry(*db, DateText(QDate::currentDate()));
        addEntry(*db, DateText(QDate::currentDate().addYears(-1)));
        frame->cbb查询->setCurrentIndex(2); // 本年
        frame = std::make_unique<T资金流水账框架>();
        QCOMPARE(frame->cbb查询->currentText(), u"本年"_s);
        QCOMPARE(dates(), QStringList{DateText(QDate::currentDate())});
    }

    void controlsOfThePeriodPanel()
    {
        QCOMPARE(frame->pnl3->height(), 39);
        // Below the toolbar, above the grid.
        auto* layout = static_cast<QVBoxLayout*>(frame->layout());
        QCOMPARE(layout->indexOf(frame->pnl3), layout->indexOf(frame->tlb1) + 1);
        // The search row between the period and the grid, the totals below the grid.
        QCOMPARE(layout->indexOf(frame->pnl搜索), layout->indexOf(frame->pnl3) + 1);
        QCOMPARE(layout->indexOf(frame->grd数据), layout->indexOf(frame->pnl搜索) + 1);
        QCOMPARE(layout->indexOf(frame->pnl合计), layout->indexOf(frame->grd数据) + 1);

        QCOMPARE(frame->cbb查询->count(), 4);
        QCOMPARE(frame->cbb查询->itemText(0), u"当天"_s);
        QCOMPARE(frame->cbb查询->itemText(1), u"本月"_s);
        QCOMPARE(frame->cbb查询->itemText(2), u"本年"_s);
        QCOMPARE(frame->cbb查询->itemText(3), u"日期范围"_s);
        QVERIFY(!frame->cbb查询->isEditable());

        QVERIFY(frame->dtp日期->calendarPopup());
        QCOMPARE(frame->dtp日期->displayFormat(),
                 QLocale(QLocale::Chinese, QLocale::China).dateFormat(QLocale::LongFormat));

        const QList<QPair<QToolButton*, QString>> buttons{
            {frame->btn上一天, u"上一天"_s}, {frame->btn下一天, u"下一天"_s}, {frame->btn刷新, QString()}};
        int left = frame->dtp日期->geometry().right();
        for (const auto& [button, hint] : buttons) {
            QCOMPARE(button->size(), QSize(32, 32));
            QVERIFY(button->autoRaise());
            QVERIFY(!button->icon().isNull());
            QCOMPARE(button->toolTip(), hint);
            QVERIFY(button->geometry().left() > left);
            left = button->geometry().right();
        }
        QVERIFY(frame->cbb查询->geometry().right() < frame->dtp日期->geometry().left());
    }

    void gridColumns()
    {
        addEntry(*db, u"2009-05-10"_s, 1, u"12.5"_s, u"甲公司"_s);
        addEntry(*db, u"2009-05-10"_s, 0, u"1234567.8"_s, u"乙公司"_s);
        QAbstractItemModelTester tester(frame->grd数据->model());
        pick(QDate(2009, 5, 10));

        struct Column
        {
            QString title;
            Qt::Alignment alignment;
        };
        const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight, centre = Qt::AlignHCenter;
        const QList<Column> expected{
            {u"编号"_s, right},    {u"日期"_s, centre},     {u"收入"_s, right},      {u"支出"_s, right},
            {u"余额"_s, right},    {u"往来单位"_s, centre}, {u"款项用途"_s, centre}, {u"款项类别"_s, centre},
            {u"收据编号"_s, left}, {u"收据凭证"_s, centre}, {u"经手人"_s, centre},   {u"备注"_s, left},
            {u"类型"_s, centre},   {u"账户"_s, centre}};
        const QAbstractItemModel* model = frame->grd数据->model();
        QCOMPARE(model->columnCount(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(model->headerData(i, Qt::Horizontal).toString(), expected[i].title);
            QCOMPARE(model->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignCenter));
            const int alignment = model->index(0, i).data(Qt::TextAlignmentRole).toInt();
            QCOMPARE(alignment & int(Qt::AlignHorizontal_Mask), int(expected[i].alignment));
            // At least the list's width; wider where the content needs it.
            QVERIFY(frame->grd数据->columnWidth(i) >= (i == 0 ? 80 : 100));
        }
        // Amounts with two decimals; the kind shows as the non-zero amount.
        QCOMPARE(column(2), (QStringList{u"12.50"_s, u"0.00"_s}));
        QCOMPARE(column(3), (QStringList{u"0.00"_s, u"1,234,567.80"_s}));
        // The book's balance after each entry, in the book's order.
        QCOMPARE(column(4), (QStringList{u"12.50"_s, u"-1,234,555.30"_s}));
        QCOMPARE(column(5), (QStringList{u"甲公司"_s, u"乙公司"_s}));
        QVERIFY(column(0)[0].toLongLong() > 0);
    }

    void periodQueries_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("当天") << 0 << QDate(2009, 5, 10) << QStringList{u"2009-05-10"_s, u"2009-05-10"_s};
        QTest::newRow("当天 without entries") << 0 << QDate(2009, 5, 11) << QStringList{};
        QTest::newRow("本月 with both ends")
            << 1 << QDate(2009, 5, 10)
            << QStringList{u"2009-05-01"_s, u"2009-05-10"_s, u"2009-05-10"_s, u"2009-05-31"_s};
        QTest::newRow("本年 with both ends")
            << 2 << QDate(2009, 5, 10)
            << QStringList{u"2009-01-01"_s, u"2009-04-30"_s, u"2009-05-01"_s, u"2009-05-10"_s,
                           u"2009-05-10"_s, u"2009-05-31"_s, u"2009-06-01"_s, u"2009-12-31"_s};
    }

    void periodQueries()
    {
        QFETCH(int, period);
        QFETCH(QDate, date);
        QFETCH(QStringList, listed);
        addSpread();
        pick(date);
        choose(period);
        QStringList shown = dates();
        if (period == 0)
            shown.sort();
        QCOMPARE(shown, listed);
        QCOMPARE(frame->grd数据->currentIndex().row(), listed.isEmpty() ? -1 : 0);
    }

    void dayStep_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QDate>("to");
        QTest::newRow("下一天 from 本月 switches to 当天")
            << QDate(2009, 5, 9) << 1 << true << QDate(2009, 5, 10);
        QTest::newRow("上一天 from 本年 switches to 当天")
            << QDate(2009, 5, 11) << 2 << false << QDate(2009, 5, 10);
        QTest::newRow("31 January to 1 February") << QDate(2009, 1, 31) << 0 << true << QDate(2009, 2, 1);
        QTest::newRow("1 March back to 29 February, leap year")
            << QDate(2008, 3, 1) << 0 << false << QDate(2008, 2, 29);
        QTest::newRow("1 March back to 28 February") << QDate(2009, 3, 1) << 0 << false << QDate(2009, 2, 28);
        QTest::newRow("31 December to the next year")
            << QDate(2008, 12, 31) << 1 << true << QDate(2009, 1, 1);
    }

    void dayStep()
    {
        QFETCH(QDate, from);
        QFETCH(int, period);
        QFETCH(bool, forward);
        QFETCH(QDate, to);
        // Two entries on the target day, one on each of its neighbours and on the start.
        QList<QDate> days{from, to.addDays(-1), to.addDays(1), to, to};
        days.removeOne(to.addDays(forward ? -1 : 1)); // that neighbour is the start day
        for (const QDate& day : days)
            addEntry(*db, DateText(day));
        pick(from);
        choose(period);

        // A query closes and reopens the row set; count the openings.
        int queries = 0;
        vesk::TVeskDataSet* rows = frame->Journal->ds数据;
        connect(rows, &vesk::TVeskDataSet::changed, this, [&] { queries += rows->Active() ? 1 : 0; });
        QTest::mouseClick(forward ? frame->btn下一天 : frame->btn上一天, Qt::LeftButton);
        disconnect(rows, nullptr, this, nullptr);
        QCOMPARE(queries, 1);
        QCOMPARE(frame->dtp日期->date(), to);
        QCOMPARE(frame->cbb查询->currentIndex(), 0);
        QCOMPARE(dates(), QStringList(2, DateText(to)));
    }

    void aDateOfAnotherYearListsThatYear()
    {
        addSpread();
        pick(QDate(2009, 5, 10));
        choose(2);
        QCOMPARE(dates().size(), 8);
        pick(QDate(2008, 7, 1));
        QCOMPARE(frame->cbb查询->currentIndex(), 2);
        QCOMPARE(dates(), (QStringList{u"2008-01-01"_s, u"2008-12-31"_s}));
    }

    void queryErrorIsReported()
    {
        testlib::MessageRecorder messages;
        addSpread();
        pick(QDate(2009, 5, 10));
        QCOMPARE(dates().size(), 2);
        db->Exec(u"DROP TABLE \"资金流水账\""_s);
        choose(1);
        QCOMPARE(testlib::Headlines(messages.Texts()), QStringList{u"查询数据出错!"_s});
        QVERIFY2(testlib::Cause(messages.Last()).contains(u"does not exist"_s), qPrintable(messages.Last()));
        QCOMPARE(messages.messages.first().owner, frame.get());
        QCOMPARE(frame->cbb查询->currentIndex(), 1);
        QCOMPARE(frame->dtp日期->date(), QDate(2009, 5, 10));
        QCOMPARE(frame->grd数据->model()->rowCount(), 0);
    }

    void exportDoesNothingWithoutRows_data()
    {
        QTest::addColumn<bool>("queried");
        QTest::newRow("never queried") << false;
        QTest::newRow("empty list") << true;
    }

    void exportDoesNothingWithoutRows()
    {
        QFETCH(bool, queried);
        testlib::MessageRecorder messages;
        if (queried)
            frame->cbb查询Change();
        journaltest::ModalGuard guard;
        QTest::mouseClick(frame->btn导出, Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(guard.shown, QStringList());
        QVERIFY(messages.messages.isEmpty());
    }

    // GIVEN a listed month WHEN 导出 THEN the save dialog suggests the view and month in
    // the documents folder, and the sheet holds the grid's titles, in the grid's
    // order, above one row per listed entry.
    void exportWritesTheListedRows()
    {
        const qint64 first = addEntry(*db, u"2009-05-01"_s, 1, u"12.5"_s, u"甲公司"_s);
        db->Exec(u"INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                 u"\"款项用途\", "
                 "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\") VALUES "
                 "('2009-05-20', "
                 "0, 30, '0', '乙公司', '办公用品', 'NO-7', '现金', '发票', '张三', '纸张', 2)"_s);
        addEntry(*db, u"2009-06-01"_s);
        pick(QDate(2009, 5, 10));
        choose(1);
        QCOMPARE(frame->grd数据->model()->rowCount(), 2);
        frame->Journal->ds数据->SetRecNo(2);

        QTemporaryDir dir;
        const QString path = dir.filePath(u"journal.xlsx"_s);
        testlib::LaunchRecorder launches;
        QStringList fields;
        QString suggestedName, suggestedFolder;
        bool ownedByFrame = false, sameRows = false;
        testlib::OnNextModal([&](QWidget* modal) {
            auto* dialog = dynamic_cast<T导出Excel窗口*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            ownedByFrame = dialog->parentWidget() == frame.get();
            sameRows = dialog->veskeeMS->DataSource() == frame->Journal->ds数据;
            fields = dialog->veskeeMS->FieldList();
            testlib::OnNextModal([&](QWidget* save) {
                // Typed into the name box, as a user does, then 保存.
                auto* files = qobject_cast<QFileDialog*>(save);
                auto* name = files ? files->findChild<QLineEdit*>(u"fileNameEdit"_s) : nullptr;
                if (!name) {
                    save->close();
                    return;
                }
                suggestedName = name->text();
                suggestedFolder = files->directory().absolutePath();
                name->setText(path);
                static_cast<QDialog*>(files)->accept();
            });
            dialog->btn微软Excel->click();
            dialog->close();
        });
        QTest::mouseClick(frame->btn导出, Qt::LeftButton);

        QVERIFY(ownedByFrame);
        QVERIFY(sameRows);
        QCOMPARE(fields, (QStringList{u"索引"_s, u"日期"_s, u"收入"_s, u"支出"_s, u"余额"_s, u"往来单位"_s,
                                      u"款项用途"_s, u"款项类别"_s, u"收据编号"_s, u"收据凭证"_s, u"经手人"_s,
                                      u"备注"_s, u"转账"_s, u"账户名称"_s}));
        QCOMPARE(suggestedName, u"资金流水账（全部账户）-2009年5月.xlsx"_s);
        QCOMPARE(suggestedFolder, QDir(vesk::SaveFolderPath(vesk::SaveFolder::Documents)).absolutePath());
        QCOMPARE(launches.launches.size(), 1);
        const testlib::XlsxContent sheet = testlib::ReadXlsx(launches.launches.first().file);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        // A heading row over the bold captions, the sheet named after the list, and a bold 合计.
        QCOMPARE(sheet.title, u"资金流水账（全部账户）"_s);
        QCOMPARE(sheet.maxRow, 5);
        QCOMPARE(sheet.maxColumn, 14);
        QCOMPARE(sheet.Shown(1, 1), u"资金流水账（全部账户）　2009年5月"_s);
        QVERIFY(sheet.Cell(1, 1).bold);
        for (int col = 2; col <= 14; ++col)
            QVERIFY(!sheet.Has(col, 1));
        const QStringList titles{u"编号"_s,     u"日期"_s,     u"收入"_s,     u"支出"_s,     u"余额"_s,
                                 u"往来单位"_s, u"款项用途"_s, u"款项类别"_s, u"收据编号"_s, u"收据凭证"_s,
                                 u"经手人"_s,   u"备注"_s,     u"类型"_s,     u"账户"_s};
        for (int col = 1; col <= 14; ++col) {
            QCOMPARE(sheet.Shown(col, 2), titles[col - 1]);
            QVERIFY(sheet.Cell(col, 2).bold);
        }
        QCOMPARE(sheet.Shown(1, 3), QString::number(first));
        QVERIFY(!sheet.Cell(1, 3).bold);
        QCOMPARE(sheet.Shown(2, 3), u"2009-05-01"_s);
        QCOMPARE(sheet.Shown(3, 3), u"12.50"_s);
        // Amounts are numbers shown with thousands grouped; the entry's number is not grouped.
        QCOMPARE(sheet.Cell(3, 3).type, testlib::XlsxCell::Number);
        QCOMPARE(sheet.Cell(3, 3).numberFormat, u"#,##0.00"_s);
        QCOMPARE(sheet.Cell(1, 3).numberFormat, u"0"_s);
        QCOMPARE(sheet.Shown(4, 3), u"0.00"_s);
        QCOMPARE(sheet.Shown(5, 3), u"12.50"_s);
        const QStringList second{u"2009-05-20"_s, u"0.00"_s,     u"30.00"_s, u"-17.50"_s,
                                 u"乙公司"_s,     u"办公用品"_s, u"现金"_s,  u"NO-7"_s,
                                 u"发票"_s,       u"张三"_s,     u"纸张"_s};
        for (int col = 2; col <= 12; ++col)
            QCOMPARE(sheet.Shown(col, 4), second[col - 2]);
        const QStringList totals{u"合计"_s,   QString(),       u"12.50"_s,  u"30.00"_s,
                                 u"-17.50"_s, u"期初：0.00"_s, u"笔数：2"_s};
        for (int col = 1; col <= totals.size(); ++col) {
            QCOMPARE(sheet.Shown(col, 5), totals[col - 1]);
            if (!totals[col - 1].isEmpty())
                QVERIFY(sheet.Cell(col, 5).bold);
        }
        QCOMPARE(sheet.Cell(4, 5).numberFormat, u"#,##0.00"_s);
        // The grid's cursor stays where the user left it.
        QCOMPARE(frame->Journal->ds数据->RecNo(), 2);
    }

    // n entries on 2009-03-01 and one on 2009-07-01, in one statement.
    void addYear(int n)
    {
        db->Exec(u"EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                 u"INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\") "
                 u"VALUES ('2009-03-01', 1, 0, '1'); i = i + 1; END END"_s.arg(n));
        addEntry(*db, u"2009-07-01"_s);
    }

    void aLongPeriodFillsInSlicesAndAnotherCancelsIt()
    {
        addYear(1000);
        pick(QDate(2009, 7, 1));
        QSignalSpy filled(frame->Journal->ds数据, &vesk::TVeskDataSet::filled);
        choose(2);
        // The first screenful is there before the rest is read.
        QVERIFY(frame->Journal->ds数据->Filling());
        QVERIFY(frame->grd数据->model()->rowCount() > 0);
        QVERIFY(frame->grd数据->model()->rowCount() < 1001);
        QVERIFY(filled.wait(20000));
        QCOMPARE(frame->grd数据->model()->rowCount(), 1001);

        // 当天 chosen while 本年 is still being read.
        frame->btn刷新->click();
        QVERIFY(frame->Journal->ds数据->Filling());
        choose(0);
        QVERIFY(!frame->Journal->ds数据->Filling());
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(dates(), QStringList{u"2009-07-01"_s});
        // The other queries of the module (after a change) still read every row at once.
        choose(2);
        frame->Journal->ds数据->Open();
        QVERIFY(!frame->Journal->ds数据->Filling());
        QCOMPARE(frame->grd数据->model()->rowCount(), 1001);
    }

    void aFillThatBreaksOffIsReported()
    {
        db->Exec(u"CREATE TABLE ROWS_T (N INTEGER)"_s);
        db->Exec(u"EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 3000) DO BEGIN "
                 u"INSERT INTO ROWS_T VALUES (:i); i = i + 1; END END"_s);
        testlib::MessageRecorder messages;
        vesk::TVeskDataSet* rows = frame->Journal->ds数据;
        QSignalSpy failed(rows, &vesk::TVeskDataSet::fillFailed);
        rows->SetSelectSQL(u"SELECT N, 1 / (N - 2000) AS Q FROM ROWS_T ORDER BY N"_s);
        rows->OpenInSlices(10);
        QVERIFY(failed.wait(20000));
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages.first().owner, frame.get());
        QVERIFY(messages.Last().contains(u"从数据库读取数据时出错"_s));
        // What was read stays listed.
        QCOMPARE(frame->grd数据->model()->rowCount(), 2000);
    }

    void exportOfAListStillFillingHoldsEveryRow()
    {
        addYear(1000);
        pick(QDate(2009, 7, 1));
        choose(2);
        QVERIFY(frame->Journal->ds数据->Filling());
        int exported = -1;
        testlib::OnNextModal([&](QWidget* modal) {
            if (auto* dialog = dynamic_cast<T导出Excel窗口*>(modal))
                exported = dialog->veskeeMS->DataSource()->RecordCount();
            modal->close();
        });
        QTest::mouseClick(frame->btn导出, Qt::LeftButton);
        QCOMPARE(exported, 1001);
    }

    // Exports the listing through the dialog into path; whether the rows came from
    // the query.
    bool exportListing(const QString& path)
    {
        bool streamed = false;
        testlib::OnNextModal([&](QWidget* modal) {
            auto* dialog = dynamic_cast<T导出Excel窗口*>(modal);
            if (!dialog) {
                modal->close();
                return;
            }
            streamed = dialog->veskeeMS->Streams();
            testlib::OnNextModal([&](QWidget* save) {
                auto* files = qobject_cast<QFileDialog*>(save);
                auto* name = files ? files->findChild<QLineEdit*>(u"fileNameEdit"_s) : nullptr;
                if (!name) {
                    save->close();
                    return;
                }
                name->setText(path);
                static_cast<QDialog*>(files)->accept();
            });
            dialog->btn微软Excel->click();
            dialog->close();
        });
        QTest::mouseClick(frame->btn导出, Qt::LeftButton);
        return streamed;
    }

    void exportOfALongListingFromItsQuery_data()
    {
        QTest::addColumn<bool>("filling");
        QTest::newRow("listing complete") << false;
        QTest::newRow("listing still filling") << true;
    }

    // GIVEN a listing over the limit WHEN 导出 THEN the rows come from its query and
    // the sheet reads cell for cell as the same listing exported from the row set.
    void exportOfALongListingFromItsQuery()
    {
        QFETCH(bool, filling);
        addYear(1000);
        addEntry(*db, u"2009-04-02"_s, 0, u"30.05"_s, u"乙公司"_s);
        db->Exec(u"INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                 u"\"款项用途\", \"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", "
                 u"\"往来单位索引\") VALUES ('2009-05-20', 0, 1234567.89, '0', '丙_x0041_', '办公用品', "
                 u"'00123', '现金', NULL, '', '两行\n备注', 2)"_s);
        pick(QDate(2009, 7, 1));
        choose(2);
        QTemporaryDir dir;
        testlib::LaunchRecorder launches;

        // Through the row set first, with the whole listing held.
        frame->Journal->ds数据->FinishFill();
        QCOMPARE(frame->Journal->ds数据->RecordCount(), 1003);
        QVERIFY(!exportListing(dir.filePath(u"rows.xlsx"_s)));

        const qint64 limit = T资金流水账框架::StreamExportRows;
        T资金流水账框架::StreamExportRows = 1000;
        auto restore = qScopeGuard([limit] { T资金流水账框架::StreamExportRows = limit; });
        frame->btn刷新->click();
        if (!filling)
            frame->Journal->ds数据->FinishFill();
        QCOMPARE(frame->Journal->ds数据->Filling(), filling);
        QVERIFY(exportListing(dir.filePath(u"query.xlsx"_s)));

        QCOMPARE(launches.launches.size(), 2);
        const testlib::XlsxContent rows = testlib::ReadXlsx(launches.launches.at(0).file);
        const testlib::XlsxContent query = testlib::ReadXlsx(launches.launches.at(1).file);
        QVERIFY2(rows.ok, qPrintable(rows.error));
        QVERIFY2(query.ok, qPrintable(query.error));
        QCOMPARE(rows.maxRow, 1 + 1 + 1003 + 1);
        QCOMPARE(query.maxRow, rows.maxRow);
        QCOMPARE(query.maxColumn, rows.maxColumn);
        QCOMPARE(query.cells.keys(), rows.cells.keys());
        for (auto it = rows.cells.cbegin(); it != rows.cells.cend(); ++it) {
            const testlib::XlsxCell& got = query.cells[it.key()];
            const QByteArray where =
                QByteArray::number(it.key().first) + ',' + QByteArray::number(it.key().second);
            QVERIFY2(got.type == it->type, where.constData());
            QVERIFY2(got.value == it->value, where.constData());
            QVERIFY2(got.numberFormat == it->numberFormat, where.constData());
            QVERIFY2(got.bold == it->bold, where.constData());
        }
        QCOMPARE(query.title, u"资金流水账（全部账户）"_s);
        QVERIFY(query.Cell(1, 1).bold && query.Cell(1, 2).bold && !query.Cell(1, 3).bold);
        QCOMPARE(rows.Shown(1, 1006), u"合计"_s);
        QVERIFY(query.Cell(1, 1006).bold);
        QCOMPARE(query.Shown(6, 1006), u"期初：0.00"_s);
        QCOMPARE(query.Shown(7, 1006), u"笔数：1003"_s);
        QCOMPARE(query.Shown(9, 1004), u"00123"_s);
        QCOMPARE(query.Cell(9, 1004).type, testlib::XlsxCell::Text);
    }

    void addOpensTheEntryDialogOnTheFramesModule()
    {
        QString title;
        T资金流水帐模块* module = nullptr;
        bool ownedByFrame = false;
        testlib::OnNextModal([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<T资金流水账编辑窗口*>(modal)) {
                title = dialog->windowTitle();
                module = dialog->JournalModule;
                ownedByFrame = dialog->parentWidget() == frame.get();
            }
            modal->close();
        });
        QTest::mouseClick(frame->btn添加, Qt::LeftButton);
        QCOMPARE(title, u"添加资金流水账"_s);
        QCOMPARE(module, frame->Journal);
        QVERIFY(ownedByFrame);
        QVERIFY(frame->findChildren<T资金流水账编辑窗口*>().isEmpty());
    }

    void modifyOpensTheCurrentRow()
    {
        addEntry(*db, u"2009-05-10"_s, 1, u"5"_s, u"甲公司"_s);
        addEntry(*db, u"2009-05-11"_s, 0, u"8"_s, u"乙公司"_s);
        pick(QDate(2009, 5, 1));
        choose(1);
        frame->grd数据->selectRow(1);
        QString title, partner, amount;
        testlib::OnNextModal([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<T资金流水账编辑窗口*>(modal)) {
                title = dialog->windowTitle();
                partner = dialog->edt往来单位->text();
                amount = dialog->edt金额->text();
            }
            modal->close();
        });
        QTest::mouseClick(frame->btn修改, Qt::LeftButton);
        QCOMPARE(title, u"修改资金流水账"_s);
        QCOMPARE(partner, u"乙公司"_s);
        QCOMPARE(amount, u"8.00"_s);
    }

    void anUnknownCategoryStopsTheOpening()
    {
        testlib::MessageRecorder messages;
        addEntry(*db, u"2009-05-10"_s);
        db->Exec(u"UPDATE \"资金流水账\" SET \"收支类别\" = '2'"_s);
        pick(QDate(2009, 5, 10));
        journaltest::ModalGuard guard;
        QTest::mouseClick(frame->btn修改, Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(guard.shown, QStringList());
        QCOMPARE(messages.Texts(), QStringList{u"未知的读取收支类别！"_s});
        QVERIFY(frame->findChildren<T资金流水账编辑窗口*>().isEmpty());
    }

    // GIVEN a listed day WHEN 删除 is confirmed THEN the row goes from the table and
    // from the grid at once.
    void deleteRemovesTheCurrentRow()
    {
        testlib::MessageRecorder messages;
        addEntry(*db, u"2009-05-10"_s, 1, u"5"_s);
        const qint64 second = addEntry(*db, u"2009-05-10"_s, 1, u"6"_s);
        pick(QDate(2009, 5, 10));
        frame->grd数据->selectRow(column(0).indexOf(QString::number(second)));
        messages.answers.enqueue(true);
        QTest::mouseClick(frame->btn删除, Qt::LeftButton);
        QCOMPARE(messages.Texts(), QStringList{u"确定删除记录 %1 ？"_s.arg(second)});
        QCOMPARE(messages.notices, QStringList{u"删除数据完成!"_s});
        QCOMPARE(db->Count(u"资金流水账"_s), 1);
        QCOMPARE(frame->grd数据->model()->rowCount(), 1);
        QVERIFY(!column(0).contains(QString::number(second)));
    }

    // GIVEN a month of 200 entries WHEN 导出PDF THEN the file is named after the view
    // and the month; its pages hold the title and the month, the grid's titles on
    // every page, every entry once in the grid's order, full pages but the last,
    // "第 n 页 共 m 页" on each, and the totals of the listed rows at the end.
    void pdfOfAMonthOfEntries()
    {
        for (int i = 0; i < 200; ++i)
            addEntry(*db, u"2009-05-%1"_s.arg(i % 28 + 1, 2, 10, QChar(u'0')), i % 2 == 0 ? 1 : 0,
                     i % 2 == 0 ? u"12.5"_s : u"7.25"_s);
        addEntry(*db, u"2009-06-01"_s);
        pick(QDate(2009, 5, 10));
        choose(1);
        const QAbstractItemModel* grid = frame->grd数据->model();
        QCOMPARE(grid->rowCount(), 200);
        const QStringList keys = column(0);

        QTemporaryDir dir;
        testlib::SaveNameAnswer answer(dir.filePath(u"流水"_s));
        testlib::LaunchRecorder launches;
        testlib::MessageRecorder messages;
        QTest::mouseClick(frame->btn导出PDF, Qt::LeftButton);
        QVERIFY(messages.messages.isEmpty());
        QVERIFY2(answer.suggested.endsWith(u"/资金流水账（全部账户）-2009年5月.pdf"_s),
                 qPrintable(answer.suggested));
        const QString path = dir.filePath(u"流水.pdf"_s);
        QCOMPARE(launches.launches.size(), 1);
        QCOMPARE(launches.launches.first().file, path);

        const int pages = testlib::PdfPageCount(path);
        QVERIFY(pages > 1);
        static const QRegularExpression entry(u"^\\s*(\\d+)\\s+2009-05-\\d\\d"_s,
                                              QRegularExpression::MultilineOption);
        QStringList printed;
        QList<int> perPage;
        for (int page = 1; page <= pages; ++page) {
            const QString text = testlib::PdfText(path, page);
            QVERIFY2(text.contains(u"第 %1 页 共 %2 页"_s.arg(page).arg(pages)), qPrintable(text));
            for (int c = 0; c < grid->columnCount(); ++c)
                QVERIFY(text.contains(grid->headerData(c, Qt::Horizontal).toString()));
            int rows = 0;
            for (auto it = entry.globalMatch(text); it.hasNext(); ++rows)
                printed << it.next().captured(1);
            perPage << rows;
            QCOMPARE(text.contains(u"笔数：200"_s), page == pages);
        }
        QCOMPARE(printed, keys);
        for (int page = 2; page < pages; ++page)
            QCOMPARE(perPage[page - 1], perPage[1]);
        QVERIFY(perPage[0] < perPage[1]);
        QCOMPARE(pages, 1 + (200 - perPage[0] + perPage[1] - 1) / perPage[1]);

        const QString first = testlib::PdfText(path, 1);
        QVERIFY(first.contains(u"资金流水账"_s));
        QVERIFY(first.contains(u"期间：2009年5月"_s));
        const QString last = testlib::PdfText(path, pages);
        QVERIFY2(last.contains(u"本期收入：1,250.00"_s) && last.contains(u"本期支出：725.00"_s),
                 qPrintable(last));
    }

    // GIVEN a date range listed WHEN 导出PDF THEN the file's name and its heading say
    // the range by its days.
    void pdfOfADateRange()
    {
        addEntry(*db, u"2009-04-03"_s, 1, u"12"_s, u"甲公司"_s);
        addEntry(*db, u"2009-05-25"_s, 0, u"3"_s, u"乙公司"_s);
        addEntry(*db, u"2009-05-26"_s, 0, u"4"_s, u"丙公司"_s);
        frame->dtp从->setDate(QDate(2009, 4, 3));
        frame->dtp至->setDate(QDate(2009, 5, 25));
        choose(3);
        QCOMPARE(frame->grd数据->model()->rowCount(), 2);
        QTemporaryDir dir;
        testlib::SaveNameAnswer answer(dir.filePath(u"范围"_s));
        testlib::LaunchRecorder launches;
        QTest::mouseClick(frame->btn导出PDF, Qt::LeftButton);
        QVERIFY2(answer.suggested.endsWith(u"/资金流水账（全部账户）-2009年4月3日至2009年5月25日.pdf"_s),
                 qPrintable(answer.suggested));
        const QString text = testlib::PdfText(dir.filePath(u"范围.pdf"_s), 1);
        QVERIFY2(text.contains(u"期间：2009年4月3日至2009年5月25日"_s), qPrintable(text));
    }

    // The preview lays out as many pages as the file, and closes.
    void printPreviewOfTheListedEntries()
    {
        for (int i = 0; i < 120; ++i)
            addEntry(*db, u"2009-05-%1"_s.arg(i % 28 + 1, 2, 10, QChar(u'0')));
        pick(QDate(2009, 5, 10));
        choose(1);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"流水.pdf"_s);
        {
            testlib::SaveNameAnswer answer(path);
            testlib::LaunchRecorder launches;
            QTest::mouseClick(frame->btn导出PDF, Qt::LeftButton);
        }
        int shown = -1;
        QWidget* owner = nullptr;
        testlib::OnNextModal([&](QWidget* modal) {
            if (auto* preview = modal->findChild<QPrintPreviewWidget*>()) {
                shown = preview->pageCount();
                owner = modal->parentWidget();
            }
            modal->close();
        });
        QTest::mouseClick(frame->btn打印, Qt::LeftButton);
        QCOMPARE(owner, frame.get());
        QCOMPARE(shown, testlib::PdfPageCount(path));
        QVERIFY(shown > 1);
    }

    // GIVEN entries this year and today WHEN 本年 is chosen THEN its rows are listed
    // and painted while the bar says "计算中…", and the figures come after.
    void totalsArriveAfterTheRows()
    {
        const QDate today = QDate::currentDate();
        addEntry(*db, DateText(QDate(today.year(), 1, 1)), 0, u"2.25"_s);
        addEntry(*db, DateText(today), 1, u"10"_s);
        addEntry(*db, DateText(today), 1, u"0.5"_s);
        struct PaintSpy : QObject
        {
            T资金流水账框架* frame;
            QStringList barsAtPaint;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint && frame->grd数据->model()->rowCount() == 3)
                    barsAtPaint << frame->pnl合计->Text();
                return false;
            }
        } spy;
        spy.frame = frame.get();
        frame->grd数据->viewport()->installEventFilter(&spy);
        choose(2);
        QCOMPARE(frame->grd数据->model()->rowCount(), 3);
        QCOMPARE(frame->pnl合计->Text(), u"计算中…"_s);
        QVERIFY(frame->pnl合计->lbl计算中->isVisible());
        QTRY_COMPARE(frame->pnl合计->Text(),
                     u"期初：0.00  本期收入：10.50  本期支出：2.25  期末：8.25  笔数：3"_s);
        QVERIFY(!frame->pnl合计->lbl计算中->isVisible());
        QVERIFY(!spy.barsAtPaint.isEmpty());
        QCOMPARE(spy.barsAtPaint.first(), u"计算中…"_s);
    }

    // GIVEN 本年 just chosen WHEN 当天 is chosen before its figures came THEN only
    // 当天's are worked out and shown.
    void aNewChoiceCancelsTheFigures()
    {
        const QDate today = QDate::currentDate();
        addEntry(*db, DateText(QDate(today.year(), 1, 1).addDays(today.dayOfYear() > 1 ? 0 : -1)), 1, u"4"_s);
        addEntry(*db, DateText(today), 0, u"1"_s);
        QTRY_VERIFY(!frame->pnl合计->Pending());
        QSignalSpy shown(frame.get(), &T资金流水账框架::totalsShown);
        choose(2);
        choose(0);
        QTRY_COMPARE(shown.count(), 1);
        QTest::qWait(300);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(frame->pnl合计->Text(),
                 u"期初：4.00  本期收入：0.00  本期支出：1.00  期末：3.00  笔数：1"_s);
    }

    // GIVEN figures of eleven digits WHEN the window is made as small as it goes THEN
    // every figure of the bar still shows whole.
    void figuresShowWholeAtTheLeastSize()
    {
        addEntry(*db, DateText(QDate::currentDate()), 1, u"99251223573.25"_s);
        addEntry(*db, DateText(QDate::currentDate()), 0, u"98198765432.75"_s);
        choose(1);
        choose(0);
        QTRY_VERIFY(!frame->pnl合计->Pending());
        frame->resize(1, 1);
        QTRY_VERIFY(frame->width() < 1100);
        QApplication::processEvents();
        T合计栏* bar = frame->pnl合计;
        for (QLabel* label : {bar->lbl期初, bar->lbl本期收入, bar->lbl本期支出, bar->lbl期末, bar->lbl笔数}) {
            QVERIFY(!label->text().isEmpty());
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->objectName() + u" "_s + label->text()));
            QVERIFY(label->geometry().right() < bar->width());
        }
    }

    // The kinds in use, a pass over the whole book, are read when the 款项类别 list
    // opens, not with the journal's first rows.
    void kindsWaitForTheirListToOpen()
    {
        addEntry(*db, DateText(QDate::currentDate()));
        db->Exec(u"UPDATE \"资金流水账\" SET \"款项类别\" = '支票'"_s);
        frame = std::make_unique<T资金流水账框架>();
        frame->show();
        QComboBox* kinds = frame->cbb款项类别;
        QCOMPARE(kinds->count(), 1);
        kinds->showPopup();
        kinds->hidePopup();
        QCOMPARE(kinds->count(), 2);
        QCOMPARE(kinds->itemText(1), u"支票"_s);
    }
};

VUZUR_TEST_MAIN(TestMoneylogfam)
#include "tst_moneylogfam.moc"
