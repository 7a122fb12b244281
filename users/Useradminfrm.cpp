#include "users/Useradminfrm.h"

#include "data/Maindm.h"
#include "users/Passwordecho.h"
#include "vesk/Veskbase.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

} // namespace

void TUserListModel::SetUsers(QVector<T用户行> users)
{
    beginResetModel();
    m_users = std::move(users);
    endResetModel();
}

int TUserListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_users.size());
}

int TUserListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 7;
}

QVariant TUserListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_users.size())
        return {};
    const T用户行& u = m_users[index.row()];
    if (role == Qt::TextAlignmentRole && index.column() > 0)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    const auto mark = [](bool on) { return on ? QStringLiteral("√") : QString(); };
    switch (index.column()) {
    case 0:
        return u.用户名;
    case 1:
        return mark(u.权限.允许浏览);
    case 2:
        return mark(u.权限.允许添加);
    case 3:
        return mark(u.权限.允许编辑);
    case 4:
        return mark(u.权限.允许删除);
    case 5:
        return mark(u.权限.允许管理);
    case 6:
        return u.创建日期.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return {};
}

QVariant TUserListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList captions{
        QStringLiteral("用户名"), QStringLiteral("浏览"), QStringLiteral("添加"),    QStringLiteral("编辑"),
        QStringLiteral("删除"),   QStringLiteral("管理"), QStringLiteral("创建日期")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < captions.size())
        return captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

T用户编辑窗口::T用户编辑窗口(QWidget* owner, TMode mode, const T用户行& user)
    : QDialog(owner), edt用户名(named(new QLineEdit(this), "edt用户名")),
      edt密码(named(new QLineEdit(this), "edt密码")), edt确认密码(named(new QLineEdit(this), "edt确认密码")),
      chk允许浏览(named(new QCheckBox(QStringLiteral("允许浏览"), this), "chk允许浏览")),
      chk允许添加(named(new QCheckBox(QStringLiteral("允许添加"), this), "chk允许添加")),
      chk允许编辑(named(new QCheckBox(QStringLiteral("允许编辑"), this), "chk允许编辑")),
      chk允许删除(named(new QCheckBox(QStringLiteral("允许删除"), this), "chk允许删除")),
      chk允许管理(named(new QCheckBox(QStringLiteral("允许管理（用户、日志、期初、结账、恢复）"), this),
                        "chk允许管理")),
      btn确定(named(new QPushButton(QStringLiteral("确定"), this), "btn确定")),
      btn取消(named(new QPushButton(QStringLiteral("取消"), this), "btn取消"))
{
    setObjectName(QStringLiteral("用户编辑窗口"));
    setFont(vesk::SongFont(14));
    setWindowTitle(mode == TMode::Add      ? QStringLiteral("添加用户")
                   : mode == TMode::Rights ? QStringLiteral("修改权限：%1").arg(user.用户名)
                                           : QStringLiteral("设置密码：%1").arg(user.用户名));
    UseStarEcho(edt密码);
    UseStarEcho(edt确认密码);
    edt用户名->setText(user.用户名);
    chk允许浏览->setChecked(user.权限.允许浏览);
    chk允许添加->setChecked(user.权限.允许添加);
    chk允许编辑->setChecked(user.权限.允许编辑);
    chk允许删除->setChecked(user.权限.允许删除);
    chk允许管理->setChecked(user.权限.允许管理);

    auto* form = new QFormLayout;
    if (mode == TMode::Add)
        form->addRow(QStringLiteral("用户名："), edt用户名);
    else
        edt用户名->hide();
    if (mode != TMode::Rights) {
        form->addRow(mode == TMode::Add ? QStringLiteral("初始密码：") : QStringLiteral("新密码："), edt密码);
        form->addRow(QStringLiteral("确认密码："), edt确认密码);
    } else {
        edt密码->hide();
        edt确认密码->hide();
    }
    auto* boxes = new QVBoxLayout;
    for (QCheckBox* box : {chk允许浏览, chk允许添加, chk允许编辑, chk允许删除, chk允许管理}) {
        if (mode == TMode::Password)
            box->hide();
        else
            boxes->addWidget(box);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn确定);
    buttons->addWidget(btn取消);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btn确定, &QPushButton::clicked, this, &T用户编辑窗口::btn确定Click);
    connect(btn取消, &QPushButton::clicked, this, &QDialog::reject);
}

T用户权限 T用户编辑窗口::Rights() const
{
    T用户权限 r;
    r.允许浏览 = chk允许浏览->isChecked();
    r.允许添加 = chk允许添加->isChecked();
    r.允许编辑 = chk允许编辑->isChecked();
    r.允许删除 = chk允许删除->isChecked();
    r.允许管理 = chk允许管理->isChecked();
    return r;
}

void T用户编辑窗口::btn确定Click()
{
    try {
        if (Save)
            Save();
    } catch (const vesk::Exception& e) {
        InfoBox(e.Message(), this);
        return;
    }
    accept();
}

T用户管理窗口::T用户管理窗口(QWidget* owner)
    : QDialog(owner), grd用户(named(new QTableView(this), "grd用户")), Model(new TUserListModel(this)),
      btn添加(named(new QPushButton(QStringLiteral("添加用户"), this), "btn添加")),
      btn修改权限(named(new QPushButton(QStringLiteral("修改权限"), this), "btn修改权限")),
      btn设置密码(named(new QPushButton(QStringLiteral("设置密码"), this), "btn设置密码")),
      btn删除(named(new QPushButton(QStringLiteral("删除用户"), this), "btn删除")),
      btn关闭(named(new QPushButton(QStringLiteral("关闭"), this), "btn关闭")),
      Admin(主数据模块 ? 主数据模块->ConnectionName() : QString(),
            用户模块 ? 用户模块->CurrentUser : QString())
{
    setObjectName(QStringLiteral("用户管理窗口"));
    setWindowTitle(QStringLiteral("用户管理"));
    setFont(vesk::SongFont(14));
    resize(620, 360);
    grd用户->setModel(Model);
    grd用户->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd用户->setSelectionMode(QAbstractItemView::SingleSelection);
    grd用户->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd用户->verticalHeader()->hide();
    grd用户->horizontalHeader()->setStretchLastSection(true);
    grd用户->horizontalHeader()->setDefaultSectionSize(56);
    grd用户->setColumnWidth(0, 140);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btn添加, btn修改权限, btn设置密码, btn删除})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btn关闭);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grd用户, 1);
    layout->addLayout(buttons);

    connect(btn添加, &QPushButton::clicked, this, &T用户管理窗口::btn添加Click);
    connect(btn修改权限, &QPushButton::clicked, this, &T用户管理窗口::btn修改权限Click);
    connect(btn设置密码, &QPushButton::clicked, this, &T用户管理窗口::btn设置密码Click);
    connect(btn删除, &QPushButton::clicked, this, &T用户管理窗口::btn删除Click);
    connect(btn关闭, &QPushButton::clicked, this, &QDialog::accept);
    connect(grd用户, &QTableView::doubleClicked, this, &T用户管理窗口::btn修改权限Click);
    Refresh();
}

void T用户管理窗口::Refresh(const QString& current)
{
    try {
        Model->SetUsers(Admin.Users());
    } catch (const vesk::Exception& e) {
        ErrorBox(e.Message(), this);
    }
    int row = 0;
    for (int i = 0; i < Model->Rows().size(); ++i)
        if (Model->Rows()[i].用户名 == current)
            row = i;
    if (Model->rowCount() > 0)
        grd用户->selectRow(row);
}

QString T用户管理窗口::CurrentName() const
{
    const QModelIndex index = grd用户->currentIndex();
    return index.isValid() ? Model->Rows().value(index.row()).用户名 : QString();
}

void T用户管理窗口::btn添加Click()
{
    T用户编辑窗口 dialog(this, T用户编辑窗口::TMode::Add);
    dialog.chk允许浏览->setChecked(true);
    dialog.Save = [&] {
        Admin.AddUser(dialog.edt用户名->text(), dialog.edt密码->text(), dialog.edt确认密码->text(),
                      dialog.Rights());
    };
    if (dialog.exec() == QDialog::Accepted)
        Refresh(dialog.edt用户名->text());
}

void T用户管理窗口::btn修改权限Click()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    T用户行 user = Model->Rows().value(grd用户->currentIndex().row());
    T用户编辑窗口 dialog(this, T用户编辑窗口::TMode::Rights, user);
    dialog.Save = [&] { Admin.SetRights(name, dialog.Rights()); };
    if (dialog.exec() == QDialog::Accepted)
        Refresh(name);
}

void T用户管理窗口::btn设置密码Click()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    T用户编辑窗口 dialog(this, T用户编辑窗口::TMode::Password,
                         Model->Rows().value(grd用户->currentIndex().row()));
    dialog.Save = [&] { Admin.SetPassword(name, dialog.edt密码->text(), dialog.edt确认密码->text()); };
    if (dialog.exec() == QDialog::Accepted)
        InfoBox(QStringLiteral("用户“%1”的密码已设置。").arg(name), this);
}

void T用户管理窗口::btn删除Click()
{
    const QString name = CurrentName();
    if (name.isEmpty() || !AskBox(QStringLiteral("确定删除用户“%1”吗？").arg(name), this))
        return;
    try {
        Admin.DeleteUser(name);
    } catch (const vesk::Exception& e) {
        InfoBox(e.Message(), this);
        return;
    }
    Refresh();
}
