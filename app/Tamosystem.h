// Product texts.
#pragma once

#include <QString>

inline const QString AppTitle = QStringLiteral("青枫财务管理高级版");
// The desktop entry's name without ".desktop"; its StartupWMClass is the program's name.
inline const QString DesktopFileName = QStringLiteral("example.vuzur.Vuzur");
inline const QString AppNameVersion = QStringLiteral("青枫财务管理高级版 V1.3.0");

#include <QIcon>

// The program's icon in its sizes, built into the program.
inline QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/vuzur.png").arg(size), QSize(size, size));
    return icon;
}
