// The day's automatic backup, made in a thread of its own while the program runs, so
// that neither the work nor the exit waits for it.
#pragma once

#include "data/Backup.h"
#include "data/Installsettings.h"

#include <QDateTime>
#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

class TAutomaticBackup : public QObject
{
    Q_OBJECT

public:
    using TOutcome = TBackupService::TAutomaticOutcome;

    explicit TAutomaticBackup(const TInstallSettings& settings, QObject* parent = nullptr);
    // Cancels a running backup and waits for its thread.
    ~TAutomaticBackup() override;
    TAutomaticBackup(const TAutomaticBackup&) = delete;
    TAutomaticBackup& operator=(const TAutomaticBackup&) = delete;

    // Starts the backup when it is due and none runs; returns whether it started.
    bool StartIfDue(const QDateTime& now = QDateTime::currentDateTime());
    bool Running() const { return m_thread.joinable(); }
    // Stops a running backup at the service's next line and waits for it: nothing is
    // left under a backup's name and the day's backup stays due. No Finished follows.
    void Cancel();

    // Tests only: runs in the backup's thread with each line the service reports.
    static void SetLineHook(std::function<void(const QString& line)> hook);

signals:
    // In the thread that started the backup, once it has ended (made, failed or
    // cancelled by the service's side).
    void Finished(const TBackupService::TAutomaticOutcome& outcome);

private:
    void ended(const TOutcome& outcome);

    TInstallSettings m_settings;
    std::thread m_thread;
    std::atomic<bool> m_cancel = false;
    // Bumped by every start and cancel: an end reported late by a cancelled run is not
    // taken for the next run's.
    int m_run = 0;
};
