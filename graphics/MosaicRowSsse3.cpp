#include "graphics/RowKernelsSimd.h"

#if defined(PELMIRA_X86_KERNELS)

#include <immintrin.h>

#define KERNEL __attribute__((target("ssse3")))

namespace {

// The shuffled windows of a row's chunks, one after the other.
struct Windows {
    const std::uint8_t* Src;
    const __m128i* Pattern;
    const std::int64_t* Base;
    int Period;
    int K = 0;
    std::int64_t Cycle = 0;

    KERNEL __m128i Next() {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + Cycle + Base[K]));
        const __m128i r = _mm_shuffle_epi8(w, Pattern[K]);
        if (++K == Period) {
            K = 0;
            Cycle += 8 * Period;
        }
        return r;
    }
};

} // namespace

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

    // Chunk k of the current cycle reads its window at cycle + base[k]. The
    // windows of the next 16 bytes are read before the current 16 are
    // stored: they lie a few bytes behind the stores, and in units that
    // share their page offset a read right behind a pending store at the
    // same low address bits would wait for it.
    const std::uint8_t* s = src + start;
    std::uint8_t* d = dst + start;
    Windows w{s, pattern, base, period};
    __m128i lo = w.Next(), hi = w.Next();
    std::int64_t o = 0;
    for (;; o += 16) {
        const __m128i r = _mm_unpacklo_epi64(lo, hi);
        // A chunk's window starts at or before its first output byte.
        const bool more = start + o + 16 + 24 <= rowBytes;
        if (more) {
            lo = w.Next();
            hi = w.Next();
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + o), r);
        if (!more) break;
    }
    return static_cast<std::int32_t>((start + o + 16) / 3);
}

} // namespace simd

#endif
