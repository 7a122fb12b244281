#include "data/Changelog.h"

#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One line "column=value" (a NULL value: the bare column), with backslash and line
// breaks escaped, so any text reads back as it was.
QString line(const QString& column, const QString& row)
{
    return QStringLiteral("'%1' || COALESCE('=' || REPLACE(REPLACE(CAST(%2.\"%1\" AS VARCHAR(255)), '\\', "
                          "'\\\\'), ASCII_CHAR(10), '\\n'), '') || ASCII_CHAR(10)")
        .arg(column, row);
}

} // namespace

QString LogTriggerStatement(const TTable& t)
{
    // Each branch builds the two sides; a change that changes nothing logs nothing.
    QString inserted, updated, deleted;
    for (const TColumn& column : t.columns) {
        const QString& c = column.name;
        if (c == t.key)
            continue;
        if (column.secret) {
            // The digest never reaches the log, only that it was set or changed.
            inserted += QStringLiteral("n = n || '%1=（已设置）' || ASCII_CHAR(10); ").arg(c);
            updated += QStringLiteral("IF (OLD.\"%1\" IS DISTINCT FROM NEW.\"%1\") THEN BEGIN "
                                      "o = o || '%1=（原密码）' || ASCII_CHAR(10); "
                                      "n = n || '%1=（已修改）' || ASCII_CHAR(10); END ")
                           .arg(c);
            continue;
        }
        inserted += QStringLiteral("n = n || %1; ").arg(line(c, QStringLiteral("NEW")));
        deleted += QStringLiteral("o = o || %1; ").arg(line(c, QStringLiteral("OLD")));
        updated += QStringLiteral("IF (OLD.\"%1\" IS DISTINCT FROM NEW.\"%1\") THEN BEGIN o = o || %2; "
                                  "n = n || %3; END ")
                       .arg(c, line(c, QStringLiteral("OLD")), line(c, QStringLiteral("NEW")));
    }
    return QStringLiteral("CREATE TRIGGER \"%1_日志\" FOR \"%1\" ACTIVE AFTER INSERT OR UPDATE OR DELETE "
                          "POSITION 100 AS "
                          "DECLARE o VARCHAR(4000) = ''; DECLARE n VARCHAR(4000) = ''; BEGIN "
                          "IF (INSERTING) THEN BEGIN %3"
                          "INSERT INTO \"操作日志\" (\"操作\", \"表名\", \"行索引\", \"新值\") "
                          "VALUES ('添加', '%1', NEW.\"%2\", :n); END "
                          "ELSE IF (UPDATING) THEN BEGIN %4"
                          "IF (o <> '' OR n <> '' OR OLD.\"%2\" IS DISTINCT FROM NEW.\"%2\") THEN "
                          "INSERT INTO \"操作日志\" (\"操作\", \"表名\", \"行索引\", \"旧值\", \"新值\") "
                          "VALUES ('修改', '%1', NEW.\"%2\", :o, :n); END "
                          "ELSE BEGIN %5"
                          "INSERT INTO \"操作日志\" (\"操作\", \"表名\", \"行索引\", \"旧值\") "
                          "VALUES ('删除', '%1', OLD.\"%2\", :o); END END")
        .arg(t.name, t.key, inserted, updated, deleted);
}

QString SettingsLogTriggerStatement(const TTable& t)
{
    // Numbers and dates as their text; texts escaped like every log's.
    const auto value = [](const TColumn& column, const QString& row) {
        if (column.type.startsWith(QLatin1String("VARCHAR")) || column.type.startsWith(QLatin1String("CHAR")))
            return line(column.name, row);
        return QStringLiteral("'%1' || COALESCE('=' || CAST(%2.\"%1\" AS VARCHAR(32)), '') || ASCII_CHAR(10)")
            .arg(column.name, row);
    };
    QString inserted, updated;
    for (const TColumn& column : t.columns) {
        if (column.name == t.key)
            continue;
        inserted += QStringLiteral("n = n || %1; ").arg(value(column, QStringLiteral("NEW")));
        updated +=
            QStringLiteral("IF (OLD.\"%1\" IS DISTINCT FROM NEW.\"%1\") THEN BEGIN o = o || %2; "
                           "n = n || %3; END ")
                .arg(column.name, value(column, QStringLiteral("OLD")), value(column, QStringLiteral("NEW")));
    }
    return QStringLiteral(
               "CREATE TRIGGER \"%1_日志\" FOR \"%1\" ACTIVE AFTER INSERT OR UPDATE POSITION 100 AS "
               "DECLARE o VARCHAR(4000) = ''; DECLARE n VARCHAR(4000) = ''; DECLARE a VARCHAR(16) = '修改'; "
               "BEGIN IF (INSERTING) THEN BEGIN a = '添加'; %2END ELSE BEGIN %3"
               "IF (NEW.\"结账日期\" IS NULL AND OLD.\"结账日期\" IS NOT NULL OR NEW.\"结账日期\" < "
               "OLD.\"结账日期\") THEN a = '反结账'; ELSE IF (OLD.\"结账日期\" IS DISTINCT FROM "
               "NEW.\"结账日期\") THEN a = '结账'; END IF (o <> '' OR n <> '') THEN INSERT INTO \"操作日志\" "
               "(\"操作\", \"表名\", \"行索引\", \"旧值\", \"新值\") VALUES (:a, '%1', '1', NULLIF(:o, "
               "''), NULLIF(:n, '')); END")
        .arg(t.name, inserted, updated);
}

namespace {

QHash<QString, QString>& sessionUsers()
{
    static QHash<QString, QString> users;
    return users;
}

} // namespace

void SetSessionUser(const QString& connectionName, const QString& userName)
{
    if (userName.isEmpty())
        sessionUsers().remove(connectionName);
    else
        sessionUsers().insert(connectionName, userName);
    ApplySessionUser(connectionName);
}

QString SessionUser(const QString& connectionName)
{
    return sessionUsers().value(connectionName);
}

void ApplySessionUser(const QString& connectionName)
{
    // A closed connection is named when it opens again.
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT RDB$SET_CONTEXT('USER_SESSION', 'VUZUR_USER', CAST(? AS VARCHAR(63))) FROM RDB$DATABASE"));
    const QString user = SessionUser(connectionName);
    q.addBindValue(user.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(user));
    // The engine evaluates a selected expression only when the row is fetched.
    if (!q.exec() || !q.next())
        vesk::RaiseDatabaseError(connectionName, q.lastError(), QStringLiteral("无法设置登录用户。"));
}

void LogEvent(const QString& connectionName, const QString& action, const QString& table, const QString& row,
              const QString& text)
{
    QSqlDatabase db = vesk::Database(connectionName);
    const QString failed = QStringLiteral("无法写入操作日志。");
    if (!db.transaction())
        vesk::RaiseDatabaseError(connectionName, db.lastError(), failed);
    QSqlError error;
    {
        QSqlQuery q(db);
        // A seat's login may not write the log; the books' procedure does, for events only.
        if (!q.prepare(QStringLiteral("EXECUTE PROCEDURE \"记录事件\"(?, ?, ?, ?)")))
            error = q.lastError();
        const auto text_ = [](const QString& s) {
            return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
        };
        q.addBindValue(action);
        q.addBindValue(text_(table));
        q.addBindValue(text_(row.left(64)));
        q.addBindValue(text_(text.left(4000)));
        if (!error.isValid() && !q.exec())
            error = q.lastError();
    }
    if (!error.isValid() && db.commit())
        return;
    if (!error.isValid())
        error = db.lastError();
    db.rollback();
    vesk::RaiseDatabaseError(connectionName, error, failed);
}

TLogValues ParseLogValues(const QString& text)
{
    TLogValues values;
    for (const QString& l : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = l.indexOf(QLatin1Char('='));
        if (eq < 0) {
            values.append({l, QString()});
            continue;
        }
        QString value;
        const QString raw = l.mid(eq + 1);
        value.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size()) {
                ++i;
                value += raw[i] == QLatin1Char('n') ? QLatin1Char('\n') : raw[i];
            } else {
                value += raw[i];
            }
        }
        values.append({l.left(eq), value.isNull() ? QStringLiteral("") : value});
    }
    return values;
}
