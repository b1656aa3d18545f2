/*
 * Converts between the UTF-16 texts of callers and the UTF-8 of files and logs, substituting
 * U+FFFD for unpaired surrogates and malformed UTF-8 so that no conversion fails. It also trims
 * blanks from configuration lines.
 */
#include "SimText.h"

namespace rizsim {

namespace {

constexpr char32_t replacement = 0xFFFD;

// The callers pass only code points up to U+10FFFF that are not surrogates. For example, U+00E4
// gives bytes C3 A4.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c)
{
    // For U+1F600, subtracting 0x10000 leaves 0xF600, which gives the pair D83D DE00.
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        c -= 0x10000;
        out += char16_t(0xD800 | (c >> 10));
        out += char16_t(0xDC00 | (c & 0x3FF));
    }
}

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point of the well-formed UTF-8 sequence at the start of `text`
// and its length in bytes, or a length of 0 when the sequence is malformed
// (bad continuation, overlong form, surrogate, beyond U+10FFFF).
struct Decoded {
    char32_t code;
    std::size_t length;
};

Decoded decodeUtf8(std::string_view text)
{
    // The caller guarantees `text` is non-empty.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length;
    char32_t code;
    char32_t lowest;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
        // This rejects a stray continuation byte (80–BF) or a lead byte F8–FF.
        return {0, 0};
    }
    if (text.size() < length)
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80)
            return {0, 0};
        code = (code << 6) | (byte & 0x3F);
    }
    // The lowest-value test rejects overlong forms. For example, C0 80 decodes to 0, which is
    // below 0x80.
    if (code < lowest || code > 0x10FFFF || isHighSurrogate(code) || isLowSurrogate(code))
        return {0, 0};
    return {code, length};
}

} // namespace

std::string utf8FromUtf16(const char16_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char16_t* p = text; *p; ++p) {
        char32_t c = *p;
        // Reading p[1] stays in bounds because *p is not NUL, and a NUL after a high surrogate is
        // not a low surrogate.
        if (isHighSurrogate(c) && isLowSurrogate(p[1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            c = replacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::u16string utf16FromUtf8(std::string_view text)
{
    std::u16string out;
    while (!text.empty()) {
        const Decoded d = decodeUtf8(text);
        appendUtf16(out, d.length ? d.code : replacement);
        // A malformed sequence advances by one byte, so each bad byte gives one U+FFFD. A
        // truncated "E2 82" gives two.
        text.remove_prefix(d.length ? d.length : 1);
    }
    return out;
}

std::string_view trimmed(std::string_view text)
{
    // LF is not trimmed because applyConfigText has already split at it.
    constexpr std::string_view blanks = " \t\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace rizsim
