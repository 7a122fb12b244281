// Backups of the books in the database engine's own backup format, made and restored
// through its service manager: consistent while the program writes, and restorable
// on any installation of the engine. No external program is run.
#pragma once

#include "data/Installsettings.h"
#include "vesk/Veskbase.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// Called with each line the service reports and, when known, the percentage done
// (-1 otherwise). Returning false cancels the run.
using TBackupProgress = std::function<bool(int percent, const QString& line)>;

// Raised when the progress callback cancelled a run.
class TBackupCancelled : public vesk::Exception
{
public:
    TBackupCancelled() : vesk::Exception(QStringLiteral("操作已取消。")) {}
};

// The counted tables (data/Tables.cpp) and their row counts, as read from a database.
using TTableCounts = QMap<QString, qlonglong>;

// The rows of the tables a backup counts, on the connection, for a backup's percentage;
// 0 when they cannot be read.
qlonglong BookRows(const QString& connectionName);

class TBackupService
{
public:
    enum class TKind { Manual, Automatic, BeforeUpgrade };

    explicit TBackupService(const TInstallSettings& settings);

    // The database is on a server: backup files are paths on the server's side.
    bool OnServer() const { return !m_target.host.isEmpty(); }
    // The backup folder ([Backup] Folder; default "Backup" beside the database).
    QString Folder() const;
    // Folder() + "VEDOD-yyyyMMdd-HHmmss.fbk" (automatic: "VEDOD-自动-…").
    QString DefaultFileName(TKind kind, const QDateTime& when = QDateTime::currentDateTime()) const;

    // Number of rows the backup will write (for the percentage); 0 when unknown.
    void SetExpectedRecords(qlonglong records) { m_expectedRecords = records; }

    // Writes a backup of the open database to fileName. A failed or cancelled run
    // leaves nothing under that name. Returns the name written.
    QString Backup(const QString& fileName, const TBackupProgress& progress = {});

    // An automatic backup into the backup folder now (before a schema upgrade, say):
    // returns the file written; raises vesk::Exception with the reason.
    static QString BackupNow(const TInstallSettings& settings, TKind kind = TKind::BeforeUpgrade,
                             const TBackupProgress& progress = {});

    // Restores backupFile into a new database file (which must not exist), or with
    // replace over an existing one no one is attached to.
    void Restore(const QString& backupFile, const QString& database, const TBackupProgress& progress = {},
                 bool replace = false);
    // The service's validation of a database; raises with the errors it found.
    void Validate(const QString& database);
    // Opens database on a connection of its own and counts the rows of every table it
    // has; raises when one is unreadable.
    TTableCounts CheckTables(const QString& database) const;

    // A restore checked and ready to take the database's place.
    struct TPreparedRestore
    {
        QString backupFile;
        QString restoredFile; // the restored, validated database beside the current one
        QDateTime backupTime;
        TTableCounts counts;
        QStringList administrators; // the users with 允许管理 in the restored books
        bool onServer = false;
    };
    // Restores into a new file beside the database and checks it. Nothing of the
    // current database changes; on failure the new file is removed.
    TPreparedRestore PrepareRestore(const QString& backupFile, const TBackupProgress& progress = {});
    // The question asked once before the restored file replaces the books.
    static QString RestoreQuestion(const TPreparedRestore& prepared);
    // The current database becomes "VEDOD-恢复前-yyyyMMdd-HHmmss.FDB" beside it and the
    // restored file takes its name. The caller has closed every connection to it.
    // On a server, whose files the client cannot rename, the current books are kept as
    // the backup "VEDOD-恢复前-yyyyMMdd-HHmmss.fbk" in the backup folder there and the
    // backup is restored over the database; refused while any seat is attached.
    // Returns the name the old database was kept under.
    QString CompleteRestore(const TPreparedRestore& prepared,
                            const QDateTime& when = QDateTime::currentDateTime());
    // Removes the restored file of a restore that will not be completed.
    void DiscardRestore(const TPreparedRestore& prepared);

    // Seats attached to the database, this check's own connection not counted.
    int Attachments() const;
    // Why a restore on a server is refused while seats are attached.
    static QString SeatsMessage(int seats);
    // On a server: raises, naming the user and what to do, unless the configured user
    // may back up and restore through the service manager (the owner or SYSDBA).
    void CheckServerRights() const;
    // The books' owner on the server (empty for a local file); raises when it cannot be read.
    QString OwnerName() const;
    // On a server, the configured login is a seat's: the service manager backs up and
    // restores for the owner or SYSDBA only, so those run with the owner's login.
    bool SeatLogin() const;
    // The server runs on this machine and its backup folder is readable here.
    bool FolderReachable() const;

    // What a run of the automatic backup came to.
    struct TAutomaticOutcome
    {
        enum class TKind { NotDue, Made, Failed, Cancelled };
        TKind kind = TKind::NotDue;
        QString file;    // the backup made
        QString message; // why it failed, with the engine's words
    };

    // Automatic backups: at most one a day, the newest Keep of them kept.
    bool AutomaticDue(const QDate& today = QDate::currentDate()) const;
    // Runs the automatic backup when due; a failure is remembered for the next start.
    // A cancelled run (progress returned false) leaves no file and the day still due.
    TAutomaticOutcome RunAutomatic(const QDateTime& now = QDateTime::currentDateTime(),
                                   const TBackupProgress& progress = {});
    // Removes the oldest automatic backups beyond Keep; never one made by hand.
    void Rotate();
    // The message of a failed automatic backup, once; empty when there is none.
    QString TakeAutomaticFailure();

    // Where the automatic backups' state is kept (per user); tests point it elsewhere.
    static void SetStateFile(const QString& fileName);

    // The backup time a backup file's name carries, else the file's modification time.
    static QDateTime BackupTime(const QString& backupFile);

    // The restoring file a killed restore left beside the books (never the server's);
    // called once the books are open, so no other run of the program is restoring.
    void RemoveRestoreLeftovers() const;
    // Tests only: runs between the two steps of the swap of a local restore.
    static void SetSwapStepHook(std::function<void()> hook);

private:
    struct TChecked
    {
        TTableCounts counts;
        QStringList administrators;
    };
    // With structure, also brings older books to this version and refuses books of a
    // newer one or of another structure, naming what differs.
    TChecked checkRestored(const QString& database, bool structure) const;
    QString serviceName() const;
    QString address(const QString& file) const;
    QString rightsMessage() const;
    QString createRightsMessage() const;
    void dropOnServer(const QString& file) const;
    QString completeOnServer(const TPreparedRestore& prepared, const QDateTime& when);
    QString stateGroup() const;
    QStringList automaticFiles() const;

    TInstallSettings m_settings;
    // A connection of its own to database, as the books are reached (not opened).
    QSqlDatabase sideConnection(const QString& connection, const QString& database) const;
    TInstallSettings::Target m_target;
    qlonglong m_expectedRecords = 0;
};
