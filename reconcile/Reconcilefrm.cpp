#include "reconcile/Reconcilefrm.h"

#include "accounts/Accountbox.h"
#include "accounts/Accountdm.h"
#include "import/Importmapfrm.h"
#include "journal/Moneylogdm.h"
#include "journal/Moneylogeditfrm.h"
#include "reconcile/Adjustmentfrm.h"
#include "ui/Datebox.h"
#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"
#include "vesk/Vesksqlmake.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QPushButton* button(QWidget* owner, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// stretch: the column that takes the width the others leave.
QTableView* grid(QWidget* owner, const QString& name, QStandardItemModel* model, bool several, int stretch)
{
    auto* view = new QTableView(owner);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(several ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
    // One line a row, the columns as wide as what they hold: names and the matched
    // dates were wrapped and cut at a fixed width.
    view->setWordWrap(false);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    return view;
}

// The columns as wide as their texts, with room between them.
void fitColumns(QTableView* view)
{
    view->resizeColumnsToContents();
    for (int column = 0; column < view->model()->columnCount(); ++column)
        if (view->horizontalHeader()->sectionResizeMode(column) != QHeaderView::Stretch)
            view->setColumnWidth(column, view->columnWidth(column) + 16);
}

QStandardItem* cell(const QString& text, bool right = false)
{
    auto* item = new QStandardItem(text);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

const QList<QStringList> statementNeeds{
    {QStringLiteral("日期")}, {QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("金额")}};

} // namespace

T银行对账窗口::T银行对账窗口(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("T银行对账窗口"));
    setWindowTitle(QStringLiteral("银行对账"));
    cbb账户 = new QComboBox(this);
    cbb账户->setObjectName(QStringLiteral("cbb账户"));
    for (const T账户& a : T账户模块::List(false))
        if (a.类型 == BankType)
            cbb账户->addItem(a.名称, a.索引);
    const QString longDate = QLocale(QLocale::Chinese, QLocale::China).dateFormat(QLocale::LongFormat);
    const QDate today = QDate::currentDate();
    dtp从 = new QDateEdit(QDate(today.year(), today.month(), 1), this);
    dtp从->setObjectName(QStringLiteral("dtp从"));
    dtp至 = new QDateEdit(QDate(today.year(), today.month(), today.daysInMonth()), this);
    dtp至->setObjectName(QStringLiteral("dtp至"));
    for (QDateEdit* d : {dtp从, dtp至}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(longDate);
    }
    spn天数 = new QSpinBox(this);
    spn天数->setObjectName(QStringLiteral("spn天数"));
    spn天数->setRange(0, 31);
    spn天数->setValue(3);
    spn天数->setSuffix(QStringLiteral(" 天"));
    btn查询 = button(this, QStringLiteral("btn查询"), QStringLiteral("查询"));
    btn导入对账单 = button(this, QStringLiteral("btn导入对账单"), QStringLiteral("导入对账单..."));
    btn自动对账 = button(this, QStringLiteral("btn自动对账"), QStringLiteral("自动对账"));
    btn对账 = button(this, QStringLiteral("btn对账"), QStringLiteral("对账"));
    btn取消对账 = button(this, QStringLiteral("btn取消对账"), QStringLiteral("取消对账"));
    btn生成帐目 = button(this, QStringLiteral("btn生成帐目"), QStringLiteral("生成帐目"));
    btn调节表 = button(this, QStringLiteral("btn调节表"), QStringLiteral("余额调节表"));
    btn关闭 = button(this, QStringLiteral("btn关闭"), QStringLiteral("关闭"));

    m_lineModel = new QStandardItemModel(0, 6, this);
    m_lineModel->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("金额"),
                                            QStringLiteral("对方户名"), QStringLiteral("摘要"),
                                            QStringLiteral("流水号"), QStringLiteral("对账")});
    m_entryModel = new QStandardItemModel(0, 6, this);
    m_entryModel->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("金额"),
                                             QStringLiteral("往来单位"), QStringLiteral("款项用途"),
                                             QStringLiteral("收据编号"), QStringLiteral("对账")});
    grd对账单 = grid(this, QStringLiteral("grd对账单"), m_lineModel, false, 3);
    grd帐目 = grid(this, QStringLiteral("grd帐目"), m_entryModel, true, 2);
    lbl状态 = new QLabel(this);
    lbl状态->setObjectName(QStringLiteral("lbl状态"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("账户："), this));
    top->addWidget(cbb账户);
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(dtp从);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(dtp至);
    top->addWidget(btn查询);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("日期相差不超过"), this));
    top->addWidget(spn天数);
    top->addWidget(btn自动对账);
    top->addStretch();
    auto* left = new QWidget(this);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->addWidget(new QLabel(QStringLiteral("银行对账单"), left));
    leftBox->addWidget(grd对账单);
    auto* right = new QWidget(this);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->addWidget(new QLabel(QStringLiteral("银行存款日记账"), right));
    rightBox->addWidget(grd帐目);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : {btn导入对账单, btn对账, btn取消对账, btn生成帐目, btn调节表})
        bottom->addWidget(b);
    bottom->addWidget(lbl状态, 1);
    bottom->addWidget(btn关闭);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(split, 1);
    box->addLayout(bottom);
    vesk::FitOnScreen(this, QSize(1180, 700));

    const auto guarded = [this](void (T银行对账窗口::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const vesk::Exception& e) {
                ErrorBox(e.Message(), this);
            }
        };
    };
    connect(btn查询, &QPushButton::clicked, this, guarded(&T银行对账窗口::Query));
    connect(cbb账户, &QComboBox::activated, this, guarded(&T银行对账窗口::Query));
    connect(btn导入对账单, &QPushButton::clicked, this, guarded(&T银行对账窗口::btn导入对账单Click));
    connect(btn自动对账, &QPushButton::clicked, this, guarded(&T银行对账窗口::btn自动对账Click));
    connect(btn对账, &QPushButton::clicked, this, guarded(&T银行对账窗口::btn对账Click));
    connect(btn取消对账, &QPushButton::clicked, this, guarded(&T银行对账窗口::btn取消对账Click));
    connect(btn生成帐目, &QPushButton::clicked, this, guarded(&T银行对账窗口::btn生成帐目Click));
    connect(btn调节表, &QPushButton::clicked, this, guarded(&T银行对账窗口::btn调节表Click));
    connect(btn关闭, &QPushButton::clicked, this, &QDialog::reject);
}

qint64 T银行对账窗口::Account() const
{
    return cbb账户->currentData().toLongLong();
}

void T银行对账窗口::Query()
{
    m_lines.clear();
    m_entries.clear();
    if (Account() > 0) {
        m_lines = reconcile::Lines(Account(), dtp从->date(), dtp至->date());
        m_entries = reconcile::Entries(Account(), dtp从->date(), dtp至->date());
    }
    fillLines();
    fillEntries();
    int openLines = 0, openEntries = 0;
    for (const T对账单行& l : std::as_const(m_lines))
        openLines += l.帐目数 == 0;
    for (const T对账帐目& e : std::as_const(m_entries))
        openEntries += e.对账单 == 0;
    lbl状态->setText(QStringLiteral("对账单 %1 行，未对 %2 行；帐目 %3 笔，未对 %4 笔")
                         .arg(m_lines.size())
                         .arg(openLines)
                         .arg(m_entries.size())
                         .arg(openEntries));
}

void T银行对账窗口::fillLines()
{
    m_lineModel->removeRows(0, m_lineModel->rowCount());
    for (const T对账单行& l : std::as_const(m_lines))
        m_lineModel->appendRow({cell(DateText(l.日期)), cell(CentsText(l.金额), true), cell(l.对方户名),
                                cell(l.摘要), cell(l.流水号),
                                cell(l.帐目数 ? QStringLiteral("已对账") : QString())});
    fitColumns(grd对账单);
}

void T银行对账窗口::fillEntries()
{
    m_entryModel->removeRows(0, m_entryModel->rowCount());
    for (const T对账帐目& e : std::as_const(m_entries))
        m_entryModel->appendRow(
            {cell(DateText(e.日期)), cell(CentsText(e.金额), true), cell(e.往来单位), cell(e.款项用途),
             cell(e.收据编号),
             cell(e.对账单 ? QStringLiteral("已对账 ") + DateText(e.对账日期) : QString())});
    fitColumns(grd帐目);
}

qint64 T银行对账窗口::currentLine() const
{
    const QModelIndex current = grd对账单->selectionModel()->currentIndex();
    if (!current.isValid() || current.row() >= m_lines.size())
        throw vesk::Exception(QStringLiteral("请先选择对账单的一行"));
    return m_lines.at(current.row()).索引;
}

void T银行对账窗口::ImportFile(const QString& path)
{
    if (Account() <= 0)
        throw vesk::Exception(QStringLiteral("请先选择银行账户"));
    const TImportSheet sheet = ReadImportFile(path);
    const TColumnMapping remembered =
        RememberedMapping(sheet, reconcile::Mapping(Account(), StatementMappingKind), StatementFields());
    T导入列设置窗口 columns(QStringLiteral("导入银行对账单"), QFileInfo(path).fileName(), sheet,
                            StatementFields(), remembered, statementNeeds, this);
    if (columns.exec() != QDialog::Accepted)
        return;
    const TColumnMapping mapping = columns.Mapping();
    const TStatementRead read = ReadStatementLines(sheet, mapping);
    const TStatementStored stored = reconcile::StoreStatement(Account(), QFileInfo(path).fileName(), read);
    reconcile::SaveMapping(Account(), StatementMappingKind, MappingText(sheet, mapping));
    QString text = QStringLiteral("对账单导入完成：新增 %1 行，已有 %2 行，跳过 %3 行。")
                       .arg(stored.added)
                       .arg(stored.existing)
                       .arg(stored.skipped.size());
    for (const TSkippedRow& s : stored.skipped)
        text += QStringLiteral("\n第%1行：%2").arg(s.line).arg(s.reason);
    Query();
    InfoBox(text, this);
}

void T银行对账窗口::btn导入对账单Click()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("导入银行对账单"), vesk::SaveFolderPath(vesk::SaveFolder::Documents),
        QStringLiteral("对账单 (*.csv *.txt *.xlsx *.xls *.ofx *.qfx);;所有文件 (*)"));
    if (!path.isEmpty())
        ImportFile(path);
}

void T银行对账窗口::btn自动对账Click()
{
    if (Account() <= 0)
        throw vesk::Exception(QStringLiteral("请先选择银行账户"));
    const int made = reconcile::AutoMatchPeriod(Account(), dtp从->date(), dtp至->date(), spn天数->value());
    Query();
    InfoBox(QStringLiteral("自动对账完成，对上 %1 笔。").arg(made), this);
}

void T银行对账窗口::btn对账Click()
{
    const qint64 line = currentLine();
    QList<qint64> entries;
    for (const QModelIndex& row : grd帐目->selectionModel()->selectedRows())
        if (row.row() < m_entries.size())
            entries << m_entries.at(row.row()).索引;
    reconcile::Match(line, entries);
    Query();
}

void T银行对账窗口::btn取消对账Click()
{
    reconcile::Unmatch(currentLine());
    Query();
}

void T银行对账窗口::btn生成帐目Click()
{
    const qint64 line = currentLine();
    const T帐目草稿 draft = reconcile::EntryDraft(line);
    T资金流水帐模块 journal;
    T资金流水账编辑窗口 dialog(this);
    dialog.SetModule(&journal);
    dialog.Prepare(TEditMode::Add);
    dialog.setWindowTitle(QStringLiteral("由对账单生成帐目"));
    // One entry of the line's account, matched with it once saved: no transfer, no
    // second entry, no other account.
    dialog.btn内部转账->hide();
    dialog.btn保存并新增->hide();
    dialog.btn保存并新增->setEnabled(false);
    dialog.cbb账户->SetAccount(draft.账户);
    dialog.cbb账户->setEnabled(false);
    dialog.cbb收支类别->setCurrentIndex(draft.收支类别);
    dialog.dtp日期->setDate(draft.日期);
    dialog.edt金额->setText(CentsText(draft.金额));
    // A name no partner has stays typed: the box says so and offers to add it.
    if (draft.往来单位索引 > 0)
        dialog.SetPartner(QString::number(draft.往来单位索引), draft.往来单位);
    else
        dialog.edt往来单位->setText(draft.往来单位);
    dialog.cbb款项用途->setCurrentText(draft.款项用途);
    if (!draft.收据编号.isEmpty())
        dialog.edt收据编号->setText(draft.收据编号);
    dialog.edt备注->setText(QStringLiteral("由对账单生成"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The key the add took, as the module relists by it.
    const qint64 entry = journal.vesksql数据->Maker()->KeyField->Value.toLongLong();
    try {
        reconcile::Match(line, {entry});
    } catch (const vesk::Exception& e) {
        Query();
        throw vesk::Exception(QStringLiteral("帐目已保存，但没有与对账单行对账：") + e.Message());
    }
    Query();
}

void T银行对账窗口::btn调节表Click()
{
    if (Account() <= 0)
        throw vesk::Exception(QStringLiteral("请先选择银行账户"));
    T余额调节表窗口 form(cbb账户->currentText(), dtp至->date(),
                         reconcile::AdjustmentAt(Account(), dtp至->date()), this);
    form.exec();
}
