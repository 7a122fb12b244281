#include "vesk/Veskprint.h"

#include "vesk/Veskbase.h"
#include "vesk/Veskdiagnostics.h"
#include "vesk/Veskpdftext.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr qreal kBodyPoints = 10;
constexpr qreal kTitlePoints = 16;
constexpr qreal kSmallPoints = 9;
constexpr qreal kMarginMm = 15;
// The least the fonts shrink to fit a wide list across the page; past that the
// widest texts are cut.
constexpr qreal kLeastScale = 0.6;
// No one column (a long remark) takes more of the page than this.
constexpr qreal kWidestShare = 0.4;

// Widths are measured once, in points, on a device of this resolution.
constexpr int kMeasureDpi = 720;

QImage measuringDevice()
{
    QImage device(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kMeasureDpi / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return device;
}

qreal portraitWidthPoints()
{
    return (QPageSize(QPageSize::A4).size(QPageSize::Millimeter).width() - 2 * kMarginMm) / 25.4 * 72;
}

QString printedDateText()
{
    return QStringLiteral("打印日期：") + DateTimeText(QDateTime::currentDateTime(), 1);
}

} // namespace

// ---- TVeskPrintDocument

TVeskPrintDocument::TVeskPrintDocument(QString title, QString period)
    : m_title(std::move(title)), m_period(std::move(period))
{
}

TVeskPrintDocument::~TVeskPrintDocument() = default;

QFont TVeskPrintDocument::PrintFont(qreal points, bool bold)
{
    QFont font = SongFont();
    // Paper takes outlines only: a colour emoji font's pictures would leave a blank, so
    // the characters the Song face lacks come from outline faces first.
    font.setFamilies(font.families() << QStringLiteral("DejaVu Sans") << QStringLiteral("Symbola"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void TVeskPrintDocument::PreparePrinter(QPrinter* printer) const
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    printer->setPageOrientation(WantsLandscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setDocName(m_period.isEmpty() ? m_title : m_title + QLatin1Char('-') + m_period);
}

void TVeskPrintDocument::WritePdf(const QString& fileName) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    PreparePrinter(&printer);
    // A painter that cannot begin is a file that cannot be written.
    if (!Paint(&printer))
        throw Exception(QStringLiteral("无法写入文件\n") + QDir::toNativeSeparators(fileName));
    // The page is right without it; only a copy or a search of the text would miss
    // the characters the writer could not name.
    try {
        RestorePdfText(fileName);
    } catch (const Exception& e) {
        qCWarning(lcVesk).noquote() << e.Message();
    }
}

bool TVeskPrintDocument::Paint(QPrinter* printer) const
{
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    PaintPages(painter, printer);
    return true;
}

void TVeskPrintDocument::PaintFooter(QPainter& painter, const QRectF& page, int number, int count)
{
    painter.save();
    painter.setFont(PrintFont(kSmallPoints));
    painter.setPen(Qt::black);
    painter.drawText(page, Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("第 %1 页 共 %2 页").arg(number).arg(count));
    painter.restore();
}

// ---- TVeskListPrint

namespace {

// The lines text takes in width, broken between words, or anywhere in a word too long.
int WrappedLines(const QString& text, const QFont& font, QPaintDevice* device, qreal width)
{
    QTextLayout lines(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lines.setTextOption(option);
    lines.beginLayout();
    int count = 0;
    for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    lines.endLayout();
    return std::max(1, count);
}

} // namespace

struct TVeskListPrint::Layout
{
    QRectF page;
    QFont title, small, head, body, bold;
    qreal unit = 1; // device units per point
    qreal rowHeight = 0, titleHeight = 0, runningHeight = 0, footerHeight = 0, padding = 0;
    std::vector<qreal> widths;
    qreal headHeight = 0;
    std::vector<qreal> rowHeights; // of each row: long texts wrap and make it taller
    struct Page
    {
        int first = 0;
        int count = 0;
        bool totals = false;
    };
    std::vector<Page> pages;
};

TVeskListPrint::TVeskListPrint(const QString& title, const QString& period, const QTableView* grid,
                               const QStringList& totals)
    : TVeskPrintDocument(title, period), m_totals(totals)
{
    const QAbstractItemModel* model = grid->model();
    const QHeaderView* header = grid->horizontalHeader();
    std::vector<int> logical;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (section < 0 || header->isSectionHidden(section))
            continue;
        logical.push_back(section);
        Column column;
        column.title = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant alignment =
            model->rowCount() > 0 ? model->index(0, section).data(Qt::TextAlignmentRole) : QVariant();
        column.alignment =
            alignment.isValid() ? Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
        m_columns.push_back(column);
    }
    const int rows = model->rowCount();
    m_rows.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        Row row;
        // A cell is one line high on paper: a break inside a text would run into the next row.
        for (int section : logical)
            row.cells << model->index(r, section).data(Qt::DisplayRole).toString().simplified();
        if (!logical.empty()) {
            const QVariant font = model->index(r, logical.front()).data(Qt::FontRole);
            row.bold = font.isValid() && font.value<QFont>().bold();
        }
        m_rows.push_back(std::move(row));
    }

    // The widths each column needs, in points at the normal size.
    const QImage device = measuringDevice();
    const QFontMetricsF body(PrintFont(kBodyPoints), &device);
    const QFontMetricsF bold(PrintFont(kBodyPoints, true), &device);
    const qreal toPoints = 72.0 / kMeasureDpi;
    const qreal padding = body.height() * 0.3;
    m_naturalWidths.assign(m_columns.size(), 0);
    for (size_t c = 0; c < m_columns.size(); ++c) {
        qreal widest = bold.horizontalAdvance(m_columns[c].title);
        for (const Row& row : m_rows)
            widest = std::max(widest, (row.bold ? bold : body).horizontalAdvance(row.cells[int(c)]));
        m_naturalWidths[c] = (widest + 2 * padding) * toPoints;
    }
}

qreal TVeskListPrint::naturalWidth(qreal pageWidthPoints) const
{
    qreal total = 0;
    for (qreal width : m_naturalWidths)
        total += std::min(width, pageWidthPoints * kWidestShare);
    return total;
}

bool TVeskListPrint::WantsLandscape() const
{
    return naturalWidth(portraitWidthPoints()) > portraitWidthPoints();
}

TVeskListPrint::Layout TVeskListPrint::layOut(QPrinter* printer) const
{
    Layout layout;
    layout.page = QRectF(QPointF(0, 0), printer->pageRect(QPrinter::DevicePixel).size());
    layout.unit = printer->resolution() / 72.0;
    const qreal pageWidthPoints = layout.page.width() / layout.unit;

    qreal scale = 1;
    const qreal natural = naturalWidth(pageWidthPoints);
    if (natural > pageWidthPoints)
        scale = std::max(kLeastScale, pageWidthPoints / natural);
    layout.title = PrintFont(kTitlePoints, true);
    layout.small = PrintFont(kSmallPoints);
    layout.head = PrintFont(kBodyPoints * scale, true);
    layout.body = PrintFont(kBodyPoints * scale);
    layout.bold = PrintFont(kBodyPoints * scale, true);

    const QFontMetricsF body(layout.body, printer);
    layout.rowHeight = body.height() * 1.6;
    layout.padding = body.height() * 0.3;
    layout.titleHeight = QFontMetricsF(layout.title, printer).height() * 1.6 +
                         QFontMetricsF(layout.small, printer).height() * 1.8;
    layout.runningHeight = QFontMetricsF(layout.small, printer).height() * 1.8;
    layout.footerHeight = QFontMetricsF(layout.small, printer).height() * 1.8;

    // Columns sized to their texts, then stretched or squeezed to the page's width.
    qreal total = 0;
    for (qreal width : m_naturalWidths) {
        layout.widths.push_back(std::min(width, pageWidthPoints * kWidestShare) * scale * layout.unit);
        total += layout.widths.back();
    }
    if (total > 0) {
        for (qreal& width : layout.widths)
            width *= layout.page.width() / total;
    }

    // A row is as tall as its most wrapped cell, and never taller than a page holds.
    const qreal rowSpace = layout.page.height() - layout.footerHeight;
    const qreal tallest = rowSpace - layout.titleHeight - layout.rowHeight * 2;
    const QFontMetricsF headMetrics(layout.head, printer), bodyMetrics(layout.body, printer),
        boldMetrics(layout.bold, printer);
    const auto heightOf = [&](const QStringList& cells, const QFont& font, const QFontMetricsF& metrics) {
        qreal height = layout.rowHeight;
        for (size_t c = 0; c < layout.widths.size(); ++c) {
            const QString& text = cells.value(int(c));
            const qreal inner = layout.widths[c] - 2 * layout.padding;
            if (text.isEmpty() || metrics.horizontalAdvance(text) <= inner)
                continue;
            const int lines = WrappedLines(text, font, printer, inner);
            height = std::max(height, lines * metrics.lineSpacing() + layout.rowHeight - metrics.height());
        }
        return std::min(height, std::max(layout.rowHeight, tallest));
    };
    QStringList titles;
    for (const Column& column : m_columns)
        titles << column.title;
    layout.headHeight = heightOf(titles, layout.head, headMetrics);
    layout.rowHeights.reserve(m_rows.size());
    for (const Row& row : m_rows)
        layout.rowHeights.push_back(row.bold ? heightOf(row.cells, layout.bold, boldMetrics)
                                             : heightOf(row.cells, layout.body, bodyMetrics));

    // Rows per page: the first page carries the title, the others a running head;
    // the column titles head every page.
    const int rows = RowCount();
    int next = 0;
    qreal room = 0;
    do {
        Layout::Page page;
        page.first = next;
        room =
            rowSpace - layout.headHeight - (layout.pages.empty() ? layout.titleHeight : layout.runningHeight);
        while (next < rows && (page.count == 0 || layout.rowHeights[size_t(next)] <= room)) {
            room -= layout.rowHeights[size_t(next)];
            ++page.count;
            ++next;
        }
        layout.pages.push_back(page);
    } while (next < rows);
    if (!m_totals.isEmpty()) {
        Layout::Page& last = layout.pages.back();
        if (room >= m_totals.size() * layout.rowHeight) {
            last.totals = true;
        } else {
            Layout::Page page;
            page.first = rows;
            page.totals = true;
            layout.pages.push_back(page);
        }
    }
    return layout;
}

int TVeskListPrint::PageCount(QPrinter* printer) const
{
    return static_cast<int>(layOut(printer).pages.size());
}

void TVeskListPrint::PaintPages(QPainter& painter, QPrinter* printer) const
{
    const Layout layout = layOut(printer);
    const int count = static_cast<int>(layout.pages.size());
    const int from = printer->fromPage() > 0 ? printer->fromPage() : 1;
    const int to = printer->toPage() > 0 ? std::min(printer->toPage(), count) : count;
    for (int page = from; page <= to; ++page) {
        if (page > from)
            printer->newPage();
        paintPage(painter, layout, page - 1);
    }
}

void TVeskListPrint::paintPage(QPainter& painter, const Layout& layout, int index) const
{
    const Layout::Page& page = layout.pages[static_cast<size_t>(index)];
    const QRectF area = layout.page;
    painter.setPen(Qt::black);
    qreal y = 0;
    if (index == 0) {
        painter.setFont(layout.title);
        const qreal titleHeight = QFontMetricsF(layout.title, painter.device()).height() * 1.6;
        painter.drawText(QRectF(0, 0, area.width(), titleHeight), Qt::AlignCenter, Title());
        y += titleHeight;
        painter.setFont(layout.small);
        const QRectF line(0, y, area.width(), layout.titleHeight - titleHeight);
        if (!Period().isEmpty())
            painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("期间：") + Period());
        painter.drawText(line, Qt::AlignRight | Qt::AlignTop, printedDateText());
        y = layout.titleHeight;
    } else {
        painter.setFont(layout.small);
        const QString head = Period().isEmpty() ? Title() : Title() + QStringLiteral("　") + Period();
        painter.drawText(QRectF(0, 0, area.width(), layout.runningHeight), Qt::AlignLeft | Qt::AlignTop,
                         head);
        y = layout.runningHeight;
    }

    QPen line(Qt::black);
    line.setWidthF(0.5 * layout.unit);
    const auto drawRow = [&](const QStringList& cells, const QFont& font, bool heading, qreal height) {
        painter.setFont(font);
        qreal x = 0;
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const QRectF cell(x, y, layout.widths[c], height);
            if (heading)
                painter.fillRect(cell, QColor(0xe8, 0xe8, 0xe8));
            painter.setPen(line);
            painter.drawRect(cell);
            const QRectF inner = cell.adjusted(layout.padding, 0, -layout.padding, 0);
            const Qt::Alignment alignment = heading ? Qt::AlignHCenter : m_columns[c].alignment;
            painter.setPen(Qt::black);
            QTextOption option(alignment | Qt::AlignVCenter);
            // A row of the one-line height has every text on one line: only a taller
            // row wraps, and only its cells need the clip (a capped row may overflow).
            if (height > layout.rowHeight) {
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                painter.save();
                painter.setClipRect(cell);
                painter.drawText(inner, cells.value(int(c)), option);
                painter.restore();
            } else {
                option.setWrapMode(QTextOption::NoWrap);
                painter.drawText(inner, cells.value(int(c)), option);
            }
            x += layout.widths[c];
        }
        y += height;
    };

    if (page.count > 0 || !page.totals) {
        QStringList titles;
        for (const Column& column : m_columns)
            titles << column.title;
        drawRow(titles, layout.head, true, layout.headHeight);
        for (int r = page.first; r < page.first + page.count; ++r) {
            const Row& row = m_rows[static_cast<size_t>(r)];
            drawRow(row.cells, row.bold ? layout.bold : layout.body, false, layout.rowHeights[size_t(r)]);
        }
    }
    if (page.totals) {
        painter.setFont(layout.bold);
        painter.setPen(Qt::black);
        for (const QString& text : m_totals) {
            painter.drawText(QRectF(layout.padding, y, area.width() - 2 * layout.padding, layout.rowHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
            y += layout.rowHeight;
        }
    }
    PaintFooter(painter, area, index + 1, static_cast<int>(layout.pages.size()));
}

// ---- TVeskPicturePrint

TVeskPicturePrint::TVeskPicturePrint(const QString& title, const QString& period, QImage picture)
    : TVeskPrintDocument(title, period), m_picture(std::move(picture))
{
}

void TVeskPicturePrint::PaintPages(QPainter& painter, QPrinter* printer) const
{
    const QRectF area(QPointF(0, 0), printer->pageRect(QPrinter::DevicePixel).size());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A chart's thin lines and small figures blur in a lossy picture.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setPen(Qt::black);
    const QFont title = PrintFont(kTitlePoints, true);
    const QFont small = PrintFont(kSmallPoints);
    const qreal titleHeight = QFontMetricsF(title, printer).height() * 1.6;
    const qreal lineHeight = QFontMetricsF(small, printer).height() * 1.8;
    painter.setFont(title);
    const QString heading = Period().isEmpty() ? Title() : Title() + QStringLiteral("　") + Period();
    painter.drawText(QRectF(0, 0, area.width(), titleHeight), Qt::AlignCenter, heading);
    painter.setFont(small);
    painter.drawText(QRectF(0, titleHeight, area.width(), lineHeight), Qt::AlignRight | Qt::AlignTop,
                     printedDateText());
    const QRectF room(0, titleHeight + lineHeight, area.width(),
                      area.height() - titleHeight - 2 * lineHeight);
    if (!m_picture.isNull() && room.isValid()) {
        QSizeF size = m_picture.size();
        size.scale(room.size(), Qt::KeepAspectRatio);
        const QRectF target(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
        painter.drawImage(target, m_picture);
    }
    PaintFooter(painter, area, 1, 1);
}

// ---- TVeskReceiptPrint

namespace {

constexpr qreal kSlipWidthMm = 241;
constexpr qreal kSlipHeightMm = 93;
constexpr qreal kSlipMarginMm = 6;

} // namespace

TVeskReceiptPrint::TVeskReceiptPrint(TReceiptSlip slip)
    : TVeskPrintDocument(slip.title, slip.number), m_slip(std::move(slip))
{
}

QPageSize TVeskReceiptPrint::SlipPageSize()
{
    return QPageSize(QSizeF(kSlipWidthMm, kSlipHeightMm), QPageSize::Millimeter,
                     QStringLiteral("收据 241×93"));
}

int TVeskReceiptPrint::CopiesPerPage(const QSizeF& pageMm)
{
    // Each copy keeps the slip's proportions across the page's printable width.
    const qreal width = pageMm.width() - 2 * kSlipMarginMm, height = pageMm.height() - 2 * kSlipMarginMm;
    const qreal slip = width * (kSlipHeightMm - 2 * kSlipMarginMm) / (kSlipWidthMm - 2 * kSlipMarginMm);
    return std::max(1, std::min(2, int(height / slip)));
}

void TVeskReceiptPrint::PreparePrinter(QPrinter* printer) const
{
    printer->setPageSize(SlipPageSize());
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(kSlipMarginMm, kSlipMarginMm, kSlipMarginMm, kSlipMarginMm),
                            QPageLayout::Millimeter);
    printer->setDocName(Title() + QLatin1Char('-') + m_slip.number);
}

void TVeskReceiptPrint::PaintPages(QPainter& painter, QPrinter* printer) const
{
    const QRectF page(QPointF(0, 0), printer->pageRect(QPrinter::DevicePixel).size());
    const qreal unit = printer->resolution() / 72.0; // device pixels per point
    const QSizeF paperMm = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
    const int copies = CopiesPerPage(paperMm);
    const qreal slipHeight =
        std::min(page.height() / copies,
                 page.width() * (kSlipHeightMm - 2 * kSlipMarginMm) / (kSlipWidthMm - 2 * kSlipMarginMm));
    for (int copy = 0; copy < copies; ++copy) {
        const QRectF area(0, copy * (page.height() / copies), page.width(), slipHeight);
        if (copy > 0) {
            QPen cut(Qt::gray, 0.5 * unit, Qt::DashLine);
            painter.setPen(cut);
            painter.drawLine(QPointF(0, area.top() - 3 * unit), QPointF(page.width(), area.top() - 3 * unit));
        }
        paintSlip(painter, area, unit);
    }
}

void TVeskReceiptPrint::paintSlip(QPainter& painter, const QRectF& area, qreal unit) const
{
    painter.save();
    painter.translate(area.topLeft());
    const qreal w = area.width(), h = area.height();
    // The slip's parts in shares of its height, so any paper size reads alike.
    const QFont name = PrintFont(11, true), title = PrintFont(18, true), body = PrintFont(10.5),
                small = PrintFont(9), words = PrintFont(12, true);
    const auto text = [&](const QRectF& r, int flags, const QString& t, const QFont& f) {
        painter.setFont(f);
        painter.setPen(Qt::black);
        const QFontMetricsF m(f, painter.device());
        painter.drawText(r, flags, m.elidedText(t, Qt::ElideRight, r.width()));
    };
    const qreal nameH = h * 0.11, titleH = h * 0.16, infoH = h * 0.09;
    text(QRectF(0, 0, w, nameH), Qt::AlignCenter, m_slip.unitName, name);
    text(QRectF(0, nameH, w, titleH), Qt::AlignCenter, m_slip.title, title);
    // A double rule under the title, as printed forms have it.
    {
        const QFontMetricsF m(title, painter.device());
        const qreal half = m.horizontalAdvance(m_slip.title) / 2 + 6 * unit;
        painter.setPen(QPen(Qt::black, 0.6 * unit));
        const qreal y = nameH + titleH * 0.85;
        painter.drawLine(QPointF(w / 2 - half, y), QPointF(w / 2 + half, y));
        painter.drawLine(QPointF(w / 2 - half, y + 2 * unit), QPointF(w / 2 + half, y + 2 * unit));
    }
    if (!m_slip.reprint.isEmpty())
        text(QRectF(0, 0, w, nameH), Qt::AlignRight | Qt::AlignVCenter, m_slip.reprint, small);
    const qreal infoY = nameH + titleH;
    text(QRectF(0, infoY, w / 2, infoH), Qt::AlignLeft | Qt::AlignVCenter,
         QStringLiteral("日期：") + m_slip.date, body);
    text(QRectF(w / 2, infoY, w / 2, infoH), Qt::AlignRight | Qt::AlignVCenter,
         QStringLiteral("收据编号：") + m_slip.number, body);

    // The grid: four rows of caption and value.
    const qreal gridY = infoY + infoH, rowH = h * 0.12, capW = w * 0.14, pad = 2 * unit;
    painter.setPen(QPen(Qt::black, 0.8 * unit));
    const QRectF grid(0, gridY, w, 4 * rowH);
    painter.drawRect(grid);
    painter.setPen(QPen(Qt::black, 0.4 * unit));
    for (int r = 1; r < 4; ++r)
        painter.drawLine(QPointF(0, gridY + r * rowH), QPointF(w, gridY + r * rowH));
    const auto cell = [&](qreal x, qreal width, int row, const QString& caption, const QString& value,
                          const QFont& valueFont, Qt::Alignment valueAlign = Qt::AlignLeft) {
        const qreal y = gridY + row * rowH;
        painter.setPen(QPen(Qt::black, 0.4 * unit));
        painter.drawLine(QPointF(x + capW, y), QPointF(x + capW, y + rowH));
        if (x > 0)
            painter.drawLine(QPointF(x, y), QPointF(x, y + rowH));
        text(QRectF(x + pad, y, capW - 2 * pad, rowH), Qt::AlignCenter, caption, body);
        text(QRectF(x + capW + pad, y, width - capW - 2 * pad, rowH), int(valueAlign | Qt::AlignVCenter),
             value, valueFont);
    };
    const qreal half = w / 2;
    cell(0, half, 0, QStringLiteral("往来单位"), m_slip.partner, body);
    cell(half, half, 0, QStringLiteral("款项类别"), m_slip.kind, body);
    cell(0, half, 1, QStringLiteral("款项用途"), m_slip.purpose, body);
    cell(half, half, 1, QStringLiteral("收据凭证"), m_slip.voucher, body);
    const qreal figuresW = w * 0.26;
    cell(0, w - figuresW, 2, QStringLiteral("人民币（大写）"), m_slip.amountWords, words);
    cell(w - figuresW, figuresW, 2, QStringLiteral("小写"), m_slip.amountFigures, words, Qt::AlignRight);
    cell(0, w, 3, QStringLiteral("备注"), m_slip.remark, body);

    // The people: who handled it, and the two lines to sign.
    const qreal peopleY = gridY + 4 * rowH + h * 0.03, peopleH = h - (gridY + 4 * rowH + h * 0.03);
    const QStringList people = QStringList{QStringLiteral("经手人：") + m_slip.handler} + [this] {
        QStringList lines;
        for (const QString& s : m_slip.signatures)
            lines << s + QStringLiteral("：");
        return lines;
    }();
    const qreal each = w / std::max<qsizetype>(1, people.size());
    for (qsizetype i = 0; i < people.size(); ++i) {
        const QRectF r(i * each, peopleY, each, std::min(peopleH, rowH));
        text(r, Qt::AlignLeft | Qt::AlignVCenter, people[i], body);
        if (i > 0) {
            const QFontMetricsF m(body, painter.device());
            const qreal x = r.left() + m.horizontalAdvance(people[i]);
            painter.setPen(QPen(Qt::black, 0.4 * unit));
            painter.drawLine(QPointF(x, r.bottom() - rowH * 0.2),
                             QPointF(r.right() - 8 * unit, r.bottom() - rowH * 0.2));
        }
    }
    painter.restore();
}

// ---- the views' two actions

void PrintWithPreview(const TVeskPrintDocument& document, QWidget* owner)
{
    QPrinter printer(QPrinter::HighResolution);
    document.PreparePrinter(&printer);
    QPrintPreviewDialog dialog(&printer, owner);
    dialog.setObjectName(QStringLiteral("dlg打印预览"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + document.Title());
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document](QPrinter* target) { document.Paint(target); });
    FitOnScreen(&dialog, QSize(1000, 800));
    dialog.exec();
}

bool PrintWithDialog(const TVeskPrintDocument& document, QWidget* owner)
{
    QPrinter printer(QPrinter::HighResolution);
    document.PreparePrinter(&printer);
    QPrintDialog dialog(&printer, owner);
    dialog.setObjectName(QStringLiteral("dlg打印"));
    dialog.setWindowTitle(QStringLiteral("打印 - ") + document.Title());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!document.Paint(&printer)) {
        ErrorBox(QStringLiteral("无法开始打印。"), owner);
        return false;
    }
    return true;
}

void SavePdf(const TVeskPrintDocument& document, QWidget* owner)
{
    SavePdfFile(document, owner);
}

bool SavePdfFile(const TVeskPrintDocument& document, QWidget* owner)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlg导出PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("PDF文件(*.pdf)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(SaveFolderPath(SaveFolder::Documents));
    const QString suggested =
        SuggestedSaveName(document.Title(), document.Period(), QStringLiteral("pdf"), SaveFolder::Documents);
    QString fileName = ChooseSaveName(&dialog, suggested);
    if (fileName.isEmpty())
        return false;
    fileName = WithSuffix(fileName, QStringLiteral("pdf"));
    try {
        document.WritePdf(fileName);
    } catch (const Exception& e) {
        ErrorBox(e.Message(), owner);
        return false;
    }
    OpenSavedFile(fileName, owner);
    return true;
}

} // namespace vesk
