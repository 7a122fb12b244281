// A backup onto a full disk, in a child process whose writes fail as on a full disk
// (the test shim): it says so in Chinese, with the engine's words after, and leaves no
// file behind.
#include "data/Backup.h"
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <cstdio>

namespace {

int backUpOnAFullDisk(const QString& database)
{
    TInstallSettings settings;
    settings.database = database;
    T主数据模块 module(nullptr, settings);
    TBackupService service(settings);
    const QString name = service.DefaultFileName(TBackupService::TKind::Manual);
    QDir().mkpath(service.Folder());
    qputenv("VUZUR_FILES_DISK_FULL", "1");
    const QString message = testlib::Raised([&] { service.Backup(name); });
    qunsetenv("VUZUR_FILES_DISK_FULL");
    std::printf("%s\n", message.toUtf8().replace('\n', "\\n").constData());
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestBackupDiskFull : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskIsSaid()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data/VEDOD.FDB"));
        testlib::CopyTemplateDatabase(path);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"),
                   QCoreApplication::applicationDirPath() + QStringLiteral("/libfaultshim.so"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--back-up-on-a-full-disk"), path});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const QString said = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        QVERIFY2(said.startsWith(QStringLiteral("磁盘空间不足，备份没有完成。")), qPrintable(said));
        // The engine's own words follow.
        QVERIFY2(said.contains(QStringLiteral("\\nfree disk space exhausted")), qPrintable(said));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("Data/Backup"))).entryList(QDir::Files), QStringList());
    }
};

int main(int argc, char** argv)
{
    testlib::PrepareEnvironment();
    QApplication app(argc, argv);
    testlib::PrepareApplication();
    if (argc == 3 && QByteArray(argv[1]) == "--back-up-on-a-full-disk")
        return backUpOnAFullDisk(QString::fromLocal8Bit(argv[2]));
    TestBackupDiskFull tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_backupdiskfull.moc"
