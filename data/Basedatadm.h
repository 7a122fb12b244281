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

    void AddData();
    void UpdateData();
    void ReadData();
    void DeleteData();

    void vesksql数据ActiveSQL(vesk::TVeskSQLExecute* sender);
    void vesksql数据ExecuteSQL(vesk::TVeskSQLExecute* sender);
};
