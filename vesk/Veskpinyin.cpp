#include "vesk/Veskpinyin.h"

#include <QHash>
#include <QMutex>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace vesk {
namespace {

// Creating the transliterator costs far more than using it; one per thread, since an
// instance must not be shared between threads.
icu::Transliterator* transliterator()
{
    thread_local std::unique_ptr<icu::Transliterator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return instance.get();
}

TPinyin transliterate(const QString& text)
{
    TPinyin pinyin;
    icu::Transliterator* latin = transliterator();
    if (!latin)
        return pinyin;
    icu::UnicodeString buffer(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    latin->transliterate(buffer);
    const QString words =
        QString(reinterpret_cast<const QChar*>(buffer.getBuffer()), buffer.length()).toLower();
    bool wordStart = true;
    for (const QChar c : words) {
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (!kept) {
            wordStart = true;
            continue;
        }
        if (wordStart)
            pinyin.initials += c;
        pinyin.spelled += c;
        wordStart = false;
    }
    return pinyin;
}

} // namespace

TPinyin PinyinOf(const QString& text)
{
    static QMutex lock;
    static QHash<QString, TPinyin> known;
    {
        const QMutexLocker locker(&lock);
        const auto found = known.constFind(text);
        if (found != known.cend())
            return *found;
    }
    TPinyin pinyin = transliterate(text);
    const QMutexLocker locker(&lock);
    known.insert(text, pinyin);
    return pinyin;
}

} // namespace vesk
