#include "data/Books.h"

#include "data/Databasecreate.h"
#include "data/Lockfolder.h"
#include "vesk/Veskbase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString WithSlash(QString dir)
{
    while (dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir + QLatin1Char('/');
}

const QString SettingsName = QStringLiteral("Vuzur.ini");

// A copy that nobody else can read at any moment: it holds the database password.
bool CopyPrivately(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = source.readAll();
    const QString temp = to + QStringLiteral(".new");
    QFile::remove(temp);
    QFile target(temp);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner) ||
        target.write(content) != content.size() || !target.flush()) {
        target.close();
        QFile::remove(temp);
        return false;
    }
    target.close();
    const bool renamed = QFile::rename(temp, to);
    QFile::remove(temp);
    return renamed;
}

} // namespace

QString TBooks::UserDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

TBooks TBooks::Locate(const QString& programDirectory, const QString& userDirectory)
{
    TBooks books;
    books.program = WithSlash(programDirectory);
    const QFileInfo settings(books.program + SettingsName);
    // An installed package's settings are a link to the system's copy: every user, root
    // started through sudo too, keeps books of their own rather than in the program folder.
    const bool installed = settings.isSymLink();
    const bool beside =
        !installed && (settings.exists() ? settings.isWritable() : QFileInfo(books.program).isWritable());
    books.perUser = !beside && !userDirectory.isEmpty();
    books.directory = books.perUser ? WithSlash(userDirectory) : books.program;
    return books;
}

QString TBooks::SettingsFile() const
{
    QString file = directory + SettingsName;
    if (perUser) {
        QDir().mkpath(directory + QStringLiteral("Data"));
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!QFileInfo::exists(file))
            CopyPrivately(program + SettingsName, file);
    }
    return file;
}

QString TBooks::MakeMissingDatabase(const TInstallSettings& settings) const
{
    if (!perUser)
        return QString();
    const TInstallSettings::Target target = settings.DatabaseTarget();
    if (!target.host.isEmpty() || QFileInfo::exists(target.path))
        return QString();
    // Whoever calls: the engine takes its lock folder at its first file, and the
    // machine's /tmp/firebird may be closed to this user.
    UseOwnLockFolder();
    return CreateDatabaseFromSchema(program + QStringLiteral("Data/schema.sql"), target.path, settings.user,
                                    settings.password);
}
