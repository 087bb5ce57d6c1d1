/*
 * Checks the row kernels that copy, halve, blend, wipe and pixelate rows of pixels. The plain
 * kernels are compared with formulas written out here, and the fast forms are then compared with
 * the plain kernels or the blend table under each kernel set the processor supports. Input rows
 * come from a repeatable generator or list every byte pair in turn. The active kernel set is
 * shared state, so a test that switches it has to put it back.
 */
#include "graphics/RowKernels.h"

#include "graphics/DibBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace {

// The kernels' formulas written out, not looked up.
int TableBlend(int a, int s, int d) { return (a * s + 127) / 255 + ((255 - a) * d + 127) / 255; }
// Both products are cut off after division by 256, so full opacity doesn't reproduce the source: o
// = 255 and s = 255 give 254.
int MmxBlend(int o, int s, int d) { return s * o / 256 + d * (255 - o) / 256; }

// Rows are allocated at exactly their size, so that the address sanitizer
// catches a kernel reading or writing one byte past the row.
std::vector<std::uint8_t> Bytes(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> v(n);
    unsigned x = seed * 2654435761u + 12345u;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
    }
    return v;
}

class RowKernelTest : public ::testing::Test {
protected:
    // One box serves the whole suite, since the tests only read its blend table. Table() may be
    // used only between this set-up and the tear-down.
    static void SetUpTestSuite() { Box = new TDIBBox; }
    static void TearDownTestSuite() {
        delete Box;
        Box = nullptr;
    }
    static BlendTableRef Table() { return Box->BlendTable; }
    static TDIBBox* Box;
};

TDIBBox* RowKernelTest::Box = nullptr;

// Row copies take another path when the destination sits a little ahead of
// the source within a 4 KiB page; every such offset, and the lengths around
// the point where that path starts, copy exactly and touch nothing else.
TEST_F(RowKernelTest, RowCopiesAreExactAtEveryPageOffset) {
    const auto src = Bytes(4096 + 3000, 30);
    // One page of margin lies in front of the target area and more than a page behind it, so a
    // stray write lands in bytes that are checked.
    std::vector<std::uint8_t> dst(3 * 4096 + 3000);
    // Steps of 5 go from 0 to exactly 4095, the largest distance within a page.
    for (int ahead = 0; ahead < 4096; ahead += 5)
        for (int count : {1, 31, 255, 256, 257, 300, 2400, 2999}) {
            // The destination's offset from the source's, in the page.
            const auto s = reinterpret_cast<std::uintptr_t>(src.data());
            const auto d0 = reinterpret_cast<std::uintptr_t>(dst.data()) + 4096;
            // Chooses the start so that its address is the source's plus ahead, modulo 4096. The
            // subtraction may wrap, which does no harm because 4096 divides the range of the type.
            const std::size_t at = ((s + static_cast<std::uintptr_t>(ahead)) - d0) & 4095;
            std::fill(dst.begin(), dst.end(), std::uint8_t{0xA5});
            std::uint8_t* d = dst.data() + 4096 + at;
            CopyRowBytes(d, src.data(), count);
            const std::size_t begin = 4096 + at, end = begin + static_cast<std::size_t>(count);
            bool exact = true;
            // Walks the whole buffer, not just the row, and stops at the first wrong byte so that
            // a bad copy is reported once.
            for (std::size_t i = 0; i < dst.size() && exact; ++i)
                exact = dst[i] == (i >= begin && i < end ? src[i - begin] : 0xA5);
            ASSERT_TRUE(exact) << "ahead " << ahead << ", " << count << " bytes";
        }
}

struct Steps {
    // Distances in bytes from one pixel to the next, not pixel sizes: the case 6, 8, 6 writes
    // three colour bytes and has to leave the other three of each step alone.
    int Dst, Src, Old;
};
const Steps StepCases[] = {{3, 3, 3}, {4, 3, 3}, {3, 4, 4}, {4, 4, 3}, {6, 8, 6}};

TEST_F(RowKernelTest, CopyKernelsCopyColourBytesAndKeepAlpha) {
    for (int n : {1, 2, 5}) {
        auto src = Bytes(n * 4, 1);
        auto dst = Bytes(n * 4, 2);
        auto before = dst;
        // One byte short of the row, so the last byte shows whether the copy stops at its count.
        CopyRowBytes(dst.data(), src.data(), n * 4 - 1);
        for (int i = 0; i < n * 4; ++i) EXPECT_EQ(dst[i], i < n * 4 - 1 ? src[i] : before[i]);

        struct Case {
            int DstBpp, SrcBpp;
        } cases[] = {{3, 3}, {3, 4}, {4, 3}, {4, 4}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << n << " pixels, " << c.DstBpp << " from " << c.SrcBpp);
            auto s = Bytes(n * c.SrcBpp, 3);
            auto d = Bytes(n * c.DstBpp, 4);
            auto keep = d;
            CopyPixelsConvert(d.data(), s.data(), n, c.DstBpp, c.SrcBpp);
            for (int p = 0; p < n; ++p)
                for (int b = 0; b < c.DstBpp; ++b) {
                    // Alpha moves only when both sides have four bytes; a four-byte target fed
                    // from three keeps the alpha it had.
                    const bool copied = b < 3 || (c.DstBpp == 4 && c.SrcBpp == 4);
                    EXPECT_EQ(d[p * c.DstBpp + b], copied ? s[p * c.SrcBpp + b] : keep[p * c.DstBpp + b]);
                }
        }
    }
}

TEST_F(RowKernelTest, AlphaKernelsBlendBySourceAlpha) {
    for (int extra : {0, 1})
        for (int opacity : {-1, 0, 1, 100, 255, 256}) {
            SCOPED_TRACE(testing::Message() << "extra " << extra << " opacity " << opacity);
            const int n = 37, step = 3 + extra;
            auto src = Bytes(n * 4, 5);
            // Fixes the alphas of the first three pixels at 0, 255 and 1, so the ends of the range
            // occur whatever the generator gives.
            src[3] = 0;
            src[7] = 255;
            src[11] = 1;
            auto dst = Bytes(n * step, 6);
            auto before = dst;
            if (opacity < 0) AlphaBlendRow(dst.data(), src.data(), n, extra, Table());
            else AlphaBlendRowOpacity(dst.data(), src.data(), n, extra, Table(), opacity);
            const int o = std::clamp(opacity, 0, 255);
            for (int p = 0; p < n; ++p) {
                // Scaling divides by 256, so alpha 255 at opacity 255 comes out as 254 and alpha 1
                // always becomes 0.
                const int a = opacity < 0 ? src[p * 4 + 3] : src[p * 4 + 3] * o / 256;
                for (int c = 0; c < step; ++c) {
                    const int d0 = before[p * step + c];
                    // With a = 0 the target must come through unchanged, as must the fourth byte
                    // of a target with an extra byte per pixel.
                    const int want = c < 3 && a != 0 ? TableBlend(a, src[p * 4 + c], d0) : d0;
                    ASSERT_EQ(dst[p * step + c], want) << p << "." << c;
                }
            }
        }
}

TEST_F(RowKernelTest, HalveAndConstantBlendsFollowTheirFormulas) {
    for (const Steps& st : StepCases)
        for (int o : {0, 1, 128, 254, 255}) {
            SCOPED_TRACE(testing::Message() << "steps " << st.Dst << "/" << st.Src << "/" << st.Old << " o " << o);
            const int n = 11;
            auto src = Bytes(n * st.Src, 7), old = Bytes(n * st.Old, 8);
            // All three outputs start from the same bytes, so one copy serves to check the bytes
            // each kernel must leave alone.
            auto d1 = Bytes(n * st.Dst, 9), d2 = d1, d3 = d1, before = d1;
            HalveRow(d1.data(), src.data(), n, st.Dst, st.Src);
            // The table kernel gets two rows of the table, one for the source's share and one for
            // the remainder of 255. Its argument order differs from HalveRow: source first, then
            // target.
            BlendRowTable(Table()[o], Table()[255 - o], src.data(), d2.data(), old.data(), st.Src, st.Dst, st.Old, n);
            BlendRowMMX(src.data(), d3.data(), old.data(), st.Src, st.Dst, st.Old, o, n);
            for (int p = 0; p < n; ++p)
                for (int c = 0; c < st.Dst; ++c) {
                    const int at = p * st.Dst + c;
                    if (c >= 3) {
                        EXPECT_EQ(d1[at], before[at]);
                        EXPECT_EQ(d2[at], before[at]);
                        EXPECT_EQ(d3[at], before[at]);
                        continue;
                    }
                    const int s = src[p * st.Src + c], od = old[p * st.Old + c];
                    EXPECT_EQ(d1[at], s >> 1);
                    EXPECT_EQ(d2[at], TableBlend(o, s, od));
                    EXPECT_EQ(d3[at], MmxBlend(o, s, od));
                }
        }
}

TEST_F(RowKernelTest, RuleKernelsFollowTheirFormulas) {
    for (const Steps& st : StepCases) {
        const int n = 13;
        auto src = Bytes(n * st.Src, 10), old = Bytes(n * st.Old, 11), rule = Bytes(n, 12);
        // Makes sure the lowest and highest rule bytes are present, where the comparisons with 0,
        // 255 and 256 change their outcome.
        rule[0] = 0;
        rule[1] = 255;
        for (std::uint32_t t : {0u, 1u, 128u, 255u, 256u, 0xFFFFFFFFu})
            for (bool reverse : {false, true}) {
                auto d = Bytes(n * st.Dst, 13), before = d;
                WipeRuleRow(d.data(), src.data(), old.data(), rule.data(), n, st.Dst, st.Src, st.Old, t, reverse);
                for (int p = 0; p < n; ++p) {
                    // Both comparisons are strict, so a rule byte equal to the threshold takes the
                    // old row in either direction. At 0xFFFFFFFF every byte is below the
                    // threshold: forward takes all from the source, reverse nothing.
                    const bool fromSrc = reverse ? rule[p] > t : rule[p] < t;
                    for (int c = 0; c < st.Dst; ++c)
                        ASSERT_EQ(d[p * st.Dst + c], c >= 3   ? before[p * st.Dst + c]
                                                     : fromSrc ? src[p * st.Src + c]
                                                               : old[p * st.Old + c]);
                }
            }
        for (int offset : {INT_MIN, -256, -255, -7, 0, 9, 255, 256, INT_MAX}) {
            auto d = Bytes(n * st.Dst, 14), before = d;
            WipeRuleSoftRow(d.data(), src.data(), old.data(), rule.data(), n, st.Dst, st.Src, st.Old, offset, Table());
            for (int p = 0; p < n; ++p) {
                // The sum is formed in 64 bits because a rule byte plus INT_MAX overflows an int.
                // Rule byte 100 with offset -7 gives alpha 93; an offset of -256 gives 0 for every
                // byte and 255 gives 255.
                const int a = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{rule[p]} + offset, 0, 255));
                for (int c = 0; c < st.Dst; ++c)
                    ASSERT_EQ(d[p * st.Dst + c], c >= 3 ? before[p * st.Dst + c]
                                                        : TableBlend(a, src[p * st.Src + c], old[p * st.Old + c]));
            }
        }
    }
}

// --- The fast forms against the plain kernels ---

// Runs a check once for every kernel set this processor has, and restores
// the set that was active.
template <typename F>
void ForEachKernelSet(F check) {
    const RowKernelSet active = ActiveRowKernelSet();
    for (RowKernelSet set : {RowKernelSet::Plain, RowKernelSet::Ssse3, RowKernelSet::Avx2}) {
        // A set that the processor lacks is refused and passed over, so the check runs only with
        // kernels it can execute.
        if (!SelectRowKernelSet(set)) continue;
        SCOPED_TRACE(testing::Message() << "kernel set " << static_cast<int>(set));
        // A fatal assertion inside the check returns from the check alone, so the loop goes on and
        // the line that restores the active set is still reached.
        check();
    }
    SelectRowKernelSet(active);
}

TEST_F(RowKernelTest, TheBestSetIsSelectedAndSupported) {
    EXPECT_TRUE(RowKernelSetSupported(RowKernelSet::Plain));
    EXPECT_TRUE(RowKernelSetSupported(BestRowKernelSet()));
    // Holds only while every other test restores the set it found, whatever order the tests run
    // in.
    EXPECT_EQ(ActiveRowKernelSet(), BestRowKernelSet());
#if defined(__x86_64__)
    EXPECT_NE(BestRowKernelSet(), RowKernelSet::Plain);
#endif
}

// Every opacity, source byte and destination byte of the constant blend:
// 256 rows of all 65,536 pairs.
TEST_F(RowKernelTest, FastConstantBlendsEqualTheTableAndMmxKernelsEverywhere) {
    std::vector<std::uint8_t> src(65536), old(65536), fast(65536), fastMmx(65536);
    for (int i = 0; i < 65536; ++i) {
        // The high byte of the index is the source and the low byte the old value, so 65,536
        // entries hold each pair once.
        src[i] = static_cast<std::uint8_t>(i >> 8);
        old[i] = static_cast<std::uint8_t>(i);
    }
    ForEachKernelSet([&] {
        for (int o = 0; o < 256; ++o) {
            BlendBytes(fast.data(), src.data(), old.data(), 65536, o, Table());
            BlendBytesMMX(fastMmx.data(), src.data(), old.data(), 65536, o);
            const std::uint8_t* ta = Table()[o];
            const std::uint8_t* tb = Table()[255 - o];
            // Mismatches are counted and asserted once per opacity; an assertion for each byte
            // would run 16,777,216 times per kernel set and kernel.
            int wrong = 0, wrongMmx = 0;
            for (int i = 0; i < 65536; ++i) {
                wrong += fast[i] != static_cast<std::uint8_t>(ta[src[i]] + tb[old[i]]);
                wrongMmx += fastMmx[i] != static_cast<std::uint8_t>(((src[i] * o) >> 8) + ((old[i] * (255 - o)) >> 8));
            }
            ASSERT_EQ(wrong, 0) << "opacity " << o;
            ASSERT_EQ(wrongMmx, 0) << "opacity " << o;
        }
    });
}

// Every alpha, source byte and destination byte of the alpha blend: each
// row carries all 65,536 pairs of one alpha, three to a pixel.
TEST_F(RowKernelTest, FastAlphaBlendEqualsThePlainKernelEverywhere) {
    // 21,846 pixels give 65,538 colour bytes, just enough for all pairs; the last two repeat the
    // first two.
    const int n = 65536 / 3 + 1;
    std::vector<std::uint8_t> src(n * 4), dst0(n * 3), fast(n * 3), plain(n * 3);
    for (int i = 0; i < n * 3; ++i) {
        const int pair = i % 65536;
        // Spreads the colour bytes over four-byte pixels and skips the alpha: byte 7 belongs to
        // pixel 2, channel 1, and lands at 2 * 4 + 1 = 9.
        src[i / 3 * 4 + i % 3] = static_cast<std::uint8_t>(pair >> 8);
        dst0[i] = static_cast<std::uint8_t>(pair);
    }
    ForEachKernelSet([&] {
        for (int a = 0; a < 256; ++a) {
            // Only the alpha changes from pass to pass; the colour pairs stay in place.
            for (int p = 0; p < n; ++p) src[p * 4 + 3] = static_cast<std::uint8_t>(a);
            fast = dst0;
            plain = dst0;
            AlphaBlendRow24(fast.data(), src.data(), n, Table());
            AlphaBlendRow(plain.data(), src.data(), n, 0, Table());
            ASSERT_TRUE(fast == plain) << "alpha " << a;
        }
    });
}

// The opacity only scales the alpha: every alpha and opacity, with a spread
// of colour pairs.
TEST_F(RowKernelTest, FastOpacityBlendEqualsThePlainKernelForEveryAlphaAndOpacity) {
    const int n = 256;
    std::vector<std::uint8_t> src(n * 4), dst0 = Bytes(n * 3, 15), fast(n * 3), plain(n * 3);
    auto colours = Bytes(n * 3, 16);
    for (int p = 0; p < n; ++p) {
        for (int c = 0; c < 3; ++c) src[p * 4 + c] = colours[p * 3 + c];
        // Pixel p has alpha p, so one row of 256 pixels covers every alpha.
        src[p * 4 + 3] = static_cast<std::uint8_t>(p);
    }
    ForEachKernelSet([&] {
        // Runs one step past either end, so both forms must limit an opacity outside 0 to 255 in
        // the same way.
        for (int o = -1; o <= 256; ++o) {
            fast = dst0;
            plain = dst0;
            AlphaBlendRowOpacity24(fast.data(), src.data(), n, Table(), o);
            AlphaBlendRowOpacity(plain.data(), src.data(), n, 0, Table(), o);
            ASSERT_TRUE(fast == plain) << "opacity " << o;
        }
    });
}

TEST_F(RowKernelTest, FastRuleWipesEqualThePlainKernels) {
    const int n = 256 * 3;
    std::vector<std::uint8_t> rule(n);
    // Since 7 is odd, the products modulo 256 go through every byte value once in each 256 pixels,
    // and neighbouring pixels fall on different sides of a threshold.
    for (int i = 0; i < n; ++i) rule[i] = static_cast<std::uint8_t>(i * 7);
    auto src = Bytes(n * 3, 17), old = Bytes(n * 3, 18);
    std::vector<std::uint8_t> fast(n * 3), plain(n * 3);
    ForEachKernelSet([&] {
        for (std::int64_t t = -2; t <= 258; ++t)
            for (bool reverse : {false, true}) {
                // Negative thresholds become very large unsigned values, -2 turning into
                // 0xFFFFFFFE; a vector form that narrows the threshold to a byte or compares it as
                // signed would differ here.
                const auto threshold = static_cast<std::uint32_t>(t);
                WipeRuleRow24(fast.data(), src.data(), old.data(), rule.data(), n, threshold, reverse);
                WipeRuleRow(plain.data(), src.data(), old.data(), rule.data(), n, 3, 3, 3, threshold, reverse);
                ASSERT_TRUE(fast == plain) << "threshold " << t << (reverse ? " reverse" : "");
            }
        for (int offset : {INT_MIN, INT_MAX})
            for (int row = 0; row < 2; ++row) {
                WipeRuleSoftRow24(fast.data(), src.data(), old.data(), rule.data(), n, offset, Table());
                WipeRuleSoftRow(plain.data(), src.data(), old.data(), rule.data(), n, 3, 3, 3, offset, Table());
                ASSERT_TRUE(fast == plain) << "offset " << offset;
            }
        // Goes past the point at which every alpha is held at 0 or 255, which is reached at
        // offsets of -255 and 255.
        for (int offset = -260; offset <= 260; ++offset) {
            WipeRuleSoftRow24(fast.data(), src.data(), old.data(), rule.data(), n, offset, Table());
            WipeRuleSoftRow(plain.data(), src.data(), old.data(), rule.data(), n, 3, 3, 3, offset, Table());
            ASSERT_TRUE(fast == plain) << "offset " << offset;
        }
    });
}

// Every rule byte (as the opacity), source and old byte of the soft wipe.
TEST_F(RowKernelTest, FastSoftWipeEqualsThePlainKernelEverywhere) {
    const int n = 65536 / 3 + 1;
    std::vector<std::uint8_t> src(n * 3), old(n * 3), rule(n), fast(n * 3), plain(n * 3);
    for (int i = 0; i < n * 3; ++i) {
        src[i] = static_cast<std::uint8_t>((i % 65536) >> 8);
        old[i] = static_cast<std::uint8_t>(i);
    }
    ForEachKernelSet([&] {
        for (int r = 0; r < 256; ++r) {
            // With an offset of 0 the rule byte is itself the blend alpha, so a constant row tests
            // one alpha against all byte pairs.
            std::fill(rule.begin(), rule.end(), static_cast<std::uint8_t>(r));
            WipeRuleSoftRow24(fast.data(), src.data(), old.data(), rule.data(), n, 0, Table());
            WipeRuleSoftRow(plain.data(), src.data(), old.data(), rule.data(), n, 3, 3, 3, 0, Table());
            ASSERT_TRUE(fast == plain) << "rule byte " << r;
        }
    });
}

// Rows of every length up to a few vectors: the vector part and the plain
// tail meet in the right place, and nothing beyond the row is touched.
TEST_F(RowKernelTest, FastFormsHandleEveryRowLength) {
    ForEachKernelSet([&] {
        // Up to 210 bytes of colour, with lengths that leave many different remainders after the
        // whole vectors.
        for (int n = 1; n <= 70; ++n) {
            SCOPED_TRACE(n);
            auto src3 = Bytes(n * 3, 19), old3 = Bytes(n * 3, 20), src4 = Bytes(n * 4, 21), rule = Bytes(n, 22);
            auto d0 = Bytes(n * 3, 23);
            // Gives both forms identical copies of the target, allocated at exactly the row's
            // size, so they must agree on each byte and a write past the end is caught by the
            // address sanitizer.
            auto check = [&](auto fastCall, auto plainCall) {
                auto a = d0, b = d0;
                fastCall(a.data());
                plainCall(b.data());
                ASSERT_TRUE(a == b);
            };
            // The plain call is given the table rows directly: 156 is 255 - 99, the share of the
            // old row.
            check([&](std::uint8_t* d) { BlendBytes(d, src3.data(), old3.data(), n * 3, 99, Table()); },
                  [&](std::uint8_t* d) { BlendRowTable(Table()[99], Table()[156], src3.data(), d, old3.data(), 3, 3, 3, n); });
            check([&](std::uint8_t* d) { BlendBytesMMX(d, src3.data(), old3.data(), n * 3, 99); },
                  [&](std::uint8_t* d) { BlendRowMMX(src3.data(), d, old3.data(), 3, 3, 3, 99, n); });
            check([&](std::uint8_t* d) { AlphaBlendRow24(d, src4.data(), n, Table()); },
                  [&](std::uint8_t* d) { AlphaBlendRow(d, src4.data(), n, 0, Table()); });
            check([&](std::uint8_t* d) { AlphaBlendRowOpacity24(d, src4.data(), n, Table(), 200); },
                  [&](std::uint8_t* d) { AlphaBlendRowOpacity(d, src4.data(), n, 0, Table(), 200); });
            check([&](std::uint8_t* d) { WipeRuleRow24(d, src3.data(), old3.data(), rule.data(), n, 128, false); },
                  [&](std::uint8_t* d) { WipeRuleRow(d, src3.data(), old3.data(), rule.data(), n, 3, 3, 3, 128, false); });
            // The offset -40 holds rule bytes below 40 at alpha 0, so clamping is also tested in
            // the tail.
            check([&](std::uint8_t* d) { WipeRuleSoftRow24(d, src3.data(), old3.data(), rule.data(), n, -40, Table()); },
                  [&](std::uint8_t* d) {
                      WipeRuleSoftRow(d, src3.data(), old3.data(), rule.data(), n, 3, 3, 3, -40, Table());
                  });
        }
    });
}

} // namespace

namespace {

// Mosaic rows at every level against the block rule written out, on rows
// of exactly their size, for every narrow width and block size and for
// screen-wide rows.
TEST_F(RowKernelTest, MosaicRowsMatchTheirBlocksAtEveryLevel) {
    std::vector<int> widths;
    for (int n = 1; n <= 70; ++n) widths.push_back(n);
    widths.insert(widths.end(), {127, 128, 129, 800});
    ForEachKernelSet([&] {
        for (int n : widths)
            for (int size : {2, 3, 4, 5, 6, 7, 8, 9, 16, 31, 33, 1000}) {
                const auto src = Bytes(static_cast<std::size_t>(n) * 3, 40 + n);
                auto dst = Bytes(static_cast<std::size_t>(n) * 3, 41);
                MosaicRow24(dst.data(), src.data(), n, size);
                // The first block has its own length, and later ones are full size. For blocks of
                // 4 it is 3: pixels 0 to 2 repeat pixel 0, 3 to 6 repeat pixel 3, and 7 to 10
                // repeat pixel 7.
                const int first = size / 2 + 1;
                bool exact = true;
                for (int x = 0; x < n && exact; ++x) {
                    // Gives the first pixel of the block that x lies in, by rounding the distance
                    // from the end of the first block down to a multiple of the size.
                    const int bx = x < first ? 0 : first + (x - first) / size * size;
                    for (int c = 0; c < 3; ++c) exact = exact && dst[3 * x + c] == src[3 * bx + c];
                }
                ASSERT_TRUE(exact) << n << " pixels, blocks of " << size;
            }
    });
}

} // namespace

namespace {

// Packed rows are halved a word at a time: every length up to a few words.
TEST_F(RowKernelTest, PackedHalvedRowsOfEveryLength) {
    for (int n = 1; n <= 40; ++n) {
        const auto src = Bytes(static_cast<std::size_t>(n) * 3, 50 + n);
        auto dst = Bytes(static_cast<std::size_t>(n) * 3, 51);
        HalveRow(dst.data(), src.data(), n, 3, 3);
        // Shifting a whole word moves the lowest bit of one byte into the top of its neighbour
        // unless it is masked out: bytes 0 and 1 would become 0x80 and 0 instead of 0 and 0.
        // Comparing byte by byte shows such a leak.
        for (int i = 0; i < n * 3; ++i) ASSERT_EQ(dst[i], src[i] >> 1) << n << " pixels, byte " << i;
    }
}

} // namespace
