#include "data/Installsettings.h"

#include "data/Books.h"
#include "vesk/Veskbase.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QSettings>

namespace {

// Qt's own INI reading turns a value with a comma into a list (read back as "") and
// ends a value at ";": a password or notice holding them would be lost. Here a value
// is everything after the first "=", trimmed; only whole lines are comments, and
// surrounding double quotes are taken off.
bool readPlainIni(QIODevice& device, QSettings::SettingsMap& map)
{
    QString section;
    const QStringList lines = QString::fromUtf8(device.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return false;
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        const QString key = line.left(equals).trimmed();
        map.insert(section.isEmpty() ? key : section + QLatin1Char('/') + key, value);
    }
    return true;
}

bool writeNothing(QIODevice&, const QSettings::SettingsMap&)
{
    return false; // the program never writes its installation settings
}

QSettings::Format plainIniFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), readPlainIni, writeNothing);
    return format;
}

bool isBackupKey(const QString& key)
{
    return key == QLatin1String("Backup/Folder") || key == QLatin1String("Backup/Auto") ||
           key == QLatin1String("Backup/Keep");
}

void readBackupSwitches(const QSettings& ini, TInstallSettings& s)
{
    const QString fileName = QFileInfo(ini.fileName()).fileName();
    s.backupFolder = ini.value(QStringLiteral("Backup/Folder")).toString();
    if (ini.contains(QStringLiteral("Backup/Auto"))) {
        const QString value = ini.value(QStringLiteral("Backup/Auto")).toString().trimmed().toLower();
        if (QStringList{QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("yes"),
                        QStringLiteral("on")}
                .contains(value))
            s.backupAuto = true;
        else if (QStringList{QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("no"),
                             QStringLiteral("off")}
                     .contains(value))
            s.backupAuto = false;
        else
            s.problems << QStringLiteral("安装设置文件 %1 中 [Backup] Auto 的值 \"%2\" 无效，使用默认值 1。")
                              .arg(fileName, value);
    }
    if (ini.contains(QStringLiteral("Backup/Keep"))) {
        bool ok = false;
        const int keep = ini.value(QStringLiteral("Backup/Keep")).toString().trimmed().toInt(&ok);
        if (ok && keep >= 1)
            s.backupKeep = keep;
        else
            s.problems << QStringLiteral("安装设置文件 %1 中 [Backup] Keep 的值 \"%2\" 无效，使用默认值 10。")
                              .arg(fileName, ini.value(QStringLiteral("Backup/Keep")).toString());
    }
}

} // namespace

QString TInstallSettings::FileName()
{
    return TBooks::Locate().SettingsFile();
}

TInstallSettings TInstallSettings::Read(const QString& fileName)
{
    TInstallSettings s;
    s.directory = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    if (!QFileInfo::exists(fileName)) {
        s.problems
            << QStringLiteral("找不到安装设置文件 %1，使用默认设置。").arg(QFileInfo(fileName).fileName());
        return s;
    }
    QSettings ini(fileName, plainIniFormat());
    if (ini.status() != QSettings::NoError) {
        s.problems
            << QStringLiteral("安装设置文件 %1 格式错误，使用默认设置。").arg(QFileInfo(fileName).fileName());
        return s;
    }
    struct Key
    {
        const char* name;
        QString* value;
    };
    const Key keys[] = {
        {"Database/Path", &s.database}, {"Database/User", &s.user},      {"Database/Password", &s.password},
        {"Database/Role", &s.role},     {"Maker/HomePage", &s.homePage}, {"Maker/Mail", &s.mail},
        {"Maker/Notice", &s.notice},
    };
    for (const Key& key : keys) {
        if (ini.contains(QLatin1String(key.name)))
            *key.value = ini.value(QLatin1String(key.name)).toString();
    }
    // The role goes into the driver's option string, where ';' or '=' would add options.
    static const QRegularExpression roleName(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    s.role = s.role.trimmed();
    if (!s.role.isEmpty() && !roleName.match(s.role).hasMatch()) {
        s.problems << QStringLiteral("安装设置文件中的数据库角色 %1 无效，已忽略。")
                          .arg(Enquote(s.role, QStringLiteral("\"")));
        s.role.clear();
    }
    readBackupSwitches(ini, s);
    // All of them in one sentence: one box at start, however many typos.
    QStringList unknown;
    for (const QString& present : ini.allKeys()) {
        const bool known = std::any_of(std::begin(keys), std::end(keys),
                                       [&](const Key& k) { return present == QLatin1String(k.name); });
        if (!known && !isBackupKey(present))
            unknown << Enquote(present, QStringLiteral("\""));
    }
    if (!unknown.isEmpty())
        s.problems << QStringLiteral("安装设置文件中有未知的设置项 %1，已忽略。")
                          .arg(unknown.join(QStringLiteral("、")));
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
    target.path = QDir::isAbsolutePath(database)
                      ? database
                      : (directory.isEmpty() ? AppDirectory() : directory) + database;
    return target;
}

QString TInstallSettings::ConnectOptions() const
{
    return role.isEmpty() ? QString() : QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + role;
}
