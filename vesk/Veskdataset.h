// The row set: a SELECT's rows fetched at once and held as text, with a current row.
// The query is released right after the fetch, so no transaction stays open
// between user actions. A list may instead fill in slices: the first screenful at
// once, the rest from the event loop; the query is released when the fill ends.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QSqlError;
class QSqlQuery;
class QTimer;

namespace vesk {

// Raises a failed statement's error for the connection it ran on. The default raises
// vesk::Exception with the database's message; the main data module installs one that
// tells a lost server connection apart. Answers the one it replaces.
using DatabaseErrorRaiser = std::function<void(const QString& connection, const QSqlError& error)>;
DatabaseErrorRaiser SetDatabaseErrorRaiser(DatabaseErrorRaiser raiser);
// Otherwise the driver's text follows sentence.
[[noreturn]] void RaiseDatabaseError(const QString& connection, const QSqlError& error,
                                     const QString& sentence);

// The connection by name (the default one when empty), opened when it is closed: the
// one way this program opens a connection again after a lost server. The hook then
// runs, whichever call reopened it (the main data module's names the logged-in user).
using ConnectionReopened = std::function<void(const QString& connection)>;
ConnectionReopened SetConnectionReopened(ConnectionReopened hook);
QSqlDatabase Database(const QString& connection);

enum class FieldKind { Text, Integer, Decimal, Date, DateTime };

// A text column a set adds after its statement's own, made on this side from one of
// them: for what the owner already holds (an account's name by its number), which the
// database then need not send with every row. Absent when its source is not selected.
struct TDerivedColumn
{
    QString name;
    QString source;
    std::function<QByteArray(QByteArrayView source)> make;
};

// A statement and the values of its ? in order.
struct TBoundSql
{
    QString sql;
    QVariantList values;
};

// Runs sql on query with values bound to its ? in order (none: as it is); false, with
// the query's lastError(), when it fails.
bool ExecBound(QSqlQuery& query, const QString& sql, const QVariantList& values);

// What a set runs, for reading the same rows again elsewhere.
struct TVeskStatement
{
    QString connection;
    QString sql; // the rewrite applied
    QVariantList values;
    QStringList fieldDefs;
    QList<TDerivedColumn> derived;
};

class TVeskDataSet : public QObject
{
    Q_OBJECT

public:
    explicit TVeskDataSet(QObject* parent = nullptr);
    ~TVeskDataSet() override;

    // The Qt SQL connection the SELECT runs on; the default connection when empty.
    void SetConnectionName(const QString& name) { m_connection = name; }
    QString ConnectionName() const { return m_connection; }

    // values are bound to the statement's ? in order; a statement rewrite must keep
    // them, as many ? as the statement had.
    void SetSelectSQL(const QString& sql, QVariantList values = {})
    {
        m_sql = sql;
        m_values = std::move(values);
    }
    void SetSelectSQL(const TBoundSql& bound) { SetSelectSQL(bound.sql, bound.values); }
    QString SelectSQL() const { return m_sql; }
    const QVariantList& BindValues() const { return m_values; }
    // While set, Open() runs what it makes of SelectSQL() instead: for an owner that
    // wants the database to condense the rows a data module asks for.
    void SetStatementRewrite(std::function<QString(const QString&)> rewrite)
    {
        m_rewrite = std::move(rewrite);
    }
    const std::function<QString(const QString&)>& StatementRewrite() const { return m_rewrite; }
    void SetDerivedColumns(QList<TDerivedColumn> columns) { m_derived = std::move(columns); }
    const QList<TDerivedColumn>& DerivedColumns() const { return m_derived; }
    TVeskStatement Statement() const;

    // The columns the owner declares for this set. They are known while the set is
    // closed (reading one then gives ""), and they are the names the driver's
    // column headings are matched against.
    void SetFieldDefs(const QStringList& names) { m_fieldDefs = names; }
    const QStringList& FieldDefs() const { return m_fieldDefs; }

    // Runs the SELECT and fetches every row. Raises vesk::Exception with the
    // database's message; the set is then closed.
    void Open();
    // Runs the SELECT and fetches the first rows; the rest come in slices from the
    // event loop (rowsAboutToBeAppended, rowsAppended), then filled(). Open(),
    // Close() and another OpenInSlices() cancel a running fill. An error while
    // filling keeps the rows read so far and is reported by fillFailed().
    void OpenInSlices(int firstRows = 256);
    // While true, Open() works as OpenInSlices(): for the owner's own queries that
    // reach the set through a data module.
    void SetOpenInSlices(bool sliced) { m_openInSlices = sliced; }
    bool OpensInSlices() const { return m_openInSlices; }
    bool Filling() const { return m_fill != nullptr; }
    // Fetches what is left of a running fill now, for what needs every row.
    void FinishFill();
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
    // The same bytes without a copy; valid until the set changes or grows.
    QByteArrayView Utf8View(int row, int column) const;

    // Bytes held for the rows (text and cell index), for measuring.
    qsizetype HeldBytes() const;

signals:
    void aboutToChange();
    void changed();
    void currentRowChanged(int row);
    // 0-based, both inclusive: the rows a slice adds at the end.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    // The fill is complete: every row is held and the query is released.
    void filled();
    void fillFailed(const QString& message);
    // The set goes: the last moment its rows can be read.
    void destroying();

private:
    struct Fill;
    void setCurrent(int row);
    void openQuery(int firstRows);
    // Reads up to rows rows (all with rows < 0) into the buffers; false at the end.
    bool fetch(int rows, qint64 budgetNs);
    void fetchSlice();
    void appendFetched();
    void endFill();

    QString m_connection;
    QString m_sql;
    QVariantList m_values;
    std::function<QString(const QString&)> m_rewrite;
    QList<TDerivedColumn> m_derived;
    QStringList m_fieldDefs;
    bool m_active = false;
    bool m_eof = true;
    int m_rows = 0;
    int m_current = -1;
    QStringList m_fieldNames;
    std::vector<FieldKind> m_kinds;
    QByteArray m_text;              // every cell's UTF-8 text, one after the other
    std::vector<quint32> m_offsets; // start of cell i at [i], its end at [i + 1]
    int m_fetched = 0;              // rows in the buffers, m_rows of them announced
    bool m_openInSlices = false;
    std::unique_ptr<Fill> m_fill;
};

// A SELECT read forward one row at a time, each cell as the row set would hold it,
// for what writes rows out as it reads them. Its transaction ends with Close() or
// the stream's end.
class TVeskRowStream
{
public:
    // Runs the statement; raises vesk::Exception with the database's message.
    TVeskRowStream(const QString& connection, const QString& sql, const QStringList& fieldDefs = {});
    explicit TVeskRowStream(const TVeskStatement& statement);
    ~TVeskRowStream();
    TVeskRowStream(const TVeskRowStream&) = delete;
    TVeskRowStream& operator=(const TVeskRowStream&) = delete;

    const QStringList& FieldNames() const { return m_fieldNames; }
    int FieldIndex(const QString& name) const { return m_fieldNames.indexOf(name); }
    FieldKind Kind(int column) const { return m_kinds[size_t(column)]; }
    // Reads the next row; false at the end, when the query is released.
    bool Next();
    // The current row's cell; valid until Next().
    QByteArrayView Utf8View(int column) const;
    void Close();

private:
    struct Reader;
    QString m_connection;
    QStringList m_fieldNames;
    std::vector<FieldKind> m_kinds;
    QByteArray m_text;
    std::vector<quint32> m_offsets;
    std::unique_ptr<Reader> m_reader;
};

// Open() fills in slices while the guard lives.
class TSlicedOpen
{
public:
    explicit TSlicedOpen(TVeskDataSet* dataSet) : m_dataSet(dataSet), m_was(dataSet->OpensInSlices())
    {
        m_dataSet->SetOpenInSlices(true);
    }
    ~TSlicedOpen() { m_dataSet->SetOpenInSlices(m_was); }
    TSlicedOpen(const TSlicedOpen&) = delete;
    TSlicedOpen& operator=(const TSlicedOpen&) = delete;

private:
    TVeskDataSet* m_dataSet;
    bool m_was;
};

} // namespace vesk
