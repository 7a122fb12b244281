// The users table for administration: the list, adding, rights, passwords, deleting.
#pragma once

#include "users/Userdm.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <QVector>

struct T用户行
{
    QString 用户名;
    T用户权限 权限;
    QDate 创建日期;
};

// The users table for administration, each change in a checked transaction of its
// own (the table's trigger logs it there). Raises vesk::Exception with the reason
// when a change is refused; then nothing is stored.
class TUserAdmin
{
public:
    explicit TUserAdmin(QString connectionName, QString loggedIn);

    QVector<T用户行> Users() const;
    void AddUser(const QString& name, const QString& password, const QString& confirm,
                 const T用户权限& rights) const;
    void SetRights(const QString& name, const T用户权限& rights) const;
    void SetPassword(const QString& name, const QString& password, const QString& confirm) const;
    void DeleteUser(const QString& name) const;

    static constexpr int NameBytes = 32;

private:
    void notOneself(const QString& name, const QString& what) const;
    void run(const QString& sql, const QVariantList& values, const QString& gone) const;

    QString m_connection;
    QString m_loggedIn;
};
