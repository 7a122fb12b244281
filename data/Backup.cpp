#include "data/Backup.h"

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
#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QStringList bookTables = {QStringLiteral("资金流水账"), QStringLiteral("往来单位"),
                                QStringLiteral("员工信息"), QStringLiteral("用户")};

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
            throw vesk::Exception(QStringLiteral("无法连接数据库的服务管理器。\n%1").arg(reason));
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
            throw vesk::Exception(statusText(m_status));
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
                throw vesk::Exception(statusText(m_status));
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

} // namespace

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
            [&] { return OnServer() || QFileInfo::exists(working); });
        if (!finished(lines, "closing file, committing, and finishing"))
            throw vesk::Exception(lines.value(lines.size() - 1));
    } catch (const TBackupCancelled&) {
        if (!OnServer())
            removeIfThere(working);
        throw;
    } catch (const vesk::Exception& e) {
        if (!OnServer())
            removeIfThere(working);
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
    const QString written = service.Backup(service.DefaultFileName(kind), progress);
    if (kind == TKind::Automatic)
        service.Rotate();
    return written;
}

void TBackupService::Restore(const QString& backupFile, const QString& database,
                             const TBackupProgress& progress)
{
    if (!OnServer() && !QFileInfo(backupFile).isFile())
        throw vesk::Exception(QStringLiteral("找不到备份文件 %1。").arg(backupFile));
    QByteArray request;
    request.append(char(isc_action_svc_restore));
    TServiceSession::addString(request, isc_spb_bkp_file, backupFile.toUtf8());
    TServiceSession::addString(request, isc_spb_dbname, database.toUtf8());
    TServiceSession::addNumber(request, isc_spb_options, isc_spb_res_create);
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
        throw vesk::Exception(QStringLiteral("恢复的数据库未通过检查。\n%1").arg(e.Message()));
    }
    // A sound database gives no output; every line is a fault found.
    if (!lines.isEmpty())
        throw vesk::Exception(
            QStringLiteral("恢复的数据库未通过检查。\n%1").arg(lines.join(QLatin1Char('\n'))));
}

TTableCounts TBackupService::CheckTables(const QString& database) const
{
    static int number = 0;
    const QString connection = QStringLiteral("vuzur-check-%1").arg(++number);
    TTableCounts counts;
    QString failure;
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
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            for (const QString& table : bookTables) {
                QSqlQuery query(db);
                if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) || !query.next()) {
                    failure = QStringLiteral("表 %1 无法读取。%2").arg(table, query.lastError().text());
                    break;
                }
                counts.insert(table, query.value(0).toLongLong());
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!failure.isEmpty())
        throw vesk::Exception(QStringLiteral("恢复的数据库未通过检查。\n%1").arg(failure));
    return counts;
}

TBackupService::TPreparedRestore TBackupService::PrepareRestore(const QString& backupFile,
                                                                const TBackupProgress& progress)
{
    if (OnServer())
        throw vesk::Exception(QStringLiteral("服务器上的数据库请在服务器上恢复（见说明文件）。"));
    TPreparedRestore prepared;
    prepared.backupFile = backupFile;
    prepared.backupTime = BackupTime(backupFile);
    const QFileInfo current(m_target.path);
    prepared.restoredFile =
        current.absolutePath() +
        QStringLiteral("/VEDOD-恢复中-%1.FDB").arg(QDateTime::currentDateTime().toString(stampFormat));
    removeLeftovers(current.absolutePath(), QStringLiteral("VEDOD-恢复中-*.FDB"));
    try {
        Restore(backupFile, prepared.restoredFile, progress);
        Validate(prepared.restoredFile);
        prepared.counts = CheckTables(prepared.restoredFile);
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
    return QStringLiteral("要用 %1 的备份（%2 条流水帐）替换当前的帐簿吗？\n"
                          "当前的数据库将另存为 VEDOD-恢复前-….FDB，恢复后需要重新登录。")
        .arg(prepared.backupTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .arg(prepared.counts.value(QStringLiteral("资金流水账")));
}

QString TBackupService::CompleteRestore(const TPreparedRestore& prepared, const QDateTime& when)
{
    const QFileInfo current(m_target.path);
    const QString kept =
        current.absolutePath() + QStringLiteral("/VEDOD-恢复前-%1.FDB").arg(when.toString(stampFormat));
    if (QFileInfo::exists(kept))
        throw vesk::Exception(QStringLiteral("文件 %1 已存在，请稍后再试。").arg(kept));
    if (!QFile::rename(m_target.path, kept))
        throw vesk::Exception(QStringLiteral("无法保留当前的数据库 %1，帐簿未改变。").arg(m_target.path));
    if (!QFile::rename(prepared.restoredFile, m_target.path)) {
        QFile::rename(kept, m_target.path);
        throw vesk::Exception(QStringLiteral("无法换上恢复的数据库，帐簿未改变。"));
    }
    return kept;
}

void TBackupService::DiscardRestore(const TPreparedRestore& prepared)
{
    removeIfThere(prepared.restoredFile);
}

QDateTime TBackupService::BackupTime(const QString& backupFile)
{
    static const QRegularExpression stamp(QStringLiteral("(\\d{8}-\\d{6})\\.fbk$"));
    const QRegularExpressionMatch m = stamp.match(backupFile);
    if (m.hasMatch()) {
        const QDateTime t = QDateTime::fromString(m.captured(1), stampFormat);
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

void TBackupService::RunAutomatic(const QDateTime& now)
{
    if (!AutomaticDue(now.date()))
        return;
    QSettings state(stateFile(), QSettings::IniFormat);
    try {
        Backup(DefaultFileName(TKind::Automatic, now));
        Rotate();
        state.setValue(stateGroup() + QStringLiteral("/Last"), now.date().toString(Qt::ISODate));
        state.remove(stateGroup() + QStringLiteral("/Failure"));
    } catch (const vesk::Exception& e) {
        state.setValue(stateGroup() + QStringLiteral("/Failure"),
                       QStringLiteral("%1 的自动备份失败：%2")
                           .arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm")), e.Message()));
    }
    state.sync();
}

void TBackupService::Rotate()
{
    if (OnServer())
        return; // the server's folder cannot be listed from here
    QStringList files = automaticFiles();
    const int keep = std::max(1, m_settings.backupKeep);
    while (files.size() > keep)
        QFile::remove(Folder() + files.takeFirst());
}

QString TBackupService::TakeAutomaticFailure()
{
    QSettings state(stateFile(), QSettings::IniFormat);
    const QString key = stateGroup() + QStringLiteral("/Failure");
    const QString failure = state.value(key).toString();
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
