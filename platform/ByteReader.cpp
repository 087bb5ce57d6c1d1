#include "platform/ByteReader.h"

#include <cstring>

namespace platform {

bool ByteReader::Need(std::size_t count) {
    if (Failed) return false;
    // Pos never exceeds the size, so the subtraction cannot wrap, whereas Pos + count could for a
    // huge count.
    if (count > Data.size() - Pos) {
        Failed = true;
        Pos = Data.size();
        return false;
    }
    return true;
}

std::uint8_t ByteReader::U8() {
    if (!Need(1)) return 0;
    return Data[Pos++];
}

std::uint16_t ByteReader::U16() {
    if (!Need(2)) return 0;
    std::uint16_t v = LoadU16(Data.data() + Pos);
    Pos += 2;
    return v;
}

std::int16_t ByteReader::I16() { return static_cast<std::int16_t>(U16()); }

std::uint32_t ByteReader::U32() {
    if (!Need(4)) return 0;
    std::uint32_t v = LoadU32(Data.data() + Pos);
    Pos += 4;
    return v;
}

std::int32_t ByteReader::I32() { return static_cast<std::int32_t>(U32()); }

bool ByteReader::Bytes(void* out, std::size_t count) {
    if (!Need(count)) return false;
    // An empty span may have a null pointer, which memcpy does not allow even for zero bytes.
    if (count) std::memcpy(out, Data.data() + Pos, count);
    Pos += count;
    return true;
}

std::span<const std::uint8_t> ByteReader::View(std::size_t count) {
    if (!Need(count)) return {};
    // The view shares the reader's bytes and is valid only as long as they are.
    auto view = Data.subspan(Pos, count);
    Pos += count;
    return view;
}

std::string ByteReader::CString(std::size_t maxLength) {
    if (Failed) return {};
    std::size_t limit = Data.size() - Pos;
    // The zero counts too: a maxLength of 8 searches at most 9 bytes.
    if (limit > maxLength + 1) limit = maxLength + 1;
    const std::uint8_t* start = Data.data() + Pos;
    const void* zero = std::memchr(start, 0, limit);
    if (!zero) {
        Failed = true;
        Pos = Data.size();
        return {};
    }
    std::size_t length = static_cast<const std::uint8_t*>(zero) - start;
    Pos += length + 1;
    return std::string(reinterpret_cast<const char*>(start), length);
}

std::string ByteReader::FixedString(std::size_t fieldSize) {
    if (!Need(fieldSize)) return {};
    const std::uint8_t* start = Data.data() + Pos;
    const void* zero = std::memchr(start, 0, fieldSize);
    if (!zero) {
        Failed = true;
        Pos = Data.size();
        return {};
    }
    // Bytes after the zero are skipped unread: "AB" in a field of 8 gives 2 characters and moves
    // 8.
    Pos += fieldSize;
    return std::string(reinterpret_cast<const char*>(start),
                       static_cast<const std::uint8_t*>(zero) - start);
}

std::string ByteReader::FieldText(std::size_t fieldSize) {
    if (!Need(fieldSize)) return {};
    const std::uint8_t* start = Data.data() + Pos;
    const void* zero = std::memchr(start, 0, fieldSize);
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - start) : fieldSize;
    Pos += fieldSize;
    return std::string(reinterpret_cast<const char*>(start), length);
}

void ByteReader::Skip(std::size_t count) {
    if (Need(count)) Pos += count;
}

void ByteReader::Seek(std::size_t position) {
    // Seeking back does not clear a failure.
    if (Failed) return;
    if (position > Data.size()) {
        Failed = true;
        Pos = Data.size();
        return;
    }
    Pos = position;
}

} // namespace platform
