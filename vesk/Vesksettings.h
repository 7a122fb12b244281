// The user's own settings (column widths, window places, last choices), kept between
// runs in a file under the desktop's per-user configuration folder, never beside the
// program: the program folder may be shared or read-only.
#pragma once

#include <QString>
#include <QVariant>

namespace vesk {

// <per-user configuration folder>/Vuzur.conf, or the file a test chose.
QString UserSettingsFile();
// Tests give each case a file of its own; an empty name brings the default back.
void SetUserSettingsFile(const QString& path);

QVariant UserSetting(const QString& key, const QVariant& fallback = QVariant());
void SetUserSetting(const QString& key, const QVariant& value);

} // namespace vesk
