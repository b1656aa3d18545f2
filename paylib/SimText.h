// Text helpers of the simulator: UTF-16 from the caller, UTF-8 in the files.
#pragma once

#include <string>
#include <string_view>

namespace rizsim {

// UTF-8 of a NUL-terminated UTF-16 text; null gives the empty text and an
// unpaired surrogate gives U+FFFD, so no input from the caller can fail.
std::string utf8FromUtf16(const char16_t* text);

// UTF-16 of a UTF-8 text; each byte that does not belong to a well-formed
// sequence gives U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);

// The text without blanks, tabs and carriage returns at either end.
std::string_view trimmed(std::string_view text);

} // namespace rizsim
