#include "graphics/DibBox.h"

#include "graphics/FontCash.h"
#include "graphics/TextLayout.h"
#include "platform/HeadlessGlyphs.h"
#include "tests/fixtures/GlyphShapes.h"
#include "tests/fixtures/Units.h"
#include "tests/graphics/UnitCompare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fixtures::GetPixel;
using fixtures::MakeUnit;
using fixtures::Pixel;
using fixtures::ShapeFromRows;
using testsupport::SamePixels;

constexpr std::uint16_t CodeA = 0x82A0; // あ
constexpr std::uint16_t CodeI = 0x82A2; // い

// The blend written out, not looked up.
std::uint8_t Blend(int a, int s, int d) {
    return static_cast<std::uint8_t>((a * s + 127) / 255 + ((255 - a) * d + 127) / 255);
}
Pixel BlendPixel(int a, Pixel s, Pixel d) { return Pixel{Blend(a, s.B, d.B), Blend(a, s.G, d.G), Blend(a, s.R, d.R), d.A}; }
Pixel Of(const TDIBBox& box, int colour) {
    const PaletteEntry& c = box.Colours()[static_cast<std::size_t>(colour)];
    return Pixel{c.Blue, c.Green, c.Red, 0};
}

std::unique_ptr<TDIBUnit> Copy(const TDIBUnit& unit) {
    auto copy = MakeUnit(unit.Width, unit.Height, unit.BytesPerPixel * 8);
    fixtures::FillUnit(*copy, [&](int x, int y) { return GetPixel(unit, x, y); });
    return copy;
}

// A 24-pixel font: drawn directly, with a descent of 6 and an ascent of 18.
// A glyph whose origin is (0, 18) has its box's top left at the cursor, and
// its first ink pixel one further right and down (the halo ring).
class TextDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        Glyphs.SetGlyph(CodeA, ShapeFromRows({"#"}, 0, 18, 24));
        Box.Glyphs = &Glyphs;
        Box.Create(64, 40);
        Box.Font->Name = "ＭＳ ゴシック";
        Box.Font->Height = -24;
        Box.SetDefaultFont(64);
        Box.GlyphMode = true;
        Box.Shadow = false;
        Layout = Box.NewLayout();
        Layout->LayoutName = "t";
        Layout->LayoutFont = *Box.Font;
        Layout->Columns = 10;
        Layout->Rows = 2;
        Layout->ShadowColour = 2;
        Layout->OutlineColour = 8;
        Box.CalcLayoutRect(Layout);
        Box.AttachFontCash(Layout, 64);
        Glyphs.ClearCalls();
    }

    // The codes whose outlines were fetched, in order.
    std::vector<std::uint16_t> Rendered() const {
        std::vector<std::uint16_t> codes;
        for (const auto& call : Glyphs.Calls())
            if (call.Filled) codes.push_back(call.Code);
        return codes;
    }

    void Begin(const char* text, std::int32_t x, std::int32_t y) {
        Layout->OriginX = x;
        Layout->OriginY = y;
        Box.BeginText(Layout, 0, text);
    }

    platform::HeadlessRasteriser Glyphs;
    TDIBBox Box;
    tagTXTLAYOUT* Layout = nullptr;
    std::unique_ptr<TDIBUnit> Target = MakeUnit(64, 40, 24);
};

TEST_F(TextDrawTest, AdvancesOfHalfAndFullWidthCharactersAndSpaces) {
    struct Case {
        std::uint16_t Code;
        std::int32_t CharGap, Advance;
        bool Asked;
    } cases[] = {
        {'A', 0, 12, true}, {CodeA, 0, 24, true}, {0x20, 0, 12, false}, {0x8140, 0, 24, false},
        {0xB1, 0, 12, true}, // a half-width katakana is one byte
        {'A', 2, 13, true},  {CodeA, 2, 26, true}, {0x20, 3, 13, false},
    };
    for (const Case& c : cases) {
        Layout->CharGap = c.CharGap;
        Begin("", 4, 4);
        ASSERT_TRUE(Box.BeginDraw(Target.get(), Layout, 0, 0));
        Layout->LayoutFontCash->ClearIndex();
        Glyphs.ClearCalls();
        EXPECT_EQ(Box.DrawChar(Layout, c.Code), c.Advance) << std::hex << c.Code;
        EXPECT_EQ(Layout->CursorX, 4 + c.Advance);
        EXPECT_EQ(!Glyphs.Calls().empty(), c.Asked) << std::hex << c.Code;
        Box.EndDraw(Layout);
    }
}

TEST_F(TextDrawTest, DrawCharDrawsOnlyInsideAPass) {
    Begin("", 4, 4);
    EXPECT_EQ(Box.DrawChar(Layout, CodeA), 0);
    EXPECT_EQ(Layout->CursorX, 4);
    // A cursor outside the target opens no pass.
    Begin("", 64, 4);
    EXPECT_FALSE(Box.BeginDraw(Target.get(), Layout, 0, 0));
    EXPECT_EQ(Layout->SavedFont, nullptr);
    Begin("", 4, 4);
    EXPECT_FALSE(Box.BeginDraw(Target.get(), Layout, -5, 0));
    EXPECT_EQ(Layout->CursorX, -1); // the offset stays applied
    Begin("", 4, 4);
    ASSERT_TRUE(Box.BeginDraw(Target.get(), Layout, 1, 2));
    EXPECT_EQ(Layout->CursorX, 5);
    EXPECT_EQ(Layout->CursorY, 6);
    EXPECT_NE(Layout->SavedFont, nullptr);
    EXPECT_EQ(Layout->DrawTarget, Target.get());
    Box.EndDraw(Layout);
    EXPECT_EQ(Layout->SavedFont, nullptr);
    EXPECT_EQ(Box.DrawChar(Layout, CodeA), 0);
}

TEST_F(TextDrawTest, AFullyCoveredPixelKeepsAHintOfTheBackground) {
    fixtures::FillUnit(*Target, [](int, int) { return Pixel{255, 255, 255, 0}; });
    Begin("あ", 10, 5);
    Box.DrawText(Target.get(), Layout);
    Layout->TextColour = 0;
    // Colour 15 over white: white; and colour 0 (1, 1, 1) over white below.
    EXPECT_EQ(GetPixel(*Target, 11, 6), (Pixel{255, 255, 255, 0}));
    const char* black = "あ";
    Box.BeginText(Layout, 0, black);
    Layout->CursorY = 20;
    ASSERT_TRUE(Box.BeginDraw(Target.get(), Layout, 0, 0));
    Layout->TextColour = 0;
    Box.DrawChar(Layout, CodeA);
    Box.EndDraw(Layout);
    // 252 of 255 of the colour: 1 + 3.
    EXPECT_EQ(GetPixel(*Target, 11, 21), (Pixel{4, 4, 4, 0}));
    EXPECT_EQ(GetPixel(*Target, 10, 21), (Pixel{255, 255, 255, 0})); // the halo is not drawn
}

TEST_F(TextDrawTest, ShadowIsDrawnRightDownLeftUpThenTheText) {
    // One dot: the four shadow copies land on its halo, untouched by the text.
    Box.Shadow = true;
    Begin("あ", 10, 5);
    Box.DrawText(Target.get(), Layout);
    const Pixel red = BlendPixel(252, Of(Box, 2), Pixel{});
    const Pixel white = BlendPixel(252, Of(Box, 15), Pixel{});
    EXPECT_EQ(GetPixel(*Target, 11, 6), white);
    for (auto [x, y] : {std::pair{12, 6}, {11, 7}, {10, 6}, {11, 5}}) EXPECT_EQ(GetPixel(*Target, x, y), red) << x << "," << y;
    EXPECT_EQ(GetPixel(*Target, 12, 7), Pixel{});

    // Where copies overlap their order shows in the rounding: the right and
    // left copies meet on the first row, the lower and upper ones in the
    // first column, light over dark and dark over light. The same blits made
    // by hand in that order give the same pixels, the reverse order not.
    Glyphs.SetGlyph(CodeI, ShapeFromRows({"8.2", "...", "2.."}, 0, 18, 24));
    auto target = MakeUnit(20, 12, 24);
    fixtures::FillUnit(*target, [](int, int) { return Pixel{100, 100, 100, 0}; });
    auto expected = Copy(*target);
    auto reordered = Copy(*target);
    Begin("い", 4, 3);
    Box.DrawText(target.get(), Layout);

    platform::GlyphMetrics m;
    Box.CurrentGlyph = Layout->LayoutFontCash->GetGlyph(CodeI, m);
    Box.CurrentGlyphBytes = Layout->LayoutFontCash->BoxSize();
    const int x = 4, y = 3 - 6;
    auto blits = [&](TDIBUnit* unit, const std::vector<std::pair<int, int>>& order) {
        Box.DrawColour = 2;
        for (auto [dx, dy] : order) Box.BlitGlyph(m, unit, x + dx, y + dy, 24);
        Box.DrawColour = 15;
        Box.BlitGlyph(m, unit, x, y, 24);
    };
    blits(expected.get(), {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    blits(reordered.get(), {{0, -1}, {-1, 0}, {0, 1}, {1, 0}});
    EXPECT_TRUE(SamePixels(*target, *expected));
    EXPECT_NE(std::memcmp(reordered->Pixels, expected->Pixels, expected->PixelBytes), 0);
}

TEST_F(TextDrawTest, TwoColoursPutTheOutlineOnTheHalo) {
    Box.TwoColour = true;
    Box.OutlineColour = 0;
    fixtures::FillUnit(*Target, [](int x, int y) { return fixtures::PatternPixel(x, y); });
    const auto before = Copy(*Target);
    Begin("あ", 10, 5);
    Layout->TextColour = 99; // no such colour: drawn in colour 15
    ASSERT_TRUE(Box.BeginDraw(Target.get(), Layout, 0, 0));
    EXPECT_EQ(Box.DrawChar(Layout, CodeA), 24);
    Box.EndDraw(Layout);
    EXPECT_EQ(Box.OutlineColour, 8);
    const Pixel outline{24, 24, 24, 0};
    for (auto [px, py] : {std::pair{12, 6}, {11, 7}, {10, 6}, {11, 5}}) EXPECT_EQ(GetPixel(*Target, px, py), outline);
    EXPECT_EQ(GetPixel(*Target, 11, 6), BlendPixel(252, Of(Box, 15), GetPixel(*before, 11, 6)));
    // Corners of the ring are not halo.
    EXPECT_EQ(GetPixel(*Target, 10, 5), GetPixel(*before, 10, 5));
    EXPECT_EQ(GetPixel(*Target, 12, 7), GetPixel(*before, 12, 7));
}

TEST_F(TextDrawTest, GlyphsOnThirtyTwoBitTargetsBecomeOpaque) {
    auto target = MakeUnit(16, 8, 32);
    Begin("あ", 2, 1);
    Box.DrawText(target.get(), Layout);
    EXPECT_EQ(GetPixel(*target, 3, 2), (Pixel{252, 252, 252, 255}));
    EXPECT_EQ(GetPixel(*target, 2, 2).A, 0);
    // Surfaces of palette or 5-5-5 pixels are not drawn on.
    auto palette = MakeUnit(16, 8, 8);
    Begin("あ", 2, 1);
    Box.DrawText(palette.get(), Layout);
    EXPECT_EQ(GetPixel(*palette, 3, 2), Pixel{});
}

// What DrawText draws of texts with codes in them: the outlines fetched (a
// fresh cache fetches each code once) and how far the cursor went.
struct SkipCase {
    std::string Text;
    std::vector<std::uint16_t> Drawn;
    std::int32_t Advance;
};

TEST_F(TextDrawTest, DrawTextSkipsTheTextCodes) {
    const std::string letters31 = [] {
        std::string s;
        for (int i = 0; i < 31; ++i) s += "Ａ";
        return s;
    }();
    const SkipCase cases[] = {
        {"/cあ", {CodeA}, 24},
        {"[Lあ]", {CodeA}, 24},
        {"/pあ", {CodeA}, 24},
        {"/xあ", {'/', 'x', CodeA}, 48},
        {"[xあ", {'[', 'x', CodeA}, 48},
        {"<12ＡＢ>あ", {CodeA}, 24},
        {"<Aあ", {}, 0},
        {"<1Aあ", {}, 0},
        {"<01Ａ>あ", {}, 0},
        {"<12ＡＢ", {}, 0},
        // A pair that is no letter ends the sequence and goes with it.
        {"<12Ａ漢X", {'X'}, 12},
        // After 31 letters the sequence ends by itself.
        {"<12" + letters31 + "あ", {CodeA}, 24},
        {"<12" + letters31 + ">", {'>'}, 12},
        {"あ\x82", {CodeA}, 24},
        {"ｱ/", {0xB1, '/'}, 24},
    };
    for (const SkipCase& c : cases) {
        TDIBBox box;
        box.Glyphs = &Glyphs;
        box.Create(400, 40);
        box.GlyphMode = true;
        tagTXTLAYOUT* layout = box.NewLayout();
        layout->LayoutFont = *Box.Font;
        layout->Rows = 1;
        box.CalcLayoutRect(layout);
        box.AttachFontCash(layout, 64);
        box.BeginText(layout, 0, c.Text.c_str());
        Glyphs.ClearCalls();
        box.DrawText(nullptr, layout);
        EXPECT_EQ(Rendered(), c.Drawn) << c.Text;
        EXPECT_EQ(layout->CursorX, c.Advance) << c.Text;
    }
}

TEST_F(TextDrawTest, ASmallLetterSequenceLeavesTheCursorWhereItBegan) {
    Begin("<12ＡＢ>あ", 10, 5);
    Box.DrawText(Target.get(), Layout);
    EXPECT_EQ(GetPixel(*Target, 11, 6), BlendPixel(252, Of(Box, 15), Pixel{}));
    EXPECT_EQ(Layout->LineChars, 1);
}

TEST_F(TextDrawTest, DrawCharAtTheRightEdge) {
    // A glyph wider than what is left of the row is cut at the edge; one that
    // begins beyond it is not drawn and the cursor stays.
    Glyphs.SetGlyph(CodeI, fixtures::SolidShape(20, 2, 64, 0, 24, 24));
    auto target = MakeUnit(50, 30, 24);
    Begin("", 24, 0);
    Layout->CursorY = 6; // the glyph's top row is the target's top row, the last in memory
    ASSERT_TRUE(Box.BeginDraw(target.get(), Layout, 0, 0));
    EXPECT_EQ(Box.DrawChar(Layout, CodeI), 24);
    EXPECT_EQ(Layout->CursorX, 48);
    EXPECT_EQ(Box.DrawChar(Layout, CodeI), 24); // begins at 48: cut to two columns
    EXPECT_EQ(Box.DrawChar(Layout, CodeI), 0);  // begins at 72
    EXPECT_EQ(Box.DrawChar(Layout, CodeA), 0);
    EXPECT_EQ(Layout->CursorX, 72);
    Box.EndDraw(Layout);
    const Pixel ink = BlendPixel(252, Of(Box, 15), Pixel{});
    EXPECT_EQ(GetPixel(*target, 25, 1), ink);
    EXPECT_EQ(GetPixel(*target, 49, 1), ink);
    EXPECT_EQ(GetPixel(*target, 49, 2), ink);
    EXPECT_EQ(GetPixel(*target, 48, 0), Pixel{}); // the halo ring
    // Nothing ran over into the row above, the next one in memory.
    for (int x = 0; x < 24; ++x) {
        EXPECT_EQ(GetPixel(*target, x, 0), Pixel{}) << x;
        EXPECT_EQ(GetPixel(*target, x, 1), Pixel{}) << x;
    }
}

TEST_F(TextDrawTest, GlyphsAreCutAtTheBottomRow) {
    Glyphs.SetGlyph(CodeI, fixtures::SolidShape(4, 20, 64, 0, 18, 24));
    auto target = MakeUnit(30, 10, 24);
    Begin("い", 2, 2);
    Box.DrawText(target.get(), Layout);
    const Pixel ink = BlendPixel(252, Of(Box, 15), Pixel{});
    for (int y = 3; y < 10; ++y) EXPECT_EQ(GetPixel(*target, 3, y), ink) << y;
    // A glyph whose top lies below the target is not drawn at all.
    Begin("い", 2, 10);
    Layout->CursorY = 10;
    EXPECT_FALSE(Box.BeginDraw(target.get(), Layout, 0, 0));
}

TEST_F(TextDrawTest, DirtyRectangleOfTheBackBufferGrowsByWhatIsWritten) {
    Box.BackBuffer->ResetDirty();
    Begin("あ", 10, 5);
    Box.DrawText(nullptr, Layout);
    EXPECT_EQ(Box.BackBuffer->DirtyLeft, 10);
    EXPECT_EQ(Box.BackBuffer->DirtyTop, 5);
    EXPECT_EQ(Box.BackBuffer->DirtyRight, 13);
    EXPECT_EQ(Box.BackBuffer->DirtyBottom, 8);
    // Another target leaves it alone.
    Box.BackBuffer->ResetDirty();
    Begin("あ", 10, 5);
    Box.DrawText(Target.get(), Layout);
    EXPECT_FALSE(Box.BackBuffer->IsDirty());
}

TEST_F(TextDrawTest, ALayoutWithoutACacheDrawsInTheCompositorsFont) {
    Glyphs.SetGlyph(20, CodeA, ShapeFromRows({"#", "#"}, 0, 18, 20));
    Layout->LayoutFontCash.reset();
    Layout->LayoutFont.Height = -20;
    Box.CalcLayoutRect(Layout);
    Begin("ああ", 10, 5);
    Box.DrawText(Target.get(), Layout);
    // Each time rendered anew, from the compositor's 24-pixel font (one dot),
    // placed with this layout's 20-pixel cell and advance.
    ASSERT_EQ(Rendered().size(), 2u);
    EXPECT_EQ(Glyphs.Calls().back().Height, -24);
    const Pixel ink = BlendPixel(252, Of(Box, 15), Pixel{});
    // y = 5 - descent 5; top = y + 20 - 18.
    EXPECT_EQ(GetPixel(*Target, 11, 3), ink);
    EXPECT_EQ(GetPixel(*Target, 31, 3), ink);
    EXPECT_EQ(GetPixel(*Target, 11, 4), Pixel{});
}

TEST_F(TextDrawTest, DrawLayoutDrawsTheFrameThenTheText) {
    auto frame = MakeUnit(8, 4, 24);
    fixtures::FillUnit(*frame, [](int, int) { return Pixel{0, 0, 200, 0}; });
    Layout->FrameUnit = frame.get();
    Layout->FrameX = 20;
    Layout->FrameY = 10;
    Layout->OriginX = 0;
    Layout->OriginY = 0;
    Box.BeginText(Layout, 0, "あ");
    Box.DrawLayout(Target.get(), Layout);
    EXPECT_EQ(GetPixel(*Target, 20, 10), (Pixel{0, 0, 200, 0}));
    EXPECT_EQ(GetPixel(*Target, 21, 11), BlendPixel(252, Of(Box, 15), Pixel{0, 0, 200, 0}));
    EXPECT_EQ(Box.DrawLetters(Layout, "ab"), -1);
}

// --- The plain text output ---

TEST_F(TextDrawTest, PlainTextGoesIntoTheSurfaceItIsGiven) {
    Box.GlyphMode = false;
    Box.Shadow = true;
    Glyphs.SetGlyph(CodeA, ShapeFromRows({"#", "#"}, 0, 18, 24));
    auto plain = MakeUnit(40, 30, 24); // plain memory: no device context of its own
    Begin("あ", 10, 10);
    Box.DrawText(plain.get(), Layout);
    // Cell top = cursor - descent; ink at the glyph origin, no halo ring. The
    // two shadow copies go right and down, and down; the text over them.
    const Pixel red{0, 0, 255, 0}, white{255, 255, 255, 0};
    EXPECT_EQ(GetPixel(*plain, 10, 4), white);
    EXPECT_EQ(GetPixel(*plain, 10, 5), white);
    EXPECT_EQ(GetPixel(*plain, 10, 6), red);
    EXPECT_EQ(GetPixel(*plain, 11, 5), red);
    EXPECT_EQ(GetPixel(*plain, 11, 6), red);
    EXPECT_EQ(GetPixel(*plain, 11, 4), Pixel{});
    EXPECT_EQ(Rendered(), (std::vector<std::uint16_t>{CodeA, CodeA, CodeA}));
    EXPECT_EQ(Glyphs.Calls().back().Format, platform::GlyphFormat::Mono);
    EXPECT_EQ(Layout->CursorX, 34);
    // Not a pixel of the back buffer at those coordinates.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(GetPixel(*Box.BackBuffer, x, y), Pixel{}) << x << "," << y;
    EXPECT_FALSE(Box.BackBuffer->IsDirty());
}

TEST_F(TextDrawTest, PlainTextIsCutAtEveryEdge) {
    Box.GlyphMode = false;
    Glyphs.SetGlyph(CodeA, fixtures::SolidShape(10, 10, 64, -3, 21, 24));
    auto small = MakeUnit(8, 8, 32);
    Layout->FontDescent = 0;
    Begin("あ", 0, 0);
    ASSERT_TRUE(Box.BeginDraw(small.get(), Layout, 0, 0));
    Box.DrawChar(Layout, CodeA);
    Box.EndDraw(Layout);
    // The box spans (-3, -3) to (6, 6).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(GetPixel(*small, x, y), x <= 6 && y <= 6 ? (Pixel{255, 255, 255, 255}) : Pixel{}) << x << "," << y;
}

TEST_F(TextDrawTest, PlainTextOnTheBackBufferMarksTheCell) {
    Box.GlyphMode = false;
    Box.BackBuffer->ResetDirty();
    Begin("あ", 10, 10);
    Box.DrawText(nullptr, Layout);
    EXPECT_EQ(Box.BackBuffer->DirtyLeft, 10);
    EXPECT_EQ(Box.BackBuffer->DirtyTop, 4);
    EXPECT_EQ(Box.BackBuffer->DirtyRight, 34);
    EXPECT_EQ(Box.BackBuffer->DirtyBottom, 28);
    EXPECT_EQ(GetPixel(*Box.BackBuffer, 10, 4), (Pixel{255, 255, 255, 0}));
}

// --- Captions ---

TEST_F(TextDrawTest, DrawStringPlacesTheRawOutlineWithTheGreyGamma) {
    Glyphs.SetGlyph('a', ShapeFromRows({"#h1"}, 0, 24, 12));
    Glyphs.SetGlyph('b', ShapeFromRows({"#"}, 1, 23, 12));
    auto target = MakeUnit(120, 30, 32);
    Layout->OriginX = 0;
    Layout->OriginY = 3;
    Layout->Columns = 4;
    Layout->Align = 2;
    Layout->FrameUnit = Target.get(); // no frame offset for captions
    Layout->FrameX = 50;
    Box.DrawColour = 2;
    Box.Shadow = true;
    Box.DrawString(target.get(), Layout, "ab");
    // n = 2 / 2 = 1: x = (4 x 24 - 1 x 24) / 2.
    const int x = 36, top = 3;
    EXPECT_EQ(GetPixel(*target, x, top), (Pixel{0, 0, 255, 255}));
    const int half = Box.GrayGamma[32];
    EXPECT_EQ(GetPixel(*target, x + 1, top), (Pixel{0, 0, static_cast<std::uint8_t>(half), static_cast<std::uint8_t>(half)}));
    EXPECT_EQ(GetPixel(*target, x + 2, top), Pixel{}); // level 1 is skipped
    EXPECT_EQ(GetPixel(*target, x + 12 + 1, top + 1), (Pixel{0, 0, 255, 255}));
    // No shadow, no halo.
    EXPECT_EQ(GetPixel(*target, x, top + 1), Pixel{});
    EXPECT_EQ(GetPixel(*target, x + 13, top), Pixel{});
}

TEST_F(TextDrawTest, DrawStringStopsAtAFailingOutlineOrEdge) {
    Glyphs.SetGlyph('a', ShapeFromRows({"#"}, 0, 24, 12));
    Glyphs.SetGlyph('c', ShapeFromRows({"#"}, 0, 24, 12));
    Glyphs.SetFailing('b');
    Layout->OriginX = 0;
    Layout->OriginY = 0;
    Box.DrawColour = 15;
    Box.DrawString(Target.get(), Layout, "abc");
    EXPECT_EQ(Rendered(), (std::vector<std::uint16_t>{'a'}));
    EXPECT_EQ(GetPixel(*Target, 0, 0), (Pixel{255, 255, 255, 0}));
    EXPECT_EQ(GetPixel(*Target, 24, 0), Pixel{});

    // An empty text asks for nothing; an origin outside the target draws nothing.
    Glyphs.ClearCalls();
    Box.DrawString(Target.get(), Layout, "");
    Layout->OriginX = 64;
    Box.DrawString(Target.get(), Layout, "a");
    EXPECT_TRUE(Glyphs.Calls().empty());

    // Blank glyphs advance, wherever their empty box would lie.
    Layout->OriginX = 0;
    Layout->OriginY = 20;
    Box.DrawString(Target.get(), Layout, "  a");
    EXPECT_EQ(GetPixel(*Target, 24, 20), (Pixel{255, 255, 255, 0}));
}

TEST_F(TextDrawTest, DrawStringKeepsToTheRowsTheGlyphBufferHolds) {
    // 64 bytes a row: the 4,096-byte buffer holds 64 of the 80 rows.
    Glyphs.SetGlyph(CodeI, fixtures::SolidShape(64, 80, 64, 0, 24, 24));
    auto target = MakeUnit(70, 90, 24);
    Layout->OriginX = 0;
    Layout->OriginY = 0;
    Box.DrawColour = 15;
    Box.DrawString(target.get(), Layout, "い");
    EXPECT_EQ(GetPixel(*target, 63, 63), (Pixel{255, 255, 255, 0}));
    EXPECT_EQ(GetPixel(*target, 0, 64), Pixel{});
    EXPECT_EQ(GetPixel(*target, 63, 79), Pixel{});
    EXPECT_EQ(GetPixel(*target, 64, 0), Pixel{});
}

TEST_F(TextDrawTest, DrawStringInPlainTextSetsTheBits) {
    Box.GlyphMode = false;
    Glyphs.SetGlyph('a', ShapeFromRows({"#h9#"}, 0, 24, 12));
    Layout->OriginX = 1;
    Layout->OriginY = 1;
    Box.DrawColour = 4;
    Box.DrawString(Target.get(), Layout, "a");
    const Pixel green{0, 255, 0, 0};
    EXPECT_EQ(GetPixel(*Target, 1, 1), green);
    EXPECT_EQ(GetPixel(*Target, 2, 1), green);
    EXPECT_EQ(GetPixel(*Target, 3, 1), Pixel{});
    EXPECT_EQ(GetPixel(*Target, 4, 1), green);
    EXPECT_EQ(Glyphs.Calls().back().Format, platform::GlyphFormat::Mono);
}

} // namespace
