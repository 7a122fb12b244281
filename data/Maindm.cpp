#include "data/Maindm.h"

#include "data/Changelog.h"
#include "data/Lockfolder.h"
#include "data/Schemaupgrade.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"
#include "vesk/Veskdberror.h"
#include "vesk/Veskdiagnostics.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <exception>
#include <iterator>

T主数据模块* 主数据模块 = nullptr;

namespace {

const QString connectionFailed = QStringLiteral("数据库连接失败！");
const QString connectionUnknown = QStringLiteral("请重新启动软件或重新安装修复错误。");
const QString connectionLostMessage =
    QStringLiteral("与数据库服务器的连接已断开！\n请检查服务器和网络后重试。");

QString connectionMessage(vesk::DatabaseFault fault, const QString& driverText)
{
    QString own = vesk::DatabaseFaultSentence(fault);
    if (own.isEmpty())
        own = connectionUnknown;
    QString text = connectionFailed + QLatin1Char('\n') + own;
    if (!driverText.trimmed().isEmpty())
        text += QLatin1Char('\n') + driverText.trimmed();
    return text;
}

// A statement on a server connection failed: when the connection itself is gone, it
// is closed, so that the next use of it (QSqlDatabase::database opens a closed
// connection) attaches afresh, and the loss is raised instead of the driver's text.
void raiseDatabaseError(const QString& connection, const QSqlError& error)
{
    QSqlDatabase db = QSqlDatabase::database(
        connection.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : connection, false);
    if (!db.isValid() || db.hostName().isEmpty())
        return;
    bool alive = db.isOpen();
    if (alive) {
        QSqlQuery probe(db);
        alive = probe.exec(QStringLiteral("SELECT 1 FROM RDB$DATABASE")) && probe.next();
    }
    if (alive)
        return;
    // The user is told the connection is gone; the log keeps what the driver said.
    qCWarning(lcVesk).noquote() << "connection" << db.connectionName() << "lost:" << error.text();
    // The driver forgets its transaction only in a rollback, which it refuses once the
    // connection is closed: a transaction left open here would make every later one on
    // the reopened connection fail, without a word, until the program ends.
    if (db.isOpen())
        db.rollback();
    db.close();
    throw TConnectionLost();
}

// While a change of a row runs, a conflict with another seat's transaction is that
// seat's change, not a fault of the database.
class TConflictRaiser
{
public:
    TConflictRaiser()
    {
        m_previous = vesk::SetDatabaseErrorRaiser([this](const QString& connection, const QSqlError& error) {
            if (IsUpdateConflict(error))
                throw TRecordChanged();
            if (m_previous)
                m_previous(connection, error);
        });
    }
    ~TConflictRaiser() { vesk::SetDatabaseErrorRaiser(std::move(m_previous)); }
    TConflictRaiser(const TConflictRaiser&) = delete;
    TConflictRaiser& operator=(const TConflictRaiser&) = delete;

private:
    vesk::DatabaseErrorRaiser m_previous;
};

int nextConnectionNumber()
{
    static int number = 0;
    return ++number;
}

} // namespace

TConnectionLost::TConnectionLost() : vesk::Exception(connectionLostMessage) {}

TNotSaved::TNotSaved() : TConnectionLost(QStringLiteral("连接中断，未保存，请重试。")) {}

TSaveUnknown::TSaveUnknown()
    : TConnectionLost(QStringLiteral("连接中断，还不知道是否已保存；服务器恢复后，列表会显示它。\n"
                                     "请先查看列表再保存，否则可能重复添加。"))
{
}

TRecordChanged::TRecordChanged() : vesk::Exception(QStringLiteral("该记录已被其他用户修改，请刷新后重试。"))
{
}

TRecordDeleted::TRecordDeleted() : vesk::TRecordGone(QStringLiteral("该记录已被其他用户删除。")) {}

bool IsUpdateConflict(const QSqlError& error)
{
    const QString text = error.databaseText() + QLatin1Char('\n') + error.driverText();
    for (const char* part : {"update conflicts with concurrent update", "lock conflict", "deadlock"}) {
        if (text.contains(QLatin1String(part), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void TSQLRunner::checkRow(const TExpectedRow& row) const
{
    QString select = row.select.trimmed();
    while (select.endsWith(QLatin1Char(';')))
        select.chop(1);
    vesk::TVeskDataSet stored;
    stored.SetConnectionName(m_connection);
    stored.SetFieldDefs(row.names);
    stored.SetSelectSQL(select + QStringLiteral(" WITH LOCK"));
    stored.Open();
    if (stored.IsEmpty()) {
        // On an embedded file this program is the only seat: no other user deleted it.
        const QString name =
            m_connection.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : m_connection;
        if (QSqlDatabase::database(name, false).hostName().isEmpty())
            throw vesk::TRecordGone();
        throw TRecordDeleted();
    }
    for (qsizetype i = 0; i < row.names.size(); ++i) {
        if (stored.FieldText(row.names[i]) != row.values.value(i))
            throw TRecordChanged();
    }
}

void TSQLRunner::ExecSQL()
{
    // The driver reports an empty statement with no text at all.
    if (m_sql.trimmed().isEmpty())
        throw vesk::Exception(QStringLiteral("没有要执行的SQL语句"));
    const std::optional<TExpectedRow> expected = std::exchange(m_expected, std::nullopt);
    const TStoredCheck stored = std::exchange(m_storedCheck, nullptr);
    const TStatementMaker make = std::exchange(m_make, nullptr);
    m_savedAfterLoss = false;
    // An UPDATE or DELETE that met no row names a row someone deleted meanwhile.
    static const QRegularExpression changesRows(QStringLiteral("^\\s*(UPDATE|DELETE)\\s"),
                                                QRegularExpression::CaseInsensitiveOption);
    const bool changesRow = changesRows.match(m_sql).hasMatch();
    std::optional<TConflictRaiser> conflicts;
    if (changesRow || expected)
        conflicts.emplace();
    QSqlDatabase db = vesk::Database(m_connection);
    const QStringList before = std::exchange(m_before, QStringList());
    static const QRegularExpression inserts(QStringLiteral("^\\s*INSERT\\s"),
                                            QRegularExpression::CaseInsensitiveOption);
    const bool retry = !before.isEmpty() && inserts.match(m_sql).hasMatch();
    try {
        // Nothing of a rolled back attempt is stored, so the next one starts afresh.
        for (int attempt = 1; !run(db, expected, changesRow, make, before, retry && attempt < 10);
             ++attempt) {
        }
    } catch (const TNotSaved&) {
        throw;
    } catch (const TConnectionLost&) {
        // Lost before the commit went out: the server drops the open transaction.
        throw TNotSaved();
    }
    if (db.commit())
        return;
    const QSqlError commitError = db.lastError();
    db.rollback();
    std::exception_ptr failure;
    bool lost = vesk::ClassifyDatabaseError(commitError.text()) == vesk::DatabaseFault::ConnectionLost;
    try {
        vesk::RaiseDatabaseError(m_connection, commitError,
                                 QStringLiteral("保存到数据库时出错，这次修改没有保存。"));
    } catch (const TConnectionLost&) {
        lost = true;
        failure = std::current_exception();
    } catch (const vesk::Exception&) {
        failure = std::current_exception();
    }
    // The server may have stored it and only the answer got lost: look before saying either.
    if (!stored) {
        if (lost)
            throw TSaveUnknown();
        std::rethrow_exception(failure);
    }
    bool found = false;
    try {
        found = stored();
    } catch (const vesk::Exception&) {
        if (lost)
            throw TSaveUnknown();
        std::rethrow_exception(failure);
    }
    if (!found) {
        if (lost)
            throw TNotSaved();
        std::rethrow_exception(failure);
    }
    m_savedAfterLoss = lost;
}

bool TSQLRunner::run(QSqlDatabase& db, const std::optional<TExpectedRow>& expected, bool changesRow,
                     const TStatementMaker& make, const QStringList& before, bool retry)
{
    // In autocommit the driver does not report a failed commit: the change would be
    // confirmed and lost. So each change runs in a transaction of its own.
    if (!db.transaction())
        vesk::RaiseDatabaseError(m_connection, db.lastError(), QStringLiteral("数据库操作出错，没有保存。"));
    if (expected) {
        // The lock holds the row until the commit: no other seat changes it between
        // this look and the change.
        try {
            checkRow(*expected);
        } catch (...) {
            db.rollback();
            throw;
        }
    }
    if (make) {
        try {
            m_sql = make(db);
        } catch (...) {
            db.rollback();
            throw;
        }
    }
    int changed = -1;
    QSqlError error;
    for (const QString& sql : before + QStringList{m_sql}) {
        QSqlQuery query(db);
        if (query.exec(sql)) {
            changed = query.numRowsAffected();
            // A SELECT's expressions are worked out as its row is fetched.
            if (query.isSelect())
                query.next();
        } else {
            error = query.lastError();
            break;
        }
    }
    if (error.isValid()) {
        db.rollback();
        // Two seats taking the first number of a year both insert its row; any other
        // key refused (the entry's own, stored by an earlier try) is no race.
        const QString text = error.databaseText();
        if (retry && (IsUpdateConflict(error) ||
                      (text.contains(QLatin1String("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive) &&
                       text.contains(QLatin1String("收据编号序号")))))
            return false;
        vesk::RaiseDatabaseError(m_connection, error, QStringLiteral("数据库操作出错，没有保存。"));
    }
    if (changed == 0 && changesRow) {
        db.rollback();
        throw vesk::TRecordGone();
    }
    return true;
}

T主数据模块::T主数据模块(QObject* owner, const TInstallSettings& settings)
    : QObject(owner), m_connectionName(QStringLiteral("vuzur-%1").arg(nextConnectionNumber()))
{
    qry主数据 = TSQLRunner(m_connectionName);
    UseOwnLockFolder();
    const TInstallSettings::Target target = settings.DatabaseTarget();
    bool opened = false;
    vesk::DatabaseFault fault = vesk::DatabaseFault::Other;
    QString driverText;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
        db.setDatabaseName(target.path);
        if (!target.host.isEmpty()) {
            db.setHostName(target.host);
            if (target.port > 0)
                db.setPort(target.port);
        }
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        db.setConnectOptions(settings.ConnectOptions());
        // Looking first keeps the engine from ever creating anything.
        const QFileInfo file(target.path);
        if (target.host.isEmpty() && !file.exists())
            fault = vesk::DatabaseFault::FileMissing;
        else if (target.host.isEmpty() && !file.isFile())
            fault = vesk::DatabaseFault::NotADatabase;
        else
            opened = db.open();
        if (!opened) {
            if (fault == vesk::DatabaseFault::Other) {
                driverText = db.lastError().text();
                fault = vesk::ClassifyDatabaseError(driverText);
            }
            db.close();
        }
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(m_connectionName);
        throw vesk::Exception(connectionMessage(fault, driverText));
    }
    // It looks only at server connections, by name, so one for every module serves.
    vesk::SetDatabaseErrorRaiser(raiseDatabaseError);
    // A connection opened afresh (after a lost server) names the logged-in user again,
    // so the change log keeps telling who changed what, whichever call reopened it.
    vesk::SetConnectionReopened([](const QString& connection) {
        if (!SessionUser(connection).isEmpty())
            ApplySessionUser(connection);
    });
    // An older file is brought up to date before anything reads it; a newer one is
    // refused with its own message.
    try {
        TSchemaUpgrade(m_connectionName).Run();
    } catch (const vesk::Exception&) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw;
    }
    主数据模块 = this;
}

T主数据模块::~T主数据模块()
{
    if (主数据模块 == this)
        主数据模块 = nullptr;
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void T主数据模块::Close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    bool failed = false;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        const bool wasOpen = db.isOpen();
        db.close();
        failed = wasOpen && db.isOpen();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    if (failed)
        throw vesk::Exception(QStringLiteral("数据库断开链接出现错误！"));
}

QSqlDatabase T主数据模块::db数据库() const
{
    // Opens again a connection closed when the server went away.
    return vesk::Database(m_connectionName);
}
