#include "partners/Customerdm.h"

#include "data/Maindm.h"
#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"
#include "vesk/Veskinput.h"

#include <QSqlError>
#include <QSqlQuery>

T往来单位模块::T往来单位模块(QObject* owner)
    : T基本数据模块(owner, QStringLiteral("往来单位"), CustomerColumns[cc索引],
                    CustomerColumns.mid(cc单位名称))
{
    ListedNotStored = {CustomerColumns[cc收入累计], CustomerColumns[cc支出累计], CustomerColumns[cc收支累计],
                       CustomerColumns[cc帐目累计]};
}

QString T往来单位模块::get(TCustomerColumn column)
{
    return vesksql数据->GetFieldData(CustomerColumns[column]);
}

void T往来单位模块::set(TCustomerColumn column, const QString& value)
{
    vesksql数据->SetFieldData(CustomerColumns[column], value, QString());
}

QString T往来单位模块::Get索引()
{
    return vesksql数据->GetKeyFieldData();
}

QString T往来单位模块::Get单位名称()
{
    return get(cc单位名称);
}

QString T往来单位模块::Get收入累计()
{
    return get(cc收入累计);
}

QString T往来单位模块::Get支出累计()
{
    return get(cc支出累计);
}

QString T往来单位模块::Get收支累计()
{
    return get(cc收支累计);
}

QString T往来单位模块::Get帐目累计()
{
    return get(cc帐目累计);
}

QString T往来单位模块::Get联系电话()
{
    return get(cc联系电话);
}

QString T往来单位模块::Get地址()
{
    return get(cc地址);
}

QString T往来单位模块::Get备注()
{
    return get(cc备注);
}

void T往来单位模块::Set单位名称(const QString& value)
{
    CheckRequired(value, CustomerCaptions[cc单位名称]);
    CheckLength(value, CustomerCaptions[cc单位名称], 64);
    set(cc单位名称, value);
}

void T往来单位模块::Set收入累计(const QString& value)
{
    CheckDecimal(value, CustomerCaptions[cc收入累计]);
    set(cc收入累计, value);
}

void T往来单位模块::Set支出累计(const QString& value)
{
    CheckDecimal(value, CustomerCaptions[cc支出累计]);
    set(cc支出累计, value);
}

void T往来单位模块::Set收支累计(const QString& value)
{
    CheckDecimal(value, CustomerCaptions[cc收支累计]);
    set(cc收支累计, value);
}

void T往来单位模块::Set帐目累计(const QString& value)
{
    CheckInteger(value, CustomerCaptions[cc帐目累计]);
    set(cc帐目累计, value);
}

void T往来单位模块::Set联系电话(const QString& value)
{
    CheckLength(value, CustomerCaptions[cc联系电话], 32);
    set(cc联系电话, value);
}

void T往来单位模块::Set地址(const QString& value)
{
    CheckLength(value, CustomerCaptions[cc地址], 64);
    set(cc地址, value);
}

void T往来单位模块::Set备注(const QString& value)
{
    CheckLength(value, CustomerCaptions[cc备注], 64);
    set(cc备注, value);
}

void T往来单位模块::Query单位名称(const QString& text)
{
    // Not the gateway's Query: its LIKE '%%' for the empty text would leave out NULL names.
    vesksql数据->SQL = ListSelect(ContainsCondition(CustomerColumns[cc单位名称], text));
    vesksql数据->ActiveSQL();
}

QString T往来单位模块::ListSelect(const QString& where)
{
    // The totals are the journal's, by the entry's partner key, read through the
    // monthly sums of the past months and the entries of the rest (the books' procedure
    // also gives every partner a row of nothing); the stored columns keep whatever old
    // files hold and are read by no list. The totals lead and find their partner by its
    // key: joined the other way round, the engine would work them out for every partner.
    QString sql = QStringLiteral(
        "SELECT * FROM (SELECT p.\"索引\", p.\"单位名称\", "
        "CAST(t.\"收入\" AS NUMERIC(18,2)) AS \"收入累计\", CAST(t.\"支出\" AS NUMERIC(18,2)) AS "
        "\"支出累计\", "
        "CAST(t.\"收入\" - t.\"支出\" AS NUMERIC(18,2)) AS \"收支累计\", CAST(t.\"笔数\" AS BIGINT) AS "
        "\"帐目累计\", "
        "p.\"联系电话\", p.\"地址\", p.\"备注\" "
        "FROM (SELECT \"单位\", SUM(\"收入\") AS \"收入\", SUM(\"支出\") AS \"支出\", SUM(\"笔数\") AS "
        "\"笔数\" "
        "FROM \"往来单位合计\" GROUP BY \"单位\") t JOIN \"往来单位\" p ON p.\"索引\" = t.\"单位\") l");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql + QStringLiteral(" ORDER BY \"索引\";");
}

QList<TPartnerName> T往来单位模块::ListNames()
{
    QList<TPartnerName> partners;
    if (!主数据模块)
        return partners;
    QSqlQuery q(主数据模块->db数据库());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT \"索引\", \"单位名称\" FROM \"往来单位\" ORDER BY \"索引\"")))
        vesk::RaiseDatabaseError(主数据模块->ConnectionName(), q.lastError(),
                                 QStringLiteral("读取往来单位列表出错!"));
    while (q.next())
        partners.append({q.value(0).toLongLong(), q.value(1).toString().trimmed()});
    return partners;
}
