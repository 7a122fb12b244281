#include "bench/Benchlib.h"
#include "data/Lockfolder.h"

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
    if (QProcess::execute(QStringLiteral(VUZUR_SOURCE_DIR "/tools/makedb.sh"),
                          {QStringLiteral(VUZUR_SOURCE_DIR "/data/schema.sql"), db}) != 0)
        qFatal("cannot create the database");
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
