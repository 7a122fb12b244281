// The change log "操作日志": database triggers record every add, change and delete of
// the four tables in the change's own transaction, with the user the program named
// for its connection (the database user for anyone else); the program adds its own
// events (logins, backups, ...). Nobody changes or deletes a log row.
#pragma once

#include "data/Tables.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The log trigger of a logged table as the newest schema has it (data/schema.sql holds
// the same text). Upgrade steps never call it: a step's text is frozen as it shipped.
QString LogTriggerStatement(const TTable& table);
// The settings row's log trigger, made from its definition: every column but the key,
// a change of the closed day logged as 结账 or 反结账, texts escaped as above.
QString SettingsLogTriggerStatement(const TTable& table);

// The message of the log's refusal, the database's exception's text as well.
inline const QString LogReadOnlyMessage = QStringLiteral("操作日志不能修改或删除。");

// Names the logged-in user on the connection (empty: nobody); kept for the
// connection, so that a connection opened afresh after a loss names them again.
void SetSessionUser(const QString& connectionName, const QString& userName);
QString SessionUser(const QString& connectionName);
// Names the session's user again on a connection that was just opened.
void ApplySessionUser(const QString& connectionName);

// One event of the program, in a checked transaction of its own. Raises
// vesk::Exception when it cannot be stored.
void LogEvent(const QString& connectionName, const QString& action, const QString& table, const QString& row,
              const QString& text);

// The old or new side of a log row: (column, value) in the table's order; a null
// value is a column that was NULL.
using TLogValues = QList<QPair<QString, QString>>;
TLogValues ParseLogValues(const QString& text);
