#include "bench/Benchlib.h"
#include "data/Lockfolder.h"

#include "data/Databasecreate.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>

namespace bench {

TBenchDatabase::TBenchDatabase()
{
    // The set-up tool inherits it: benchmarks run as any user.
    UseOwnLockFolder();
    const QString db = m_dir.filePath(QStringLiteral("VEDOD.FDB"));
    const QString error = CreateDatabaseFromSchema(QStringLiteral(VUZUR_SOURCE_DIR "/data/schema.sql"), db);
    if (!error.isEmpty())
        qFatal("cannot create the database: %s", qPrintable(error));
    m_settingsFile = m_dir.filePath(QStringLiteral("Vuzur.ini"));
    QFile ini(m_settingsFile);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
        qFatal("cannot write the settings");
    QTextStream(&ini) << "[Database]\nPath=" << db << "\n";
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench
