// The statement lines the test files hold, written out by hand from the files.
#pragma once

#include "import/Importmapping.h"

#include <QTest>

struct TExpectedLine
{
    int line;
    QDate date;
    qint64 cents;
    QString name, memo, serial;
};

inline QString ImportFixture(const QString& name)
{
    return QStringLiteral(VUZUR_SOURCE_DIR "/tests/data/import/") + name;
}

inline void CompareLines(const QVector<TStatementLine>& got, const QVector<TExpectedLine>& want)
{
    QCOMPARE(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        QCOMPARE(got[i].line, want[i].line);
        QCOMPARE(got[i].日期, want[i].date);
        QCOMPARE(got[i].金额, want[i].cents);
        QCOMPARE(got[i].对方户名, want[i].name);
        QCOMPARE(got[i].摘要, want[i].memo);
        QCOMPARE(got[i].流水号, want[i].serial);
    }
}
