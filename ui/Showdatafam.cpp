#include "ui/Showdatafam.h"

#include "data/Maindm.h"
#include "ui/Accessrights.h"
#include "ui/Toolbarpictures.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdatagrid.h"
#include "vesk/Veskdataset.h"
#include "vesk/Veskprint.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

void GuardUserAction(QWidget* owner, const std::function<void()>& action)
{
    try {
        action();
    } catch (const vesk::Exception& e) {
        ErrorBox(e.Message(), owner);
    } catch (const std::exception& e) {
        ErrorBox(vesk::UnexpectedErrorText(e), owner);
    } catch (...) {
        ErrorBox(QString(), owner);
    }
}

TGradientToolBar::TGradientToolBar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void TGradientToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor base = palette().color(QPalette::Button);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, base.lighter(112));
    gradient.setColorAt(1, base.darker(108));
    p.fillRect(rect(), gradient);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

QToolButton* AddToolbarButton(QToolBar* bar, const QString& name, const QString& caption, int picture,
                              int width, int height)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(ToolbarIcon(picture));
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true); // the hot picture shows while the pointer is over it
    button->setMinimumSize(width, height);
    button->setFocusPolicy(Qt::TabFocus);
    bar->addWidget(button);
    return button;
}

TShowDataFrame::TShowDataFrame(QWidget* owner) : QWidget(owner)
{
    setFont(SongFont(15));
    // The host's frame area is white; a frame keeps the ordinary window colours.
    setPalette(QApplication::palette());
    setAutoFillBackground(true);

    pnlTitle = new QLabel(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setAlignment(Qt::AlignCenter);
    pnlTitle->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlTitle->setMinimumHeight(25);

    tlb1 = new TGradientToolBar(this);
    tlb1->setObjectName(QStringLiteral("tlb1"));
    tlb1->setIconSize(QSize(24, 24));
    btn添加 = AddToolbarButton(tlb1, QStringLiteral("btn添加"), QStringLiteral("添加(&A)"), 0, 89, 30);
    btn删除 = AddToolbarButton(tlb1, QStringLiteral("btn删除"), QStringLiteral("删除(&D)"), 1, 89, 30);
    btn修改 = AddToolbarButton(tlb1, QStringLiteral("btn修改"), QStringLiteral("修改(&E)"), 2, 89, 30);
    btn导出 = AddToolbarButton(tlb1, QStringLiteral("btn导出"), QStringLiteral("导出(&F)"), 9, 89, 30);
    btn打印 = AddToolbarButton(tlb1, QStringLiteral("btn打印"), QStringLiteral("打印(&P)"), 14, 89, 30);
    btn导出PDF = AddToolbarButton(tlb1, QStringLiteral("btn导出PDF"), QStringLiteral("导出PDF"), 9, 89, 30);
    btn关闭 = AddToolbarButton(tlb1, QStringLiteral("btn关闭"), QStringLiteral("关闭(&C)"), 3, 89, 30);

    grd数据 = new vesk::TVeskDataGrid(this);
    grd数据->setObjectName(QStringLiteral("grd数据"));
    grd数据->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grd数据->verticalHeader()->setVisible(true); // the row indicator
    // A double click anywhere in the grid counts: rows, empty space, the titles and the
    // row indicator. One on a title's border is left to the header (column sizing).
    grd数据->viewport()->installEventFilter(this);
    connect(grd数据->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this] { btn修改Click(); });
    connect(grd数据->verticalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int row) {
        if (row >= 0 && row < grd数据->model()->rowCount())
            grd数据->selectRow(row);
        btn修改Click();
    });

    // Enter on a row opens it for change, as a double click does.
    connect(grd数据, &vesk::TVeskDataGrid::rowChosen, this, [this] { btn修改Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTitle);
    layout->addWidget(tlb1);
    layout->addWidget(grd数据, 1);

    connect(btn添加, &QToolButton::clicked, this, [this] { btn添加Click(); });
    connect(btn删除, &QToolButton::clicked, this, [this] { btn删除Click(); });
    connect(btn修改, &QToolButton::clicked, this, [this] { btn修改Click(); });
    connect(btn关闭, &QToolButton::clicked, this, [this] { btn关闭Click(); });
    connect(btn打印, &QToolButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn打印Click(); }); });
    connect(btn导出PDF, &QToolButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn导出PDFClick(); }); });
}

TShowDataFrame::~TShowDataFrame()
{
    emit destroying(this);
    if (HostSlot && *HostSlot == this)
        *HostSlot = nullptr;
}

void TShowDataFrame::SetTitle(const QString& title)
{
    pnlTitle->setText(title);
    // Each list remembers its user's column widths under its own title.
    grd数据->SetSettingsKey(title);
}

QString TShowDataFrame::Title() const
{
    return pnlTitle->text();
}

void TShowDataFrame::SetDataSet(vesk::TVeskDataSet* dataSet)
{
    if (DataSet())
        disconnect(DataSet(), &vesk::TVeskDataSet::fillFailed, this, nullptr);
    grd数据->SetDataSet(dataSet);
    // A fill that breaks off keeps what it read; the user learns the list is short.
    if (dataSet)
        connect(dataSet, &vesk::TVeskDataSet::fillFailed, this,
                [this](const QString& message) { ErrorBox(message, this); });
}

vesk::TVeskDataSet* TShowDataFrame::DataSet() const
{
    return grd数据->DataSet();
}

void TShowDataFrame::btn添加Click()
{
    if (!CheckRight(TRight::Add, this))
        return;
    GuardUserAction(this, [this] { OpenEditor(TEditMode::Add); });
}

void TShowDataFrame::btn删除Click()
{
    if (!CheckRight(TRight::Delete, this))
        return;
    GuardUserAction(this, [this] { DeleteCurrent(); });
}

void TShowDataFrame::btn修改Click()
{
    const vesk::TVeskDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->RecordCount() <= 0)
        return;
    if (!CheckRight(TRight::Edit, this))
        return;
    GuardUserAction(this, [this] { OpenEditor(TEditMode::Modify); });
}

void TShowDataFrame::btn关闭Click()
{
    // The button's own click processing is still on the stack: release later.
    hide();
    deleteLater();
}

void TShowDataFrame::btn打印Click()
{
    const vesk::TVeskDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->RecordCount() <= 0) {
        InfoBox(QStringLiteral("没有数据"), this);
        return;
    }
    vesk::PrintWithPreview(vesk::TVeskListPrint(PrintTitle(), PrintPeriod(), grd数据, PrintTotals()), this);
}

void TShowDataFrame::btn导出PDFClick()
{
    const vesk::TVeskDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->RecordCount() <= 0) {
        InfoBox(QStringLiteral("没有数据"), this);
        return;
    }
    vesk::SavePdf(vesk::TVeskListPrint(PrintTitle(), PrintPeriod(), grd数据, PrintTotals()), this);
}

bool TShowDataFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grd数据->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The row under the pointer is the one to change, even when no press came first.
        const QModelIndex index = grd数据->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid())
            grd数据->setCurrentIndex(index);
        btn修改Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TShowDataFrame::TSearchPanel TShowDataFrame::AddSearchPanel(const QString& column)
{
    TSearchPanel search;
    search.panel = new QWidget(this);
    search.panel->setObjectName(QStringLiteral("pnl3"));
    search.combo = new QComboBox(search.panel);
    search.combo->setObjectName(QStringLiteral("cbb查询"));
    search.combo->addItem(column);
    search.combo->setCurrentIndex(0);
    search.edit = new QLineEdit(search.panel);
    search.edit->setObjectName(QStringLiteral("edt查询"));
    search.edit->setMinimumWidth(200);
    search.button = new QPushButton(QStringLiteral("查询"), search.panel);
    search.button->setObjectName(QStringLiteral("btn查询"));
    search.button->setAutoDefault(false);
    auto* row = new QHBoxLayout(search.panel);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(search.combo);
    row->addWidget(search.edit);
    row->addWidget(search.button);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(grd数据), search.panel);
    return search;
}

void ArrangeToolbarRows(QToolBar* bar, const QList<QList<QToolButton*>>& rows)
{
    auto* panel = new QWidget(bar);
    panel->setObjectName(QStringLiteral("pnlButtons"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const QList<QToolButton*>& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        for (QToolButton* button : row) {
            for (QAction* action : bar->actions()) {
                if (bar->widgetForAction(action) == button)
                    bar->removeAction(action);
            }
            button->setParent(panel);
            button->show();
            line->addWidget(button);
        }
        line->addStretch(1);
        layout->addLayout(line);
    }
    bar->addWidget(panel);
}
