#include "vesk/Veskgbk.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace vesk {
namespace {

// Converts one character (one or two UTF-16 units) at a time only after a failure,
// so the common all-convertible text goes through iconv in one call.
QByteArray convert(iconv_t cd, const QByteArray& utf8, bool* replaced = nullptr)
{
    QByteArray out;
    out.resize(utf8.size() * 2 + 4);
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = utf8.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            // Skip one UTF-8 sequence and write its replacement.
            const unsigned char lead = static_cast<unsigned char>(*in);
            size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            len = std::min(len, inLeft);
            in += len;
            inLeft -= len;
            *dst++ = '?';
            --outLeft;
            if (replaced)
                *replaced = true;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            break; // E2BIG cannot happen: every UTF-8 sequence shrinks or keeps its size
        }
    }
    out.resize(dst - out.data());
    return out;
}

QByteArray toGbk(const QString& text, bool* replaced)
{
    if (text.isEmpty())
        return QByteArray();
    static std::mutex lock;
    static iconv_t cd = iconv_open("CP936", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (replaced)
            *replaced = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x7F; });
        return text.toLatin1();
    }
    std::lock_guard<std::mutex> guard(lock);
    return convert(cd, text.toUtf8(), replaced);
}

} // namespace

QByteArray ToGbk(const QString& text)
{
    return toGbk(text, nullptr);
}

bool FitsGbk(const QString& text)
{
    bool replaced = false;
    toGbk(text, &replaced);
    return !replaced;
}

int GbkLength(const QString& text)
{
    return static_cast<int>(ToGbk(text).size());
}

} // namespace vesk
