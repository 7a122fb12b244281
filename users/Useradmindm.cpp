#include "users/Useradmindm.h"

#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"
#include "vesk/Veskgbk.h"
#include "vesk/Veskmd5.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool allowed(const QVariant& v)
{
    return v.toString().trimmed() != QStringLiteral("0");
}

const QString adminCount = QStringLiteral("(SELECT COUNT(*) FROM \"用户\" WHERE \"允许管理\" = '1')");

} // namespace

TUserAdmin::TUserAdmin(QString connectionName, QString loggedIn)
    : m_connection(std::move(connectionName)), m_loggedIn(std::move(loggedIn))
{
}

QVector<T用户行> TUserAdmin::Users() const
{
    QVector<T用户行> users;
    QSqlQuery q(vesk::Database(m_connection));
    if (!q.exec(QStringLiteral("SELECT \"用户名\", \"允许浏览\", \"允许添加\", \"允许编辑\", \"允许删除\", "
                               "\"允许管理\", \"创建日期\" FROM \"用户\" ORDER BY \"用户名\"")))
        vesk::RaiseDatabaseError(m_connection, q.lastError(), QStringLiteral("无法读取用户。"));
    while (q.next()) {
        T用户行 row;
        row.用户名 = q.value(0).toString();
        row.权限.允许浏览 = allowed(q.value(1));
        row.权限.允许添加 = allowed(q.value(2));
        row.权限.允许编辑 = allowed(q.value(3));
        row.权限.允许删除 = allowed(q.value(4));
        row.权限.允许管理 = q.value(5).toString().trimmed() == QStringLiteral("1");
        row.创建日期 = q.value(6).toDate();
        users << row;
    }
    return users;
}

void TUserAdmin::run(const QString& sql, const QVariantList& values, const QString& refused) const
{
    QSqlDatabase db = vesk::Database(m_connection);
    const QString failed = QStringLiteral("数据库操作出错，没有保存。");
    if (!db.transaction())
        vesk::RaiseDatabaseError(m_connection, db.lastError(), failed);
    QSqlError error;
    bool none = false;
    {
        QSqlQuery q(db);
        if (!vesk::ExecBound(q, sql, values))
            error = q.lastError();
        else
            none = q.numRowsAffected() != 1;
    }
    if (!error.isValid() && !none && db.commit())
        return;
    if (!error.isValid() && !none)
        error = db.lastError();
    db.rollback();
    if (none)
        throw vesk::Exception(refused);
    vesk::RaiseDatabaseError(m_connection, error, failed);
}

void TUserAdmin::notOneself(const QString& name, const QString& what) const
{
    if (name == m_loggedIn)
        throw vesk::Exception(QStringLiteral("不能%1当前登录的用户。").arg(what));
}

namespace {

QString digestOf(const QString& password, const QString& confirm)
{
    if (password != confirm)
        throw vesk::Exception(QStringLiteral("两次输入的密码不一致"));
    if (!T用户模块::PasswordCharactersAllowed(password))
        throw vesk::Exception(T用户模块::PasswordCharactersMessage());
    vesk::TVeskMD5 md5;
    return QString::fromLatin1(md5.MD5(vesk::ToGbk(password)));
}

} // namespace

void TUserAdmin::AddUser(const QString& name, const QString& password, const QString& confirm,
                         const T用户权限& rights) const
{
    if (name.isEmpty())
        throw vesk::Exception(QStringLiteral("用户名不能为空"));
    if (!vesk::FitsGbk(name) || vesk::GbkLength(name) > NameBytes)
        throw vesk::Exception(
            QStringLiteral("用户名最多%1个字节（%2个汉字）").arg(NameBytes).arg(NameBytes / 2));
    const QString digest = digestOf(password, confirm);
    run(QStringLiteral(
            "INSERT INTO \"用户\" (\"用户名\", \"密码\", \"允许浏览\", \"允许添加\", \"允许编辑\", "
            "\"允许删除\", \"允许管理\", \"创建日期\") SELECT ?, ?, ?, ?, ?, ?, ?, CURRENT_DATE "
            "FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM \"用户\" WHERE \"用户名\" = ?)"),
        {name, digest, flag(rights.允许浏览), flag(rights.允许添加), flag(rights.允许编辑),
         flag(rights.允许删除), flag(rights.允许管理), name},
        QStringLiteral("用户“%1”已经存在。").arg(name));
}

void TUserAdmin::SetRights(const QString& name, const T用户权限& rights) const
{
    notOneself(name, QStringLiteral("修改"));
    // The last administrator keeps the right; checked in the statement, so a second
    // seat cannot take it away meanwhile.
    run(QStringLiteral("UPDATE \"用户\" SET \"允许浏览\" = ?, \"允许添加\" = ?, \"允许编辑\" = ?, "
                       "\"允许删除\" = ?, \"允许管理\" = ? WHERE \"用户名\" = ? AND (? = '1' OR "
                       "COALESCE(\"允许管理\", '0') <> '1' OR %1 > 1)")
            .arg(adminCount),
        {flag(rights.允许浏览), flag(rights.允许添加), flag(rights.允许编辑), flag(rights.允许删除),
         flag(rights.允许管理), name, flag(rights.允许管理)},
        QStringLiteral("不能取消最后一个管理员的管理权限（或该用户已被删除）。"));
}

void TUserAdmin::SetPassword(const QString& name, const QString& password, const QString& confirm) const
{
    if (name == m_loggedIn)
        throw vesk::Exception(QStringLiteral("自己的密码请用“修改密码”修改。"));
    run(QStringLiteral("UPDATE \"用户\" SET \"密码\" = ? WHERE \"用户名\" = ?"),
        {digestOf(password, confirm), name}, QStringLiteral("该用户已被删除。"));
}

void TUserAdmin::DeleteUser(const QString& name) const
{
    notOneself(name, QStringLiteral("删除"));
    run(QStringLiteral(
            "DELETE FROM \"用户\" WHERE \"用户名\" = ? AND (COALESCE(\"允许管理\", '0') <> '1' OR %1 > 1)")
            .arg(adminCount),
        {name}, QStringLiteral("不能删除最后一个管理员（或该用户已被删除）。"));
}
