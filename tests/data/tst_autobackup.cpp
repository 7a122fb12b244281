// The day's automatic backup in a thread of its own while the books are used: what it
// makes, what a cancel leaves, and the once-a-day rule.
#include "data/Autobackup.h"
#include "tests/testlib/Testlib.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

namespace {

using TKind = TBackupService::TAutomaticOutcome::TKind;

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

void addEntries(const testlib::TestDatabase& db, int count)
{
    for (int i = 0; i < count; ++i)
        db.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"收支类别\", \"款项用途\") "
                               "VALUES ('2026-12-%1', '%2.50', '1', '货款')")
                    .arg(1 + i % 28)
                    .arg(i));
}

TBackupService::TAutomaticOutcome finished(QSignalSpy& spy)
{
    if (spy.isEmpty() && !spy.wait(60000))
        return {};
    return spy.takeFirst().at(0).value<TBackupService::TAutomaticOutcome>();
}

// The hook of one test, gone with it.
struct THook
{
    explicit THook(std::function<void(const QString&)> hook)
    {
        TAutomaticBackup::SetLineHook(std::move(hook));
    }
    ~THook() { TAutomaticBackup::SetLineHook({}); }
};

} // namespace

class TestAutoBackup : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        const QString state =
            m_state.filePath(QStringLiteral("state-%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(state);
        TBackupService::SetStateFile(state);
    }

    // An entry saved while the backup runs is stored at once; the backup holds the books
    // as they were when it began and restores through the menu's own checks.
    void madeWhileTheBooksAreUsed()
    {
        testlib::TestDatabase db;
        addEntries(db, 40);
        const int before = db.Count(QStringLiteral("资金流水账"));
        QSemaphore inTable, goOn;
        bool held = false;
        THook hook([&](const QString& line) {
            if (!held && line.contains(QLatin1String("writing data for table"))) {
                held = true;
                inTable.release();
                goOn.tryAcquire(1, 30000);
            }
        });
        TAutomaticBackup backup(db.Settings());
        QSignalSpy spy(&backup, &TAutomaticBackup::Finished);
        const QDateTime now(QDate::currentDate(), QTime(9, 30));
        QVERIFY(backup.StartIfDue(now));
        QVERIFY(inTable.tryAcquire(1, 30000));
        // The backup's thread waits inside the backup: a save that waited for it would
        // never come back.
        db.Exec(QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"款项用途\") "
                               "VALUES (CURRENT_DATE, '77.00', '备份时记的')"));
        QCOMPARE(db.Count(QStringLiteral("资金流水账")), before + 1);
        QVERIFY(backup.Running());
        QVERIFY(!backup.StartIfDue(now)); // one at a time
        goOn.release();

        const TBackupService::TAutomaticOutcome outcome = finished(spy);
        QCOMPARE(int(outcome.kind), int(TKind::Made));
        QVERIFY(!backup.Running());
        TBackupService service(db.Settings());
        QCOMPARE(outcome.file, service.DefaultFileName(TBackupService::TKind::Automatic, now));
        QCOMPARE(filesIn(service.Folder()), QStringList{QFileInfo(outcome.file).fileName()});
        QVERIFY(!service.AutomaticDue(now.date()));

        const TBackupService::TPreparedRestore restored = service.PrepareRestore(outcome.file);
        QCOMPARE(restored.counts.value(QStringLiteral("资金流水账")), qlonglong(before));
        service.DiscardRestore(restored);
        QCOMPARE(
            db.Scalar(QStringLiteral("SELECT COUNT(*) FROM \"资金流水账\" WHERE \"款项用途\" = '备份时记的'"))
                .toInt(),
            1);
    }

    void cancelLeavesNothingAndStaysDue_data()
    {
        QTest::addColumn<int>("atLine");
        QTest::newRow("at the first line") << 1;
        QTest::newRow("in the journal's rows") << -1;
    }

    // As at the exit: the run stops, no file a restore could take is left, no failure is
    // said, and the next start makes the day's backup.
    void cancelLeavesNothingAndStaysDue()
    {
        QFETCH(int, atLine);
        testlib::TestDatabase db;
        addEntries(db, 40);
        QSemaphore reached;
        int lines = 0;
        bool slow = false;
        THook hook([&](const QString& line) {
            ++lines;
            const bool here = atLine > 0 ? lines == atLine : line.contains(QStringLiteral("资金流水账"));
            if (here && !slow) {
                slow = true;
                reached.release();
            }
            if (slow)
                QThread::msleep(50); // the cancel comes while the run goes on
        });
        TAutomaticBackup backup(db.Settings());
        QSignalSpy spy(&backup, &TAutomaticBackup::Finished);
        const QDateTime now(QDate(2026, 12, 24), QTime(9, 0));
        QVERIFY(backup.StartIfDue(now));
        QVERIFY(reached.tryAcquire(1, 30000));
        backup.Cancel();

        QVERIFY(!backup.Running());
        TBackupService service(db.Settings());
        QCOMPARE(filesIn(service.Folder()), QStringList());
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        QVERIFY(service.AutomaticDue(now.date()));
        QCOMPARE(service.TakeAutomaticFailure(), QString());

        // The next start's backup is whole.
        TAutomaticBackup::SetLineHook({});
        TAutomaticBackup again(db.Settings());
        QSignalSpy spyAgain(&again, &TAutomaticBackup::Finished);
        QVERIFY(again.StartIfDue(now.addSecs(60)));
        const TBackupService::TAutomaticOutcome outcome = finished(spyAgain);
        QCOMPARE(int(outcome.kind), int(TKind::Made));
        QCOMPARE(filesIn(service.Folder()), QStringList{QStringLiteral("VEDOD-自动-20261224-090100.fbk")});
        const TBackupService::TPreparedRestore restored = service.PrepareRestore(outcome.file);
        QCOMPARE(restored.counts.value(QStringLiteral("资金流水账")),
                 qlonglong(db.Count(QStringLiteral("资金流水账"))));
        service.DiscardRestore(restored);
    }

    void onceADay()
    {
        testlib::TestDatabase db;
        TAutomaticBackup backup(db.Settings());
        QSignalSpy spy(&backup, &TAutomaticBackup::Finished);
        const QDateTime morning(QDate(2026, 12, 24), QTime(9, 0));
        const QString folder = TBackupService(db.Settings()).Folder();

        QVERIFY(backup.StartIfDue(morning));
        QCOMPARE(int(finished(spy).kind), int(TKind::Made));
        // Later logins of the same day make none.
        QVERIFY(!backup.StartIfDue(morning.addSecs(3600 * 8)));
        QVERIFY(!TAutomaticBackup(db.Settings()).StartIfDue(morning.addSecs(3600 * 14)));
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("VEDOD-自动-20261224-090000.fbk")});
        // The next day makes its own.
        QVERIFY(backup.StartIfDue(morning.addDays(1).addSecs(-3600 * 8)));
        QCOMPARE(int(finished(spy).kind), int(TKind::Made));
        QCOMPARE(filesIn(folder), (QStringList{QStringLiteral("VEDOD-自动-20261224-090000.fbk"),
                                               QStringLiteral("VEDOD-自动-20261225-010000.fbk")}));
        // Switched off: none.
        TInstallSettings off = db.Settings();
        off.backupAuto = false;
        QVERIFY(!TAutomaticBackup(off).StartIfDue(morning.addDays(5)));
    }

    // A failed day says why, is remembered for the next start and stays due.
    void failureKeepsItsCause()
    {
        testlib::TestDatabase db;
        TInstallSettings settings = db.Settings();
        settings.backupFolder = QFileInfo(db.Path()).absolutePath() + QStringLiteral("/blocked");
        {
            QFile inTheWay(settings.backupFolder);
            QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        }
        TAutomaticBackup backup(settings);
        QSignalSpy spy(&backup, &TAutomaticBackup::Finished);
        const QDateTime now(QDate(2026, 12, 24), QTime(18, 30));
        QVERIFY(backup.StartIfDue(now));
        const TBackupService::TAutomaticOutcome outcome = finished(spy);
        QCOMPARE(int(outcome.kind), int(TKind::Failed));
        QVERIFY2(outcome.message.startsWith(QStringLiteral("2026-12-24 18:30 的自动备份失败：")),
                 qPrintable(outcome.message));
        QVERIFY2(outcome.message.contains(settings.backupFolder), qPrintable(outcome.message));
        TBackupService service(settings);
        QVERIFY(service.AutomaticDue(now.date()));
        QCOMPARE(service.TakeAutomaticFailure(), outcome.message);
    }

private:
    QTemporaryDir m_state;
};

VUZUR_TEST_MAIN(TestAutoBackup)
#include "tst_autobackup.moc"
