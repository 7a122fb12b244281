#include "ui/Tamobase.h"

#include "vesk/Veskbase.h"
#include "vesk/Veskgbk.h"
#include "vesk/Vesksqlmake.h"

#include <QLabel>
#include <QLocale>
#include <QPixmap>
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
    if (vesk::GbkLength(value) > max)
        fail(caption, QStringLiteral("超过") + QString::number(max) + QStringLiteral("个字符\n中文2，英文1"));
}

void CheckDecimal(const QString& value, const QString& caption)
{
    if (!ReadDecimal(value))
        fail(caption, QStringLiteral("请输入小数"));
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

void LoadPicture(QLabel* image, const QString& path)
{
    try {
        QPixmap picture;
        if (picture.load(AppDirectory() + path)) {
            if (image)
                image->setPixmap(picture);
            return;
        }
    } catch (...) {
    }
    try {
        ErrorBox(QStringLiteral("读取图像错误\n") + path, vesk::MainWindow());
    } catch (...) {
    }
}
