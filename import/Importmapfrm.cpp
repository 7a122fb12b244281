#include "import/Importmapfrm.h"

#include "vesk/Veskbase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Enough rows to see the titles, the captions and the table's start.
constexpr int previewRows = 40;

QString formatName(const TImportSheet& sheet)
{
    switch (sheet.format) {
    case TImportFormat::Csv:
        return QStringLiteral("文本表格（CSV），%1编码").arg(sheet.encoding);
    case TImportFormat::Xlsx:
        return QStringLiteral("Excel 工作簿（XLSX）");
    case TImportFormat::Xls:
        return QStringLiteral("Excel 97-2003 工作簿（XLS）");
    case TImportFormat::Ofx:
        return QStringLiteral("OFX 对账单");
    }
    return {};
}

} // namespace

T导入列设置窗口::T导入列设置窗口(const QString& title, const QString& fileName, const TImportSheet& sheet,
                                 const QVector<TImportField>& fields, const TColumnMapping& mapping,
                                 const QList<QStringList>& required, QWidget* owner)
    : QDialog(owner), m_sheet(sheet), m_fields(fields), m_required(required), m_mapping(mapping),
      m_preview(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("导入列设置窗口"));
    setWindowTitle(title);
    setFont(vesk::SongFont(15));
    for (const TImportRow& row : m_sheet.rows)
        m_columns = std::max(m_columns, int(row.cells.size()));

    auto* layout = new QVBoxLayout(this);
    auto* file = new QLabel(
        QStringLiteral("文件：%1（%2，%3行）").arg(fileName, formatName(sheet)).arg(sheet.rows.size()), this);
    file->setWordWrap(true);
    layout->addWidget(file);
    layout->addLayout(buildFields());
    buildPreview();
    layout->addWidget(grd预览, 1);
    lbl提示 = new QLabel(this);
    lbl提示->setObjectName(QStringLiteral("lbl提示"));
    lbl提示->setStyleSheet(QStringLiteral("color: #b00020"));
    layout->addWidget(lbl提示);
    auto* buttons = new QDialogButtonBox(this);
    btn确定 = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    btn确定->setObjectName(QStringLiteral("btn确定"));
    btn取消 = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    btn取消->setObjectName(QStringLiteral("btn取消"));
    connect(btn确定, &QPushButton::clicked, this, &QDialog::accept);
    connect(btn取消, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    showMapping();
    vesk::FitOnScreen(this, QSize(900, 620));
}

QGridLayout* T导入列设置窗口::buildFields()
{
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("字段"));
    auto* caption = new QLabel(QStringLiteral("标题行："), this);
    spn标题行 = new QSpinBox(this);
    spn标题行->setObjectName(QStringLiteral("spn标题行"));
    spn标题行->setAccessibleName(QStringLiteral("标题行"));
    // 0 is a sheet without captions; otherwise the row as the file numbers it.
    spn标题行->setRange(0, int(std::min<qsizetype>(m_sheet.rows.size(), previewRows)));
    spn标题行->setSpecialValueText(QStringLiteral("无"));
    spn标题行->setToolTip(QStringLiteral("表格中写着各列名称的那一行；上面的标题行不导入"));
    caption->setBuddy(spn标题行);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(spn标题行, 0, 1);
    connect(spn标题行, &QSpinBox::valueChanged, this, [this] { spn标题行Change(); });

    int at = 1;
    for (const TImportField& field : m_fields) {
        auto* label = new QLabel(field.name + QStringLiteral("："), this);
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("cbb") + field.name);
        box->setAccessibleName(field.name);
        label->setBuddy(box);
        const int row = at / 3;
        const int column = (at % 3) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(box, row, column + 1);
        cbb字段.insert(field.name, box);
        connect(box, &QComboBox::activated, this, [this] { cbb字段Change(); });
        ++at;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    return grid;
}

void T导入列设置窗口::buildPreview()
{
    grd预览 = new QTableView(this);
    grd预览->setObjectName(QStringLiteral("grd预览"));
    grd预览->setAccessibleName(QStringLiteral("文件预览"));
    grd预览->setModel(m_preview);
    grd预览->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd预览->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd预览->horizontalHeader()->setDefaultSectionSize(110);
}

void T导入列设置窗口::showMapping()
{
    {
        const QSignalBlocker block(spn标题行);
        spn标题行->setValue(m_mapping.headerRow >= 0 && m_mapping.headerRow < m_sheet.rows.size()
                                ? std::min(m_mapping.headerRow + 1, spn标题行->maximum())
                                : 0);
    }
    const QStringList* captions = m_mapping.headerRow >= 0 && m_mapping.headerRow < m_sheet.rows.size()
                                      ? &m_sheet.rows.at(m_mapping.headerRow).cells
                                      : nullptr;
    for (auto it = cbb字段.cbegin(); it != cbb字段.cend(); ++it) {
        QComboBox* box = it.value();
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(QStringLiteral("（不导入）"), -1);
        for (int c = 0; c < m_columns; ++c) {
            const QString caption = captions && c < captions->size() ? captions->at(c) : QString();
            box->addItem(caption.isEmpty() ? QStringLiteral("第%1列").arg(c + 1)
                                           : QStringLiteral("第%1列：%2").arg(c + 1).arg(caption),
                         c);
        }
        box->setCurrentIndex(box->findData(m_mapping.column(it.key())));
    }
    fillPreview();
}

void T导入列设置窗口::fillPreview()
{
    m_preview->clear();
    m_preview->setColumnCount(m_columns);
    QStringList titles;
    for (int c = 0; c < m_columns; ++c) {
        QString title = QStringLiteral("第%1列").arg(c + 1);
        for (auto it = m_mapping.columns.cbegin(); it != m_mapping.columns.cend(); ++it)
            if (it.value() == c)
                title = it.key();
        titles << title;
    }
    m_preview->setHorizontalHeaderLabels(titles);
    const int rows = int(std::min<qsizetype>(m_sheet.rows.size(), previewRows));
    QStringList lines;
    for (int r = 0; r < rows; ++r) {
        const TImportRow& row = m_sheet.rows.at(r);
        QList<QStandardItem*> items;
        for (int c = 0; c < m_columns; ++c) {
            auto* item = new QStandardItem(c < row.cells.size() ? row.cells.at(c) : QString());
            if (r == m_mapping.headerRow) {
                QFont bold = font();
                bold.setBold(true);
                item->setFont(bold);
            } else if (r < m_mapping.headerRow) {
                item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            }
            items << item;
        }
        m_preview->appendRow(items);
        lines << QString::number(row.line);
    }
    m_preview->setVerticalHeaderLabels(lines);
    const QString why = missing();
    lbl提示->setText(why);
    btn确定->setEnabled(why.isEmpty());
}

QString T导入列设置窗口::missing() const
{
    for (const QStringList& oneOf : m_required) {
        const bool found =
            std::any_of(oneOf.cbegin(), oneOf.cend(), [this](const QString& f) { return m_mapping.has(f); });
        if (!found)
            return QStringLiteral("请指定“%1”所在的列。").arg(oneOf.join(QStringLiteral("”或“")));
    }
    return {};
}

void T导入列设置窗口::spn标题行Change()
{
    const int value = spn标题行->value();
    if (value == 0) {
        m_mapping.headerRow = -1;
    } else {
        // The captions of the chosen row, read afresh.
        m_mapping = MapCaptionRow(m_sheet, value - 1, m_fields);
    }
    showMapping();
}

void T导入列设置窗口::cbb字段Change()
{
    for (auto it = cbb字段.cbegin(); it != cbb字段.cend(); ++it) {
        const int column = it.value()->currentData().toInt();
        if (column < 0)
            m_mapping.columns.remove(it.key());
        else
            m_mapping.columns.insert(it.key(), column);
    }
    fillPreview();
}
