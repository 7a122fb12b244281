#include "vesk/Vesksettings.h"

#include <QSettings>
#include <QStandardPaths>

namespace vesk {
namespace {

QString& chosenFile()
{
    static QString file;
    return file;
}

} // namespace

QString UserSettingsFile()
{
    if (!chosenFile().isEmpty())
        return chosenFile();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/Vuzur.conf");
}

void SetUserSettingsFile(const QString& path)
{
    chosenFile() = path;
}

QVariant UserSetting(const QString& key, const QVariant& fallback)
{
    return QSettings(UserSettingsFile(), QSettings::IniFormat).value(key, fallback);
}

void SetUserSetting(const QString& key, const QVariant& value)
{
    QSettings settings(UserSettingsFile(), QSettings::IniFormat);
    settings.setValue(key, value);
}

} // namespace vesk
