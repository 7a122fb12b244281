#include "employees/Employeeeditfrm.h"

#include "employees/Employeedm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit* edit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(300);
    return e;
}

} // namespace

T员工信息编辑窗口::T员工信息编辑窗口(QWidget* owner) : TEditDataForm(owner)
{
    setObjectName(QStringLiteral("员工信息编辑窗口"));
    setWindowTitle(QStringLiteral("员工信息编辑"));
    QWidget* client = Client();

    edt姓名 = edit(client, QStringLiteral("edt姓名"));
    cbb性别 = new QComboBox(client);
    cbb性别->setObjectName(QStringLiteral("cbb性别"));
    cbb性别->setEditable(false);
    cbb性别->addItems({QStringLiteral("男"), QStringLiteral("女")});
    cbb性别->setCurrentIndex(0);
    cbb性别->setMinimumWidth(80);
    edt电话 = edit(client, QStringLiteral("edt电话"));
    edt住址 = edit(client, QStringLiteral("edt住址"));
    edt备注 = edit(client, QStringLiteral("edt备注"));

    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(4, 4, 4, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const struct
    {
        const char* name;
        const char* caption;
        QWidget* control;
    } rows[] = {{"lbl姓名", "姓名", edt姓名},
                {"lbl性别", "性别", cbb性别},
                {"lbl电话", "电话", edt电话},
                {"lbl住址", "住址", edt住址},
                {"lbl备注", "备注", edt备注}};
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromUtf8(r.caption), client);
        label->setObjectName(QString::fromUtf8(r.name));
        label->setBuddy(r.control);
        grid->addWidget(label, row, 0);
        grid->addWidget(r.control, row, 1, r.control == cbb性别 ? Qt::AlignLeft : Qt::Alignment());
        ++row;
    }
    grid->setColumnStretch(1, 1);

    setTabOrder(edt姓名, cbb性别);
    setTabOrder(cbb性别, edt电话);
    setTabOrder(edt电话, edt住址);
    setTabOrder(edt住址, edt备注);
    setTabOrder(edt备注, btn确定);
    setTabOrder(btn确定, btn取消);
    edt姓名->setFocus();
}

void T员工信息编辑窗口::SetModule(T员工模块* module)
{
    Module = module;
    EmployeeModule = module;
}

void T员工信息编辑窗口::Prepare(TEditMode mode)
{
    if (mode == TEditMode::Add) {
        setWindowTitle(QStringLiteral("添加员工信息"));
    } else if (mode == TEditMode::Modify) {
        setWindowTitle(QStringLiteral("修改员工信息"));
        ReadFields();
    }
    EditMode = mode;
}

void T员工信息编辑窗口::ReadFields()
{
    if (!ReadRecord())
        return;
    edt姓名->setText(EmployeeModule->Get姓名());
    edt电话->setText(EmployeeModule->Get电话());
    edt住址->setText(EmployeeModule->Get住址());
    edt备注->setText(EmployeeModule->Get备注());
    cbb性别->setCurrentIndex(EmployeeModule->Get性别() == QStringLiteral("男") ? 0 : 1);
}

void T员工信息编辑窗口::WriteFields()
{
    EmployeeModule->Set姓名(edt姓名->text());
    EmployeeModule->Set电话(edt电话->text());
    EmployeeModule->Set性别(cbb性别->currentText());
    EmployeeModule->Set住址(edt住址->text());
    EmployeeModule->Set备注(edt备注->text());
}
