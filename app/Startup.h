// The order in which the program comes up and goes down.
#pragma once

#include "data/Installsettings.h"
#include "vesk/Veskclasses.h"

#include <QString>
#include <functional>

class QApplication;

struct TStartup
{
    // The application's standard error box: the title as caption, a stop icon, OK.
    std::function<void(const QString& title, const QString& message)> ShowError;
    vesk::TickCounter Ticks = vesk::SystemTicks;
    vesk::Sleeper Sleep;
    QString AppDirectory; // empty: the program's own folder
    TInstallSettings Settings = TInstallSettings::Read();
    bool RunLoop = true; // false: come up and go down without the main loop

    int Run(QApplication& app);
};

// Translator, font and number locale every window relies on.
void PrepareApplication(QApplication& app);
