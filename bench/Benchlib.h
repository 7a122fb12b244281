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
    QString DatabaseFile() const { return m_databaseFile; }
    TInstallSettings Settings() const { return TInstallSettings::Read(m_settingsFile); }

private:
    QTemporaryDir m_dir;
    QString m_settingsFile;
    QString m_databaseFile;
};

// Where benchmarks keep what is slow to make and the same from run to run, such as a
// book of ten million entries: VUZUR_BENCH_CACHE, else ~/.cache/vuzur-bench. Names
// made there carry SchemaKey(), so a changed schema makes its books again.
QString CacheFolder();
QString SchemaKey();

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
