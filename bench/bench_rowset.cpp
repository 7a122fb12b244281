// The row set against a plain forward-only QSqlQuery over 100,000 journal rows.
// Targets: opening the row set within 1.5x the plain fetch; what it holds under 3x
// the rows' text. Prints the figures; run by hand (not part of the tests).
//   bench_rowset [rows]
#include "bench/Benchlib.h"
#include "data/Installsettings.h"
#include "data/Maindm.h"
#include "vesk/Veskdataset.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {

const QString Select = QStringLiteral(
    "SELECT \"索引\", \"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", \"收据编号\", "
    "\"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\" FROM \"资金流水账\"");

void fill(const QString& connection, int rows)
{
    QSqlQuery query(QSqlDatabase::database(connection));
    const QString block = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
        "INSERT INTO \"资金流水账\" (\"日期\", \"收入\", \"支出\", \"收支类别\", \"往来单位\", \"款项用途\", "
        "\"收据编号\", \"款项类别\", \"收据凭证\", \"经手人\", \"备注\", \"往来单位索引\") VALUES ("
        "DATEADD(DAY, MOD(:i, 3650), DATE '2000-01-01'), MOD(:i, 1000) + 0.25, MOD(:i, 7) * 1.5, MOD(:i, 2), "
        "'往来单位' || MOD(:i, 500), '用途' || MOD(:i, 40), 'NO' || :i, '现金', '收据', '经手人' || MOD(:i, "
        "9), "
        "'备注备注', MOD(:i, 500)); i = i + 1; END END");
    if (!query.exec(block.arg(rows)))
        qFatal("fill: %s", qPrintable(query.lastError().text()));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const bench::TBenchDatabase database;
    const TInstallSettings settings = database.Settings();
    T主数据模块 module(nullptr, settings);
    fill(module.ConnectionName(), rows);

    std::vector<double> plain, rowSet;
    qint64 textBytes = 0, held = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        {
            QSqlQuery query(QSqlDatabase::database(module.ConnectionName()));
            query.setForwardOnly(true);
            query.exec(Select);
            const int columns = query.record().count();
            textBytes = 0;
            while (query.next())
                for (int c = 0; c < columns; ++c)
                    textBytes += query.value(c).toString().toUtf8().size();
            // toUtf8 only measures; the plain side still pays for text of every cell
        }
        plain.push_back(clock.nsecsElapsed() / 1e6);

        vesk::TVeskDataSet dataSet;
        dataSet.SetConnectionName(module.ConnectionName());
        dataSet.SetSelectSQL(Select);
        clock.restart();
        dataSet.Open();
        // Walk to the end reading every column by name, as the frames and modules do.
        const QStringList names = dataSet.FieldNames();
        qint64 walked = 0;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            for (const QString& name : names)
                walked += dataSet.FieldText(name).size();
        rowSet.push_back(clock.nsecsElapsed() / 1e6);
        if (walked == 0)
            qFatal("nothing read");
        held = dataSet.HeldBytes();
        if (dataSet.RecordCount() != rows)
            qFatal("expected %d rows, got %d", rows, dataSet.RecordCount());
    }
    const double p = bench::Median(plain), r = bench::Median(rowSet);
    std::printf("rows %d: plain fetch %.1f ms, row set %.1f ms, ratio %.2f (target <= 1.5)\n", rows, p, r,
                r / p);
    std::printf("text %.1f MB, held %.1f MB, ratio %.2f (target < 3)\n", textBytes / 1e6, held / 1e6,
                double(held) / double(textBytes));
    return 0;
}
