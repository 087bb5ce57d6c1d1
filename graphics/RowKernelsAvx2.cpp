#include "graphics/RowKernelsSimd.h"

#if defined(PELMIRA_X86_KERNELS)

#include <algorithm>
#include <immintrin.h>

// The table blend in 16-bit lanes: (a x s + 127) / 255 == ((a x s + 128) x
// 257) >> 16 for every a and s, so each term is a multiply, an add and a
// high multiply, and gives the table's byte exactly.

#define KERNEL __attribute__((target("avx2")))

namespace {

KERNEL inline __m256i Load(const std::uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
KERNEL inline void Store(std::uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

KERNEL inline __m256i Term(__m256i x, __m256i a) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(128)),
                              _mm256_set1_epi16(257));
}

// 32 bytes of s over d, each at the opacity in the same byte of a. Even and
// odd bytes go to 16-bit lanes by masking and shifting, which leaves the
// shuffle unit to the spreading of the opacities.
KERNEL inline __m256i BlendBytes32(__m256i s, __m256i d, __m256i a) {
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const __m256i ae = _mm256_and_si256(a, low), ao = _mm256_srli_epi16(a, 8);
    const __m256i even = _mm256_add_epi16(Term(_mm256_and_si256(s, low), ae),
                                          Term(_mm256_and_si256(d, low), _mm256_sub_epi16(low, ae)));
    const __m256i odd = _mm256_add_epi16(Term(_mm256_srli_epi16(s, 8), ao),
                                         Term(_mm256_srli_epi16(d, 8), _mm256_sub_epi16(low, ao)));
    return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

// 32 bytes, one per pixel, widened to the 96 colour bytes of 32 packed
// pixels. Shuffles stay inside 128-bit lanes, so each output first gets the
// right halves of the input into its lanes.
struct Spread {
    __m256i M0, M1, M2;
};

KERNEL inline Spread SpreadToPixels(__m256i m) {
    const __m256i p0 = _mm256_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5,  //
                                        5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m256i p1 = _mm256_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15, //
                                        0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m256i p2 = _mm256_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, //
                                        10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    return {_mm256_shuffle_epi8(_mm256_permute4x64_epi64(m, 0x44), p0), _mm256_shuffle_epi8(m, p1),
            _mm256_shuffle_epi8(_mm256_permute4x64_epi64(m, 0xEE), p2)};
}

} // namespace

namespace simd {

KERNEL std::int32_t BlendBytesAvx2(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                                   std::int32_t count, std::int32_t opacity) {
    const __m256i a = _mm256_set1_epi16(static_cast<short>(opacity));
    const __m256i ia = _mm256_set1_epi16(static_cast<short>(255 - opacity));
    const __m256i z = _mm256_setzero_si256();
    std::int32_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i s = Load(src + i), d = Load(old + i);
        const __m256i lo = _mm256_add_epi16(Term(_mm256_unpacklo_epi8(s, z), a), Term(_mm256_unpacklo_epi8(d, z), ia));
        const __m256i hi = _mm256_add_epi16(Term(_mm256_unpackhi_epi8(s, z), a), Term(_mm256_unpackhi_epi8(d, z), ia));
        Store(dst + i, _mm256_packus_epi16(lo, hi));
    }
    return i;
}

KERNEL std::int32_t BlendBytesMMXAvx2(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                                      std::int32_t count, std::int32_t opacity) {
    const __m256i a = _mm256_set1_epi16(static_cast<short>(opacity));
    const __m256i ia = _mm256_set1_epi16(static_cast<short>(255 - opacity));
    const __m256i z = _mm256_setzero_si256();
    std::int32_t i = 0;
    // A byte unpacked into the high half of its lane is already x 256, so the
    // high multiply gives s x o / 256 at once.
    for (; i + 32 <= count; i += 32) {
        const __m256i s = Load(src + i), d = Load(old + i);
        const __m256i lo = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(z, s), a),
                                            _mm256_mulhi_epu16(_mm256_unpacklo_epi8(z, d), ia));
        const __m256i hi = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(z, s), a),
                                            _mm256_mulhi_epu16(_mm256_unpackhi_epi8(z, d), ia));
        Store(dst + i, _mm256_packus_epi16(lo, hi));
    }
    return i;
}

KERNEL std::int32_t AlphaBlendRow24Avx2(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n,
                                        std::int32_t opacity) {
    // Four pixels to a 128-bit lane: their 12 colour bytes first.
    const __m256i colours = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, //
                                             0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 7, 7, 7, 11, 11, 11, 15, 15, 15, -1, -1, -1, -1, //
                                            3, 3, 3, 7, 7, 7, 11, 11, 11, 15, 15, 15, -1, -1, -1, -1);
    // The 24 destination bytes of eight pixels spread to the lanes and back.
    const __m256i spread = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i gather = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const bool scaled = opacity >= 0;
    const __m256i o = _mm256_set1_epi16(static_cast<short>(scaled ? opacity : 0));
    const __m256i all = _mm256_set1_epi16(255);
    const __m256i z = _mm256_setzero_si256();
    std::int32_t i = 0;
    // Eight pixels a step, their 24 destination bytes read and written
    // exactly, so that no load waits on the store of the step before.
    for (; i + 8 <= n; i += 8) {
        const __m256i p = Load(src + 4 * i);
        // Wholly transparent pixels leave the destination as it is.
        if (_mm256_testz_si256(p, alphaBits)) continue;
        std::uint8_t* out = dst + 3 * i;
        const __m256i s = _mm256_shuffle_epi8(p, colours);
        __m256i r;
        if (!scaled && _mm256_testc_si256(p, alphaBits)) {
            r = s; // wholly opaque: the source's colours
        } else {
            const __m256i packed = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out))),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + 16)), 1);
            const __m256i d = _mm256_permutevar8x32_epi32(packed, spread);
            const __m256i a = _mm256_shuffle_epi8(p, alphas);
            __m256i alo = _mm256_unpacklo_epi8(a, z), ahi = _mm256_unpackhi_epi8(a, z);
            if (scaled) {
                alo = _mm256_srli_epi16(_mm256_mullo_epi16(alo, o), 8);
                ahi = _mm256_srli_epi16(_mm256_mullo_epi16(ahi, o), 8);
            }
            const __m256i lo = _mm256_add_epi16(Term(_mm256_unpacklo_epi8(s, z), alo),
                                                Term(_mm256_unpacklo_epi8(d, z), _mm256_sub_epi16(all, alo)));
            const __m256i hi = _mm256_add_epi16(Term(_mm256_unpackhi_epi8(s, z), ahi),
                                                Term(_mm256_unpackhi_epi8(d, z), _mm256_sub_epi16(all, ahi)));
            r = _mm256_packus_epi16(lo, hi);
        }
        r = _mm256_permutevar8x32_epi32(r, gather);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(r));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(r, 1));
    }
    return i;
}

KERNEL std::int32_t WipeRuleRow24Avx2(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                                      const std::uint8_t* rule, std::int32_t n, std::uint32_t threshold,
                                      bool reverse) {
    const RuleTest test = RuleTestFor(threshold, reverse);
    const __m256i l = _mm256_set1_epi8(static_cast<char>(test.Limit));
    std::int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i m;
        switch (test.Test) {
        case RuleTest::All: m = _mm256_set1_epi8(-1); break;
        case RuleTest::None: m = _mm256_setzero_si256(); break;
        case RuleTest::AtMost: {
            const __m256i r = Load(rule + i);
            m = _mm256_cmpeq_epi8(_mm256_min_epu8(r, l), r);
            break;
        }
        default: {
            const __m256i r = Load(rule + i);
            m = _mm256_cmpeq_epi8(_mm256_max_epu8(r, l), r);
            break;
        }
        }
        const Spread sp = SpreadToPixels(m);
        const __m256i masks[3] = {sp.M0, sp.M1, sp.M2};
        for (int k = 0; k < 3; ++k) {
            const std::int32_t at = 3 * i + 32 * k;
            Store(dst + at, _mm256_blendv_epi8(Load(old + at), Load(src + at), masks[k]));
        }
    }
    return i;
}

KERNEL std::int32_t WipeRuleSoftRow24Avx2(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                                          const std::uint8_t* rule, std::int32_t n, std::int32_t offset) {
    const std::int32_t off = std::clamp(offset, -255, 255);
    const __m256i up = _mm256_set1_epi8(static_cast<char>(off > 0 ? off : 0));
    const __m256i down = _mm256_set1_epi8(static_cast<char>(off < 0 ? -off : 0));
    std::int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i c = _mm256_subs_epu8(_mm256_adds_epu8(Load(rule + i), up), down);
        // Where the wipe has passed or not yet come, the pixels are copies.
        const bool none = _mm256_testz_si256(c, c), full = _mm256_testc_si256(c, _mm256_set1_epi8(-1));
        if (none || full) {
            const std::uint8_t* from = full ? src : old;
            for (int k = 0; k < 3; ++k) Store(dst + 3 * i + 32 * k, Load(from + 3 * i + 32 * k));
            continue;
        }
        const Spread sp = SpreadToPixels(c);
        const __m256i opacities[3] = {sp.M0, sp.M1, sp.M2};
        for (int k = 0; k < 3; ++k) {
            const std::int32_t at = 3 * i + 32 * k;
            Store(dst + at, BlendBytes32(Load(src + at), Load(old + at), opacities[k]));
        }
    }
    return i;
}

} // namespace simd

#endif
