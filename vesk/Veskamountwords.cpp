#include "vesk/Veskamountwords.h"

#include <QRegularExpression>

namespace vesk {

namespace {

const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// 0 < n < 10000: a zero run inside is one 零, none at the end.
QString fourDigits(qint64 n)
{
    static const QString units[] = {QStringLiteral("仟"), QStringLiteral("佰"), QStringLiteral("拾"),
                                    QString()};
    QString text;
    bool zero = false;
    qint64 divisor = 1000;
    for (int i = 0; i < 4; ++i, divisor /= 10) {
        const int d = int(n / divisor % 10);
        if (d == 0) {
            zero = !text.isEmpty();
            continue;
        }
        if (zero)
            text += digits[0];
        zero = false;
        text += digits[d] + units[i];
    }
    return text;
}

// 0 < n < 10^8, with 万.
QString eightDigits(qint64 n)
{
    const qint64 high = n / 10000, low = n % 10000;
    QString text;
    if (high > 0)
        text = fourDigits(high) + QStringLiteral("万");
    if (low > 0)
        text += (high > 0 && low < 1000 ? QString(digits[0]) : QString()) + fourDigits(low);
    return text;
}

} // namespace

QString AmountInWords(qint64 cents)
{
    if (cents > AmountWordsLimitCents || cents < -AmountWordsLimitCents)
        return QString();
    const bool negative = cents < 0;
    const qint64 value = negative ? -cents : cents;
    const qint64 yuan = value / 100;
    const int jiao = int(value / 10 % 10), fen = int(value % 10);

    QString text;
    if (yuan > 0) {
        const qint64 yi = yuan / 100000000, rest = yuan % 100000000;
        if (yi > 0)
            text = eightDigits(yi) + QStringLiteral("亿");
        if (rest > 0)
            text += (yi > 0 && rest < 10000000 ? QString(digits[0]) : QString()) + eightDigits(rest);
        text += QStringLiteral("元");
    }
    if (jiao == 0 && fen == 0)
        text += yuan > 0 ? QStringLiteral("整") : QStringLiteral("零元整");
    else {
        if (jiao > 0)
            text += digits[jiao] + QStringLiteral("角");
        else if (yuan > 0)
            text += digits[0];
        text += fen > 0 ? digits[fen] + QStringLiteral("分") : QStringLiteral("整");
    }
    return negative ? QStringLiteral("负") + text : text;
}

QString AmountTextInWords(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*([-+]?)(\\d{1,13})(?:\\.(\\d{0,2}))?\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return QString();
    const QString fraction = (m.captured(3) + QStringLiteral("00")).left(2);
    const qint64 cents = m.captured(2).toLongLong() * 100 + fraction.toLongLong();
    return AmountInWords(m.captured(1) == QLatin1String("-") ? -cents : cents);
}

} // namespace vesk
