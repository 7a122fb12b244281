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

// min/median/max of repeated timings, printed as "min 1.0 / median 1.2 / max 1.5 ms".
struct TSpread
{
    double min = 0, median = 0, max = 0;
};
TSpread Spread(std::vector<double> values);
QString SpreadText(const TSpread& spread, const char* unit = "ms");

// The rows a benchmark uses: the first argument, else VUZUR_BENCH_ROWS, else 100,000.
int Rows(int argc, char** argv);

// The process's peak resident memory in MB since the last ResetPeak() (Linux).
double PeakMB();
double CurrentMB();
void ResetPeak();

} // namespace bench
