// Start-up as the user meets it: the whole process, from its launch to the login
// dialog shown, with the splash's minimum time cut through the start-up's clock and
// with it as shipped. Then its parts: open the database (main data module), create
// the user module and the main window (target: 150 ms for the three together), cold
// in a fresh process each and warm in one process. Run by hand (not part of the tests).
//   bench_startup [runs]
#include "app/Mainfrm.h"
#include "app/Startup.h"
#include "app/Tamosystem.h"
#include "bench/Benchlib.h"
#include "data/Installsettings.h"
#include "data/Maindm.h"
#include "users/Loginfrm.h"
#include "users/Userdm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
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

    // A child that is the program: it says when the login dialog is up, and ends.
    if (args.size() > 3 && args[1] == QLatin1String("--whole")) {
        TStartup startup;
        startup.Settings = TInstallSettings::Read(args[2]);
        if (args[3] == QLatin1String("cut")) {
            // Every reading of the clock is two seconds on: the splash has been up long enough.
            startup.Ticks = [tick = quint32(0)]() mutable { return tick += 2000; };
            startup.Sleep = [](quint32) {};
        }
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [poll] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !qobject_cast<T登录窗口*>(modal)) {
                std::fprintf(
                    stderr, "not the login: %s %s\n", modal->metaObject()->className(),
                    qPrintable(modal->windowTitle() + QLatin1Char(' ') + modal->property("text").toString()));
                std::exit(1);
            }
            if (!modal || !modal->isVisible())
                return;
            poll->stop();
            std::printf("shown %f\n", bench::PeakMB());
            std::fflush(stdout);
            modal->close();
            QCoreApplication::exit(0);
        });
        poll->start(1);
        return startup.Run(app);
    }

    // A child measures once, cold, with the settings file it is given.
    if (args.size() > 2 && args[1] == QLatin1String("--child")) {
        const Steps s = measure(TInstallSettings::Read(args[2]));
        std::printf("%f %f %f\n", s.database, s.users, s.window);
        return 0;
    }

    const int runs = args.size() > 1 ? qMax(1, args[1].toInt()) : 7;
    const bench::TBenchDatabase database;

    for (const char* splash : {"cut", "real"}) {
        std::vector<double> times;
        double peak = 0;
        for (int i = 0; i < runs; ++i) {
            QProcess child;
            QElapsedTimer clock;
            clock.start();
            child.start(QApplication::applicationFilePath(),
                        {QStringLiteral("--whole"), database.SettingsFile(), QString::fromLatin1(splash)});
            QByteArray said;
            while (!said.contains('\n') && child.waitForReadyRead(60000))
                said += child.readAllStandardOutput();
            times.push_back(clock.nsecsElapsed() / 1e6);
            if (!said.startsWith("shown "))
                qFatal("the program did not show its login: %s", child.readAllStandardError().constData());
            peak = std::max(peak, said.mid(6).trimmed().toDouble());
            child.waitForFinished(60000);
        }
        std::printf("whole process, launch to login shown, splash minimum %s: %s, peak %.0f MB\n",
                    splash[0] == 'c' ? "cut" : "kept", qPrintable(bench::SpreadText(bench::Spread(times))),
                    peak);
    }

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
