// Statement texts for the record tables. Every value is a quoted text literal that
// the database converts; this is the only place such texts are assembled.
#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace vesk {

class TFieldData
{
public:
    bool Changed = false;
    bool ValueSet = false;
    QString Name;
    QString Value;
    QString OldValue;

    bool IsChanged();
};

class TFieldDatas
{
public:
    void Add(const QString& name);
    int Count() const { return static_cast<int>(m_items.size()); }
    TFieldData* Items(int index) const { return m_items[index].get(); }
    TFieldData* Find(const QString& name) const;

private:
    std::vector<std::unique_ptr<TFieldData>> m_items;
};

class TSQLMake
{
public:
    TSQLMake();
    virtual ~TSQLMake();
    TSQLMake(const TSQLMake&) = delete;
    TSQLMake& operator=(const TSQLMake&) = delete;

    QString TableName;
    TFieldDatas* Fields;
    TFieldData* KeyField;

    static QString Enclose(const QString& text, QChar mark);
    static QString QuoteName(const QString& name);
    static QString QuoteValue(const QString& value);
    static QString AssignText(const QString& name, const QString& value);

    int ChangedCount();
    QString MakeInsert(bool withKey);
    QString MakeSelect(const QString& where, const QString& order);
    QString MakeUpdate(bool withKey);
    QString MakeDelete();
};

} // namespace vesk
