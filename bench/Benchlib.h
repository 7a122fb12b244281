// What the benchmarks share: a fresh database in a temporary folder, made from the
// schema by the project's own set-up script, and the median of repeated timings.
#pragma once

#include "data/Installsettings.h"

#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace bench {

class TBenchDatabase
{
public:
    TBenchDatabase(); // ends the program when the database cannot be made
    QString SettingsFile() const { return m_settingsFile; }
    TInstallSettings Settings() const { return TInstallSettings::Read(m_settingsFile); }

private:
    QTemporaryDir m_dir;
    QString m_settingsFile;
};

double Median(std::vector<double> values);

} // namespace bench
