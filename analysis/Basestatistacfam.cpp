#include "analysis/Basestatistacfam.h"

#include "analysis/Chartpicture.h"

#include "analysis/Inoutlist.h"
#include "ui/Showdatafam.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"
#include "vesk/Veskexportexcel.h"
#include "vesk/Veskprint.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

const QStringList kHeadings{QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("金额"),
                            QStringLiteral("百分比 %")};

constexpr int kAmountColumn = 2;
constexpr int kPercentColumn = 3;

QToolButton* presetButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QDateEdit* datePicker(QWidget* parent, const QString& name)
{
    auto* picker = new QDateEdit(QDate::currentDate(), parent);
    picker->setObjectName(name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QLocale(QLocale::Chinese, QLocale::China).dateFormat(QLocale::LongFormat));
    // Room for the longest date text beside the popup button.
    picker->setMinimumWidth(picker->fontMetrics().horizontalAdvance(QStringLiteral("0000年00月00日星期三")) +
                            40);
    return picker;
}

int fieldIndex(const vesk::TVeskDataSet* rows, const QString& name)
{
    const int column = rows->FieldIndex(name);
    if (column < 0)
        throw vesk::Exception(QStringLiteral("数据集中没有字段 \"%1\"").arg(name));
    return column;
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The statement without its closing ";" and its last ORDER BY outside quotes and
// brackets: the order of the groups is the grouped statement's own.
QString withoutOrder(QString sql)
{
    sql = sql.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.chopped(1).trimmed();
    qsizetype order = -1;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = sql.indexOf(c, i + 1);
            if (close < 0)
                break;
            i = close; // a doubled mark is two quoted runs side by side
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && sql.mid(i, 8).compare(QLatin1String("ORDER BY"), Qt::CaseInsensitive) == 0 &&
                 (i == 0 || sql[i - 1].isSpace()))
            order = i;
    }
    return order < 0 ? sql : sql.left(order).trimmed();
}

// One row per group of the module's rows with the group's sum, in the group
// column's order. The length keeps apart names the database compares as equal
// ("" and " "), which the list counts as different names; NULL and "" come back as
// two rows that read the same and are added into one line.
QString groupedSelect(const QString& sql, const QString& group, const QString& amount)
{
    const QString name = QStringLiteral("r.") + quoted(group);
    const QString length = QStringLiteral("OCTET_LENGTH(") + name + QLatin1Char(')');
    return QStringLiteral("SELECT ") + name + QStringLiteral(" AS ") + quoted(group) +
           QStringLiteral(", SUM(r.") + quoted(amount) + QStringLiteral(") AS ") + quoted(amount) +
           QStringLiteral(" FROM (") + withoutOrder(sql) + QStringLiteral(") r GROUP BY ") + name +
           QStringLiteral(", ") + length + QStringLiteral(" ORDER BY ") + name + QStringLiteral(", ") +
           length;
}

} // namespace

// ---- TStatListModel

TStatListModel::TStatListModel(QObject* parent) : QAbstractTableModel(parent) {}

int TStatListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : LineCount() + (HasTotalRow() ? 1 : 0);
}

QString TStatListModel::Text(int row, int column) const
{
    return row == LineCount() ? m_total.at(column) : m_rows.at(static_cast<size_t>(row)).at(column);
}

QString TStatListModel::AmountText(double value)
{
    if (std::fabs(value) < 0.005)
        return QStringLiteral("0.00");
    return QLocale(QLocale::Chinese, QLocale::China).toString(value, 'f', 2);
}

void TStatListModel::SetTotalRow(const QStringList& texts)
{
    QStringList row = texts.mid(0, kHeadings.size());
    while (row.size() < kHeadings.size())
        row << QString();
    const bool had = HasTotalRow();
    if (m_updating == 0 && !had)
        beginInsertRows(QModelIndex(), LineCount(), LineCount());
    m_total = std::move(row);
    if (m_updating == 0) {
        if (had)
            Q_EMIT dataChanged(index(LineCount(), 0), index(LineCount(), columnCount() - 1));
        else
            endInsertRows();
    }
}

int TStatListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(kHeadings.size());
}

QVariant TStatListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString text = Text(index.row(), column);
        if ((column == kAmountColumn || column == kPercentColumn) && !text.isEmpty())
            return AmountText(text.toDouble());
        return text;
    }
    case Qt::TextAlignmentRole:
        // Figures line up on their decimal point.
        return column == 1 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (index.row() == LineCount()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TStatListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kHeadings.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return kHeadings[section];
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    return QVariant();
}

void TStatListModel::BeginUpdate()
{
    if (m_updating++ == 0)
        beginResetModel();
}

void TStatListModel::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0)
        endResetModel();
}

void TStatListModel::Clear()
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    if (m_updating == 0)
        beginRemoveRows(QModelIndex(), 0, rows - 1);
    m_rows.clear();
    m_total.clear();
    if (m_updating == 0)
        endRemoveRows();
}

void TStatListModel::AddRow(const QStringList& texts)
{
    QStringList row = texts.mid(0, kHeadings.size());
    while (row.size() < kHeadings.size())
        row << QString();
    const int position = LineCount();
    if (m_updating == 0)
        beginInsertRows(QModelIndex(), position, position);
    m_rows.push_back(std::move(row));
    if (m_updating == 0)
        endInsertRows();
}

// ---- T基本统计框架

T基本统计框架::T基本统计框架(QWidget* owner) : QWidget(owner)
{
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    lbl1 = new QLabel(QStringLiteral("日期范围"), pnl1);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    dtp开始日期 = datePicker(pnl1, QStringLiteral("dtp开始日期"));
    lbl2 = new QLabel(QStringLiteral("至"), pnl1);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    dtp结束日期 = datePicker(pnl1, QStringLiteral("dtp结束日期"));
    btn统计 = new QPushButton(QStringLiteral("统计"), pnl1);
    btn统计->setObjectName(QStringLiteral("btn统计"));
    btn导出 = new QPushButton(QStringLiteral("导出"), pnl1);
    btn导出->setObjectName(QStringLiteral("btn导出"));
    btn打印 = new QPushButton(QStringLiteral("打印"), pnl1);
    btn打印->setObjectName(QStringLiteral("btn打印"));
    btn导出PDF = new QPushButton(QStringLiteral("导出PDF"), pnl1);
    btn导出PDF->setObjectName(QStringLiteral("btn导出PDF"));
    chk饼图 = new QCheckBox(QStringLiteral("饼图"), pnl1);
    chk饼图->setObjectName(QStringLiteral("chk饼图"));
    // The pie and its button come and go together, beside the list.
    auto* piePanel = new QWidget(this);
    piePanel->setObjectName(QStringLiteral("pnl饼图"));
    btn保存饼图 = new QPushButton(QStringLiteral("保存饼图"), piePanel);
    btn保存饼图->setObjectName(QStringLiteral("btn保存饼图"));
    btn保存饼图->setEnabled(false);
    btn本月 = presetButton(pnl1, QStringLiteral("btn本月"), QStringLiteral("本月"));
    btn上月 = presetButton(pnl1, QStringLiteral("btn上月"), QStringLiteral("上月"));
    btn本年 = presetButton(pnl1, QStringLiteral("btn本年"), QStringLiteral("本年"));

    // Two rows, so that the frame fits a small screen.
    auto* dates = new QHBoxLayout;
    dates->addWidget(lbl1);
    dates->addWidget(dtp开始日期);
    dates->addWidget(lbl2);
    dates->addWidget(dtp结束日期);
    dates->addSpacing(12);
    dates->addWidget(chk饼图);
    dates->addStretch();
    auto* actions = new QHBoxLayout;
    actions->addWidget(btn本月);
    actions->addWidget(btn本年);
    actions->addWidget(btn上月);
    actions->addSpacing(12);
    actions->addWidget(btn统计);
    actions->addWidget(btn导出);
    actions->addWidget(btn打印);
    actions->addWidget(btn导出PDF);
    actions->addStretch();
    auto* top = new QVBoxLayout(pnl1);
    top->setContentsMargins(6, 6, 6, 6);
    top->addLayout(dates);
    top->addLayout(actions);

    lvModel = new TStatListModel(this);
    lvModel->setObjectName(QStringLiteral("lvModel"));
    lv数据显示 = new QTableView(this);
    lv数据显示->setObjectName(QStringLiteral("lv数据显示"));
    lv数据显示->setModel(lvModel);
    lv数据显示->setShowGrid(true);
    lv数据显示->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv数据显示->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv数据显示->setSelectionMode(QAbstractItemView::SingleSelection);
    lv数据显示->setWordWrap(false);
    lv数据显示->verticalHeader()->hide();
    lv数据显示->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lv数据显示->verticalHeader()->setDefaultSectionSize(lv数据显示->fontMetrics().height() + 8);
    QHeaderView* header = lv数据显示->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    fitColumns();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnl1);
    auto* pie = new QChart;
    pie->setAnimationOptions(QChart::NoAnimation);
    // Each slice's label names it; a legend beside would only narrow the pie.
    pie->legend()->hide();
    PieView = new QChartView(pie, piePanel);
    PieView->setObjectName(QStringLiteral("PieView"));
    PieView->setRenderHint(QPainter::Antialiasing);
    PieView->setMinimumWidth(360);
    auto* pieButtons = new QHBoxLayout;
    pieButtons->addStretch(1);
    pieButtons->addWidget(btn保存饼图);
    auto* pieColumn = new QVBoxLayout(piePanel);
    pieColumn->setContentsMargins(4, 4, 4, 0);
    pieColumn->addLayout(pieButtons);
    pieColumn->addWidget(PieView, 1);
    piePanel->hide();
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(lv数据显示, 1);
    body->addWidget(piePanel, 1);
    layout->addLayout(body, 1);

    veskee导出 = new vesk::TVeskExportExcel(this);
    veskee导出->setObjectName(QStringLiteral("veskee导出"));
    dlg导出保存 = new QFileDialog(this);
    dlg导出保存->setObjectName(QStringLiteral("dlg导出保存"));
    dlg导出保存->setAcceptMode(QFileDialog::AcceptSave);
    dlg导出保存->setFileMode(QFileDialog::AnyFile);
    // The workbook writer makes Office Open XML files, so the name says so.
    dlg导出保存->setNameFilters({QStringLiteral("微软Excel(*.xlsx)")});
    dlg导出保存->setDefaultSuffix(QStringLiteral("xlsx"));
    dlg导出保存->setDirectory(vesk::SaveFolderPath(vesk::SaveFolder::Documents));

    connect(btn统计, &QPushButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn统计Click(); }); });
    connect(btn导出, &QPushButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn导出Click(); }); });
    connect(btn打印, &QPushButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn打印Click(); }); });
    connect(btn导出PDF, &QPushButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn导出PDFClick(); }); });
    connect(chk饼图, &QCheckBox::clicked, this,
            [this] { GuardUserAction(this, [this] { chk饼图Click(); }); });
    connect(btn保存饼图, &QPushButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn保存饼图Click(); }); });
    const QList<QPair<QToolButton*, TPreset>> presets{
        {btn本月, ThisMonth}, {btn上月, LastMonth}, {btn本年, ThisYear}};
    for (const auto& [button, preset] : presets)
        connect(button, &QToolButton::clicked, this,
                [this, preset = preset] { GuardUserAction(this, [this, preset] { ChoosePreset(preset); }); });
    for (QDateEdit* picker : {dtp开始日期, dtp结束日期})
        connect(picker, &QDateEdit::dateChanged, this, &T基本统计框架::rangeEdited);
}

T基本统计框架::~T基本统计框架() = default;

QDate T基本统计框架::StartDate() const
{
    return dtp开始日期->date();
}

QDate T基本统计框架::EndDate() const
{
    return dtp结束日期->date();
}

void T基本统计框架::SetRange(const QDate& from, const QDate& to)
{
    const QSignalBlocker startBlocker(dtp开始日期);
    const QSignalBlocker endBlocker(dtp结束日期);
    dtp开始日期->setDate(from);
    dtp结束日期->setDate(to);
}

QPair<QDate, QDate> T基本统计框架::PresetRange(TPreset preset, const QDate& today)
{
    switch (preset) {
    case LastMonth: {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    case ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case ThisMonth:
    default: {
        const QDate first(today.year(), today.month(), 1);
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    }
}

void T基本统计框架::ChoosePreset(TPreset preset)
{
    const auto [from, to] = PresetRange(preset, QDate::currentDate());
    SetRange(from, to);
    Q_EMIT rangeEdited();
    btn统计Click();
}

void T基本统计框架::btn统计Click()
{
    // The columns fit the new texts once the rows are shown, whatever happens.
    struct FitAfter
    {
        T基本统计框架* frame;
        ~FitAfter() { frame->fitColumns(); }
    } fit{this};
    struct UpdateBracket
    {
        TStatListModel* model;
        explicit UpdateBracket(TStatListModel* m) : model(m) { model->BeginUpdate(); }
        ~UpdateBracket() { model->EndUpdate(); }
    } bracket(lvModel);
    if (!OnQuery)
        throw vesk::Exception(QStringLiteral("统计框架没有查询"));
    {
        // The database adds up the groups; the rows themselves never come over.
        struct Grouped
        {
            vesk::TVeskDataSet* rows;
            std::function<QString(const QString&)> was;
            ~Grouped()
            {
                if (rows)
                    rows->SetStatementRewrite(was);
            }
        } grouped{ds数据, ds数据 ? ds数据->StatementRewrite() : nullptr};
        if (ds数据 && !GroupField.isEmpty() && !AmountField.isEmpty())
            ds数据->SetStatementRewrite([group = GroupField, amount = AmountField](const QString& sql) {
                return groupedSelect(sql, group, amount);
            });
        OnQuery(this);
    }
    ClearEntries();
    GroupRows();
    ComputePercents();
    SortEntries();
    FillList();
    m_countedFrom = StartDate();
    m_countedTo = EndDate();
    FillPie();
}

void T基本统计框架::FillPie()
{
    QChart* chart = PieView->chart();
    chart->removeAllSeries();
    chart->setTitle(m_countedFrom.isValid()
                        ? ViewName + QStringLiteral("　") + vesk::PeriodText(m_countedFrom, m_countedTo)
                        : ViewName);
    // Drawn only while it shows: a count stays as fast as the list alone.
    if (!chk饼图->isChecked()) {
        btn保存饼图->setEnabled(false);
        return;
    }
    auto* series = new QPieSeries;
    double rest = 0, total = 0;
    int slices = 0;
    for (const TStatItem& item : m_entries) {
        if (item.Amount <= 0)
            continue;
        total += item.Amount;
        if (slices < PieSlices) {
            const QString name = item.Name.isEmpty() ? QStringLiteral("（空）") : item.Name;
            series->append(name, item.Amount);
            ++slices;
        } else {
            rest += item.Amount;
        }
    }
    if (rest > 0)
        series->append(QStringLiteral("其它"), rest);
    for (QPieSlice* slice : series->slices())
        slice->setLabel(QStringLiteral("%1 %2%").arg(
            slice->label(), QString::number(PercentOf(slice->value() / total), 'f', 2)));
    series->setLabelsVisible(true);
    chart->addSeries(series);
    btn保存饼图->setEnabled(!series->slices().isEmpty());
}

void T基本统计框架::chk饼图Click()
{
    PieView->parentWidget()->setVisible(chk饼图->isChecked());
    FillPie();
}

void T基本统计框架::btn保存饼图Click()
{
    if (!PieView->isVisible() || PieView->chart()->series().isEmpty()) {
        InfoBox(QStringLiteral("没有数据"), this);
        return;
    }
    SaveChartPicture(PieView, ViewName + QStringLiteral("-饼图"),
                     vesk::PeriodText(m_countedFrom, m_countedTo), this);
}

void T基本统计框架::fitColumns()
{
    const QFontMetrics metrics = lv数据显示->fontMetrics();
    const QFontMetrics headerMetrics = lv数据显示->horizontalHeader()->fontMetrics();
    // Wide enough for the heading and a typical text, and for every text shown.
    const QStringList typical{QStringLiteral("0000"), QString(), QStringLiteral("000,000,000.00"),
                              QStringLiteral("100.00")};
    for (int c : {0, 2, 3}) {
        const int least =
            std::max(headerMetrics.horizontalAdvance(lvModel->headerData(c, Qt::Horizontal).toString()),
                     metrics.horizontalAdvance(typical[c])) +
            28;
        const int needed = static_cast<const QAbstractItemView*>(lv数据显示)->sizeHintForColumn(c);
        lv数据显示->setColumnWidth(c, std::max(least, needed));
    }
}

void T基本统计框架::btn导出Click()
{
    if (lvModel->rowCount() == 0) {
        InfoBox(QStringLiteral("没有数据"), this);
        return;
    }
    QString fileName = vesk::ChooseSaveName(dlg导出保存, SuggestedFileName());
    if (fileName.isEmpty())
        return;
    // The file is a workbook of this format whatever the typed name says, and the
    // shell picks the program to open it by its suffix.
    fileName = vesk::WithSuffix(fileName, QStringLiteral("xlsx"), {QStringLiteral("xls")});
    try {
        ExportList(fileName);
    } catch (const vesk::Exception& e) {
        ErrorBox(e.Message(), this);
        return;
    }
    vesk::OpenSavedFile(fileName, this);
}

void T基本统计框架::btn打印Click()
{
    if (lvModel->rowCount() == 0) {
        InfoBox(QStringLiteral("没有数据"), this);
        return;
    }
    // The figures are those of the counted range, whatever the pickers say since.
    vesk::PrintWithPreview(
        vesk::TVeskListPrint(ViewName, vesk::PeriodText(m_countedFrom, m_countedTo), lv数据显示), this);
}

void T基本统计框架::btn导出PDFClick()
{
    if (lvModel->rowCount() == 0) {
        InfoBox(QStringLiteral("没有数据"), this);
        return;
    }
    vesk::SavePdf(vesk::TVeskListPrint(ViewName, vesk::PeriodText(m_countedFrom, m_countedTo), lv数据显示),
                  this);
}

void T基本统计框架::ClearEntries()
{
    m_entries.clear();
    m_index.clear();
    lvModel->Clear();
}

void T基本统计框架::GroupRows()
{
    if (!ds数据 || !ds数据->Active() || ds数据->RecordCount() <= 0)
        return;
    const int nameColumn = fieldIndex(ds数据, GroupField);
    const int amountColumn = fieldIndex(ds数据, AmountField);
    const int rows = ds数据->RecordCount();
    // The rows come ordered by the group column, so a name is mostly the last one.
    int last = -1;
    for (int r = 0; r < rows; ++r) {
        const QString name = ds数据->Text(r, nameColumn);
        const double amount = ReadAmount(QByteArrayView(ds数据->Utf8(r, amountColumn)));
        if (last >= 0 && m_entries[static_cast<size_t>(last)].Name == name) {
            m_entries[static_cast<size_t>(last)].Amount += amount;
            continue;
        }
        AddAmount(name, amount);
        last = IndexOfName(name);
    }
}

void T基本统计框架::AddAmount(const QString& name, double amount)
{
    const int index = IndexOfName(name);
    if (index >= 0) {
        m_entries[static_cast<size_t>(index)].Amount += amount;
        return;
    }
    m_index.insert(name, static_cast<int>(m_entries.size()));
    m_entries.push_back(TStatItem{name, amount, 0});
}

int T基本统计框架::IndexOfName(const QString& name) const
{
    // Names in the list are distinct, so the one position is also the first.
    return m_index.value(name, -1);
}

double T基本统计框架::TotalAmount() const
{
    double total = 0;
    for (const TStatItem& item : m_entries)
        total += item.Amount;
    return total;
}

void T基本统计框架::ComputePercents()
{
    if (m_entries.empty())
        return;
    const double total = TotalAmount();
    if (total == 0)
        return;
    for (TStatItem& item : m_entries)
        item.Percent = PercentOf(std::fabs(item.Amount / total));
}

double T基本统计框架::PercentOf(double share)
{
    const double p = share * 100;
    if (!(p >= 0.01))
        return 0;
    QString text = NumberText(p);
    // An exponent form has no places to cut at 15 digits: it is a whole number.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0 && !text.contains(QLatin1Char('e')))
        text.truncate(std::min(text.size(), point + 3));
    return text.toDouble();
}

void T基本统计框架::SortEntries()
{
    if (m_entries.empty())
        return;
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const TStatItem& a, const TStatItem& b) { return a.Amount > b.Amount; });
    rebuildIndex();
}

void T基本统计框架::rebuildIndex()
{
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.insert(m_entries[i].Name, static_cast<int>(i));
}

void T基本统计框架::FillList()
{
    if (m_entries.empty())
        return;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TStatItem& item = m_entries[i];
        lvModel->AddRow(
            {QString::number(i + 1), item.Name, NumberText(item.Amount), NumberText(item.Percent)});
    }
    const double total = TotalAmount();
    lvModel->SetTotalRow(
        {QString(), QStringLiteral("合计"), NumberText(total), NumberText(total == 0 ? 0 : 100)});
}

void T基本统计框架::ExportList(const QString& fileName)
{
    veskee导出->SaveFileName = fileName;
    veskee导出->Open();
    const int columns = lvModel->columnCount();
    for (int c = 1; c <= columns; ++c)
        veskee导出->SetCells(c, 1, lvModel->headerData(c - 1, Qt::Horizontal).toString());
    const int rows = lvModel->rowCount();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c)
            veskee导出->SetCells(c, r + 1, lvModel->Text(r - 1, c - 1));
    }
    veskee导出->Quit();
}

QString T基本统计框架::SuggestedFileName() const
{
    return vesk::SuggestedSaveName(ViewName, vesk::PeriodText(StartDate(), EndDate()), QStringLiteral("xlsx"),
                                   vesk::SaveFolder::Documents);
}

QString T基本统计框架::NumberText(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // never "-0"
    return QString::number(value, 'g', 15);
}
