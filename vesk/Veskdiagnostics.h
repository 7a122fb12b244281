// The diagnostic log: what went wrong and why, for whoever helps the user later. Each
// library logs under a category of its own ("vuzur.<library>"); every error box's text
// goes there too. The file is small and rotated: it never grows past twice its limit.
#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcVesk)

namespace vesk {

// From now on every message of the program goes to file as well (made, with its
// folder, when missing). At maxBytes it moves to file + ".1", replacing the older one.
void StartDiagnosticsLog(const QString& file, qint64 maxBytes = qint64(1024) * 1024);
// The file StartDiagnosticsLog writes to; "" before it ran.
QString DiagnosticsLogFile();
// Inside a catch block: what the exception being handled says (ours, a library's, or
// that it said nothing), so no handler drops the cause.
QString CaughtText();
// first, and on the next line the cause CaughtText gives, when there is one.
QString WithCause(const QString& first);

} // namespace vesk
