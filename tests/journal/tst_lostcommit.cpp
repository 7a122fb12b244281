// A commit that fails after its statement went through: the journal entry dialog,
// in a child process whose client library's commit is replaced by a test shim,
// must not confirm an entry that was never stored, and confirms one that was stored
// although the commit's answer said otherwise. The embedded file runs the same path
// as a server connection.
#include "journal/Moneylogeditfrm.h"
#include "tests/journal/Journaltestdata.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Child mode: one entry through the real dialog, with the commit's fault (none, "fail",
// "lose-answer" or "diskfull"); prints every box it showed, one a line, and whether the dialog
// stayed open.
int addThroughTheDialog(const QString& database, const QString& fault)
{
    TInstallSettings settings;
    settings.database = database;
    T主数据模块 main(nullptr, settings);
    testlib::MessageRecorder messages;
    T资金流水帐模块 journal;
    T资金流水账编辑窗口 dialog;
    dialog.SetModule(&journal);
    dialog.Prepare(TEditMode::Add);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 2;
    dialog.SetPartner(u"3"_s, u"甲公司"_s);
    QTest::keyClicks(dialog.edt金额, u"25.5"_s);
    const char* variable = fault == u"fail"_s          ? "VUZUR_FAIL_COMMIT"
                           : fault == u"lose-answer"_s ? "VUZUR_LOSE_COMMIT_ANSWER"
                           : fault == u"diskfull"_s    ? "VUZUR_DISK_FULL"
                                                       : nullptr;
    if (variable)
        qputenv(variable, "1");
    QTest::mouseClick(dialog.btn确定, Qt::LeftButton);
    if (variable)
        qunsetenv(variable);
    for (const QString& text : messages.Texts())
        std::printf("box\t%s\n", text.toUtf8().replace('\n', "\\n").constData());
    for (const QString& text : messages.notices)
        std::printf("notice\t%s\n", text.toUtf8().replace('\n', "\\n").constData());
    std::printf("open\t%d\n", dialog.isVisible() ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

struct ChildRun
{
    QStringList boxes;
    QStringList notices;
    bool dialogOpen = false;
    bool finished = false;
};

ChildRun runChild(const QString& database, const QString& fault)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LD_PRELOAD"_s, QCoreApplication::applicationDirPath() + u"/libfaultshim.so"_s);
    // A sanitized build wants its runtime first in the list; the shim comes first here.
    env.insert(u"ASAN_OPTIONS"_s, env.value(u"ASAN_OPTIONS"_s) + u":verify_asan_link_order=0"_s);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {u"--add-through-dialog"_s, database, fault});
    ChildRun run;
    run.finished =
        child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u"box\t"_s))
            run.boxes << line.mid(4);
        else if (line.startsWith(u"notice\t"_s))
            run.notices << line.mid(7);
        else if (line.startsWith(u"open\t"_s))
            run.dialogOpen = line.mid(5) == u"1"_s;
    }
    if (!run.finished)
        qWarning("child: %s", child.readAllStandardError().constData());
    return run;
}

} // namespace

class TestLostCommit : public QObject
{
    Q_OBJECT

private slots:
    void failedCommitIsNotConfirmed_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<int>("rows");
        QTest::newRow("commit fails")
            << u"fail"_s << QStringList{u"连接中断，未保存，请重试。"_s} << QStringList() << 0;
        QTest::newRow("commit stored, its answer lost")
            << u"lose-answer"_s << QStringList() << QStringList{u"添加数据完成!"_s, u"连接中断，但已保存。"_s}
            << 1;
        QTest::newRow("commit succeeds")
            << u"pass"_s << QStringList() << QStringList{u"添加数据完成!"_s} << 1;
    }

    void failedCommitIsNotConfirmed()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, notices);
        QFETCH(int, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"VEDOD.FDB"_s);
        testlib::CopyTemplateDatabase(path);

        const ChildRun run = runChild(path, fault);

        QVERIFY(run.finished);
        TInstallSettings settings;
        settings.database = path;
        T主数据模块 reopened(nullptr, settings);
        QSqlQuery q(reopened.db数据库());
        QVERIFY(q.exec(u"SELECT COUNT(*) FROM \"资金流水账\""_s));
        QVERIFY(q.next());
        QCOMPARE(run.boxes, boxes);
        QCOMPARE(run.notices, notices);
        // Not stored, the input is still there to try again.
        QCOMPARE(run.dialogOpen, rows == 0);
        QCOMPARE(q.value(0).toInt(), rows);
    }

    // A full disk under the entry dialog: the box keeps its words and says why after them,
    // in Chinese and in the engine's words; nothing is stored and the input stays.
    void fullDiskIsSaid()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"VEDOD.FDB"_s);
        testlib::CopyTemplateDatabase(path);

        const ChildRun run = runChild(path, u"diskfull"_s);

        QVERIFY(run.finished);
        QCOMPARE(run.boxes.size(), 1);
        const QStringList lines = run.boxes[0].split(u"\\n"_s);
        QCOMPARE(lines.value(0), u"添加数据出错!"_s);
        QVERIFY2(lines.contains(u"磁盘已满。请腾出磁盘空间后再试。"_s), qPrintable(run.boxes[0]));
        QVERIFY2(run.boxes[0].contains(u"No space left on device"_s), qPrintable(run.boxes[0]));
        QVERIFY(run.notices.isEmpty());
        QVERIFY(run.dialogOpen);
        TInstallSettings settings;
        settings.database = path;
        T主数据模块 reopened(nullptr, settings);
        QSqlQuery q(reopened.db数据库());
        QVERIFY(q.exec(u"SELECT COUNT(*) FROM \"资金流水账\""_s) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
};

int main(int argc, char** argv)
{
    testlib::PrepareEnvironment();
    QApplication app(argc, argv);
    testlib::PrepareApplication();
    if (argc == 4 && QByteArray(argv[1]) == "--add-through-dialog")
        return addThroughTheDialog(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestLostCommit tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_lostcommit.moc"
