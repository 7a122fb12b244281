// The users' data module: reads a user's row, keeps passwords as MD5 digests and
// remembers who logged in.
#pragma once

#include "data/Basedatadm.h"

namespace vesk {
class TVeskMD5;
}

// The rights of the logged-in user, as read from the row when the login succeeded.
struct T用户权限
{
    bool 允许浏览 = false;
    bool 允许添加 = false;
    bool 允许编辑 = false;
    bool 允许删除 = false;
    bool 允许管理 = false;
};

class T用户模块 : public T基本数据模块
{
    Q_OBJECT

public:
    explicit T用户模块(QObject* owner = nullptr);

    vesk::TVeskMD5* veskmd5;
    // The name of the user who logged in last; kept across log-off.
    QString CurrentUser;

    QString Get用户名();
    QString Get密码();
    // Raises vesk::Exception when GBK lacks a character of password: a digest of the
    // replaced text would make many passwords one.
    void Set密码(const QString& password);
    bool Get允许浏览();
    bool Get允许添加();
    bool Get允许编辑();
    bool Get允许删除();
    bool Get允许管理();

    void Query用户名(const QString& text, bool like);
    // Every user's name, in the table's order of names.
    QStringList UserNames();
    // A password with a character GBK lacks never matches.
    bool CheckPassword(const QString& password);
    // Names the user on the connection for the change log and logs the login, or
    // logs the failed attempt.
    bool Login(const QString& userName, const QString& password);
    // Logs the log-off and names nobody on the connection any more.
    void Logoff();

    // Rights captured at the last successful Login; all false before it.
    T用户权限 CurrentRights() const { return m_rights; }

    static bool PasswordCharactersAllowed(const QString& password);
    static const QString& PasswordCharactersMessage();

private:
    QByteArray digest(const QString& password);
    QString connection() const;

    T用户权限 m_rights;
};

// Created at start-up after the main data module and cleared by whoever created it.
extern T用户模块* 用户模块;
