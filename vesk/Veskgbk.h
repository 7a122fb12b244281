// Text in GBK (code page 936), the code page whose byte counts and bytes the
// length checks and password digests have always used.
#pragma once

#include <QByteArray>
#include <QString>

namespace vesk {

// A character GBK lacks becomes the one byte '?', as the Windows converter does.
QByteArray ToGbk(const QString& text);
int GbkLength(const QString& text);
// Whether GBK holds every character of text, so that ToGbk replaces none.
bool FitsGbk(const QString& text);

} // namespace vesk
