// The row set: a SELECT's rows fetched at once and held as text, with a current row.
// The query is released right after the fetch, so no transaction stays open
// between user actions.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QSqlError;

namespace vesk {

// Raises a failed statement's error for the connection it ran on. The default raises
// vesk::Exception with the database's message; the main data module installs one that
// tells a lost server connection apart. Answers the one it replaces.
using DatabaseErrorRaiser = std::function<void(const QString& connection, const QSqlError& error)>;
DatabaseErrorRaiser SetDatabaseErrorRaiser(DatabaseErrorRaiser raiser);
// Otherwise the driver's text follows sentence.
[[noreturn]] void RaiseDatabaseError(const QString& connection, const QSqlError& error,
                                     const QString& sentence);

enum class FieldKind { Text, Integer, Decimal, Date, DateTime };

class TVeskDataSet : public QObject
{
    Q_OBJECT

public:
    explicit TVeskDataSet(QObject* parent = nullptr);

    // The Qt SQL connection the SELECT runs on; the default connection when empty.
    void SetConnectionName(const QString& name) { m_connection = name; }
    QString ConnectionName() const { return m_connection; }

    void SetSelectSQL(const QString& sql) { m_sql = sql; }
    QString SelectSQL() const { return m_sql; }

    // The columns the owner declares for this set. They are known while the set is
    // closed (reading one then gives ""), and they are the names the driver's
    // column headings are matched against.
    void SetFieldDefs(const QStringList& names) { m_fieldDefs = names; }
    const QStringList& FieldDefs() const { return m_fieldDefs; }

    // Runs the SELECT and fetches every row. Raises vesk::Exception with the
    // database's message; the set is then closed.
    void Open();
    void Close();
    bool Active() const { return m_active; }

    int RecordCount() const { return m_rows; }
    bool IsEmpty() const { return m_rows == 0; }

    // 1-based number of the current row; 0 when there is none. Setting it clamps to
    // the rows there are.
    int RecNo() const { return m_current + 1; }
    void SetRecNo(int recNo);
    void First();
    void Next();
    bool Eof() const { return m_eof; }

    int FieldCount() const { return static_cast<int>(m_fieldNames.size()); }
    const QStringList& FieldNames() const { return m_fieldNames; }
    int FieldIndex(const QString& name) const { return m_fieldNames.indexOf(name); }
    FieldKind Kind(int column) const { return m_kinds[column]; }

    // The current row's column as text: dates yyyy-MM-dd, numbers as plain decimals,
    // NULL as "". With no current row (closed or empty set) a known column reads as
    // "", like an empty record. An unknown name raises vesk::Exception naming it.
    QString FieldText(const QString& name) const;

    // Any cell, 0-based, without checks beyond bounds.
    QString Text(int row, int column) const;
    QByteArray Utf8(int row, int column) const;

    // Bytes held for the rows (text and cell index), for measuring.
    qsizetype HeldBytes() const;

signals:
    void aboutToChange();
    void changed();
    void currentRowChanged(int row);

private:
    void setCurrent(int row);

    QString m_connection;
    QString m_sql;
    QStringList m_fieldDefs;
    bool m_active = false;
    bool m_eof = true;
    int m_rows = 0;
    int m_current = -1;
    QStringList m_fieldNames;
    std::vector<FieldKind> m_kinds;
    QByteArray m_text;              // every cell's UTF-8 text, one after the other
    std::vector<quint32> m_offsets; // start of cell i at [i], its end at [i + 1]
};

} // namespace vesk
