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

    void SetTotals(const TJournalTotals& totals);
    void Clear();
    // The bar as one line of text, for the export's totals row and tests.
    QString Text() const;
};
