#include "vesk/Veskdataset.h"

#include "vesk/Veskbase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vesk {
namespace {

FieldKind kindOf(const QSqlField& field)
{
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return field.precision() > 0 ? FieldKind::Decimal : FieldKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldKind::Decimal;
    case QMetaType::QDate:
        return FieldKind::Date;
    case QMetaType::QDateTime:
        return FieldKind::DateTime;
    default:
        return FieldKind::Text;
    }
}

// The driver hands NUMERIC(p,s) over as a double; written at the column's scale it
// is exact for every amount a business has (about 13 digits before the point).
QByteArray decimalText(const QVariant& value, int scale)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return value.toString().toUtf8();
    if (scale > 0)
        return QByteArray::number(d, 'f', scale);
    QByteArray text = QByteArray::number(d, 'f', 6);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text == "-0" ? QByteArray("0") : text;
}

// Qt 6.4's driver decodes column names as Latin-1; the database sends UTF-8.
QString columnName(const QString& driverName)
{
    return QString::fromUtf8(driverName.toLatin1());
}

QByteArray cellText(const QVariant& value, FieldKind kind, int scale)
{
    if (value.isNull())
        return QByteArray();
    switch (kind) {
    case FieldKind::Date:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case FieldKind::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    case FieldKind::Integer:
        return QByteArray::number(value.toLongLong());
    case FieldKind::Decimal:
        return decimalText(value, scale);
    case FieldKind::Text:
        break;
    }
    return value.toString().toUtf8();
}

} // namespace

TVeskDataSet::TVeskDataSet(QObject* parent) : QObject(parent), m_offsets{0} {}

void TVeskDataSet::Open()
{
    Close();
    const QSqlDatabase db =
        m_connection.isEmpty() ? QSqlDatabase::database() : QSqlDatabase::database(m_connection);
    QStringList names;
    std::vector<FieldKind> kinds;
    std::vector<int> scales;
    QByteArray text;
    std::vector<quint32> offsets{0};
    int rows = 0;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!query.exec(m_sql))
            throw Exception(query.lastError().text());
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i) {
            names << columnName(record.fieldName(i));
            kinds.push_back(kindOf(record.field(i)));
            scales.push_back(std::max(0, record.field(i).precision()));
        }
        const int columns = record.count();
        while (query.next()) {
            for (int c = 0; c < columns; ++c) {
                text += cellText(query.value(c), kinds[c], scales[c]);
                offsets.push_back(static_cast<quint32>(text.size()));
            }
            ++rows;
        }
        if (query.lastError().isValid())
            throw Exception(query.lastError().text());
    }
    emit aboutToChange();
    m_fieldNames = std::move(names);
    m_kinds = std::move(kinds);
    text.squeeze();
    m_text = std::move(text);
    offsets.shrink_to_fit();
    m_offsets = std::move(offsets);
    m_rows = rows;
    m_active = true;
    m_current = rows > 0 ? 0 : -1;
    m_eof = rows == 0;
    emit changed();
    emit currentRowChanged(m_current);
}

void TVeskDataSet::Close()
{
    if (!m_active)
        return;
    emit aboutToChange();
    m_active = false;
    m_rows = 0;
    m_current = -1;
    m_eof = true;
    m_fieldNames.clear();
    m_kinds.clear();
    m_text.clear();
    m_offsets.assign(1, 0);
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
    if (column < 0)
        throw Exception(QStringLiteral("数据集中没有字段 \"%1\"").arg(name));
    if (m_current < 0)
        throw Exception(QStringLiteral("数据集没有当前记录"));
    return Text(m_current, column);
}

QByteArray TVeskDataSet::Utf8(int row, int column) const
{
    const size_t cell = static_cast<size_t>(row) * m_fieldNames.size() + column;
    return QByteArray::fromRawData(m_text.constData() + m_offsets[cell], m_offsets[cell + 1] - m_offsets[cell]);
}

QString TVeskDataSet::Text(int row, int column) const
{
    const size_t cell = static_cast<size_t>(row) * m_fieldNames.size() + column;
    return QString::fromUtf8(m_text.constData() + m_offsets[cell], m_offsets[cell + 1] - m_offsets[cell]);
}

} // namespace vesk
