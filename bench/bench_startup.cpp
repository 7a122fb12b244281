// Start-up steps 4 to 7: open the database (main data module), create the user module
// and the main window. Target: 150 ms for the three together, in a fresh process
// (the engine loads with the first connection) as the user meets it. Each cold figure
// comes from a child process of its own; the warm ones repeat the steps in one process.
// Prints the figures; run by hand (not part of the tests).
//   bench_startup [runs]
#include "app/Mainfrm.h"
#include "app/Startup.h"
#include "app/Tamosystem.h"
#include "bench/Benchlib.h"
#include "data/Installsettings.h"
#include "data/Maindm.h"
#include "users/Userdm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Steps
{
    double database = 0, users = 0, window = 0;
    double Total() const { return database + users + window; }
};

Steps measure(const TInstallSettings& settings)
{
    Steps s;
    QElapsedTimer clock;
    clock.start();
    QApplication::setApplicationDisplayName(QString());
    auto data = std::make_unique<T主数据模块>(nullptr, settings);
    s.database = clock.nsecsElapsed() / 1e6;
    clock.restart();
    auto users = std::make_unique<T用户模块>(nullptr);
    用户模块 = users.get();
    s.users = clock.nsecsElapsed() / 1e6;
    clock.restart();
    auto window = std::make_unique<T主窗口>(nullptr, settings);
    s.window = clock.nsecsElapsed() / 1e6;
    window.reset();
    用户模块 = nullptr;
    users.reset();
    data->Close();
    return s;
}

void print(const char* what, const std::vector<Steps>& runs)
{
    std::vector<double> db, users, window, total;
    for (const Steps& s : runs) {
        db.push_back(s.database);
        users.push_back(s.users);
        window.push_back(s.window);
        total.push_back(s.Total());
    }
    std::printf("%s (median of %zu): database %.1f ms, user module %.1f ms, main window %.1f ms, "
                "total %.1f ms (target <= 150), worst total %.1f ms\n",
                what, runs.size(), bench::Median(db), bench::Median(users), bench::Median(window),
                bench::Median(total), *std::max_element(total.begin(), total.end()));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PrepareApplication(app);
    const QStringList args = QApplication::arguments();

    // A child measures once, cold, with the settings file it is given.
    if (args.size() > 2 && args[1] == QLatin1String("--child")) {
        const Steps s = measure(TInstallSettings::Read(args[2]));
        std::printf("%f %f %f\n", s.database, s.users, s.window);
        return 0;
    }

    const int runs = args.size() > 1 ? qMax(1, args[1].toInt()) : 7;
    const bench::TBenchDatabase database;

    std::vector<Steps> cold;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(QApplication::applicationFilePath(),
                    {QStringLiteral("--child"), database.SettingsFile()});
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            qFatal("child run failed: %s", child.readAllStandardError().constData());
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 3)
            qFatal("unexpected child output");
        cold.push_back({f[0].toDouble(), f[1].toDouble(), f[2].toDouble()});
    }
    print("cold, one process each", cold);

    const TInstallSettings settings = database.Settings();
    std::vector<Steps> warm;
    measure(settings); // loads the engine
    for (int i = 0; i < runs; ++i)
        warm.push_back(measure(settings));
    print("warm, in one process", warm);
    return 0;
}
