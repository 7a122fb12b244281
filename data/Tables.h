// Every table of the books, defined once: its columns with their types and the schema
// version that added each, what the change log records of it and whether a backup counts
// its rows. The log triggers and the backup's list of tables are made from it;
// data/schema.sql creates the same tables, and tests/data/tst_tables checks the two
// against each other. Adding a column: one line here, one in schema.sql, one upgrade
// step (the test prints the texts that the schema and the step need).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TColumn
{
    QString name;
    // As the creation script declares it, without default or key, e.g. "VARCHAR(64)",
    // "BIGINT NOT NULL".
    QString type;
    int since = 1; // the schema version that added it
    // The log records only that it was set or changed, never its value (a digest).
    bool secret = false;
};

// Who writes a table's changes into the change log.
enum class TLogged {
    No,
    ByTrigger, // its log trigger records every add, change and delete
    // A log trigger of its own, written apart (the settings name a close 结账/反结账).
    ByOwnTrigger,
    ByProgram, // the program logs its changes with them, in their transaction
};

struct TTable
{
    QString name;
    QString key;            // the column the log names a row by
    QList<TColumn> columns; // in the table's order, the key among them
    TLogged logged = TLogged::No;
    bool counted = false; // a backup counts its rows, and a restore compares them
};

const QList<TTable>& BookTables();
// Raises vesk::Exception for a table that is not defined.
const TTable& BookTable(const QString& name);
// The tables a backup counts, and the tables the log names, in the definition's order.
QStringList CountedTables();
QStringList LoggedTables();
