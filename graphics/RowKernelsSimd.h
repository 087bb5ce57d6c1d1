#pragma once

// The vector forms of the fast row kernels (RowKernels.h), built for x86-64
// only and run only on a processor that has the instructions. Each handles
// the leading part of the row that fills whole vectors and returns how many
// bytes (BlendBytes) or pixels (the others) it did; the plain kernel does
// the rest.

#include "graphics/RowKernels.h"

#if defined(__x86_64__)
#define PELMIRA_X86_KERNELS 1

namespace simd {

// The hard rule wipe's threshold as a byte comparison the vector forms can
// make: every pixel, none, or those whose rule byte is at most or at least
// Limit.
struct RuleTest {
    enum Kind { All, None, AtMost, AtLeast } Test = None;
    std::uint8_t Limit = 0;
};

inline RuleTest RuleTestFor(std::uint32_t threshold, bool reverse) {
    if (!reverse) {
        if (threshold > 255) return {RuleTest::All, 0};
        if (threshold == 0) return {RuleTest::None, 0};
        return {RuleTest::AtMost, static_cast<std::uint8_t>(threshold - 1)};
    }
    if (threshold >= 255) return {RuleTest::None, 0};
    return {RuleTest::AtLeast, static_cast<std::uint8_t>(threshold + 1)};
}

std::int32_t BlendBytesSsse3(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                             std::int32_t count, std::int32_t opacity);
std::int32_t BlendBytesMMXSsse3(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                                std::int32_t count, std::int32_t opacity);
// opacity < 0: the plain alpha blend.
std::int32_t AlphaBlendRow24Ssse3(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n,
                                  std::int32_t opacity);
std::int32_t WipeRuleRow24Ssse3(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                                const std::uint8_t* rule, std::int32_t n, std::uint32_t threshold,
                                bool reverse);
std::int32_t WipeRuleSoftRow24Ssse3(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                                    const std::uint8_t* rule, std::int32_t n, std::int32_t offset);

std::int32_t BlendBytesAvx2(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                            std::int32_t count, std::int32_t opacity);
std::int32_t BlendBytesMMXAvx2(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                               std::int32_t count, std::int32_t opacity);
std::int32_t AlphaBlendRow24Avx2(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n,
                                 std::int32_t opacity);
std::int32_t WipeRuleRow24Avx2(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                               const std::uint8_t* rule, std::int32_t n, std::uint32_t threshold,
                               bool reverse);
std::int32_t WipeRuleSoftRow24Avx2(std::uint8_t* dst, const std::uint8_t* src, const std::uint8_t* old,
                                   const std::uint8_t* rule, std::int32_t n, std::int32_t offset);

// Blocks of 2 to 4 pixels only (0 for the others).
std::int32_t MosaicRow24Ssse3(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n, std::int32_t size);

} // namespace simd
#endif
