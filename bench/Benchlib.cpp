#include "bench/Benchlib.h"
#include "data/Lockfolder.h"

#include "data/Databasecreate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <algorithm>

namespace bench {

TBenchDatabase::TBenchDatabase()
{
    // The set-up tool inherits it: benchmarks run as any user.
    UseOwnLockFolder();
    const QString db = m_dir.filePath(QStringLiteral("VEDOD.FDB"));
    m_databaseFile = db;
    const QString error = CreateDatabaseFromSchema(QStringLiteral(VUZUR_SOURCE_DIR "/data/schema.sql"), db);
    if (!error.isEmpty())
        qFatal("cannot create the database: %s", qPrintable(error));
    // The engine's page cache of this book, to see how much of a time is pages
    // read again (the default cache holds a few thousand pages).
    const QString pages = qEnvironmentVariable("VUZUR_BENCH_CACHE_PAGES");
    if (!pages.isEmpty() &&
        QProcess::execute(QStringLiteral("gfix"), {QStringLiteral("-buffers"), pages, db}) != 0)
        qFatal("gfix -buffers %s failed", qPrintable(pages));
    m_settingsFile = m_dir.filePath(QStringLiteral("Vuzur.ini"));
    QFile ini(m_settingsFile);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        qFatal("cannot write the settings");
    QTextStream(&ini) << "[Database]\nPath=" << db << "\n";
}

namespace {

double statusMB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QByteArray wanted(key);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

double PeakMB()
{
    return statusMB("VmHWM:");
}

double CurrentMB()
{
    return statusMB("VmRSS:");
}

void ResetPeak()
{
    // Writing 5 sets the peak back to what is resident now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

int Rows(int argc, char** argv)
{
    QString text = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("VUZUR_BENCH_ROWS");
    bool ok = false;
    const int rows = text.toInt(&ok);
    return ok && rows > 0 ? rows : 100000;
}

TSpread Spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

QString SpreadText(const TSpread& spread, const char* unit)
{
    return QStringLiteral("min %1 / median %2 / max %3 %4")
        .arg(spread.min, 0, 'f', 1)
        .arg(spread.median, 0, 'f', 1)
        .arg(spread.max, 0, 'f', 1)
        .arg(QString::fromLatin1(unit));
}

QString CacheFolder()
{
    QString folder = qEnvironmentVariable("VUZUR_BENCH_CACHE");
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.cache/vuzur-bench");
    if (!QDir().mkpath(folder))
        qFatal("cannot make the bench cache %s", qPrintable(folder));
    return folder;
}

QString SchemaKey()
{
    QFile schema(QStringLiteral(VUZUR_SOURCE_DIR "/data/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("cannot read the schema");
    return QString::fromLatin1(
        QCryptographicHash::hash(schema.readAll(), QCryptographicHash::Sha1).toHex().left(12));
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench
