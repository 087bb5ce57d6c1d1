#include "graphics/RowKernels.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

// Which bytes of four packed pixels belong to the first and third, as
// three little-endian words.
constexpr auto EvenPixelWords = [] {
    std::array<std::uint64_t, 3> w{};
    for (int b = 0; b < 24; ++b)
        if ((b / 3) % 2 == 0) w[b / 8] |= std::uint64_t{0xFF} << (8 * (b % 8));
    return w;
}();

} // namespace

void BlendCheckerRow24(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old, std::int32_t first,
                       std::int32_t count, std::int32_t opacity, bool mmx, BlendTableRef table,
                       std::uint8_t* scratch) {
    if (count <= 0) return;
    static_assert(std::endian::native == std::endian::little);
    // The whole stretch from the first pixel written to the last is blended
    // by the fast kernels, and the pixels in between are put back.
    const std::int64_t at = 3 * static_cast<std::int64_t>(first);
    const std::int32_t bytes = 3 * (2 * count - 1);
    if (mmx) BlendBytesMMX(scratch, src + at, old + at, bytes, opacity);
    else BlendBytes(scratch, src + at, old + at, bytes, opacity, table);
    std::uint8_t* d = dst + at;
    std::int32_t i = 0;
    for (; i + 24 <= bytes; i += 24)
        for (int k = 0; k < 3; ++k) {
            std::uint64_t keep, made;
            std::memcpy(&keep, d + i + 8 * k, 8);
            std::memcpy(&made, scratch + i + 8 * k, 8);
            keep = (keep & ~EvenPixelWords[k]) | (made & EvenPixelWords[k]);
            std::memcpy(d + i + 8 * k, &keep, 8);
        }
    // The last pixels: the stretch ends on a written one.
    for (; i < bytes; i += 6) std::memcpy(d + i, scratch + i, 3);
}
