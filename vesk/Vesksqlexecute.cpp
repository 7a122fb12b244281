#include "vesk/Vesksqlexecute.h"

#include "vesk/Veskbase.h"

namespace vesk {

TVeskSQLExecute::TVeskSQLExecute(QObject* owner) : QObject(owner), m_make(new TSQLMake) {}

TVeskSQLExecute::~TVeskSQLExecute()
{
    delete m_make;
}

QString TVeskSQLExecute::GetTableName() const
{
    return m_make->TableName;
}

void TVeskSQLExecute::SetTableName(const QString& name)
{
    m_make->TableName = name;
}

QString TVeskSQLExecute::GetKeyField() const
{
    return m_make->KeyField->Name;
}

void TVeskSQLExecute::SetKeyField(const QString& name)
{
    m_make->KeyField->Name = name;
}

void TVeskSQLExecute::AddFields()
{
    for (const QString& name : m_fieldList)
        m_make->Fields->Add(name);
}

TFieldData* TVeskSQLExecute::entry(const QString& name) const
{
    TFieldData* field = m_make->Fields->Find(name);
    if (!field)
        throw Exception(QStringLiteral("没有字段 \"%1\"").arg(name));
    return field;
}

// Reading a column the row set lacks raises the row set's own error.
static QString currentText(TVeskDataSet* dataSet, const QString& name)
{
    if (!dataSet)
        throw Exception(QStringLiteral("没有数据集"));
    return dataSet->FieldText(name);
}

QString TVeskSQLExecute::GetKeyFieldData()
{
    TFieldData* key = m_make->KeyField;
    key->ValueSet = false;
    key->OldValue = currentText(DataSet, key->Name);
    return key->OldValue;
}

void TVeskSQLExecute::SetKeyFieldData(const QString& value)
{
    m_make->KeyField->Value = value;
    m_make->KeyField->ValueSet = true;
}

QString TVeskSQLExecute::GetFieldData(const QString& name)
{
    TFieldData* field = entry(name);
    field->ValueSet = false;
    field->OldValue = currentText(DataSet, name);
    return field->OldValue;
}

void TVeskSQLExecute::SetFieldData(const QString& name, const QString& value, const QString& defaultValue)
{
    TFieldData* field = entry(name);
    if (value.isEmpty() && GetFieldData(name).isEmpty())
        field->Value = defaultValue;
    else
        field->Value = value;
    field->ValueSet = true;
}

void TVeskSQLExecute::RefreshData()
{
    GetKeyFieldData();
    for (int i = 0; i < m_make->Fields->Count(); ++i)
        GetFieldData(m_make->Fields->Items(i)->Name);
}

void TVeskSQLExecute::Insert(bool withKey)
{
    SQL = m_make->MakeInsert(withKey);
    ExecuteSQL();
}

void TVeskSQLExecute::Update(bool withKey)
{
    SQL = m_make->MakeUpdate(withKey);
    if (!SQL.isEmpty())
        ExecuteSQL();
}

void TVeskSQLExecute::Delete()
{
    SQL = m_make->MakeDelete();
    ExecuteSQL();
}

void TVeskSQLExecute::Select(const QString& where, const QString& order, const QVariantList& values)
{
    SQL = m_make->MakeSelect(where, order);
    Values = values;
    ActiveSQL();
}

void TVeskSQLExecute::Query(const QString& fieldName, const QString& value, bool like, const QString& order)
{
    QString condition;
    if (!fieldName.isEmpty()) {
        condition = TSQLMake::QuoteName(fieldName) + (like ? QStringLiteral(" LIKE ") : QStringLiteral("=")) +
                    TSQLMake::QuoteValue(like ? QLatin1Char('%') + value + QLatin1Char('%') : value);
    }
    Select(condition, order);
}

void TVeskSQLExecute::ActiveSQL()
{
    if (!OnActiveSQL)
        throw Exception(QStringLiteral("OnActiveSQL事件没有定义"));
    OnActiveSQL(this);
}

void TVeskSQLExecute::ExecuteSQL()
{
    if (!OnExecuteSQL)
        throw Exception(QStringLiteral("OnExecuteSQL事件没有定义"));
    OnExecuteSQL(this);
}

} // namespace vesk
