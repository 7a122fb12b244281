// Printing and PDF for the lists and the chart: a document lays its pages out for
// whatever page the printer has, so the preview, the printer and a PDF file show the
// same pages.
#pragma once

#include <QImage>
#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;
class QPrinter;
class QTableView;
class QWidget;

namespace vesk {

class TVeskPrintDocument
{
public:
    TVeskPrintDocument(QString title, QString period);
    virtual ~TVeskPrintDocument();

    const QString& Title() const { return m_title; }
    const QString& Period() const { return m_period; }

    // Paints every page, or the range chosen in the print dialog; false where the
    // printer (or the file) cannot be started.
    bool Paint(QPrinter* printer) const;
    virtual int PageCount(QPrinter* printer) const = 0;
    // Whether the content needs a landscape page to be read whole.
    virtual bool WantsLandscape() const = 0;

    // A4 with margins, turned to the orientation the content wants.
    virtual void PreparePrinter(QPrinter* printer) const;
    // Raises where the file cannot be written.
    void WritePdf(const QString& fileName) const;

protected:
    virtual void PaintPages(QPainter& painter, QPrinter* printer) const = 0;
    // The page's own lines: the footer "第 n 页 共 m 页".
    static void PaintFooter(QPainter& painter, const QRectF& page, int number, int count);
    // The Song-style face at a size in points, for whatever device draws it.
    static QFont PrintFont(qreal points, bool bold = false);

private:
    QString m_title;
    QString m_period;
};

// A list as its grid shows it now: the visible columns in their shown order, their
// titles and alignment, the rows in the grid's (sorted) order with their shown
// texts; bold rows (a total row of the list) stay bold. Totals lines follow the
// last row.
class TVeskListPrint : public TVeskPrintDocument
{
public:
    TVeskListPrint(const QString& title, const QString& period, const QTableView* grid,
                   const QStringList& totals = {});

    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    int RowCount() const { return static_cast<int>(m_rows.size()); }

    int PageCount(QPrinter* printer) const override;
    bool WantsLandscape() const override;

protected:
    void PaintPages(QPainter& painter, QPrinter* printer) const override;

private:
    struct Column
    {
        QString title;
        Qt::Alignment alignment;
    };
    struct Row
    {
        QStringList cells;
        bool bold = false;
    };
    struct Layout;
    Layout layOut(QPrinter* printer) const;
    // The columns' widths side by side, none wider than its share of the page.
    qreal naturalWidth(qreal pageWidthPoints) const;
    void paintPage(QPainter& painter, const Layout& layout, int page) const;

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    QStringList m_totals;
    std::vector<qreal> m_naturalWidths; // points, at the normal size
};

// One picture on one page under its title, as large as the page allows.
class TVeskPicturePrint : public TVeskPrintDocument
{
public:
    TVeskPicturePrint(const QString& title, const QString& period, QImage picture);

    int PageCount(QPrinter*) const override { return 1; }
    bool WantsLandscape() const override { return m_picture.width() > m_picture.height(); }

protected:
    void PaintPages(QPainter& painter, QPrinter* printer) const override;

private:
    QImage m_picture;
};

// What a 收款收据 or 付款单 of one entry says, every text as printed.
struct TReceiptSlip
{
    QString unitName; // the business, above the title
    QString title;    // 收款收据, 付款单
    QString number, date, partner, purpose, kind, voucher;
    QString amountFigures; // ¥1,005.08
    QString amountWords;   // 壹仟零伍元零捌分
    QString handler, remark;
    QStringList signatures; // the two lines to sign: 收款人, 交款人 or 领款人, 审批人
    QString reprint;        // "补打 2026-12-25" on a reprint, else empty
};

// One entry's slip. On its own paper (241 × 93 mm, the default) it fills the page;
// a page with room for two (A4) takes two copies, one above the other, to cut apart.
class TVeskReceiptPrint : public TVeskPrintDocument
{
public:
    explicit TVeskReceiptPrint(TReceiptSlip slip);

    static QPageSize SlipPageSize();
    const TReceiptSlip& Slip() const { return m_slip; }
    // The copies a page of that size in millimetres (width × height, portrait or not) takes.
    static int CopiesPerPage(const QSizeF& pageMm);

    int PageCount(QPrinter*) const override { return 1; }
    bool WantsLandscape() const override { return true; }
    void PreparePrinter(QPrinter* printer) const override;

protected:
    void PaintPages(QPainter& painter, QPrinter* printer) const override;

private:
    void paintSlip(QPainter& painter, const QRectF& area, qreal unit) const;
    TReceiptSlip m_slip;
};

// The desktop's print dialog, then the printer; false when the user cancels or the
// printer cannot start (said in a box).
bool PrintWithDialog(const TVeskPrintDocument& document, QWidget* owner);
// As SavePdf, and says whether the file was written.
bool SavePdfFile(const TVeskPrintDocument& document, QWidget* owner);

// The preview, with the desktop's print dialog behind its print button.
void PrintWithPreview(const TVeskPrintDocument& document, QWidget* owner);
// Asks for the file (suggested as exports are, in the documents folder), writes the
// PDF and opens it; a write that fails is said in an error box.
void SavePdf(const TVeskPrintDocument& document, QWidget* owner);

} // namespace vesk
