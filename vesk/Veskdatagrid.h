// A read-only grid over a row set: the model chooses and orders the shown columns,
// the view keeps its current row and the row set's current row in step.
#pragma once

#include "vesk/Veskdataset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QTableView>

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

private:
    void mapColumns();
    QString shownText(int row, int column) const;

    QPointer<TVeskDataSet> m_dataSet;
    QList<TVeskColumn> m_columns;
    std::vector<int> m_fieldOf; // row-set column of each shown column, -1 when absent
};

class TVeskDataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TVeskDataGrid(QWidget* parent = nullptr);

    void SetDataSet(TVeskDataSet* dataSet);
    TVeskDataSet* DataSet() const { return m_model->DataSet(); }
    void SetColumns(const QList<TVeskColumn>& columns);
    TVeskDataModel* Model() const { return m_model; }

private:
    void followDataSet(int row);
    void applyWidths();

    TVeskDataModel* m_model;
    QMetaObject::Connection m_follow;
    QList<int> m_widths; // the column list's widths, then the user's
    bool m_applying = false;
};

// Two decimals for amounts, as a bookkeeper expects to read them.
QString AmountText(const QString& decimal);

} // namespace vesk
