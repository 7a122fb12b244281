#include "vesk/Veskinput.h"

#include "vesk/Veskbase.h"
#include "vesk/Veskgbk.h"
#include "vesk/Vesksqlmake.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// Only ASCII blanks and digits: \s and \d would also take full-width ones, which
// the database does not read as numbers.
const QRegularExpression& decimalPattern()
{
    static const QRegularExpression re(QStringLiteral("^ *([+-]?)([0-9]*)(?:\\.([0-9]*))? *$"));
    return re;
}

const QRegularExpression& integerPattern()
{
    static const QRegularExpression re(QStringLiteral("^ *([+-]?[0-9]+) *$"));
    return re;
}

const QRegularExpression& dateTimePattern()
{
    static const QRegularExpression re(
        QStringLiteral("^ *([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})"
                       "(?:[ T]([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:\\.([0-9]{1,3}))?)?)? *$"));
    return re;
}

QDate dateOf(const QRegularExpressionMatch& m)
{
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return DateText(date).isEmpty() ? QDate() : date;
}

// Read from the text, as the database rounds it to two decimals: a double of
// "9999999999999.995" lies below the limit, the stored value does not.
bool belowDecimalLimit(const QString& text)
{
    const QRegularExpressionMatch m = decimalPattern().match(text);
    QString whole = m.captured(2);
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    const int digits = 13; // of DecimalLimit
    if (whole.size() != digits)
        return whole.size() < digits;
    const QString fraction = m.captured(3);
    const bool roundsUp =
        fraction.size() >= 3 && fraction.startsWith(QLatin1String("99")) && fraction[2] >= u'5';
    return !(whole == QString(digits, QLatin1Char('9')) && roundsUp);
}

[[noreturn]] void fail(const QString& caption, const QString& text)
{
    throw vesk::Exception(caption + text);
}

} // namespace

std::optional<double> ReadDecimal(const QString& text)
{
    const QRegularExpressionMatch m = decimalPattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt; // "", ".", "-"
    const QString plain = m.captured(1) + (whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.') +
                          (fraction.isEmpty() ? QStringLiteral("0") : fraction);
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> ReadInt64(const QString& text)
{
    const QRegularExpressionMatch m = integerPattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = m.captured(1).toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<int> ReadInteger(const QString& text)
{
    const std::optional<qint64> value = ReadInt64(text);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

QString DecimalText(double value, int decimals)
{
    QString text = QLocale::c().toString(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && QLocale::c().toDouble(text) == 0.0)
        text.remove(0, 1);
    return text;
}

QString DateText(const QDate& date)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return QString();
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate ReadDate(const QString& text)
{
    const QRegularExpressionMatch m = dateTimePattern().match(text);
    if (!m.hasMatch() || m.hasCaptured(4))
        return QDate();
    return dateOf(m);
}

QDateTime ReadDateTime(const QString& text)
{
    const QRegularExpressionMatch m = dateTimePattern().match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QDate date = dateOf(m);
    if (!date.isValid())
        return QDateTime();
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        const QString ms = m.captured(7);
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     ms.isEmpty() ? 0 : (ms + QStringLiteral("00")).left(3).toInt());
        if (!time.isValid())
            return QDateTime();
    }
    return QDateTime(date, time);
}

void CheckRequired(const QString& value, const QString& caption)
{
    if (value.isEmpty())
        fail(caption, QStringLiteral("必须填写"));
}

void CheckLength(const QString& value, const QString& caption, int max)
{
    // The driver ends a text at its first NUL: the rest would be lost unseen.
    if (value.contains(QChar(0)))
        fail(caption, QStringLiteral("含有空字符（NUL），请删除后再输入"));
    if (vesk::GbkLength(value) > max)
        fail(caption, QStringLiteral("超过") + QString::number(max) + QStringLiteral("个字符\n中文2，英文1"));
}

void CheckDecimal(const QString& value, const QString& caption)
{
    const std::optional<double> number = ReadDecimal(value);
    if (!number)
        fail(caption, QStringLiteral("请输入小数"));
    // The driver reads NUMERIC through a double: from here on the cents would show wrong.
    if (!belowDecimalLimit(value))
        fail(caption, QStringLiteral("超出范围\n只能在 -9999999999999.99 和 9999999999999.99 之间"));
}

void CheckInteger(const QString& value, const QString& caption)
{
    if (!ReadInteger(value))
        fail(caption, QStringLiteral("请输入整数"));
}

void CheckDate(const QDate& date, const QString& caption)
{
    if (DateText(date).isEmpty())
        fail(caption, QStringLiteral("格式输入不正确"));
}

QString ContainsCondition(const QString& fieldName, const QString& text)
{
    // LIKE '%%' would leave out the rows where the column is NULL.
    if (text.isEmpty())
        return QString();
    return vesk::TSQLMake::QuoteName(fieldName) + QStringLiteral(" LIKE ") +
           vesk::TSQLMake::QuoteValue(QLatin1Char('%') + text + QLatin1Char('%'));
}
