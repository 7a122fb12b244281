// The base of every entity data module: one gateway and one row set on the shared
// connection, and the record operations the list frames and dialogs call.
#pragma once

#include "vesk/Veskdataset.h"
#include "vesk/Vesksqlexecute.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>

// What the status bar says after the confirmation of a change whose commit answer was
// lost and that was found stored.
inline const QString SavedAfterLossNotice = QStringLiteral("连接中断，但已保存。");

class T基本数据模块 : public QObject
{
    Q_OBJECT

public:
    T基本数据模块(QObject* owner, const QString& tableName, const QString& keyField,
                  const QStringList& fieldList);

    vesk::TVeskSQLExecute* vesksql数据;
    vesk::TVeskDataSet* ds数据;
    bool InsertWithKey = false;

    // After a successful add, change or delete the list runs its last query again:
    // the added or changed row is then current (after a delete the row that followed,
    // else the one before).
    void AddData();
    void UpdateData();
    // Reads the current row into the gateway. A later UPDATE or DELETE of it raises
    // TRecordChanged or TRecordDeleted when another seat changed or deleted it since.
    void ReadData();
    void DeleteData();
    // Columns the list computes rather than reads from the table (a partner's live
    // totals): the stored row is not compared on them.
    QStringList ListedNotStored;
    // Run first in the next change's transaction, then forgotten (see TSQLRunner::RunBefore).
    QStringList BeforeNextChange;
    // Columns the next add leaves to the database (a trigger writes them): whether it
    // was stored is judged without them.
    QStringList AssignedNextChange;
    // The key of an add whose outcome is not known yet; empty otherwise.
    QString PendingKey() const { return m_pendingKey; }

    // Runs the row set's last SELECT again, when it has one. The first of keys that
    // is listed becomes the current row, otherwise the row at the old position. A
    // failing query leaves the rows as they were: the change itself stands.
    void Relist(const QStringList& keys = QStringList());

    // The last add, change or delete lost its connection at the commit and was found
    // stored all the same (the dialogs say so after their confirmation).
    bool SavedAfterLoss() const { return m_savedAfterLoss; }

    void vesksql数据ActiveSQL(vesk::TVeskSQLExecute* sender);
    void vesksql数据ExecuteSQL(vesk::TVeskSQLExecute* sender);

private:
    QStringList listedKeys() const;
    // The next key of the table's identity, taken in the insert's transaction before
    // the insert is sent, so that the new row can be looked up whatever becomes of the
    // commit's answer.
    QString reserveKey(QSqlDatabase& db);
    // Whether the statement the gateway holds is stored: the row with its key and the
    // values it wrote (an add or a change), or no row of the key (a delete).
    bool changeStored(const QString& sql);
    QStringList insertedValues() const;

    // An add whose outcome was not confirmed keeps its key with the values it wrote:
    // saving the same values again sends the same key, so it is never stored twice.
    QString m_pendingKey;
    QStringList m_pendingValues;
    QStringList m_assigned; // AssignedNextChange of the add under way
    bool m_updateUnconfirmed = false;
    bool m_takeKey = false; // the insert about to run takes its key inside its transaction
    QString m_generator;
    bool m_savedAfterLoss = false;

    // The row as ReadData read it: a change or delete of it goes through only while
    // the stored row is still the same (another seat may have changed it meanwhile).
    QStringList m_readNames;
    QStringList m_readValues;
};
