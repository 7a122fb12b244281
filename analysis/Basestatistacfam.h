// The statistics frame: the rows of a query grouped by one column, each group's
// summed amount and its share of the total, largest first; the list can be
// written into a workbook.
#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QChartView;
class QDateEdit;
class QFileDialog;
class QToolButton;
class QLabel;
class QPushButton;
class QTableView;

namespace vesk {
class TVeskDataSet;
class TVeskExportExcel;
} // namespace vesk

struct TStatItem
{
    QString Name;
    double Amount = 0;
    double Percent = 0;
};

// The list's rows as four texts: 序号, 名称, 金额, 百分比 %, the numbers in their
// general form; the view shows them with two decimals and thousands separators.
// A total row may follow the lines.
class TStatListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TStatListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Between the two the rows change without notice, and views see one reset;
    // brackets nest.
    void BeginUpdate();
    void EndUpdate();

    void Clear(); // the lines and the total row
    void AddRow(const QStringList& texts);
    void SetTotalRow(const QStringList& texts);
    bool HasTotalRow() const { return !m_total.isEmpty(); }
    int LineCount() const { return static_cast<int>(m_rows.size()); }
    // The stored text, of a line or (at LineCount()) of the total row.
    QString Text(int row, int column) const;

    // 1234.5 as "1,234.50"; never "-0.00".
    static QString AmountText(double value);

private:
    std::vector<QStringList> m_rows;
    QStringList m_total;
    int m_updating = 0;
};

class T基本统计框架 : public QWidget
{
    Q_OBJECT

public:
    explicit T基本统计框架(QWidget* owner = nullptr);
    ~T基本统计框架() override;

    QWidget* pnl1;
    QLabel* lbl1;
    QDateEdit* dtp开始日期;
    QLabel* lbl2;
    QDateEdit* dtp结束日期;
    QPushButton* btn统计;
    QPushButton* btn导出;
    QPushButton* btn打印;
    QPushButton* btn导出PDF;
    QToolButton* btn本月;
    QToolButton* btn上月;
    QToolButton* btn本年;
    QTableView* lv数据显示;
    // The shares as a pie beside the list, while 饼图 is ticked; saved as a picture.
    QCheckBox* chk饼图;
    QPushButton* btn保存饼图;
    QChartView* PieView;
    TStatListModel* lvModel;              // the rows lv数据显示 shows
    vesk::TVeskDataSet* ds数据 = nullptr; // the rows to group; the owner's, not owned
    vesk::TVeskExportExcel* veskee导出;
    QFileDialog* dlg导出保存;

    // Runs the query for the frame's dates; the owner must set it.
    std::function<void(T基本统计框架* sender)> OnQuery;
    QString GroupField;
    QString AmountField;
    // The view's name in the suggested file name of an export.
    QString ViewName = QStringLiteral("统计");

    const std::vector<TStatItem>& Entries() const { return m_entries; }

    QDate StartDate() const;
    QDate EndDate() const;
    // Sets both pickers without running a count.
    void SetRange(const QDate& from, const QDate& to);
    // The range of the last successful count; invalid dates before the first.
    QDate CountedStart() const { return m_countedFrom; }
    QDate CountedEnd() const { return m_countedTo; }

    enum TPreset { ThisMonth, LastMonth, ThisYear };
    // The range of a preset seen from today.
    static QPair<QDate, QDate> PresetRange(TPreset preset, const QDate& today);
    // Sets the preset's range and counts it.
    void ChoosePreset(TPreset preset);

    // Raise what goes wrong; the buttons show it in a box.
    void btn统计Click();
    void btn导出Click();
    // The list with its total row, headed by the view and the counted range.
    void btn打印Click();
    void btn导出PDFClick();

    // The pie of the counted lines: the largest eight, the rest as 其它; lines of no
    // positive amount have no slice.
    void FillPie();
    void chk饼图Click();
    void btn保存饼图Click();
    static constexpr int PieSlices = 8;

    void ClearEntries();
    void GroupRows();
    void AddAmount(const QString& name, double amount);
    int IndexOfName(const QString& name) const; // first position of exactly this name, or -1
    double TotalAmount() const;
    void ComputePercents();
    // share × 100 cut (not rounded) to two decimals; 0 below 0.01.
    static double PercentOf(double share);
    // Largest amount first; equal amounts keep their order.
    void SortEntries();
    void FillList();
    // A new workbook: the headings in row 1, the lines below, the total row last;
    // numbers as numbers.
    void ExportList(const QString& fileName);
    // The export's suggested file: the view and the range, in the documents folder.
    QString SuggestedFileName() const;

    // The general number form of the list: 15 significant digits, no thousands
    // separators, no trailing zeros (1500, 1234.5, 33.33).
    static QString NumberText(double value);

Q_SIGNALS:
    // A date of the range changed other than through SetRange.
    void rangeEdited();

private:
    void fitColumns();
    void rebuildIndex();

    std::vector<TStatItem> m_entries;
    QHash<QString, int> m_index; // name -> position in m_entries
    QDate m_countedFrom, m_countedTo;
};
