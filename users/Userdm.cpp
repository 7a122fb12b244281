#include "users/Userdm.h"

#include "data/Changelog.h"
#include "data/Maindm.h"

#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"
#include "vesk/Veskgbk.h"
#include "vesk/Veskmd5.h"

#include <QSqlError>
#include <QSqlQuery>

T用户模块* 用户模块 = nullptr;

namespace {

const QString k用户名 = QStringLiteral("用户名");
const QString k密码 = QStringLiteral("密码");

// No event is logged without books, e.g. a dialog shown on its own.
void logEvent(const QString& connection, const QString& action, const QString& user)
{
    if (!connection.isEmpty())
        LogEvent(connection, action, QStringLiteral("用户"), user, QString());
}

bool allowed(const QString& flag)
{
    return flag != QStringLiteral("0");
}

} // namespace

T用户模块::T用户模块(QObject* owner)
    : T基本数据模块(owner, QStringLiteral("用户"), k用户名,
                    {k密码, QStringLiteral("允许浏览"), QStringLiteral("允许添加"),
                     QStringLiteral("允许编辑"), QStringLiteral("允许删除"), QStringLiteral("创建日期"),
                     QStringLiteral("允许管理")}),
      veskmd5(new vesk::TVeskMD5(this))
{
    InsertWithKey = true;
}

// Digests are taken over the GBK bytes, as the stored ones always were.
QByteArray T用户模块::digest(const QString& password)
{
    return veskmd5->MD5(vesk::ToGbk(password));
}

QString T用户模块::Get用户名()
{
    return vesksql数据->GetKeyFieldData();
}

QString T用户模块::Get密码()
{
    return vesksql数据->GetFieldData(k密码);
}

bool T用户模块::PasswordCharactersAllowed(const QString& password)
{
    return vesk::FitsGbk(password);
}

const QString& T用户模块::PasswordCharactersMessage()
{
    static const QString message =
        QStringLiteral("新密码中有不能使用的字符（例如表情符号），请只用汉字、字母、数字和常用符号。");
    return message;
}

void T用户模块::Set密码(const QString& password)
{
    if (!PasswordCharactersAllowed(password))
        throw vesk::Exception(PasswordCharactersMessage());
    vesksql数据->SetFieldData(k密码, QString::fromLatin1(digest(password)), QString());
}

bool T用户模块::Get允许浏览()
{
    return allowed(vesksql数据->GetFieldData(QStringLiteral("允许浏览")));
}

bool T用户模块::Get允许添加()
{
    return allowed(vesksql数据->GetFieldData(QStringLiteral("允许添加")));
}

bool T用户模块::Get允许编辑()
{
    return allowed(vesksql数据->GetFieldData(QStringLiteral("允许编辑")));
}

bool T用户模块::Get允许删除()
{
    return allowed(vesksql数据->GetFieldData(QStringLiteral("允许删除")));
}

bool T用户模块::Get允许管理()
{
    // Only a right given on purpose: a row written by hand without it is no administrator.
    return vesksql数据->GetFieldData(QStringLiteral("允许管理")).trimmed() == QStringLiteral("1");
}

QStringList T用户模块::UserNames()
{
    QStringList names;
    QSqlQuery q(vesk::Database(connection()));
    if (!q.exec(QStringLiteral("SELECT \"用户名\" FROM \"用户\" ORDER BY \"用户名\"")))
        vesk::RaiseDatabaseError(connection(), q.lastError(), QStringLiteral("无法读取用户。"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

void T用户模块::Query用户名(const QString& text, bool like)
{
    vesksql数据->Query(k用户名, text, like, Enquote(k用户名, QStringLiteral("\"")));
}

bool T用户模块::CheckPassword(const QString& password)
{
    // No current row means no stored digest, which nothing matches.
    if (!ds数据->Active() || ds数据->IsEmpty() || !PasswordCharactersAllowed(password))
        return false;
    return QString::fromLatin1(digest(password)) == Get密码();
}

bool T用户模块::Login(const QString& userName, const QString& password)
{
    Query用户名(userName, false);
    // An unknown user fails like a wrong password.
    if (ds数据->IsEmpty()) {
        logEvent(connection(), QStringLiteral("登录失败"), userName);
        return false;
    }
    ReadData();
    if (!PasswordCharactersAllowed(password) || digest(password) != vesk::ToGbk(Get密码())) {
        logEvent(connection(), QStringLiteral("登录失败"), userName);
        return false;
    }
    CurrentUser = Get用户名();
    SetSessionUser(connection(), CurrentUser);
    logEvent(connection(), QStringLiteral("登录"), CurrentUser);
    m_rights.允许浏览 = Get允许浏览();
    m_rights.允许添加 = Get允许添加();
    m_rights.允许编辑 = Get允许编辑();
    m_rights.允许删除 = Get允许删除();
    m_rights.允许管理 = Get允许管理();
    return true;
}

void T用户模块::Logoff()
{
    if (SessionUser(connection()).isEmpty())
        return;
    const QString user = SessionUser(connection());
    // The log-off is the user's own act; afterwards nobody is named.
    logEvent(connection(), QStringLiteral("注销"), user);
    SetSessionUser(connection(), QString());
    m_rights = T用户权限{};
}

QString T用户模块::connection() const
{
    return 主数据模块 ? 主数据模块->ConnectionName() : QString();
}
