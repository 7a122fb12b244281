#include "reconcile/Adjustmentfrm.h"

#include "journal/Moneylogdm.h"
#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskexportexcel.h"
#include "vesk/Veskprint.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

struct Row
{
    QString text;
    QString amount;
    bool bold = false;
};

// One side's rows: its balance, what it adds, what it takes away, the adjusted balance;
// each part as long as the other side's, so the two sides stand level.
QVector<Row> section(const QString& caption, const QVector<TAdjustmentItem>& items, int length)
{
    QVector<Row> rows{{caption, CentsText(TAdjustment::Sum(items)), true}};
    for (const TAdjustmentItem& item : items)
        rows.append({QStringLiteral("    ") + DateText(item.date) + QStringLiteral("  ") + item.text,
                     CentsText(item.cents)});
    while (rows.size() < length + 1)
        rows.append(Row());
    return rows;
}

} // namespace

T余额调节表窗口::T余额调节表窗口(const QString& account, const QDate& day, const TAdjustmentAt& at,
                                 QWidget* owner)
    : QDialog(owner), m_account(account), m_day(day)
{
    setObjectName(QStringLiteral("T余额调节表窗口"));
    setWindowTitle(Title());
    const TAdjustment& a = at.parts;
    const int adds = int(std::max(a.bankInBookNot.size(), a.bookInBankNot.size()));
    const int takes = int(std::max(a.bankOutBookNot.size(), a.bookOutBankNot.size()));
    QVector<Row> book{{QStringLiteral("企业银行存款日记账余额"), CentsText(a.bookBalance), true}};
    book += section(QStringLiteral("加：银行已收企业未收"), a.bankInBookNot, adds);
    book += section(QStringLiteral("减：银行已付企业未付"), a.bankOutBookNot, takes);
    book.append({QStringLiteral("调节后余额"), CentsText(a.AdjustedBook()), true});
    QVector<Row> bank{{QStringLiteral("银行对账单余额"), CentsText(a.bankBalance), true}};
    bank += section(QStringLiteral("加：企业已收银行未收"), a.bookInBankNot, adds);
    bank += section(QStringLiteral("减：企业已付银行未付"), a.bookOutBankNot, takes);
    bank.append({QStringLiteral("调节后余额"), CentsText(a.AdjustedBank()), true});

    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("企业账面"), QStringLiteral("金额"),
                                        QStringLiteral("银行对账单"), QStringLiteral("金额")});
    for (int i = 0; i < book.size(); ++i) {
        QList<QStandardItem*> cells;
        for (const Row& r : {book.at(i), bank.at(i)}) {
            auto* text = new QStandardItem(r.text);
            auto* amount = new QStandardItem(r.amount);
            amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (r.bold) {
                QFont font = text->font();
                font.setBold(true);
                text->setFont(font);
                amount->setFont(font);
            }
            cells << text << amount;
        }
        m_model->appendRow(cells);
    }
    grd调节表 = new QTableView(this);
    grd调节表->setObjectName(QStringLiteral("grd调节表"));
    grd调节表->setModel(m_model);
    grd调节表->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd调节表->verticalHeader()->hide();
    grd调节表->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grd调节表->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    if (a.Agrees())
        m_conclusion = QStringLiteral("两边调节后余额相符：%1。").arg(CentsText(a.AdjustedBook()));
    else
        m_conclusion = QStringLiteral("两边调节后余额不符：企业 %1，银行 %2，相差 %3。请检查未达账项和对账。")
                           .arg(CentsText(a.AdjustedBook()), CentsText(a.AdjustedBank()),
                                CentsText(a.AdjustedBook() - a.AdjustedBank()));
    if (!at.hasBankBalance)
        m_conclusion += QStringLiteral("\n对账单中截至该日没有余额，银行对账单余额按 0 计。");
    lbl结论 = new QLabel(m_conclusion, this);
    lbl结论->setObjectName(QStringLiteral("lbl结论"));
    lbl结论->setStyleSheet(a.Agrees() ? QString() : QStringLiteral("color: #b00000;"));

    btn打印 = new QPushButton(QStringLiteral("打印..."), this);
    btn打印->setObjectName(QStringLiteral("btn打印"));
    btnPDF = new QPushButton(QStringLiteral("PDF..."), this);
    btnPDF->setObjectName(QStringLiteral("btnPDF"));
    btn导出 = new QPushButton(QStringLiteral("导出..."), this);
    btn导出->setObjectName(QStringLiteral("btn导出"));
    btn关闭 = new QPushButton(QStringLiteral("关闭"), this);
    btn关闭->setObjectName(QStringLiteral("btn关闭"));
    auto* title =
        new QLabel(QStringLiteral("<b>银行存款余额调节表</b>　%1").arg(Period().toHtmlEscaped()), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn打印);
    buttons->addWidget(btnPDF);
    buttons->addWidget(btn导出);
    buttons->addStretch();
    buttons->addWidget(btn关闭);
    auto* box = new QVBoxLayout(this);
    box->addWidget(title);
    box->addWidget(grd调节表, 1);
    box->addWidget(lbl结论);
    box->addLayout(buttons);
    vesk::FitOnScreen(this, QSize(900, 560));

    const auto guarded = [this](void (T余额调节表窗口::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const vesk::Exception& e) {
                ErrorBox(e.Message(), this);
            }
        };
    };
    connect(btn打印, &QPushButton::clicked, this, guarded(&T余额调节表窗口::btn打印Click));
    connect(btnPDF, &QPushButton::clicked, this, guarded(&T余额调节表窗口::btnPDFClick));
    connect(btn导出, &QPushButton::clicked, this, guarded(&T余额调节表窗口::btn导出Click));
    connect(btn关闭, &QPushButton::clicked, this, &QDialog::accept);
}

QString T余额调节表窗口::Title() const
{
    return QStringLiteral("银行存款余额调节表");
}

QString T余额调节表窗口::Period() const
{
    return QStringLiteral("%1　截至 %2").arg(m_account, DateText(m_day));
}

void T余额调节表窗口::btn打印Click()
{
    vesk::PrintWithPreview(vesk::TVeskListPrint(Title(), Period(), grd调节表, {m_conclusion}), this);
}

void T余额调节表窗口::btnPDFClick()
{
    vesk::SavePdf(vesk::TVeskListPrint(Title(), Period(), grd调节表, {m_conclusion}), this);
}

void T余额调节表窗口::btn导出Click()
{
    QFileDialog dialog(this, QStringLiteral("导出余额调节表"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Excel 工作簿 (*.xlsx)"));
    const QString chosen = vesk::ChooseSaveName(
        &dialog, vesk::SuggestedSaveName(Title() + QStringLiteral("-") + m_account, DateText(m_day),
                                         QStringLiteral("xlsx"), vesk::SaveFolder::Documents));
    if (chosen.isEmpty())
        return;
    vesk::TVeskExportExcel book;
    book.SaveFileName = vesk::WithSuffix(chosen, QStringLiteral("xlsx"), {QStringLiteral("xls")});
    book.Open();
    book.SetCells(1, 1, Title());
    book.SetCells(1, 2, Period());
    for (int c = 0; c < m_model->columnCount(); ++c)
        book.SetCells(c + 1, 3, m_model->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < m_model->rowCount(); ++r)
        for (int c = 0; c < m_model->columnCount(); ++c)
            book.SetCells(c + 1, r + 4, m_model->item(r, c)->text());
    book.SetCells(1, m_model->rowCount() + 5, m_conclusion);
    book.Quit();
}
