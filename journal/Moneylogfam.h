// The journal list frame: the entries of one day, month or year around a chosen
// date, with day steps, and the entry dialog and the export behind the toolbar.
#pragma once

#include "journal/Moneylogdm.h"
#include "ui/Showdatafam.h"

#include <QList>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QTimer;
class TDateBox;
class TDropDownComboBox;
class QFrame;
class QLineEdit;
class QAction;
class QToolButton;
class T合计栏;
class T账户选择框;

namespace vesk {
class TVeskExportExcel;
struct TVeskColumn;
} // namespace vesk

class T资金流水账框架 : public TShowDataFrame
{
    Q_OBJECT

public:
    explicit T资金流水账框架(QWidget* owner = nullptr);
    ~T资金流水账框架() override;

    QFrame* pnl3;
    T账户选择框* cbb账户; // 全部账户, then every account; the last chosen comes back
    QToolButton* btn内部转账;
    QComboBox* cbb查询; // 0 当天, 1 本月, 2 本年
    QDateEdit* dtp日期;
    QToolButton* btn上一天;
    QToolButton* btn下一天;
    QToolButton* btn刷新;

    T资金流水帐模块* Journal; // owned; the grid shows its row set

    // The search row: a free date range (cbb查询's 日期范围), a text and the two
    // category filters, applied to every period.
    QFrame* pnl搜索;
    TDateBox* dtp从; // typed as the entry's date is
    TDateBox* dtp至;
    QLineEdit* edt搜索; // lists as it is typed, after a short pause
    QTimer* tmr搜索;
    QComboBox* cbb收支类别; // 全部, 收入, 支出
    // 全部, then the kinds in use, read from the books each time it opens; editable.
    TDropDownComboBox* cbb款项类别;
    T合计栏* pnl合计;

    // The selected entry's 收款收据 or 付款单: printed through the print dialog (where
    // the paper is chosen) or saved as PDF; each one done is noted, so the next says 补打.
    // Behind the toolbar's 收据 button and the list's context menu.
    QToolButton* btn收据;
    QAction* act打印收据;
    QAction* act收据PDF;
    void PrintReceipt(bool pdf);

    TJournalFilter CurrentFilter() const;
    qint64 Account() const; // the chosen account, AllAccounts for 全部账户
    QString AccountName() const;
    // The list's title with the account's name, for the print and the export.
    QString PrintTitle() const override;
    // A new transfer (0), from the chosen account, or the stored one; the list runs
    // again after it.
    void OpenTransfer(qint64 number);
    void btn内部转账Click();
    // The listed period's first and last day.
    void PeriodBounds(QDate& from, QDate& to) const;
    // Marks the bar "计算中…" and works its figures out once the rows have been
    // painted (or at the next turn of the event loop when the grid is hidden); a new
    // listing before then cancels the old one's.
    void UpdateTotals();
    // Works out the bar's figures now if they are still on their way (the export and
    // the print need them).
    void FinishTotals() const;
    // Rows of closed months are shown greyed and locked.
    void ShowClosedRows();
    void dtp范围Change();
    void cbb款项类别DropDown();
    void edt搜索Change();
    // How long typing in the search may pause before the list follows.
    static int SearchPauseMs;

    void OpenEditor(TEditMode mode) override;
    void DeleteCurrent() override;

    // Runs the selected period's query for the picker's date; the handler of the
    // combo, the refresh button and (through dtp日期Change) the picker.
    void cbb查询Change();
    void dtp日期Change();
    // Moves the picker by days, selects 当天 and queries once.
    void StepDay(int days);
    void btn上一天Click();
    void btn下一天Click();
    // Opens the export dialog over the listed rows, headed by the grid's titles;
    // nothing on a closed or empty list.
    void btn导出Click();

    // Listings of more rows than this are exported from their query.
    static qint64 StreamExportRows;
    // The listed period as export names say it: "2026年12月24日", "2026年12月", "2026年".
    QString PeriodText() const;

    // The printed list is headed by the listed period and closed by the totals of the
    // listed rows: income, expense and their count.
    QString PrintPeriod() const override { return PeriodText(); }
    QStringList PrintTotals() const override;

    // Appends the exported columns to the component's field list.
    static void AddExportFields(vesk::TVeskExportExcel* exporter);
    static const QStringList& ExportFields();
    static const QList<vesk::TVeskColumn>& GridColumns();

signals:
    // The bar shows a listing's figures.
    void totalsShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    mutable quint64 m_totalsRun = 0; // the listing whose figures the bar waits for
    bool m_totalsAfterPaint = false;
    void scheduleTotals();
    void buildPeriodRow();
    void buildSearchRow();
    void buildReceiptActions();
    void fillChoices();
    void connectHandlers();
    void restorePeriod();
};
