// 年度汇总: a year at a glance. One row per month (收入, 支出, 净额, 月末余额) and the
// year's totals, the previous year's beside them (同比); a chart of income and
// expense per month, both years' bars side by side, with the year's balance as a line.
#pragma once

#include "journal/Moneylogdm.h"

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>

class QChart;
class QChartView;
class QPushButton;
class QSpinBox;
class QTableView;

class TYearReportModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Twelve months of the year, then the twelve of the year before.
    void SetMonths(int year, const QList<TMonthSums>& thisYear, const QList<TMonthSums>& lastYear);
    int Year() const { return m_year; }
    const QList<TMonthSums>& ThisYear() const { return m_this; }
    const QList<TMonthSums>& LastYear() const { return m_last; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The plain text of a cell (amounts as "1234.50"), as the export writes it.
    QString Text(int row, int column) const;

private:
    qint64 cents(int row, int column) const;
    int m_year = 0;
    QList<TMonthSums> m_this, m_last;
};

class T年度汇总框架 : public QWidget
{
    Q_OBJECT

public:
    explicit T年度汇总框架(QWidget* owner = nullptr);

    QSpinBox* spn年份;
    QPushButton* btn查看;
    QPushButton* btn导出;
    QPushButton* btn打印;
    QPushButton* btn导出PDF;
    QPushButton* btn保存图片;
    QTableView* lv数据;
    TYearReportModel* Model;
    QChartView* ChartView;

    // Reads the chosen year and the one before and draws both; raises what goes wrong.
    void btn查看Click();
    void btn导出Click();
    void btn打印Click();
    void btn导出PDFClick();
    void btn保存图片Click();
    // A workbook of the table as shown: headings, the months, the totals row.
    void ExportList(const QString& fileName);
    QString Period() const;

private:
    void drawChart();
};
