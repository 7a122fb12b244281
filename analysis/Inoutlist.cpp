#include "analysis/Inoutlist.h"

#include "vesk/Veskbase.h"

#include <charconv>
#include <cmath>

double ReadAmount(QByteArrayView text)
{
    if (text.isEmpty())
        return 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        throw vesk::Exception(
            QStringLiteral("\"%1\" 不是有效的金额").arg(QString::fromUtf8(begin, text.size())));
    return value;
}

double ReadAmount(const QString& text)
{
    const QByteArray utf8 = text.trimmed().toUtf8();
    return ReadAmount(QByteArrayView(utf8));
}

void TInOutList::Append(double key)
{
    auto item = std::make_unique<TInOutItem>();
    item->Key = key;
    m_items.push_back(std::move(item));
}

int TInOutList::IndexOf(double key) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->Key == key)
            return static_cast<int>(i);
    }
    return -1;
}

void TInOutList::Accumulate(double key, double income, double expense)
{
    const int index = IndexOf(key);
    if (index < 0)
        return;
    TInOutItem& item = *m_items[static_cast<size_t>(index)];
    item.Income += income;
    item.Expense += expense;
    item.Balance = item.Balance + income - expense;
}

void TInOutList::Clear()
{
    m_items.clear();
}
