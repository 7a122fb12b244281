#include "data/Installsettings.h"

#include "vesk/Veskbase.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

QString TInstallSettings::FileName()
{
    return AppDirectory() + QStringLiteral("Vuzur.ini");
}

TInstallSettings TInstallSettings::Read(const QString& fileName)
{
    TInstallSettings s;
    if (!QFileInfo::exists(fileName)) {
        s.problems << QStringLiteral("找不到安装设置文件 %1，使用默认设置。").arg(QFileInfo(fileName).fileName());
        return s;
    }
    QSettings ini(fileName, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        s.problems << QStringLiteral("安装设置文件 %1 格式错误，使用默认设置。").arg(QFileInfo(fileName).fileName());
        return s;
    }
    struct Key
    {
        const char* name;
        QString* value;
    };
    const Key keys[] = {
        {"Database/Path", &s.database}, {"Database/User", &s.user},     {"Database/Password", &s.password},
        {"Maker/HomePage", &s.homePage}, {"Maker/Mail", &s.mail},        {"Maker/Notice", &s.notice},
    };
    for (const Key& key : keys) {
        if (ini.contains(QLatin1String(key.name)))
            *key.value = ini.value(QLatin1String(key.name)).toString();
    }
    for (const QString& present : ini.allKeys()) {
        const bool known = std::any_of(std::begin(keys), std::end(keys),
                                       [&](const Key& k) { return present == QLatin1String(k.name); });
        if (!known)
            s.problems << QStringLiteral("安装设置文件中有未知的设置项 \"%1\"，已忽略。").arg(present);
    }
    return s;
}

TInstallSettings::Target TInstallSettings::DatabaseTarget() const
{
    Target target;
    // "host[/port]:path"; a one-letter host would be a Windows drive.
    static const QRegularExpression server(QStringLiteral("^([^/:\\\\]{2,})(?:/(\\d+))?:(.+)$"));
    const QRegularExpressionMatch m = server.match(database);
    if (m.hasMatch()) {
        target.host = m.captured(1);
        target.port = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
        target.path = m.captured(3);
        return target;
    }
    target.path = QDir::isAbsolutePath(database) ? database : AppDirectory() + database;
    return target;
}
