#include "export/Exportexcelfrm.h"
#include "tests/export/Exportfixture.h"
#include "tests/export/Xlsxreader.h"
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using testlib::XlsxCell;
using vesk::TVeskExportExcel;

namespace {

// Answers the next file dialog with path (an empty path cancels it) and notes
// which dialog it was.
void answerFileDialog(const QString& path, QFileDialog** seen = nullptr)
{
    testlib::OnNextModal([path, seen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (seen)
            *seen = dialog;
        if (!dialog) {
            modal->close();
            return;
        }
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the name box, as a user does (selectFile() leaves a focused box alone).
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
        if (!name) {
            dialog->reject();
            return;
        }
        name->setText(path);
        static_cast<QDialog*>(dialog)->accept(); // what 保存 runs
    });
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Five entries whose columns all differ, as the journal list holds them.
void addFiveEntries(const testlib::TestDatabase& db)
{
    for (int i = 1; i <= 5; ++i) {
        testlib::AddEntry(db, {QStringLiteral("2009-03-%1").arg(i, 2, 10, QLatin1Char('0')),
                               QString::number(i * 100 + 0.5, 'f', 2), QStringLiteral("0"),
                               QStringLiteral("单位%1😀").arg(i), QStringLiteral("用途%1").arg(i),
                               QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                               QStringLiteral("类别%1").arg(i), QStringLiteral("凭证%1").arg(i),
                               QStringLiteral("经手人%1").arg(i), QStringLiteral("备注%1").arg(i)});
    }
}

} // namespace

class TestExportExcelFrm : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // A shown dialog set up as the journal list sets it up.
    std::unique_ptr<T导出Excel窗口> dialogFor(vesk::TVeskDataSet* rows)
    {
        auto dlg = std::make_unique<T导出Excel窗口>();
        dlg->veskeeMS->SetDataSource(rows);
        dlg->veskeeMS->FieldList() << testlib::ExportFields();
        dlg->show();
        if (!QTest::qWaitForWindowExposed(dlg.get()))
            qWarning("export dialog not exposed");
        return dlg;
    }

private slots:
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void form()
    {
        QWidget owner;
        owner.setGeometry(100, 80, 900, 700);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        T导出Excel窗口 dlg(&owner);
        // Found by its class name, as every window of ours.
        QCOMPARE(QString::fromUtf8(dlg.metaObject()->className()), u"T导出Excel窗口"_s);
        QCOMPARE(qobject_cast<T导出Excel窗口*>(static_cast<QDialog*>(&dlg)), &dlg);
        QCOMPARE(dlg.windowTitle(), u"导出Excel"_s);
        QVERIFY(dlg.windowFlags() & Qt::WindowSystemMenuHint);
        QVERIFY(!(dlg.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        QCOMPARE(dlg.findChild<QLabel*>(u"lbl1"_s), dlg.lbl1);
        QCOMPARE(dlg.lbl1->text(), u"选择导出格式："_s);
        QCOMPARE(dlg.findChild<QToolButton*>(u"btn微软Excel"_s), dlg.btn微软Excel);
        QCOMPARE(dlg.btn微软Excel->text(), u"微软Excel格式"_s);
        QVERIFY(dlg.btn微软Excel->autoRaise());
        QVERIFY(!dlg.btn微软Excel->icon().isNull());
        QCOMPARE(dlg.findChild<QToolButton*>(u"btn金山ET"_s), dlg.btn金山ET);
        QCOMPARE(dlg.btn金山ET->text(), u"金山ET格式   "_s);
        QCOMPARE(dlg.findChild<QPushButton*>(u"btn关闭"_s), dlg.btn关闭);
        QCOMPARE(dlg.btn关闭->text(), u"关闭"_s);

        QCOMPARE(dlg.findChild<TVeskExportExcel*>(u"veskeeMS"_s), dlg.veskeeMS);
        QVERIFY(dlg.veskeeMS->SaveFileName.isEmpty());
        QVERIFY(dlg.veskeeMS->FieldList().isEmpty());
        QCOMPARE(dlg.veskeeMS->RowPos(), 1);

        QCOMPARE(dlg.findChild<QFileDialog*>(u"dlgSaveMS"_s), dlg.dlgSaveMS);
        QCOMPARE(dlg.dlgSaveMS->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dlg.dlgSaveMS->nameFilters(), QStringList{u"微软 Office Excel(*.xlsx)"_s});
        QCOMPARE(dlg.dlgSaveMS->defaultSuffix(), u"xlsx"_s);
        QCOMPARE(dlg.findChild<QFileDialog*>(u"dlgSaveKS"_s), dlg.dlgSaveKS);
        QCOMPARE(dlg.dlgSaveKS->nameFilters(), QStringList{u"金山WPS电子表格(*.et)"_s});
        QCOMPARE(dlg.dlgSaveKS->defaultSuffix(), u"et"_s);

        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.btn微软Excel->isVisible());
        QVERIFY(!dlg.btn金山ET->isVisible());
        QCOMPARE(dlg.focusWidget(), dlg.btn关闭);
        QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
        const QPoint offset = dlg.geometry().center() - owner.geometry().center();
        QVERIFY2(offset.manhattanLength() < 40, qPrintable(u"%1,%2"_s.arg(offset.x()).arg(offset.y())));

        QTest::mouseClick(dlg.btn关闭, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
    }

    void etButtonDoesNothing()
    {
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        T导出Excel窗口 dlg;
        dlg.show();
        QWidget* appeared = nullptr;
        testlib::OnNextModal([&](QWidget* modal) { appeared = modal, modal->close(); }, 300);
        QTest::ignoreMessage(QtWarningMsg, "OnNextModal: no modal widget appeared");
        dlg.btn金山ET->click();
        QTest::qWait(400);
        QVERIFY(!appeared);
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(launches.launches.isEmpty());
        QVERIFY(dlg.isVisible());
    }

    // Five journal rows, no header, eleven columns in the list's export order; a
    // second export from the same dialog starts again from A1 and gives the same
    // cells; each written file is opened.
    void exportTwiceGivesTheSameCells()
    {
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        testlib::TestDatabase db;
        addFiveEntries(db);
        const auto rows = testlib::OpenJournal(db);
        rows->SetRecNo(4);
        const auto dlg = dialogFor(rows.get());
        bool progressShown = false;
        dlg->veskeeMS->OnProgress = [&](TVeskExportExcel*, TVeskExportExcel::TStage, qint64, qint64) {
            progressShown = progressShown || dlg->findChild<QProgressDialog*>();
            return true;
        };
        dlg->veskeeMS->SetColPos(7); // left over from an earlier use
        dlg->veskeeMS->SetRowPos(9);

        QFileDialog* asked = nullptr;
        answerFileDialog(file(u"流水账.xlsx"_s), &asked);
        QTest::mouseClick(dlg->btn微软Excel, Qt::LeftButton);
        QCOMPARE(asked, dlg->dlgSaveMS);
        answerFileDialog(file(u"第二份"_s)); // the default suffix is added
        QTest::mouseClick(dlg->btn微软Excel, Qt::LeftButton);

        QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.Last()));
        QCOMPARE(launches.launches.size(), 2);
        QCOMPARE(launches.launches[0].file, file(u"流水账.xlsx"_s));
        QCOMPARE(launches.launches[1].file, file(u"第二份.xlsx"_s));
        for (const testlib::Launch& l : launches.launches) {
            QCOMPARE(l.parameters, u"0"_s);
            QCOMPARE(l.directory, u"0"_s);
        }
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->veskeeMS->Opened());
        QVERIFY(!progressShown);
        QCOMPARE(rows->RecNo(), 4);

        const testlib::XlsxContent first = testlib::ReadXlsx(file(u"流水账.xlsx"_s));
        QVERIFY2(first.ok, qPrintable(first.error));
        const testlib::XlsxContent second = testlib::ReadXlsx(file(u"第二份.xlsx"_s));
        QVERIFY2(second.ok, qPrintable(second.error));
        QCOMPARE(first.maxRow, 5);
        QCOMPARE(first.maxColumn, 11);
        QCOMPARE(first.cells.size(), 5 * 11);
        QCOMPARE(second.cells.keys(), first.cells.keys());
        for (auto it = first.cells.begin(); it != first.cells.end(); ++it) {
            const XlsxCell other = second.cells.value(it.key());
            QCOMPARE(int(other.type), int(it->type));
            QCOMPARE(other.value, it->value);
            QCOMPARE(other.numberFormat, it->numberFormat);
        }
        const QStringList fields = testlib::ExportFields();
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < fields.size(); ++c)
                QCOMPARE(first.Shown(c + 1, r + 1), rows->Text(r, rows->FieldIndex(fields[c])));
        }
        QCOMPARE(int(first.Cell(1, 1).type), int(XlsxCell::Number)); // 索引
        QCOMPARE(int(first.Cell(2, 1).type), int(XlsxCell::Date));   // 日期
        QCOMPARE(int(first.Cell(3, 1).type), int(XlsxCell::Number)); // 收入
        QCOMPARE(int(first.Cell(7, 1).type), int(XlsxCell::Text));   // 收据编号 "00001"
        QCOMPARE(first.Shown(7, 1), u"00001"_s);
        QCOMPARE(first.Shown(5, 1), u"单位1😀"_s);
    }

    // Lists that want headed columns (the employee list) get their grid titles in
    // row 1 and the rows below, on every export.
    void titleRowHeadsTheColumns()
    {
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        testlib::TestDatabase db;
        addFiveEntries(db);
        const auto rows = testlib::OpenJournal(db);
        T导出Excel窗口 dlg;
        dlg.SetExportData(rows.get(),
                          QList<vesk::TVeskColumn>{{u"收据编号"_s, u"编号"_s}, {u"往来单位"_s, QString()}});
        dlg.SetTitleRow(true);
        dlg.show();
        for (const QString& name : {u"一.xlsx"_s, u"二.xlsx"_s}) {
            answerFileDialog(file(name));
            QTest::mouseClick(dlg.btn微软Excel, Qt::LeftButton);
            QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.Last()));
            const testlib::XlsxContent x = testlib::ReadXlsx(file(name));
            QVERIFY2(x.ok, qPrintable(x.error));
            // The heading names the list (no name given: 导出数据), the captions follow, bold.
            QCOMPARE(x.maxRow, 7);
            QCOMPARE(x.maxColumn, 2);
            QCOMPARE(x.title, u"导出数据"_s);
            QCOMPARE(x.Shown(1, 1), u"导出数据"_s);
            QVERIFY(!x.Has(2, 1));
            QCOMPARE(x.Shown(1, 2), u"编号"_s);
            QCOMPARE(x.Shown(2, 2), u"往来单位"_s);
            QVERIFY(x.Cell(1, 2).bold && x.Cell(2, 2).bold);
            QCOMPARE(x.Shown(1, 3), u"00001"_s);
            QVERIFY(!x.Cell(1, 3).bold);
            QCOMPARE(x.Shown(2, 7), u"单位5😀"_s);
            // The long heading widens no column: the first is as wide as its rows need.
            QVERIFY2(x.widths.value(u"A"_s) < 12, qPrintable(QString::number(x.widths.value(u"A"_s))));
        }
        QCOMPARE(launches.launches.size(), 2);
    }

    void cancellingTheFileDialogDoesNothing()
    {
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        testlib::TestDatabase db;
        addFiveEntries(db);
        const auto rows = testlib::OpenJournal(db);
        const auto dlg = dialogFor(rows.get());
        answerFileDialog(QString());
        QTest::mouseClick(dlg->btn微软Excel, Qt::LeftButton);
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(launches.launches.isEmpty());
        QVERIFY(entries(m_dir.path()).isEmpty());
        QVERIFY(dlg->veskeeMS->SaveFileName.isEmpty());
        QVERIFY(dlg->isVisible());
    }

    // A failed export shows the component's message in an error box owned by the
    // dialog; nothing is written or opened and the dialog stays.
    void failureShowsTheMessage_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("openFileName");
        QTest::addColumn<QString>("extraField");
        QTest::addColumn<QString>("message");
        QTest::newRow("unwritable target") << u"没有的文件夹/导出.xlsx"_s << QString() << QString()
                                           << u"保存Excel文件错误,可能Excel出错或没有安装!"_s;
        QTest::newRow("cannot start") << u"导出.xlsx"_s << u"已有的.xlsx"_s << QString()
                                      << u"运行Excel程序错误,可能Excel出错或没有安装!"_s;
        QTest::newRow("unknown field") << u"导出.xlsx"_s << QString() << u"没有的字段"_s
                                       << u"导出Excel数据错误,可能Excel出错或没有安装!"_s;
    }

    void failureShowsTheMessage()
    {
        QFETCH(QString, target);
        QFETCH(QString, openFileName);
        QFETCH(QString, extraField);
        QFETCH(QString, message);
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        testlib::TestDatabase db;
        addFiveEntries(db);
        const auto rows = testlib::OpenJournal(db);
        const auto dlg = dialogFor(rows.get());
        if (!openFileName.isEmpty())
            dlg->veskeeMS->OpenFileName = file(openFileName);
        if (!extraField.isEmpty())
            dlg->veskeeMS->FieldList() << extraField;

        answerFileDialog(file(target));
        QTest::mouseClick(dlg->btn微软Excel, Qt::LeftButton);
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(int(messages.messages[0].kind), int(vesk::MessageKind::Error));
        QCOMPARE(messages.messages[0].text, message);
        QCOMPARE(messages.messages[0].owner, dlg.get());
        QVERIFY(launches.launches.isEmpty());
        QVERIFY(entries(m_dir.path()).isEmpty());
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->veskeeMS->Opened());
    }

    // More rows than the threshold show a progress dialog; its 取消 stops the export
    // while rows are copied or while the file is written, and then nothing is
    // written, opened or reported.
    void largeExportShowsCancellableProgress_data()
    {
        QTest::addColumn<int>("cancelAt"); // -1: never
        QTest::newRow("to the end") << -1;
        QTest::newRow("cancel while copying") << int(TVeskExportExcel::TStage::Export);
        QTest::newRow("cancel while saving") << int(TVeskExportExcel::TStage::Save);
    }

    void largeExportShowsCancellableProgress()
    {
        QFETCH(int, cancelAt);
        testlib::MessageRecorder messages;
        testlib::LaunchRecorder launches;
        testlib::TestDatabase db;
        const int count = T导出Excel窗口::ProgressThreshold + 1;
        testlib::AddEntries(db, count);
        const auto rows = testlib::OpenJournal(db);
        QCOMPARE(rows->RecordCount(), count);
        const auto dlg = dialogFor(rows.get());
        bool shown = false;
        dlg->veskeeMS->OnProgress = [&](TVeskExportExcel*, TVeskExportExcel::TStage stage, qint64 done,
                                        qint64) {
            auto* progress = dlg->findChild<QProgressDialog*>();
            shown = shown || (progress && progress->isVisible());
            if (progress && int(stage) == cancelAt && done > 0) {
                if (auto* cancel = progress->findChild<QPushButton*>())
                    QTest::mouseClick(cancel, Qt::LeftButton);
            }
            return true;
        };
        const QString target = file(u"大量.xlsx"_s);
        answerFileDialog(target);
        QTest::mouseClick(dlg->btn微软Excel, Qt::LeftButton);

        QVERIFY(shown);
        QVERIFY(!dlg->findChild<QProgressDialog*>());
        QVERIFY(messages.messages.isEmpty());
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->veskeeMS->Opened());
        if (cancelAt >= 0) {
            QVERIFY(launches.launches.isEmpty());
            QVERIFY(entries(m_dir.path()).isEmpty());
            return;
        }
        QCOMPARE(launches.launches.size(), 1);
        const testlib::XlsxContent x = testlib::ReadXlsx(target);
        QVERIFY2(x.ok, qPrintable(x.error));
        QCOMPARE(x.maxRow, count);
        QCOMPARE(x.maxColumn, 11);
        QCOMPARE(x.Shown(7, count), rows->Text(count - 1, rows->FieldIndex(u"收据编号"_s)));
        QCOMPARE(x.Shown(11, count), rows->Text(count - 1, rows->FieldIndex(u"备注"_s)));
    }
};

VUZUR_TEST_MAIN(TestExportExcelFrm)
#include "tst_exportexcelfrm.moc"
