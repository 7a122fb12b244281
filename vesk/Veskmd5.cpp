#include "vesk/Veskmd5.h"

namespace vesk {
namespace {

const std::uint8_t kPadding[64] = {0x80};

inline std::uint32_t rotateLeft(std::uint32_t x, std::uint32_t n)
{
    return (x << n) | (x >> (32 - n));
}

inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & y) | (~x & z);
}

inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & z) | (y & ~z);
}

inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return x ^ y ^ z;
}

inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return y ^ (x | ~z);
}

} // namespace

TVeskMD5::TVeskMD5(QObject* owner) : QObject(owner) {}

QByteArray TVeskMD5::MD5(const QByteArray& text)
{
    char output[33];
    GetMD5OfStr(reinterpret_cast<const std::uint8_t*>(text.constData()), text.size(), output);
    return QByteArray(output, 32);
}

char* TVeskMD5::GetMD5OfStr(const std::uint8_t* input, std::int64_t length, char* output)
{
    MD5Init();
    // Fed in pieces so that no length is cut to the 32-bit count of one update.
    constexpr std::int64_t kPiece = 0x40000000;
    while (length > 0) {
        const auto piece = static_cast<std::uint32_t>(length < kPiece ? length : kPiece);
        MD5Update(input, piece);
        input += piece;
        length -= piece;
    }
    MD5Final();
    std::uint8_t digest[16];
    Encode(digest, state, 16);
    for (std::ptrdiff_t i = 0; i < 16; ++i) {
        output[2 * i] = GetChar(digest[i] >> 4);
        output[2 * i + 1] = GetChar(digest[i] & 0x0F);
    }
    output[32] = '\0';
    return output;
}

char TVeskMD5::GetChar(std::uint8_t value)
{
    return static_cast<char>(value < 10 ? value + 48 : value + 87);
}

void TVeskMD5::MD5Init()
{
    count[0] = count[1] = 0;
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
}

void TVeskMD5::MD5Update(const std::uint8_t* input, std::uint32_t length)
{
    std::uint32_t index = (count[0] >> 3) & 0x3F;
    count[0] += length << 3;
    if (count[0] < (length << 3))
        ++count[1];
    count[1] += length >> 29;

    const std::uint32_t partLength = 64 - index;
    std::uint32_t i = 0;
    if (length >= partLength) {
        MD5MemCpy(&buffer[index], input, partLength);
        MD5Transform(buffer);
        for (i = partLength; i + 63 < length; i += 64)
            MD5Transform(&input[i]);
        index = 0;
    }
    MD5MemCpy(&buffer[index], &input[i], length - i);
}

void TVeskMD5::MD5Final()
{
    std::uint8_t bits[8];
    Encode(bits, count, 8);
    const std::uint32_t index = (count[0] >> 3) & 0x3F;
    const std::uint32_t padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(kPadding, padLength);
    MD5Update(bits, 8);
}

void TVeskMD5::MD5Transform(const std::uint8_t* block)
{
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t x[16];
    Decode(x, block, 64);

    // Round 1
    a = FF(a, b, c, d, x[0], S11, 0xd76aa478);
    d = FF(d, a, b, c, x[1], S12, 0xe8c7b756);
    c = FF(c, d, a, b, x[2], S13, 0x242070db);
    b = FF(b, c, d, a, x[3], S14, 0xc1bdceee);
    a = FF(a, b, c, d, x[4], S11, 0xf57c0faf);
    d = FF(d, a, b, c, x[5], S12, 0x4787c62a);
    c = FF(c, d, a, b, x[6], S13, 0xa8304613);
    b = FF(b, c, d, a, x[7], S14, 0xfd469501);
    a = FF(a, b, c, d, x[8], S11, 0x698098d8);
    d = FF(d, a, b, c, x[9], S12, 0x8b44f7af);
    c = FF(c, d, a, b, x[10], S13, 0xffff5bb1);
    b = FF(b, c, d, a, x[11], S14, 0x895cd7be);
    a = FF(a, b, c, d, x[12], S11, 0x6b901122);
    d = FF(d, a, b, c, x[13], S12, 0xfd987193);
    c = FF(c, d, a, b, x[14], S13, 0xa679438e);
    b = FF(b, c, d, a, x[15], S14, 0x49b40821);

    // Round 2
    a = GG(a, b, c, d, x[1], S21, 0xf61e2562);
    d = GG(d, a, b, c, x[6], S22, 0xc040b340);
    c = GG(c, d, a, b, x[11], S23, 0x265e5a51);
    b = GG(b, c, d, a, x[0], S24, 0xe9b6c7aa);
    a = GG(a, b, c, d, x[5], S21, 0xd62f105d);
    d = GG(d, a, b, c, x[10], S22, 0x02441453);
    c = GG(c, d, a, b, x[15], S23, 0xd8a1e681);
    b = GG(b, c, d, a, x[4], S24, 0xe7d3fbc8);
    a = GG(a, b, c, d, x[9], S21, 0x21e1cde6);
    d = GG(d, a, b, c, x[14], S22, 0xc33707d6);
    c = GG(c, d, a, b, x[3], S23, 0xf4d50d87);
    b = GG(b, c, d, a, x[8], S24, 0x455a14ed);
    a = GG(a, b, c, d, x[13], S21, 0xa9e3e905);
    d = GG(d, a, b, c, x[2], S22, 0xfcefa3f8);
    c = GG(c, d, a, b, x[7], S23, 0x676f02d9);
    b = GG(b, c, d, a, x[12], S24, 0x8d2a4c8a);

    // Round 3
    a = HH(a, b, c, d, x[5], S31, 0xfffa3942);
    d = HH(d, a, b, c, x[8], S32, 0x8771f681);
    c = HH(c, d, a, b, x[11], S33, 0x6d9d6122);
    b = HH(b, c, d, a, x[14], S34, 0xfde5380c);
    a = HH(a, b, c, d, x[1], S31, 0xa4beea44);
    d = HH(d, a, b, c, x[4], S32, 0x4bdecfa9);
    c = HH(c, d, a, b, x[7], S33, 0xf6bb4b60);
    b = HH(b, c, d, a, x[10], S34, 0xbebfbc70);
    a = HH(a, b, c, d, x[13], S31, 0x289b7ec6);
    d = HH(d, a, b, c, x[0], S32, 0xeaa127fa);
    c = HH(c, d, a, b, x[3], S33, 0xd4ef3085);
    b = HH(b, c, d, a, x[6], S34, 0x04881d05);
    a = HH(a, b, c, d, x[9], S31, 0xd9d4d039);
    d = HH(d, a, b, c, x[12], S32, 0xe6db99e5);
    c = HH(c, d, a, b, x[15], S33, 0x1fa27cf8);
    b = HH(b, c, d, a, x[2], S34, 0xc4ac5665);

    // Round 4
    a = II(a, b, c, d, x[0], S41, 0xf4292244);
    d = II(d, a, b, c, x[7], S42, 0x432aff97);
    c = II(c, d, a, b, x[14], S43, 0xab9423a7);
    b = II(b, c, d, a, x[5], S44, 0xfc93a039);
    a = II(a, b, c, d, x[12], S41, 0x655b59c3);
    d = II(d, a, b, c, x[3], S42, 0x8f0ccc92);
    c = II(c, d, a, b, x[10], S43, 0xffeff47d);
    b = II(b, c, d, a, x[1], S44, 0x85845dd1);
    a = II(a, b, c, d, x[8], S41, 0x6fa87e4f);
    d = II(d, a, b, c, x[15], S42, 0xfe2ce6e0);
    c = II(c, d, a, b, x[6], S43, 0xa3014314);
    b = II(b, c, d, a, x[13], S44, 0x4e0811a1);
    a = II(a, b, c, d, x[4], S41, 0xf7537e82);
    d = II(d, a, b, c, x[11], S42, 0xbd3af235);
    c = II(c, d, a, b, x[2], S43, 0x2ad7d2bb);
    b = II(b, c, d, a, x[9], S44, 0xeb86d391);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;

    // The message words must not linger in memory.
    MD5MemSet(reinterpret_cast<std::uint8_t*>(x), 0, sizeof x);
}

void TVeskMD5::Encode(std::uint8_t* output, const std::uint32_t* input, std::uint32_t length)
{
    for (std::uint32_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = static_cast<std::uint8_t>(input[i] & 0xFF);
        output[j + 1] = static_cast<std::uint8_t>((input[i] >> 8) & 0xFF);
        output[j + 2] = static_cast<std::uint8_t>((input[i] >> 16) & 0xFF);
        output[j + 3] = static_cast<std::uint8_t>((input[i] >> 24) & 0xFF);
    }
}

void TVeskMD5::Decode(std::uint32_t* output, const std::uint8_t* input, std::uint32_t length)
{
    for (std::uint32_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[i] = static_cast<std::uint32_t>(input[j]) | (static_cast<std::uint32_t>(input[j + 1]) << 8) |
                    (static_cast<std::uint32_t>(input[j + 2]) << 16) |
                    (static_cast<std::uint32_t>(input[j + 3]) << 24);
    }
}

void TVeskMD5::MD5MemSet(std::uint8_t* buffer, std::uint8_t value, std::uint32_t length)
{
    for (std::uint32_t i = 0; i < length; ++i)
        buffer[i] = value;
}

void TVeskMD5::MD5MemCpy(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t length)
{
    for (std::uint32_t i = 0; i < length; ++i)
        destination[i] = source[i];
}

std::uint32_t TVeskMD5::FF(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                           std::uint32_t x, std::uint32_t s, std::uint32_t ac)
{
    return rotateLeft(a + F(b, c, d) + x + ac, s) + b;
}

std::uint32_t TVeskMD5::GG(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                           std::uint32_t x, std::uint32_t s, std::uint32_t ac)
{
    return rotateLeft(a + G(b, c, d) + x + ac, s) + b;
}

std::uint32_t TVeskMD5::HH(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                           std::uint32_t x, std::uint32_t s, std::uint32_t ac)
{
    return rotateLeft(a + H(b, c, d) + x + ac, s) + b;
}

std::uint32_t TVeskMD5::II(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                           std::uint32_t x, std::uint32_t s, std::uint32_t ac)
{
    return rotateLeft(a + I(b, c, d) + x + ac, s) + b;
}

} // namespace vesk
