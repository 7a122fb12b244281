#include "data/Backup.h"

#include "data/Bookstructure.h"
#include "data/Schemaupgrade.h"
#include "vesk/Veskdataset.h"
#include "vesk/Veskdberror.h"

#include <ibase.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <algorithm>
#include <atomic>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString stampFormat = QStringLiteral("yyyyMMdd-HHmmss");
const QString automaticPrefix = QStringLiteral("VEDOD-自动-");

QString& stateFileName()
{
    static QString name;
    return name;
}

QString stateFile()
{
    if (!stateFileName().isEmpty())
        return stateFileName();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/Backup.ini");
}

QString statusText(const ISC_STATUS* status)
{
    QStringList parts;
    char buffer[1024];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p) > 0)
        parts << QString::fromUtf8(buffer);
    return parts.join(QLatin1Char('\n'));
}

// The engine's error codes, for telling a refusal of rights from other failures.
QList<ISC_STATUS> statusCodes(const ISC_STATUS* status)
{
    QList<ISC_STATUS> codes;
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS tag = *p++;
        if (tag == isc_arg_gds)
            codes << *p++;
        else if (tag == isc_arg_cstring)
            p += 2;
        else
            ++p;
    }
    return codes;
}

class TServiceError : public vesk::Exception
{
public:
    TServiceError(const QString& message, const QList<ISC_STATUS>& codes)
        : vesk::Exception(message), m_codes(codes)
    {
    }
    bool Denied() const
    {
        return m_codes.contains(isc_adm_task_denied) || m_codes.contains(isc_no_priv) ||
               Message().contains(QLatin1String("no permission")) ||
               Message().contains(QLatin1String("SYSDBA or owner"));
    }
    bool InUse() const
    {
        return m_codes.contains(isc_obj_in_use) || m_codes.contains(isc_lock_timeout) ||
               Message().contains(QLatin1String("in use"));
    }

private:
    QList<ISC_STATUS> m_codes;
};

bool denied(const vesk::Exception& e)
{
    const auto* service = dynamic_cast<const TServiceError*>(&e);
    return service ? service->Denied() : TServiceError(e.Message(), {}).Denied();
}

bool inUse(const vesk::Exception& e)
{
    const auto* service = dynamic_cast<const TServiceError*>(&e);
    return service ? service->InUse() : TServiceError(e.Message(), {}).InUse();
}

// One service manager session: attach, start one action, read its output, detach.
class TServiceSession
{
public:
    TServiceSession(const QString& service, const QString& user, const QString& password)
    {
        QByteArray spb;
        spb.append(char(isc_spb_version));
        spb.append(char(isc_spb_current_version));
        addShortString(spb, isc_spb_user_name, user.toUtf8());
        addShortString(spb, isc_spb_password, password.toUtf8());
        // Every text we hand the service is UTF-8; without this the engine reads file
        // names in the system's character set, and fails on a Chinese one under a locale
        // it does not know.
        spb.append(char(isc_spb_utf8_filename));
        spb.append(char(0));
        const QByteArray name = service.toUtf8();
        if (isc_service_attach(m_status, static_cast<unsigned short>(name.size()), name.constData(),
                               &m_handle, static_cast<unsigned short>(spb.size()), spb.constData())) {
            const QString reason = statusText(m_status);
            m_handle = 0;
            throw TServiceError(QStringLiteral("无法连接数据库的服务管理器。\n%1").arg(reason),
                                statusCodes(m_status));
        }
    }
    ~TServiceSession() { Detach(); }
    TServiceSession(const TServiceSession&) = delete;
    TServiceSession& operator=(const TServiceSession&) = delete;

    void Detach()
    {
        if (m_handle) {
            ISC_STATUS_ARRAY status;
            isc_service_detach(status, &m_handle);
            m_handle = 0;
        }
    }

    void Start(const QByteArray& request)
    {
        if (isc_service_start(m_status, &m_handle, nullptr, static_cast<unsigned short>(request.size()),
                              request.constData()))
            throw TServiceError(statusText(m_status), statusCodes(m_status));
    }

    // Reads the output line by line until the service ends. A line callback that
    // returns false cancels: once stoppable() holds (the service's file exists, so
    // nothing creates it after we remove it), we detach, which stops the service at
    // its next output. Raises with the service's own error when it failed.
    QStringList ReadOutput(const std::function<bool(const QString&)>& onLine,
                           const std::function<bool()>& stoppable = {})
    {
        QStringList lines;
        const char request[] = {char(isc_info_svc_line)};
        QByteArray buffer(16384, '\0');
        bool cancelled = false;
        for (;;) {
            if (isc_service_query(m_status, &m_handle, nullptr, 0, nullptr, sizeof request, request,
                                  static_cast<unsigned short>(buffer.size()), buffer.data()))
                throw TServiceError(statusText(m_status), statusCodes(m_status));
            const char* p = buffer.constData();
            if (*p != isc_info_svc_line)
                throw vesk::Exception(QStringLiteral("服务管理器的回答无法识别。"));
            ++p;
            const int length = static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8);
            p += 2;
            if (length == 0)
                break; // the service has ended
            const QString line = QString::fromUtf8(p, length);
            lines << line;
            if (!cancelled && onLine && !onLine(line))
                cancelled = true;
            if (cancelled && (!stoppable || stoppable())) {
                Detach();
                throw TBackupCancelled();
            }
        }
        if (cancelled)
            throw TBackupCancelled();
        return lines;
    }

    static void addShortString(QByteArray& spb, int tag, const QByteArray& value)
    {
        spb.append(char(tag));
        spb.append(char(std::min<qsizetype>(value.size(), 255)));
        spb.append(value.left(255));
    }

    static void addString(QByteArray& spb, int tag, const QByteArray& value)
    {
        spb.append(char(tag));
        spb.append(char(value.size() & 0xff));
        spb.append(char((value.size() >> 8) & 0xff));
        spb.append(value);
    }

    static void addNumber(QByteArray& spb, int tag, quint32 value)
    {
        spb.append(char(tag));
        for (int i = 0; i < 4; ++i)
            spb.append(char((value >> (8 * i)) & 0xff));
    }

private:
    ISC_STATUS_ARRAY m_status = {};
    isc_svc_handle m_handle = 0;
};

// "gbak: 20000 records written" and the like: the rows done so far.
qlonglong recordsIn(const QString& line)
{
    static const QRegularExpression records(QStringLiteral("(\\d+) records? (?:written|restored)"));
    const QRegularExpressionMatch m = records.match(line);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// The service reports rows per table in running totals of one table at a time.
class TRecordCounter
{
public:
    explicit TRecordCounter(qlonglong expected) : m_expected(expected) {}
    int Percent(const QString& line)
    {
        const qlonglong n = recordsIn(line);
        if (n >= 0) {
            if (n < m_inTable)
                m_done += m_inTable; // a new table began
            m_inTable = n;
        } else if (line.contains(QLatin1String("writing data for table")) ||
                   line.contains(QLatin1String("restoring data for table"))) {
            m_done += m_inTable;
            m_inTable = 0;
        }
        if (m_expected <= 0)
            return -1;
        return int(std::min<qlonglong>(99, (m_done + m_inTable) * 100 / m_expected));
    }

private:
    qlonglong m_expected;
    qlonglong m_done = 0;
    qlonglong m_inTable = 0;
};

// The engine's restore asks on standard input for the next volume when a backup ends
// too early; in the program's own process nobody is there to answer.
void detachStandardInput()
{
#ifdef Q_OS_UNIX
    static const bool done = [] {
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
            ::close(devNull);
        }
        return true;
    }();
    Q_UNUSED(done);
#endif
}

// The service reports success for a run that ended early (a backup file cut short);
// only its closing line says it went through to the end.
bool finished(const QStringList& lines, const char* closingLine)
{
    return std::any_of(lines.rbegin(), lines.rend(),
                       [&](const QString& line) { return line.contains(QLatin1String(closingLine)); });
}

std::function<void()>& swapStepHook()
{
    static std::function<void()> hook;
    return hook;
}

// A second name for the same file where the file system has links, else a copy.
bool linkOrCopy(const QString& from, const QString& to)
{
#if defined(Q_OS_UNIX)
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
#endif
    return QFile::copy(from, to);
}

// Takes to's name from under it in one step.
bool replaceFile(const QString& from, const QString& to)
{
#if defined(Q_OS_UNIX)
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    return QFile::remove(to) && QFile::rename(from, to);
#endif
}

bool removeIfThere(const QString& fileName)
{
    return !QFileInfo::exists(fileName) || QFile::remove(fileName);
}

// What a run killed midway left behind; an embedded file is used by this process
// alone, and it runs one backup or restore at a time.
void removeLeftovers(const QString& folder, const QString& pattern)
{
    const QStringList names = QDir(folder).entryList({pattern}, QDir::Files);
    for (const QString& name : names)
        QFile::remove(QDir(folder).filePath(name));
}

// Names under which the server is this machine: its folders are ours to read.
bool sameHost(const QString& host)
{
    const QString h = host.trimmed().toLower();
    return h == QLatin1String("localhost") || h == QLatin1String("::1") ||
           h.startsWith(QLatin1String("127.")) || h == QSysInfo::machineHostName().toLower();
}

int connectionNumber()
{
    // The automatic backup asks from a thread of its own.
    static std::atomic<int> number = 0;
    return ++number;
}

} // namespace

QSqlDatabase TBackupService::sideConnection(const QString& connection, const QString& database) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connection);
    db.setDatabaseName(database);
    if (OnServer()) {
        db.setHostName(m_target.host);
        if (m_target.port > 0)
            db.setPort(m_target.port);
    }
    db.setUserName(m_settings.user);
    db.setPassword(m_settings.password);
    db.setConnectOptions(m_settings.ConnectOptions());
    return db;
}

TBackupService::TBackupService(const TInstallSettings& settings)
    : m_settings(settings), m_target(settings.DatabaseTarget())
{
}

QString TBackupService::serviceName() const
{
    if (!OnServer())
        return QStringLiteral("service_mgr");
    QString name = m_target.host;
    if (m_target.port > 0)
        name += QStringLiteral("/%1").arg(m_target.port);
    return name + QStringLiteral(":service_mgr");
}

QString TBackupService::address(const QString& file) const
{
    if (!OnServer())
        return file;
    QString name = m_target.host;
    if (m_target.port > 0)
        name += QStringLiteral("/%1").arg(m_target.port);
    return name + QLatin1Char(':') + file;
}

QString TBackupService::rightsMessage() const
{
    return QStringLiteral("数据库用户 %1 不是帐簿数据库的所有者，服务器的服务管理器不让它备份或恢复。\n"
                          "请在 Vuzur.ini 的 [Database] 中填入数据库所有者（创建数据库的用户）或服务器的 "
                          "SYSDBA 的用户名和密码，或请服务器的管理员代为备份和恢复。")
        .arg(m_settings.user);
}

QString TBackupService::createRightsMessage() const
{
    return QStringLiteral(
               "数据库用户 %1 没有在服务器上新建数据库的权限，恢复要先把备份恢复成一个新的数据库。\n"
               "请服务器的管理员以 SYSDBA 执行 GRANT CREATE DATABASE TO USER %1，"
               "或在 Vuzur.ini 的 [Database] 中填入服务器的 SYSDBA 的用户名和密码。")
        .arg(m_settings.user);
}

void TBackupService::dropOnServer(const QString& file) const
{
    // The client cannot remove a file on the server; the engine drops a database.
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    TServiceSession::addShortString(dpb, isc_dpb_user_name, m_settings.user.toUtf8());
    TServiceSession::addShortString(dpb, isc_dpb_password, m_settings.password.toUtf8());
    // The name is UTF-8 whatever the system's character set (the restored file's is Chinese).
    dpb.append(char(isc_dpb_utf8_filename));
    dpb.append(char(0));
    const QByteArray name = address(file).toUtf8();
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    if (isc_attach_database(status, static_cast<short>(name.size()), name.constData(), &handle,
                            static_cast<short>(dpb.size()), dpb.constData()))
        return; // nothing restored there
    if (isc_drop_database(status, &handle))
        isc_detach_database(status, &handle);
}

bool TBackupService::FolderReachable() const
{
    return OnServer() && sameHost(m_target.host) && QFileInfo(Folder()).isDir() &&
           QFileInfo(Folder()).isReadable();
}

int TBackupService::Attachments() const
{
    const QString connection = QStringLiteral("vuzur-seats-%1").arg(connectionNumber());
    int seats = -1;
    QString failure;
    {
        QSqlDatabase db = sideConnection(connection, m_target.path);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                          "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0")) &&
                query.next())
                seats = query.value(0).toInt();
            else
                failure = query.lastError().text();
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (seats < 0)
        throw vesk::Exception(QStringLiteral("无法查看谁在使用帐簿。\n%1").arg(failure));
    return seats;
}

QString TBackupService::OwnerName() const
{
    if (!OnServer())
        return QString();
    const QString connection = QStringLiteral("vuzur-owner-%1").arg(connectionNumber());
    QString owner, failure;
    {
        QSqlDatabase db = sideConnection(connection, m_target.path);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT MON$OWNER FROM MON$DATABASE")) && query.next())
                owner = query.value(0).toString().trimmed();
            else
                failure = query.lastError().text();
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (owner.isEmpty())
        throw vesk::Exception(QStringLiteral("无法读取帐簿数据库的所有者。\n%1").arg(failure));
    return owner;
}

bool TBackupService::SeatLogin() const
{
    if (!OnServer() || m_settings.user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
        return false;
    return OwnerName().compare(m_settings.user.trimmed(), Qt::CaseInsensitive) != 0;
}

void TBackupService::CheckServerRights() const
{
    if (SeatLogin())
        throw vesk::Exception(rightsMessage());
}

QString TBackupService::Folder() const
{
    QString folder = m_settings.backupFolder.trimmed();
    const QString databaseFolder = QFileInfo(m_target.path).path();
    if (folder.isEmpty())
        folder = databaseFolder + QStringLiteral("/Backup");
    else if (QDir::isRelativePath(folder))
        folder = (OnServer() ? databaseFolder + QLatin1Char('/') : AppDirectory()) + folder;
    folder = QDir::cleanPath(folder);
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString TBackupService::DefaultFileName(TKind kind, const QDateTime& when) const
{
    QString prefix = QStringLiteral("VEDOD-");
    if (kind == TKind::Automatic)
        prefix = automaticPrefix;
    else if (kind == TKind::BeforeUpgrade)
        prefix = QStringLiteral("VEDOD-升级前-");
    return Folder() + prefix + when.toString(stampFormat) + QStringLiteral(".fbk");
}

QString TBackupService::Backup(const QString& fileName, const TBackupProgress& progress)
{
    // Locally the service writes under a temporary name that takes the final one only
    // when complete; a server's files are out of our reach, so there it writes directly.
    const QString working = OnServer() ? fileName : fileName + QStringLiteral(".part");
    // A server on this machine writes where we can look: an existing file would be
    // overwritten, and a broken run's file can be removed.
    const bool reachable = FolderReachable();
    if (reachable && QFileInfo::exists(fileName))
        throw vesk::Exception(QStringLiteral("备份文件 %1 已存在。").arg(fileName));
    if (!OnServer()) {
        if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
            throw vesk::Exception(
                QStringLiteral("无法创建备份文件夹 %1。").arg(QFileInfo(fileName).absolutePath()));
        if (QFileInfo::exists(fileName))
            throw vesk::Exception(QStringLiteral("备份文件 %1 已存在。").arg(fileName));
        removeLeftovers(QFileInfo(fileName).absolutePath(), QStringLiteral("VEDOD-*.fbk.part"));
    }
    QByteArray request;
    request.append(char(isc_action_svc_backup));
    TServiceSession::addString(request, isc_spb_dbname, m_target.path.toUtf8());
    TServiceSession::addString(request, isc_spb_bkp_file, working.toUtf8());
    request.append(char(isc_spb_verbose));
    TRecordCounter counter(m_expectedRecords);
    try {
        TServiceSession session(serviceName(), m_settings.user, m_settings.password);
        session.Start(request);
        const QStringList lines = session.ReadOutput(
            [&](const QString& line) { return !progress || progress(counter.Percent(line), line); },
            [&] { return (OnServer() && !reachable) || QFileInfo::exists(working); });
        if (!finished(lines, "closing file, committing, and finishing"))
            throw vesk::Exception(lines.value(lines.size() - 1));
    } catch (const TBackupCancelled&) {
        if (!OnServer() || reachable)
            removeIfThere(working);
        else
            throw vesk::Exception(QStringLiteral("备份已取消。数据库服务器上可能留下了不完整的文件 %1，"
                                                 "请在服务器上删除它。")
                                      .arg(fileName));
        throw;
    } catch (const vesk::Exception& e) {
        if (!OnServer() || reachable)
            removeIfThere(working);
        if (denied(e))
            throw vesk::Exception(QStringLiteral("备份失败。\n") + rightsMessage());
        if (vesk::ClassifyDatabaseError(e.Message()) == vesk::DatabaseFault::DiskFull)
            throw vesk::Exception(
                QStringLiteral("磁盘空间不足，备份没有完成。请腾出磁盘空间，或换一个备份文件夹后再试。\n") +
                e.Message());
        const QString where =
            OnServer()
                ? QStringLiteral(
                      "\n备份文件写在数据库服务器上：服务器上的文件夹 %1 必须已存在，且服务器可以写入。")
                      .arg(QFileInfo(fileName).path())
                : QString();
        throw vesk::Exception(QStringLiteral("备份失败。%1\n%2").arg(where, e.Message()));
    }
    if (!OnServer()) {
        if (!QFileInfo(working).isFile() || !QFile::rename(working, fileName)) {
            removeIfThere(working);
            throw vesk::Exception(QStringLiteral("备份失败：无法写入 %1。").arg(fileName));
        }
        // The backup holds the whole books, passwords' digests included.
        QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
    }
    if (progress)
        progress(100, QString());
    return fileName;
}

QString TBackupService::BackupNow(const TInstallSettings& settings, TKind kind,
                                  const TBackupProgress& progress)
{
    TBackupService service(settings);
    QString written = service.Backup(service.DefaultFileName(kind), progress);
    if (kind == TKind::Automatic)
        service.Rotate();
    return written;
}

void TBackupService::Restore(const QString& backupFile, const QString& database,
                             const TBackupProgress& progress, bool replace)
{
    if (!OnServer() && !QFileInfo(backupFile).isFile())
        throw vesk::Exception(QStringLiteral("找不到备份文件 %1。").arg(backupFile));
    QByteArray request;
    request.append(char(isc_action_svc_restore));
    TServiceSession::addString(request, isc_spb_bkp_file, backupFile.toUtf8());
    TServiceSession::addString(request, isc_spb_dbname, database.toUtf8());
    TServiceSession::addNumber(request, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
    request.append(char(isc_spb_verbose));
    TRecordCounter counter(m_expectedRecords);
    if (!OnServer())
        detachStandardInput();
    try {
        TServiceSession session(serviceName(), m_settings.user, m_settings.password);
        session.Start(request);
        const QStringList lines = session.ReadOutput(
            [&](const QString& line) { return !progress || progress(counter.Percent(line), line); },
            [&] { return OnServer() || QFileInfo::exists(database); });
        if (!finished(lines, "finishing, closing, and going home"))
            throw vesk::Exception(QStringLiteral("备份文件不完整。"));
    } catch (const TBackupCancelled&) {
        throw;
    } catch (const vesk::Exception& e) {
        if (replace)
            throw; // the caller tells a seat still attached from other failures
        if (denied(e))
            throw vesk::Exception(e.Message().contains(QLatin1String("CREATE access to DATABASE"))
                                      ? createRightsMessage()
                                      : rightsMessage());
        throw vesk::Exception(
            QStringLiteral("无法恢复备份文件 %1：文件不完整、已损坏或不是本程序的备份。\n%2")
                .arg(QFileInfo(backupFile).fileName(), e.Message()));
    }
}

void TBackupService::Validate(const QString& database)
{
    QByteArray request;
    request.append(char(isc_action_svc_repair));
    TServiceSession::addString(request, isc_spb_dbname, database.toUtf8());
    TServiceSession::addNumber(request, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full);
    QStringList lines;
    try {
        TServiceSession session(serviceName(), m_settings.user, m_settings.password);
        session.Start(request);
        lines = session.ReadOutput({});
    } catch (const vesk::Exception& e) {
        if (denied(e))
            throw vesk::Exception(rightsMessage());
        throw vesk::Exception(QStringLiteral("恢复的数据库未通过检查。\n%1").arg(e.Message()));
    }
    // A sound database gives no output; every line is a fault found.
    if (!lines.isEmpty())
        throw vesk::Exception(
            QStringLiteral("恢复的数据库未通过检查。\n%1").arg(lines.join(QLatin1Char('\n'))));
}

TTableCounts TBackupService::CheckTables(const QString& database) const
{
    return checkRestored(database, false).counts;
}

TBackupService::TChecked TBackupService::checkRestored(const QString& database, bool structure) const
{
    const QString connection = QStringLiteral("vuzur-check-%1").arg(connectionNumber());
    TChecked checked;
    QString failure;
    QString refusal;
    {
        QSqlDatabase db = sideConnection(connection, database);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            try {
                if (structure) {
                    // Books of a newer program are refused as opening them would be; older
                    // ones are brought to this version first, as their first opening would.
                    TSchemaUpgrade(connection).Run();
                    const QStringList differences =
                        StructureDifferences(ExpectedBookStructure(), BookStructure(db));
                    if (!differences.isEmpty())
                        refusal = QStringLiteral("备份中的帐簿缺少本程序的保护或结构不符，不能恢复：\n") +
                                  differences.join(QLatin1Char('\n'));
                }
                for (const QString& table : TablesIn(db)) {
                    QSqlQuery query(db);
                    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) ||
                        !query.next()) {
                        failure = QStringLiteral("表 %1 无法读取。%2").arg(table, query.lastError().text());
                        break;
                    }
                    checked.counts.insert(table, query.value(0).toLongLong());
                }
                if (structure && refusal.isEmpty() && failure.isEmpty()) {
                    QSqlQuery query(db);
                    if (!query.exec(QStringLiteral("SELECT \"用户名\" FROM \"用户\" WHERE \"允许管理\" = '1' "
                                                   "ORDER BY \"用户名\"")))
                        failure = query.lastError().text();
                    while (query.next())
                        checked.administrators << query.value(0).toString();
                }
            } catch (const vesk::Exception& e) {
                refusal = e.Message();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!refusal.isEmpty())
        throw vesk::Exception(refusal);
    if (!failure.isEmpty())
        throw vesk::Exception(QStringLiteral("恢复的数据库未通过检查。\n%1").arg(failure));
    return checked;
}

TBackupService::TPreparedRestore TBackupService::PrepareRestore(const QString& backupFile,
                                                                const TBackupProgress& progress)
{
    CheckServerRights();
    TPreparedRestore prepared;
    prepared.backupFile = backupFile;
    prepared.backupTime = BackupTime(backupFile);
    prepared.onServer = OnServer();
    if (OnServer()) {
        // Beside the database on the server, for the service's validation and a look.
        prepared.restoredFile =
            QFileInfo(m_target.path).path() +
            QStringLiteral("/VEDOD-恢复中-%1.FDB").arg(QDateTime::currentDateTime().toString(stampFormat));
        try {
            Restore(backupFile, prepared.restoredFile, progress);
            Validate(prepared.restoredFile);
            const TChecked checked = checkRestored(prepared.restoredFile, true);
            prepared.counts = checked.counts;
            prepared.administrators = checked.administrators;
        } catch (...) {
            dropOnServer(prepared.restoredFile);
            throw;
        }
        return prepared;
    }
    const QFileInfo current(m_target.path);
    prepared.restoredFile =
        current.absolutePath() +
        QStringLiteral("/VEDOD-恢复中-%1.FDB").arg(QDateTime::currentDateTime().toString(stampFormat));
    removeLeftovers(current.absolutePath(), QStringLiteral("VEDOD-恢复中-*.FDB"));
    try {
        Restore(backupFile, prepared.restoredFile, progress);
        Validate(prepared.restoredFile);
        const TChecked checked = checkRestored(prepared.restoredFile, true);
        prepared.counts = checked.counts;
        prepared.administrators = checked.administrators;
    } catch (...) {
        removeIfThere(prepared.restoredFile);
        throw;
    }
    // The books are readable by their owner only, as the current file is.
    QFile::setPermissions(prepared.restoredFile, QFile::permissions(m_target.path));
    return prepared;
}

QString TBackupService::RestoreQuestion(const TPreparedRestore& prepared)
{
    const QString kept = prepared.onServer
                             ? QStringLiteral("当前的帐簿将先备份为服务器上的 VEDOD-恢复前-….fbk")
                             : QStringLiteral("当前的数据库将另存为 VEDOD-恢复前-….FDB");
    const QString administrators =
        prepared.administrators.isEmpty()
            ? QStringLiteral("恢复后的帐簿没有管理员。")
            : QStringLiteral("恢复后的管理员：") + prepared.administrators.join(QStringLiteral("、"));
    return QStringLiteral("要用 %1 的备份（%2 条流水帐）替换当前的帐簿吗？\n"
                          "%3\n%4，恢复后需要重新登录。")
        .arg(prepared.backupTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .arg(prepared.counts.value(QStringLiteral("资金流水账")))
        .arg(administrators, kept);
}

QString TBackupService::CompleteRestore(const TPreparedRestore& prepared, const QDateTime& when)
{
    if (OnServer())
        return completeOnServer(prepared, when);
    const QFileInfo current(m_target.path);
    QString kept =
        current.absolutePath() + QStringLiteral("/VEDOD-恢复前-%1.FDB").arg(when.toString(stampFormat));
    if (QFileInfo::exists(kept))
        throw vesk::Exception(QStringLiteral("文件 %1 已存在，请稍后再试。").arg(kept));
    // The current file gets its kept name as a second link first, then the restored file
    // is renamed over it: at every moment the books' name holds a whole database.
    if (!linkOrCopy(m_target.path, kept))
        throw vesk::Exception(QStringLiteral("无法保留当前的数据库 %1，帐簿未改变。").arg(m_target.path));
    if (swapStepHook())
        swapStepHook()();
    if (!replaceFile(prepared.restoredFile, m_target.path)) {
        QFile::remove(kept);
        throw vesk::Exception(QStringLiteral("无法换上恢复的数据库，帐簿未改变。"));
    }
    return kept;
}

void TBackupService::RemoveRestoreLeftovers() const
{
    if (OnServer())
        return;
    removeLeftovers(QFileInfo(m_target.path).absolutePath(), QStringLiteral("VEDOD-恢复中-*.FDB"));
}

void TBackupService::SetSwapStepHook(std::function<void()> hook)
{
    swapStepHook() = std::move(hook);
}

QString TBackupService::completeOnServer(const TPreparedRestore& prepared, const QDateTime& when)
{
    const int seats = Attachments();
    if (seats > 0)
        throw vesk::Exception(SeatsMessage(seats));
    QString kept = Folder() + QStringLiteral("VEDOD-恢复前-%1.fbk").arg(when.toString(stampFormat));
    try {
        Backup(kept);
    } catch (const vesk::Exception& e) {
        throw vesk::Exception(e.Message() + QStringLiteral("\n当前的帐簿无法保留，帐簿未改变。"));
    }
    try {
        Restore(prepared.backupFile, m_target.path, {}, true);
        if (CheckTables(m_target.path) != prepared.counts)
            throw vesk::Exception(QStringLiteral("恢复后的帐簿与检查过的不一致。"));
    } catch (const vesk::Exception& e) {
        // A seat still attached stops the service before it drops the books; after
        // that anything may be left, so the books just kept are put back.
        if (inUse(e)) {
            int seats = 1;
            try {
                seats = std::max(1, Attachments());
            } catch (const vesk::Exception&) {
            }
            throw vesk::Exception(SeatsMessage(seats));
        }
        try {
            Restore(kept, m_target.path, {}, true);
        } catch (const vesk::Exception& again) {
            throw vesk::Exception(QStringLiteral("无法在服务器上替换帐簿，原来的帐簿也未能放回。\n"
                                                 "原来的帐簿备份在服务器上的 %1，请按说明文件手工恢复。\n%2")
                                      .arg(kept, again.Message()));
        }
        throw vesk::Exception(
            QStringLiteral("无法在服务器上替换帐簿，已从 %1 放回原来的帐簿。\n%2").arg(kept, e.Message()));
    }
    dropOnServer(prepared.restoredFile);
    return kept;
}

QString TBackupService::SeatsMessage(int seats)
{
    return QStringLiteral("还有 %1 个其他连接（其他电脑上的本程序或其他程序）正在使用服务器上的帐簿，"
                          "无法恢复。请让他们都退出后再恢复。帐簿未改变。")
        .arg(seats);
}

void TBackupService::DiscardRestore(const TPreparedRestore& prepared)
{
    if (prepared.onServer)
        dropOnServer(prepared.restoredFile);
    else
        removeIfThere(prepared.restoredFile);
}

QDateTime TBackupService::BackupTime(const QString& backupFile)
{
    static const QRegularExpression stamp(QStringLiteral("(\\d{8}-\\d{6})\\.fbk$"));
    const QRegularExpressionMatch m = stamp.match(backupFile);
    if (m.hasMatch()) {
        QDateTime t = QDateTime::fromString(m.captured(1), stampFormat);
        if (t.isValid())
            return t;
    }
    return QFileInfo(backupFile).lastModified();
}

QStringList TBackupService::automaticFiles() const
{
    static const QRegularExpression name(QStringLiteral("^VEDOD-自动-\\d{8}-\\d{6}\\.fbk$"));
    QStringList files;
    const QStringList entries = QDir(Folder()).entryList(QDir::Files, QDir::Name);
    for (const QString& entry : entries) {
        if (name.match(entry).hasMatch())
            files << entry;
    }
    return files; // oldest first: the names sort by their time
}

QString TBackupService::stateGroup() const
{
    // One group per book, so two books kept by one user do not share a day.
    const QByteArray key = (m_target.host + QLatin1Char(':') + m_target.path).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex());
}

bool TBackupService::AutomaticDue(const QDate& today) const
{
    if (!m_settings.backupAuto)
        return false;
    QSettings state(stateFile(), QSettings::IniFormat);
    const QDate last =
        QDate::fromString(state.value(stateGroup() + QStringLiteral("/Last")).toString(), Qt::ISODate);
    return !last.isValid() || last != today;
}

TBackupService::TAutomaticOutcome TBackupService::RunAutomatic(const QDateTime& now,
                                                               const TBackupProgress& progress)
{
    TAutomaticOutcome outcome;
    if (!AutomaticDue(now.date()))
        return outcome;

    QSettings state(stateFile(), QSettings::IniFormat);
    try {
        // A seat's login cannot back up shared books: their backups are the
        // administrator's, with the owner's login.
        if (SeatLogin())
            return outcome;
        outcome.file = Backup(DefaultFileName(TKind::Automatic, now), progress);
        Rotate();
        outcome.kind = TAutomaticOutcome::TKind::Made;
        state.setValue(stateGroup() + QStringLiteral("/Last"), now.date().toString(Qt::ISODate));
        state.remove(stateGroup() + QStringLiteral("/Failure"));
    } catch (const TBackupCancelled&) {
        outcome.kind = TAutomaticOutcome::TKind::Cancelled;
    } catch (const vesk::Exception& e) {
        outcome.kind = TAutomaticOutcome::TKind::Failed;
        outcome.message = QStringLiteral("%1 的自动备份失败：%2")
                              .arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm")), e.Message());
        state.setValue(stateGroup() + QStringLiteral("/Failure"), outcome.message);
    }
    state.sync();
    return outcome;
}

void TBackupService::Rotate()
{
    // A server elsewhere has folders the client cannot list; its service cannot either.
    if (OnServer() && !FolderReachable())
        return;
    QStringList files = automaticFiles();
    const int keep = std::max(1, m_settings.backupKeep);
    while (files.size() > keep)
        QFile::remove(Folder() + files.takeFirst());
}

QString TBackupService::TakeAutomaticFailure()
{
    QSettings state(stateFile(), QSettings::IniFormat);
    const QString key = stateGroup() + QStringLiteral("/Failure");
    QString failure = state.value(key).toString();
    if (!failure.isEmpty()) {
        state.remove(key);
        state.sync();
    }
    return failure;
}

void TBackupService::SetStateFile(const QString& fileName)
{
    stateFileName() = fileName;
}

qlonglong BookRows(const QString& connectionName)
{
    QStringList counts;
    const QSqlDatabase db = vesk::Database(connectionName);
    try {
        for (const QString& table : TablesIn(db))
            counts << QStringLiteral("(SELECT COUNT(*) FROM \"%1\")").arg(table);
    } catch (const vesk::Exception&) {
        return 0; // only the progress bar's guess
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(counts.join(QStringLiteral(" + ")))) ||
        !query.next())
        return 0;
    return query.value(0).toLongLong();
}
