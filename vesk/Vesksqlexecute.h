// The record gateway between a data module and one table: reads stored values from
// the row set, collects new ones and hands each built statement to its owner.
#pragma once

#include "vesk/Veskdataset.h"
#include "vesk/Vesksqlmake.h"

#include <QObject>
#include <QStringList>
#include <functional>

namespace vesk {

class TVeskSQLExecute : public QObject
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TVeskSQLExecute* sender)>;

    explicit TVeskSQLExecute(QObject* owner = nullptr);
    ~TVeskSQLExecute() override;

    QString SQL;
    // Bound to SQL's ? in order when it is run as a SELECT.
    QVariantList Values;
    TVeskDataSet* DataSet = nullptr;
    TNotifyEvent OnActiveSQL;
    TNotifyEvent OnExecuteSQL;

    QString GetTableName() const;
    void SetTableName(const QString& name);
    QString GetKeyField() const;
    void SetKeyField(const QString& name);
    const QStringList& FieldList() const { return m_fieldList; }
    void SetFieldList(const QStringList& fields) { m_fieldList = fields; }
    TSQLMake* Maker() const { return m_make; }

    void AddFields();
    QString GetKeyFieldData();
    void SetKeyFieldData(const QString& value);
    QString GetFieldData(const QString& name);
    void SetFieldData(const QString& name, const QString& value, const QString& defaultValue = QString());
    void RefreshData();

    void Insert(bool withKey);
    void Update(bool withKey);
    void Delete();
    void Select(const QString& where, const QString& order, const QVariantList& values = {});
    void Query(const QString& fieldName, const QString& value, bool like, const QString& order);

    void ActiveSQL();
    void ExecuteSQL();

private:
    TFieldData* entry(const QString& name) const;

    TSQLMake* m_make;
    QStringList m_fieldList;
};

} // namespace vesk
