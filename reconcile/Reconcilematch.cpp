#include "reconcile/Reconcilematch.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>

namespace {

struct TDayAmount
{
    qint64 day;
    qint64 cents;
    bool operator==(const TDayAmount&) const = default;
};

size_t qHash(const TDayAmount& k, size_t seed = 0)
{
    return qHashMulti(seed, k.day, k.cents);
}

bool earlier(const TMatchItem& a, const TMatchItem& b)
{
    return a.date != b.date ? a.date < b.date : a.key < b.key;
}

} // namespace

QVector<TMatchPair> AutoMatch(const QVector<TMatchItem>& lines, const QVector<TMatchItem>& entries, int days)
{
    QVector<TMatchPair> pairs;
    QSet<qint64> takenLines;
    QSet<qint64> takenEntries;

    QVector<TMatchItem> orderedLines = lines;
    std::sort(orderedLines.begin(), orderedLines.end(), earlier);
    QVector<TMatchItem> orderedEntries = entries;
    std::sort(orderedEntries.begin(), orderedEntries.end(), earlier);

    // The same number on both sides names the same payment, whatever the dates say;
    // the amount must still agree.
    QHash<QString, std::deque<const TMatchItem*>> byNumber;
    for (const TMatchItem& e : orderedEntries)
        if (!e.number.isEmpty())
            byNumber[e.number].push_back(&e);
    for (const TMatchItem& l : orderedLines) {
        if (l.number.isEmpty())
            continue;
        auto it = byNumber.find(l.number);
        if (it == byNumber.end())
            continue;
        for (auto e = it->begin(); e != it->end(); ++e)
            if ((*e)->cents == l.cents && (*e)->date.isValid() &&
                std::abs((*e)->date.daysTo(l.date)) <= std::max(days, 31)) {
                pairs.append({l.key, (*e)->key});
                takenLines.insert(l.key);
                takenEntries.insert((*e)->key);
                it->erase(e);
                break;
            }
    }

    QHash<TDayAmount, std::deque<qint64>> byDay;
    for (const TMatchItem& e : orderedEntries)
        if (!takenEntries.contains(e.key))
            byDay[{e.date.toJulianDay(), e.cents}].push_back(e.key);
    for (int distance = 0; distance <= days; ++distance)
        for (const TMatchItem& l : orderedLines) {
            if (takenLines.contains(l.key))
                continue;
            // The entry before the line first: a payment is booked before the bank clears it.
            for (const qint64 day : {l.date.toJulianDay() - distance, l.date.toJulianDay() + distance}) {
                auto it = byDay.find({day, l.cents});
                if (it == byDay.end() || it->empty())
                    continue;
                pairs.append({l.key, it->front()});
                takenLines.insert(l.key);
                it->pop_front();
                break;
            }
        }
    return pairs;
}

qint64 TAdjustment::Sum(const QVector<TAdjustmentItem>& items)
{
    qint64 sum = 0;
    for (const TAdjustmentItem& item : items)
        sum += item.cents;
    return sum;
}

TAdjustment MakeAdjustment(qint64 bookBalance, qint64 bankBalance,
                           const QVector<TAdjustmentItem>& unmatchedLines,
                           const QVector<TAdjustmentItem>& unmatchedEntries)
{
    TAdjustment a;
    a.bookBalance = bookBalance;
    a.bankBalance = bankBalance;
    auto split = [](const QVector<TAdjustmentItem>& items, QVector<TAdjustmentItem>& in,
                    QVector<TAdjustmentItem>& out) {
        for (TAdjustmentItem item : items) {
            if (item.cents > 0) {
                in.append(item);
            } else if (item.cents < 0) {
                item.cents = -item.cents;
                out.append(item);
            }
        }
    };
    split(unmatchedLines, a.bankInBookNot, a.bankOutBookNot);
    split(unmatchedEntries, a.bookInBankNot, a.bookOutBankNot);
    return a;
}
