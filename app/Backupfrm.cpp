#include "app/Backupfrm.h"

#include "data/Changelog.h"
#include "data/Maindm.h"
#include "ui/Accessrights.h"
#include "vesk/Veskbase.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMutex>
#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <optional>
#include <thread>

namespace {

TBackupFileChooser& chooser()
{
    static TBackupFileChooser current = [](QWidget* owner, const QString& folder) {
        // A server's folder on another machine cannot be browsed: its path is typed.
        // (Local books always pass a folder that is there.)
        if (!QFileInfo(folder).isDir())
            return QInputDialog::getText(owner, QStringLiteral("选择要恢复的备份"),
                                         QStringLiteral("备份文件在数据库服务器上的完整路径："),
                                         QLineEdit::Normal, folder);
        return QFileDialog::getOpenFileName(owner, QStringLiteral("选择要恢复的备份"), folder,
                                            QStringLiteral("备份文件 (*.fbk);;所有文件 (*)"));
    };
    return current;
}

TOwnerPasswordAsker& ownerPasswordAsker()
{
    static TOwnerPasswordAsker current = [](QWidget* owner, const QString& login) {
        return QInputDialog::getText(owner, QStringLiteral("帐簿所有者的登录"),
                                     QStringLiteral("共享帐簿的备份和恢复要用帐簿所有者 %1 的登录。\n"
                                                    "请输入它的密码（只用于这一次，不会保存）：")
                                         .arg(login),
                                     QLineEdit::Password);
    };
    return current;
}

// The settings the backup service runs with: a seat's login is replaced by the owner's
// for this one run. None when the user cancels or the owner cannot be read (told).
std::optional<TInstallSettings> serviceSettings(QWidget* owner, const TInstallSettings& settings)
{
    QString login;
    try {
        const TBackupService probe(settings);
        if (!probe.SeatLogin())
            return settings;
        login = probe.OwnerName();
    } catch (const vesk::Exception& e) {
        InfoBox(e.Message(), owner);
        return std::nullopt;
    }
    const QString password = ownerPasswordAsker() ? ownerPasswordAsker()(owner, login) : QString();
    if (password.isEmpty())
        return std::nullopt;
    TInstallSettings byOwner = settings;
    byOwner.user = login;
    byOwner.password = password;
    byOwner.role.clear();
    return byOwner;
}

} // namespace

bool MayRestore()
{
    return HasAdminRight();
}

TOwnerPasswordAsker SetOwnerPasswordAsker(TOwnerPasswordAsker asker)
{
    TOwnerPasswordAsker previous = ownerPasswordAsker();
    ownerPasswordAsker() = std::move(asker);
    return previous;
}

TBackupFileChooser SetBackupFileChooser(TBackupFileChooser next)
{
    TBackupFileChooser previous = chooser();
    chooser() = next ? std::move(next) : TBackupFileChooser{};
    return previous;
}

void RunWithProgress(QWidget* owner, const QString& caption,
                     const std::function<void(const TBackupProgress& progress)>& work)
{
    struct Shared
    {
        QMutex mutex;
        int percent = -1;
        bool cancel = false;
        bool done = false;
        std::exception_ptr failure;
        bool Done()
        {
            QMutexLocker lock(&mutex);
            return done;
        }
    };
    Shared shared;

    QProgressDialog dialog(caption, QStringLiteral("取消"), 0, 0, owner);
    dialog.setObjectName(QStringLiteral("dlg备份进度"));
    dialog.setWindowTitle(QStringLiteral("青枫财务管理"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setMinimumWidth(420);
    auto* label = new QLabel(caption);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(true);
    dialog.setLabel(label); // the service's own lines are English: the bar says enough
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] {
        QMutexLocker lock(&shared.mutex);
        shared.cancel = true;
    });

    std::thread worker([&] {
        try {
            work([&](int percent, const QString&) {
                QMutexLocker lock(&shared.mutex);
                shared.percent = percent;
                return !shared.cancel;
            });
        } catch (...) {
            QMutexLocker lock(&shared.mutex);
            shared.failure = std::current_exception();
        }
        QMutexLocker lock(&shared.mutex);
        shared.done = true;
    });

    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMutexLocker lock(&shared.mutex);
        if (shared.done) {
            dialog.done(0);
            return;
        }
        if (shared.percent >= 0) {
            dialog.setMaximum(100);
            dialog.setValue(shared.percent);
        }
    });
    poll.start();
    if (!shared.Done())
        dialog.exec();
    // A cancelled run stops at the service's next line.
    worker.join();
    if (shared.failure)
        std::rethrow_exception(shared.failure);
}

namespace {

// The books' own record of a backup or restore; a failure to write it is told, the
// backup or restore itself stands.
void logBookEvent(QWidget* owner, const QString& action, const QString& fileName)
{
    if (!主数据模块)
        return;
    try {
        LogEvent(主数据模块->ConnectionName(), action, QString(), QString(),
                 QStringLiteral("文件=") + QDir::toNativeSeparators(fileName));
    } catch (const vesk::Exception& e) {
        InfoBox(e.Message(), owner);
    }
}

} // namespace

void BackupWithDialog(QWidget* owner, const TInstallSettings& settings)
{
    const std::optional<TInstallSettings> bySettings = serviceSettings(owner, settings);
    if (!bySettings)
        return;
    TBackupService service(*bySettings);
    service.SetExpectedRecords(主数据模块 ? BookRows(主数据模块->ConnectionName()) : 0);
    const QString fileName = service.DefaultFileName(TBackupService::TKind::Manual);
    const QString caption = service.OnServer()
                                ? QStringLiteral("正在备份数据到数据库服务器上的 %1 …").arg(fileName)
                                : QStringLiteral("正在备份数据到 %1 …").arg(fileName);
    try {
        RunWithProgress(owner, caption,
                        [&](const TBackupProgress& progress) { service.Backup(fileName, progress); });
    } catch (const TBackupCancelled&) {
        InfoBox(QStringLiteral("备份已取消，没有留下备份文件。"), owner);
        return;
    } catch (const vesk::Exception& e) {
        InfoBox(e.Message(), owner);
        return;
    }
    logBookEvent(owner, QStringLiteral("备份"), fileName);
    if (service.OnServer())
        InfoBox(QStringLiteral("备份完成。\n备份文件在数据库服务器上：%1").arg(fileName) +
                    (service.FolderReachable()
                         ? QStringLiteral("\n大小：%1")
                               .arg(QLocale::system().formattedDataSize(QFileInfo(fileName).size()))
                         : QString()),
                owner);
    else
        InfoBox(QStringLiteral("备份完成。\n文件：%1\n大小：%2")
                    .arg(QDir::toNativeSeparators(fileName),
                         QLocale::system().formattedDataSize(QFileInfo(fileName).size())),
                owner);
}

bool RestoreWithDialog(QWidget* owner, const TInstallSettings& settings,
                       const std::function<void()>& closeBooks, const std::function<void()>& reopenBooks)
{
    if (!MayRestore()) {
        InfoBox(QStringLiteral("只有管理员才能恢复数据。"), owner);
        return false;
    }
    const std::optional<TInstallSettings> bySettings = serviceSettings(owner, settings);
    if (!bySettings)
        return false;
    TBackupService service(*bySettings);
    // Books of this machine have their folder here even before the first backup; a
    // folder that is not here is on the server.
    QString folder = service.Folder();
    if (!service.OnServer() && !QFileInfo(folder).isDir())
        folder = QFileInfo(settings.DatabaseTarget().path).absolutePath();
    const QString backupFile = chooser() ? chooser()(owner, folder) : QString();
    if (backupFile.isEmpty())
        return false;
    TBackupService::TPreparedRestore prepared;
    try {
        RunWithProgress(owner,
                        QStringLiteral("正在恢复并检查备份 %1 …").arg(QFileInfo(backupFile).fileName()),
                        [&](const TBackupProgress& progress) {
                            prepared = service.PrepareRestore(backupFile, progress);
                        });
    } catch (const TBackupCancelled&) {
        InfoBox(QStringLiteral("恢复已取消，帐簿未改变。"), owner);
        return false;
    } catch (const vesk::Exception& e) {
        InfoBox(e.Message() + QStringLiteral("\n帐簿未改变。"), owner);
        return false;
    }
    // A server restores only books no other seat has open; this program's own one
    // closes after the question.
    if (prepared.onServer) {
        try {
            const int others = service.Attachments() - (主数据模块 ? 1 : 0);
            if (others > 0) {
                service.DiscardRestore(prepared);
                InfoBox(TBackupService::SeatsMessage(others), owner);
                return false;
            }
        } catch (const vesk::Exception& e) {
            service.DiscardRestore(prepared);
            InfoBox(e.Message() + QStringLiteral("\n帐簿未改变。"), owner);
            return false;
        }
    }
    if (!AskBox(TBackupService::RestoreQuestion(prepared), owner)) {
        service.DiscardRestore(prepared);
        return false;
    }
    // The restored books record who restored them, though the user is logged off by then.
    const QString connection = 主数据模块 ? 主数据模块->ConnectionName() : QString();
    const QString user = SessionUser(connection);
    closeBooks();
    QString kept;
    try {
        kept = service.CompleteRestore(prepared);
    } catch (const vesk::Exception& e) {
        service.DiscardRestore(prepared);
        reopenBooks();
        InfoBox(e.Message(), owner);
        return false;
    }
    reopenBooks();
    if (!connection.isEmpty() && !user.isEmpty()) {
        SetSessionUser(connection, user);
        logBookEvent(owner, QStringLiteral("恢复"), backupFile);
        SetSessionUser(connection, QString());
    }
    if (prepared.onServer)
        InfoBox(QStringLiteral("数据已恢复。\n原来的帐簿备份在数据库服务器上：%1\n请重新登录。").arg(kept),
                owner);
    else
        InfoBox(QStringLiteral("数据已恢复。\n原来的数据库保留为 %1。\n请重新登录。")
                    .arg(QDir::toNativeSeparators(kept)),
                owner);
    return true;
}
