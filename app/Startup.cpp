#include "app/Startup.h"

#include "app/Mainfrm.h"
#include "app/Signals.h"
#include "app/Tamosystem.h"
#include "app/Welcomefrm.h"
#include "data/Backup.h"
#include "data/Books.h"
#include "data/Lockfolder.h"
#include "data/Maindm.h"
#include "data/Schemaupgrade.h"
#include "users/Userdm.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdberror.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QThread>
#include <clocale>
#include <memory>

void PrepareApplication(QApplication& app)
{
    Q_UNUSED(app);
    vesk::UseChineseInterface();
    // Every window shows the program's icon, the splash included.
    QApplication::setWindowIcon(ProgramIcon());
    // Spreadsheet numbers are written with printf, which follows LC_NUMERIC.
    std::setlocale(LC_NUMERIC, "C");
}

namespace {

// A signal arrived while a start-up box was up: leave the way the main loop would.
struct TEnded
{
};

// A run of the program that is ending stops its backup at the engine's next line and
// then lets go of the file: a start right then waits for that a few seconds.
std::unique_ptr<T主数据模块> openBooks(const TInstallSettings& settings, const std::function<bool()>& ended)
{
    const QString inUse = vesk::DatabaseFaultSentence(vesk::DatabaseFault::InUse);
    const bool local = settings.DatabaseTarget().host.isEmpty();
    const QDeadlineTimer deadline(5000);
    for (;;) {
        try {
            return std::make_unique<T主数据模块>(nullptr, settings);
        } catch (const vesk::Exception& e) {
            if (!local || !e.Message().contains(inUse) || deadline.hasExpired())
                throw;
        }
        QThread::msleep(100);
        QCoreApplication::processEvents();
        if (ended())
            throw TEnded();
    }
}

} // namespace

int TStartup::Run(QApplication& app)
{
    auto showError = ShowError ? ShowError : [](const QString& title, const QString& message) {
        QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    };
    // Before anything opens or makes a database: the engine takes its lock folder once,
    // and the machine's /tmp/firebird may be closed to this user.
    UseOwnLockFolder();
    std::unique_ptr<T主数据模块> dataModule;
    int endedBy = 0;
    // From the first box on, so a box of the start-up ends on a signal too.
    auto endOnSignals = std::make_unique<TEndOnSignals>([&endedBy](int signal) {
        endedBy = signal;
        // Every running loop ends, a modal dialog's too; the way down closes the books.
        QCoreApplication::exit(128 + signal);
    });
    std::unique_ptr<T用户模块> userModule;
    std::unique_ptr<T主窗口> mainWindow;
    int result = 0;
    try {
        vesk::TDelayShowForm splash(new TWelcomeForm(nullptr, AppDirectory), Ticks, Sleep);
        splash.Show();
        QApplication::setApplicationDisplayName(QString());
        for (const QString& problem : Settings.problems) {
            InfoBox(problem, nullptr);
            if (endedBy)
                throw TEnded();
        }
        // An installed program's first start per user makes that user's books.
        const TBooks books = TBooks::Locate(AppDirectory.isEmpty() ? ::AppDirectory() : AppDirectory);
        const QString made = books.MakeMissingDatabase(Settings);
        if (!made.isEmpty())
            throw vesk::Exception(QStringLiteral("无法建立账本数据库。\n") + made);
        // An older file is backed up before it is upgraded, so a failed step loses nothing.
        const TUpgradeBackup previousBackup = SetUpgradeBackup(
            [settings = Settings](const QString&) { return TBackupService::BackupNow(settings); });
        try {
            dataModule = openBooks(Settings, [&endedBy] { return endedBy != 0; });
        } catch (...) {
            SetUpgradeBackup(previousBackup);
            throw;
        }
        SetUpgradeBackup(previousBackup);
        // The books are open here and nowhere else, so no restore of another run is on.
        TBackupService(Settings).RemoveRestoreLeftovers();
        const QString backupFailure = TBackupService(Settings).TakeAutomaticFailure();
        if (!backupFailure.isEmpty())
            InfoBox(backupFailure, nullptr);
        if (endedBy)
            throw TEnded();
        userModule = std::make_unique<T用户模块>(nullptr);
        用户模块 = userModule.get();
        mainWindow = std::make_unique<T主窗口>(nullptr, Settings);
        splash.CloseAfter(2000);
        if (RunLoop && !endedBy) {
            mainWindow->show();
            result = app.exec();
        }
    } catch (const TEnded&) {
    } catch (const vesk::Exception& e) {
        showError(AppTitle, e.Message());
    } catch (const std::exception& e) {
        showError(AppTitle, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(AppTitle, QStringLiteral("未知错误。"));
    }
    mainWindow.reset();
    用户模块 = nullptr;
    userModule.reset();
    if (dataModule) {
        try {
            dataModule->Close();
        } catch (const vesk::Exception& e) {
            showError(AppTitle, e.Message());
        }
    }
    endOnSignals.reset();
    return endedBy ? 128 + endedBy : result;
}
