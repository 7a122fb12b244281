#include "data/Seatrights.h"

#include "data/Tables.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

struct TGrant
{
    QString rights;
    QString object;
    QStringList to;
};

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QList<TGrant> grants()
{
    const QStringList bothRoles{SeatRole, AdminRole};
    const QString log = quoted(QStringLiteral("操作日志"));
    const QString settings = quoted(QStringLiteral("帐套设置"));
    const QString journal = quoted(QStringLiteral("资金流水账"));
    QList<TGrant> list;
    // Every table of the books is the seats' to work in, but the log, the settings row
    // and the monthly sums, which they only read (the journal's trigger marks a changed
    // month, the fill is the books' procedure): a table added to the books is covered
    // from the start.
    const QStringList readOnlyTables{QStringLiteral("操作日志"),         QStringLiteral("帐套设置"),
                                     QStringLiteral("月度合计"),         QStringLiteral("月度合计变动"),
                                     QStringLiteral("往来单位月度合计"), QStringLiteral("统计月度合计")};
    for (const TTable& table : BookTables()) {
        const bool readOnly = readOnlyTables.contains(table.name);
        list << TGrant{readOnly ? QStringLiteral("SELECT") : QStringLiteral("SELECT, INSERT, UPDATE, DELETE"),
                       quoted(table.name), bothRoles};
        if (table.logged == TLogged::ByTrigger)
            list << TGrant{QStringLiteral("INSERT"),
                           log,
                           {QStringLiteral("TRIGGER ") + quoted(table.name + QStringLiteral("_日志"))}};
    }
    list << TGrant{QStringLiteral("EXECUTE"), QStringLiteral("PROCEDURE \"记录事件\""), bothRoles}
         << TGrant{QStringLiteral("EXECUTE"), QStringLiteral("PROCEDURE \"结账\""), {AdminRole}}
         << TGrant{QStringLiteral("EXECUTE"), QStringLiteral("PROCEDURE \"期初设置\""), {AdminRole}}
         // The triggers and procedures do what no seat may do itself.
         << TGrant{QStringLiteral("SELECT"), settings, {QStringLiteral("TRIGGER \"资金流水账_结账\"")}}
         << TGrant{QStringLiteral("USAGE"),
                   QStringLiteral("EXCEPTION \"已结账\""),
                   {QStringLiteral("TRIGGER \"资金流水账_结账\"")}}
         << TGrant{QStringLiteral("USAGE"),
                   QStringLiteral("EXCEPTION \"日志不可修改\""),
                   {QStringLiteral("TRIGGER \"操作日志_只读\"")}}
         << TGrant{QStringLiteral("INSERT"), log, {QStringLiteral("PROCEDURE \"记录事件\"")}}
         << TGrant{QStringLiteral("USAGE"),
                   QStringLiteral("EXCEPTION \"日志事件无效\""),
                   {QStringLiteral("PROCEDURE \"记录事件\""), QStringLiteral("PROCEDURE \"结账\""),
                    QStringLiteral("PROCEDURE \"期初设置\"")}}
         << TGrant{QStringLiteral("SELECT, UPDATE"),
                   settings,
                   {QStringLiteral("PROCEDURE \"结账\""), QStringLiteral("PROCEDURE \"期初设置\"")}}
         // The settings' own triggers: only the close moves the closed day, they work out
         // its nets and log every change; the journal's second look at the closed day.
         << TGrant{QStringLiteral("INSERT"), log, {QStringLiteral("TRIGGER \"帐套设置_日志\"")}}
         << TGrant{QStringLiteral("SELECT"), journal, {QStringLiteral("TRIGGER \"帐套设置_结账\"")}}
         << TGrant{QStringLiteral("USAGE"),
                   QStringLiteral("EXCEPTION \"结账设置不可修改\""),
                   {QStringLiteral("TRIGGER \"帐套设置_结账\"")}}
         << TGrant{QStringLiteral("USAGE"),
                   QStringLiteral("EXCEPTION \"已结账\""),
                   {QStringLiteral("TRIGGER \"资金流水账_结账复核\"")}}
         << TGrant{QStringLiteral("USAGE"),
                   QStringLiteral("EXCEPTION \"账户结余不可修改\""),
                   {QStringLiteral("TRIGGER \"账户_结账\"")}}
         // A disabled account takes no entry; both halves of a transfer share a number.
         << TGrant{QStringLiteral("USAGE"),
                   QStringLiteral("EXCEPTION \"账户已停用\""),
                   {QStringLiteral("TRIGGER \"资金流水账_停用\"")}}
         << TGrant{QStringLiteral("USAGE"), QStringLiteral("GENERATOR \"转账号\""), bothRoles}
         // A matched entry keeps its date, amount and account until it is unmatched.
         << TGrant{QStringLiteral("SELECT"),
                   quoted(QStringLiteral("对账记录")),
                   {QStringLiteral("TRIGGER \"资金流水账_对账\"")}}
         << TGrant{QStringLiteral("USAGE"),
                   QStringLiteral("EXCEPTION \"已对账\""),
                   {QStringLiteral("TRIGGER \"资金流水账_对账\"")}}
         // The monthly sums: a changed month's mark, the fill, the partners' totals.
         << TGrant{QStringLiteral("INSERT"),
                   quoted(QStringLiteral("月度合计变动")),
                   {QStringLiteral("TRIGGER \"资金流水账_月度合计\"")}}
         << TGrant{QStringLiteral("EXECUTE"), QStringLiteral("PROCEDURE \"补算月度合计\""), bothRoles}
         << TGrant{QStringLiteral("EXECUTE"), QStringLiteral("PROCEDURE \"往来单位合计\""), bothRoles}
         << TGrant{QStringLiteral("EXECUTE"), QStringLiteral("PROCEDURE \"统计合计\""), bothRoles};
    for (const QString& sums : {QStringLiteral("月度合计"), QStringLiteral("月度合计变动"),
                                QStringLiteral("往来单位月度合计"), QStringLiteral("统计月度合计")})
        list << TGrant{QStringLiteral("SELECT, INSERT, UPDATE, DELETE"),
                       quoted(sums),
                       {QStringLiteral("PROCEDURE \"补算月度合计\"")}};
    return list;
}

} // namespace

QStringList SeatRightsStatements()
{
    QStringList statements;
    for (const TGrant& grant : grants()) {
        for (const QString& to : grant.to)
            statements << QStringLiteral("GRANT %1 ON %2 TO %3").arg(grant.rights, grant.object, to);
    }
    // The program takes a new row's key from the table's identity before it inserts; the
    // engine names those generators itself, so they are looked up, and the names a
    // restore keeps.
    statements << QStringLiteral(
        "EXECUTE BLOCK AS DECLARE g VARCHAR(63); BEGIN FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM "
        "RDB$RELATION_FIELDS WHERE RDB$GENERATOR_NAME IS NOT NULL AND RDB$RELATION_NAME NOT IN ('操作日志', "
        "'帐套设置') INTO :g DO BEGIN EXECUTE STATEMENT 'GRANT USAGE ON GENERATOR \"' || g || '\" TO "
        "VUZUR_SEAT'; "
        "EXECUTE STATEMENT 'GRANT USAGE ON GENERATOR \"' || g || '\" TO VUZUR_ADMIN'; END END");
    return statements;
}

void GrantSeatRights(const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName);
    const QString failed = QStringLiteral("无法设置座位的数据库权限。");
    if (!db.transaction())
        vesk::RaiseDatabaseError(connectionName, db.lastError(), failed);
    QSqlError error;
    for (const QString& sql : SeatRightsStatements()) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            error = q.lastError();
            break;
        }
    }
    if (!error.isValid() && db.commit())
        return;
    if (!error.isValid())
        error = db.lastError();
    db.rollback();
    vesk::RaiseDatabaseError(connectionName, error, failed);
}

bool IsSeatLogin(const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName);
    if (db.hostName().isEmpty())
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "SELECT TRIM(MON$OWNER), TRIM(CURRENT_USER), TRIM(CURRENT_ROLE) FROM MON$DATABASE")) ||
        !q.next())
        vesk::RaiseDatabaseError(connectionName, q.lastError(), QStringLiteral("无法读取数据库的所有者。"));
    const QString owner = q.value(0).toString();
    const QString user = q.value(1).toString();
    const QString role = q.value(2).toString();
    return user.compare(owner, Qt::CaseInsensitive) != 0 && user != QLatin1String("SYSDBA") &&
           role != QLatin1String("RDB$ADMIN");
}
