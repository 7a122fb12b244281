// The pinyin of Chinese text, for finding names by their initials ("hd" for
// 华东贸易) or their spelling ("huadong"), as ICU's transliteration reads them.
#pragma once

#include <QString>

namespace vesk {

struct TPinyin
{
    QString initials; // "hdmy"; a word in Latin letters gives its first one
    QString spelled;  // "huadongmaoyi"
};

// Lower-case ASCII letters and digits only; other characters are dropped. Safe from
// any thread; each text is transliterated once per process.
TPinyin PinyinOf(const QString& text);

} // namespace vesk
