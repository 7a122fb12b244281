// Schema upgrades: an older database is brought to the program's version at
// connection, one numbered step after another, each step in its own transaction.
// The version lives in the one-row settings table "帐套设置"; a file without that
// table is the first release (version 1), one whose table has no row yet is
// version 2 (the table's own step: Firebird cannot fill a table in the transaction
// that creates it).
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

struct TSchemaStep
{
    int version; // the version the database has once the step is complete
    QStringList statements;
};

// The steps from the first release to the newest; data/schema.sql creates the
// newest version directly.
const QVector<TSchemaStep>& SchemaSteps();
int NewestSchemaVersion();

// Takes a backup of the database on the connection and returns its file name;
// raises vesk::Exception when it cannot. Runs once before the first step.
using TUpgradeBackup = std::function<QString(const QString& connectionName)>;
// None by default. Returns the previous one.
TUpgradeBackup SetUpgradeBackup(TUpgradeBackup backup);

class TSchemaUpgrade
{
public:
    explicit TSchemaUpgrade(QString connectionName, QVector<TSchemaStep> steps = SchemaSteps());

    // The version of the database on the connection; raises vesk::Exception when
    // it cannot be read.
    int DatabaseVersion() const;
    int ProgramVersion() const;

    // Does nothing on a current database. Raises vesk::Exception, leaving the
    // database untouched, when it is newer than the program or when the backup
    // fails; when a step fails, with the database at the last complete step and
    // the backup's name in the message.
    void Run();

private:
    QSqlDatabase db() const;
    void runStep(const TSchemaStep& step) const;

    QString m_connection;
    QVector<TSchemaStep> m_steps;
};
