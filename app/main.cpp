#include "app/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vuzur"));
    PrepareApplication(app);
    TStartup startup;
    return startup.Run(app);
}
