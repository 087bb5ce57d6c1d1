#pragma once

#include "platform/ByteReader.h"
#include "platform/ShiftJis.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// Reading the fields of one script record, as the interpreter copied it: a
// 256-byte buffer holding the record and zeros after it. Texts end at their
// zero or at the record's end, whichever comes first.
namespace scnrecord {

constexpr std::size_t BufferSize = 256;

// The text of at most size bytes at p: up to its zero, or all of them.
inline std::string_view BoundedText(const std::uint8_t* p, std::size_t size) {
    const auto* start = reinterpret_cast<const char*>(p);
    const void* zero = std::memchr(start, 0, size);
    return {start, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - start) : size};
}

inline std::string_view Text(const std::uint8_t* record, std::size_t at) {
    const std::size_t length = record[0];
    if (at >= length) return {};
    return BoundedText(record + at, length - at);
}

inline std::int16_t I16(const std::uint8_t* record, std::size_t at) {
    return static_cast<std::int16_t>(platform::LoadU16(record + at));
}

inline std::int32_t I32(const std::uint8_t* record, std::size_t at) {
    return static_cast<std::int32_t>(platform::LoadU32(record + at));
}

// The text at 'at', moving 'at' past its zero: the next field of a record
// of several texts.
inline std::string_view NextText(const std::uint8_t* record, std::size_t& at) {
    const std::string_view text = Text(record, at);
    at += text.size() + 1;
    return text;
}

inline std::uint32_t U32(const std::uint8_t* record, std::size_t at) { return platform::LoadU32(record + at); }

// The second text of a record: the one after the zero of the text at 'at';
// empty when the first text runs to the record's end.
inline std::string_view TextAfter(const std::uint8_t* record, std::size_t at) {
    const std::string_view first = Text(record, at);
    const std::size_t next = at + first.size() + 1;
    if (next >= record[0]) return {};
    return Text(record, next);
}

} // namespace scnrecord

// The fixed text fields of the state block: zero-terminated, never written
// past their end; a longer text is cut before the character that would not
// fit, so no half of a double-byte character is left behind.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    const void* zero = std::memchr(field, 0, N);
    return {field, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : N};
}

template <std::size_t N>
void SetField(char (&field)[N], std::string_view text) {
    const std::string_view cut = platform::SjisFit(text, N - 1);
    // A text a record leaves out has no bytes, not even an address.
    if (!cut.empty()) std::memcpy(field, cut.data(), cut.size());
    std::memset(field + cut.size(), 0, N - cut.size());
}
