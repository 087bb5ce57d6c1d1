#include "graphics/TX04Bulk.h"

#include <array>
#include <cstring>

namespace {

// The longest token writes 255 bytes and a copy overruns by at most 31.
constexpr std::int64_t OutputMargin = 255 + 32;
// The longest token reads 33 bytes: a literal run read as 32 bytes after
// its first.
constexpr std::size_t InputMargin = 33;

inline void Move8(std::uint8_t* to, const std::uint8_t* from) {
    std::uint64_t v;
    std::memcpy(&v, from, 8);
    std::memcpy(to, &v, 8);
}

inline void Move16(std::uint8_t* to, const std::uint8_t* from) {
    std::uint8_t v[16];
    std::memcpy(v, from, 16);
    std::memcpy(to, v, 16);
}

// Repeat[b][j]: the byte of a repeat of b bytes at position j.
constexpr auto Repeat = [] {
    std::array<std::array<std::uint8_t, 8>, 8> r{};
    for (int b = 1; b < 8; ++b)
        for (int j = 0; j < 8; ++j) r[b][j] = static_cast<std::uint8_t>(j % b);
    return r;
}();

// count bytes from back bytes behind out, as a byte-by-byte upward copy
// would make them: a source that overlaps the bytes written repeats them.
inline void CopyBack(std::uint8_t* out, std::int64_t back, std::int64_t count) {
    const std::uint8_t* from = out - back;
    if (back >= 16) {
        // Every chunk reads only bytes made before it.
        for (std::int64_t i = 0; i < count; i += 16) Move16(out + i, from + i);
    } else if (back >= 8) {
        for (std::int64_t i = 0; i < count; i += 8) Move8(out + i, from + i);
    } else {
        // A repeat of back bytes: eight bytes of it, laid down at a step
        // that is a whole number of repeats.
        static constexpr std::uint8_t Steps[8] = {0, 8, 8, 6, 8, 5, 6, 7};
        std::uint64_t word;
        if (back == 1) {
            word = from[0] * 0x0101010101010101u;
        } else {
            std::uint8_t bytes[8];
            for (int j = 0; j < 8; ++j) bytes[j] = from[Repeat[back][j]];
            std::memcpy(&word, bytes, 8);
        }
        const std::int64_t step = Steps[back];
        for (std::int64_t i = 0; i < count; i += step) std::memcpy(out + i, &word, 8);
    }
}

} // namespace

void DecodeTX04Bulk(const std::uint8_t* in, std::size_t end, std::size_t& at, std::uint8_t* out,
                    std::int64_t total, std::int64_t& pos, std::int64_t width) {
    while (total - pos >= OutputMargin && end - at >= InputMargin) {
        const std::size_t token = at;
        const std::uint8_t c = in[at];
        if (c >= 0xE0) {
            const std::int64_t n = (c & 0x1F) + 1;
            Move16(out + pos, in + at + 1);
            Move16(out + pos + 16, in + at + 17);
            at += 1 + static_cast<std::size_t>(n);
            pos += n;
            continue;
        }
        std::int64_t back, count;
        if (c >= 0xC0) {
            back = (c & 0x1F) + 1;
            count = in[at + 2];
            at += 3;
        } else {
            // The count sits in the token's low bits, or in the next byte
            // when those bits are all set.
            const int bits = c < 0x40 ? 7 : 3;
            back = c < 0x40 ? ((c >> 3) & 7) + 1 : (c < 0x80 ? 1 : 2) * width + 8 - ((c >> 2) & 15);
            const bool escaped = (c & bits) == bits;
            count = escaped ? in[at + 1] : (c & bits) + 2;
            at += escaped ? 2 : 1;
        }
        if (back <= 0 || back > pos) {
            at = token;
            return;
        }
        CopyBack(out + pos, back, count);
        pos += count;
    }
}
