// A save whose commit reached the server while its answer did not: the entry, partner
// and employee dialogs, in a child process whose client library's commit is wrapped by
// the test shim, ask the server what became of it and say so; a retry never stores a
// second row. Once without the shim: the server killed by its pid while a seat adds.
#include "employees/Employeedm.h"
#include "employees/Employeeeditfrm.h"
#include "journal/Moneylogdm.h"
#include "journal/Moneylogeditfrm.h"
#include "partners/Customerdm.h"
#include "partners/Customereditfrm.h"
#include "tests/server/Journalclient.h"
#include "tests/testlib/Privateserver.h"
#include "tests/testlib/Testlib.h"
#include "vesk/Veskdataset.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString savedAfterLoss = u"连接中断，但已保存。"_s;
const QString notSaved = u"连接中断，未保存，请重试。"_s;
const QString unknown = u"连接中断，还不知道是否已保存；服务器恢复后，列表会显示它。\n"
                        u"请先查看列表再保存，否则可能重复添加。"_s;

// Child mode: one add of kind ("entry", "partner", "employee") through its real dialog,
// the commit wrapped by fault; prints each box and notice, and whether the dialog stayed
// open. With a server pid the commit kills the server; then the child waits for a line
// on standard input (the server is back) and presses 确定 once more.
int saveThroughTheDialog(const QString& ini, const QString& kind, const QString& fault, const QString& pid)
{
    T主数据模块 main(nullptr, TInstallSettings::Read(ini));
    testlib::MessageRecorder messages;
    std::unique_ptr<T基本数据模块> module;
    std::unique_ptr<TEditDataForm> dialog;
    if (kind == u"entry"_s || kind == u"numbered"_s) {
        auto journal = std::make_unique<T资金流水帐模块>();
        auto d = std::make_unique<T资金流水账编辑窗口>();
        d->SetModule(journal.get());
        d->Prepare(TEditMode::Add);
        d->SetPartner(u"1"_s, u"甲公司"_s);
        d->edt金额->setText(u"25.5"_s);
        // A numbered entry keeps the proposal: the database gives its number.
        if (kind == u"entry"_s)
            d->edt收据编号->setText(u"NO-9"_s);
        module = std::move(journal);
        dialog = std::move(d);
    } else if (kind == u"partner"_s) {
        auto partners = std::make_unique<T往来单位模块>();
        auto d = std::make_unique<T往来单位编辑窗口>();
        d->SetModule(partners.get());
        d->Prepare(TEditMode::Add);
        d->edt单位名称->setText(u"乙公司"_s);
        module = std::move(partners);
        dialog = std::move(d);
    } else {
        auto employees = std::make_unique<T员工模块>();
        auto d = std::make_unique<T员工信息编辑窗口>();
        d->SetModule(employees.get());
        d->Prepare(TEditMode::Add);
        d->edt姓名->setText(u"王五"_s);
        module = std::move(employees);
        dialog = std::move(d);
    }
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        return 2;
    const auto report = [&] {
        for (const QString& text : messages.Texts())
            std::printf("box\t%s\n", text.toUtf8().replace('\n', "\\n").constData());
        for (const QString& text : messages.notices)
            std::printf("notice\t%s\n", text.toUtf8().replace('\n', "\\n").constData());
        std::printf("open\t%d\n", dialog->isVisible() ? 1 : 0);
        std::fflush(stdout);
        messages.Clear();
    };
    const QByteArray variable = fault == u"fail"_s ? "VUZUR_FAIL_COMMIT" : "VUZUR_LOSE_COMMIT_ANSWER";
    qputenv(variable, "1");
    if (!pid.isEmpty())
        qputenv("VUZUR_KILL_AT_COMMIT", pid.toUtf8());
    QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
    qunsetenv(variable);
    qunsetenv("VUZUR_KILL_AT_COMMIT");
    report();
    if (pid.isEmpty())
        return 0;
    std::printf("again\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    QTest::mouseClick(dialog->btn确定, Qt::LeftButton);
    report();
    return 0;
}

struct TChildSaid
{
    QStringList boxes;
    QStringList notices;
    bool open = false;
};

QList<TChildSaid> readSaid(const QString& output)
{
    QList<TChildSaid> said{{}};
    for (const QString& line : output.split(u'\n')) {
        const QString text = line.section(u'\t', 1).replace(u"\\n"_s, u"\n"_s);
        if (line.startsWith(u"box\t"_s))
            said.last().boxes << text;
        else if (line.startsWith(u"notice\t"_s))
            said.last().notices << text;
        else if (line.startsWith(u"open\t"_s)) {
            said.last().open = text == u"1"_s;
            said << TChildSaid{};
        }
    }
    said.removeLast();
    return said;
}

} // namespace

class TestServerOutcome : public QObject
{
    Q_OBJECT

    std::unique_ptr<testlib::TPrivateServer> server;
    std::unique_ptr<testlib::TServerDatabase> db;
    QTemporaryDir seat;

    QString tableOf(const QString& kind) const
    {
        return kind == u"entry"_s || kind == u"numbered"_s ? u"资金流水账"_s
               : kind == u"partner"_s                      ? u"往来单位"_s
                                                           : u"员工信息"_s;
    }

    void startChild(QProcess& child, const QString& kind, const QString& fault, const QString& pid)
    {
        const QString ini = seat.filePath(u"Vuzur.ini"_s);
        server->WriteSettingsFile(db->Path(), ini);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LD_PRELOAD"_s, QCoreApplication::applicationDirPath() + u"/libfaultshim.so"_s);
        env.insert(u"ASAN_OPTIONS"_s, env.value(u"ASAN_OPTIONS"_s) + u":verify_asan_link_order=0"_s);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {u"--save"_s, ini, kind, fault, pid});
    }

private slots:
    void initTestCase() { server = std::make_unique<testlib::TPrivateServer>(); }

    void init()
    {
        if (!server->Running())
            server->Start();
        db = std::make_unique<testlib::TServerDatabase>(*server);
    }

    void cleanup() { db.reset(); }
    void cleanupTestCase() { server.reset(); }

    void theDialogSaysWhatBecameOfTheSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<int>("rows");
        for (const char* kind : {"entry", "numbered", "partner", "employee"}) {
            QTest::addRow("%s: stored, the answer lost", kind)
                << QString::fromLatin1(kind) << u"lose-answer"_s << QStringList()
                << QStringList{u"添加数据完成!"_s, savedAfterLoss} << 1;
            QTest::addRow("%s: refused at the commit", kind)
                << QString::fromLatin1(kind) << u"fail"_s << QStringList{notSaved} << QStringList() << 0;
        }
    }

    // GIVEN a dialog's new row WHEN its commit's answer is lost THEN the dialog asks the
    // server: stored, it closes with the confirmation and says the connection broke;
    // not stored, it keeps the input and says so. The books hold the rows it says.
    void theDialogSaysWhatBecameOfTheSave()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, notices);
        QFETCH(int, rows);
        QProcess child;
        startChild(child, kind, fault, QString());
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const QList<TChildSaid> said = readSaid(QString::fromUtf8(child.readAllStandardOutput()));
        QCOMPARE(said.size(), 1);
        QCOMPARE(said[0].boxes, boxes);
        QCOMPARE(said[0].notices, notices);
        QCOMPARE(said[0].open, rows == 0);
        QCOMPARE(db->Count(tableOf(kind)), rows);
        // The number taken goes with the entry: stored, it is the year's first.
        if (kind == u"numbered"_s)
            QCOMPARE(db->Scalar(u"SELECT COUNT(*) FROM \"资金流水账\" WHERE \"收据编号\" = 'SK%1-0001'"_s.arg(
                                    QDate::currentDate().year()))
                         .toInt(),
                     rows);
    }

    void aRetryAfterAnUnknownOutcomeAddsNoSecondRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("entry") << u"entry"_s;
        QTest::newRow("numbered entry") << u"numbered"_s;
        QTest::newRow("partner") << u"partner"_s;
        QTest::newRow("employee") << u"employee"_s;
    }

    // GIVEN a commit stored by a server that dies before it answers WHEN the dialog asks
    // THEN nobody can tell, and it says so and keeps the input; pressed again once the
    // server is back, it confirms the row stored the first time and adds none.
    void aRetryAfterAnUnknownOutcomeAddsNoSecondRow()
    {
        QFETCH(QString, kind);
        QProcess child;
        startChild(child, kind, u"lose-answer"_s, QString::number(server->Pid()));
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains("again\n") && child.waitForReadyRead(60000))
            out += child.readAllStandardOutput();
        QVERIFY2(out.contains("again\n"), child.readAllStandardError().constData());
        server->Kill(); // reaps what the child's commit killed
        server->Start();
        QCOMPARE(db->Count(tableOf(kind)), 1);
        child.write("\n");
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        out += child.readAllStandardOutput();
        const QList<TChildSaid> said = readSaid(QString::fromUtf8(out));
        QCOMPARE(said.size(), 2);
        QCOMPARE(said[0].boxes, QStringList{unknown});
        QVERIFY(said[0].notices.isEmpty());
        QVERIFY(said[0].open);
        QCOMPARE(said[1].boxes, QStringList());
        QCOMPARE(said[1].notices, (QStringList{u"添加数据完成!"_s, savedAfterLoss}));
        QVERIFY(!said[1].open);
        QCOMPARE(db->Count(tableOf(kind)), 1);
        if (kind == u"numbered"_s)
            QCOMPARE(db->Scalar(u"SELECT \"序号\" FROM \"收据编号序号\""_s).toInt(), 1);
    }

    // GIVEN a seat adding entries one after another WHEN the server is killed by its pid
    // at some moment THEN every add the seat confirmed is stored, every one it said was
    // not stored is absent, and the one it could not tell about is there at most once;
    // pressed again after the restart, each entry is stored exactly once.
    // GIVEN the seat's connection cut off by the server while it holds a transaction
    // WHEN the loss is raised inside it THEN the connection, opened again, saves: the
    // driver kept the dead transaction and refused every later one without a word.
    void aConnectionCutInATransactionSavesAgain()
    {
        T资金流水帐模块 journal;
        serverclients::Fill(journal, serverclients::Entry(1, 1));
        journal.AddData();
        const QString name = db->Module()->ConnectionName();
        QSqlDatabase seatDb = vesk::Database(name);
        QVERIFY(seatDb.transaction());
        db->Exec(
            u"DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"_s);
        {
            QSqlQuery q(seatDb);
            QVERIFY(!q.exec(u"SELECT COUNT(*) FROM \"资金流水账\""_s));
            QVERIFY_THROWS_EXCEPTION(TConnectionLost,
                                     vesk::RaiseDatabaseError(name, q.lastError(), u"读取失败。"_s));
        }
        serverclients::Fill(journal, serverclients::Entry(1, 2));
        journal.AddData();
        QCOMPARE(db->Count(u"资金流水账"_s), 2);
    }

    void serverKilledWhileASeatAdds()
    {
        T资金流水帐模块 journal;
        std::atomic<bool> killed = false;
        const qint64 pid = server->Pid();
        std::thread killer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            ::kill(pid_t(pid), SIGKILL);
            killed = true;
        });
        QList<int> confirmed, notStored, open;
        int number = 0;
        while (!killed || number < 3) {
            ++number;
            serverclients::Fill(journal, serverclients::Entry(1, number));
            try {
                journal.AddData();
                confirmed << number;
            } catch (const TSaveUnknown&) {
                open << number;
                break;
            } catch (const TNotSaved&) {
                notStored << number;
                break;
            }
            if (number > 100000)
                break;
        }
        killer.join();
        QVERIFY2(!notStored.isEmpty() || !open.isEmpty(), "the kill came after the last add");
        server->Kill();
        server->Start();
        const QString lastReceipt = serverclients::Entry(1, number).receipt;
        const auto countOf = [this](const QString& receipt) {
            return db->Scalar(u"SELECT COUNT(*) FROM \"资金流水账\" WHERE \"收据编号\" = '%1'"_s.arg(receipt))
                .toInt();
        };
        const int lastStored = countOf(lastReceipt);
        QCOMPARE(db->Count(u"资金流水账"_s), confirmed.size() + lastStored);
        if (!notStored.isEmpty())
            QCOMPARE(lastStored, 0);
        // The same input again, as a cashier presses 确定 again; while the restarted server
        // still turns connections away the save says "未保存，请重试" and is tried once more.
        for (int attempt = 1;; ++attempt) {
            serverclients::Fill(journal, serverclients::Entry(1, number));
            try {
                journal.AddData();
                break;
            } catch (const TNotSaved&) {
                if (attempt == 20)
                    throw;
                QTest::qWait(250);
            }
        }
        QCOMPARE(journal.SavedAfterLoss(), lastStored == 1);
        QCOMPARE(db->Count(u"资金流水账"_s), confirmed.size() + 1);
        for (int n = 1; n <= number; ++n)
            QCOMPARE(countOf(serverclients::Entry(1, n).receipt), 1);
    }
};

int main(int argc, char** argv)
{
    testlib::PrepareEnvironment();
    QApplication app(argc, argv);
    testlib::PrepareApplication();
    if (argc == 6 && QByteArray(argv[1]) == "--save")
        return saveThroughTheDialog(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                    QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    TestServerOutcome tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_serveroutcome.moc"
