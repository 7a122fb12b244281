// What the books are made of, read from the database's own system tables: the tables
// (so no list of them is kept by hand), and the structure a restored file is checked
// against, tables, columns, indices, triggers with their active state, exceptions.
#pragma once

#include <QSqlDatabase>
#include <QStringList>

// Every table of the books, by name. Raises vesk::Exception when it cannot be read.
QStringList TablesIn(const QSqlDatabase& db);
// One readable line per element, sorted.
QStringList BookStructure(const QSqlDatabase& db);
// The structure of books made by this program's schema script, worked out once.
const QStringList& ExpectedBookStructure();
// What actual lacks or has changed against expected, and what it has beyond it, as
// lines for a message; empty when the two agree.
QStringList StructureDifferences(const QStringList& expected, const QStringList& actual);
