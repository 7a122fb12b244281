// What a seat's database login may do on shared books, in one list: the roles a
// seat's login works in, and the rights the triggers and procedures hold themselves,
// so that no seat needs a right on the change log or the settings row. The books'
// owner keeps every right and alone changes the structure (upgrades).
// Every table of the books' definition (data/Tables.cpp) is covered, so a table added
// there needs only the same GRANT in schema.sql; a test fails while one lacks it.
#pragma once

#include <QString>
#include <QStringList>

// Every seat: the entries, partners, employees and users, reading the log and the
// settings, and the program's own log events.
inline const QString SeatRole = QStringLiteral("VUZUR_SEAT");
// A seat of the books' administrators: a seat's rights and the month close and the
// opening balance, which run through the books' procedures.
inline const QString AdminRole = QStringLiteral("VUZUR_ADMIN");

// The GRANT statements of the list; granting again what is held changes nothing, so
// the owner runs them after every upgrade.
QStringList SeatRightsStatements();

// Grants the list on the connection, in one checked transaction; raises
// vesk::Exception with the database's message.
void GrantSeatRights(const QString& connectionName);

// The connection is on a server and its login is neither the books' owner nor the
// server's administrator: it may not change the books' structure.
bool IsSeatLogin(const QString& connectionName);
