#include "app/Startup.h"

#include "vesk/Veskdiagnostics.h"

#include <QApplication>
#include <QStandardPaths>

#ifdef VUZUR_TEST_HOOK
#include "app/Mainfrm.h"
#include "data/Autobackup.h"
#include "users/Loginfrm.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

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

// Only in the tests' build: with VUZUR_TEST_CONTROL set, the line "login" on standard
// input logs in at the login dialog and "quit" ends the program as its menu does; it
// says "backing up" while the day's automatic backup runs and "backed up" once made.
void InstallControlHook(QApplication& app)
{
    if (qEnvironmentVariableIsEmpty("VUZUR_TEST_CONTROL"))
        return;
    static bool logIn = false;
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [] {
        static bool backingUp = false, backedUp = false;
        if (auto* login = qobject_cast<T登录窗口*>(QApplication::activeModalWidget())) {
            if (logIn && login->isVisible())
                login->btn登录->click();
            return;
        }
        if (!主窗口 || 主窗口->NeedLogin)
            return;
        const auto say = [](const char* line) {
            std::fputs(line, stdout);
            std::fflush(stdout);
        };
        if (!backingUp && 主窗口->AutoBackup->Running()) {
            backingUp = true;
            say("backing up\n");
        }
        if (!backedUp && 主窗口->stb状态栏->currentMessage().startsWith(QStringLiteral("自动备份已完成"))) {
            backedUp = true;
            say("backed up\n");
        }
    });
    poll->start(10);
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(input, &QSocketNotifier::activated, &app, [input] {
        char buffer[256] = {};
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (n <= 0) {
            input->setEnabled(false);
            return;
        }
        for (const QByteArray& line : QByteArray(buffer, int(n)).split('\n')) {
            if (line.trimmed() == "login")
                logIn = true;
            else if (line.trimmed() == "quit" && 主窗口)
                主窗口->act退出程序->trigger();
        }
    });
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
    InstallControlHook(app);
#endif
    TStartup startup;
    return startup.Run(app);
}
