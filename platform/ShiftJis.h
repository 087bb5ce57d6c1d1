#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Lead bytes of double-byte characters in code page 932.
constexpr bool IsSjisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// True when the byte at index is the second byte of a double-byte character.
// Shift-JIS cannot be read backwards, so this walks from the start.
bool IsSjisTrailByte(std::string_view text, std::size_t index);

// The longest start of the text that fits in maxBytes bytes without ending
// inside a double-byte character: fixed-size text fields of records are
// shortened with it, so a field never keeps half a character.
std::string_view SjisFit(std::string_view text, std::size_t maxBytes);

// Names the game compares "without regard to case": ASCII capitals fold to
// small letters, except second bytes of double-byte characters, which are
// part of a character and must be equal.
bool SjisSameText(std::string_view a, std::string_view b);
// The name with its ASCII small letters made capitals, double-byte
// characters untouched.
std::string SjisUpperCase(std::string_view text);

// Text leaving the game for the machine (captions, message boxes, file names)
// is converted here with iconv "CP932", which keeps 0x5C a backslash. Bytes
// that do not convert are replaced by '?' rather than dropping the rest.
std::string SjisToUtf8(std::string_view sjis);
// The reverse; characters that code page 932 lacks become '?'.
std::string Utf8ToSjis(std::string_view utf8);
// Strict forms: false when any byte does not convert.
bool TrySjisToUtf8(std::string_view sjis, std::string& out);
bool TryUtf8ToSjis(std::string_view utf8, std::string& out);

} // namespace platform
