// A new database file from the schema script, through the Firebird client API: the
// build makes Data/VEDOD.FDB with it, and a first start per user makes the books.
#pragma once

#include <QString>

// Creates databasePath from the script at schemaPath unless something exists there
// already (an existing file is never touched). The file is made under a temporary
// name, readable by its owner only, and takes the real name only when every statement
// has run. Returns "" on success, else what went wrong (the engine's words).
//
// The script is what isql would run: statements end at ";" (SET TERM changes that),
// "--" and "/* */" comments, isql's SET commands are skipped, COMMIT commits, and
// @DATABASE@, @USER@ and @PASSWORD@ in CREATE DATABASE stand for the quoted values.
QString CreateDatabaseFromSchema(const QString& schemaPath, const QString& databasePath,
                                 const QString& user = QStringLiteral("axlfwbxkzp"),
                                 const QString& password = QStringLiteral("plumtrees"));
