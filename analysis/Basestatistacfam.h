// The statistics frame: the rows of a query grouped by one column, each group's
// summed amount and its share of the total, largest first; the list can be
// written into a workbook.
#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QDateEdit;
class QFileDialog;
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

// The list's rows as the four texts shown: 序号, 名称, 金额, 百分比 %.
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

    void Clear();
    void AddRow(const QStringList& texts);
    QString Text(int row, int column) const { return m_rows.at(row).at(column); }

private:
    std::vector<QStringList> m_rows;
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
    QTableView* lv数据显示;
    TStatListModel* lvModel;              // the rows lv数据显示 shows
    vesk::TVeskDataSet* ds数据 = nullptr; // the rows to group; the owner's, not owned
    vesk::TVeskExportExcel* veskee导出;
    QFileDialog* dlg导出保存;

    // Runs the query for the frame's dates; the owner must set it.
    std::function<void(T基本统计框架* sender)> OnQuery;
    QString GroupField;
    QString AmountField;

    const std::vector<TStatItem>& Entries() const { return m_entries; }

    QDate StartDate() const;
    QDate EndDate() const;

    // Raise what goes wrong; the buttons show it in a box.
    void btn统计Click();
    void btn导出Click();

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
    // Rows 1 to n, columns 1 to 4 of a new workbook: the list's texts, no heading.
    void ExportList(const QString& fileName);

    // The general number form of the list: 15 significant digits, no thousands
    // separators, no trailing zeros (1500, 1234.5, 33.33).
    static QString NumberText(double value);

    // Picks the workbook's file from the save dialog; an empty name cancels. Tests
    // replace it. An empty function restores the real dialog. Returns the previous one.
    using TSaveNameChooser = std::function<QString(QFileDialog* dialog)>;
    static TSaveNameChooser SetSaveNameChooser(TSaveNameChooser chooser);

private:
    QString chooseSaveName();
    void fitColumns();
    void rebuildIndex();

    std::vector<TStatItem> m_entries;
    QHash<QString, int> m_index; // name -> position in m_entries
};
