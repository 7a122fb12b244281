// What the user reads when the database refuses something: a Chinese sentence that
// says what is wrong and what to do, with the driver's own (English) text after it.
#pragma once

#include <QString>

class QSqlError;

namespace vesk {

enum class DatabaseFault {
    Other,
    FileMissing,
    NotADatabase,
    InUse,        // opened by another program
    NoPermission, // of the file
    NoRights,     // of the database user, for a table or statement
    LockFolder,
    ServerSilent, // no server answers at the address
    BadLogin,     // the server refused the user name or password
    DiskFull,
    ConnectionLost,
    SumTooLarge, // a sum beyond what NUMERIC(18,2) holds
};

// Sorts a driver's error text (the engine's messages are English).
DatabaseFault ClassifyDatabaseError(const QString& driverText);

// The sentence of a fault; empty for Other.
QString DatabaseFaultSentence(DatabaseFault fault);

// sentence, the fault's own sentence when it has one, then the driver's text on a
// line of its own.
QString DatabaseErrorText(const QString& sentence, const QString& driverText);
QString DatabaseErrorText(const QString& sentence, const QSqlError& error);

} // namespace vesk
