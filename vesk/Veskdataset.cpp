#include "vesk/Veskdataset.h"
#include "vesk/Veskdberror.h"
#include "vesk/Veskdiagnostics.h"

#include "vesk/Veskbase.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimer>
#include <charconv>
#include <limits>
#include <utility>

namespace vesk {

namespace {
DatabaseErrorRaiser& databaseErrorRaiser()
{
    static DatabaseErrorRaiser raiser;
    return raiser;
}
} // namespace

DatabaseErrorRaiser SetDatabaseErrorRaiser(DatabaseErrorRaiser raiser)
{
    return std::exchange(databaseErrorRaiser(), std::move(raiser));
}

namespace {
ConnectionReopened& connectionReopened()
{
    static ConnectionReopened hook;
    return hook;
}
} // namespace

ConnectionReopened SetConnectionReopened(ConnectionReopened hook)
{
    return std::exchange(connectionReopened(), std::move(hook));
}

QSqlDatabase Database(const QString& connection)
{
    const QString name = connection.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : connection;
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isValid() && !db.isOpen()) {
        if (!db.open())
            // Its next statement fails without a word of why: the log keeps the reason.
            qCWarning(lcVesk).noquote()
                << "connection" << name << "could not be opened again:" << db.lastError().text();
        else if (connectionReopened())
            connectionReopened()(name);
    }
    return db;
}

bool ExecBound(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (values.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

void RaiseDatabaseError(const QString& connection, const QSqlError& error, const QString& sentence)
{
    if (const DatabaseErrorRaiser& raiser = databaseErrorRaiser())
        raiser(connection, error);
    throw Exception(DatabaseErrorText(sentence, error));
}

namespace {

const QString readFailed = QStringLiteral("从数据库读取数据时出错。");

// Firebird's type code of CHAR(n) (the low bit only marks a nullable column).
constexpr int firebirdChar = 452;

struct Column
{
    FieldKind kind = FieldKind::Text;
    int scale = 0;
    bool padded = false; // CHAR(n): the driver hands over the blanks that fill its bytes
};

Column describe(const QSqlField& field, bool firebird)
{
    Column c;
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        c.kind = field.precision() > 0 ? FieldKind::Decimal : FieldKind::Integer;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        c.kind = FieldKind::Decimal;
        break;
    case QMetaType::QDate:
        c.kind = FieldKind::Date;
        break;
    case QMetaType::QDateTime:
        c.kind = FieldKind::DateTime;
        break;
    default:
        c.kind = FieldKind::Text;
        c.padded = firebird && (field.typeID() & ~1) == firebirdChar;
        break;
    }
    c.scale = std::max(0, field.precision());
    return c;
}

// The driver hands NUMERIC(p,s) over as a double; written at the column's scale it
// is exact for every amount a business has (about 13 digits before the point).
// Without a scale (DOUBLE PRECISION) six places hide the binary noise.
void appendDecimal(QByteArray& text, const QVariant& value, int scale)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok) {
        text += value.toString().toUtf8();
        return;
    }
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed, scale > 0 ? scale : 6);
    if (error != std::errc()) {
        text += QByteArray::number(d, 'f', scale > 0 ? scale : 6);
        return;
    }
    QByteArrayView written(buffer, end - buffer);
    if (scale <= 0) {
        while (written.endsWith('0'))
            written.chop(1);
        if (written.endsWith('.'))
            written.chop(1);
    }
    // "-0.00" and the like read as zero.
    if (written.startsWith('-')) {
        bool zero = true;
        for (qsizetype i = 1; i < written.size() && zero; ++i)
            zero = written[i] == '0' || written[i] == '.';
        if (zero)
            written = written.sliced(1);
    }
    text += written;
}

void appendNumber(QByteArray& text, qlonglong value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr - buffer);
}

// yyyy-MM-dd for the years a date text has (1 to 9999).
void appendDate(QByteArray& text, const QDate& date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (!date.isValid() || y < 1 || y > 9999) {
        text += date.toString(Qt::ISODate).toLatin1();
        return;
    }
    const char digits[10] = {char('0' + y / 1000),
                             char('0' + y / 100 % 10),
                             char('0' + y / 10 % 10),
                             char('0' + y % 10),
                             '-',
                             char('0' + m / 10),
                             char('0' + m % 10),
                             '-',
                             char('0' + d / 10),
                             char('0' + d % 10)};
    text.append(digits, 10);
}

// What Qt 6.4's driver makes of a column heading: the UTF-8 bytes read as Latin-1,
// then simplified(), which turns the bytes 0x85 and 0xA0 into blanks.
QString driverHeading(const QString& name)
{
    return QString::fromLatin1(name.toUtf8()).simplified();
}

// The quoted identifiers of a statement, skipping text literals.
QStringList quotedNames(const QString& sql)
{
    QStringList names;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar mark = sql[i];
        if (mark != QLatin1Char('"') && mark != QLatin1Char('\''))
            continue;
        QString token;
        qsizetype j = i + 1;
        for (; j < sql.size(); ++j) {
            if (sql[j] == mark) {
                if (j + 1 < sql.size() && sql[j + 1] == mark) {
                    token += mark;
                    ++j;
                    continue;
                }
                break;
            }
            token += sql[j];
        }
        if (mark == QLatin1Char('"'))
            names << token;
        i = j;
    }
    return names;
}

// The real column name behind the driver's heading: a declared column or one named
// in the statement whose mangled form matches; otherwise the heading re-read as
// UTF-8 when that is what it is.
QString columnName(const QString& heading, const QStringList& candidates)
{
    for (const QString& name : candidates) {
        if (name == heading)
            return name;
    }
    for (const QString& name : candidates) {
        if (driverHeading(name) == heading)
            return name;
    }
    for (QChar c : heading) {
        if (c.unicode() > 0xff)
            return heading; // a driver that decodes properly
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(heading.toLatin1());
    return decoder.hasError() ? heading : decoded;
}

void appendUtf8(QByteArray& text, QStringView value, QStringEncoder& encoder)
{
    const qsizetype start = text.size();
    text.resize(start + encoder.requiredSpace(value.size()));
    char* end = encoder.appendToBuffer(text.data() + start, value);
    text.resize(end - text.constData());
}

void appendCell(QByteArray& text, const QVariant& value, const Column& column, QStringEncoder& encoder)
{
    if (value.isNull())
        return;
    switch (column.kind) {
    case FieldKind::Date:
        appendDate(text, value.toDate());
        return;
    case FieldKind::DateTime:
        text += value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        return;
    case FieldKind::Integer:
        appendNumber(text, value.toLongLong());
        return;
    case FieldKind::Decimal:
        appendDecimal(text, value, column.scale);
        return;
    case FieldKind::Text:
        break;
    }
    if (value.metaType().id() == QMetaType::QString) {
        QStringView s = *static_cast<const QString*>(value.constData());
        if (column.padded) {
            while (!s.isEmpty() && s.back() == QLatin1Char(' '))
                s.chop(1);
        }
        appendUtf8(text, s, encoder);
    } else {
        text += value.toString().toUtf8();
    }
}

// The ? of a statement outside its quoted names and text literals.
int placeholders(const QString& sql)
{
    int count = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar(); // a doubled quote closes and opens again: same count
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            ++count;
        }
    }
    return count;
}

struct Derived
{
    int source;
    std::function<QByteArray(QByteArrayView)> make;
    // Rows in a row mostly share their source (the same account): made once for them.
    QByteArray lastSource, lastMade;
    bool made = false;
};

// The derived columns whose source the answer has; their names go after names.
std::vector<Derived> resolve(const QList<TDerivedColumn>& derived, QStringList& names)
{
    std::vector<Derived> resolved;
    const QStringList own = names;
    for (const TDerivedColumn& column : derived) {
        const qsizetype source = own.indexOf(column.source);
        if (source < 0 || own.contains(column.name))
            continue;
        resolved.push_back({static_cast<int>(source), column.make, {}, {}, false});
        names << column.name;
    }
    return resolved;
}

// The cells of a row's derived columns, after its own count cells from rowStart.
void appendDerived(QByteArray& text, std::vector<quint32>& offsets, size_t rowStart,
                   std::vector<Derived>& derived)
{
    for (Derived& d : derived) {
        const size_t cell = rowStart + static_cast<size_t>(d.source);
        const QByteArrayView source(text.constData() + offsets[cell], offsets[cell + 1] - offsets[cell]);
        if (!d.made || source != QByteArrayView(d.lastSource)) {
            d.lastSource = source.toByteArray();
            d.lastMade = d.make(source);
            d.made = true;
        }
        text += d.lastMade;
        offsets.push_back(static_cast<quint32>(text.size()));
    }
}

} // namespace

TVeskStatement TVeskDataSet::Statement() const
{
    return {m_connection, m_rewrite ? m_rewrite(m_sql) : m_sql, m_values, m_fieldDefs, m_derived};
}

struct TVeskDataSet::Fill
{
    std::unique_ptr<QSqlQuery> query;
    std::vector<Column> columns;
    std::vector<Derived> derived;
    QStringEncoder encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QTimer* timer = nullptr;
};

TVeskDataSet::TVeskDataSet(QObject* parent) : QObject(parent), m_offsets{0} {}

TVeskDataSet::~TVeskDataSet()
{
    emit destroying();
}

void TVeskDataSet::Open()
{
    openQuery(m_openInSlices ? 256 : -1);
}

void TVeskDataSet::OpenInSlices(int firstRows)
{
    openQuery(std::max(1, firstRows));
}

void TVeskDataSet::openQuery(int firstRows)
{
    Close();
    if (m_sql.trimmed().isEmpty())
        throw Exception(QStringLiteral("数据集没有查询语句"));
    const QSqlDatabase db = Database(m_connection);
    const QString sql = m_rewrite ? m_rewrite(m_sql) : m_sql;
    auto fill = std::make_unique<Fill>();
    fill->query = std::make_unique<QSqlQuery>(db);
    QSqlQuery& query = *fill->query;
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (m_rewrite && !m_values.isEmpty() && placeholders(sql) != placeholders(m_sql))
        throw Exception(QStringLiteral("数据集的查询语句带有参数，不能改写"));
    if (!ExecBound(query, sql, m_values))
        RaiseDatabaseError(m_connection, query.lastError(), readFailed);
    const bool firebird = db.driverName() == QLatin1String("QIBASE");
    const QStringList candidates = m_fieldDefs + quotedNames(sql);
    const QSqlRecord record = query.record();
    QStringList names;
    std::vector<FieldKind> kinds;
    for (int i = 0; i < record.count(); ++i) {
        names << columnName(record.fieldName(i), candidates);
        fill->columns.push_back(describe(record.field(i), firebird));
        kinds.push_back(fill->columns.back().kind);
    }
    fill->derived = resolve(m_derived, names);
    kinds.resize(static_cast<size_t>(names.size()), FieldKind::Text);
    m_fill = std::move(fill);
    bool more = false;
    try {
        more = fetch(firstRows, 0);
    } catch (...) {
        m_fill.reset();
        m_text = QByteArray();
        m_offsets.assign(1, 0);
        m_fetched = 0;
        throw;
    }
    if (!more)
        m_fill.reset(); // the whole answer is read: its transaction ends here
    emit aboutToChange();
    m_fieldNames = std::move(names);
    m_kinds = std::move(kinds);
    if (!more) {
        m_text.squeeze();
        m_offsets.shrink_to_fit();
    }
    m_rows = m_fetched;
    m_active = true;
    m_current = m_rows > 0 ? 0 : -1;
    m_eof = m_rows == 0;
    emit changed();
    emit currentRowChanged(m_current);
    if (!more) {
        if (firstRows >= 0)
            emit filled();
        return;
    }
    m_fill->timer = new QTimer(this);
    connect(m_fill->timer, &QTimer::timeout, this, &TVeskDataSet::fetchSlice);
    m_fill->timer->start(0);
}

bool TVeskDataSet::fetch(int rows, qint64 budgetNs)
{
    QSqlQuery& query = *m_fill->query;
    const std::vector<Column>& columns = m_fill->columns;
    const int count = static_cast<int>(columns.size());
    QElapsedTimer clock;
    clock.start();
    for (int read = 0; rows < 0 || read < rows; ++read) {
        if (budgetNs > 0 && (read & 63) == 63 && clock.nsecsElapsed() > budgetNs)
            return true;
        if (!query.next()) {
            if (query.lastError().isValid())
                RaiseDatabaseError(m_connection, query.lastError(), readFailed);
            return false;
        }
        const size_t rowStart = m_offsets.size() - 1;
        for (int c = 0; c < count; ++c) {
            appendCell(m_text, query.value(c), columns[c], m_fill->encoder);
            m_offsets.push_back(static_cast<quint32>(m_text.size()));
        }
        appendDerived(m_text, m_offsets, rowStart, m_fill->derived);
        if (static_cast<quint64>(m_text.size()) > std::numeric_limits<quint32>::max())
            throw Exception(QStringLiteral("数据集过大"));
        ++m_fetched;
    }
    return true;
}

void TVeskDataSet::appendFetched()
{
    if (m_fetched <= m_rows)
        return;
    const int first = m_rows;
    emit rowsAboutToBeAppended(first, m_fetched - 1);
    m_rows = m_fetched;
    emit rowsAppended(first, m_rows - 1);
}

void TVeskDataSet::endFill()
{
    if (!m_fill)
        return;
    // The timer may be the one whose timeout runs this: it goes later.
    if (m_fill->timer) {
        m_fill->timer->stop();
        m_fill->timer->deleteLater();
    }
    m_fill.reset();
    m_text.squeeze();
    m_offsets.shrink_to_fit();
}

void TVeskDataSet::fetchSlice()
{
    if (!m_fill)
        return;
    // A slice short enough that input and painting go on between slices.
    constexpr qint64 sliceBudgetNs = 30'000'000;
    bool more = false;
    try {
        more = fetch(-1, sliceBudgetNs);
    } catch (const Exception& e) {
        appendFetched();
        endFill();
        emit fillFailed(e.Message());
        return;
    }
    appendFetched();
    if (!more) {
        endFill();
        emit filled();
    }
}

void TVeskDataSet::FinishFill()
{
    if (!m_fill)
        return;
    try {
        fetch(-1, 0);
    } catch (...) {
        appendFetched();
        endFill();
        throw;
    }
    appendFetched();
    endFill();
    emit filled();
}

void TVeskDataSet::Close()
{
    endFill();
    m_fetched = 0;
    if (!m_active) {
        m_text = QByteArray();
        m_offsets.assign(1, 0);
        return;
    }
    emit aboutToChange();
    m_active = false;
    m_rows = 0;
    m_current = -1;
    m_eof = true;
    m_fieldNames.clear();
    m_kinds.clear();
    m_text = QByteArray();
    m_offsets.assign(1, 0);
    m_offsets.shrink_to_fit();
    emit changed();
    emit currentRowChanged(-1);
}

void TVeskDataSet::setCurrent(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

void TVeskDataSet::SetRecNo(int recNo)
{
    if (m_rows == 0)
        return;
    setCurrent(std::clamp(recNo, 1, m_rows) - 1);
    m_eof = false;
}

void TVeskDataSet::First()
{
    m_eof = m_rows == 0;
    if (m_rows > 0)
        setCurrent(0);
}

void TVeskDataSet::Next()
{
    if (m_rows == 0 || m_current + 1 >= m_rows) {
        m_eof = true;
        return;
    }
    setCurrent(m_current + 1);
}

QString TVeskDataSet::FieldText(const QString& name) const
{
    const int column = FieldIndex(name);
    if (column >= 0 && m_current >= 0)
        return Text(m_current, column);
    if (column >= 0 || (!m_active && m_fieldDefs.contains(name)))
        return QString();
    throw Exception(QStringLiteral("数据集中没有字段 \"%1\"").arg(name));
}

QByteArray TVeskDataSet::Utf8(int row, int column) const
{
    const size_t cell = static_cast<size_t>(row) * m_fieldNames.size() + column;
    return QByteArray(m_text.constData() + m_offsets[cell], m_offsets[cell + 1] - m_offsets[cell]);
}

QByteArrayView TVeskDataSet::Utf8View(int row, int column) const
{
    const size_t cell = static_cast<size_t>(row) * m_fieldNames.size() + column;
    return QByteArrayView(m_text.constData() + m_offsets[cell], m_offsets[cell + 1] - m_offsets[cell]);
}

QString TVeskDataSet::Text(int row, int column) const
{
    const size_t cell = static_cast<size_t>(row) * m_fieldNames.size() + column;
    return QString::fromUtf8(m_text.constData() + m_offsets[cell], m_offsets[cell + 1] - m_offsets[cell]);
}

qsizetype TVeskDataSet::HeldBytes() const
{
    return m_text.capacity() + static_cast<qsizetype>(m_offsets.capacity() * sizeof(quint32));
}

struct TVeskRowStream::Reader
{
    std::unique_ptr<QSqlQuery> query;
    std::vector<Column> columns;
    std::vector<Derived> derived;
    QStringEncoder encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

TVeskRowStream::TVeskRowStream(const QString& connection, const QString& sql, const QStringList& fieldDefs)
    : TVeskRowStream(TVeskStatement{connection, sql, {}, fieldDefs, {}})
{
}

TVeskRowStream::TVeskRowStream(const TVeskStatement& statement)
    : m_connection(statement.connection), m_reader(std::make_unique<Reader>())
{
    const QString& connection = statement.connection;
    const QString& sql = statement.sql;
    const QStringList& fieldDefs = statement.fieldDefs;
    const QSqlDatabase db = Database(connection);
    m_reader->query = std::make_unique<QSqlQuery>(db);
    QSqlQuery& query = *m_reader->query;
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!ExecBound(query, sql, statement.values)) {
        const QSqlError error = query.lastError();
        m_reader.reset();
        RaiseDatabaseError(connection, error, readFailed);
    }
    const bool firebird = db.driverName() == QLatin1String("QIBASE");
    const QStringList candidates = fieldDefs + quotedNames(sql);
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        m_fieldNames << columnName(record.fieldName(i), candidates);
        m_reader->columns.push_back(describe(record.field(i), firebird));
        m_kinds.push_back(m_reader->columns.back().kind);
    }
    m_reader->derived = resolve(statement.derived, m_fieldNames);
    m_kinds.resize(static_cast<size_t>(m_fieldNames.size()), FieldKind::Text);
    m_offsets.assign(1, 0);
}

TVeskRowStream::~TVeskRowStream() = default;

bool TVeskRowStream::Next()
{
    m_text.clear();
    m_offsets.assign(1, 0);
    if (!m_reader)
        return false;
    QSqlQuery& query = *m_reader->query;
    if (!query.next()) {
        const QSqlError error = query.lastError();
        Close();
        if (error.isValid())
            RaiseDatabaseError(m_connection, error, readFailed);
        return false;
    }
    const int count = int(m_reader->columns.size());
    for (int c = 0; c < count; ++c) {
        appendCell(m_text, query.value(c), m_reader->columns[size_t(c)], m_reader->encoder);
        m_offsets.push_back(quint32(m_text.size()));
    }
    appendDerived(m_text, m_offsets, 0, m_reader->derived);
    return true;
}

QByteArrayView TVeskRowStream::Utf8View(int column) const
{
    if (column < 0 || size_t(column) + 1 >= m_offsets.size())
        return {};
    return QByteArrayView(m_text.constData() + m_offsets[size_t(column)],
                          m_offsets[size_t(column) + 1] - m_offsets[size_t(column)]);
}

void TVeskRowStream::Close()
{
    m_reader.reset();
}

} // namespace vesk
