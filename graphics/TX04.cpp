#include "graphics/TX04.h"

#include "graphics/TX04Bulk.h"

#include "platform/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace {

enum class Check { Ok, NotTX0, BadVersion, Short };

Check CheckMagic(std::span<const std::uint8_t> s) {
    if (s.size() < 3 || s[0] != 'T' || s[1] != 'X' || s[2] != '0') return Check::NotTX0;
    if (s.size() < 4) return Check::Short;
    if (s[3] != '4') return Check::BadVersion;
    return Check::Ok;
}

} // namespace

bool ReadTX04Size(std::span<const std::uint8_t> stream, int& width, int& height) {
    if (CheckMagic(stream) != Check::Ok || stream.size() < TX04HeaderSize) return false;
    width = static_cast<std::int16_t>(platform::LoadU16(stream.data() + 4));
    height = static_cast<std::int16_t>(platform::LoadU16(stream.data() + 6));
    return true;
}

int DecodeTX04(std::span<const std::uint8_t> stream, std::span<std::uint8_t> output) {
    switch (CheckMagic(stream)) {
    case Check::NotTX0: return TX04NotTX0;
    case Check::BadVersion: return TX04BadVersion;
    case Check::Short: return TX04Corrupt;
    case Check::Ok: break;
    }
    int w = 0, h = 0;
    if (!ReadTX04Size(stream, w, h) || w < 0 || h < 0) return TX04Corrupt;
    const std::int64_t total = static_cast<std::int64_t>(w) * h;
    const std::int64_t room = static_cast<std::int64_t>(output.size());
    // A picture that does not fit is refused whole rather than cut silently.
    if (room < total) return TX04Corrupt;
    std::uint8_t* out = output.data();

    // The two stored bytes are written even for a tiny picture, as the data
    // always carries them.
    for (int i = 0; i < 2 && i < room; ++i) out[i] = stream[8 + i];
    std::int64_t pos = 2;

    const std::uint8_t* in = stream.data();
    const std::size_t end = stream.size();
    std::size_t at = TX04HeaderSize;

    // Copies count bytes from pos - back, byte by byte upward so an overlap
    // repeats what was just written; writes stop at the end of the output.
    auto copy = [&](std::int64_t back, int count) -> bool {
        // A reference must point back into what was written; only a damaged
        // stream (or a row reference in a picture narrower than 8 bytes)
        // points before the start or at bytes not made yet.
        std::int64_t from = pos - back;
        if (back <= 0 || from < 0) return false;
        const std::int64_t n = std::min<std::int64_t>(count, room - pos);
        if (back >= n) {
            if (n > 0) std::memcpy(out + pos, out + from, static_cast<std::size_t>(n));
        } else {
            // Overlapping: byte by byte upward, so the run repeats itself.
            for (std::int64_t i = 0; i < n; ++i) out[pos + i] = out[from + i];
        }
        pos += count;
        return true;
    };
    auto next = [&](std::uint8_t& b) -> bool {
        if (at >= end) return false;
        b = in[at++];
        return true;
    };

    DecodeTX04Bulk(in, end, at, out, total, pos, w);
    while (pos < total) {
        std::uint8_t c = 0;
        if (!next(c)) return TX04Corrupt;
        if (c >= 0xE0) {
            int n = (c & 0x1F) + 1;
            if (end - at < static_cast<std::size_t>(n)) return TX04Corrupt;
            const std::int64_t fit = std::min<std::int64_t>(n, room - pos);
            if (fit > 0) std::memcpy(out + pos, in + at, static_cast<std::size_t>(fit));
            pos += n;
            at += n;
        } else if (c >= 0xC0) {
            std::uint8_t ignored = 0, m = 0;
            if (!next(ignored) || !next(m)) return TX04Corrupt;
            if (!copy((c & 0x1F) + 1, m)) return TX04Corrupt;
        } else if (c < 0x40) {
            int count = (c & 7) + 2;
            if ((c & 7) == 7) {
                std::uint8_t m = 0;
                if (!next(m)) return TX04Corrupt;
                count = m;
            }
            if (!copy(((c >> 3) & 7) + 1, count)) return TX04Corrupt;
        } else {
            // 40-7F one row up, 80-BF two rows up; the low nibble pair picks
            // the column from 8 left to 7 right of the byte straight above.
            std::int64_t rows = c < 0x80 ? 1 : 2;
            int count = (c & 3) + 2;
            if ((c & 3) == 3) {
                std::uint8_t m = 0;
                if (!next(m)) return TX04Corrupt;
                count = m;
            }
            std::int64_t back = rows * w + 8 - ((c >> 2) & 15);
            if (!copy(back, count)) return TX04Corrupt;
        }
    }
    return static_cast<int>(total);
}
