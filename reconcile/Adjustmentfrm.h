// The 银行存款余额调节表 of one bank account at a day: the book's side and the bank's
// side, each with its unmatched items, and plainly whether the adjusted balances agree.
// Printable, as PDF and as a workbook.
#pragma once

#include "reconcile/Reconciledm.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

class T余额调节表窗口 : public QDialog
{
    Q_OBJECT

public:
    T余额调节表窗口(const QString& account, const QDate& day, const TAdjustmentAt& adjustment,
                    QWidget* owner = nullptr);

    QTableView* grd调节表;
    QLabel* lbl结论;
    QPushButton* btn打印;
    QPushButton* btnPDF;
    QPushButton* btn导出;
    QPushButton* btn关闭;

    // "两边调节后余额相符：…" or what differs, as the window says it.
    QString Conclusion() const { return m_conclusion; }
    QString Title() const;
    QString Period() const;

    void btn打印Click();
    void btnPDFClick();
    void btn导出Click();

private:
    QString m_account;
    QDate m_day;
    QString m_conclusion;
    QStandardItemModel* m_model;
};
