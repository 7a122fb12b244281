// The list frame base: a title, a toolbar of five buttons and a read-only grid over
// the rows of one data module. Concrete frames supply the module and the dialog.
#pragma once

#include "ui/Editmode.h"
#include "vesk/Veskbase.h"

#include <QFont>
#include <QList>
#include <QToolBar>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vesk {
class TVeskDataGrid;
class TVeskDataSet;
} // namespace vesk

using vesk::SongFont;

// Runs a user's action and shows in an error box what escapes it, so that no
// exception ever crosses the event loop; the program goes on.
void GuardUserAction(QWidget* owner, const std::function<void()>& action);

// A toolbar whose background runs in a soft vertical gradient.
class TGradientToolBar : public QToolBar
{
public:
    explicit TGradientToolBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A toolbar button with its caption beside its picture (normal and hot states from
// the main data module); width × height is its least size, larger fonts widen it.
QToolButton* AddToolbarButton(QToolBar* bar, const QString& name, const QString& caption, int picture,
                              int width, int height);

// Puts a toolbar's buttons into rows, in the given order; a hidden button leaves no gap.
// The buttons keep their names and handlers.
void ArrangeToolbarRows(QToolBar* bar, const QList<QList<QToolButton*>>& rows);

class TShowDataFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TShowDataFrame(QWidget* owner = nullptr);
    ~TShowDataFrame() override;

    QLabel* pnlTitle;
    QToolBar* tlb1;
    QToolButton* btn添加;
    QToolButton* btn删除;
    QToolButton* btn修改;
    QToolButton* btn导出; // no handler here: a frame that exports connects its own
    QToolButton* btn打印;
    QToolButton* btn导出PDF;
    QToolButton* btn关闭;
    vesk::TVeskDataGrid* grd数据;

    // The host's reference to this frame; written null when the frame is destroyed.
    TShowDataFrame** HostSlot = nullptr;

    void SetTitle(const QString& title);
    QString Title() const;
    // ds数据: the row set the grid shows (the concrete frame's data module's).
    void SetDataSet(vesk::TVeskDataSet* dataSet);
    vesk::TVeskDataSet* DataSet() const;

    virtual void OpenEditor(TEditMode mode) = 0;
    virtual void DeleteCurrent() = 0;

    void btn添加Click();
    void btn删除Click();
    void btn修改Click();
    void btn关闭Click();
    // The list as the grid shows it, with the frame's period and totals: through the
    // preview, or into a PDF file. Nothing to print on a closed or empty list.
    void btn打印Click();
    void btn导出PDFClick();
    // What heads and closes the printed list; a frame with a period or totals says so.
    virtual QString PrintPeriod() const { return QString(); }
    virtual QString PrintTitle() const { return Title(); }
    virtual QStringList PrintTotals() const { return QStringList(); }

signals:
    // Emitted first thing in the destructor, while the frame is still whole.
    void destroying(TShowDataFrame* frame);

protected:
    struct TSearchPanel
    {
        QWidget* panel;
        QComboBox* combo;
        QLineEdit* edit;
        QPushButton* button;
    };
    // A search row between the toolbar and the grid: the column to search (one item),
    // the text and 查询. The frame connects the button and Enter itself.
    TSearchPanel AddSearchPanel(const QString& column);

    bool eventFilter(QObject* watched, QEvent* event) override;
};
