#include "vesk/Veskdatagrid.h"

#include <QHeaderView>
#include <QLocale>

namespace vesk {

QString AmountText(const QString& decimal)
{
    if (decimal.isEmpty())
        return decimal;
    bool ok = false;
    const double value = decimal.toDouble(&ok);
    return ok ? QString::number(value, 'f', 2) : decimal;
}

TVeskDataModel::TVeskDataModel(QObject* parent) : QAbstractTableModel(parent) {}

void TVeskDataModel::SetDataSet(TVeskDataSet* dataSet)
{
    beginResetModel();
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &TVeskDataSet::aboutToChange, this, &TVeskDataModel::beginResetModel);
        connect(m_dataSet, &TVeskDataSet::changed, this, [this] {
            mapColumns();
            endResetModel();
        });
        connect(m_dataSet, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_fieldOf.clear();
            endResetModel();
        });
    }
    mapColumns();
    endResetModel();
}

void TVeskDataModel::SetColumns(const QList<TVeskColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    mapColumns();
    endResetModel();
}

void TVeskDataModel::mapColumns()
{
    m_fieldOf.clear();
    if (!m_dataSet)
        return;
    if (m_columns.isEmpty()) {
        for (int i = 0; i < m_dataSet->FieldCount(); ++i)
            m_fieldOf.push_back(i);
        return;
    }
    for (const TVeskColumn& column : m_columns)
        m_fieldOf.push_back(m_dataSet->FieldIndex(column.field));
}

int TVeskDataModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->Active())
        return 0;
    return m_dataSet->RecordCount();
}

int TVeskDataModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_columns.isEmpty() ? static_cast<int>(m_fieldOf.size()) : m_columns.size();
}

QString TVeskDataModel::shownText(int row, int column) const
{
    const int field = column < static_cast<int>(m_fieldOf.size()) ? m_fieldOf[column] : -1;
    if (field < 0 || !m_dataSet || !m_dataSet->Active())
        return QString();
    const QString text = m_dataSet->Text(row, field);
    return m_dataSet->Kind(field) == FieldKind::Decimal ? AmountText(text) : text;
}

QVariant TVeskDataModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return shownText(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const Qt::Alignment horizontal =
            m_columns.isEmpty() ? Qt::AlignLeft : m_columns[index.column()].alignment;
        return int(horizontal | Qt::AlignVCenter);
    }
    default:
        return QVariant();
    }
}

QVariant TVeskDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (section < 0 || section >= columnCount()))
        return QVariant();
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;
    if (m_columns.isEmpty())
        return m_dataSet ? m_dataSet->FieldNames().value(section) : QString();
    // A column without a title of its own is headed by its name.
    const TVeskColumn& column = m_columns[section];
    return column.title.isEmpty() ? column.field : column.title;
}

TVeskDataGrid::TVeskDataGrid(QWidget* parent) : QTableView(parent), m_model(new TVeskDataModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (DataSet() && current.isValid() && DataSet()->RecNo() != current.row() + 1)
                    DataSet()->SetRecNo(current.row() + 1);
            });
    // A width the user dragged outlives the next query, which resets the header.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!m_applying && column < m_widths.size())
            m_widths[column] = size;
    });
    // After a new query the view starts on the row set's current row.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        if (DataSet())
            followDataSet(DataSet()->RecNo() - 1);
    });
}

void TVeskDataGrid::SetDataSet(TVeskDataSet* dataSet)
{
    disconnect(m_follow);
    m_model->SetDataSet(dataSet);
    if (dataSet)
        m_follow = connect(dataSet, &TVeskDataSet::currentRowChanged, this, &TVeskDataGrid::followDataSet);
    applyWidths();
}

void TVeskDataGrid::SetColumns(const QList<TVeskColumn>& columns)
{
    m_widths.clear();
    for (const TVeskColumn& column : columns)
        m_widths << column.width;
    m_model->SetColumns(columns);
    applyWidths();
}

void TVeskDataGrid::applyWidths()
{
    m_applying = true;
    for (int i = 0; i < m_widths.size() && i < m_model->columnCount(); ++i)
        setColumnWidth(i, m_widths[i]);
    m_applying = false;
}

void TVeskDataGrid::followDataSet(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    if (currentIndex().row() == row)
        return;
    const int column = std::max(0, currentIndex().column());
    selectionModel()->setCurrentIndex(m_model->index(row, column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace vesk
