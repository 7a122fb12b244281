// The input rules: the one rule by which numbers and dates are read and written as
// text, and the checks every entity module runs before a value reaches its gateway.
// No widgets, so a data module includes it.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Numbers and dates as text follow one rule everywhere (what the user types, what a
// record holds, what goes into a statement), whatever the user's locale says:
// - a decimal is an optional sign and ASCII digits with at most one '.' as the
//   decimal point: "12.5", "-3", "+5", ".5", "12."; no group separators, no
//   exponent, no "inf" or "nan", so "12,5", "1,000" and "1e3" do not read;
// - an integer is an optional sign and ASCII digits, nothing else ("0x1F" does not
//   read);
// - blanks before and after a number or a date are allowed (the database ignores
//   them as well), blanks inside are not;
// - a date is written yyyy-MM-dd (years 1 to 9999, the database's range) and read
//   as yyyy-M-d with one or two digits for month and day; a date and time adds
//   " H:mm", " H:mm:ss" or " H:mm:ss.zzz" (or 'T' instead of the blank).
// Decimal numbers are read and written through QLocale::c().
std::optional<double> ReadDecimal(const QString& text);
std::optional<int> ReadInteger(const QString& text); // 32-bit signed range
std::optional<qint64> ReadInt64(const QString& text);
// "-0.00" never appears: a value that rounds to zero is written without a sign.
QString DecimalText(double value, int decimals = 2);
// The empty text for an invalid date or one outside years 1 to 9999.
QString DateText(const QDate& date);
// Invalid when the text does not read.
QDate ReadDate(const QString& text);
// A date alone reads as its midnight. Invalid when the text does not read.
QDateTime ReadDateTime(const QString& text);

// Each check raises vesk::Exception whose message is the caption followed by the
// check's own text; it changes nothing else.
void CheckRequired(const QString& value, const QString& caption); // "必须填写"
// Bytes in GBK (code page 936): a Chinese character counts 2, an ASCII one 1, a
// character GBK lacks 1.
// A NUL character is refused first: "含有空字符（NUL）…".
void CheckLength(const QString& value, const QString& caption, int max); // "超过"max"个字符\n中文2，英文1"
// A decimal of 10^13 or more (either sign, at two decimals) is refused: the driver
// hands amounts through a double, exact only below it.
void CheckDecimal(const QString& value, const QString& caption); // "请输入小数", "超出范围…"
void CheckInteger(const QString& value, const QString& caption); // "请输入整数"
void CheckDate(const QDate& date, const QString& caption);       // "格式输入不正确"

// The condition "name contains text" for a search box: the gateway's own LIKE
// condition, character for character, so a '%' or '_' the user types works as the
// wildcard it is in LIKE (the value is still a quoted literal). The empty text gives
// the empty condition: every row, those with a NULL in the column too.
QString ContainsCondition(const QString& fieldName, const QString& text);
