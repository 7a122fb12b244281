#include "audit/Changelogdm.h"

#include "data/Maindm.h"
#include "data/Tables.h"
#include "vesk/Vesksqlmake.h"

#include <QSqlError>
#include <QSqlQuery>

T操作日志模块::T操作日志模块(QObject* owner) : QObject(owner), ds数据(new vesk::TVeskDataSet(this))
{
    if (主数据模块)
        ds数据->SetConnectionName(主数据模块->ConnectionName());
}

const QStringList& T操作日志模块::Tables()
{
    static const QStringList tables = LoggedTables();
    return tables;
}

const QStringList& T操作日志模块::Actions()
{
    static const QStringList actions{
        QStringLiteral("添加"),     QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("登录"),
        QStringLiteral("登录失败"), QStringLiteral("注销"), QStringLiteral("结账"), QStringLiteral("反结账"),
        QStringLiteral("备份"),     QStringLiteral("恢复"), QStringLiteral("导入"), QStringLiteral("对账"),
        QStringLiteral("取消对账")};
    return actions;
}

QString T操作日志模块::SelectSQL(const TLogFilter& f, QVariantList* values)
{
    QStringList where;
    if (f.from.isValid()) {
        where << QStringLiteral("\"时间\" >= ?");
        *values << QDateTime(f.from, QTime(0, 0));
    }
    if (f.to.isValid()) {
        where << QStringLiteral("\"时间\" < ?");
        *values << QDateTime(f.to.addDays(1), QTime(0, 0));
    }
    for (const auto& [column, value] :
         {std::pair{QStringLiteral("用户"), f.user}, std::pair{QStringLiteral("表名"), f.table},
          std::pair{QStringLiteral("操作"), f.action}}) {
        if (value.isEmpty())
            continue;
        where << QStringLiteral("\"%1\" = ?").arg(column);
        *values << value;
    }
    return QStringLiteral(
               "SELECT \"索引\", SUBSTRING(CAST(\"时间\" AS VARCHAR(24)) FROM 1 FOR 19) AS \"时间\", "
               "\"用户\", \"数据库用户\", \"操作\", \"表名\", \"行索引\", \"旧值\", \"新值\" "
               "FROM \"操作日志\"") +
           (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
           QStringLiteral(" ORDER BY \"索引\" DESC");
}

void T操作日志模块::Query(const TLogFilter& filter)
{
    ds数据->Close();
    QVariantList values;
    const QString sql = SelectSQL(filter, &values);
    ds数据->SetSelectSQL(sql, values);
    ds数据->Open();
}

QStringList T操作日志模块::LoggedUsers() const
{
    QStringList users;
    QSqlQuery q(vesk::Database(ds数据->ConnectionName()));
    if (!q.exec(QStringLiteral("SELECT DISTINCT \"用户\" FROM \"操作日志\" ORDER BY 1")))
        vesk::RaiseDatabaseError(ds数据->ConnectionName(), q.lastError(),
                                 QStringLiteral("无法读取操作日志。"));
    while (q.next())
        users << q.value(0).toString();
    return users;
}
