#include "export/Exportexcelfrm.h"

#include "vesk/Veskbase.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>
#include <memory>

namespace {

QToolButton* pictureButton(QWidget* parent, const QString& name, const QString& text, const QIcon& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QFileDialog* saveDialog(QWidget* parent, const QString& name, const QString& filter, const QString& suffix)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(name);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(T导出Excel窗口::QtFilters(filter));
    dialog->setDefaultSuffix(suffix);
    dialog->setDirectory(vesk::SaveFolderPath(vesk::SaveFolder::Documents));
    return dialog;
}

// The wait cursor while the export runs, gone before any box is shown.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

int T导出Excel窗口::ProgressThreshold = 3000;

T导出Excel窗口::T导出Excel窗口(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("导出Excel"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    lbl1 = new QLabel(QStringLiteral("选择导出格式："), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    btn微软Excel = pictureButton(this, QStringLiteral("btn微软Excel"), QStringLiteral("微软Excel格式"),
                                 style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btn金山ET = pictureButton(this, QStringLiteral("btn金山ET"), QStringLiteral("金山ET格式   "),
                              style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btn金山ET->setVisible(false);
    btn关闭 = new QPushButton(QStringLiteral("关闭"), this);
    btn关闭->setObjectName(QStringLiteral("btn关闭"));

    veskeeMS = new vesk::TVeskExportExcel(this);
    veskeeMS->setObjectName(QStringLiteral("veskeeMS"));
    dlgSaveMS = saveDialog(this, QStringLiteral("dlgSaveMS"),
                           QStringLiteral("微软 Office Excel(*.xlsx)|*.xlsx"), QStringLiteral("xlsx"));
    dlgSaveKS = saveDialog(this, QStringLiteral("dlgSaveKS"), QStringLiteral("金山WPS电子表格(*.et)|*.et"),
                           QStringLiteral("et"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn关闭);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl1);
    layout->addWidget(btn微软Excel);
    layout->addWidget(btn金山ET);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(260);

    connect(btn微软Excel, &QToolButton::clicked, this, &T导出Excel窗口::btn微软ExcelClick);
    connect(btn金山ET, &QToolButton::clicked, this, &T导出Excel窗口::btn金山ETClick);
    connect(btn关闭, &QPushButton::clicked, this, &T导出Excel窗口::btn关闭Click);
    btn关闭->setFocus();
}

T导出Excel窗口::~T导出Excel窗口() = default;

void T导出Excel窗口::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    btn关闭->setFocus();
}

void T导出Excel窗口::SetExportData(vesk::TVeskDataSet* dataSet, const QStringList& fields)
{
    veskeeMS->SetDataSource(dataSet);
    veskeeMS->SetFieldList(fields);
    m_titles = fields;
}

void T导出Excel窗口::SetExportData(vesk::TVeskDataSet* dataSet, const QList<vesk::TVeskColumn>& columns)
{
    QStringList fields, titles;
    for (const vesk::TVeskColumn& column : columns) {
        fields << column.field;
        titles << (column.title.isEmpty() ? column.field : column.title);
    }
    SetExportData(dataSet, fields);
    m_titles = titles;
}

void T导出Excel窗口::SetSuggestedName(const QString& view, const QString& period)
{
    m_view = view;
    m_period = period;
}

QString T导出Excel窗口::SuggestedFileName() const
{
    return vesk::SuggestedSaveName(m_view, m_period, QStringLiteral("xlsx"), vesk::SaveFolder::Documents);
}

QString T导出Excel窗口::Heading() const
{
    QStringList parts{m_view};
    if (!m_period.isEmpty())
        parts << m_period;
    if (!m_account.isEmpty())
        parts << QStringLiteral("账户：") + m_account;
    return parts.join(QChar(0x3000));
}

QStringList T导出Excel窗口::QtFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString text = parts[i].trimmed();
        const QString patterns =
            QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).simplified();
        // Qt reads the patterns from the text's closing parentheses; most texts already show them.
        if (text.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            filters << text;
        else
            filters << text + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

void T导出Excel窗口::btn微软ExcelClick()
{
    ExportToExcel();
}

void T导出Excel窗口::btn金山ETClick() {}

void T导出Excel窗口::btn关闭Click()
{
    close();
}

void T导出Excel窗口::ExportToExcel()
{
    QString fileName = vesk::ChooseSaveName(dlgSaveMS, SuggestedFileName());
    if (fileName.isEmpty())
        return;
    // The file is a workbook of this format whatever the typed name says, and the
    // shell picks the program to open it by its suffix.
    fileName = vesk::WithSuffix(fileName, QStringLiteral("xlsx"), {QStringLiteral("xls")});
    veskeeMS->SaveFileName = fileName;
    veskeeMS->SetColPos(1);
    veskeeMS->SetRowPos(1);

    const int rows = int(std::min<qint64>(veskeeMS->SourceRows(), std::numeric_limits<int>::max() / 2));
    std::unique_ptr<QProgressDialog> progress;
    if (rows > ProgressThreshold) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在导出数据…"), QStringLiteral("取消"),
                                                     0, 2 * rows, this);
        progress->setObjectName(QStringLiteral("dlgProgress"));
        progress->setWindowTitle(windowTitle());
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->show();
    }
    // A handler the caller installed still hears of the progress.
    const vesk::TVeskExportExcel::TProgressEvent previous = veskeeMS->OnProgress;
    veskeeMS->OnProgress = [&](vesk::TVeskExportExcel* sender, vesk::TVeskExportExcel::TStage stage,
                               qint64 done, qint64 total) {
        if (progress) {
            if (stage == vesk::TVeskExportExcel::TStage::Save) {
                if (progress->labelText() != QStringLiteral("正在保存文件…"))
                    progress->setLabelText(QStringLiteral("正在保存文件…"));
                progress->setValue(rows + int(total > 0 ? done * rows / total : rows));
            } else {
                progress->setValue(int(done));
            }
        }
        const bool go = !previous || previous(sender, stage, done, total);
        return go && !(progress && progress->wasCanceled());
    };

    QString error;
    bool failed = false, cancelled = false;
    {
        WaitCursor wait;
        try {
            veskeeMS->Open();
            veskeeMS->SheetName = m_view;
            if (m_titleRow && !veskeeMS->FieldList().isEmpty()) {
                veskeeMS->SetCells(1, 1, Heading());
                veskeeMS->SetHeadingRow(1);
                const QStringList titles = m_titles.isEmpty() ? veskeeMS->FieldList() : m_titles;
                for (int i = 0; i < titles.size(); ++i)
                    veskeeMS->SetCells(i + 1, 2, titles[i]);
                veskeeMS->SetRowBold(2);
                veskeeMS->SetColPos(1);
                veskeeMS->SetRowPos(3);
            }
            veskeeMS->Export();
            veskeeMS->Quit();
        } catch (const vesk::TExportCancelled&) {
            cancelled = true;
        } catch (const vesk::Exception& e) {
            failed = true;
            error = e.Message();
        }
        veskeeMS->SafeClose();
        veskeeMS->OnProgress = previous;
        progress.reset();
    }
    if (cancelled)
        return;
    if (failed) {
        ErrorBox(error, this);
        return;
    }
    vesk::OpenSavedFile(fileName, this);
}

void ExportListedRows(QWidget* owner, vesk::TVeskDataSet* rows, const QList<vesk::TVeskColumn>& columns,
                      const QString& view, const QString& period)
{
    if (!rows->Active() || rows->RecordCount() <= 0)
        return;
    QPointer<T导出Excel窗口> dialog = new T导出Excel窗口(owner);
    dialog->SetExportData(rows, columns);
    dialog->SetTitleRow(true);
    dialog->SetSuggestedName(view, period);
    dialog->exec();
    delete dialog;
}
