// Printing and PDF for the lists and the chart: a document lays its pages out for
// whatever page the printer has, so the preview, the printer and a PDF file show the
// same pages.
#pragma once

#include <QImage>
#include <QList>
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
    void PreparePrinter(QPrinter* printer) const;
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

// The preview, with the desktop's print dialog behind its print button.
void PrintWithPreview(const TVeskPrintDocument& document, QWidget* owner);
// Asks for the file (suggested as exports are, in the documents folder), writes the
// PDF and opens it; a write that fails is said in an error box.
void SavePdf(const TVeskPrintDocument& document, QWidget* owner);

} // namespace vesk
