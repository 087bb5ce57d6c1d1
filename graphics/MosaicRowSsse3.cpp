#include "graphics/RowKernelsSimd.h"

#if defined(PELMIRA_X86_KERNELS)

#include <immintrin.h>

#define KERNEL __attribute__((target("ssse3")))

namespace simd {

// Blocks of 2 to 4 pixels. Eight output bytes touch at most three block
// colours lying within 16 source bytes, so each is one shuffle of one load;
// the shuffles repeat every lcm(8, block bytes) bytes, at most nine of them.
KERNEL std::int32_t MosaicRow24Ssse3(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n,
                                     std::int32_t size) {
    if (size < 2 || size > 4) return 0;
    const std::int64_t first = size / 2 + 1, span = 3 * size;
    const std::int64_t start = 3 * first, rowBytes = 3 * static_cast<std::int64_t>(n);
    if (start + 24 > rowBytes) return 0;

    int period = 1;
    while ((8 * period) % span != 0) ++period;
    __m128i pattern[9];
    std::int64_t base[9];
    for (int k = 0; k < period; ++k) {
        base[k] = span * ((8 * k) / span);
        alignas(16) std::uint8_t p[16];
        for (int t = 0; t < 16; ++t) {
            const std::int64_t q = 8 * k + (t & 7);
            p[t] = static_cast<std::uint8_t>(span * (q / span) + q % 3 - base[k]);
        }
        pattern[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    }

    // The first block is the first source pixel.
    for (std::int64_t x = 0; x < first; ++x)
        for (int c = 0; c < 3; ++c) dst[3 * x + c] = src[c];

    // Chunk c reads its window at cycle + base[k], k = c mod period. The
    // chunks go from the row's end to its start: a window lies a few bytes
    // below its chunk's output, so walking down, no read falls on a store
    // still pending, even in units that share their page offset (where a
    // read at the low address bits of a pending store waits for it). The
    // row copies below the band run upward, so their last stores alias the
    // start of the next band's source row, which this reads last.
    const std::uint8_t* s = src + start;
    std::uint8_t* d = dst + start;
    // Whole 16-byte groups whose second window ends inside the row.
    const std::int64_t groups = (rowBytes - start - 8) / 16;
    std::int64_t c = 2 * groups - 1;
    int k = static_cast<int>(c % period);
    std::int64_t cycle = c / period * 8 * period;
    for (std::int64_t o = 16 * (groups - 1); o >= 0; o -= 16) {
        const __m128i hi = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + cycle + base[k])), pattern[k]);
        if (--k < 0) {
            k = period - 1;
            cycle -= 8 * period;
        }
        const __m128i lo = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + cycle + base[k])), pattern[k]);
        if (--k < 0) {
            k = period - 1;
            cycle -= 8 * period;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + o), _mm_unpacklo_epi64(lo, hi));
    }
    return static_cast<std::int32_t>((start + 16 * groups) / 3);
}

} // namespace simd

#endif
