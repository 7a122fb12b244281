// 帐簿管理's backup and restore: a progress dialog over the backup service, which runs
// beside the window so the program stays in use and the run can be cancelled.
#pragma once

#include "data/Backup.h"
#include "data/Installsettings.h"

#include <QString>
#include <functional>

class QWidget;

// Only an administrator may restore the books.
bool MayRestore();

// Picks the backup file to restore; empty when the user cancelled. Tests replace it.
using TBackupFileChooser = std::function<QString(QWidget* owner, const QString& folder)>;
TBackupFileChooser SetBackupFileChooser(TBackupFileChooser chooser);

// Asks for the password of the books' owner login, with which a seat's login backs up
// and restores shared books (the server's service manager serves only the owner);
// empty: cancelled. The password is used for that one run and never stored.
using TOwnerPasswordAsker = std::function<QString(QWidget* owner, const QString& ownerLogin)>;
TOwnerPasswordAsker SetOwnerPasswordAsker(TOwnerPasswordAsker asker);

// Runs work beside the window under a modal progress dialog titled caption; the
// dialog's 取消 cancels through the progress callback. Raises what work raised.
void RunWithProgress(QWidget* owner, const QString& caption,
                     const std::function<void(const TBackupProgress& progress)>& work);

// "备份数据…": a backup of the open books into the backup folder; says where and how big.
void BackupWithDialog(QWidget* owner, const TInstallSettings& settings);

// "恢复数据…": asks for a backup, restores and checks it, asks once, then calls
// closeBooks, puts the restored books in place and calls reopenBooks. True when the
// books were replaced.
bool RestoreWithDialog(QWidget* owner, const TInstallSettings& settings,
                       const std::function<void()>& closeBooks, const std::function<void()>& reopenBooks);
