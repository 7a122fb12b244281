// Income, expense and balance totals per period, keyed by a whole-day date value
// (the chart keys its days by Julian day number).
#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

// An amount text of the journal as a number; an empty text (a NULL column) reads as
// 0. Anything else that is not a plain number raises vesk::Exception naming it.
double ReadAmount(QByteArrayView text);
double ReadAmount(const QString& text);

struct TInOutItem
{
    double Key = 0;
    double Income = 0;
    double Expense = 0;
    double Balance = 0;
};

class TInOutList
{
public:
    TInOutList() = default;
    ~TInOutList() { Clear(); }
    TInOutList(const TInOutList&) = delete;
    TInOutList& operator=(const TInOutList&) = delete;

    // No duplicate check: a second item with the same key is never found.
    void Append(double key);
    // The first item whose key equals key exactly; -1 when there is none.
    int IndexOf(double key) const;
    // Adds to the first item of key; an unknown key changes nothing.
    void Accumulate(double key, double income, double expense);
    void Clear();

    int Count() const { return static_cast<int>(m_items.size()); }
    TInOutItem& Items(int index) { return *m_items.at(static_cast<size_t>(index)); }
    const TInOutItem& Items(int index) const { return *m_items.at(static_cast<size_t>(index)); }
    TInOutItem& operator[](int index) { return Items(index); }
    const TInOutItem& operator[](int index) const { return Items(index); }

private:
    // Items live on their own so that a reference stays good while others are appended.
    std::vector<std::unique_ptr<TInOutItem>> m_items;
};
