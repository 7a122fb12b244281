#include "data/Lockfolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString UseOwnLockFolder()
{
    // The engine reads the variable once, at its first attachment; a user's own
    // choice stays.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return qEnvironmentVariable("FIREBIRD_LOCK");
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QString();
    QString folder = QDir(runtime).filePath(QStringLiteral("vuzur-firebird"));
    if (!QDir().mkpath(folder))
        return QString();
    // Lock files hold no secrets, but another user able to write here could block the
    // books' engine.
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    return folder;
}
