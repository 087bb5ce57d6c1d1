#pragma once

#include <cstdint>

namespace platform {

// The Unicode character of a Shift-JIS character code (a byte for a
// single-byte character, lead byte x 256 + trail byte for a double-byte one),
// by code page 932 as iconv "CP932" has it: 0x5C is the backslash and the
// single bytes 0xA1..0xDF are the half-width katakana. 0 when the code is no
// character (and for the code 0 itself).
char32_t SjisCodeToUnicode(std::uint16_t code);

} // namespace platform
