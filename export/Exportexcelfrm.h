// The export target dialog: asks for a file, writes the caller's rows into it as a
// workbook and opens the written file.
#pragma once

#include "vesk/Veskdatagrid.h"
#include "vesk/Veskdataset.h"
#include "vesk/Veskexportexcel.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QFileDialog;
class QLabel;
class QPushButton;
class QToolButton;

class T导出Excel窗口 : public QDialog
{
    Q_OBJECT

public:
    explicit T导出Excel窗口(QWidget* owner = nullptr);
    ~T导出Excel窗口() override;

    QLabel* lbl1;
    QToolButton* btn微软Excel;
    QToolButton* btn金山ET;
    QPushButton* btn关闭;
    vesk::TVeskExportExcel* veskeeMS;
    QFileDialog* dlgSaveMS;
    QFileDialog* dlgSaveKS;

    // What to export: every row of dataSet (not owned), one column per field in
    // this order. The row set's current row stays where it is.
    void SetExportData(vesk::TVeskDataSet* dataSet, const QStringList& fields);
    // The same from grid columns; their titles (the field where a title is empty)
    // head the columns when SetTitleRow(true).
    void SetExportData(vesk::TVeskDataSet* dataSet, const QList<vesk::TVeskColumn>& columns);
    // Off by default: the sheet then holds the rows alone, from row 1. On: a heading
    // row (the view, its period, its account), the captions under it in bold, then the rows.
    void SetTitleRow(bool on) { m_titleRow = on; }
    bool TitleRow() const { return m_titleRow; }
    const QStringList& Titles() const { return m_titles; }

    void btn微软ExcelClick();
    void btn金山ETClick();
    void btn关闭Click();
    void ExportToExcel();

    // The file the save dialog suggests: the view and its period
    // ("资金流水账-2026年12月"), in the user's documents folder.
    void SetSuggestedName(const QString& view, const QString& period = QString());
    QString SuggestedFileName() const;
    // The account the listing is of, named in the heading; empty where there is none.
    void SetAccount(const QString& account) { m_account = account; }
    // "资金流水账　2026年12月　账户：现金": the heading row of the sheet.
    QString Heading() const;

    // Exports of more rows than this show a progress dialog that can cancel.
    static int ProgressThreshold;

    // "text|pattern|text|pattern" as a save dialog's name filters.
    static QStringList QtFilters(const QString& filter);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStringList m_titles;
    QString m_view = QStringLiteral("导出数据");
    QString m_period;
    QString m_account;
    bool m_titleRow = false;
};

// Exports the listed rows with a title row of the grid's captions, through the dialog
// owned by owner; nothing happens on an empty or never-listed set.
void ExportListedRows(QWidget* owner, vesk::TVeskDataSet* rows, const QList<vesk::TVeskColumn>& columns,
                      const QString& view, const QString& period = QString());
