// The text layer of a written PDF.
#pragma once

#include <QString>

namespace vesk {

// Qt's PDF writer maps a font's glyphs back to characters only below U+10000, so a
// copy, a search or a text reader loses "😀" and the rarer ideographs. Adds each such
// glyph's character to its font's map, found by the glyph the font draws it with.
// Raises Exception with the cause; the file is left as it was then.
void RestorePdfText(const QString& fileName);

} // namespace vesk
