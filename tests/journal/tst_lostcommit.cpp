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
int addThroughTheDialog(const QString& database, bool failCommits)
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
    dialog.SetPartner(u"3"_s, u"甲公司"_s);
    QTest::keyClicks(dialog.edt金额, u"25.5"_s);
    if (failCommits)
        qputenv("VUZUR_FAIL_COMMIT", "1");
    QTest::mouseClick(dialog.btn确定, Qt::LeftButton);
    qunsetenv("VUZUR_FAIL_COMMIT");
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

ChildRun runChild(const QString& database, bool failCommits)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LD_PRELOAD"_s, QCoreApplication::applicationDirPath() + u"/libfaultshim.so"_s);
    // A sanitized build wants its runtime first in the list; the shim comes first here.
    env.insert(u"ASAN_OPTIONS"_s, env.value(u"ASAN_OPTIONS"_s) + u":verify_asan_link_order=0"_s);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--add-through-dialog"_s, database, failCommits ? u"fail"_s : u"pass"_s});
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

        const ChildRun run = runChild(path, failCommits);

        QVERIFY(run.finished);
        TInstallSettings settings;
        settings.database = path;
        T主数据模块 reopened(nullptr, settings);
        QSqlQuery q(reopened.db数据库());
        QVERIFY(q.exec(u"SELECT COUNT(*) FROM \"资金流水账\""_s));
        QVERIFY(q.next());
        if (failCommits) {
            QCOMPARE(run.boxes, QStringList{u"添加数据出错!"_s});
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
};

int main(int argc, char** argv)
{
    testlib::PrepareEnvironment();
    QApplication app(argc, argv);
    testlib::PrepareApplication();
    if (argc == 4 && QByteArray(argv[1]) == "--add-through-dialog")
        return addThroughTheDialog(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]) == "fail");
    TestLostCommit tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_lostcommit.moc"
