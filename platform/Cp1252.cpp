/*
 * Converts between UTF-16 text and Windows-1252 bytes. Decoding looks each byte up in a 256-entry
 * table built at compile time. Encoding maps plain ranges directly and searches the 32-entry row
 * only for other characters.
 */
#include "platform/Cp1252.h"

#include <array>

namespace platform {

namespace {

// The characters of the bytes 0x80 to 0x9F; every other byte stands for the
// character of the same number.
constexpr char16_t kHighControlRow[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<char16_t, 256> makeTable()
{
    std::array<char16_t, 256> table {};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = (byte >= 0x80 && byte < 0xA0) ? kHighControlRow[byte - 0x80] : char16_t(byte);
    return table;
}

constexpr std::array<char16_t, 256> kTable = makeTable();

char byteFor(char16_t c)
{
    // For example, U+20AC misses both ranges and is found at index 0 of the row, giving 0x80.
    // U+0081 is likewise found at index 1 and returns to 0x81.
    if (c < 0x80 || (c >= 0xA0 && c < 0x100))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControlRow[i] == c)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray toCp1252(const QString& text)
{
    // Each UTF-16 unit yields at most one byte. A surrogate pair uses two units for one byte, so
    // the array is cut to what was written.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = in + text.size();
    while (in < end) {
        const char16_t c = *in++;
        // A character outside the BMP is one "?", not two.
        if (QChar::isHighSurrogate(c) && in < end && QChar::isLowSurrogate(*in))
            ++in;
        *out++ = byteFor(c);
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QString fromCp1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(kTable[static_cast<unsigned char>(byte)]);
    return text;
}

} // namespace platform
