// The bar below the journal's grid: the balance before the period, the listed
// entries' income and expense, the balance at the period's end and the count.
#pragma once

#include "journal/Moneylogdm.h"

#include <QWidget>

class QLabel;

class T合计栏 : public QWidget
{
    Q_OBJECT

public:
    explicit T合计栏(QWidget* owner = nullptr);

    QLabel* lbl期初;
    QLabel* lbl本期收入;
    QLabel* lbl本期支出;
    QLabel* lbl期末;
    QLabel* lbl笔数;
    QLabel* lbl计算中; // "计算中…" while the figures are on their way

    void SetTotals(const TJournalTotals& totals);
    void Clear();
    // The figures are being worked out: they are cleared and "计算中…" shows.
    void SetPending();
    bool Pending() const { return m_pending; }
    // The bar as one line of text, for the export's totals row and tests.
    QString Text() const;

private:
    bool m_pending = false;
};
