#include "accounts/Accountdm.h"
#include "accounts/Balancewalk.h"

#include "data/Maindm.h"
#include "ui/Tamobase.h"
#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"
#include "vesk/Veskdberror.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString k名称 = QStringLiteral("名称");
const QString k类型 = QStringLiteral("类型");
const QString k开户行 = QStringLiteral("开户行");
const QString k账号 = QStringLiteral("账号");
const QString k期初余额 = QStringLiteral("期初余额");
const QString k建账日期 = QStringLiteral("建账日期");
const QString k停用 = QStringLiteral("停用");
const QString k备注 = QStringLiteral("备注");

const QString accountOrder = QStringLiteral("IIF(\"类型\" = '现金', 0, 1), \"索引\"");

QSqlDatabase books()
{
    if (!主数据模块)
        throw vesk::Exception(QStringLiteral("没有连接数据库"));
    return 主数据模块->db数据库();
}

[[noreturn]] void raise(const QSqlError& error, const QString& failed)
{
    if (IsUpdateConflict(error))
        throw TRecordChanged();
    vesk::RaiseDatabaseError(主数据模块 ? 主数据模块->ConnectionName() : QString(), error, failed);
    throw vesk::Exception(vesk::DatabaseErrorText(failed, error));
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values, const QString& failed)
{
    QSqlQuery q(db);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!vesk::ExecBound(q, sql, values))
        raise(q.lastError(), failed);
    return q;
}

// What a transfer's two halves hold, outbound half first, for comparing.
QStringList readHalves(const QSqlDatabase& db, qint64 number, QList<qint64>* keys = nullptr)
{
    QSqlQuery q =
        run(db,
            QStringLiteral("SELECT \"索引\", \"日期\", \"收入\", \"支出\", \"账户索引\", \"经手人\", "
                           "\"备注\", \"往来单位\" FROM \"资金流水账\" WHERE \"转账号\" = ? "
                           "ORDER BY \"收支类别\", \"索引\""),
            {number}, QStringLiteral("无法读取内部转账。"));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 8; ++i)
            cells << q.value(i).toString();
        rows << cells.join(QChar(0x1f));
        if (keys)
            keys->append(q.value(0).toLongLong());
    }
    return rows;
}

QString accountName(const QSqlDatabase& db, qint64 account)
{
    QSqlQuery q = run(db, QStringLiteral("SELECT \"名称\" FROM \"账户\" WHERE \"索引\" = ?"), {account},
                      QStringLiteral("无法读取账户。"));
    if (!q.next())
        throw vesk::Exception(QStringLiteral("账户不存在"));
    return q.value(0).toString();
}

void checkTransfer(const T转账& t)
{
    CheckDate(t.日期, QStringLiteral("日期"));
    if (t.转出账户 <= 0 || t.转入账户 <= 0)
        throw vesk::Exception(QStringLiteral("请选择转出账户和转入账户"));
    if (t.转出账户 == t.转入账户)
        throw vesk::Exception(QStringLiteral("转出账户和转入账户不能相同"));
    const std::optional<double> amount = ReadDecimal(t.金额);
    const QString text = t.金额.trimmed();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (!amount || *amount <= 0 || (point >= 0 && text.size() - point - 1 > 2))
        throw vesk::Exception(QStringLiteral("金额格式错误\n请输入大于零的小数\n小数点后最多2位"));
    CheckDecimal(text, QStringLiteral("金额"));
    CheckLength(t.摘要, QStringLiteral("摘要"), 64);
    CheckLength(t.经手人, QStringLiteral("经手人"), 32);
}

// Runs body in one transaction and commits it, checked; rolls back on any failure.
template <typename Body> void inTransaction(QSqlDatabase db, const QString& failed, Body body)
{
    if (!db.transaction())
        raise(db.lastError(), failed);
    try {
        body();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        raise(error, failed);
    }
}

const QString amountValue = QStringLiteral("CAST(CAST(? AS VARCHAR(32)) AS NUMERIC(18,2))");

} // namespace

T账户模块::T账户模块(QObject* owner)
    : T基本数据模块(owner, QStringLiteral("账户"), QStringLiteral("索引"),
                    {k名称, k类型, k开户行, k账号, k期初余额, k建账日期, k停用, k备注})
{
}

QString T账户模块::Get名称()
{
    return vesksql数据->GetFieldData(k名称);
}
QString T账户模块::Get类型()
{
    return vesksql数据->GetFieldData(k类型).trimmed();
}
QString T账户模块::Get开户行()
{
    return vesksql数据->GetFieldData(k开户行);
}
QString T账户模块::Get账号()
{
    return vesksql数据->GetFieldData(k账号);
}
QString T账户模块::Get期初余额()
{
    return vesksql数据->GetFieldData(k期初余额);
}
QDate T账户模块::Get建账日期()
{
    return ReadDate(vesksql数据->GetFieldData(k建账日期));
}
bool T账户模块::Get停用()
{
    return vesksql数据->GetFieldData(k停用).trimmed() == QLatin1String("1");
}
QString T账户模块::Get备注()
{
    return vesksql数据->GetFieldData(k备注);
}

void T账户模块::Set名称(const QString& value)
{
    CheckRequired(value.trimmed(), k名称);
    CheckLength(value, k名称, 64);
    vesksql数据->SetFieldData(k名称, value.trimmed(), QString());
}

void T账户模块::Set类型(const QString& value)
{
    if (value != CashType && value != BankType)
        throw vesk::Exception(QStringLiteral("账户类型只能是现金或银行存款"));
    vesksql数据->SetFieldData(k类型, value, QString());
}

void T账户模块::Set开户行(const QString& value)
{
    CheckLength(value, k开户行, 64);
    vesksql数据->SetFieldData(k开户行, value, QString());
}

void T账户模块::Set账号(const QString& value)
{
    CheckLength(value, k账号, 32);
    vesksql数据->SetFieldData(k账号, value, QString());
}

void T账户模块::Set期初余额(const QString& value)
{
    CheckDecimal(value, k期初余额);
    vesksql数据->SetFieldData(k期初余额, value.trimmed(), QStringLiteral("0"));
}

void T账户模块::Set建账日期(const QDate& value)
{
    CheckDate(value, k建账日期);
    vesksql数据->SetFieldData(k建账日期, DateText(value), QString());
}

void T账户模块::Set停用(bool value)
{
    vesksql数据->SetFieldData(k停用, value ? QStringLiteral("1") : QStringLiteral("0"), QString());
}

void T账户模块::Set备注(const QString& value)
{
    CheckLength(value, k备注, 64);
    vesksql数据->SetFieldData(k备注, value, QString());
}

void T账户模块::QueryAll()
{
    vesksql数据->Select(QString(), accountOrder);
}

int T账户模块::EntryCount()
{
    const QString key = vesksql数据->GetKeyFieldData();
    QSqlQuery q = run(books(), QStringLiteral("SELECT COUNT(*) FROM \"资金流水账\" WHERE \"账户索引\" = ?"),
                      {key.toLongLong()}, QStringLiteral("无法读取账户的帐目。"));
    return q.next() ? q.value(0).toInt() : 0;
}

QList<T账户> T账户模块::List(bool withDisabled)
{
    QSqlQuery q =
        run(books(),
            QStringLiteral("SELECT \"索引\", \"名称\", TRIM(\"类型\"), TRIM(\"停用\") FROM \"账户\" "
                           "ORDER BY ") +
                accountOrder,
            {}, QStringLiteral("无法读取账户。"));
    QList<T账户> accounts;
    while (q.next()) {
        T账户 a{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                q.value(3).toString() == QLatin1String("1")};
        if (withDisabled || !a.停用)
            accounts << a;
    }
    return accounts;
}

T转账 T账户模块::LoadTransfer(qint64 number)
{
    QSqlDatabase db = books();
    T转账 t;
    QSqlQuery q = run(db,
                      QStringLiteral("SELECT \"日期\", \"支出\", \"账户索引\", \"备注\", \"经手人\" FROM "
                                     "\"资金流水账\" WHERE \"转账号\" = ? AND \"收支类别\" = '0'"),
                      {number}, QStringLiteral("无法读取内部转账。"));
    if (!q.next())
        throw TRecordDeleted();
    t.转账号 = number;
    t.日期 = q.value(0).toDate();
    t.金额 = QString::number(q.value(1).toDouble(), 'f', 2);
    t.转出账户 = q.value(2).toLongLong();
    t.摘要 = q.value(3).toString();
    t.经手人 = q.value(4).toString();
    QSqlQuery in = run(db,
                       QStringLiteral("SELECT \"账户索引\" FROM \"资金流水账\" WHERE \"转账号\" = ? AND "
                                      "\"收支类别\" = '1'"),
                       {number}, QStringLiteral("无法读取内部转账。"));
    if (!in.next())
        throw TRecordDeleted();
    t.转入账户 = in.value(0).toLongLong();
    t.stored = readHalves(db, number);
    return t;
}

void T账户模块::SaveTransfer(T转账& t)
{
    checkTransfer(t);
    QSqlDatabase db = books();
    const QString failed = QStringLiteral("无法保存内部转账。");
    const QString amount = t.金额.trimmed();
    const QString purpose = QStringLiteral("内部转账");
    qint64 number = t.转账号;
    inTransaction(db, failed, [&] {
        const QString outName = accountName(db, t.转出账户), inName = accountName(db, t.转入账户);
        // The outbound half (支出) first, then the inbound one (收入): each names the
        // other account as its counterpart.
        const struct
        {
            qint64 account;
            QString counterpart;
            QString income, expense, category;
        } halves[] = {{t.转出账户, inName, QStringLiteral("0"), amount, QStringLiteral("0")},
                      {t.转入账户, outName, amount, QStringLiteral("0"), QStringLiteral("1")}};
        if (number == 0) {
            // The number is known before either half is sent, so both carry it.
            QSqlQuery next =
                run(db, QStringLiteral("SELECT NEXT VALUE FOR \"转账号\" FROM RDB$DATABASE"), {}, failed);
            if (!next.next())
                raise(next.lastError(), failed);
            number = next.value(0).toLongLong();
            for (const auto& h : halves)
                run(db,
                    QStringLiteral("INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", "
                                   "\"往来单位\", \"款项用途\", \"收据编号\", \"款项类别\", \"收据凭证\", "
                                   "\"经手人\", \"备注\", \"往来单位索引\", \"账户索引\", \"转账号\") VALUES "
                                   "(?, %1, %1, ?, ?, ?, '', '转账', '', ?, ?, NULL, ?, ?)")
                        .arg(amountValue),
                    {t.日期, h.income, h.expense, h.category, h.counterpart, purpose, t.经手人, t.摘要,
                     h.account, number},
                    failed);
            return;
        }
        // Both halves are held first (another seat's change waits or conflicts),
        // then compared with what was read.
        run(db, QStringLiteral("UPDATE \"资金流水账\" SET \"转账号\" = \"转账号\" WHERE \"转账号\" = ?"),
            {number}, failed);
        QList<qint64> keys;
        const QStringList now = readHalves(db, number, &keys);
        if (now.isEmpty())
            throw TRecordDeleted();
        if (now != t.stored || keys.size() != 2)
            throw TRecordChanged();
        for (int i = 0; i < 2; ++i)
            run(db,
                QStringLiteral("UPDATE \"资金流水账\" SET \"日期\" = ?, \"收入\" = %1, \"支出\" = %1, "
                               "\"往来单位\" = ?, \"经手人\" = ?, \"备注\" = ?, \"账户索引\" = ? "
                               "WHERE \"索引\" = ?")
                    .arg(amountValue),
                {t.日期, halves[i].income, halves[i].expense, halves[i].counterpart, t.经手人, t.摘要,
                 halves[i].account, keys[i]},
                failed);
    });
    t.转账号 = number;
    t.stored = readHalves(db, number);
}

void T账户模块::DeleteTransfer(const T转账& t)
{
    QSqlDatabase db = books();
    const QString failed = QStringLiteral("无法删除内部转账。");
    inTransaction(db, failed, [&] {
        run(db, QStringLiteral("UPDATE \"资金流水账\" SET \"转账号\" = \"转账号\" WHERE \"转账号\" = ?"),
            {t.转账号}, failed);
        const QStringList now = readHalves(db, t.转账号);
        if (now.isEmpty())
            throw TRecordDeleted();
        if (now != t.stored)
            throw TRecordChanged();
        run(db, QStringLiteral("DELETE FROM \"资金流水账\" WHERE \"转账号\" = ?"), {t.转账号}, failed);
    });
}

vesk::TBoundSql T账户模块::FundsReportSelect(const QDate& from, const QDate& to)
{
    CheckDate(from, QStringLiteral("日期"));
    CheckDate(to, QStringLiteral("日期"));
    // One account after another: its balance before the range and the range's sums,
    // each from the monthly sums and index ranges; then the subtotal when the type
    // changes, and the total.
    const QString sql =
        QStringLiteral(
            "EXECUTE BLOCK (\"起\" DATE = ?, \"讫\" DATE = ?) RETURNS (\"账户\" VARCHAR(64), \"类型\" "
            "VARCHAR(8), \"期初余额\" NUMERIC(18,2), \"本期收入\" NUMERIC(18,2), \"本期支出\" "
            "NUMERIC(18,2), \"期末余额\" NUMERIC(18,2)) AS %1"
            "DECLARE \"余额\" NUMERIC(18,2); DECLARE \"名\" VARCHAR(64); DECLARE \"型\" VARCHAR(8); "
            "DECLARE \"上个类型\" VARCHAR(8); DECLARE \"期初\" NUMERIC(18,2); "
            "DECLARE s0 NUMERIC(18,2) = 0; DECLARE s1 NUMERIC(18,2) = 0; DECLARE s2 NUMERIC(18,2) = 0; "
            "DECLARE g0 NUMERIC(18,2) = 0; DECLARE g1 NUMERIC(18,2) = 0; DECLARE g2 NUMERIC(18,2) = 0; "
            "BEGIN "
            "FOR SELECT \"索引\", \"名称\", TRIM(\"类型\"), \"期初余额\" FROM \"账户\" "
            "WHERE \"建账日期\" IS NULL OR \"建账日期\" <= :\"讫\" ORDER BY %2 "
            "INTO :\"账\", :\"名\", :\"型\", :\"初\" DO BEGIN "
            "\"余额\" = 0; \"收\" = 0; \"支\" = 0; \"数\" = 0; %3"
            "\"期初\" = \"余额\" + \"收\" - \"支\"; \"收\" = 0; \"支\" = 0; \"数\" = 0; %4"
            "IF (\"上个类型\" IS NOT NULL AND \"上个类型\" <> \"型\") THEN BEGIN "
            "\"账户\" = '小计'; \"类型\" = \"上个类型\"; \"期初余额\" = s0; \"本期收入\" = s1; "
            "\"本期支出\" = s2; \"期末余额\" = s0 + s1 - s2; SUSPEND; s0 = 0; s1 = 0; s2 = 0; END "
            "\"账户\" = \"名\"; \"类型\" = \"型\"; \"期初余额\" = \"期初\"; \"本期收入\" = \"收\"; "
            "\"本期支出\" = \"支\"; \"期末余额\" = \"期初\" + \"收\" - \"支\"; "
            "s0 = s0 + \"期初余额\"; s1 = s1 + \"本期收入\"; s2 = s2 + \"本期支出\"; "
            "g0 = g0 + \"期初余额\"; g1 = g1 + \"本期收入\"; g2 = g2 + \"本期支出\"; "
            "\"上个类型\" = \"型\"; SUSPEND; END "
            "IF (\"上个类型\" IS NOT NULL) THEN BEGIN \"账户\" = '小计'; \"类型\" = \"上个类型\"; "
            "\"期初余额\" = s0; \"本期收入\" = s1; \"本期支出\" = s2; \"期末余额\" = s0 + s1 - s2; "
            "SUSPEND; END "
            "\"账户\" = '合计'; \"类型\" = NULL; \"期初余额\" = g0; \"本期收入\" = g1; \"本期支出\" = g2; "
            "\"期末余额\" = g0 + g1 - g2; SUSPEND; END")
            .arg(balancewalk::Variables(), accountOrder, balancewalk::AccountBefore(QStringLiteral("\"起\"")),
                 balancewalk::AccountBetween(QStringLiteral("\"起\""), QStringLiteral("\"讫\"")));
    return {sql, {from, to}};
}
