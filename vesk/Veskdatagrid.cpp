#include "vesk/Veskdatagrid.h"

#include "vesk/Vesksettings.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace vesk {

QString AmountText(const QString& decimal)
{
    if (decimal.isEmpty())
        return decimal;
    bool ok = false;
    const double value = decimal.toDouble(&ok);
    return ok ? QString::number(value, 'f', 2) : decimal;
}

QString GroupedAmountText(const QString& decimal)
{
    bool ok = false;
    decimal.toDouble(&ok);
    if (!ok)
        return decimal;
    const QString plain = AmountText(decimal);
    // Grouping by thousands whatever the user's locale says, as receipts are written.
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const qsizetype first = plain.startsWith(QLatin1Char('-')) ? 1 : 0;
    QString text = plain;
    for (qsizetype i = (point < 0 ? plain.size() : point) - 3; i > first; i -= 3)
        text.insert(i, QLatin1Char(','));
    if (text.startsWith(QLatin1Char('-')) && text.size() >= 2 && QStringView(text).mid(1) == u"0.00")
        text.remove(0, 1); // "-0.00"
    return text;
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
            m_shown = m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
            endResetModel();
        });
        // A fill in slices grows the list at its end. Each insertion costs the sorted
        // view a pass over all its rows, so the views hear of a slice only once it
        // adds an eighth to what they show, and of the rest when the fill ends.
        connect(m_dataSet, &TVeskDataSet::rowsAppended, this, [this](int, int last) {
            if (last + 1 - m_shown >= std::max(1, m_shown / 8))
                showFetched();
        });
        connect(m_dataSet, &TVeskDataSet::filled, this, &TVeskDataModel::showFetched);
        connect(m_dataSet, &TVeskDataSet::fillFailed, this, &TVeskDataModel::showFetched);
        connect(m_dataSet, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_fieldOf.clear();
            m_shown = 0;
            endResetModel();
        });
    }
    mapColumns();
    m_shown = m_dataSet && m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
    endResetModel();
}

void TVeskDataModel::showFetched()
{
    const int rows = m_dataSet && m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
    if (rows <= m_shown)
        return;
    beginInsertRows(QModelIndex(), m_shown, rows - 1);
    m_shown = rows;
    endInsertRows();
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
    return m_shown;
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
    return m_dataSet->Kind(field) == FieldKind::Decimal ? GroupedAmountText(text) : text;
}

QVariant TVeskDataModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return shownText(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const int field =
            index.column() < static_cast<int>(m_fieldOf.size()) ? m_fieldOf[index.column()] : -1;
        // Amounts line up on their decimal point.
        if (field >= 0 && m_dataSet && m_dataSet->Active() && m_dataSet->Kind(field) == FieldKind::Decimal)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        const Qt::Alignment horizontal =
            m_columns.isEmpty() ? Qt::AlignLeft : m_columns[index.column()].alignment;
        return int(horizontal | Qt::AlignVCenter);
    }
    case Qt::ForegroundRole:
        if (RowLocked(index.row()))
            return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        return QVariant();
    case Qt::DecorationRole:
        if (index.column() == 0 && RowLocked(index.row()))
            return LockIcon();
        return QVariant();
    case Qt::ToolTipRole:
        if (RowLocked(index.row()))
            return m_lockReason;
        return QVariant();
    case SortRole: {
        const int field =
            index.column() < static_cast<int>(m_fieldOf.size()) ? m_fieldOf[index.column()] : -1;
        if (field < 0 || !m_dataSet || !m_dataSet->Active())
            return QVariant();
        const QString text = m_dataSet->Text(index.row(), field);
        const FieldKind kind = m_dataSet->Kind(field);
        if ((kind == FieldKind::Decimal || kind == FieldKind::Integer) && !text.isEmpty())
            return text.toDouble();
        return text;
    }
    default:
        return QVariant();
    }
}

void TVeskDataModel::SetRowLock(std::function<bool(int row)> locked, const QString& reason)
{
    m_locked = std::move(locked);
    m_lockReason = reason;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QIcon TVeskDataModel::LockIcon()
{
    static const QIcon icon = [] {
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        p.setPen(QPen(ink, 1.6));
        p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
        p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
        p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
        p.fillRect(QRectF(3, 7, 10, 8), ink);
        return QIcon(picture);
    }();
    return icon;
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

TVeskSortModel::TVeskSortModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setSortRole(TVeskDataModel::SortRole);
    setSortLocaleAware(true);
}

QVariant TVeskSortModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

TVeskDataGrid::TVeskDataGrid(QWidget* parent)
    : QTableView(parent), m_model(new TVeskDataModel(this)), m_sort(new TVeskSortModel(this))
{
    m_sort->setSourceModel(m_model);
    setModel(m_sort);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    // The row set's own order until a title is clicked.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!DataSet() || !current.isValid())
                    return;
                const int row = SourceRow(current.row());
                if (row >= 0 && DataSet()->RecNo() != row + 1)
                    DataSet()->SetRecNo(row + 1);
            });
    // A width the user dragged outlives the next query, which resets the header.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!m_applying && column < m_widths.size()) {
            m_widths[column] = size;
            m_userWidths = true;
            m_fitted = true;
        }
    });
    // A query closes the set before it opens it again: the place is the one the
    // open set had.
    connect(m_sort, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (!DataSet() || !DataSet()->Active())
            return;
        m_keptScroll[0] = horizontalScrollBar()->value();
        m_keptScroll[1] = verticalScrollBar()->value();
    });
    // After a new query the view starts on the row set's current row; the same query
    // run again (after a change) keeps the place the user scrolled to.
    connect(m_sort, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        const bool open = DataSet() && DataSet()->Active();
        const QString sql = open ? DataSet()->SelectSQL() : m_listedSql;
        if (open && sql == m_listedSql) {
            updateGeometries();
            horizontalScrollBar()->setValue(m_keptScroll[0]);
            verticalScrollBar()->setValue(m_keptScroll[1]);
            // The row set passes its first row before the one the module chooses: only
            // the last one may move the view, and only when it is out of sight.
            m_holdScroll = true;
            QTimer::singleShot(0, this, [this] {
                m_holdScroll = false;
                if (currentIndex().isValid())
                    scrollTo(currentIndex());
            });
        }
        m_listedSql = sql;
        if (isVisible() && !m_fitted && m_model->rowCount() > 0)
            fitToContents();
        if (DataSet())
            followDataSet(DataSet()->RecNo() - 1);
    });
}

TVeskDataGrid::~TVeskDataGrid()
{
    SaveWidths();
}

int TVeskDataGrid::SourceRow(int viewRow) const
{
    return m_sort->mapToSource(m_sort->index(viewRow, 0)).row();
}

int TVeskDataGrid::ViewRow(int sourceRow) const
{
    return m_sort->mapFromSource(m_model->index(sourceRow, 0)).row();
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
    m_fitted = false;
    m_userWidths = false;
    m_model->SetColumns(columns);
    loadWidths();
    applyWidths();
}

void TVeskDataGrid::SetSettingsKey(const QString& key)
{
    m_settingsKey = key;
    loadWidths();
    applyWidths();
}

static QString widthsKey(const QString& grid)
{
    return QStringLiteral("grids/") + grid + QStringLiteral("/widths");
}

void TVeskDataGrid::loadWidths()
{
    if (m_settingsKey.isEmpty() || m_widths.isEmpty())
        return;
    const QStringList stored = UserSetting(widthsKey(m_settingsKey)).toStringList();
    if (stored.size() != m_widths.size())
        return; // another set of columns: start afresh
    QList<int> widths;
    for (const QString& text : stored) {
        bool ok = false;
        const int width = text.toInt(&ok);
        if (!ok || width < 8 || width > 4000)
            return;
        widths << width;
    }
    m_widths = widths;
    m_fitted = true;
}

void TVeskDataGrid::SaveWidths()
{
    if (m_settingsKey.isEmpty() || !m_userWidths)
        return;
    QStringList texts;
    for (int width : std::as_const(m_widths))
        texts << QString::number(width);
    SetUserSetting(widthsKey(m_settingsKey), texts);
    m_userWidths = false;
}

void TVeskDataGrid::fitToContents()
{
    m_fitted = true;
    // Room for the longest shown text, not less than the column list gives, and not so
    // wide that one long remark pushes every other column out of sight.
    const int widest = std::max(200, viewport()->width() / 2);
    m_applying = true;
    for (int i = 0; i < m_widths.size() && i < m_model->columnCount(); ++i) {
        const int content = std::max(sizeHintForColumn(i), horizontalHeader()->sectionSizeHint(i));
        m_widths[i] = std::max(m_widths[i], std::min(content, widest));
        setColumnWidth(i, m_widths[i]);
    }
    m_applying = false;
}

void TVeskDataGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (!m_fitted && m_model->rowCount() > 0)
        fitToContents();
}

void TVeskDataGrid::keyPressEvent(QKeyEvent* event)
{
    // Where nobody takes the row, Enter goes on as before (a dialog's default button).
    static const QMetaMethod chosen = QMetaMethod::fromSignal(&TVeskDataGrid::rowChosen);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && isSignalConnected(chosen)) {
        event->accept();
        emit rowChosen(SourceRow(currentIndex().row()));
        return;
    }
    QTableView::keyPressEvent(event);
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
    const int viewRow = row >= 0 && row < m_model->rowCount() ? ViewRow(row) : -1;
    if (viewRow < 0) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    if (currentIndex().row() == viewRow)
        return;
    const int column = std::max(0, currentIndex().column());
    const bool scrolls = hasAutoScroll();
    if (m_holdScroll)
        setAutoScroll(false);
    selectionModel()->setCurrentIndex(m_sort->index(viewRow, column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setAutoScroll(scrolls);
}

} // namespace vesk
