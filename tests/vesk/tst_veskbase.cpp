#include "tests/testlib/Testlib.h"
#include "vesk/Veskbase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

class TestVeskbase : public QObject
{
    Q_OBJECT

private slots:
    void savedFileIsToldWithItsActions_data();
    void savedFileIsToldWithItsActions();
    void dateTimeText_data();
    void dateTimeText();
    void enquote_data();
    void enquote();
    void appDirectoryEndsInOneSeparator();
    void appDirectoryIgnoresWorkingDirectory();
    void boxesGoThroughThePresenter();
    void askBoxDefaultsToCancel_data();
    void askBoxDefaultsToCancel();
    void realBoxCaptions_data();
    void realBoxCaptions();
    void startProgramPassesEmptyTexts();
    void execModalDeletesTheForm();
    void periodText_data();
    void periodText();
    void withSuffix_data();
    void withSuffix();
    void suggestedNameLiesInTheUsersFolder_data();
    void suggestedNameLiesInTheUsersFolder();
    void saveDialogOpensAtTheSuggestedFile();
    void saveNamesGoThroughThePresenter();
    void fitOnScreenKeepsAWindowOnTheScreen();
    void dropDownShowsItsWidestItemUncut();
};

void TestVeskbase::dateTimeText_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    const QDateTime march(QDate(2009, 3, 5), QTime(9, 7, 30, 250));
    QTest::newRow("date") << march << 1 << QStringLiteral("2009年3月5日");
    QTest::newRow("time") << march << 2 << QStringLiteral("9时7分");
    QTest::newRow("other kind") << march << 3 << QString();
    QTest::newRow("kind 0") << march << 0 << QString();
    QTest::newRow("two-digit parts") << QDateTime(QDate(2010, 12, 31), QTime(23, 59)) << 1
                                     << QStringLiteral("2010年12月31日");
    QTest::newRow("midnight") << QDateTime(QDate(2010, 12, 31), QTime(0, 0)) << 2 << QStringLiteral("0时0分");
    QTest::newRow("first of May") << QDateTime(QDate(2026, 5, 1), QTime(9, 5)) << 1
                                  << QStringLiteral("2026年5月1日");
}

void TestVeskbase::dateTimeText()
{
    QFETCH(QDateTime, value);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QCOMPARE(DateTimeText(value, kind), expected);
}

void TestVeskbase::enquote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("expected");
    QTest::newRow("column name") << QStringLiteral("日期") << QStringLiteral("\"")
                                 << QStringLiteral("\"日期\"");
    QTest::newRow("nothing doubled") << QStringLiteral("a\"b") << QStringLiteral("\"")
                                     << QStringLiteral("\"a\"b\"");
    QTest::newRow("no blanks") << QStringLiteral(" x ") << QStringLiteral("'") << QStringLiteral("' x '");
    QTest::newRow("empty") << QString() << QStringLiteral("\"") << QStringLiteral("\"\"");
}

void TestVeskbase::enquote()
{
    QFETCH(QString, text);
    QFETCH(QString, mark);
    QFETCH(QString, expected);
    QCOMPARE(Enquote(text, mark), expected);
}

void TestVeskbase::appDirectoryEndsInOneSeparator()
{
    const QString dir = AppDirectory();
    QVERIFY(dir.endsWith(QLatin1Char('/')));
    QVERIFY(!dir.endsWith(QStringLiteral("//")));
    QCOMPARE(dir, QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/'));
}

void TestVeskbase::appDirectoryIgnoresWorkingDirectory()
{
    const QString before = AppDirectory();
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    const QString after = AppDirectory();
    QDir::setCurrent(cwd);
    QCOMPARE(after, before);
    QVERIFY(after != QDir::tempPath() + QLatin1Char('/'));
}

void TestVeskbase::boxesGoThroughThePresenter()
{
    testlib::MessageRecorder recorder;
    recorder.answers << true << false;
    QWidget owner;
    InfoBox(QStringLiteral("添加数据完成!"), &owner);
    QVERIFY(AskBox(QStringLiteral("确定删除记录 1 ？"), &owner));
    QVERIFY(!AskBox(QStringLiteral("确定删除记录 2 ？"), &owner));
    ErrorBox(QString(), nullptr);
    QCOMPARE(recorder.messages.size(), 4);
    QCOMPARE(recorder.messages[0].kind, vesk::MessageKind::Info);
    QCOMPARE(recorder.messages[0].owner, &owner);
    QCOMPARE(recorder.messages[1].kind, vesk::MessageKind::Ask);
    QCOMPARE(recorder.messages[3].kind, vesk::MessageKind::Error);
    QCOMPARE(recorder.messages[3].text, QString());
}

void TestVeskbase::askBoxDefaultsToCancel_data()
{
    QTest::addColumn<bool>("pressEnter");
    QTest::newRow("Enter at once") << true;
    QTest::newRow("close button") << false;
}

void TestVeskbase::askBoxDefaultsToCancel()
{
    QFETCH(bool, pressEnter);
    testlib::OnNextModal([pressEnter](QWidget* modal) {
        if (pressEnter)
            QTest::keyClick(modal, Qt::Key_Return);
        else
            modal->close();
    });
    QVERIFY(!AskBox(QStringLiteral("有新版本软件是否查看？")));
}

void TestVeskbase::realBoxCaptions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    QTest::newRow("info") << int(vesk::MessageKind::Info) << QStringLiteral("提示") << 1
                          << int(QMessageBox::Information);
    QTest::newRow("ask") << int(vesk::MessageKind::Ask) << QStringLiteral("询问") << 2
                         << int(QMessageBox::Question);
    QTest::newRow("error") << int(vesk::MessageKind::Error) << QStringLiteral("错误") << 1
                           << int(QMessageBox::Warning);
}

void TestVeskbase::realBoxCaptions()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QString seenCaption, seenText;
    int seenButtons = 0, seenIcon = -1;
    bool topmost = false;
    QStringList buttonTexts;
    testlib::OnNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        seenCaption = box->windowTitle();
        seenText = box->text();
        seenButtons = box->buttons().size();
        seenIcon = int(box->icon());
        topmost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        for (QAbstractButton* b : box->buttons())
            buttonTexts << b->text();
        box->button(QMessageBox::Ok)->click();
    });
    const bool ok = vesk::ShowMessageBox(vesk::MessageKind(kind), QStringLiteral("文本"), nullptr);
    QVERIFY(ok);
    QCOMPARE(seenCaption, caption);
    QCOMPARE(seenText, QStringLiteral("文本"));
    QCOMPARE(seenButtons, buttons);
    QCOMPARE(seenIcon, icon);
    QVERIFY(topmost);
    // The Chinese standard buttons come from Qt's own translation.
    QVERIFY2(buttonTexts.join(QString()).contains(QStringLiteral("确定")), qPrintable(buttonTexts.join(',')));
}

void TestVeskbase::startProgramPassesEmptyTexts()
{
    testlib::LaunchRecorder recorder;
    StartProgram(QStringLiteral("http://www.example.com"), QString(), QString());
    StartProgram(QStringLiteral("mailto:a@example.com"), QStringLiteral("0"), QStringLiteral("0"));
    QCOMPARE(recorder.launches.size(), 2);
    QVERIFY(!recorder.launches[0].parameters.isNull());
    QVERIFY(recorder.launches[0].parameters.isEmpty());
    QVERIFY(!recorder.launches[0].directory.isNull());
    QCOMPARE(recorder.launches[1].file, QStringLiteral("mailto:a@example.com"));
    QCOMPARE(recorder.launches[1].parameters, QStringLiteral("0"));
}

void TestVeskbase::execModalDeletesTheForm()
{
    QPointer<QDialog> dialog = new QDialog;
    testlib::OnNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
    QCOMPARE(ExecModal(dialog), int(QDialog::Accepted));
    QVERIFY(dialog.isNull());
}

void TestVeskbase::periodText_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("text");
    QTest::newRow("a day") << QDate(2026, 12, 24) << QDate(2026, 12, 24) << QStringLiteral("2026年12月24日");
    QTest::newRow("a month") << QDate(2026, 12, 1) << QDate(2026, 12, 31) << QStringLiteral("2026年12月");
    QTest::newRow("February") << QDate(2028, 2, 1) << QDate(2028, 2, 29) << QStringLiteral("2028年2月");
    QTest::newRow("a year") << QDate(2026, 1, 1) << QDate(2026, 12, 31) << QStringLiteral("2026年");
    QTest::newRow("part of a month") << QDate(2026, 12, 1) << QDate(2026, 12, 15)
                                     << QStringLiteral("2026年12月1日至2026年12月15日");
    QTest::newRow("across years") << QDate(2025, 12, 1) << QDate(2026, 1, 31)
                                  << QStringLiteral("2025年12月1日至2026年1月31日");
    QTest::newRow("no date") << QDate() << QDate(2026, 1, 31) << QString();
}

void TestVeskbase::periodText()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, text);
    QCOMPARE(vesk::PeriodText(from, to), text);
}

void TestVeskbase::withSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    QTest::newRow("none") << QStringLiteral("/d/list") << QStringLiteral("/d/list.xlsx");
    QTest::newRow("the older form") << QStringLiteral("/d/list.xls") << QStringLiteral("/d/list.xlsx");
    QTest::newRow("the older form in capitals")
        << QStringLiteral("/d/list.XLS") << QStringLiteral("/d/list.xlsx");
    QTest::newRow("already there") << QStringLiteral("/d/list.xlsx") << QStringLiteral("/d/list.xlsx");
    QTest::newRow("already there in capitals")
        << QStringLiteral("/d/list.XLSX") << QStringLiteral("/d/list.XLSX");
    QTest::newRow("another one") << QStringLiteral("/d/list.2026") << QStringLiteral("/d/list.2026.xlsx");
    QTest::newRow("a dotted folder") << QStringLiteral("/d.xls/list") << QStringLiteral("/d.xls/list.xlsx");
}

void TestVeskbase::withSuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, result);
    QCOMPARE(vesk::WithSuffix(name, QStringLiteral("xlsx"), {QStringLiteral("xls")}), result);
}

void TestVeskbase::suggestedNameLiesInTheUsersFolder_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::newRow("documents folder there") << true;
    QTest::newRow("no documents folder") << false;
}

void TestVeskbase::suggestedNameLiesInTheUsersFolder()
{
    QFETCH(bool, folderExists);
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME"), previousConfig = qgetenv("XDG_CONFIG_HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", previousHome);
        if (previousConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", previousConfig);
    });
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVERIFY(documents.startsWith(home.path()));
    if (folderExists)
        QVERIFY(QDir().mkpath(documents));
    const QString folder = folderExists ? documents : home.path();
    QCOMPARE(vesk::SaveFolderPath(vesk::SaveFolder::Documents), folder);
    QCOMPARE(vesk::SuggestedSaveName(QStringLiteral("资金流水账"), QStringLiteral("2026年12月"),
                                     QStringLiteral("xlsx"), vesk::SaveFolder::Documents),
             QDir(folder).filePath(QStringLiteral("资金流水账-2026年12月.xlsx")));
    QCOMPARE(vesk::SuggestedSaveName(QStringLiteral("往来单位"), QString(), QStringLiteral("xlsx"),
                                     vesk::SaveFolder::Documents),
             QDir(folder).filePath(QStringLiteral("往来单位.xlsx")));
    // A name is never a path.
    QCOMPARE(QFileInfo(vesk::SuggestedSaveName(QStringLiteral("a/b"), QString(), QStringLiteral("png"),
                                               vesk::SaveFolder::Pictures))
                 .fileName(),
             QStringLiteral("a-b.png"));
}

void TestVeskbase::saveDialogOpensAtTheSuggestedFile()
{
    QTemporaryDir dir;
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QString shownName, shownFolder;
    testlib::OnNextModal([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        auto* name = files ? files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name) {
            modal->close();
            return;
        }
        shownName = name->text();
        shownFolder = files->directory().absolutePath();
        static_cast<QDialog*>(files)->accept();
    });
    const QString chosen = vesk::ChooseSaveName(&dialog, dir.filePath(QStringLiteral("统计-2026年.xlsx")));
    QCOMPARE(shownName, QStringLiteral("统计-2026年.xlsx"));
    QCOMPARE(shownFolder, QDir(dir.path()).absolutePath());
    QCOMPARE(chosen, dir.filePath(QStringLiteral("统计-2026年.xlsx")));
}

void TestVeskbase::saveNamesGoThroughThePresenter()
{
    QFileDialog dialog;
    {
        testlib::SaveNameAnswer answer(QStringLiteral("/x/y.png"));
        QCOMPARE(vesk::ChooseSaveName(&dialog, QStringLiteral("/p/q.png")), QStringLiteral("/x/y.png"));
        QCOMPARE(answer.asked, 1);
        QCOMPARE(answer.dialog, &dialog);
        QCOMPARE(answer.suggested, QStringLiteral("/p/q.png"));
    }
    // Gone with the answer: the real dialog runs again.
    QVERIFY(testlib::OpensModal([&] { vesk::ChooseSaveName(&dialog, QString()); }));
}

void TestVeskbase::fitOnScreenKeepsAWindowOnTheScreen()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog big;
    big.setMinimumSize(area.size() + QSize(100, 100));
    vesk::FitOnScreen(&big, area.size() * 2);
    big.show();
    QVERIFY(QTest::qWaitForWindowExposed(&big));
    QVERIFY(area.contains(big.frameGeometry()));
    QVERIFY(big.minimumWidth() <= area.width());

    QDialog small;
    vesk::FitOnScreen(&small, QSize(300, 200));
    QCOMPARE(small.size(), QSize(300, 200));
}

void TestVeskbase::dropDownShowsItsWidestItemUncut()
{
    QWidget owner;
    auto* box = new QComboBox(&owner);
    box->setEditable(true);
    box->setFixedWidth(60);
    vesk::ShowItemsUncut(box);
    owner.resize(400, 300);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // Items added after, as the lists fill from the books.
    const QString longest = QStringLiteral("一个很长很长的往来单位名称有限公司");
    box->addItems({QStringLiteral("短"), longest});
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    const int needed = box->view()->fontMetrics().horizontalAdvance(longest);
    QVERIFY2(box->view()->viewport()->width() >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(box->view()->viewport()->width()).arg(needed)));
    QCOMPARE(box->view()->textElideMode(), Qt::ElideNone);
    box->hidePopup();
}

void TestVeskbase::savedFileIsToldWithItsActions_data()
{
    QTest::addColumn<bool>("canOpen");
    QTest::newRow("a program opens it") << true;
    QTest::newRow("no program opens it") << false;
}

// After a save the file is opened, and the bar names it with 打开 and 打开所在文件夹,
// both through the launcher; where nothing can open it the bar says so.
void TestVeskbase::savedFileIsToldWithItsActions()
{
    QFETCH(bool, canOpen);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("资金流水账-2026年12月.xlsx"));
    QStringList launched;
    const vesk::ProgramLauncher previous =
        vesk::SetProgramLauncher([&](const QString& f, const QString&, const QString&) {
            launched << f;
            return canOpen;
        });
    auto restore = qScopeGuard([&] { vesk::SetProgramLauncher(previous); });
    QString toldFile;
    bool toldOpened = !canOpen;
    const vesk::SavedFilePresenter previousPresenter =
        vesk::SetSavedFilePresenter([&](const QString& f, bool opened, QWidget*) {
            toldFile = f;
            toldOpened = opened;
        });
    auto restorePresenter = qScopeGuard([&] { vesk::SetSavedFilePresenter(previousPresenter); });

    vesk::OpenSavedFile(file, nullptr);
    QCOMPARE(launched, QStringList{file});
    QCOMPARE(toldFile, file);
    QCOMPARE(toldOpened, canOpen);

    QWidget window;
    QWidget* bar = vesk::SavedFileBar(file, canOpen, &window);
    auto* label = bar->findChild<QLabel*>(QStringLiteral("lbl已保存"));
    auto* open = bar->findChild<QToolButton*>(QStringLiteral("btn打开"));
    auto* folder = bar->findChild<QToolButton*>(QStringLiteral("btn打开所在文件夹"));
    QVERIFY(label && open && folder);
    QCOMPARE(open->text(), QStringLiteral("打开"));
    QCOMPARE(folder->text(), QStringLiteral("打开所在文件夹"));
    QVERIFY(label->text().contains(QDir::toNativeSeparators(file)));
    QCOMPARE(label->text().contains(QStringLiteral("没有能打开它的程序")), !canOpen);

    launched.clear();
    folder->click();
    QCOMPARE(launched, QStringList{QFileInfo(file).absolutePath()});
    open->click();
    QCOMPARE(launched, (QStringList{QFileInfo(file).absolutePath(), file}));
    QCOMPARE(label->text().startsWith(QStringLiteral("没有能打开“")), !canOpen);
}

VUZUR_TEST_MAIN(TestVeskbase)
#include "tst_veskbase.moc"
