/*
 * Tests the code table for double-byte characters and two glyph services, one that hands out
 * shapes set by the test and one that renders real fonts through FreeType. Both answer
 * GetGlyphOutline by the same rules: a null buffer asks for the size, a buffer is filled with rows
 * padded to four bytes, 0 means a blank glyph and -1 a failure. Gray pixels run from 0 to 64, and
 * mono rows hold one bit per pixel with the leftmost in the high bit. The FreeType tests need the
 * IPA fonts installed, because the expected families and sizes come from them.
 */
#include "platform/FreeTypeGlyphs.h"
#include "platform/HeadlessGlyphs.h"
#include "platform/SjisCodes.h"
#include "tests/fixtures/GlyphShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using platform::FontFace;
using platform::GlyphFormat;
using platform::GlyphMatrix;
using platform::GlyphMetrics;
using platform::GlyphRowBytes;

TEST(SjisCodes, MapsCodePage932) {
    struct Case {
        std::uint16_t Code;
        char32_t Unicode;
    };
    // Single bytes from 0xA1 to 0xDF are half-width katakana at a fixed distance: 0xB1 - 0xA1 =
    // 0x10, and U+FF61 + 0x10 = U+FF71. 0x8160 must give U+FF5E as Windows does, where other
    // Shift-JIS tables give U+301C. The answer 0 stands for no character: a lead byte alone
    // (0x81), an unassigned cell (0x8540), a first byte that leads nothing (0x4142) or a second
    // byte that cannot occur (0x827F).
    const Case cases[] = {
        {0x41, U'A'},     {0x5C, U'\\'},    {0x7E, U'~'},     {0xA1, U'\uFF61'},
        {0xB1, U'\uFF71'}, {0xDF, U'\uFF9F'}, {0x8140, U'\u3000'}, {0x82A0, U'\u3042'},
        {0x8ABF, U'\u6F22'}, {0x8160, U'\uFF5E'}, {0x815F, U'\uFF3C'}, {0x8740, U'\u2460'},
        {0, 0},           {0x81, 0},        {0x8540, 0},      {0x4142, 0},
        {0x827F, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SjisCodeToUnicode(c.Code), c.Unicode) << std::hex << c.Code;
}

TEST(FontPixels, NegativeAndPositiveHeightsAreThePixelHeight) {
    EXPECT_EQ(platform::FontPixelHeight(-28), 28);
    EXPECT_EQ(platform::FontPixelHeight(28), 28);
    EXPECT_EQ(platform::FontPixelHeight(0), platform::DefaultFontPixels);
    // This is the lowest 32-bit value, which has no positive counterpart, so simply negating it
    // would overflow. The result is capped at MaxFontPixels.
    EXPECT_EQ(platform::FontPixelHeight(-0x7FFFFFFF - 1), platform::MaxFontPixels);
}

TEST(HeadlessGlyphs, GivesShapesPaddedRowsAndShortBuffersTheTopRows) {
    platform::HeadlessRasteriser glyphs;
    // The numbers are the origin (1, 7) and the advance 20. As the gray bytes below show, # is 64,
    // h is 32, 1 is 1 and a dot is 0.
    glyphs.SetGlyph(0x82A0, fixtures::ShapeFromRows({"#.#.#", "h1..#", "....#"}, 1, 7, 20));
    glyphs.SetFailing(0x82A2);
    auto font = glyphs.OpenFont("x", -20);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetTextMetrics().tmHeight, 20);
    EXPECT_EQ(font->GetTextMetrics().tmAscent + font->GetTextMetrics().tmDescent, 20);

    GlyphMetrics m;
    std::vector<std::uint8_t> buffer(24, 0xEE);
    // Five gray pixels take 5 bytes and are padded to 8, so three rows make 24.
    ASSERT_EQ(font->GetGlyphOutline(0x82A0, GlyphFormat::Gray, {}, m, buffer.data(), buffer.size()), 24);
    EXPECT_EQ(m.gmBlackBoxX, 5u);
    EXPECT_EQ(m.gmBlackBoxY, 3u);
    EXPECT_EQ(m.gmptGlyphOrigin.x, 1);
    EXPECT_EQ(m.gmptGlyphOrigin.y, 7);
    EXPECT_EQ(m.gmCellIncX, 20);
    const std::vector<std::uint8_t> gray = {64, 0, 64, 0, 64, 0, 0, 0, 32, 1, 0, 0,
                                            64, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0};
    EXPECT_EQ(buffer, gray);

    std::vector<std::uint8_t> shortBuffer(12, 0xEE);
    // A mono row of five pixels takes 4 bytes. The 9 bytes offered hold two whole rows, so the
    // third is not begun, yet the answer is still the full size of 12.
    EXPECT_EQ(font->GetGlyphOutline(0x82A0, GlyphFormat::Mono, {}, m, shortBuffer.data(), 9), 12);
    // The first row is 10101000 in bits, or 0xA8. In the second, 0x88, the pixel of 32 became ink
    // and the pixel of 1 did not.
    const std::vector<std::uint8_t> mono = {0xA8, 0, 0, 0, 0x88, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(shortBuffer, mono);

    EXPECT_EQ(font->GetGlyphOutline(0x82A2, GlyphFormat::Gray, {}, m, nullptr, 0), -1);
    // A code without a shape is blank and not a failure: the box is empty, but the advance of 20
    // still moves the text on.
    EXPECT_EQ(font->GetGlyphOutline(0x82A4, GlyphFormat::Gray, {}, m, nullptr, 0), 0);
    EXPECT_EQ(m.gmBlackBoxX, 0u);
    EXPECT_EQ(m.gmCellIncX, 20);
    // Only the gray and the mono call asked for this code. The list of calls also holds the failed
    // and the blank one, which makes four.
    EXPECT_EQ(glyphs.Renders(0x82A0), 2);
    EXPECT_EQ(glyphs.Calls().size(), 4u);
}

// The real service with the IPA fonts.
class FreeTypeGlyphs : public ::testing::Test {
protected:
    // Fetches a glyph the way a caller has to: ask for the size with a null buffer, then call
    // again with room for it. Both calls fill m and must agree on the size.
    static std::vector<std::uint8_t> Outline(FontFace& font, std::uint16_t code, GlyphFormat format,
                                             GlyphMetrics& m) {
        const std::int32_t size = font.GetGlyphOutline(code, format, GlyphMatrix{}, m, nullptr, 0);
        EXPECT_GE(size, 0) << std::hex << code;
        // ASSERT macros cannot be used in a function that returns a value, so the failure is noted
        // above and an empty outline ends the helper here.
        if (size < 0) return {};
        // One spare byte shows that nothing is written past the outline.
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size) + 1, 0xEE);
        EXPECT_EQ(font.GetGlyphOutline(code, format, GlyphMatrix{}, m, buffer.data(), buffer.size()), size);
        EXPECT_EQ(buffer.back(), 0xEE);
        buffer.pop_back();
        return buffer;
    }

    // Fonts opened in a test body are locals and so are destroyed before this member.
    platform::FreeTypeRasteriser Glyphs;
};

TEST_F(FreeTypeGlyphs, WindowsFacesMapToTheIpaFonts) {
    EXPECT_EQ(Glyphs.FamilyFor("ＭＳ ゴシック"), "IPAGothic");
    EXPECT_EQ(Glyphs.FamilyFor("ＭＳ 明朝"), "IPAMincho");
    EXPECT_EQ(Glyphs.FamilyFor("ＭＳ Ｐゴシック"), "IPAPGothic");
    // Any other face still gets a font that has Japanese.
    EXPECT_FALSE(Glyphs.FamilyFor("No Such Face").empty());
    auto font = Glyphs.OpenFont("No Such Face", -24);
    ASSERT_TRUE(font);
    GlyphMetrics m;
    EXPECT_GT(font->GetGlyphOutline(0x82A0, GlyphFormat::Gray, {}, m, nullptr, 0), 0);
}

TEST_F(FreeTypeGlyphs, CellHeightIsThePixelHeight) {
    for (const char* face : {"ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック"}) {
        for (std::int32_t height : {-18, -20, -22, -23, -24, -28, -46, 24, 12}) {
            auto font = Glyphs.OpenFont(face, height);
            ASSERT_TRUE(font);
            const platform::TextMetrics& tm = font->GetTextMetrics();
            // Either sign of the height asks for the same cell height here.
            const std::int32_t pixels = height < 0 ? -height : height;
            EXPECT_EQ(tm.tmHeight, pixels);
            EXPECT_EQ(tm.tmAscent + tm.tmDescent, pixels);
            EXPECT_EQ(tm.tmInternalLeading, 0);
            EXPECT_GT(tm.tmDescent, 0);
            // For 12 pixels the limit is 3, so the descent has to be 1 or 2.
            EXPECT_LT(tm.tmDescent, pixels / 4);
        }
    }
    auto font = Glyphs.OpenFont("ＭＳ ゴシック", -24);
    ASSERT_TRUE(font);
    // 1802 * 24 / 2048 is 21.1, which gives 21 and leaves 3 for the descent.
    EXPECT_EQ(font->GetTextMetrics().tmAscent, 21); // 1802 of 2048 units above the baseline
}

TEST_F(FreeTypeGlyphs, BlankGlyphsHaveAnEmptyBox) {
    auto font = Glyphs.OpenFont("ＭＳ ゴシック", -24);
    ASSERT_TRUE(font);
    // The ASCII space advances by half the cell and the double-byte space by all of it.
    for (auto [code, advance] : {std::pair<std::uint16_t, int>{0x20, 12}, {0x8140, 24}}) {
        GlyphMetrics m;
        // The stale 99 shows that the call clears the box itself, even when there is nothing to
        // draw.
        m.gmBlackBoxX = 99;
        EXPECT_EQ(font->GetGlyphOutline(code, GlyphFormat::Gray, {}, m, nullptr, 0), 0);
        EXPECT_EQ(m.gmBlackBoxX, 0u);
        EXPECT_EQ(m.gmBlackBoxY, 0u);
        EXPECT_EQ(m.gmCellIncX, advance);
        EXPECT_EQ(font->GetGlyphOutline(code, GlyphFormat::Mono, {}, m, nullptr, 0), 0);
    }
}

TEST_F(FreeTypeGlyphs, SingleByteKatakanaAreHalfWidth) {
    auto font = Glyphs.OpenFont("ＭＳ ゴシック", -24);
    ASSERT_TRUE(font);
    GlyphMetrics half, full;
    // The same kana exists as one byte and as two. In this fixed-width face that decides the
    // advance, 12 or 24 of 24 pixels.
    const auto a = Outline(*font, 0xB1, GlyphFormat::Gray, half);  // ｱ
    const auto b = Outline(*font, 0x8341, GlyphFormat::Gray, full); // ア
    EXPECT_EQ(half.gmCellIncX, 12);
    EXPECT_EQ(full.gmCellIncX, 24);
    EXPECT_GT(half.gmBlackBoxX, 0u);
    EXPECT_LE(half.gmBlackBoxX, 12u);
    EXPECT_GT(full.gmBlackBoxX, 12u);
}

TEST_F(FreeTypeGlyphs, OutlinesOfBothFormatsHavePaddedRows) {
    for (std::int32_t height : {-18, -24, -28}) {
        auto font = Glyphs.OpenFont("ＭＳ 明朝", height);
        ASSERT_TRUE(font);
        GlyphMetrics m;
        const auto gray = Outline(*font, 0x8ABF, GlyphFormat::Gray, m); // 漢
        ASSERT_GT(m.gmBlackBoxX, 0u);
        ASSERT_GT(m.gmBlackBoxY, 0u);
        EXPECT_LE(m.gmBlackBoxX, static_cast<std::uint32_t>(-height));
        EXPECT_LE(m.gmBlackBoxY, static_cast<std::uint32_t>(-height));
        EXPECT_GT(m.gmptGlyphOrigin.y, 0);
        const std::size_t grayRow = GlyphRowBytes(GlyphFormat::Gray, m.gmBlackBoxX);
        ASSERT_EQ(gray.size(), grayRow * m.gmBlackBoxY);
        // Full cover is 64 and not 255, so code that blends these pixels must divide by 64.
        EXPECT_EQ(*std::max_element(gray.begin(), gray.end()), 64);
        // Padding has to be zero: a box 22 wide has rows of 24 bytes, and bytes 22 and 23 are
        // checked here.
        for (std::size_t y = 0; y < m.gmBlackBoxY; ++y)
            for (std::size_t x = m.gmBlackBoxX; x < grayRow; ++x) EXPECT_EQ(gray[y * grayRow + x], 0);

        // This call overwrites m, so the row size and the loops below must use the mono box, which
        // may differ from the gray one.
        const auto mono = Outline(*font, 0x8ABF, GlyphFormat::Mono, m);
        ASSERT_GT(m.gmBlackBoxX, 0u);
        const std::size_t monoRow = GlyphRowBytes(GlyphFormat::Mono, m.gmBlackBoxX);
        EXPECT_EQ(monoRow % 4, 0u);
        ASSERT_EQ(mono.size(), monoRow * m.gmBlackBoxY);
        bool ink = false;
        for (std::size_t y = 0; y < m.gmBlackBoxY; ++y) {
            for (std::size_t x = 0; x < monoRow * 8; ++x) {
                // Pixel 10, for example, is in byte 1 under the mask 0x80 >> 2 = 0x20.
                const bool bit = mono[y * monoRow + x / 8] & (0x80 >> (x % 8));
                if (x >= m.gmBlackBoxX) {
                    EXPECT_FALSE(bit);
                }
                ink = ink || bit;
            }
        }
        EXPECT_TRUE(ink);
    }
}

TEST_F(FreeTypeGlyphs, ShortBufferGetsWholeTopRowsOnly) {
    auto font = Glyphs.OpenFont("ＭＳ ゴシック", -28);
    ASSERT_TRUE(font);
    GlyphMetrics m;
    const auto whole = Outline(*font, 0x8ABF, GlyphFormat::Gray, m);
    const std::size_t row = GlyphRowBytes(GlyphFormat::Gray, m.gmBlackBoxX);
    std::vector<std::uint8_t> buffer(whole.size(), 0xEE);
    // Three and a half rows: the half row must stay untouched, so everything from the fourth row
    // on keeps its 0xEE.
    const std::size_t given = row * 3 + row / 2;
    EXPECT_EQ(font->GetGlyphOutline(0x8ABF, GlyphFormat::Gray, {}, m, buffer.data(), given),
              static_cast<std::int32_t>(whole.size()));
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + row * 3, buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + row * 3, buffer.end(), [](auto v) { return v == 0xEE; }));
}

TEST_F(FreeTypeGlyphs, CodesThatAreNoCharacterFail) {
    auto font = Glyphs.OpenFont("ＭＳ ゴシック", -24);
    ASSERT_TRUE(font);
    GlyphMetrics m;
    // These must give -1 and not 0, or a caller would take them for blank glyphs.
    for (std::uint16_t code : {0x8540, 0x81, 0x4142})
        EXPECT_EQ(font->GetGlyphOutline(code, GlyphFormat::Gray, {}, m, nullptr, 0), -1) << std::hex << code;
}

} // namespace
