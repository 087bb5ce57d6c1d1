#include "graphics/RowKernelsSimd.h"

#if defined(PELMIRA_X86_KERNELS)

#include <algorithm>
#include <cstring>
#include <immintrin.h>

// The table blend in 16-bit lanes: (a x s + 127) / 255 == ((a x s + 128) x
// 257) >> 16 for every a and s, so each term is a multiply, an add and a
// high multiply, and gives the table's byte exactly.

#define KERNEL __attribute__((target("ssse3")))

namespace {

KERNEL inline __m128i Term(__m128i x, __m128i a) {
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// s, d, a in 16-bit lanes (0..255).
KERNEL inline __m128i BlendLanes(__m128i s, __m128i d, __m128i a) {
    return _mm_add_epi16(Term(s, a), Term(d, _mm_sub_epi16(_mm_set1_epi16(255), a)));
}

// 16 bytes of s over d, each at the opacity in the same byte of a.
KERNEL inline __m128i BlendBytes16(__m128i s, __m128i d, __m128i a) {
    const __m128i z = _mm_setzero_si128();
    const __m128i lo = BlendLanes(_mm_unpacklo_epi8(s, z), _mm_unpacklo_epi8(d, z), _mm_unpacklo_epi8(a, z));
    const __m128i hi = BlendLanes(_mm_unpackhi_epi8(s, z), _mm_unpackhi_epi8(d, z), _mm_unpackhi_epi8(a, z));
    return _mm_packus_epi16(lo, hi);
}

KERNEL inline __m128i Load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
KERNEL inline void Store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Exactly 12 bytes, so that the last pixels of a row are never read past.
KERNEL inline __m128i Load12(const std::uint8_t* p) {
    std::int32_t tail;
    std::memcpy(&tail, p + 8, 4);
    return _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                        _mm_slli_si128(_mm_cvtsi32_si128(tail), 8));
}

KERNEL inline void Store12(std::uint8_t* p, __m128i v) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    const std::int32_t tail = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
    std::memcpy(p + 8, &tail, 4);
}

// One byte per pixel widened to the three colour bytes of 16 packed pixels.
struct Spread {
    __m128i M0, M1, M2;
};

KERNEL inline Spread SpreadToPixels(__m128i perPixel) {
    const __m128i e0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i e1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i e2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    return {_mm_shuffle_epi8(perPixel, e0), _mm_shuffle_epi8(perPixel, e1), _mm_shuffle_epi8(perPixel, e2)};
}

} // namespace

namespace simd {

KERNEL std::int32_t BlendBytesSsse3(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                                    std::int32_t count, std::int32_t opacity) {
    const __m128i a = _mm_set1_epi16(static_cast<short>(opacity));
    const __m128i z = _mm_setzero_si128();
    std::int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i s = Load(src + i), d = Load(old + i);
        const __m128i lo = BlendLanes(_mm_unpacklo_epi8(s, z), _mm_unpacklo_epi8(d, z), a);
        const __m128i hi = BlendLanes(_mm_unpackhi_epi8(s, z), _mm_unpackhi_epi8(d, z), a);
        Store(dst + i, _mm_packus_epi16(lo, hi));
    }
    return i;
}

KERNEL std::int32_t BlendBytesMMXSsse3(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                                       std::int32_t count, std::int32_t opacity) {
    const __m128i a = _mm_set1_epi16(static_cast<short>(opacity));
    const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - opacity));
    const __m128i z = _mm_setzero_si128();
    std::int32_t i = 0;
    // A byte unpacked into the high half of its lane is already x 256, so the
    // high multiply gives s x o / 256 at once.
    for (; i + 16 <= count; i += 16) {
        const __m128i s = Load(src + i), d = Load(old + i);
        const __m128i lo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(z, s), a),
                                         _mm_mulhi_epu16(_mm_unpacklo_epi8(z, d), ia));
        const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(z, s), a),
                                         _mm_mulhi_epu16(_mm_unpackhi_epi8(z, d), ia));
        Store(dst + i, _mm_packus_epi16(lo, hi));
    }
    return i;
}

KERNEL std::int32_t AlphaBlendRow24Ssse3(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n,
                                         std::int32_t opacity) {
    const __m128i colours = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m128i alphas = _mm_setr_epi8(3, 3, 3, 7, 7, 7, 11, 11, 11, 15, 15, 15, -1, -1, -1, -1);
    const __m128i z = _mm_setzero_si128();
    const bool scaled = opacity >= 0;
    const __m128i o = _mm_set1_epi16(static_cast<short>(scaled ? opacity : 0));
    std::int32_t i = 0;
    // Four pixels a step: 16 source bytes, 12 destination bytes.
    for (; i + 4 <= n; i += 4) {
        const __m128i p = Load(src + 4 * i);
        const __m128i s = _mm_shuffle_epi8(p, colours);
        const __m128i a = _mm_shuffle_epi8(p, alphas);
        const __m128i d = Load12(dst + 3 * i);
        __m128i alo = _mm_unpacklo_epi8(a, z), ahi = _mm_unpackhi_epi8(a, z);
        if (scaled) {
            alo = _mm_srli_epi16(_mm_mullo_epi16(alo, o), 8);
            ahi = _mm_srli_epi16(_mm_mullo_epi16(ahi, o), 8);
        }
        // Alpha 0 leaves the pixel as it is, which the blend gives too:
        // table[0][s] is 0 and table[255][d] is d.
        const __m128i lo = BlendLanes(_mm_unpacklo_epi8(s, z), _mm_unpacklo_epi8(d, z), alo);
        const __m128i hi = BlendLanes(_mm_unpackhi_epi8(s, z), _mm_unpackhi_epi8(d, z), ahi);
        Store12(dst + 3 * i, _mm_packus_epi16(lo, hi));
    }
    return i;
}

KERNEL std::int32_t WipeRuleRow24Ssse3(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                                       const std::uint8_t* rule, std::int32_t n, std::uint32_t threshold,
                                       bool reverse) {
    const RuleTest test = RuleTestFor(threshold, reverse);
    const __m128i l = _mm_set1_epi8(static_cast<char>(test.Limit));
    std::int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i m;
        switch (test.Test) {
        case RuleTest::All: m = _mm_set1_epi8(-1); break;
        case RuleTest::None: m = _mm_setzero_si128(); break;
        case RuleTest::AtMost: {
            const __m128i r = Load(rule + i);
            m = _mm_cmpeq_epi8(_mm_min_epu8(r, l), r);
            break;
        }
        default: {
            const __m128i r = Load(rule + i);
            m = _mm_cmpeq_epi8(_mm_max_epu8(r, l), r);
            break;
        }
        }
        const Spread sp = SpreadToPixels(m);
        const __m128i masks[3] = {sp.M0, sp.M1, sp.M2};
        for (int k = 0; k < 3; ++k) {
            const std::int32_t at = 3 * i + 16 * k;
            const __m128i s = Load(src + at), o = Load(old + at);
            Store(dst + at, _mm_or_si128(_mm_and_si128(masks[k], s), _mm_andnot_si128(masks[k], o)));
        }
    }
    return i;
}

KERNEL std::int32_t WipeRuleSoftRow24Ssse3(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                                           const std::uint8_t* rule, std::int32_t n, std::int32_t offset) {
    const std::int32_t off = std::clamp(offset, -255, 255);
    const __m128i up = _mm_set1_epi8(static_cast<char>(off > 0 ? off : 0));
    const __m128i down = _mm_set1_epi8(static_cast<char>(off < 0 ? -off : 0));
    std::int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        // r + offset clamped to 0..255, in saturating byte arithmetic.
        const __m128i c = _mm_subs_epu8(_mm_adds_epu8(Load(rule + i), up), down);
        // Where the wipe has passed or not yet come, the pixels are copies.
        const int zero = _mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_setzero_si128()));
        const int full = _mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_set1_epi8(-1)));
        if (zero == 0xFFFF || full == 0xFFFF) {
            const std::uint8_t* from = full == 0xFFFF ? src : old;
            for (int k = 0; k < 3; ++k) Store(dst + 3 * i + 16 * k, Load(from + 3 * i + 16 * k));
            continue;
        }
        const Spread sp = SpreadToPixels(c);
        const __m128i opacities[3] = {sp.M0, sp.M1, sp.M2};
        for (int k = 0; k < 3; ++k) {
            const std::int32_t at = 3 * i + 16 * k;
            Store(dst + at, BlendBytes16(Load(src + at), Load(old + at), opacities[k]));
        }
    }
    return i;
}

} // namespace simd

#endif
