#include "data/Bookstructure.h"

#include "data/Databasecreate.h"
#include "vesk/Veskbase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace {

QSqlQuery run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw vesk::Exception(QStringLiteral("无法读取数据库的结构。\n") + q.lastError().text());
    return q;
}

QString text(const QSqlQuery& q, int column)
{
    const QVariant v = q.value(column);
    return (v.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString())
        .trimmed();
}

// A body's words only, so a change of layout alone is no difference.
QString digest(const QString& source)
{
    const QString words = source.simplified();
    return QString::fromLatin1(
        QCryptographicHash::hash(words.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
}

QString triggerKind(int type)
{
    // The engine's codes: 1 before insert … 6 after delete, combinations up from 17.
    return (type % 2 == 1 || type == 0) ? QStringLiteral("前") + QString::number(type)
                                        : QStringLiteral("后") + QString::number(type);
}

} // namespace

QStringList TablesIn(const QSqlDatabase& db)
{
    QStringList tables;
    QSqlQuery q = run(db, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                         "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                         "ORDER BY RDB$RELATION_NAME"));
    while (q.next())
        tables << text(q, 0);
    return tables;
}

QStringList BookStructure(const QSqlDatabase& db)
{
    QStringList lines;
    for (const QString& table : TablesIn(db))
        lines << QStringLiteral("表 %1").arg(table);
    {
        QSqlQuery q = run(
            db, QStringLiteral(
                    "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                    "COALESCE(f.RDB$FIELD_SUB_TYPE, 0), f.RDB$FIELD_LENGTH, COALESCE(f.RDB$FIELD_SCALE, 0), "
                    "COALESCE(f.RDB$FIELD_PRECISION, 0), COALESCE(rf.RDB$NULL_FLAG, 0) "
                    "FROM RDB$RELATION_FIELDS rf JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = "
                    "rf.RDB$RELATION_NAME JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                    "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL"));
        while (q.next())
            lines << QStringLiteral("列 %1.%2（类型 %3/%4/%5/%6/%7%8）")
                         .arg(text(q, 0), text(q, 1), text(q, 2), text(q, 3), text(q, 4), text(q, 5),
                              text(q, 6), q.value(7).toInt() ? QStringLiteral("，不可为空") : QString());
    }
    {
        QHash<QString, QStringList> segments;
        QSqlQuery s =
            run(db, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$FIELD_NAME) FROM "
                                   "RDB$INDEX_SEGMENTS ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION"));
        while (s.next())
            segments[text(s, 0)] << text(s, 1);
        QSqlQuery q = run(db, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME), TRIM(RDB$RELATION_NAME), "
                                             "COALESCE(RDB$UNIQUE_FLAG, 0), COALESCE(RDB$INDEX_INACTIVE, 0), "
                                             "COALESCE(RDB$INDEX_TYPE, 0) FROM RDB$INDICES "
                                             "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        while (q.next()) {
            const QString name = text(q, 0);
            // The engine numbers the indices of constraints itself, in the order they were made.
            const QString shown = name.startsWith(QLatin1String("RDB$")) ? QStringLiteral("（约束）") : name;
            lines << QStringLiteral("索引 %1：%2（%3）%4%5%6")
                         .arg(shown, text(q, 1), segments.value(name).join(QStringLiteral("，")),
                              q.value(2).toInt() ? QStringLiteral("，唯一") : QString(),
                              q.value(4).toInt() ? QStringLiteral("，降序") : QString(),
                              q.value(3).toInt() ? QStringLiteral("，停用") : QStringLiteral("，启用"));
        }
    }
    {
        QSqlQuery q = run(db, QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), "
                                             "RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
                                             "COALESCE(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_SOURCE "
                                             "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        while (q.next())
            lines << QStringLiteral("触发器 %1：%2，%3，位置 %4，内容 %5，%6")
                         .arg(text(q, 0), text(q, 1), triggerKind(q.value(2).toInt()), text(q, 3),
                              digest(text(q, 5)),
                              q.value(4).toInt() ? QStringLiteral("停用") : QStringLiteral("启用"));
    }
    {
        QSqlQuery q =
            run(db, QStringLiteral("SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE FROM RDB$EXCEPTIONS "
                                   "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        while (q.next())
            lines << QStringLiteral("异常 %1：%2").arg(text(q, 0), text(q, 1));
    }
    {
        QSqlQuery q = run(db, QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM "
                                             "RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        while (q.next())
            lines << QStringLiteral("过程 %1：内容 %2").arg(text(q, 0), digest(text(q, 1)));
    }
    lines.sort();
    return lines;
}

const QStringList& ExpectedBookStructure()
{
    static const QStringList expected = [] {
        QTemporaryDir dir;
        const QString schema = dir.filePath(QStringLiteral("schema.sql"));
        const QString database = dir.filePath(QStringLiteral("reference.fdb"));
        if (!dir.isValid() || !QFile::copy(QStringLiteral(":/data/schema.sql"), schema))
            throw vesk::Exception(QStringLiteral("无法准备数据库结构的样本。"));
        // An embedded file of its own: any user name opens it, no password needed.
        const QString failed = CreateDatabaseFromSchema(schema, database, QStringLiteral("vuzur"), QString());
        if (!failed.isEmpty())
            throw vesk::Exception(QStringLiteral("无法准备数据库结构的样本。\n") + failed);
        const QString connection = QStringLiteral("vuzur-reference-") + QUuid::createUuid().toString();
        QStringList lines;
        QString failure;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connection);
            db.setDatabaseName(database);
            db.setUserName(QStringLiteral("vuzur"));
            if (!db.open()) {
                failure = db.lastError().text();
            } else {
                try {
                    lines = BookStructure(db);
                } catch (const vesk::Exception& e) {
                    failure = e.Message();
                }
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(connection);
        if (!failure.isEmpty())
            throw vesk::Exception(QStringLiteral("无法准备数据库结构的样本。\n") + failure);
        return lines;
    }();
    return expected;
}

QStringList StructureDifferences(const QStringList& expected, const QStringList& actual)
{
    QStringList differences;
    for (const QString& line : expected) {
        if (!actual.contains(line))
            differences << QStringLiteral("缺少或不同：") + line;
    }
    for (const QString& line : actual) {
        if (!expected.contains(line))
            differences << QStringLiteral("多出或不同：") + line;
    }
    return differences;
}
