// The embedded engine's lock folder. Its default, /tmp/firebird, belongs to whoever
// made it first (mode 0770), and then no other user can open any embedded file.
#pragma once

#include <QString>

// Points FIREBIRD_LOCK at a folder of the user's own (mode 0700, under the per-user
// runtime folder) unless it is set already. Call before the first connection; later
// calls change nothing. Returns the folder in use, empty when none could be made
// (the engine's default then stays).
QString UseOwnLockFolder();
