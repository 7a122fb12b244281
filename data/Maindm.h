// The main data module: the one connection, the shared statement runner and the
// picture lists of toolbars and buttons.
#pragma once

#include "data/Installsettings.h"
#include "vesk/Veskbase.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class QSqlError;

// The server the books are on cannot be reached (stopped, or the network is down).
// Nothing half-done stays behind; the next action connects again.
class TConnectionLost : public vesk::Exception
{
public:
    TConnectionLost();

protected:
    explicit TConnectionLost(const QString& message) : vesk::Exception(message) {}
};

// The connection was lost before the change was stored: nothing of it is stored.
class TNotSaved : public TConnectionLost
{
public:
    TNotSaved();
};

// The commit went out and its answer was lost, and the server cannot be asked yet
// whether it stored the change.
class TSaveUnknown : public TConnectionLost
{
public:
    TSaveUnknown();
};

// Another seat changed the row since this one read it; nothing was stored.
class TRecordChanged : public vesk::Exception
{
public:
    TRecordChanged();
};

// Another seat deleted the row this one read. The list runs again, like any row gone.
class TRecordDeleted : public vesk::TRecordGone
{
public:
    TRecordDeleted();
};

// The server refused a change because another transaction changed or holds the row.
bool IsUpdateConflict(const QSqlError& error);

// The row a change expects to find, as the seat read it: a SELECT of that row alone
// and the texts of its columns as a row set reads them.
struct TExpectedRow
{
    QString select;
    QStringList names;
    QStringList values;
};

// Runs one statement text verbatim (no placeholders: a colon in a literal is text).
class TSQLRunner
{
public:
    explicit TSQLRunner(QString connectionName = QString()) : m_connection(std::move(connectionName)) {}
    void SetSQL(const QString& sql) { m_sql = sql; }
    const QString& SQL() const { return m_sql; }
    // Runs the statement in a transaction of its own and commits it, before the caller
    // reports success; on any failure nothing is stored and vesk::Exception is raised,
    // vesk::TRecordGone when an UPDATE or DELETE met no row.
    void ExecSQL();
    // The next ExecSQL first reads that row WITH LOCK in its own transaction and
    // changes nothing unless it finds it as expected: TRecordDeleted when it is gone
    // from a server (vesk::TRecordGone from an embedded file), TRecordChanged when it
    // differs or the server reports a conflict.
    void ExpectRow(TExpectedRow row) { m_expected = std::move(row); }
    // How the next ExecSQL finds its change when the commit fails: true when it is
    // stored. A commit's answer can be lost after the server stored it, so the runner
    // asks (on the connection opened again) instead of guessing. Stored, ExecSQL
    // returns as a success; not stored, it raises TNotSaved after a lost connection
    // (else the commit's error); when the server cannot be asked, TSaveUnknown.
    // Without a check a lost commit raises TSaveUnknown.
    using TStoredCheck = std::function<bool()>;
    void CheckStoredBy(TStoredCheck check) { m_storedCheck = std::move(check); }
    // Makes the next ExecSQL's statement inside its transaction, on its connection, just
    // before it is sent (an insert that first takes its key from a generator there, so
    // that one commit serves both).
    using TStatementMaker = std::function<QString(QSqlDatabase& db)>;
    void MakeStatementBy(TStatementMaker make) { m_make = std::move(make); }
    // The last ExecSQL's connection was lost at the commit and the change was found stored.
    bool SavedAfterLoss() const { return m_savedAfterLoss; }
    // Statements the next ExecSQL runs first in its transaction (a context that the
    // database's triggers read). An INSERT with them is run again, whole, up to a few
    // times when it meets another seat's change of the same row (a number both take).
    void RunBefore(QStringList statements) { m_before = std::move(statements); }

private:
    void checkRow(const TExpectedRow& row) const;
    // False when the attempt met another seat's change and may be made again.
    bool run(QSqlDatabase& db, const std::optional<TExpectedRow>& expected, bool changesRow,
             const TStatementMaker& make, const QStringList& before, bool retry);

    QString m_connection;
    QString m_sql;
    std::optional<TExpectedRow> m_expected;
    TStoredCheck m_storedCheck;
    TStatementMaker m_make;
    bool m_savedAfterLoss = false;
    QStringList m_before;
};

class T主数据模块 : public QObject
{
    Q_OBJECT

public:
    // Opens the database; raises vesk::Exception with the connection message: its
    // first line, then what is wrong and what to do, then the engine's own text.
    explicit T主数据模块(QObject* owner = nullptr,
                         const TInstallSettings& settings = TInstallSettings::Read());
    ~T主数据模块() override;

    // Closes the connection; raises "数据库断开链接出现错误！" when that fails.
    void Close();

    QString ConnectionName() const { return m_connectionName; }
    QSqlDatabase db数据库() const;

    TSQLRunner qry主数据;

private:
    QString m_connectionName;
};

// The single instance, set while it lives.
extern T主数据模块* 主数据模块;
