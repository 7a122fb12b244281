#include "app/Startup.h"

#include "vesk/Veskdiagnostics.h"

#include <QApplication>
#include <QStandardPaths>

#ifdef VUZUR_TEST_HOOK
#include "app/Mainfrm.h"

#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

// Only in the tests' build: says on standard output when the main window is up, and
// "box" when a box comes up before it.
void reportReady()
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        static bool boxSaid = false;
        if (!boxSaid && !主窗口 && QApplication::activeModalWidget()) {
            boxSaid = true;
            std::fputs("box\n", stdout);
            std::fflush(stdout);
        }
        if (主窗口 && 主窗口->isVisible()) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
            poll->deleteLater();
        }
    });
    poll->start(20);
}

// Only in the tests' build of the program: when VUZUR_TEST_LOG names a file, the first
// modal window to come up (the login, or an error box) is written there by its class
// name and title, and the program ends. Without the variable nothing changes.
void InstallTestHook(QApplication& app)
{
    const QString log = qEnvironmentVariable("VUZUR_TEST_LOG");
    if (log.isEmpty())
        return;
    auto* timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, &app, [log, timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        QFile file(log);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(QByteArray(modal->metaObject()->className()) + '\t' + modal->windowTitle().toUtf8() +
                       '\n');
        file.close();
        modal->close();
        QCoreApplication::exit(0);
    });
    timer->start(50);
}

} // namespace
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vuzur"));
    PrepareApplication(app);
    // A few MB at most, in the user's data folder (the test build's runs too).
    vesk::StartDiagnosticsLog(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                              QStringLiteral("/diagnostics.log"));
#ifdef VUZUR_TEST_HOOK
    reportReady();
    InstallTestHook(app);
#endif
    TStartup startup;
    return startup.Run(app);
}
