// 帐簿管理 → 用户管理: the administrator's list of users; adds users, changes their
// rights, sets a new password, deletes them. Never the logged-in user, never the last
// administrator.
#pragma once

#include "users/Useradmindm.h"
#include "users/Userdm.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>
#include <QVector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class TUserListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetUsers(QVector<T用户行> users);
    const QVector<T用户行>& Rows() const { return m_users; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<T用户行> m_users;
};

// A user's name, password and rights: for a new user all of them, for a change of
// rights the boxes only, for a new password the two password fields only.
class T用户编辑窗口 : public QDialog
{
    Q_OBJECT

public:
    enum class TMode { Add, Rights, Password };
    T用户编辑窗口(QWidget* owner, TMode mode, const T用户行& user = T用户行{});

    QLineEdit* edt用户名;
    QLineEdit* edt密码;
    QLineEdit* edt确认密码;
    QCheckBox* chk允许浏览;
    QCheckBox* chk允许添加;
    QCheckBox* chk允许编辑;
    QCheckBox* chk允许删除;
    QCheckBox* chk允许管理;
    QPushButton* btn确定;
    QPushButton* btn取消;

    T用户权限 Rights() const;
    // Runs the change on OK; the dialog stays open with the reason when it is refused.
    std::function<void()> Save;

    void btn确定Click();
};

class T用户管理窗口 : public QDialog
{
    Q_OBJECT

public:
    explicit T用户管理窗口(QWidget* owner = nullptr);

    QTableView* grd用户;
    TUserListModel* Model;
    QPushButton* btn添加;
    QPushButton* btn修改权限;
    QPushButton* btn设置密码;
    QPushButton* btn删除;
    QPushButton* btn关闭;

    TUserAdmin Admin;

    void Refresh(const QString& current = QString());
    // The name in the grid's current row; empty when none.
    QString CurrentName() const;

    void btn添加Click();
    void btn修改权限Click();
    void btn设置密码Click();
    void btn删除Click();
};
