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

private:
    void checkRow(const TExpectedRow& row) const;

    QString m_connection;
    QString m_sql;
    std::optional<TExpectedRow> m_expected;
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
