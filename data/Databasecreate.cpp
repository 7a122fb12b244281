#include "data/Databasecreate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <ibase.h>
#include <string>
#include <vector>

namespace {

// The script's statements in order, comments taken out, without their terminators.
QStringList SplitScript(const QString& script)
{
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted text or name runs to its closing mark; a doubled mark stays inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += script.mid(i, j + 1 - i);
            i = j + 1;
        } else if (script.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
        } else if (script.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += QLatin1Char(' ');
        } else if (script.mid(i, terminator.size()) == terminator) {
            const QString statement = current.trimmed();
            current.clear();
            i += terminator.size();
            static const QString setTerm = QStringLiteral("SET TERM ");
            if (statement.startsWith(setTerm, Qt::CaseInsensitive)) {
                terminator = statement.mid(setTerm.size()).trimmed();
                continue;
            }
            if (!statement.isEmpty())
                statements << statement;
        } else {
            current += c;
            ++i;
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

// isql's own commands: they set up isql, not the database.
bool IsToolCommand(const QString& statement)
{
    static const QStringList commands{"SET SQL DIALECT", "SET NAMES",    "SET AUTODDL", "SET ECHO",
                                      "SET BAIL",        "SET WARNINGS", "SET LIST",    "SET STATS"};
    const QString simple = statement.simplified();
    for (const QString& command : commands) {
        if (simple.startsWith(command, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool Starts(const QString& statement, const char* words)
{
    return statement.simplified().startsWith(QLatin1String(words), Qt::CaseInsensitive);
}

QString Literal(const QString& text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString EngineText(const ISC_STATUS* status)
{
    QStringList parts;
    const ISC_STATUS* vector = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        parts << QString::fromLocal8Bit(buffer);
    return parts.join(QLatin1Char('\n'));
}

// One attachment with its open transaction; detached whatever happens.
class TScriptRun
{
public:
    ~TScriptRun()
    {
        ISC_STATUS_ARRAY status;
        if (m_transaction)
            isc_rollback_transaction(status, &m_transaction);
        if (m_database)
            isc_detach_database(status, &m_database);
    }

    QString Create(const QString& statement)
    {
        const std::string text = statement.toStdString();
        if (isc_dsql_execute_immediate(m_status, &m_database, &m_transaction, ISC_USHORT(text.size()),
                                       text.c_str(), SQL_DIALECT_V6, nullptr))
            return EngineText(m_status);
        // The new attachment talks the database's own character set from here on.
        if (m_transaction && isc_commit_transaction(m_status, &m_transaction))
            return EngineText(m_status);
        isc_detach_database(m_status, &m_database);
        m_database = 0;
        return QString();
    }

    QString Attach(const QString& path, const QString& user, const QString& password)
    {
        std::string dpb(1, char(isc_dpb_version1));
        const auto add = [&dpb](char tag, const std::string& value) {
            dpb += tag;
            dpb += char(std::min<size_t>(value.size(), 255));
            dpb += value.substr(0, 255);
        };
        add(isc_dpb_user_name, user.toStdString());
        add(isc_dpb_password, password.toStdString());
        add(isc_dpb_lc_ctype, "UTF8");
        const QByteArray file = QFile::encodeName(path);
        if (isc_attach_database(m_status, short(file.size()), file.constData(), &m_database,
                                short(dpb.size()), dpb.data()))
            return EngineText(m_status);
        return QString();
    }

    // Every statement is committed at once, as isql does with its definitions.
    QString Execute(const QString& statement)
    {
        if (isc_start_transaction(m_status, &m_transaction, 1, &m_database, 0, nullptr))
            return EngineText(m_status);
        const std::string text = statement.toStdString();
        if (isc_dsql_execute_immediate(m_status, &m_database, &m_transaction, ISC_USHORT(text.size()),
                                       text.c_str(), SQL_DIALECT_V6, nullptr))
            return EngineText(m_status) + QStringLiteral("\n") + statement;
        if (isc_commit_transaction(m_status, &m_transaction))
            return EngineText(m_status) + QStringLiteral("\n") + statement;
        return QString();
    }

    QString Detach()
    {
        if (m_database && isc_detach_database(m_status, &m_database))
            return EngineText(m_status);
        m_database = 0;
        return QString();
    }

private:
    ISC_STATUS_ARRAY m_status{};
    isc_db_handle m_database = 0;
    isc_tr_handle m_transaction = 0;
};

QString RunScript(const QStringList& statements, const QString& path, const QString& user,
                  const QString& password)
{
    TScriptRun run;
    bool created = false;
    for (QString statement : statements) {
        if (IsToolCommand(statement))
            continue;
        if (Starts(statement, "CREATE DATABASE")) {
            if (created)
                return QStringLiteral("脚本中有第二个 CREATE DATABASE。");
            statement.replace(QLatin1String("@DATABASE@"), Literal(path))
                .replace(QLatin1String("@USER@"), Literal(user))
                .replace(QLatin1String("@PASSWORD@"), Literal(password));
            QString error = run.Create(statement);
            if (error.isEmpty())
                error = run.Attach(path, user, password);
            if (!error.isEmpty())
                return error;
            created = true;
            continue;
        }
        if (!created)
            return QStringLiteral("脚本没有以 CREATE DATABASE 开始。");
        if (Starts(statement, "COMMIT"))
            continue; // each statement is committed already
        QString error = run.Execute(statement);
        if (!error.isEmpty())
            return error;
    }
    if (!created)
        return QStringLiteral("脚本中没有 CREATE DATABASE。");
    return run.Detach();
}

} // namespace

QString CreateDatabaseFromSchema(const QString& schemaPath, const QString& databasePath, const QString& user,
                                 const QString& password)
{
    const QFileInfo target(QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(databasePath)));
    if (target.exists() || target.isSymLink())
        return QString();
    QFile schema(schemaPath);
    if (!schema.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取数据库脚本 %1。").arg(schemaPath);
    const QStringList statements = SplitScript(QString::fromUtf8(schema.readAll()));
    if (!QDir().mkpath(target.absolutePath()))
        return QStringLiteral("无法建立文件夹 %1。").arg(target.absolutePath());

    const QString temp = target.absoluteFilePath() + QStringLiteral(".tmp.") +
                         QString::number(QCoreApplication::applicationPid());
    QFile::remove(temp);
    QString error = RunScript(statements, temp, user, password);
    // It holds the books: nobody else reads it.
    if (error.isEmpty() && !QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner))
        error = QStringLiteral("无法设置 %1 的权限。").arg(temp);
    // Only a complete file takes the real name, and never over one that came meanwhile.
    if (error.isEmpty() && !QFile::rename(temp, target.absoluteFilePath()) &&
        !QFileInfo::exists(target.absoluteFilePath()))
        error = QStringLiteral("无法把 %1 改名为 %2。").arg(temp, target.absoluteFilePath());
    QFile::remove(temp);
    return error;
}
