// MD5 message digest (RFC 1321) of 8-bit text, handed back as 32 lowercase
// hexadecimal characters: the form the user table stores passwords in.
#pragma once

#include <QByteArray>
#include <QObject>
#include <cstdint>

namespace vesk {

class TVeskMD5 : public QObject
{
    Q_OBJECT

public:
    explicit TVeskMD5(QObject* owner = nullptr);

    // Digest of every byte of text; every call starts afresh.
    QByteArray MD5(const QByteArray& text);

    // Writes the 32 digits and a terminating zero into output (33 bytes at least).
    char* GetMD5OfStr(const std::uint8_t* input, std::int64_t length, char* output);

private:
    static constexpr std::uint8_t S11 = 7, S12 = 12, S13 = 17, S14 = 22;
    static constexpr std::uint8_t S21 = 5, S22 = 9, S23 = 14, S24 = 20;
    static constexpr std::uint8_t S31 = 4, S32 = 11, S33 = 16, S34 = 23;
    static constexpr std::uint8_t S41 = 6, S42 = 10, S43 = 15, S44 = 21;

    static char GetChar(std::uint8_t value);

    void MD5Init();
    void MD5Update(const std::uint8_t* input, std::uint32_t length);
    void MD5Final();
    void MD5Transform(const std::uint8_t* block);

    static void Encode(std::uint8_t* output, const std::uint32_t* input, std::uint32_t length);
    static void Decode(std::uint32_t* output, const std::uint8_t* input, std::uint32_t length);
    static void MD5MemSet(std::uint8_t* buffer, std::uint8_t value, std::uint32_t length);
    static void MD5MemCpy(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t length);

    static std::uint32_t FF(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                            std::uint32_t x, std::uint32_t s, std::uint32_t ac);
    static std::uint32_t GG(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                            std::uint32_t x, std::uint32_t s, std::uint32_t ac);
    static std::uint32_t HH(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                            std::uint32_t x, std::uint32_t s, std::uint32_t ac);
    static std::uint32_t II(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                            std::uint32_t x, std::uint32_t s, std::uint32_t ac);

    std::uint32_t state[4] = {};
    std::uint32_t count[2] = {};
    std::uint8_t buffer[64] = {};
};

} // namespace vesk
