// An amount in capital Chinese numerals (人民币大写), as receipts and cheques write
// it: 壹仟零伍元零捌分, 壹拾万元整, 伍分, 负壹元整.
#pragma once

#include <QString>
#include <QtGlobal>

namespace vesk {

// The largest amount the books take, in cents: 9999999999999.99.
constexpr qint64 AmountWordsLimitCents = 999999999999999LL;

// Empty beyond the limit either way.
QString AmountInWords(qint64 cents);
// A decimal text ("1005.08", "-3", "12.5"); empty for a text that is no amount or has
// more than two decimals.
QString AmountTextInWords(const QString& text);

} // namespace vesk
