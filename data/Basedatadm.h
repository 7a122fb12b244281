// The base of every entity data module: one gateway and one row set on the shared
// connection, and the record operations the list frames and dialogs call.
#pragma once

#include "vesk/Veskdataset.h"
#include "vesk/Vesksqlexecute.h"

#include <QObject>
#include <QStringList>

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

    // Runs the row set's last SELECT again, when it has one. The first of keys that
    // is listed becomes the current row, otherwise the row at the old position. A
    // failing query leaves the rows as they were: the change itself stands.
    void Relist(const QStringList& keys = QStringList());

    void vesksql数据ActiveSQL(vesk::TVeskSQLExecute* sender);
    void vesksql数据ExecuteSQL(vesk::TVeskSQLExecute* sender);

private:
    QStringList listedKeys() const;

    // The row as ReadData read it: a change or delete of it goes through only while
    // the stored row is still the same (another seat may have changed it meanwhile).
    QStringList m_readNames;
    QStringList m_readValues;
};
