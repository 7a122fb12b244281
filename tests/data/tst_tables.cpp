#include "data/Changelog.h"
#include "data/Schemaupgrade.h"
#include "data/Tables.h"
#include "tests/testlib/Testlib.h"

#include <QApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

// The table definitions against data/schema.sql, the creation script, and against the
// upgrade steps: a column added in one place and not the other fails here.
namespace {

QSqlQuery run(const testlib::TestDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db.Module()->db数据库());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("%s\n%s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

// A column's type as the system tables describe it, in the notation of the definitions.
QString declared(int type, int subType, int precision, int scale, int length, bool notNull)
{
    QString text;
    switch (type) {
    case 7:
        text = QStringLiteral("SMALLINT");
        break;
    case 8:
        text = QStringLiteral("INTEGER");
        break;
    case 16:
        text = subType == 0 && scale == 0 ? QStringLiteral("BIGINT")
                                          : QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(-scale);
        break;
    case 12:
        text = QStringLiteral("DATE");
        break;
    case 35:
        text = QStringLiteral("TIMESTAMP");
        break;
    case 37:
        text = QStringLiteral("VARCHAR(%1)").arg(length);
        break;
    case 14:
        text = QStringLiteral("CHAR(%1)").arg(length);
        break;
    default:
        text = QStringLiteral("type %1").arg(type);
    }
    return notNull ? text + QStringLiteral(" NOT NULL") : text;
}

// "column type" per column, in the table's order.
QStringList createdColumns(const testlib::TestDatabase& db, const QString& table)
{
    QSqlQuery q =
        run(db,
            QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
                           "f.RDB$FIELD_PRECISION, f.RDB$FIELD_SCALE, f.RDB$CHARACTER_LENGTH, "
                           "COALESCE(rf.RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS rf "
                           "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                           "WHERE rf.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION"),
            {table});
    QStringList columns;
    while (q.next())
        columns << q.value(0).toString() + QLatin1Char(' ') +
                       declared(q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                                q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt() != 0);
    return columns;
}

QStringList definedColumns(const TTable& table)
{
    QStringList columns;
    for (const TColumn& c : table.columns)
        columns << c.name + QLatin1Char(' ') + c.type;
    return columns;
}

QStringList names(QSqlQuery q)
{
    QStringList list;
    while (q.next())
        list << q.value(0).toString();
    list.sort();
    return list;
}

void eachTable()
{
    QTest::addColumn<QString>("table");
    for (const TTable& t : BookTables())
        QTest::newRow(t.name.toUtf8().constData()) << t.name;
}

} // namespace

class TestTables : public QObject
{
    Q_OBJECT

private slots:
    void everyTableIsDefined();
    void columnsAreTheCreationScripts_data() { eachTable(); }
    void columnsAreTheCreationScripts();
    void logTriggersAreTheCreationScripts();
    void everyColumnHasItsStep_data() { eachTable(); }
    void everyColumnHasItsStep();
};

void TestTables::everyTableIsDefined()
{
    testlib::TestDatabase db;
    QStringList defined;
    for (const TTable& t : BookTables())
        defined << t.name;
    defined.sort();
    QCOMPARE(names(run(db, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                          "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))),
             defined);
    QVERIFY(CountedTables().contains(QStringLiteral("资金流水账")));
    QVERIFY(!CountedTables().contains(QStringLiteral("操作日志")));
}

void TestTables::columnsAreTheCreationScripts()
{
    QFETCH(QString, table);
    testlib::TestDatabase db;
    const QStringList created = createdColumns(db, table);
    const QStringList defined = definedColumns(BookTable(table));
    if (created != defined)
        qWarning("schema.sql makes:\n  %s\nthe definition says:\n  %s",
                 qPrintable(created.join(QStringLiteral("\n  "))),
                 qPrintable(defined.join(QStringLiteral("\n  "))));
    QCOMPARE(created, defined);
}

// The log triggers the script makes are those the definitions make, and only the tables
// defined as logged by a trigger have one.
void TestTables::logTriggersAreTheCreationScripts()
{
    testlib::TestDatabase db;
    QStringList expected;
    for (const TTable& t : BookTables()) {
        if (t.logged != TLogged::ByTrigger)
            continue;
        expected << t.name + QStringLiteral("_日志");
        const QString statement = LogTriggerStatement(t);
        QSqlQuery q =
            run(db, QStringLiteral("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"),
                {t.name + QStringLiteral("_日志")});
        QVERIFY2(q.next(), qPrintable(t.name));
        // The engine keeps the text from the body's AS on.
        const QString source = q.value(0).toString();
        const QString body = statement.mid(statement.indexOf(QStringLiteral(" POSITION 100 AS ")) + 14);
        if (source != body)
            qWarning("The trigger of %s in schema.sql should read (and a new upgrade step drops "
                     "\"%s_日志\" and makes it so):\n%s\n",
                     qPrintable(t.name), qPrintable(t.name), qPrintable(statement));
        QCOMPARE(source, body);
    }
    // The settings row's own log trigger follows its definition too, every column in it.
    {
        const QString statement = SettingsLogTriggerStatement(BookTable(QStringLiteral("帐套设置")));
        QSqlQuery q =
            run(db, QStringLiteral("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"),
                {QStringLiteral("帐套设置_日志")});
        QVERIFY(q.next());
        const QString source = q.value(0).toString();
        const QString body = statement.mid(statement.indexOf(QStringLiteral(" POSITION 100 AS ")) + 14);
        if (source != body)
            qWarning("The settings' log trigger in schema.sql should read (and a new upgrade step makes it "
                     "so):\n%s\n",
                     qPrintable(statement));
        QCOMPARE(source, body);
        for (const TColumn& c : BookTable(QStringLiteral("帐套设置")).columns)
            QVERIFY2(c.name == QStringLiteral("编号") ||
                         body.contains(QStringLiteral("OLD.\"%1\"").arg(c.name)),
                     qPrintable(c.name));
    }
    expected.sort();
    QStringList made = names(run(
        db, QStringLiteral(
                "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")));
    made.removeIf([](const QString& name) {
        return !name.endsWith(QStringLiteral("_日志")) ||
               BookTable(name.chopped(3)).logged == TLogged::ByOwnTrigger;
    });
    QCOMPARE(made, expected);
}

// A column of the first release is in its script; a later one is named by the step of
// the version the definition gives it, so an older book gets it too.
void TestTables::everyColumnHasItsStep()
{
    QFETCH(QString, table);
    QFile first(QStringLiteral(VUZUR_SOURCE_DIR "/tests/data/firstrelease/schema.sql"));
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(first.readAll());
    // The table's own CREATE TABLE, so that a column of another table does not count.
    const qsizetype start = script.indexOf(QStringLiteral("CREATE TABLE \"%1\"").arg(table));
    const QString firstRelease =
        start < 0 ? QString() : script.mid(start, script.indexOf(u';', start) - start);
    for (const TColumn& c : BookTable(table).columns) {
        const QString quoted = QLatin1Char('"') + c.name + QLatin1Char('"');
        if (c.since == 1) {
            QVERIFY2(firstRelease.contains(quoted), qPrintable(c.name));
            continue;
        }
        QString step;
        for (const TSchemaStep& s : SchemaSteps())
            if (s.version == c.since)
                step = s.statements.join(QLatin1Char('\n'));
        QVERIFY2(step.contains(QStringLiteral("\"%1\"").arg(table)) && step.contains(quoted),
                 qPrintable(QStringLiteral("%1 (version %2)").arg(c.name).arg(c.since)));
    }
}

VUZUR_TEST_MAIN(TestTables)
#include "tst_tables.moc"
