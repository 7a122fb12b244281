// Brings books up to the program's version as their owner, without the program's
// windows: tools/share.sh runs it on the server. The books and the login come from
// the environment (a password never goes on a command line):
//   VUZUR_UPGRADE_DATABASE=host[/port]:path VUZUR_UPGRADE_USER=... VUZUR_UPGRADE_PASSWORD=... vuzur-upgrade
#include "data/Backup.h"
#include "data/Maindm.h"
#include "data/Schemaupgrade.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TInstallSettings settings;
    settings.database = qEnvironmentVariable("VUZUR_UPGRADE_DATABASE");
    settings.user = qEnvironmentVariable("VUZUR_UPGRADE_USER");
    settings.password = qEnvironmentVariable("VUZUR_UPGRADE_PASSWORD");
    if (settings.database.isEmpty() || settings.user.isEmpty()) {
        std::fprintf(stderr, "usage: VUZUR_UPGRADE_DATABASE=... VUZUR_UPGRADE_USER=... "
                             "VUZUR_UPGRADE_PASSWORD=... vuzur-upgrade\n");
        return 2;
    }
    // As at the program's start: a backup before the first step.
    SetUpgradeBackup([settings](const QString&) { return TBackupService::BackupNow(settings); });
    try {
        T主数据模块 books(nullptr, settings);
        std::printf("The books are at version %d.\n",
                    TSchemaUpgrade(books.ConnectionName()).DatabaseVersion());
    } catch (const vesk::Exception& e) {
        std::fprintf(stderr, "vuzur-upgrade: %s\n", e.Message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
