/*
 * Checks the picture transitions of TDIBBox, namely cross-fades, rule wipes, mosaics and shifted
 * rows, against slow models that work pixel by pixel. Most tests fill source, old and destination
 * units with seeded patterns, let Expect derive the wanted result from the destination's present
 * content, run the operation and compare every pixel. Expect therefore has to run before the
 * operation overwrites the destination. A null destination stands for the box's back buffer, on
 * which the fades and wipes also mark a dirty area. The choice of blend is state of the box, while
 * the row kernel level is shared beyond it and is put back after use.
 */
#include "graphics/DibBox.h"
#include "graphics/RowKernels.h"

#include "tests/fixtures/Units.h"
#include "tests/graphics/UnitCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <vector>

namespace {

using fixtures::GetPixel;
using fixtures::MakeUnit;
using fixtures::PatternPixel;
using fixtures::Pixel;
using fixtures::SetPixel;
using testsupport::SamePixels;
using testsupport::Patterned;
using testsupport::Expect;
using testsupport::Copy;
using testsupport::Inside;

// Divides each product by 255, rounded to nearest, before adding. For o 128, s 200 and d 100 that
// is 25727 / 255 = 100 plus 12827 / 255 = 50. The two terms are at most o and 255 - o, so the sum
// fits a byte, and o of 0 or 255 returns d or s exactly.
std::uint8_t TableBlend(int o, int s, int d) { return static_cast<std::uint8_t>((o * s + 127) / 255 + ((255 - o) * d + 127) / 255); }
// Divides each product by 256 and drops the remainder, so neither end is exact: at o 255 a source
// of 255 yields 65025 / 256 = 254.
std::uint8_t MmxBlend(int o, int s, int d) { return static_cast<std::uint8_t>(s * o / 256 + d * (255 - o) / 256); }

// Blends the three colour channels only. Alpha comes from keep, the destination's earlier pixel,
// since the operations leave that byte alone.
Pixel Mix(const std::function<std::uint8_t(int, int, int)>& f, int o, Pixel s, Pixel d, Pixel keep) {
    return Pixel{f(o, s.B, d.B), f(o, s.G, d.G), f(o, s.R, d.R), keep.A};
}

class TransitionTest : public ::testing::Test {
protected:
    // A small back buffer, so that sources placed at slight offsets already run over its edges.
    void SetUp() override { Box.Create(8, 6); }
    TDIBUnit& Back() { return *Box.BackBuffer; }
    TDIBBox Box;
};

// --- Cross-fade ---

TEST_F(TransitionTest, CrossFadeMatchesBothBlendFormulas) {
    // X and Y place the source on the 8 x 6 destination: the negative positions cut it at the left
    // and top, and 5, 3 cuts it at the right and bottom. Modes 1 and 2 write a checkerboard, while
    // 0 and 3 blend the whole area.
    struct Case {
        int X, Y, W, H, Mode;
    } cases[] = {{0, 0, 8, 6, 0}, {-2, -1, 5, 4, 0}, {5, 3, 5, 4, 0}, {0, 0, 8, 6, 3},
                 {0, 0, 8, 6, 1}, {0, 0, 8, 6, 2},   {-1, -1, 7, 5, 1}, {1, 0, 7, 6, 2}};
    for (bool mmx : {false, true})
        for (int bits : {24, 32})
            for (int o : {0, 1, 77, 128, 200, 254, 255})
                for (const Case& c : cases) {
                    SCOPED_TRACE(testing::Message() << (mmx ? "mmx" : "table") << " " << bits << " bits o " << o
                                                    << " at " << c.X << "," << c.Y << " mode " << c.Mode);
                    // The stub answers in place of the real processor query, so the MMX blend can
                    // be chosen on whatever machine runs the test. It is installed before UseMMX
                    // asks for that blend.
                    Box.DetectFeature = [] { return 0x00800000; };
                    Box.UseMMX(mmx);
                    auto src = Patterned(c.W, c.H, 24, 1);
                    auto old = Patterned(8, 6, bits, 2);
                    auto dst = Patterned(8, 6, bits, 3);
                    const bool checker = c.Mode == 1 || c.Mode == 2;
                    // The number of source columns cut off at the left. The checkerboard counts
                    // from the first visible column, so a source at X -1 starts its even rows at
                    // source column 1.
                    const int firstX = std::max(0, -c.X);
                    const int visibleW = std::min(c.X + c.W, 8) - std::max(c.X, 0);
                    auto expected = Expect(*dst, [&](int x, int y, Pixel keep) {
                        const int sx = x - c.X, sy = y - c.Y;
                        if (!Inside(*src, sx, sy)) return keep;
                        if (checker) {
                            // Every other pixel from the first visible one,
                            // one further right in odd source rows; n / 2 of them.
                            const int k = sx - firstX - (sy & 1);
                            // Only visibleW / 2 pixels are written in a row. With 7 visible
                            // columns that is 3: an even row writes k 0, 2 and 4, and the pixel at
                            // k 6 keeps its old value.
                            if (k < 0 || k % 2 != 0 || k / 2 >= visibleW / 2) return keep;
                        }
                        // The source is read at its own coordinates but the old picture at the
                        // destination's, because the old picture lies over the screen unshifted.
                        return Mix(mmx ? MmxBlend : TableBlend, o, GetPixel(*src, sx, sy), GetPixel(*old, x, y), keep);
                    });
                    Box.CrossFade(dst.get(), src.get(), old.get(), c.X, c.Y, o, c.Mode);
                    ASSERT_TRUE(SamePixels(*dst, *expected));
                }
}

// Packed checkerboard rows are blended whole and the pixels between put
// back a word at a time: every width up to several words and a screen
// row, both blends, every kernel level.
TEST_F(TransitionTest, CheckerboardOnPackedRowsOfEveryWidth) {
    std::vector<int> widths;
    for (int w = 1; w <= 40; ++w) widths.push_back(w);
    widths.push_back(800);
    // The kernel level outlives this test's box, so the one in use is remembered here and restored
    // after the loop for the tests that follow.
    const RowKernelSet active = ActiveRowKernelSet();
    for (RowKernelSet set : {RowKernelSet::Plain, RowKernelSet::Ssse3, RowKernelSet::Avx2}) {
        // A level that cannot be selected on this machine is skipped, not failed.
        if (!SelectRowKernelSet(set)) continue;
        for (bool mmx : {false, true})
            for (int w : widths)
                for (int mode : {1, 2}) {
                    SCOPED_TRACE(testing::Message() << "level " << static_cast<int>(set) << (mmx ? " mmx " : " table ")
                                                    << w << " wide, mode " << mode);
                    Box.DetectFeature = [] { return 0x00800000; };
                    Box.UseMMX(mmx);
                    // Three rows give an even, an odd and another even one, so both starting
                    // columns occur at each width.
                    auto src = Patterned(w, 3, 24, 7), old = Patterned(w, 3, 24, 8), dst = Patterned(w, 3, 24, 9);
                    const int o = 101;
                    auto expected = Expect(*dst, [&](int x, int y, Pixel keep) {
                        const int k = x - (y & 1);
                        // At width 1 nothing is written, since 1 / 2 = 0; at width 5 row 0 writes
                        // columns 0 and 2 and keeps column 4.
                        if (k < 0 || k % 2 != 0 || k / 2 >= w / 2) return keep;
                        return Mix(mmx ? MmxBlend : TableBlend, o, GetPixel(*src, x, y), GetPixel(*old, x, y), keep);
                    });
                    Box.CrossFade(dst.get(), src.get(), old.get(), 0, 0, o, mode);
                    ASSERT_TRUE(SamePixels(*dst, *expected));
                }
    }
    SelectRowKernelSet(active);
    Box.UseMMX(false);
}

// A fade has to begin and finish without a visible jump. At o 0 the source term is 127 / 255 = 0
// and the old term gives d back unchanged; at o 255 the roles are reversed.
TEST_F(TransitionTest, TableKernelEndsExactlyAtOldAndNew) {
    auto src = Patterned(8, 6, 24, 4), old = Patterned(8, 6, 24, 5), dst = Patterned(8, 6, 24, 6);
    Box.CrossFade(dst.get(), src.get(), old.get(), 0, 0, 0, 0);
    EXPECT_TRUE(SamePixels(*dst, *old));
    Box.CrossFade(dst.get(), src.get(), old.get(), 0, 0, 255, 0);
    EXPECT_TRUE(SamePixels(*dst, *src));
}

TEST_F(TransitionTest, MmxKernelDividesBy256) {
    auto src = MakeUnit(2, 1, 24), old = MakeUnit(2, 1, 24), dst = MakeUnit(2, 1, 24);
    SetPixel(*src, 0, 0, Pixel{200, 200, 200, 0});
    SetPixel(*old, 0, 0, Pixel{100, 100, 100, 0});
    SetPixel(*src, 1, 0, Pixel{255, 255, 255, 0});
    SetPixel(*old, 1, 0, Pixel{0, 0, 0, 0});

    // UseMMX has not been called yet in this test, so this fade uses the table blend; the same
    // fade is repeated with MMX below to show the difference of one.
    Box.CrossFade(dst.get(), src.get(), old.get(), 0, 0, 128, 0);
    EXPECT_EQ(GetPixel(*dst, 0, 0).G, 150); // 100 + 50
    Box.DetectFeature = [] { return 0x00800000; };
    Box.UseMMX(true);
    Box.CrossFade(dst.get(), src.get(), old.get(), 0, 0, 128, 0);
    EXPECT_EQ(GetPixel(*dst, 0, 0).G, 149); // 25600 / 256 + 12700 / 256 = 100 + 49
    Box.CrossFade(dst.get(), src.get(), old.get(), 0, 0, 255, 0);
    // 255 x 255 / 256 = 254, and the black old pixel adds nothing, so a finished MMX fade stays
    // one short of white.
    EXPECT_EQ(GetPixel(*dst, 1, 0), (Pixel{254, 254, 254, 0}));
    Box.UseMMX(false);
    Box.CrossFade(dst.get(), src.get(), old.get(), 0, 0, 255, 0);
    EXPECT_EQ(GetPixel(*dst, 1, 0), (Pixel{255, 255, 255, 0}));
}

TEST_F(TransitionTest, CheckerboardOverAFullRowWritesAlternateColumns) {
    TDIBBox box;
    box.Create(800, 4);
    auto src = MakeUnit(800, 4, 24), old = MakeUnit(800, 4, 24);
    fixtures::FillUnit(*src, [](int, int) { return Pixel{255, 255, 255, 0}; });
    for (int mode : {1, 2}) {
        // 7 marks untouched pixels: a written one becomes 255, because at o 255 the white source
        // counts fully and the old picture contributes 0 whatever it holds.
        box.Fill(nullptr, 7, 7, 7);
        box.CrossFade(nullptr, src.get(), old.get(), 0, 0, 255, mode);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 800; ++x) {
                // Even rows write even columns and odd rows write odd ones, in both checkerboard
                // modes.
                const bool written = (x % 2) == (y % 2);
                ASSERT_EQ(GetPixel(*box.BackBuffer, x, y).B, written ? 255 : 7) << mode << ": " << x << "," << y;
            }
    }
    // The parity follows the source's rows: moved up by one, its row 1 lands
    // on screen row 0 and starts at column 1.
    box.Fill(nullptr, 7, 7, 7);
    box.CrossFade(nullptr, src.get(), old.get(), 0, -1, 255, 1);
    EXPECT_EQ(GetPixel(*box.BackBuffer, 0, 0).B, 7);
    EXPECT_EQ(GetPixel(*box.BackBuffer, 1, 0).B, 255);
    // Screen row 1 shows source row 2, an even one, which starts at column 0 again.
    EXPECT_EQ(GetPixel(*box.BackBuffer, 0, 1).B, 255);
}

TEST_F(TransitionTest, CrossFadeMarksTheAreaAndRefusesAnOldPictureTooSmall) {
    auto src = Patterned(8, 6, 24, 7);
    auto old = Patterned(8, 6, 24, 8);
    Box.CrossFade(nullptr, src.get(), old.get(), 2, 1, 100, 0);
    EXPECT_EQ(Back().DirtyLeft, 2);
    EXPECT_EQ(Back().DirtyTop, 1);
    // The dirty bounds are inclusive and clipped: a source 8 wide placed at 2 would reach column
    // 9, but the last column on screen is 7.
    EXPECT_EQ(Back().DirtyRight, 7);
    EXPECT_EQ(Back().DirtyBottom, 5);

    // Cleared so that the check after the refused calls can show that none of them marked
    // anything.
    Back().ResetDirty();
    auto before = Copy(Back());
    auto narrow = Patterned(7, 6, 24, 9);
    auto low = Patterned(8, 5, 24, 10);
    auto rule = Patterned(8, 6, 8, 11);
    // The area is 8 x 6, so an old picture lacking a single column or row is refused outright
    // instead of being blended where it does reach.
    Box.CrossFade(nullptr, src.get(), narrow.get(), 0, 0, 100, 0);
    Box.CrossFade(nullptr, src.get(), low.get(), 0, 0, 100, 1);
    Box.CrossFade(nullptr, src.get(), rule.get(), 0, 0, 100, 0); // palette pixels
    Box.CrossFade(nullptr, src.get(), nullptr, 0, 0, 100, 0);
    Box.CrossFade(nullptr, nullptr, old.get(), 0, 0, 100, 0);
    EXPECT_TRUE(SamePixels(Back(), *before));
    EXPECT_FALSE(Back().IsDirty());
    // An old picture smaller than the screen is enough when it covers the area.
    auto corner = Patterned(3, 2, 24, 12);
    // The area here is only 3 x 2, which the 7 x 6 old picture covers.
    Box.CrossFade(nullptr, corner.get(), narrow.get(), 0, 0, 255, 0);
    EXPECT_EQ(GetPixel(Back(), 2, 1), GetPixel(*corner, 2, 1));
}

// --- Rule wipes ---

TEST_F(TransitionTest, WipeRuleChoosesByTheRuleByte) {
    // A forward wipe takes the source where the rule byte is below the threshold, a reverse wipe
    // where it is above. Negative thresholds are compared as unsigned: -1 becomes 4294967295, so
    // the forward wipe shows only the source and the reverse one only the old picture.
    struct Case {
        std::int64_t Threshold;
        bool Reverse;
    } cases[] = {{0, false}, {1, false}, {100, false}, {255, false}, {256, false}, {-1, false}, {INT_MAX, false},
                 {0, true},  {1, true},  {100, true},  {254, true},  {255, true},  {-1, true},  {INT_MIN, true}};
    for (int bits : {24, 32})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << bits << " bits threshold " << c.Threshold << (c.Reverse ? " reverse" : ""));
            auto src = Patterned(8, 6, 24, 13), old = Patterned(8, 6, bits, 14), dst = Patterned(8, 6, bits, 15);
            auto rule = Patterned(8, 6, 8, 16);
            // These three pixels make sure that the bytes 0, 255 and 100 occur, so that thresholds
            // of the same value meet an equal byte. Equality selects the old picture in both
            // directions.
            SetPixel(*rule, 0, 0, Pixel{0, 0, 0, 0});
            SetPixel(*rule, 1, 0, Pixel{255, 0, 0, 0});
            SetPixel(*rule, 2, 0, Pixel{100, 0, 0, 0});
            const auto t = static_cast<std::uint32_t>(static_cast<std::int32_t>(c.Threshold));
            auto expected = Expect(*dst, [&](int x, int y, Pixel keep) {
                const std::uint32_t r = GetPixel(*rule, x, y).B;
                const bool fromSrc = c.Reverse ? r > t : r < t;
                const Pixel p = fromSrc ? GetPixel(*src, x, y) : GetPixel(*old, x, y);
                return Pixel{p.B, p.G, p.R, keep.A};
            });
            const auto threshold = static_cast<std::int32_t>(c.Threshold);
            if (c.Reverse) Box.WipeRuleReverse(dst.get(), src.get(), old.get(), rule.get(), threshold);
            else Box.WipeRule(dst.get(), src.get(), old.get(), rule.get(), threshold);
            ASSERT_TRUE(SamePixels(*dst, *expected));
        }
}

TEST_F(TransitionTest, WipeRuleEndsAtOldAndNew) {
    auto src = Patterned(8, 6, 24, 17), old = Patterned(8, 6, 24, 18), rule = Patterned(8, 6, 8, 19);
    // No byte is below 0, each byte is below 256 and none is above 255, so the three wipes yield
    // old, source and old. As neighbouring results differ, a later call that drew nothing would be
    // noticed.
    Box.WipeRule(nullptr, src.get(), old.get(), rule.get(), 0);
    EXPECT_TRUE(SamePixels(Back(), *old));
    Box.WipeRule(nullptr, src.get(), old.get(), rule.get(), 256);
    EXPECT_TRUE(SamePixels(Back(), *src));
    Box.WipeRuleReverse(nullptr, src.get(), old.get(), rule.get(), 255);
    EXPECT_TRUE(SamePixels(Back(), *old));
    EXPECT_EQ(Back().DirtyRight, 7);
    EXPECT_EQ(Back().DirtyBottom, 5);
}

TEST_F(TransitionTest, WipeRuleSoftBlendsByRulePlusOffset) {
    for (int bits : {24, 32})
        for (int offset : {-255, -256, -100, -1, 0, 1, 77, 255, 300, INT_MIN, INT_MAX}) {
            SCOPED_TRACE(testing::Message() << bits << " bits offset " << offset);
            auto src = Patterned(8, 6, 24, 20), old = Patterned(8, 6, bits, 21), dst = Patterned(8, 6, bits, 22);
            auto rule = Patterned(8, 6, 8, 23);
            auto expected = Expect(*dst, [&](int x, int y, Pixel keep) {
                // The rule byte plus the offset, limited to 0..255, is the weight of the source:
                // byte 100 with offset 77 gives 177. The sum is taken in 64 bits because adding a
                // byte to INT_MAX would overflow an int.
                const std::int64_t c = std::clamp<std::int64_t>(std::int64_t{GetPixel(*rule, x, y).B} + offset, 0, 255);
                return Mix(TableBlend, static_cast<int>(c), GetPixel(*src, x, y), GetPixel(*old, x, y), keep);
            });
            Box.WipeRuleSoft(dst.get(), src.get(), old.get(), rule.get(), offset);
            ASSERT_TRUE(SamePixels(*dst, *expected));
            // At -255 even a rule byte of 255 ends at weight 0, and at +255 even a byte of 0
            // reaches 255. This holds only for 24 bits, since a 32-bit destination keeps its own
            // alpha and would differ from the other pictures there.
            if (bits == 24 && offset == -255) {
                EXPECT_TRUE(SamePixels(*dst, *old));
            }
            if (bits == 24 && offset == 255) {
                EXPECT_TRUE(SamePixels(*dst, *src));
            }
        }
}

TEST_F(TransitionTest, RuleWipesRefuseARuleThatDoesNotCoverTheArea) {
    auto src = Patterned(8, 6, 24, 24), old = Patterned(8, 6, 24, 25);
    auto small = Patterned(8, 5, 8, 26);     // a rule smaller than the screen
    auto colour = Patterned(8, 6, 24, 27);   // not 8-bit
    auto shortOld = Patterned(8, 5, 24, 28);
    auto before = Copy(Back());
    Box.WipeRule(nullptr, src.get(), old.get(), small.get(), 128);
    Box.WipeRuleReverse(nullptr, src.get(), old.get(), colour.get(), 128);
    Box.WipeRuleSoft(nullptr, src.get(), old.get(), small.get(), 0);
    // The temporary rule lives until the end of the full statement, so its pointer stays valid
    // throughout the call. Here the rule is large enough and the old picture is one row short.
    Box.WipeRuleSoft(nullptr, src.get(), shortOld.get(), Patterned(8, 6, 8, 29).get(), 0);
    Box.WipeRule(nullptr, src.get(), old.get(), nullptr, 128);
    EXPECT_TRUE(SamePixels(Back(), *before));
    EXPECT_FALSE(Back().IsDirty());

    // A larger rule is read from its top-left corner.
    auto large = Patterned(20, 10, 8, 30);
    Box.WipeRule(nullptr, src.get(), old.get(), large.get(), 256);
    EXPECT_TRUE(SamePixels(Back(), *src));
}

// --- Mosaic ---

TEST_F(TransitionTest, MosaicOfFourOnEightByEight) {
    TDIBBox box;
    auto src = Patterned(8, 8, 24, 31), dst = Patterned(8, 8, 24, 32);
    box.Mosaic(dst.get(), src.get(), 4);
    // Across, the first block is 4 / 2 + 1 = 3 pixels wide and the later ones 4, the last being
    // cut off at the edge. Down, the blocks are plain groups of four rows.
    const int column[8] = {0, 0, 0, 3, 3, 3, 3, 7};
    const int row[8] = {0, 0, 0, 0, 4, 4, 4, 4};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(*dst, x, y), GetPixel(*src, column[x], row[y])) << x << "," << y;
}

TEST_F(TransitionTest, MosaicMatchesItsBlocksOnAnyShape) {
    struct Case {
        // The shapes include blocks that do not divide the width or height, and a size of 33 on 6
        // x 6, whose first block would be 17 wide and so spreads pixel (0, 0) over the whole
        // picture.
        int W, H, Bits, Size;
    } cases[] = {{7, 5, 24, 3},  {9, 9, 32, 4},   {5, 7, 24, 2},   {10, 3, 24, 5},
                 {6, 6, 24, 33}, {40, 20, 24, 9}, {50, 17, 24, 16}, {800, 600, 24, 8}};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Small blocks on every narrow width, where the last block's bytes are
    // laid down exactly; and rows of many blocks, read in groups.
    for (int size = 2; size <= 9; ++size)
        for (int w = 1; w <= 26; ++w) all.push_back({w, 3, 24, size});
    for (int size : {2, 3, 5, 31}) all.push_back({800, 7, 24, size});
    all.push_back({131, 4, 24, 2});
    for (const Case& c : all) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " size " << c.Size);
        TDIBBox box;
        auto src = Patterned(c.W, c.H, c.Bits, 33), dst = Patterned(c.W, c.H, c.Bits, 34);
        auto expected = Expect(*dst, [&](int x, int y, Pixel keep) {
            const int first = c.Size / 2 + 1;
            // For size 4 the first block ends before column 3, so x 5 reads column 3 + 2 / 4 x 4 =
            // 3 and x 7 reads column 3 + 4 / 4 x 4 = 7.
            const int bx = x < first ? 0 : first + (x - first) / c.Size * c.Size;
            const Pixel p = GetPixel(*src, bx, y / c.Size * c.Size);
            return Pixel{p.B, p.G, p.R, keep.A};
        });
        box.Mosaic(dst.get(), src.get(), c.Size);
        EXPECT_TRUE(SamePixels(*dst, *expected));
    }
}

// Refused are sizes below 2, a source of another shape or depth, and a source that is the
// destination itself.
TEST_F(TransitionTest, MosaicChangesNothingBelowTwoOrBetweenUnequalUnits) {
    auto src = Patterned(8, 6, 24, 35), dst = Patterned(8, 6, 24, 36);
    auto before = Copy(*dst);
    Box.Mosaic(dst.get(), src.get(), 1);
    Box.Mosaic(dst.get(), src.get(), 0);
    Box.Mosaic(dst.get(), src.get(), -4);
    Box.Mosaic(dst.get(), Patterned(8, 5, 24, 37).get(), 4);
    Box.Mosaic(dst.get(), Patterned(8, 6, 32, 38).get(), 4);
    Box.Mosaic(dst.get(), dst.get(), 4);
    EXPECT_TRUE(SamePixels(*dst, *before));
    Box.Mosaic(nullptr, src.get(), 4); // none: the back buffer, left unmarked
    // Pixel (1, 1) lies in the first block, which takes its colour from (0, 0).
    EXPECT_EQ(GetPixel(Back(), 1, 1), GetPixel(*src, 0, 0));
    EXPECT_FALSE(Back().IsDirty());
}

// --- Shifted rows ---

TEST_F(TransitionTest, ShiftRowWrapsAround) {
    struct Case {
        int Offset;
        // The offset taken modulo the width of 10 and brought into 0..9: -3 gives 7, 13 gives 3,
        // and INT_MIN, which leaves -8, gives 2. INT_MIN also has no positive counterpart in an
        // int, so the shift cannot rely on negating it.
        int First; // the source pixel that lands at column 0
    } cases[] = {{3, 3}, {-3, 7}, {13, 3}, {-13, 7}, {0, 0}, {10, 0}, {-10, 0}, {INT_MIN, 2}, {INT_MAX, 7}};
    for (int bits : {24, 32})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << bits << " bits offset " << c.Offset);
            TDIBBox box;
            auto src = Patterned(10, 3, bits, 39), dst = Patterned(10, 3, bits, 40);
            auto expected = Expect(*dst, [&](int x, int y, Pixel keep) {
                // Only the requested row may change; its neighbours must stay as they were.
                if (y != 1) return keep;
                const Pixel p = GetPixel(*src, (x + c.First) % 10, 1);
                return Pixel{p.B, p.G, p.R, keep.A};
            });
            box.ShiftRow(dst.get(), src.get(), 1, c.Offset);
            EXPECT_TRUE(SamePixels(*dst, *expected));
        }
}

// Screen-wide rows, where the copies are long enough to take their fast
// paths, for shifts of both signs.
TEST_F(TransitionTest, ShiftRowOfAScreenRowMatchesPixelByPixel) {
    auto src = Patterned(800, 2, 24, 44), dst = Patterned(800, 2, 24, 45);
    // The step of 7 pixels is 21 bytes, so the point where the row is split passes through every
    // alignment within 16 bytes.
    for (int offset = -799; offset < 800; offset += 7) {
        SCOPED_TRACE(offset);
        auto expected = Expect(*dst, [&](int x, int y, Pixel keep) {
            if (y != 1) return keep;
            // Adding 800 keeps the left operand of % from going negative, since C++ gives a
            // negative remainder for a negative operand: offset -799 at x 0 reads column 1.
            return GetPixel(*src, (x + offset + 800) % 800, 1);
        });
        Box.ShiftRow(dst.get(), src.get(), 1, offset);
        ASSERT_TRUE(SamePixels(*dst, *expected));
    }
}

TEST_F(TransitionTest, ShiftRowOutsideTheUnitOrOfNoWidthDoesNothing) {
    auto src = Patterned(10, 3, 24, 41), dst = Patterned(10, 3, 24, 42);
    auto before = Copy(*dst);
    // The unit has rows 0 to 2, so -1 and 3 lie just outside; the last of the three calls has a
    // valid row but a source of another width.
    Box.ShiftRow(dst.get(), src.get(), -1, 3);
    Box.ShiftRow(dst.get(), src.get(), 3, 3);
    Box.ShiftRow(dst.get(), Patterned(9, 3, 24, 43).get(), 1, 3);
    EXPECT_TRUE(SamePixels(*dst, *before));
    // A shift taken modulo a width of 0 would divide by zero, so empty units must be turned away
    // first. Nothing can be compared here; it is enough that both calls return.
    auto none = MakeUnit(0, 3, 24), none2 = MakeUnit(0, 3, 24);
    Box.ShiftRow(none.get(), none2.get(), 1, 3);
    Box.Mosaic(none.get(), none2.get(), 4);
}

} // namespace
