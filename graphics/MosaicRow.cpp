#include "graphics/RowKernels.h"

#include "graphics/RowKernelsSimd.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

void MosaicRow24Plain(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n, std::int32_t size) {
    static_assert(std::endian::native == std::endian::little);
    std::uint8_t* const rowEnd = dst + 3 * static_cast<std::ptrdiff_t>(n);
    // The colours of up to 64 blocks are read before any of them is laid
    // down: source and destination rows often share their offset in the
    // page, and a read right behind a write at the same low address bits
    // would wait for the write to land.
    std::uint64_t colours[64];
    for (std::int64_t bx = 0, bw = size / 2 + 1; bx < n;) {
        int count = 0;
        for (std::int64_t x = bx, w = bw; count < 64 && x < n; x += w, w = size) {
            const std::uint8_t* colour = src + x * 3;
            colours[count++] = colour[0] | static_cast<std::uint64_t>(colour[1]) << 8 |
                               static_cast<std::uint64_t>(colour[2]) << 16;
        }
        for (int k = 0; k < count; ++k, bx += bw, bw = size) {
            // Eight copies of the colour as three 8-byte words (in the
            // machine's little-endian order), laid down 24 bytes at a time.
            const std::uint64_t c = colours[k];
            const std::uint64_t q0 = c | c << 24 | c << 48;
            const std::uint64_t q1 = c >> 16 | c << 8 | c << 32 | c << 56;
            const std::uint64_t q2 = c >> 8 | c << 16 | c << 40;
            std::uint8_t* p = dst + bx * 3;
            std::uint8_t* const stop = dst + std::min<std::int64_t>(bx + bw, n) * 3;
            for (; stop - p >= 24; p += 24) {
                std::memcpy(p, &q0, 8);
                std::memcpy(p + 8, &q1, 8);
                std::memcpy(p + 16, &q2, 8);
            }
            // Below eight pixels, two at a time in one word whose two spare
            // bytes (five past a last odd pixel) land on the blocks to the
            // right, which are laid down after this one; only the row's
            // last bytes must be exact.
            for (; p < stop && rowEnd - p >= 8; p += 6) std::memcpy(p, &q0, 8);
            for (; p < stop; p += 3) std::memcpy(p, &c, 3);
        }
    }
}

} // namespace

void MosaicRow24(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n, std::int32_t size) {
    if (n <= 0 || size < 2) return;
    std::int32_t done = 0;
#if defined(PELMIRA_X86_KERNELS)
    // The AVX2 level runs the SSSE3 form: a block's few bytes fill no wider
    // vector better.
    if (ActiveRowKernelSet() != RowKernelSet::Plain) done = simd::MosaicRow24Ssse3(dst, src, n, size);
#endif
    if (done == 0) {
        MosaicRow24Plain(dst, src, n, size);
        return;
    }
    const std::int32_t first = size / 2 + 1;
    for (std::int32_t x = done; x < n; ++x) {
        const std::int32_t bx = x < first ? 0 : first + (x - first) / size * size;
        std::memcpy(dst + 3 * x, src + 3 * bx, 3);
    }
}
