// Where the books live: beside the program as long as its folder is ours to write
// (a build, a copied folder), else in the user's own data folder (an installed
// package, whose program folder is only read).
#pragma once

#include "data/Installsettings.h"
#include "vesk/Veskbase.h"

#include <QString>

struct TBooks
{
    QString program;   // the program folder, ending in '/'
    QString directory; // the books' folder, ending in '/'
    bool perUser = false;

    // A Vuzur.ini beside the program wins when it exists and is writable; a writable
    // program folder without one keeps the books there too.
    static TBooks Locate(const QString& programDirectory = AppDirectory(),
                         const QString& userDirectory = UserDirectory());
    // The desktop's data folder for this program (~/.local/share/Vuzur by default).
    static QString UserDirectory();

    // The settings file to read. Per user, the folder, its Data and Backup folders and a
    // copy of the program's default Vuzur.ini are made the first time, readable by the
    // user alone.
    QString SettingsFile() const;
    // Per user, a local database that is missing is made from the program's schema
    // (Data/schema.sql). Returns "" or what went wrong.
    QString MakeMissingDatabase(const TInstallSettings& settings) const;
};
