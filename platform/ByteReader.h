#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Reads little-endian records out of a byte span that came from outside the
// program. A read past the end returns zeros and sets a failure that stays
// set, so a parser can read a whole record and check once at the end.
class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : Data(data) {}
    ByteReader(const void* data, std::size_t size)
        : Data(static_cast<const std::uint8_t*>(data), size) {}

    std::uint8_t U8();
    std::uint16_t U16();
    std::int16_t I16();
    std::uint32_t U32();
    std::int32_t I32();

    // Copies count bytes; on a short read copies nothing and fails.
    bool Bytes(void* out, std::size_t count);
    // A view of the next count bytes; empty and failed when they are not there.
    std::span<const std::uint8_t> View(std::size_t count);

    // Zero-terminated text of at most maxLength bytes before its zero; fails
    // when no zero comes within maxLength + 1 bytes or before the end.
    std::string CString(std::size_t maxLength);
    // Zero-terminated text stored in a field of exactly fieldSize bytes; the
    // reader moves past the whole field. Fails when the field holds no zero.
    std::string FixedString(std::size_t fieldSize);
    // The same for a field that need not hold a zero: the text ends at its
    // zero or at the field's end. Fails only when the field is not there.
    std::string FieldText(std::size_t fieldSize);

    void Skip(std::size_t count);
    // Moves to an absolute position; a position past the end fails.
    void Seek(std::size_t position);

    std::size_t Position() const { return Pos; }
    std::size_t Size() const { return Data.size(); }
    std::size_t Remaining() const { return Failed ? 0 : Data.size() - Pos; }
    bool Ok() const { return !Failed; }
    bool Fail() const { return Failed; }
    bool AtEnd() const { return Pos >= Data.size(); }
    std::span<const std::uint8_t> Span() const { return Data; }

private:
    bool Need(std::size_t count);

    std::span<const std::uint8_t> Data;
    std::size_t Pos = 0;
    bool Failed = false;
};

// Little-endian loads and stores on raw bytes, for records that are already
// known to be in bounds.
inline std::uint16_t LoadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

} // namespace platform
