#include "journal/Totalsbar.h"

#include "vesk/Veskdatagrid.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QLabel* figure(QWidget* parent, QHBoxLayout* row, const QString& name, const QString& caption)
{
    auto* title = new QLabel(caption, parent);
    title->setObjectName(name + QStringLiteral("标题"));
    auto* value = new QLabel(parent);
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // No fixed width: a label never gets narrower than its figure, so the bar keeps
    // every figure whole and the window's least width follows the widest ones.
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    row->addWidget(title);
    row->addWidget(value);
    row->addSpacing(18);
    return value;
}

} // namespace

T合计栏::T合计栏(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("pnl合计"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    lbl期初 = figure(this, row, QStringLiteral("lbl期初"), QStringLiteral("期初："));
    lbl本期收入 = figure(this, row, QStringLiteral("lbl本期收入"), QStringLiteral("本期收入："));
    lbl本期支出 = figure(this, row, QStringLiteral("lbl本期支出"), QStringLiteral("本期支出："));
    lbl期末 = figure(this, row, QStringLiteral("lbl期末"), QStringLiteral("期末："));
    lbl笔数 = figure(this, row, QStringLiteral("lbl笔数"), QStringLiteral("笔数："));
    lbl计算中 = new QLabel(QStringLiteral("计算中…"), this);
    lbl计算中->setObjectName(QStringLiteral("lbl计算中"));
    lbl计算中->hide();
    row->addWidget(lbl计算中);
    row->addStretch(1);
}

void T合计栏::SetPending()
{
    Clear();
    m_pending = true;
    lbl计算中->setText(QStringLiteral("计算中…"));
    lbl计算中->show();
}

void T合计栏::SetTotals(const TJournalTotals& totals)
{
    m_pending = false;
    lbl计算中->hide();
    lbl期初->setText(vesk::GroupedAmountText(CentsText(totals.opening)));
    lbl本期收入->setText(vesk::GroupedAmountText(CentsText(totals.income)));
    lbl本期支出->setText(vesk::GroupedAmountText(CentsText(totals.expense)));
    lbl期末->setText(vesk::GroupedAmountText(CentsText(totals.closing)));
    lbl笔数->setText(QString::number(totals.count));
}

void T合计栏::Clear()
{
    m_pending = false;
    lbl计算中->hide();
    for (QLabel* label : {lbl期初, lbl本期收入, lbl本期支出, lbl期末, lbl笔数})
        label->clear();
}

QString T合计栏::Text() const
{
    if (m_pending)
        return lbl计算中->text();
    return QStringLiteral("期初：%1  本期收入：%2  本期支出：%3  期末：%4  笔数：%5")
        .arg(lbl期初->text(), lbl本期收入->text(), lbl本期支出->text(), lbl期末->text(), lbl笔数->text());
}
