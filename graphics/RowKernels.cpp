/*
 * Copies, converts, halves, blends and wipes single rows of pixels held as bytes. The first half
 * holds plain loops that take their byte steps from the caller. The second half holds forms for
 * packed rows: each asks which instruction set is active, lets a vector function do as many whole
 * groups as fit, and gives the remainder to the plain loop, starting at the count the vector
 * function returned. The active set is one shared variable, filled with the best supported set on
 * first use and replaced only after a check that the processor has the new one.
 */
#include "graphics/RowKernels.h"

#include "graphics/RowKernelsSimd.h"

#include <algorithm>
#include <cstring>

void CopyRowBytes(std::uint8_t* dst, const std::uint8_t* src, std::int32_t count) {
    if (count <= 0) return;
    // Rows of different units often lie at the same offset in their 4 KiB
    // pages. When the destination is a little ahead of the source in that
    // offset, a forward copy's loads meet its own recent stores at the same
    // low address bits and wait for them; copied from the end, the loads
    // stay behind the stores. Further ahead, the stores have mostly landed
    // by the time the loads reach their offset, and the library copy is
    // faster.
    const std::uintptr_t ahead =
        (reinterpret_cast<std::uintptr_t>(dst) - reinterpret_cast<std::uintptr_t>(src)) & 4095;
    // The unsigned difference wraps, so a destination slightly behind the source counts as far
    // ahead: 64 bytes ahead gives 64 and takes the backward copy, 64 bytes behind gives 4032 and
    // takes memcpy.
    if (count < 256 || ahead == 0 || ahead >= 256) {
        std::memcpy(dst, src, static_cast<std::size_t>(count));
        return;
    }
    std::int32_t left = count;
    // Works down from the end in blocks of 32, so what is left over lies at the front of the row.
    // With 300 bytes, nine blocks cover bytes 299 down to 12, and the last memcpy copies bytes 0
    // to 11.
    for (; left >= 32; left -= 32) {
        std::uint8_t chunk[32];
        std::memcpy(chunk, src + left - 32, 32);
        std::memcpy(dst + left - 32, chunk, 32);
    }
    if (left > 0) std::memcpy(dst, src, static_cast<std::size_t>(left));
}

void CopyPixelsConvert(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n,
                       std::int32_t dstBytesPerPixel, std::int32_t srcBytesPerPixel) {
    if (n <= 0) return;
    // With equal sizes the pixels form one contiguous block, and a fourth byte travels with it.
    // Other combinations go through the loop, which leaves anything past the third destination
    // byte alone.
    if (dstBytesPerPixel == srcBytesPerPixel && (dstBytesPerPixel == 3 || dstBytesPerPixel == 4)) {
        std::memcpy(dst, src, static_cast<std::size_t>(n) * static_cast<std::size_t>(dstBytesPerPixel));
        return;
    }
    for (std::int32_t i = 0; i < n; ++i, dst += dstBytesPerPixel, src += srcBytesPerPixel) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

// The two weights always add up to 255, so with the table's rounding the sum stays within a byte
// and the cast cuts nothing. For alpha 128, source 200 and destination 100 the terms are 100 and
// 50, giving 150.
void AlphaBlendRow(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n, std::int32_t dstExtra,
                   BlendTableRef table) {
    const std::int32_t step = 3 + dstExtra;
    for (std::int32_t i = 0; i < n; ++i, dst += step, src += 4) {
        const unsigned a = src[3];
        // Row 0 of the table is all zeros and row 255 returns its index, so blending here would
        // write back the same bytes; skipping only saves the work.
        if (a == 0) continue;
        const std::uint8_t* ta = table[a];
        const std::uint8_t* tb = table[255 - a];
        dst[0] = static_cast<std::uint8_t>(ta[src[0]] + tb[dst[0]]);
        dst[1] = static_cast<std::uint8_t>(ta[src[1]] + tb[dst[1]]);
        dst[2] = static_cast<std::uint8_t>(ta[src[2]] + tb[dst[2]]);
    }
}

void AlphaBlendRowOpacity(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n,
                          std::int32_t dstExtra, BlendTableRef table, std::int32_t opacity) {
    const std::int32_t step = 3 + dstExtra;
    const unsigned o = static_cast<unsigned>(std::clamp(opacity, 0, 255));
    for (std::int32_t i = 0; i < n; ++i, dst += step, src += 4) {
        // Dividing by 256 instead of 255 means full opacity does not reproduce AlphaBlendRow:
        // alpha 255 at opacity 255 becomes 254, and alpha 1 becomes 0 and is skipped.
        const unsigned a = (src[3] * o) >> 8;
        if (a == 0) continue;
        const std::uint8_t* ta = table[a];
        const std::uint8_t* tb = table[255 - a];
        dst[0] = static_cast<std::uint8_t>(ta[src[0]] + tb[dst[0]]);
        dst[1] = static_cast<std::uint8_t>(ta[src[1]] + tb[dst[1]]);
        dst[2] = static_cast<std::uint8_t>(ta[src[2]] + tb[dst[2]]);
    }
}

void HalveRow(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n, std::int32_t dstStep,
              std::int32_t srcStep) {
    if (dstStep == 3 && srcStep == 3 && n > 0) {
        // Packed pixels are colour bytes only: eight at a time in a word,
        // each shifted by one with the bit from its neighbour masked off.
        const std::int64_t bytes = 3 * static_cast<std::int64_t>(n);
        std::int64_t i = 0;
        // Stops while a full word still fits, so nothing beyond the row is touched. Five pixels
        // are 15 bytes: one word, then seven single bytes.
        for (; i + 8 <= bytes; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, src + i, 8);
            // Without the mask, the lowest bit of one byte would land in the top bit of the next
            // lower one: 0x10 below an odd byte would become 0x88 instead of 0x08.
            w = (w >> 1) & 0x7F7F7F7F7F7F7F7Fu;
            std::memcpy(dst + i, &w, 8);
        }
        for (; i < bytes; ++i) dst[i] = static_cast<std::uint8_t>(src[i] >> 1);
        return;
    }
    // Reached when either side has a step other than 3; bytes between the colour triples are
    // neither read nor written.
    for (std::int32_t i = 0; i < n; ++i, dst += dstStep, src += srcStep) {
        dst[0] = static_cast<std::uint8_t>(src[0] >> 1);
        dst[1] = static_cast<std::uint8_t>(src[1] >> 1);
        dst[2] = static_cast<std::uint8_t>(src[2] >> 1);
    }
}

// The caller picks both table rows, and they must belong to weights adding up to 255, or the sum
// can wrap in the cast. Each byte is read before its own position is written, so old may be the
// same row as dst with the same step.
void BlendRowTable(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* src,
                   std::uint8_t* dst, const std::uint8_t* old, std::int32_t srcStep,
                   std::int32_t dstStep, std::int32_t oldStep, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i, src += srcStep, dst += dstStep, old += oldStep) {
        dst[0] = static_cast<std::uint8_t>(a[src[0]] + b[old[0]]);
        dst[1] = static_cast<std::uint8_t>(a[src[1]] + b[old[1]]);
        dst[2] = static_cast<std::uint8_t>(a[src[2]] + b[old[2]]);
    }
}

// Each product loses its fraction separately, which darkens slightly: white over white at opacity
// 128 gives 127 + 126 = 253. The sum cannot exceed a byte.
void BlendRowMMX(const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* old,
                 std::int32_t srcStep, std::int32_t dstStep, std::int32_t oldStep,
                 std::int32_t opacity, std::int32_t n) {
    const unsigned o = static_cast<unsigned>(std::clamp(opacity, 0, 255));
    const unsigned io = 255 - o;
    for (std::int32_t i = 0; i < n; ++i, src += srcStep, dst += dstStep, old += oldStep) {
        for (int c = 0; c < 3; ++c)
            dst[c] = static_cast<std::uint8_t>(((src[c] * o) >> 8) + ((old[c] * io) >> 8));
    }
}

void WipeRuleRow(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                 const std::uint8_t* rule, std::int32_t n, std::int32_t dstStep, std::int32_t srcStep,
                 std::int32_t oldStep, std::uint32_t threshold, bool reverse) {
    for (std::int32_t i = 0; i < n; ++i, dst += dstStep, src += srcStep, old += oldStep) {
        const std::uint32_t r = rule[i];
        // A rule byte equal to the threshold selects old in both directions. Forward, threshold 0
        // takes nothing from src and anything above 255 takes all of it; in reverse, 255 or more
        // takes nothing.
        const std::uint8_t* from = (reverse ? r > threshold : r < threshold) ? src : old;
        dst[0] = from[0];
        dst[1] = from[1];
        dst[2] = from[2];
    }
}

void WipeRuleSoftRow(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                     const std::uint8_t* rule, std::int32_t n, std::int32_t dstStep,
                     std::int32_t srcStep, std::int32_t oldStep, std::int32_t offset,
                     BlendTableRef table) {
    // Clamped first, so that a huge offset cannot overflow the sum.
    const std::int32_t off = std::clamp(offset, -256, 256);
    for (std::int32_t i = 0; i < n; ++i, dst += dstStep, src += srcStep, old += oldStep) {
        // The sum becomes the opacity of src: rule byte 100 with offset 60 blends at 160, with
        // offset -100 it shows old alone. An offset of 256 either way already saturates each rule
        // byte, so the earlier clamp changes no result.
        const std::int32_t c = std::clamp(rule[i] + off, 0, 255);
        const std::uint8_t* ta = table[c];
        const std::uint8_t* tb = table[255 - c];
        dst[0] = static_cast<std::uint8_t>(ta[src[0]] + tb[old[0]]);
        dst[1] = static_cast<std::uint8_t>(ta[src[1]] + tb[old[1]]);
        dst[2] = static_cast<std::uint8_t>(ta[src[2]] + tb[old[2]]);
    }
}

// --- The fast forms and their choice ---

namespace {

// Asks the running processor, not the build machine. In builds without the x86 kernels only Plain
// is reported, which keeps the dispatchers on the plain loops.
bool CpuHas(RowKernelSet set) {
    switch (set) {
    case RowKernelSet::Plain: return true;
#if defined(PELMIRA_X86_KERNELS)
    case RowKernelSet::Ssse3: return __builtin_cpu_supports("ssse3");
    case RowKernelSet::Avx2: return __builtin_cpu_supports("avx2");
#else
    case RowKernelSet::Ssse3:
    case RowKernelSet::Avx2: return false;
#endif
    }
    return false;
}

RowKernelSet Best() {
    // Ordered from widest to narrowest, as the first supported set wins.
    for (RowKernelSet set : {RowKernelSet::Avx2, RowKernelSet::Ssse3})
        if (CpuHas(set)) return set;
    return RowKernelSet::Plain;
}

// Initialised once, on the first call. The reference lets SelectRowKernelSet overwrite the value;
// that is an ordinary write, so it should not happen while another thread runs kernels.
RowKernelSet& Active() {
    static RowKernelSet active = Best();
    return active;
}

// The byte-wise forms of the table blends, for the tails the vectors leave.
void BlendBytesPlain(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                     std::int32_t count, const std::uint8_t* a, const std::uint8_t* b) {
    for (std::int32_t i = 0; i < count; ++i) dst[i] = static_cast<std::uint8_t>(a[src[i]] + b[old[i]]);
}

// Expects o already clamped to 0..255, since 255 - o is unsigned and would wrap for anything
// larger.
void BlendBytesMMXPlain(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                        std::int32_t count, unsigned o) {
    for (std::int32_t i = 0; i < count; ++i)
        dst[i] = static_cast<std::uint8_t>(((src[i] * o) >> 8) + ((old[i] * (255 - o)) >> 8));
}

} // namespace

RowKernelSet BestRowKernelSet() { return Best(); }
bool RowKernelSetSupported(RowKernelSet set) { return CpuHas(set); }
RowKernelSet ActiveRowKernelSet() { return Active(); }

bool SelectRowKernelSet(RowKernelSet set) {
    // The dispatchers do not test the processor again, so storing an unsupported set would make
    // them run instructions it lacks.
    if (!CpuHas(set)) return false;
    Active() = set;
    return true;
}

// One opacity serves all channels, so the count is in bytes and need not end on a pixel. With 100
// bytes, AVX2 does 96 and the plain loop 4. The vector functions get no table and compute its
// formula themselves, so a table with other contents would make the tail differ from the rest.
void BlendBytes(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                std::int32_t count, std::int32_t opacity, BlendTableRef table) {
    if (count <= 0) return;
    const std::int32_t o = std::clamp(opacity, 0, 255);
    std::int32_t done = 0;
#if defined(PELMIRA_X86_KERNELS)
    if (Active() == RowKernelSet::Avx2) done = simd::BlendBytesAvx2(dst, src, old, count, o);
    else if (Active() == RowKernelSet::Ssse3) done = simd::BlendBytesSsse3(dst, src, old, count, o);
#endif
    BlendBytesPlain(dst + done, src + done, old + done, count - done, table[o], table[255 - o]);
}

void BlendBytesMMX(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                   std::int32_t count, std::int32_t opacity) {
    if (count <= 0) return;
    const std::int32_t o = std::clamp(opacity, 0, 255);
    std::int32_t done = 0;
#if defined(PELMIRA_X86_KERNELS)
    if (Active() == RowKernelSet::Avx2) done = simd::BlendBytesMMXAvx2(dst, src, old, count, o);
    else if (Active() == RowKernelSet::Ssse3) done = simd::BlendBytesMMXSsse3(dst, src, old, count, o);
#endif
    // When no vector function ran, done is 0 and this covers the whole row.
    BlendBytesMMXPlain(dst + done, src + done, old + done, count - done, static_cast<unsigned>(o));
}

void AlphaBlendRow24(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n, BlendTableRef table) {
    if (n <= 0) return;
    std::int32_t done = 0;
#if defined(PELMIRA_X86_KERNELS)
    // The -1 means no opacity scaling. Passing 255 instead would go through the division by 256
    // and turn alpha 255 into 254.
    if (Active() == RowKernelSet::Avx2) done = simd::AlphaBlendRow24Avx2(dst, src, n, -1);
    else if (Active() == RowKernelSet::Ssse3) done = simd::AlphaBlendRow24Ssse3(dst, src, n, -1);
#endif
    AlphaBlendRow(dst + done * 3, src + done * 4, n - done, 0, table);
}

void AlphaBlendRowOpacity24(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n,
                            BlendTableRef table, std::int32_t opacity) {
    if (n <= 0) return;
    // The clamp must come before the dispatch: a negative opacity would reach the vector function
    // as its mark for no scaling and draw the row at full alpha instead of not at all.
    const std::int32_t o = std::clamp(opacity, 0, 255);
    std::int32_t done = 0;
#if defined(PELMIRA_X86_KERNELS)
    if (Active() == RowKernelSet::Avx2) done = simd::AlphaBlendRow24Avx2(dst, src, n, o);
    else if (Active() == RowKernelSet::Ssse3) done = simd::AlphaBlendRow24Ssse3(dst, src, n, o);
#endif
    AlphaBlendRowOpacity(dst + done * 3, src + done * 4, n - done, 0, table, o);
}

void WipeRuleRow24(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                   const std::uint8_t* rule, std::int32_t n, std::uint32_t threshold, bool reverse) {
    if (n <= 0) return;
    std::int32_t done = 0;
#if defined(PELMIRA_X86_KERNELS)
    if (Active() == RowKernelSet::Avx2) done = simd::WipeRuleRow24Avx2(dst, src, old, rule, n, threshold, reverse);
    else if (Active() == RowKernelSet::Ssse3) done = simd::WipeRuleRow24Ssse3(dst, src, old, rule, n, threshold, reverse);
#endif
    // done counts pixels, so the colour rows advance three bytes for each while rule advances one.
    // After 96 of 100 pixels the tail starts at colour byte 288 and rule byte 96.
    const std::int32_t at = done * 3;
    WipeRuleRow(dst + at, src + at, old + at, rule + done, n - done, 3, 3, 3, threshold, reverse);
}

void WipeRuleSoftRow24(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                       const std::uint8_t* rule, std::int32_t n, std::int32_t offset,
                       BlendTableRef table) {
    if (n <= 0) return;
    std::int32_t done = 0;
#if defined(PELMIRA_X86_KERNELS)
    // The offset goes in unclamped. The AVX2 form limits it to 255 either way and the plain loop
    // to 256, which give the same opacities once the sum is held to a byte, so no seam shows where
    // the tail begins.
    if (Active() == RowKernelSet::Avx2) done = simd::WipeRuleSoftRow24Avx2(dst, src, old, rule, n, offset);
    else if (Active() == RowKernelSet::Ssse3) done = simd::WipeRuleSoftRow24Ssse3(dst, src, old, rule, n, offset);
#endif
    const std::int32_t at = done * 3;
    WipeRuleSoftRow(dst + at, src + at, old + at, rule + done, n - done, 3, 3, 3, offset, table);
}
