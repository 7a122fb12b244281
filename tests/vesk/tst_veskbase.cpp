#include "tests/testlib/Testlib.h"
#include "vesk/Veskbase.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

class TestVeskbase : public QObject
{
    Q_OBJECT

private slots:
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

VUZUR_TEST_MAIN(TestVeskbase)
#include "tst_veskbase.moc"
