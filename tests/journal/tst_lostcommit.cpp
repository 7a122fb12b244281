// A commit that fails after its statement went through: the journal entry dialog,
// in a child process whose client library's commit is replaced by a test shim,
// must not confirm an entry that was never stored.
#include "journal/Moneylogeditfrm.h"
#include "tests/journal/Journaltestdata.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Child mode: one entry through the real dialog, with commits failing or not; prints
// every box it showed, one a line, and whether the dialog stayed open.
int addThroughTheDialog(const QString& database, const QByteArray& fault)
{
    TInstallSettings settings;
    settings.database = database;
    T主数据模块 main(nullptr, settings);
    testlib::MessageRecorder messages;
    T资金流水帐模块 journal;
    T资金流水账编辑窗口 dialog;
    dialog.SetModule(&journal);
    dialog.Prepare(0);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 2;
    dialog.PartnerIndex = u"3"_s;
    dialog.PartnerName = u"甲公司"_s;
    QTest::keyClicks(dialog.edt金额, u"25.5"_s);
    if (fault == "fail")
        qputenv("VUZUR_FAIL_COMMIT", "1");
    if (fault == "diskfull")
        qputenv("VUZUR_DISK_FULL", "1");
    QTest::mouseClick(dialog.btn确定, Qt::LeftButton);
    qunsetenv("VUZUR_FAIL_COMMIT");
    qunsetenv("VUZUR_DISK_FULL");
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
        QTest::addColumn<bool>("failCommits");
        QTest::newRow("commit fails") << true;
        QTest::newRow("commit succeeds") << false;
    }

    void failedCommitIsNotConfirmed()
    {
        QFETCH(bool, failCommits);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"VEDOD.FDB"_s);
        testlib::CopyTemplateDatabase(path);

        const ChildRun run = runChild(path, failCommits ? u"fail"_s : u"pass"_s);

        QVERIFY(run.finished);
        TInstallSettings settings;
        settings.database = path;
        T主数据模块 reopened(nullptr, settings);
        QSqlQuery q(reopened.db数据库());
        QVERIFY(q.exec(u"SELECT COUNT(*) FROM \"资金流水账\""_s));
        QVERIFY(q.next());
        if (failCommits) {
            QCOMPARE(run.boxes.size(), 1);
            // The box's own words, then why: the lost connection the commit reported.
            QVERIFY2(run.boxes[0].startsWith(u"添加数据出错!\\n"_s), qPrintable(run.boxes[0]));
            QVERIFY2(run.boxes[0].contains(u"与数据库的连接已经中断"_s), qPrintable(run.boxes[0]));
            QVERIFY(run.notices.isEmpty());
            QVERIFY(run.dialogOpen); // the input is still there to try again
            QCOMPARE(q.value(0).toInt(), 0);
        } else {
            QVERIFY(run.boxes.isEmpty());
            QCOMPARE(run.notices, QStringList{u"添加数据完成!"_s});
            QVERIFY(!run.dialogOpen);
            QCOMPARE(q.value(0).toInt(), 1);
        }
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
        return addThroughTheDialog(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
    TestLostCommit tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_lostcommit.moc"
