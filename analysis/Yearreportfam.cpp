#include "analysis/Yearreportfam.h"

#include "analysis/Basestatistacfam.h"
#include "analysis/Chartpicture.h"
#include "ui/Showdatafam.h"
#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskexportexcel.h"
#include "vesk/Veskprint.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace {

const QStringList headings{
    QStringLiteral("月份"),     QStringLiteral("收入"),     QStringLiteral("支出"),
    QStringLiteral("净额"),     QStringLiteral("月末余额"), QStringLiteral("上年收入"),
    QStringLiteral("上年支出"), QStringLiteral("上年净额"), QStringLiteral("上年月末余额")};
constexpr int kTotalRow = 12;

} // namespace

// ---- TYearReportModel

void TYearReportModel::SetMonths(int year, const QList<TMonthSums>& thisYear,
                                 const QList<TMonthSums>& lastYear)
{
    beginResetModel();
    m_year = year;
    m_this = thisYear;
    m_last = lastYear;
    endResetModel();
}

int TYearReportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || m_this.size() != 12 ? 0 : 13;
}

int TYearReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(headings.size());
}

qint64 TYearReportModel::cents(int row, int column) const
{
    const QList<TMonthSums>& months = column <= 4 ? m_this : m_last;
    const int field = (column - 1) % 4; // 收入, 支出, 净额, 月末余额
    if (months.size() != 12)
        return 0;
    if (row == kTotalRow) {
        qint64 sum = 0;
        for (const TMonthSums& m : months)
            sum += field == 0 ? m.income : field == 1 ? m.expense : m.net;
        // The year's balance is the one at its end.
        return field == 3 ? months.last().closing : sum;
    }
    const TMonthSums& m = months[row];
    return field == 0 ? m.income : field == 1 ? m.expense : field == 2 ? m.net : m.closing;
}

QString TYearReportModel::Text(int row, int column) const
{
    if (column == 0)
        return row == kTotalRow ? QStringLiteral("合计") : QStringLiteral("%1月").arg(row + 1);
    return CentsText(cents(row, column));
}

QVariant TYearReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return Text(index.row(), 0);
        return TStatListModel::AmountText(double(cents(index.row(), index.column())) / 100);
    }
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == 0 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
    if (role == Qt::FontRole && index.row() == kTotalRow) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

QVariant TYearReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headings.size())
        return {};
    return headings[section];
}

// ---- T年度汇总框架

T年度汇总框架::T年度汇总框架(QWidget* owner) : QWidget(owner), Model(new TYearReportModel(this))
{
    spn年份 = new QSpinBox(this);
    spn年份->setObjectName(QStringLiteral("spn年份"));
    spn年份->setRange(1900, 9999);
    spn年份->setValue(QDate::currentDate().year());
    spn年份->setSuffix(QStringLiteral(" 年"));
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    btn查看 = button("btn查看", "查看");
    btn导出 = button("btn导出", "导出");
    btn打印 = button("btn打印", "打印");
    btn导出PDF = button("btn导出PDF", "导出PDF");
    btn保存图片 = button("btn保存图片", "保存图片");

    lv数据 = new QTableView(this);
    lv数据->setObjectName(QStringLiteral("lv数据"));
    lv数据->setModel(Model);
    lv数据->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv数据->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv数据->verticalHeader()->setVisible(false);
    lv数据->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    ChartView = new QChartView(chart, this);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumHeight(160);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("年份"), this));
    bar->addWidget(spn年份);
    bar->addWidget(btn查看);
    bar->addStretch(1);
    for (QPushButton* b : {btn导出, btn打印, btn导出PDF, btn保存图片})
        bar->addWidget(b);
    lv数据->setMinimumHeight(120);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("split"));
    split->addWidget(lv数据);
    split->addWidget(ChartView);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addLayout(bar);
    column->addWidget(split, 1);

    const auto guarded = [this](void (T年度汇总框架::*handler)()) {
        return [this, handler] { GuardUserAction(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(btn查看, &QPushButton::clicked, this, guarded(&T年度汇总框架::btn查看Click));
    connect(btn导出, &QPushButton::clicked, this, guarded(&T年度汇总框架::btn导出Click));
    connect(btn打印, &QPushButton::clicked, this, guarded(&T年度汇总框架::btn打印Click));
    connect(btn导出PDF, &QPushButton::clicked, this, guarded(&T年度汇总框架::btn导出PDFClick));
    connect(btn保存图片, &QPushButton::clicked, this, guarded(&T年度汇总框架::btn保存图片Click));
}

QString T年度汇总框架::Period() const
{
    return QStringLiteral("%1年").arg(Model->Year());
}

void T年度汇总框架::btn查看Click()
{
    const int year = spn年份->value();
    const QList<TMonthSums> both = T资金流水帐模块::MonthSums(year - 1, year);
    if (both.size() != 24)
        throw vesk::Exception(QStringLiteral("数据库没有连接"));
    Model->SetMonths(year, both.mid(12), both.mid(0, 12));
    drawChart();
    // The table as tall as its thirteen rows where there is room; the chart takes the rest.
    if (auto* split = findChild<QSplitter*>(QStringLiteral("split"))) {
        int rows = lv数据->horizontalHeader()->sizeHint().height() + 2 * lv数据->frameWidth() + 2;
        for (int r = 0; r < Model->rowCount(); ++r)
            rows += lv数据->rowHeight(r);
        const int total = split->height() - split->handleWidth();
        if (total > 0)
            split->setSizes({std::min(rows, total / 2), total - std::min(rows, total / 2)});
    }
}

void T年度汇总框架::drawChart()
{
    // A chart of its own each time: axes left from the last year's would stay drawn.
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    QChart* old = ChartView->chart();
    ChartView->setChart(chart);
    delete old;
    chart->setTitle(QStringLiteral("%1年 年度汇总（同比%2年）").arg(Model->Year()).arg(Model->Year() - 1));
    const auto bars = [](const QString& name, const QColor& colour, const QList<TMonthSums>& months,
                         qint64 TMonthSums::*field) {
        auto* set = new QBarSet(name);
        set->setColor(colour);
        QList<qreal> values;
        for (const TMonthSums& m : months)
            values << double(m.*field) / 100;
        set->append(values);
        return set;
    };
    const QString last = QString::number(Model->Year() - 1);
    auto* series = new QBarSeries;
    series->append(
        bars(QStringLiteral("收入"), QColor(0x2e, 0x7d, 0x32), Model->ThisYear(), &TMonthSums::income));
    series->append(
        bars(QStringLiteral("支出"), QColor(0xc6, 0x28, 0x28), Model->ThisYear(), &TMonthSums::expense));
    series->append(bars(last + QStringLiteral("年收入"), QColor(0xa5, 0xd6, 0xa7), Model->LastYear(),
                        &TMonthSums::income));
    series->append(bars(last + QStringLiteral("年支出"), QColor(0xef, 0x9a, 0x9a), Model->LastYear(),
                        &TMonthSums::expense));
    auto* balance = new QLineSeries;
    balance->setName(QStringLiteral("月末余额"));
    balance->setPen(QPen(QColor(0x15, 0x65, 0xc0), 2));
    QList<QPointF> points;
    qreal low = 0, high = 0, barHigh = 0;
    for (int i = 0; i < Model->ThisYear().size(); ++i) {
        const qreal value = double(Model->ThisYear()[i].closing) / 100;
        points << QPointF(i, value);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    balance->replace(points);
    for (const QList<TMonthSums>* months : {&Model->ThisYear(), &Model->LastYear()})
        for (const TMonthSums& m : *months)
            barHigh = std::max({barHigh, double(m.income) / 100, double(m.expense) / 100});
    chart->addSeries(series);
    chart->addSeries(balance);
    auto* months = new QBarCategoryAxis;
    QStringList names;
    for (int m = 1; m <= 12; ++m)
        names << QStringLiteral("%1月").arg(m);
    months->append(names);
    chart->addAxis(months, Qt::AlignBottom);
    series->attachAxis(months);
    balance->attachAxis(months);
    auto* amounts = new QValueAxis;
    amounts->setTitleText(QStringLiteral("收支"));
    amounts->setRange(0, barHigh > 0 ? barHigh * 1.1 : 1);
    amounts->setLabelFormat(QStringLiteral("%.0f"));
    amounts->setTickCount(6);
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
    auto* balances = new QValueAxis;
    balances->setTitleText(QStringLiteral("余额"));
    const qreal room = std::max<qreal>(1, (high - low) * 0.1);
    balances->setRange(low - (low < 0 ? room : 0), high + room);
    balances->setLabelFormat(QStringLiteral("%.0f"));
    balances->setTickCount(6);
    chart->addAxis(balances, Qt::AlignRight);
    balance->attachAxis(balances);
}

void T年度汇总框架::ExportList(const QString& fileName)
{
    vesk::TVeskExportExcel workbook;
    workbook.SaveFileName = fileName;
    workbook.Open();
    for (int c = 0; c < Model->columnCount(); ++c)
        workbook.SetCells(c + 1, 1, Model->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < Model->rowCount(); ++r)
        for (int c = 0; c < Model->columnCount(); ++c)
            workbook.SetCells(c + 1, r + 2, Model->Text(r, c));
    workbook.Quit();
}

void T年度汇总框架::btn导出Click()
{
    if (Model->rowCount() == 0) {
        InfoBox(QStringLiteral("没有数据"), this);
        return;
    }
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlg导出保存"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("微软Excel(*.xlsx)")});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    QString fileName = vesk::ChooseSaveName(&dialog, vesk::SuggestedSaveName(QStringLiteral("年度汇总"),
                                                                             Period(), QStringLiteral("xlsx"),
                                                                             vesk::SaveFolder::Documents));
    if (fileName.isEmpty())
        return;
    fileName = vesk::WithSuffix(fileName, QStringLiteral("xlsx"), {QStringLiteral("xls")});
    ExportList(fileName);
    vesk::OpenSavedFile(fileName, this);
}

void T年度汇总框架::btn打印Click()
{
    if (Model->rowCount() == 0) {
        InfoBox(QStringLiteral("没有数据"), this);
        return;
    }
    vesk::PrintWithPreview(vesk::TVeskListPrint(QStringLiteral("年度汇总"), Period(), lv数据), this);
}

void T年度汇总框架::btn导出PDFClick()
{
    if (Model->rowCount() == 0) {
        InfoBox(QStringLiteral("没有数据"), this);
        return;
    }
    vesk::SavePdf(vesk::TVeskListPrint(QStringLiteral("年度汇总"), Period(), lv数据), this);
}

void T年度汇总框架::btn保存图片Click()
{
    if (Model->rowCount() == 0) {
        InfoBox(QStringLiteral("没有数据"), this);
        return;
    }
    SaveChartPicture(ChartView, QStringLiteral("年度汇总"), Period(), this);
}
