#include "partners/Customereditfrm.h"

#include "partners/Customerdm.h"
#include "vesk/Veskdatagrid.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLabel* captionLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QLineEdit* edit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(320);
    return e;
}

QLabel* totalLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(120);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

T往来单位编辑窗口::T往来单位编辑窗口(QWidget* owner) : TEditDataForm(owner)
{
    setObjectName(QStringLiteral("往来单位编辑窗口"));
    setWindowTitle(QStringLiteral("往来单位编辑"));
    QWidget* client = Client();

    edt单位名称 = edit(client, QStringLiteral("edt单位名称"));
    edt联系电话 = edit(client, QStringLiteral("edt联系电话"));
    edt地址 = edit(client, QStringLiteral("edt地址"));
    edt备注 = edit(client, QStringLiteral("edt备注"));
    lbl收入累计 = totalLabel(client, QStringLiteral("lbl收入累计"));
    lbl支出累计 = totalLabel(client, QStringLiteral("lbl支出累计"));
    lbl收支累计 = totalLabel(client, QStringLiteral("lbl收支累计"));
    lbl帐目累计 = totalLabel(client, QStringLiteral("lbl帐目累计"));

    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(4, 4, 4, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const struct
    {
        const char* name;
        const char* caption;
        QLineEdit* edit;
    } edits[] = {{"lbl单位名称", "单位名称：", edt单位名称},
                 {"lbl联系电话", "联系电话：", edt联系电话},
                 {"lbl地址", "地    址：", edt地址},
                 {"lbl备注", "备    注：", edt备注}};
    int row = 0;
    for (const auto& e : edits) {
        QLabel* label = captionLabel(client, QString::fromUtf8(e.name), QString::fromUtf8(e.caption));
        label->setBuddy(e.edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(e.edit, row, 1, 1, 3);
        ++row;
    }
    auto* line = new QFrame(client);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, row++, 0, 1, 4);
    const struct
    {
        const char* name;
        const char* caption;
        QLabel* value;
    } totals[] = {{"lbl收入累计标题", "收入累计：", lbl收入累计},
                  {"lbl支出累计标题", "支出累计：", lbl支出累计},
                  {"lbl收支累计标题", "收支累计：", lbl收支累计},
                  {"lbl帐目累计标题", "帐目累计：", lbl帐目累计}};
    for (int i = 0; i < 4; ++i) {
        const int column = (i % 2) * 2;
        grid->addWidget(
            captionLabel(client, QString::fromUtf8(totals[i].name), QString::fromUtf8(totals[i].caption)),
            row + i / 2, column);
        grid->addWidget(totals[i].value, row + i / 2, column + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    setTabOrder(edt单位名称, edt联系电话);
    setTabOrder(edt联系电话, edt地址);
    setTabOrder(edt地址, edt备注);
    setTabOrder(edt备注, btn确定);
    setTabOrder(btn确定, btn取消);
    edt单位名称->setFocus();
}

void T往来单位编辑窗口::SetModule(T往来单位模块* module)
{
    Module = module;
    PartnerModule = module;
}

void T往来单位编辑窗口::Prepare(TEditMode mode)
{
    if (mode == TEditMode::Add) {
        setWindowTitle(QStringLiteral("添加往来单位"));
    } else if (mode == TEditMode::Modify) {
        setWindowTitle(QStringLiteral("修改往来单位"));
        ReadFields();
    }
    EditMode = mode;
}

void T往来单位编辑窗口::ReadFields()
{
    if (!ReadRecord())
        return;
    edt单位名称->setText(PartnerModule->Get单位名称());
    edt联系电话->setText(PartnerModule->Get联系电话());
    edt地址->setText(PartnerModule->Get地址());
    edt备注->setText(PartnerModule->Get备注());
    lbl收入累计->setText(vesk::AmountText(PartnerModule->Get收入累计()));
    lbl支出累计->setText(vesk::AmountText(PartnerModule->Get支出累计()));
    lbl收支累计->setText(vesk::AmountText(PartnerModule->Get收支累计()));
    lbl帐目累计->setText(PartnerModule->Get帐目累计());
}

void T往来单位编辑窗口::WriteFields()
{
    PartnerModule->Set单位名称(edt单位名称->text());
    PartnerModule->Set联系电话(edt联系电话->text());
    PartnerModule->Set地址(edt地址->text());
    PartnerModule->Set备注(edt备注->text());
    if (EditMode == TEditMode::Add) {
        const QString zero = QStringLiteral("0");
        PartnerModule->Set收入累计(zero);
        PartnerModule->Set支出累计(zero);
        PartnerModule->Set收支累计(zero);
        PartnerModule->Set帐目累计(zero);
    }
    // A change leaves the stored totals alone: the labels show the journal's figures,
    // which no partner row holds.
}
