#include "data/Booksettings.h"

#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <ctime>
#include <ibase.h>

TBookSettings ReadBookSettings(const QString& connectionName)
{
    TBookSettings settings;
    QSqlQuery q(vesk::Database(connectionName));
    if (!q.exec(QStringLiteral("SELECT \"建账日期\", CAST(\"期初余额\" AS VARCHAR(32)), \"结账日期\", "
                               "\"单位名称\", \"收款编号前缀\", \"付款编号前缀\" "
                               "FROM \"帐套设置\" WHERE \"编号\" = 1")))
        vesk::RaiseDatabaseError(connectionName, q.lastError(), QStringLiteral("无法读取帐套设置。"));
    if (q.next()) {
        settings.建账日期 = q.value(0).toDate();
        settings.期初余额 = q.value(1).toString();
        settings.结账日期 = q.value(2).toDate();
        settings.单位名称 = q.value(3).toString();
        settings.收款编号前缀 = q.value(4).toString();
        settings.付款编号前缀 = q.value(5).toString();
    }
    return settings;
}

namespace {

// One call of a procedure of the books in a transaction of its own, its commit
// checked: the procedures alone hold the right to change the settings row.
void callProcedure(const QString& connectionName, const QString& sql, const QVariantList& values)
{
    QSqlDatabase db = vesk::Database(connectionName);
    const QString failed = QStringLiteral("无法保存帐套设置。");
    if (!db.transaction())
        vesk::RaiseDatabaseError(connectionName, db.lastError(), failed);
    QSqlError error;
    {
        QSqlQuery q(db);
        // The server checks the right to run a procedure when the call is prepared.
        if (!q.prepare(sql)) {
            error = q.lastError();
        } else {
            for (const QVariant& value : values)
                q.addBindValue(value);
            if (!q.exec())
                error = q.lastError();
        }
    }
    if (!error.isValid() && db.commit())
        return;
    if (!error.isValid())
        error = db.lastError();
    db.rollback();
    // On shared books a seat's login may not run them; the server says so in English.
    if (error.text().contains(QLatin1String("no permission")))
        throw vesk::Exception(failed +
                              QStringLiteral("\n这个座位的数据库登录没有这项权限：结账、反结账和期初设置"
                                             "只能在管理员的座位（角色 VUZUR_ADMIN）上进行。\n") +
                              error.text());
    vesk::RaiseDatabaseError(connectionName, error, failed);
}

} // namespace

void SaveOpeningBalance(const QString& connectionName, const QDate& start, const QString& amount)
{
    callProcedure(
        connectionName,
        QStringLiteral("EXECUTE PROCEDURE \"期初设置\"(?, CAST(CAST(? AS VARCHAR(32)) AS NUMERIC(18,2)))"),
        {start, amount});
}

void SaveBookSettings(const QString& connectionName, const TBookSettings& settings)
{
    // The same procedure as the opening balance: a seat's login holds no right to the row.
    callProcedure(
        connectionName,
        QStringLiteral(
            "EXECUTE PROCEDURE \"期初设置\"(?, CAST(CAST(? AS VARCHAR(32)) AS NUMERIC(18,2)), ?, ?, "
            "?, '1')"),
        {settings.建账日期, settings.期初余额, settings.单位名称, settings.收款编号前缀,
         settings.付款编号前缀});
}

namespace {

QString engineText(const ISC_STATUS* status)
{
    QString text;
    char buffer[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p) > 0) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::fromUtf8(buffer);
    }
    return text;
}

bool lockRefused(const ISC_STATUS* status)
{
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS tag = *p++;
        if (tag == isc_arg_gds && (*p == isc_lock_conflict || *p == isc_lock_timeout || *p == isc_deadlock))
            return true;
        p += tag == isc_arg_cstring ? 2 : 1;
    }
    return false;
}

// A transaction that reserves the journal for protected read: it waits (a little) for
// every seat still writing to finish, and keeps the next writer waiting until it ends,
// so the nets it stores count every entry of the month and none can join afterwards.
// Read committed, so the nets see what those writers committed while it waited.
class TClosingTransaction
{
public:
    TClosingTransaction(const QString& connectionName, int waitSeconds)
    {
        const QVariant handle = QSqlDatabase::database(connectionName).driver()->handle();
        // The driver hands out its attachment as the client library's plain handle number.
        if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle))
            throw vesk::Exception(QStringLiteral("数据库没有连接"));
        m_db = *static_cast<const isc_db_handle*>(handle.constData());
        if (!m_db)
            throw vesk::Exception(QStringLiteral("数据库没有连接"));
        const QByteArray journal = QStringLiteral("资金流水账").toUtf8();
        QByteArray tpb;
        tpb.append(char(isc_tpb_version3));
        tpb.append(char(isc_tpb_write));
        tpb.append(char(isc_tpb_read_committed));
        tpb.append(char(isc_tpb_rec_version));
        tpb.append(char(isc_tpb_wait));
        tpb.append(char(isc_tpb_lock_timeout));
        tpb.append(char(4));
        for (int i = 0; i < 4; ++i)
            tpb.append(char((waitSeconds >> (8 * i)) & 0xff));
        tpb.append(char(isc_tpb_lock_read));
        tpb.append(char(journal.size()));
        tpb.append(journal);
        tpb.append(char(isc_tpb_protected));
        if (isc_start_transaction(m_status, &m_transaction, 1, &m_db, static_cast<unsigned short>(tpb.size()),
                                  tpb.constData()))
            fail();
    }
    ~TClosingTransaction()
    {
        if (m_transaction) {
            ISC_STATUS_ARRAY status;
            isc_rollback_transaction(status, &m_transaction);
        }
    }
    TClosingTransaction(const TClosingTransaction&) = delete;
    TClosingTransaction& operator=(const TClosingTransaction&) = delete;

    // One statement with one DATE parameter (NULL when invalid).
    void Execute(const QString& sql, const QDate& day)
    {
        const QByteArray text = sql.toUtf8();
        XSQLDA input = {};
        input.version = SQLDA_VERSION1;
        input.sqln = input.sqld = 1;
        ISC_DATE date = 0;
        short nullFlag = day.isValid() ? 0 : -1;
        if (day.isValid()) {
            struct tm parts = {};
            parts.tm_year = day.year() - 1900;
            parts.tm_mon = day.month() - 1;
            parts.tm_mday = day.day();
            isc_encode_sql_date(&parts, &date);
        }
        input.sqlvar[0].sqltype = SQL_TYPE_DATE + 1;
        input.sqlvar[0].sqllen = sizeof date;
        input.sqlvar[0].sqldata = reinterpret_cast<ISC_SCHAR*>(&date);
        input.sqlvar[0].sqlind = &nullFlag;
        if (isc_dsql_execute_immediate(m_status, &m_db, &m_transaction,
                                       static_cast<unsigned short>(text.size()), text.constData(),
                                       SQL_DIALECT_V6, &input))
            fail();
    }
    void Commit()
    {
        if (isc_commit_transaction(m_status, &m_transaction))
            fail();
    }

private:
    [[noreturn]] void fail()
    {
        const QString engine = engineText(m_status);
        if (lockRefused(m_status))
            throw vesk::Exception(QStringLiteral("其他用户正在添加或修改帐目，暂时不能结账，请稍后再试。\n") +
                                  engine);
        if (engine.contains(QLatin1String("no permission")))
            throw vesk::Exception(
                QStringLiteral("无法保存帐套设置。\n这个座位的数据库登录没有这项权限：结账、反结账和期初设置"
                               "只能在管理员的座位（角色 VUZUR_ADMIN）上进行。\n") +
                engine);
        throw vesk::Exception(QStringLiteral("无法保存帐套设置。\n") + engine);
    }

    ISC_STATUS_ARRAY m_status = {};
    isc_db_handle m_db = 0;
    isc_tr_handle m_transaction = 0;
};

} // namespace

void SaveClosedThrough(const QString& connectionName, const QDate& through, int waitSeconds)
{
    TClosingTransaction transaction(connectionName, waitSeconds);
    // The settings' own trigger lets only the close move the closed day, stores the
    // nets through it and logs the change; the close runs
    // through the books' procedure, which a seat's login may run only in the
    // administrators' role.
    transaction.Execute(QStringLiteral("EXECUTE PROCEDURE \"结账\"(?)"), through);
    transaction.Commit();
}

QDate NextMonthToClose(const TBookSettings& settings, const QDate& suggested)
{
    const QDate month = settings.结账日期.isValid() ? settings.结账日期.addDays(1) : suggested;
    return QDate(month.year(), month.month(), 1);
}

QDate ReopenedThrough(const TBookSettings& settings, const QDate& firstEntry)
{
    if (!settings.结账日期.isValid())
        return QDate();
    const QDate through = QDate(settings.结账日期.year(), settings.结账日期.month(), 1).addDays(-1);
    QDate first = settings.建账日期;
    if (firstEntry.isValid() && (!first.isValid() || firstEntry < first))
        first = firstEntry;
    return first.isValid() && through >= first ? through : QDate();
}

QDate FirstEntryDate(const QString& connectionName)
{
    QSqlQuery q(vesk::Database(connectionName));
    if (q.exec(QStringLiteral("SELECT MIN(\"日期\") FROM \"资金流水账\"")) && q.next())
        return q.value(0).toDate();
    return QDate();
}
