// Rows straight into the tables, past the modules, for the journal views' tests.
#pragma once

#include "tests/testlib/Testlib.h"
#include "vesk/Vesksqlmake.h"

#include <QApplication>
#include <QTimer>
#include <functional>

namespace journaltest {

inline QString literal(const QString& value)
{
    return value.isNull() ? QStringLiteral("NULL") : vesk::TSQLMake::QuoteValue(value);
}

// An entry of one category with its amount in the matching column; returns its key.
inline qint64 addEntry(const testlib::TestDatabase& db, const QString& date, int category = 1,
                       const QString& amount = QStringLiteral("10"),
                       const QString& partner = QStringLiteral("甲公司"),
                       const QString& partnerKey = QStringLiteral("1"))
{
    const QString zero = QStringLiteral("0");
    db.Exec(QStringLiteral(
                "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", "
                "\"往来单位索引\") VALUES (%1, %2, %3, %4, %5, %6)")
                .arg(literal(date), literal(category == 1 ? amount : zero),
                     literal(category == 1 ? zero : amount), literal(QString::number(category)),
                     literal(partner), literal(partnerKey)));
    return db.Scalar(QStringLiteral("SELECT MAX(\"索引\") FROM \"资金流水账\"")).toLongLong();
}

inline qint64 addPartner(const testlib::TestDatabase& db, const QString& name)
{
    db.Exec(
        QStringLiteral("INSERT INTO \"往来单位\" (\"单位名称\", \"收入累计\", \"支出累计\", \"收支累计\", "
                       "\"帐目累计\") VALUES (%1, 0, 0, 0, 0)")
            .arg(literal(name)));
    return db.Scalar(QStringLiteral("SELECT MAX(\"索引\") FROM \"往来单位\"")).toLongLong();
}

inline void addEmployee(const testlib::TestDatabase& db, const QString& name)
{
    db.Exec(QStringLiteral("INSERT INTO \"员工信息\" (\"姓名\") VALUES (%1)").arg(literal(name)));
}

// Closes any modal window that appears while the guard lives and remembers it, so a
// test that expects none cannot hang on one.
class ModalGuard
{
public:
    ModalGuard()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown << modal->windowTitle();
                modal->close();
            }
        });
        m_timer.start();
    }
    QStringList shown;

private:
    QTimer m_timer;
};

} // namespace journaltest
