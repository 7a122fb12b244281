#include "vesk/Vesksqlmake.h"

namespace vesk {

bool TFieldData::IsChanged()
{
    Changed = ValueSet && Value != OldValue;
    return Changed;
}

void TFieldDatas::Add(const QString& name)
{
    auto entry = std::make_unique<TFieldData>();
    entry->Name = name;
    m_items.push_back(std::move(entry));
}

TFieldData* TFieldDatas::Find(const QString& name) const
{
    for (const auto& entry : m_items) {
        if (entry->Name == name)
            return entry.get();
    }
    return nullptr;
}

TSQLMake::TSQLMake() : Fields(new TFieldDatas), KeyField(new TFieldData) {}

TSQLMake::~TSQLMake()
{
    delete Fields;
    delete KeyField;
}

QString TSQLMake::Enclose(const QString& text, QChar mark)
{
    QString doubled = text;
    doubled.replace(mark, QString(2, mark));
    return QLatin1Char(' ') + mark + doubled + mark + QLatin1Char(' ');
}

QString TSQLMake::QuoteName(const QString& name)
{
    return Enclose(name, QLatin1Char('"'));
}

QString TSQLMake::QuoteValue(const QString& value)
{
    return Enclose(value, QLatin1Char('\''));
}

QString TSQLMake::AssignText(const QString& name, const QString& value)
{
    return QuoteName(name) + QLatin1Char('=') + QuoteValue(value);
}

int TSQLMake::ChangedCount()
{
    int count = 0;
    for (int i = 0; i < Fields->Count(); ++i) {
        if (Fields->Items(i)->IsChanged())
            ++count;
    }
    return count;
}

QString TSQLMake::MakeInsert(bool withKey)
{
    const int n = Fields->Count();
    if (n == 0)
        return QString();
    QString names = QStringLiteral("INSERT INTO ") + QuoteName(TableName) + QStringLiteral(" (");
    QString values = QStringLiteral(" VALUES (");
    if (withKey) {
        names += QuoteName(KeyField->Name) + QLatin1Char(',');
        values += QuoteValue(KeyField->Value) + QLatin1Char(',');
    }
    for (int i = 0; i < n; ++i) {
        const QChar end = i < n - 1 ? QLatin1Char(',') : QLatin1Char(')');
        names += QuoteName(Fields->Items(i)->Name) + end;
        values += QuoteValue(Fields->Items(i)->Value) + end;
    }
    return names + values + QLatin1Char(';');
}

QString TSQLMake::MakeSelect(const QString& where, const QString& order)
{
    const int n = Fields->Count();
    if (n == 0)
        return QString();
    QString sql = QStringLiteral("SELECT ") + QuoteName(KeyField->Name) + QLatin1Char(',');
    for (int i = 0; i < n; ++i)
        sql +=
            QuoteName(Fields->Items(i)->Name) + (i < n - 1 ? QStringLiteral(",") : QStringLiteral(" FROM "));
    sql += QuoteName(TableName);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    return sql + QLatin1Char(';');
}

QString TSQLMake::MakeUpdate(bool withKey)
{
    const int n = Fields->Count();
    const int changed = ChangedCount();
    const bool keyChanged = withKey && KeyField->IsChanged();
    if (n == 0 || (changed == 0 && !keyChanged))
        return QString();
    QString sql = QStringLiteral("UPDATE ") + QuoteName(TableName) + QStringLiteral(" SET ");
    if (keyChanged) {
        sql += AssignText(KeyField->Name, KeyField->Value);
        if (changed > 0)
            sql += QLatin1Char(',');
    }
    int written = 0;
    for (int i = 0; i < n; ++i) {
        TFieldData* entry = Fields->Items(i);
        if (!entry->Changed)
            continue;
        sql += AssignText(entry->Name, entry->Value);
        if (++written < changed)
            sql += QLatin1Char(',');
    }
    return sql + QStringLiteral(" WHERE ") + AssignText(KeyField->Name, KeyField->OldValue) +
           QLatin1Char(';');
}

QString TSQLMake::MakeDelete()
{
    return QStringLiteral("DELETE FROM ") + QuoteName(TableName) + QStringLiteral(" WHERE ") +
           AssignText(KeyField->Name, KeyField->OldValue) + QLatin1Char(';');
}

} // namespace vesk
