#include "analysis/Graphfrm.h"
#include "accounts/Accountbox.h"
#include "data/Maindm.h"
#include <algorithm>

#include "analysis/Graphinoutfam.h"
#include "ui/Showdatafam.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskprint.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(true);
    return box;
}

} // namespace

T图表窗口::T图表窗口(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("图表窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(560, 360);

    createControls();
    layOut();
    createSaveDialog();
    connectControls();
    vesk::FitOnScreen(this, QSize(860, 600));
}

// The page of the income and expense chart: the month, the lines to show, the outputs.
void T图表窗口::createControls()
{
    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    pgc1->setDocumentMode(true);
    ts收支 = new QWidget;
    ts收支->setObjectName(QStringLiteral("ts收支"));
    pgc1->addTab(ts收支, QStringLiteral("收支图表"));

    pnl1 = new QWidget(ts收支);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    dtp收支 = new QDateEdit(QDate::currentDate(), pnl1);
    dtp收支->setObjectName(QStringLiteral("dtp收支"));
    dtp收支->setCalendarPopup(true);
    // The chart is of a month, so the picker says the month.
    dtp收支->setDisplayFormat(QStringLiteral("yyyy年M月"));
    dtp收支->setMinimumWidth(dtp收支->fontMetrics().horizontalAdvance(QStringLiteral("0000年00月")) + 40);
    btn上月 = new QToolButton(pnl1);
    btn上月->setObjectName(QStringLiteral("btn上月"));
    btn上月->setText(QStringLiteral("◀"));
    btn上月->setToolTip(QStringLiteral("上月"));
    btn下月 = new QToolButton(pnl1);
    btn下月->setObjectName(QStringLiteral("btn下月"));
    btn下月->setText(QStringLiteral("▶"));
    btn下月->setToolTip(QStringLiteral("下月"));
    btn收支 = new QPushButton(QStringLiteral("查看"), pnl1);
    btn收支->setObjectName(QStringLiteral("btn收支"));
    btn收支->setDefault(true);
    chk收入 = checkBox(pnl1, QStringLiteral("chk收入"), QStringLiteral("收入"));
    chk支出 = checkBox(pnl1, QStringLiteral("chk支出"), QStringLiteral("支出"));
    // Shown, so that the balance line can be hidden like the other two.
    chk收支合计 = checkBox(pnl1, QStringLiteral("chk收支合计"), QStringLiteral("收支合计"));
    chk余额 = checkBox(pnl1, QStringLiteral("chk余额"), QStringLiteral("余额"));
    chk余额->setChecked(false);
    btn收支保存图片 = new QPushButton(QStringLiteral("保存图片"), pnl1);
    btn收支保存图片->setObjectName(QStringLiteral("btn收支保存图片"));
    btn收支打印 = new QPushButton(QStringLiteral("打印"), pnl1);
    btn收支打印->setObjectName(QStringLiteral("btn收支打印"));
    btn收支导出PDF = new QPushButton(QStringLiteral("导出PDF"), pnl1);
    btn收支导出PDF->setObjectName(QStringLiteral("btn收支导出PDF"));
}

void T图表窗口::layOut()
{
    // The month and the picture's outputs on one row, the lines to show on the next, so
    // the window still fits a small or scaled screen.
    auto* rows = new QVBoxLayout(pnl1);
    rows->setContentsMargins(6, 6, 6, 6);
    auto* top = new QHBoxLayout;
    top->addWidget(btn上月);
    cbb账户 = new T账户选择框(pnl1);
    cbb账户->setObjectName(QStringLiteral("cbb账户"));
    if (主数据模块) {
        try {
            cbb账户->Reload(true, true);
        } catch (const vesk::Exception& e) {
            ErrorBox(e.Message(), this);
        }
    }
    top->addWidget(dtp收支);
    top->addWidget(btn下月);
    top->addWidget(btn收支);
    top->addStretch();
    top->addWidget(btn收支保存图片);
    top->addWidget(btn收支打印);
    top->addWidget(btn收支导出PDF);
    auto* lines = new QHBoxLayout;
    lines->addWidget(cbb账户);
    lines->addWidget(chk收入);
    lines->addWidget(chk支出);
    lines->addWidget(chk收支合计);
    lines->addWidget(chk余额);
    lines->addStretch();
    rows->addLayout(top);
    rows->addLayout(lines);

    pnl收支 = new QWidget(ts收支);
    pnl收支->setObjectName(QStringLiteral("pnl收支"));
    auto* chartArea = new QVBoxLayout(pnl收支);
    chartArea->setContentsMargins(0, 0, 0, 0);

    auto* page = new QVBoxLayout(ts收支);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(pnl1);
    page->addWidget(pnl收支, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pgc1);
}

// The picture's save dialog, PNG or BMP, in the pictures folder.
void T图表窗口::createSaveDialog()
{
    dlgSave收支 = new QFileDialog(this);
    dlgSave收支->setObjectName(QStringLiteral("dlgSave收支"));
    dlgSave收支->setAcceptMode(QFileDialog::AcceptSave);
    dlgSave收支->setFileMode(QFileDialog::AnyFile);
    dlgSave收支->setNameFilters({QStringLiteral("png格式 (*.png)"), QStringLiteral("bmp格式 (*.bmp)")});
    // The list shows the filter's own text; Qt needs the pattern in it to read it.
    dlgSave收支->setOption(QFileDialog::HideNameFilterDetails);
    dlgSave收支->setDefaultSuffix(QStringLiteral("png"));
    dlgSave收支->setDirectory(vesk::SaveFolderPath(vesk::SaveFolder::Pictures));
    dlgSave收支->selectFile(QStringLiteral("收支图表"));
    // The default suffix follows the chosen type.
    connect(dlgSave收支, &QFileDialog::filterSelected, this, [this](const QString& filter) {
        dlgSave收支->setDefaultSuffix(filter.contains(QLatin1String("bmp")) ? QStringLiteral("bmp")
                                                                            : QStringLiteral("png"));
    });
}

// Each control to its handler, each run guarded so a failure shows its box.
void T图表窗口::connectControls()
{
    connect(btn收支, &QPushButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn收支Click(); }); });
    // toggled, not clicked: a box set by the program hides or shows its line as a
    // click would.
    connect(chk收入, &QCheckBox::toggled, this,
            [this] { GuardUserAction(this, [this] { chk收入Click(); }); });
    connect(chk支出, &QCheckBox::toggled, this,
            [this] { GuardUserAction(this, [this] { chk支出Click(); }); });
    connect(chk收支合计, &QCheckBox::toggled, this,
            [this] { GuardUserAction(this, [this] { chk收支合计Click(); }); });
    connect(chk余额, &QCheckBox::toggled, this,
            [this] { GuardUserAction(this, [this] { chk余额Click(); }); });
    connect(btn收支保存图片, &QPushButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn收支保存图片Click(); }); });
    connect(btn收支打印, &QPushButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn收支打印Click(); }); });
    connect(btn收支导出PDF, &QPushButton::clicked, this,
            [this] { GuardUserAction(this, [this] { btn收支导出PDFClick(); }); });
    connect(btn上月, &QToolButton::clicked, this,
            [this] { GuardUserAction(this, [this] { StepMonth(-1); }); });
    connect(btn下月, &QToolButton::clicked, this,
            [this] { GuardUserAction(this, [this] { StepMonth(1); }); });
}

void T图表窗口::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_firstShown)
        return;
    m_firstShown = true;
    // After the window is up, so that a box about an empty month has it to sit on.
    QTimer::singleShot(0, this, [this] { GuardUserAction(this, [this] { btn收支Click(); }); });
}

bool T图表窗口::bmpChosen() const
{
    return dlgSave收支->selectedNameFilter().contains(QLatin1String("bmp"));
}

void T图表窗口::StepMonth(int months)
{
    {
        const QSignalBlocker blocker(dtp收支);
        dtp收支->setDate(dtp收支->date().addMonths(months));
    }
    btn收支Click();
}

QString T图表窗口::SuggestedFileName() const
{
    const QDate date = Chart ? Chart->SelectedDate : dtp收支->date();
    return vesk::SuggestedSaveName(
        QStringLiteral("收支图表"), QStringLiteral("%1年%2月").arg(date.year()).arg(date.month()),
        bmpChosen() ? QStringLiteral("bmp") : QStringLiteral("png"), vesk::SaveFolder::Pictures);
}

T图表窗口::~T图表窗口() = default;

void T图表窗口::btn收支Click()
{
    delete Chart;
    Chart = nullptr;
    auto* frame = new T收支图表框架(pnl收支);
    frame->setObjectName(QStringLiteral("Chart"));
    frame->OwnerHandle = this;
    pnl收支->layout()->addWidget(frame);
    frame->show();
    // Sized now, not on the next layout pass, so that a saved picture has its size.
    pnl收支->layout()->activate();
    Chart = frame;
    try {
        Chart->RunningBalanceVisible = chk余额->isChecked();
        Chart->Account = std::max<qint64>(cbb账户->Account(), 0);
        Chart->ShowMonth(dtp收支->date());
        for (QCheckBox* box : {chk收入, chk支出, chk收支合计})
            box->setChecked(true);
    } catch (...) {
        delete Chart;
        Chart = nullptr;
        throw;
    }
}

void T图表窗口::chk收入Click()
{
    if (Chart)
        Chart->SetIncomeVisible(chk收入->isChecked());
}

void T图表窗口::chk支出Click()
{
    if (Chart)
        Chart->SetExpenseVisible(chk支出->isChecked());
}

void T图表窗口::chk收支合计Click()
{
    if (Chart)
        Chart->SetBalanceVisible(chk收支合计->isChecked());
}

void T图表窗口::chk余额Click()
{
    if (Chart)
        Chart->SetRunningBalanceVisible(chk余额->isChecked());
}

void T图表窗口::btn收支保存图片Click()
{
    if (!Chart)
        return;
    QString fileName = vesk::ChooseSaveName(dlgSave收支, SuggestedFileName());
    if (fileName.isEmpty())
        return;
    // The typed suffix says the format; without one, the chosen type does.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QByteArray format;
    if (suffix == QLatin1String("bmp"))
        format = "BMP";
    else if (suffix == QLatin1String("png"))
        format = "PNG";
    else {
        const bool bmp = bmpChosen();
        format = bmp ? "BMP" : "PNG";
        fileName += bmp ? QStringLiteral(".bmp") : QStringLiteral(".png");
    }
    if (!Chart->ChartPicture().save(fileName, format.constData()))
        throw vesk::Exception(QStringLiteral("保存图片错误!\n") + QDir::toNativeSeparators(fileName));
    InfoBox(QStringLiteral("图片已保存到\n") +
                QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()),
            this);
}

namespace {

// Drawn at three times the shown size, so that the printed lines stay sharp.
vesk::TVeskPicturePrint chartDocument(const T收支图表框架* chart)
{
    return vesk::TVeskPicturePrint(QStringLiteral("收支图表"),
                                   QStringLiteral("%1年%2月").arg(chart->Year).arg(chart->Month),
                                   chart->ChartPicture(3));
}

} // namespace

void T图表窗口::btn收支打印Click()
{
    if (!Chart || !Chart->ChartShown()) {
        InfoBox(QStringLiteral("没有数据"), this);
        return;
    }
    vesk::PrintWithPreview(chartDocument(Chart), this);
}

void T图表窗口::btn收支导出PDFClick()
{
    if (!Chart || !Chart->ChartShown()) {
        InfoBox(QStringLiteral("没有数据"), this);
        return;
    }
    vesk::SavePdf(chartDocument(Chart), this);
}
