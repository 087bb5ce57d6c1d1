/*
 * Tests the glyph cache TFontCash: how it turns rasterised outlines into boxes of coverage levels
 * with a halo, and how it keeps, replaces and forgets those boxes. A scripted rasteriser supplies
 * small outlines and records its calls, so a test can tell a cache hit from a new rendering.
 * SetFont comes first and picks one of two paths: direct at 24 pixels and above, or averaged from
 * a font of twice the size below that. GetGlyph then serves boxes from a fixed number of slots,
 * while Rasterize fills a buffer the caller supplies. The last test runs on real fonts.
 */
#include "graphics/FontCash.h"

#include "platform/FreeTypeGlyphs.h"
#include "platform/HeadlessGlyphs.h"
#include "tests/fixtures/GlyphShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using fixtures::ShapeFromRows;
using fixtures::SolidShape;
using platform::GlyphMetrics;

constexpr std::uint16_t CodeA = 0x8260; // Ａ
constexpr std::uint16_t CodeB = 0x8261;
constexpr std::uint16_t CodeC = 0x8262;
constexpr std::uint16_t CodeD = 0x8263;
constexpr std::uint16_t CodeE = 0x8264;

TFont Font(std::int32_t height, const char* face = "ＭＳ ゴシック") {
    TFont font;
    font.Name = face;
    font.Height = height;
    return font;
}

// The W x H area of a glyph box, one character a pixel: '.' transparent, 'o'
// halo, '#' full coverage, '+' any other coverage.
std::vector<std::string> Picture(const std::uint8_t* box, const GlyphMetrics& m) {
    // Rows are padded, so the stride can exceed the width: a box 26 wide has rows of 28 bytes.
    const std::size_t stride = platform::GlyphRowBytes(platform::GlyphFormat::Gray, m.gmBlackBoxX);
    std::vector<std::string> rows;
    for (std::size_t y = 0; y < m.gmBlackBoxY; ++y) {
        std::string row;
        for (std::size_t x = 0; x < m.gmBlackBoxX; ++x) {
            const std::uint8_t v = box[y * stride + x];
            // Level 1 can stand for the halo because the gamma table gives nonzero coverage a
            // level of 5 or more.
            row += v == 0 ? '.' : v == 1 ? 'o' : v == 63 ? '#' : '+';
        }
        rows.push_back(row);
    }
    return rows;
}

std::uint8_t Pixel(const std::uint8_t* box, const GlyphMetrics& m, std::size_t x, std::size_t y) {
    return box[y * platform::GlyphRowBytes(platform::GlyphFormat::Gray, m.gmBlackBoxX) + x];
}

class FontCashTest : public ::testing::Test {
protected:
    platform::HeadlessRasteriser Glyphs;
    TFontCash Cash{Glyphs};
};

TEST_F(FontCashTest, GammaTableMakesTheSmallestCoverageFive) {
    const std::vector<int> begins = {0, 5, 8, 10, 12, 14, 15, 17, 18, 20};
    const std::vector<int> ends = {61, 62, 62, 63, 63, 63};
    EXPECT_TRUE(std::equal(begins.begin(), begins.end(), Cash.GammaTable.begin()));
    EXPECT_TRUE(std::equal(ends.begin(), ends.end(), Cash.GammaTable.end() - 6));
    EXPECT_EQ(Cash.GammaTable[16], 28);
    EXPECT_EQ(Cash.GammaTable[32], 42);
    // Levels must not fall as coverage rises, or a denser pixel would come out weaker. Levels 2 to
    // 4 stay unused between the halo and the faintest ink.
    EXPECT_TRUE(std::is_sorted(Cash.GammaTable.begin(), Cash.GammaTable.end()));
    EXPECT_TRUE(std::none_of(Cash.GammaTable.begin(), Cash.GammaTable.end(),
                             [](int v) { return v >= 2 && v <= 4; }));
}

TEST(DoubleToFixedTest, TruncatesTowardZero) {
    // The values are 16.16 fixed point: 2.25 x 65,536 = 0x24000. -1.00001 gives -0x10000 where
    // rounding down would give -0x10001, and values beyond 32 bits stop at the limits.
    const std::pair<double, FIXED> cases[] = {
        {1.0, 0x10000}, {0.0, 0}, {0.5, 0x8000}, {-1.0, -0x10000}, {-0.5, -0x8000},
        {1.999999, 0x1FFFF}, {-1.00001, -0x10000}, {2.25, 0x24000},
        {40000.0, 0x7FFFFFFF}, {-40000.0, -0x7FFFFFFF - 1},
    };
    for (auto [value, fixed] : cases) EXPECT_EQ(DoubleToFixed(value), fixed) << value;
}

TEST_F(FontCashTest, StartsEmptyWithAHundredSlots) {
    EXPECT_TRUE(Cash.FaceName.empty());
    EXPECT_EQ(Cash.SlotCount, 100);
    EXPECT_EQ(Cash.Supersample, 0);
    EXPECT_FALSE(Cash.DoubleFont);
    EXPECT_FALSE(Cash.SlotArray);
    EXPECT_EQ(Cash.IdentityMatrix.eM11, 0x10000);
    EXPECT_EQ(Cash.IdentityMatrix.eM12, 0);
    EXPECT_EQ(Cash.IdentityMatrix.eM21, 0);
    EXPECT_EQ(Cash.IdentityMatrix.eM22, 0x10000);
    // A cache without slots hands out empty glyphs rather than failing.
    GlyphMetrics m;
    ASSERT_NE(Cash.GetGlyph(CodeA, m), nullptr);
    EXPECT_EQ(m.gmBlackBoxX, 0u);
}

TEST_F(FontCashTest, FontsBelow24PixelsRenderFromTheDoubleFont) {
    struct Case {
        std::int32_t Height;
        std::int32_t Supersample;
        std::int32_t RenderHeight;
        std::size_t BoxSize;
    };
    // BoxSize is cell plus 2 rows of cell plus 2 bytes, the row length rounded up to a multiple of
    // four: height 23 gives 25 rows of 28 bytes, height 18 gives 20 rows of 20. The sign of the
    // height carries over to the double font but does not affect the cell.
    const Case cases[] = {
        {-23, 2, -46, 25 * 28}, {-24, 0, -24, 26 * 28}, {23, 2, 46, 25 * 28},
        {24, 0, 24, 26 * 28},   {-18, 2, -36, 20 * 20}, {-28, 0, -28, 30 * 32},
    };
    for (const Case& c : cases) {
        platform::HeadlessRasteriser glyphs;
        TFontCash cash(glyphs);
        cash.SetFont(Font(c.Height));
        const std::int32_t pixels = c.Height < 0 ? -c.Height : c.Height;
        EXPECT_EQ(cash.FaceName, "ＭＳ ゴシック");
        EXPECT_EQ(cash.CellHeight, pixels);
        EXPECT_EQ(cash.CellWidth, pixels);
        EXPECT_EQ(cash.Supersample, c.Supersample) << c.Height;
        EXPECT_EQ(cash.BoxSize(), c.BoxSize) << c.Height;
        EXPECT_EQ(static_cast<bool>(cash.DoubleFont), c.Supersample != 0);
        if (cash.DoubleFont) {
            EXPECT_EQ(cash.DoubleFont->Height, c.RenderHeight);
        }
        GlyphMetrics m;
        cash.GetGlyph(CodeA, m);
        ASSERT_FALSE(glyphs.Calls().empty());
        EXPECT_EQ(glyphs.Calls().back().Height, c.RenderHeight) << c.Height;
        EXPECT_EQ(glyphs.Calls().back().Format, platform::GlyphFormat::Gray);
    }
}

TEST_F(FontCashTest, DirectGlyphsGetAHaloAcrossAndUpAndDown) {
    struct Case {
        std::vector<std::string> Outline;
        std::vector<std::string> Box;
    };
    // An ink pixel marks its four direct neighbours, not the diagonal ones, and does not overwrite
    // other ink. The box grows by one pixel on each side for this, so the 3 x 2 outline gives a 5
    // x 4 box.
    const Case cases[] = {
        {{"#"}, {".o.", "o#o", ".o."}},
        {{"...", ".#.", "..."}, {".....", "..o..", ".o#o.", "..o..", "....."}},
        {{"#.#", "..."}, {".o.o.", "o#o#o", ".o.o.", "....."}},
    };
    Cash.SetFont(Font(-24));
    std::uint16_t code = CodeA;
    for (const Case& c : cases) {
        Glyphs.SetGlyph(code, ShapeFromRows(c.Outline, 3, 17, 24));
        GlyphMetrics m;
        // Counting up the code gives each case its own glyph; asking for the same code again would
        // be a hit and return the previous box.
        const std::uint8_t* box = Cash.GetGlyph(code++, m);
        EXPECT_EQ(Picture(box, m), c.Box);
        // The origin and the advance stay those of the outline.
        EXPECT_EQ(m.gmptGlyphOrigin.x, 3);
        EXPECT_EQ(m.gmptGlyphOrigin.y, 17);
        EXPECT_EQ(m.gmCellIncX, 24);
    }
}

TEST_F(FontCashTest, GreyLevelsMapThroughTheGammaTable) {
    Cash.SetFont(Font(-24));
    // The three characters are coverage 1, full coverage and half: they come out as GammaTable[1]
    // = 5, the top level 63 and GammaTable[32] = 42.
    Glyphs.SetGlyph(CodeA, ShapeFromRows({"1#h"}, 0, 10, 24));
    GlyphMetrics m;
    const std::uint8_t* box = Cash.GetGlyph(CodeA, m);
    ASSERT_EQ(m.gmBlackBoxX, 5u);
    EXPECT_EQ(Pixel(box, m, 1, 1), 5);
    EXPECT_EQ(Pixel(box, m, 2, 1), 63);
    EXPECT_EQ(Pixel(box, m, 3, 1), 42);
}

TEST_F(FontCashTest, SupersampledGlyphsAverageFourPixelsAndGetAHaloRightAndBelow) {
    Cash.SetFont(Font(-20));
    // A 2 x 2 block at columns 4 and 5 of the double-size cell is one full
    // pixel at column 3 of the box.
    Glyphs.SetGlyph(CodeA, ShapeFromRows({"##", "##", "..", ".."}, 4, 31, 41));
    GlyphMetrics m;
    const std::uint8_t* box = Cash.GetGlyph(CodeA, m);
    const std::vector<std::string> expected = {
        "......................",
        "...#o.................",
        "...o..................",
        "......................",
    };
    EXPECT_EQ(Picture(box, m), expected);
    // The box spans the whole 20-pixel cell plus the ring, with the left bearing drawn into it, so
    // origin x is 0. The 4 double-size rows become 2 plus 2 of ring; top 31 and advance 41 are
    // halved to 15 and 20.
    EXPECT_EQ(m.gmBlackBoxX, 22u);
    EXPECT_EQ(m.gmBlackBoxY, 4u);
    EXPECT_EQ(m.gmptGlyphOrigin.x, 0);
    EXPECT_EQ(m.gmptGlyphOrigin.y, 15);
    EXPECT_EQ(m.gmCellIncX, 20);

    // One pixel of four covers a quarter, two a half.
    Glyphs.SetGlyph(CodeB, ShapeFromRows({"#.##", "...."}, 0, -3, 40));
    box = Cash.GetGlyph(CodeB, m);
    // One full pixel in a 2 x 2 block averages 64 / 4 = 16, two average 128 / 4 = 32; the table
    // then gives 28 and 42. The pixel to their right has no ink and gets halo.
    EXPECT_EQ(Pixel(box, m, 1, 1), Cash.GammaTable[16]);
    EXPECT_EQ(Pixel(box, m, 2, 1), Cash.GammaTable[32]);
    EXPECT_EQ(Pixel(box, m, 3, 1), 1);
    EXPECT_EQ(m.gmptGlyphOrigin.y, -1); // halved toward zero
}

// A negative bearing moves the box left, as the direct path does through the
// origin, instead of cutting the ink left of the cell; ink right of the
// double-width cell is cut.
TEST_F(FontCashTest, SupersampledGlyphsKeepInkLeftOfTheCell) {
    Cash.SetFont(Font(-20));
    Glyphs.SetGlyph(CodeA, ShapeFromRows({"##.#", "##.#"}, -2, 10, 40));
    Glyphs.SetGlyph(CodeC, ShapeFromRows({"##.#", "##.#"}, -3, 10, 40));
    // Columns 38 to 41: the last two lie beyond the double-size cell.
    Glyphs.SetGlyph(CodeB, ShapeFromRows({"####", "####"}, 38, 10, 40));
    GlyphMetrics m;
    const std::uint8_t* box = Cash.GetGlyph(CodeA, m);
    ASSERT_EQ(m.gmBlackBoxX, 22u);
    ASSERT_EQ(m.gmBlackBoxY, 3u);
    EXPECT_EQ(m.gmptGlyphOrigin.x, -1);
    // Bearing -2 moves the box one pixel left. The first block is solid and the second has its
    // right half inked, hence full, partial, halo.
    EXPECT_EQ(Picture(box, m)[1], ".#+o..................");

    // An odd bearing moves one box pixel further and the outline one
    // double-size column right inside it.
    box = Cash.GetGlyph(CodeC, m);
    EXPECT_EQ(m.gmptGlyphOrigin.x, -2);
    // Bearing -3 is rounded down to a shift of 2 box pixels, 4 double-size columns, so the ink
    // lands in columns 1, 2 and 4 and fills half of three blocks.
    EXPECT_EQ(Picture(box, m)[1], ".+++o.................");

    box = Cash.GetGlyph(CodeB, m);
    EXPECT_EQ(m.gmptGlyphOrigin.x, 0);
    // Columns 38 and 39 become pixel 19 of the cell, index 20 in the box. The ring column after it
    // stays transparent.
    EXPECT_EQ(Picture(box, m)[1], "....................#.");
}

// A glyph that overflowed its box would run into the next slot's box.
TEST_F(FontCashTest, GlyphsLargerThanTheCellAreClippedToIt) {
    for (std::int32_t height : {-24, -20}) {
        platform::HeadlessRasteriser glyphs;
        TFontCash cash(glyphs);
        cash.SetFont(Font(height));
        const std::int32_t cell = -height;
        glyphs.SetGlyph(CodeA, ShapeFromRows({"#.#", "###"}, 0, 10, 24));
        glyphs.SetGlyph(CodeB, SolidShape(60, 56, 64, 0, 40, 48));
        GlyphMetrics m;
        cash.GetGlyph(CodeA, m); // the last slot in memory
        const std::size_t size = cash.BoxSize();
        const std::uint8_t* last = cash.BoxBlock.get() + (cash.SlotCount - 1) * size;
        // A copy of the neighbouring box, compared at the end: writing past the end of the new box
        // would change it.
        const std::vector<std::uint8_t> before(last, last + size);

        const std::uint8_t* box = cash.GetGlyph(CodeB, m); // the slot before it
        EXPECT_EQ(box + size, last);
        EXPECT_EQ(m.gmBlackBoxX, static_cast<std::uint32_t>(cell + 2));
        EXPECT_EQ(m.gmBlackBoxY, static_cast<std::uint32_t>(cell + 2));
        const auto rows = Picture(box, m);
        // The direct ring has halo beside the ink; the filtered box has none left of it.
        const std::string edge = height == -24 ? "o" : ".";
        EXPECT_EQ(rows[cell], edge + std::string(cell, '#') + edge);
        EXPECT_EQ(std::vector<std::uint8_t>(last, last + size), before);
    }
}

TEST_F(FontCashTest, OutlinesLargerThanTheWorkBufferKeepTheRowsFetched) {
    // 120 x 120 levels are 14,400 bytes; the 4,096-byte buffer holds 34 rows.
    Cash.SetFont(Font(-120));
    // 34 rows of 120 bytes take 4,080 bytes and a 35th would need 4,200. The box shrinks to 34 + 2
    // = 36 rows, and its bottom halo follows the last row fetched.
    Glyphs.SetGlyph(CodeA, SolidShape(120, 120, 64, 0, 100, 120));
    GlyphMetrics m;
    const std::uint8_t* box = Cash.GetGlyph(CodeA, m);
    EXPECT_EQ(m.gmBlackBoxX, 122u);
    EXPECT_EQ(m.gmBlackBoxY, 36u);
    const auto rows = Picture(box, m);
    EXPECT_EQ(rows[34], "o" + std::string(120, '#') + "o");
    EXPECT_EQ(rows[35], "." + std::string(120, 'o') + ".");
}

TEST_F(FontCashTest, RasterizeStaysInsideTheBoxItIsGiven) {
    struct Case {
        std::int32_t Height;
        std::size_t BoxSize;
        std::uint32_t Width, Rows;
    };
    // Rows is the box size divided by the row length: 122 wide needs 124 bytes, and 33 x 124 =
    // 4,092 fits in 4,096. The ring needs two rows, so 40 bytes with rows of 24 give an empty
    // glyph, while 64 bytes with rows of 28 hold the ring and no ink.
    const Case cases[] = {
        {-24, 64, 26, 2},    // 24 wide needs rows of 28 bytes: two fit
        {-24, 112, 26, 4},
        {-120, 4096, 122, 33}, // the compositor's glyph buffer with a large font
        {-24, 7, 0, 0},      // not even the halo ring fits
        {-20, 100, 22, 4},   // supersampled rows of 24 bytes
        {-20, 40, 0, 0},
    };
    for (const Case& c : cases) {
        platform::HeadlessRasteriser glyphs;
        TFontCash cash(glyphs);
        cash.SetFont(Font(c.Height));
        glyphs.SetGlyph(CodeA, SolidShape(120, 120, 64, 0, 10, 24));
        // Exactly the given size, so that the sanitiser sees any overrun.
        std::vector<std::uint8_t> box(c.BoxSize, 0xEE);
        GlyphMetrics m;
        // A box too small is not a failure: Rasterize still returns true and reports 0 x 0.
        ASSERT_TRUE(cash.Rasterize(CodeA, m, box.data(), box.size()));
        EXPECT_EQ(m.gmBlackBoxX, c.Width) << c.Height << " " << c.BoxSize;
        EXPECT_EQ(m.gmBlackBoxY, c.Rows) << c.Height << " " << c.BoxSize;
        EXPECT_LE(platform::GlyphRowBytes(platform::GlyphFormat::Gray, m.gmBlackBoxX) * m.gmBlackBoxY, c.BoxSize);
    }
}

TEST_F(FontCashTest, BlankGlyphsAreAnEmptyRing) {
    Cash.SetFont(Font(-24));
    GlyphMetrics m;
    const std::uint8_t* box = Cash.GetGlyph(0x20, m); // no shape: blank
    // Without ink a direct box shrinks to the bare 2 x 2 ring; the supersampled one below keeps
    // the full cell width, 20 + 2, and loses just its rows. The advance survives in both cases,
    // since text still has to move on.
    EXPECT_EQ(Picture(box, m), (std::vector<std::string>{"..", ".."}));
    EXPECT_EQ(m.gmCellIncX, 12);
    Cash.SetFont(Font(-20));
    box = Cash.GetGlyph(0x8140, m);
    EXPECT_EQ(m.gmBlackBoxX, 22u);
    EXPECT_EQ(m.gmBlackBoxY, 2u);
    EXPECT_EQ(m.gmCellIncX, 20); // the double font's 40, halved
}

TEST_F(FontCashTest, LeastRecentlyUsedGlyphIsReplaced) {
    Cash.SetFont(Font(-24));
    Cash.SetCount(4);
    GlyphMetrics m;
    for (std::uint16_t code : {CodeA, CodeB, CodeC, CodeD, CodeE}) Cash.GetGlyph(code, m);
    Cash.GetGlyph(CodeA, m);
    EXPECT_EQ(Glyphs.Renders(CodeA), 2); // SlotCount + 1 characters pushed it out

    platform::HeadlessRasteriser glyphs;
    TFontCash cash(glyphs);
    cash.SetFont(Font(-24));
    cash.SetCount(4);
    // The second A moves it to the head and leaves B at the tail, so E replaces B. Asking for B
    // afterwards replaces C, which leaves the order B, A, E, D.
    for (std::uint16_t code : {CodeA, CodeB, CodeC, CodeD, CodeA, CodeE, CodeA}) cash.GetGlyph(code, m);
    EXPECT_EQ(glyphs.Renders(CodeA), 1); // used again, so B went instead
    cash.GetGlyph(CodeB, m);
    EXPECT_EQ(glyphs.Renders(CodeB), 2);
    EXPECT_EQ(cash.RecentHead->GlyphCode, CodeB);
    EXPECT_EQ(cash.RecentTail->GlyphCode, CodeD);
}

TEST_F(FontCashTest, AHitReturnsTheSameBoxAndMetrics) {
    Cash.SetFont(Font(-24));
    Glyphs.SetGlyph(CodeA, ShapeFromRows({"##"}, 2, 9, 23));
    GlyphMetrics first, second;
    const std::uint8_t* a = Cash.GetGlyph(CodeA, first);
    const std::uint8_t* b = Cash.GetGlyph(CodeA, second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(second.gmBlackBoxX, 4u);
    EXPECT_EQ(second.gmptGlyphOrigin.x, 2);
    EXPECT_EQ(second.gmCellIncX, 23);
    EXPECT_EQ(Glyphs.Renders(CodeA), 1);
    // Single-byte and double-byte codes never share a position.
    EXPECT_EQ(TFontCash::CodePosition(0x41), 0x41);
    // Double-byte codes have 0x8000 subtracted: the lowest, 0x8140, lands at 0x140, above the
    // highest single byte 0xFF.
    EXPECT_EQ(TFontCash::CodePosition(0x8140), 0x140);
    EXPECT_EQ(TFontCash::CodePosition(0xFCFC), 0x7CFC);
}

TEST_F(FontCashTest, FailedOutlineGivesAnEmptyGlyphAndKeepsTheCache) {
    Cash.SetFont(Font(-24));
    Cash.SetCount(4);
    Glyphs.SetGlyph(CodeA, ShapeFromRows({"###", "###"}, 0, 12, 24));
    Glyphs.SetFailing(CodeE);
    GlyphMetrics m;
    for (std::uint16_t code : {CodeA, CodeB, CodeC, CodeD}) Cash.GetGlyph(code, m);
    ASSERT_EQ(Cash.RecentTail->GlyphCode, CodeA);

    // A leftover width that the failed call must overwrite; a caller drawing from these metrics
    // would otherwise read 99 columns.
    m.gmBlackBoxX = 99;
    EXPECT_NE(Cash.GetGlyph(CodeE, m), nullptr);
    EXPECT_EQ(m.gmBlackBoxX, 0u); // not A's glyph from the slot it would have taken
    EXPECT_EQ(m.gmBlackBoxY, 0u);
    const std::uint8_t* box = Cash.GetGlyph(CodeA, m);
    EXPECT_EQ(Glyphs.Renders(CodeA), 1); // A is still cached
    EXPECT_EQ(Picture(box, m)[1], "o###o");

    std::vector<std::uint8_t> buffer(64, 0xEE);
    EXPECT_FALSE(Cash.Rasterize(CodeE, m, buffer.data(), buffer.size()));
    EXPECT_EQ(m.gmBlackBoxX, 0u);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto v) { return v == 0xEE; }));
}

TEST_F(FontCashTest, CodesWithoutAPositionAreNotCached) {
    Cash.SetFont(Font(-24));
    Glyphs.ClearCalls();
    // Zero, and values above 0xFF but below the double-byte range, map to position -1; GetGlyph
    // then answers with an empty glyph without asking the rasteriser.
    for (std::uint16_t code : {0x0000, 0x0101, 0x4142, 0x7FFF}) {
        GlyphMetrics m;
        EXPECT_NE(Cash.GetGlyph(code, m), nullptr);
        EXPECT_EQ(m.gmBlackBoxX, 0u) << std::hex << code;
        EXPECT_EQ(TFontCash::CodePosition(code), -1);
    }
    EXPECT_TRUE(Glyphs.Calls().empty());
}

TEST_F(FontCashTest, SetCountBelowTwoIsRefused) {
    Cash.SetFont(Font(-24));
    Cash.SetCount(4);
    GlyphMetrics m;
    Cash.GetGlyph(CodeA, m);
    // Refused counts must leave the slots as they are, so A is still a hit afterwards; the
    // accepted count below drops the cached glyphs, hence the second rendering.
    for (std::int32_t n : {0, -1, 1}) {
        Cash.SetCount(n);
        EXPECT_EQ(Cash.SlotCount, 4) << n;
    }
    Cash.GetGlyph(CodeA, m);
    EXPECT_EQ(Glyphs.Renders(CodeA), 1); // nothing was rebuilt
    Cash.SetCount(2);
    EXPECT_EQ(Cash.SlotCount, 2);
    Cash.GetGlyph(CodeA, m);
    EXPECT_EQ(Glyphs.Renders(CodeA), 2);
}

TEST_F(FontCashTest, ClearIndexRendersAgainWithoutLosingSlots) {
    Cash.SetFont(Font(-24));
    Cash.SetCount(4);
    const std::uint16_t codes[] = {CodeA, CodeB, CodeC, CodeD};
    GlyphMetrics m;
    for (std::uint16_t code : codes) Cash.GetGlyph(code, m);
    Cash.ClearIndex();
    EXPECT_EQ(Cash.RecentHead->GlyphCode, CodeD); // codes and order are kept
    EXPECT_EQ(Cash.RecentTail->GlyphCode, CodeA);
    // These requests miss although the slots still carry the same codes: a hit depends on the
    // index, not on the code in the slot.
    for (std::uint16_t code : codes) Cash.GetGlyph(code, m);
    for (std::uint16_t code : codes) EXPECT_EQ(Glyphs.Renders(code), 2);
    // All four fit again: no slot was lost.
    for (std::uint16_t code : codes) Cash.GetGlyph(code, m);
    for (std::uint16_t code : codes) EXPECT_EQ(Glyphs.Renders(code), 2);
}

TEST_F(FontCashTest, SetFontForgetsEveryGlyph) {
    Cash.SetFont(Font(-24));
    GlyphMetrics m;
    Cash.GetGlyph(CodeA, m);
    // Same height, different face: the box layout would still fit, so a stale glyph would show up
    // just as the wrong typeface.
    Cash.SetFont(Font(-24, "ＭＳ 明朝"));
    EXPECT_EQ(Cash.FaceName, "ＭＳ 明朝");
    Cash.GetGlyph(CodeA, m);
    EXPECT_EQ(Glyphs.Renders(CodeA), 2);
    EXPECT_EQ(Glyphs.Calls().back().Face, "ＭＳ 明朝");
}

// The cache on the real fonts, at a direct and a supersampled size.
TEST(FontCashFreeType, RendersKanjiWithTheRealFonts) {
    platform::FreeTypeRasteriser glyphs;
    for (std::int32_t height : {-20, -28}) {
        TFontCash cash(glyphs);
        cash.SetFont(Font(height));
        cash.SetCount(1024);
        GlyphMetrics m;
        const std::uint8_t* box = cash.GetGlyph(0x8ABF, m); // 漢
        const std::uint32_t cell = static_cast<std::uint32_t>(-height);
        // The ring takes 2 in each direction; a blank direct glyph would stop there, a blank
        // supersampled one in its height.
        ASSERT_GT(m.gmBlackBoxX, 2u);
        ASSERT_GT(m.gmBlackBoxY, 2u);
        EXPECT_LE(m.gmBlackBoxX, cell + 2);
        EXPECT_LE(m.gmBlackBoxY, cell + 2);
        EXPECT_EQ(m.gmCellIncX, static_cast<std::int16_t>(cell));
        const auto rows = Picture(box, m);
        std::size_t ink = 0, halo = 0;
        for (const std::string& row : rows) {
            ink += std::count_if(row.begin(), row.end(), [](char c) { return c == '#' || c == '+'; });
            halo += std::count(row.begin(), row.end(), 'o');
        }
        EXPECT_GT(ink, cell * 2);
        EXPECT_GT(halo, 0u);
        cash.GetGlyph(0x20, m);
        EXPECT_EQ(m.gmCellIncX, static_cast<std::int16_t>(cell / 2));
    }
}

} // namespace
