// A read-only grid over a row set: the model chooses and orders the shown columns,
// the view keeps its current row and the row set's current row in step.
#pragma once

#include "vesk/Veskdataset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <functional>

namespace vesk {

struct TVeskColumn
{
    QString field;
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft;
    int width = 80;
};

class TVeskDataModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TVeskDataModel(QObject* parent = nullptr);

    void SetDataSet(TVeskDataSet* dataSet);
    TVeskDataSet* DataSet() const { return m_dataSet; }
    // Without columns every field of the row set is shown under its own name.
    void SetColumns(const QList<TVeskColumn>& columns);
    const QList<TVeskColumn>& Columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // What a title click sorts by: numbers as numbers, everything else as its text.
    static constexpr int SortRole = Qt::UserRole;

    // A locked row (by its row in the row set) is shown greyed with a lock before
    // it, and says why on its tooltip.
    void SetRowLock(std::function<bool(int row)> locked, const QString& reason);
    bool RowLocked(int row) const { return m_locked && m_locked(row); }
    // The picture a locked row shows.
    static QIcon LockIcon();

private:
    void mapColumns();
    QString shownText(int row, int column) const;
    // Tells the views of the rows a fill has added since the last time.
    void showFetched();

    QPointer<TVeskDataSet> m_dataSet;
    QList<TVeskColumn> m_columns;
    std::function<bool(int)> m_locked;
    QString m_lockReason;
    std::vector<int> m_fieldOf; // row-set column of each shown column, -1 when absent
    int m_shown = 0;            // rows the views know of; a fill may hold more
};

// The order a title click chose, over the row set's order; the row numbers at the
// side stay 1, 2, 3 from the top.
class TVeskSortModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TVeskSortModel(QObject* parent = nullptr);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

// The view's model() is the sorted one; Model() is the one over the row set in the
// row set's order.
class TVeskDataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TVeskDataGrid(QWidget* parent = nullptr);
    ~TVeskDataGrid() override;

    void SetDataSet(TVeskDataSet* dataSet);
    TVeskDataSet* DataSet() const { return m_model->DataSet(); }
    void SetColumns(const QList<TVeskColumn>& columns);
    TVeskDataModel* Model() const { return m_model; }
    TVeskSortModel* SortModel() const { return m_sort; }

    // The name the user's column widths are remembered under between runs; a grid
    // without one remembers nothing. Remembered widths win over sizing to content.
    void SetSettingsKey(const QString& key);
    QString SettingsKey() const { return m_settingsKey; }
    // Writes the user's widths now (also done when the grid goes).
    void SaveWidths();

    // The row in the row set's order (0-based) for a row of the view, and back.
    int SourceRow(int viewRow) const;
    int ViewRow(int sourceRow) const;

signals:
    // Enter on a row, taken only while something is connected here.
    void rowChosen(int sourceRow);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followDataSet(int row);
    void applyWidths();
    void loadWidths();
    void fitToContents();

    TVeskDataModel* m_model;
    TVeskSortModel* m_sort;
    QMetaObject::Connection m_follow;
    QList<int> m_widths; // the column list's widths, then the user's
    bool m_applying = false;
    bool m_fitted = false;     // sized to content once, or given remembered widths
    bool m_userWidths = false; // the user dragged a border since the last save
    QString m_settingsKey;
    // A run of the same query again keeps the scroll position.
    QString m_listedSql;
    int m_keptScroll[2] = {0, 0};
    bool m_holdScroll = false;
};

// Two decimals for amounts ("1234567.80"), a text the number checks read back.
QString AmountText(const QString& decimal);
// The same with thousands separators ("1,234,567.80"), as the lists show amounts;
// what is not a number is shown as it is.
QString GroupedAmountText(const QString& decimal);

} // namespace vesk
