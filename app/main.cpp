#include "app/Startup.h"

#include <QApplication>

#if defined(VUZUR_TEST_HOOK)
#include "app/Mainfrm.h"

#include <QTimer>
#include <cstdio>

// The tests' build says on its standard output when the main window is up.
static void reportReady()
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (主窗口 && 主窗口->isVisible()) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
            poll->deleteLater();
        }
    });
    poll->start(20);
}
#endif

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vuzur"));
    PrepareApplication(app);
#if defined(VUZUR_TEST_HOOK)
    reportReady();
#endif
    TStartup startup;
    return startup.Run(app);
}
