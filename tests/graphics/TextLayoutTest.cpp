/*
 * Checks the text layouts of a TDIBBox: how they are listed and found, how they share glyph
 * caches, and how their rectangles and cursor positions are worked out. Each test starts with an
 * 800 x 600 box whose own font is set but whose own cache is not made until SetDefaultFont is
 * called. Layouts come from NewLayout, mostly through Make, get their geometry by direct
 * assignment, and are then passed back to the box to attach a cache, compute a rectangle or begin
 * a text. Cache sharing is judged by comparing pointers, so the order of the attach calls decides
 * which layout ends up as the owner.
 */
#include "graphics/DibBox.h"

#include "graphics/FontCash.h"
#include "graphics/TextLayout.h"
#include "platform/HeadlessGlyphs.h"
#include "tests/fixtures/Units.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The headless fonts have a descent of a quarter of their height.
class TextLayoutTest : public ::testing::Test {
protected:
    // The rasteriser is hooked in before any font work, because without it the box makes no cache
    // and measures no font. Setting the font's name and height makes no cache by itself; the tests
    // that need the box's own one call SetDefaultFont.
    void SetUp() override {
        Box.Glyphs = &Glyphs;
        Box.Create(800, 600);
        Box.Font->Name = "ＭＳ ゴシック";
        Box.Font->Height = -28;
    }

    // Sets only the name, face and height. No cache is attached, and the rectangle still dates
    // from NewLayout, so a test that needs either must call AttachFontCash or CalcLayoutRect
    // itself.
    tagTXTLAYOUT* Make(const char* name, std::int32_t height, const char* face = "ＭＳ ゴシック") {
        tagTXTLAYOUT* layout = Box.NewLayout();
        layout->LayoutName = name;
        layout->LayoutFont.Name = face;
        layout->LayoutFont.Height = height;
        return layout;
    }

    // Declared before Box so that it is destroyed after it: Box holds a plain pointer to this
    // object.
    platform::HeadlessRasteriser Glyphs;
    TDIBBox Box;
};

TEST_F(TextLayoutTest, NewLayoutIsEmptyActiveAndListed) {
    tagTXTLAYOUT* first = Box.NewLayout();
    tagTXTLAYOUT* second = Box.NewLayout();
    EXPECT_EQ(Box.GetLayoutCount(), 2);
    EXPECT_EQ(first->ListIndex, 0);
    EXPECT_EQ(second->ListIndex, 1);
    EXPECT_TRUE(second->LayoutName.empty());
    EXPECT_TRUE(second->SpeakerName.empty());
    EXPECT_EQ(second->WindowActive, 1);
    EXPECT_EQ(second->OwnsFontCash, 0);
    EXPECT_EQ(second->LayoutFontCash, nullptr);
    EXPECT_EQ(second->FrameUnit, nullptr);
    EXPECT_EQ(second->SavedFont, nullptr);
    // The rectangle is computed at once, from the class library's default font.
    EXPECT_EQ(second->FontCellHeight, 12);
    // With no rows or columns the width is 0, and only the descent, 12 / 4 = 3, and the fixed 4
    // pixels make up the height.
    EXPECT_EQ(second->TextRect, (TRect{0, 0, 0, 3 + 4}));
    // The compositor's own layout is not in the list.
    EXPECT_EQ(Box.DefaultLayout->WindowActive, 0);
    EXPECT_EQ(Box.FindLayout("Default"), nullptr);
}

TEST_F(TextLayoutTest, CachesAreSharedByFaceAndHeight) {
    Box.SetDefaultFont(1024);
    ASSERT_NE(Box.FontCash, nullptr);
    EXPECT_EQ(Box.FontCash->SlotCount, 1024);
    EXPECT_EQ(Box.FontCash->FaceName, "ＭＳ ゴシック");

    tagTXTLAYOUT* a = Make("a", -20);
    // The first layout at this face and height finds nothing to share, so it gets a new cache and
    // the owner's flag; b, attached next with the same pair, borrows it.
    Box.AttachFontCash(a, 1024);
    tagTXTLAYOUT* b = Make("b", -20);
    Box.AttachFontCash(b, 1024);
    tagTXTLAYOUT* c = Make("c", -24);
    Box.AttachFontCash(c, 32);
    tagTXTLAYOUT* d = Make("d", -28);
    Box.AttachFontCash(d, 1024);
    tagTXTLAYOUT* e = Make("e", -20, "ＭＳ 明朝");
    Box.AttachFontCash(e, 1024);

    ASSERT_NE(a->LayoutFontCash, nullptr);
    EXPECT_EQ(a->OwnsFontCash, 1);
    EXPECT_EQ(a->LayoutFontCash->SlotCount, 1024);
    EXPECT_EQ(b->LayoutFontCash, a->LayoutFontCash);
    EXPECT_EQ(b->OwnsFontCash, 0);
    // Another height, or another face, gets a cache of its own.
    ASSERT_NE(c->LayoutFontCash, nullptr);
    EXPECT_NE(c->LayoutFontCash, a->LayoutFontCash);
    EXPECT_EQ(c->OwnsFontCash, 1);
    EXPECT_EQ(c->LayoutFontCash->SlotCount, 32);
    EXPECT_NE(e->LayoutFontCash, a->LayoutFontCash);
    EXPECT_EQ(e->OwnsFontCash, 1);
    // The compositor's face and height: its own cache.
    EXPECT_EQ(d->LayoutFontCash, Box.FontCash);
    EXPECT_EQ(d->OwnsFontCash, 0);
}

// The early layout matches by face and height but holds no cache when the late one looks for a
// lender, so the search must pass over it instead of taking its null. Afterwards the early one
// borrows from the late one, which shows that layouts further down the list are searched too.
TEST_F(TextLayoutTest, AnEarlierLayoutWithoutACacheLendsNone) {
    Box.SetDefaultFont(1024);
    tagTXTLAYOUT* early = Make("early", -20);
    tagTXTLAYOUT* late = Make("late", -20);
    Box.AttachFontCash(late, 1024);
    ASSERT_NE(late->LayoutFontCash, nullptr);
    EXPECT_EQ(late->OwnsFontCash, 1);
    Box.AttachFontCash(early, 1024);
    EXPECT_EQ(early->LayoutFontCash, late->LayoutFontCash);
}

TEST_F(TextLayoutTest, DefaultFontTakesOverMatchingLayouts) {
    tagTXTLAYOUT* match = Make("match", -28);
    Box.AttachFontCash(match, 1024); // no compositor cache yet: one of its own
    tagTXTLAYOUT* sharer = Make("sharer", -28);
    Box.AttachFontCash(sharer, 1024);
    ASSERT_EQ(match->OwnsFontCash, 1);
    ASSERT_EQ(sharer->LayoutFontCash, match->LayoutFontCash);
    tagTXTLAYOUT* other = Make("other", -20);
    Box.AttachFontCash(other, 1024);
    // Holding a reference keeps this cache alive, so the later comparison cannot succeed by a new
    // cache landing at the same address.
    const std::shared_ptr<TFontCash> otherCash = other->LayoutFontCash;

    // Making the box's cache moves matching layouts onto it, owner and sharer alike, and clears
    // the owner's flag. The layout at height -20 does not match and keeps its cache.
    Box.SetDefaultFont(1024);
    EXPECT_EQ(match->LayoutFontCash, Box.FontCash);
    EXPECT_EQ(match->OwnsFontCash, 0);
    EXPECT_EQ(sharer->LayoutFontCash, Box.FontCash);
    EXPECT_EQ(other->LayoutFontCash, otherCash);

    // A layout still on the old compositor cache keeps using it after the
    // cache is made anew.
    tagTXTLAYOUT* late = Make("late", -28);
    Box.AttachFontCash(late, 1024);
    const std::shared_ptr<TFontCash> old = Box.FontCash;
    // With the height at -24 the late layout, at -28, no longer matches the box's font, so
    // remaking the cache leaves it on the old one.
    Box.Font->Height = -24;
    Box.SetDefaultFont(1024);
    EXPECT_NE(Box.FontCash, old);
    EXPECT_EQ(late->LayoutFontCash, old);
    EXPECT_EQ(old->FaceName, "ＭＳ ゴシック");
}

// The face belongs to the cache as well as to the layout. Renaming through one sharer changes the
// common cache, so b draws in the new face although its own LayoutFont still gives the old name.
TEST_F(TextLayoutTest, ChangingTheFaceOfASharedCacheChangesEverySharer) {
    Box.SetDefaultFont(1024);
    tagTXTLAYOUT* a = Make("a", -20);
    Box.AttachFontCash(a, 1024);
    tagTXTLAYOUT* b = Make("b", -20);
    Box.AttachFontCash(b, 1024);
    platform::GlyphMetrics m;
    b->LayoutFontCash->GetGlyph(0x82A0, m);
    // The first GetGlyph has put the character into the cache. Clearing the record here means that
    // the single call counted below can only come from rasterising it again.
    Glyphs.ClearCalls();

    Box.SetLayoutFontName(a, "ＭＳ 明朝");
    EXPECT_EQ(a->LayoutFont.Name, "ＭＳ 明朝");
    EXPECT_EQ(b->LayoutFont.Name, "ＭＳ ゴシック");
    EXPECT_EQ(b->LayoutFontCash->FaceName, "ＭＳ 明朝");
    // The glyphs were forgotten: b's next character comes from the new face.
    b->LayoutFontCash->GetGlyph(0x82A0, m);
    ASSERT_EQ(Glyphs.Calls().size(), 1u);
    EXPECT_EQ(Glyphs.Calls()[0].Face, "ＭＳ 明朝");
}

TEST_F(TextLayoutTest, ClearGlyphsForgetsTheCompositorsGlyphs) {
    Box.ClearGlyphs(); // no cache yet: nothing to do
    Box.SetDefaultFont(1024);
    platform::GlyphMetrics m;
    Box.FontCash->GetGlyph(0x82A0, m);
    Box.ClearGlyphs();
    Box.FontCash->GetGlyph(0x82A0, m);
    // One render for each GetGlyph call; had the glyph survived ClearGlyphs, the second call would
    // have been served from the cache and the count would be 1.
    EXPECT_EQ(Glyphs.Renders(0x82A0), 2);
}

TEST_F(TextLayoutTest, WithoutAGlyphServiceNoCacheIsMade) {
    TDIBBox bare;
    bare.Create(800, 600);
    bare.SetDefaultFont(1024);
    EXPECT_EQ(bare.FontCash, nullptr);
    tagTXTLAYOUT* layout = bare.NewLayout();
    bare.AttachFontCash(layout, 1024);
    EXPECT_EQ(layout->LayoutFontCash, nullptr);
    // The metrics stay at zero too, where a box with a rasteriser measures 12 for a new layout.
    EXPECT_EQ(layout->FontCellHeight, 0);
}

TEST_F(TextLayoutTest, FindLayoutTakesTheFirstExactMatch) {
    tagTXTLAYOUT* first = Make("History", -24);
    Make("History", -24);
    Make("イベント", -20);
    EXPECT_EQ(Box.FindLayout("History"), first);
    // Case counts, and so does the full length: neither a shorter name nor, below, a longer one
    // that begins with a listed name is accepted.
    EXPECT_EQ(Box.FindLayout("history"), nullptr);
    EXPECT_EQ(Box.FindLayout("Histor"), nullptr);
    EXPECT_EQ(Box.FindLayout("イベント"), Box.GetLayout(2));
    EXPECT_EQ(Box.FindLayout("イベント名前"), nullptr);
}

TEST_F(TextLayoutTest, GetLayoutOutOfRangeIsNone) {
    Make("a", -20);
    Make("b", -20);
    EXPECT_EQ(Box.GetLayoutCount(), 2);
    EXPECT_EQ(Box.GetLayout(-1), nullptr);
    EXPECT_EQ(Box.GetLayout(2), nullptr);
    EXPECT_EQ(Box.GetLayout(1)->LayoutName, "b");
}

TEST_F(TextLayoutTest, SelectLayoutKnowsWhetherTheLayoutIsListed) {
    Make("a", -20);
    tagTXTLAYOUT* b = Make("b", -20);
    Box.SelectLayout(b);
    EXPECT_EQ(Box.CurrentLayout, b);
    EXPECT_EQ(Box.CurrentLayoutIndex, 1);
    // A layout that NewLayout did not make can still be current; it has no place in the list, so
    // its index is -1. Null selects the default layout, which is unlisted as well and therefore
    // also gives -1.
    tagTXTLAYOUT outside;
    Box.SelectLayout(&outside);
    EXPECT_EQ(Box.CurrentLayout, &outside);
    EXPECT_EQ(Box.CurrentLayoutIndex, -1);
    Box.SelectLayout(nullptr);
    EXPECT_EQ(Box.CurrentLayout, Box.DefaultLayout.get());
    EXPECT_EQ(Box.CurrentLayoutIndex, -1);
}

TEST_F(TextLayoutTest, FreeLayoutsEmptiesTheListAndFallsBackToDefault) {
    Box.SetDefaultFont(1024);
    tagTXTLAYOUT* a = Make("a", -20);
    Box.AttachFontCash(a, 1024);
    // A weak pointer watches the cache without keeping it alive, so its expiry proves that freeing
    // the layouts dropped the last reference.
    const std::weak_ptr<TFontCash> cash = a->LayoutFontCash;
    Box.SelectLayout(a);
    Box.FreeLayouts();
    EXPECT_EQ(Box.GetLayoutCount(), 0);
    EXPECT_EQ(Box.CurrentLayout, Box.DefaultLayout.get());
    EXPECT_EQ(Box.CurrentLayoutIndex, -1);
    EXPECT_TRUE(cash.expired());
    EXPECT_NE(Box.FontCash, nullptr); // the compositor's own stays

    // A current layout from outside the list is left current.
    tagTXTLAYOUT outside;
    Box.SelectLayout(&outside);
    Box.FreeLayouts();
    EXPECT_EQ(Box.CurrentLayout, &outside);
}

// The rectangles of the built-in layouts: with a frame the origin counts from
// the frame and the gaps are added once more.
struct RectCase {
    const char* Name;
    // Size is the positive cell height; the test passes it to Make negated.
    std::int32_t Size, X, Y, Columns, Rows, CharGap, LineGap;
    bool Frame;
    // Used only when Frame is set: the frameless copy of a framed case carries the same values,
    // yet its rectangle starts at X and Y alone.
    std::int32_t FrameX, FrameY;
    TRect Expected;
};

TEST_F(TextLayoutTest, TextRectangles) {
    // The unit's presence is what counts, not its size: a 4 x 4 frame still allows a text
    // rectangle 520 pixels wide.
    auto frame = fixtures::MakeUnit(4, 4, 24);
    const RectCase cases[] = {
        // 266 + 26 x 20 + 0; 470 + 3 x 26 + 6 + descent 5 + 4
        {"イベント", 20, 266, 46, 26, 3, 0, 6, true, 0, 424, {266, 470, 786, 563}},
        {"イベント名前", 20, 266, 442, 12, 1, 0, 6, false, 0, 0, {266, 442, 506, 477}},
        // 340 + 4 x 30 + 2; 355 + 30 + 2 + 7 + 4
        {"入力", 28, 21, 6, 4, 1, 2, 2, true, 319, 349, {340, 355, 462, 398}},
        // The same without its frame: no extra gaps.
        {"入力 no frame", 28, 21, 6, 4, 1, 2, 2, false, 319, 349, {21, 6, 141, 47}},
        {"History", 24, 20, 30, 25, 20, 0, 1, false, 0, 0, {20, 30, 620, 540}},
        // Beyond the screen: the rectangle starts at its edge.
        {"beyond", 20, 900, 700, 4, 1, 0, 0, false, 0, 0, {800, 600, 800, 600}},
        {"beyond frame", 20, 500, 500, 4, 1, 0, 0, true, 400, 400, {800, 600, 800, 600}},
        // Never wider or higher than the screen, never left of or above it.
        {"wide", 20, -50, -40, 100, 40, 0, 0, false, 0, 0, {0, 0, 800, 600}},
        {"negative gap", 18, 220, 72, 26, 3, -1, 2, false, 0, 0, {220, 72, 662, 140}},
    };
    for (const RectCase& c : cases) {
        tagTXTLAYOUT* layout = Make(c.Name, -c.Size);
        layout->OriginX = c.X;
        layout->OriginY = c.Y;
        layout->Columns = c.Columns;
        layout->Rows = c.Rows;
        layout->CharGap = c.CharGap;
        layout->LineGap = c.LineGap;
        if (c.Frame) layout->FrameUnit = frame.get();
        layout->FrameX = c.FrameX;
        layout->FrameY = c.FrameY;
        // The fields above are assigned directly, so the rectangle has to be recomputed before it
        // is compared. For "negative gap" the right edge is 220 + 26 x (18 - 1) = 662 and the
        // bottom is 72 + 3 x (18 + 2) + 4 + 4 = 140.
        Box.CalcLayoutRect(layout);
        EXPECT_EQ(layout->TextRect, c.Expected) << c.Name;
        EXPECT_EQ(layout->FontCellWidth, c.Size) << c.Name;
        EXPECT_EQ(layout->FontCellHeight, c.Size) << c.Name;
        // The division drops the remainder: 18 / 4 gives a descent of 4.
        EXPECT_EQ(layout->FontDescent, c.Size / 4) << c.Name;
    }
}

// A column step is the cell width plus CharGap, 28 + 2 = 30, and a row step is the cell height
// plus LineGap, 28 + 3 = 31.
TEST_F(TextLayoutTest, CellPositionsUseTheMetricHeight) {
    auto frame = fixtures::MakeUnit(4, 4, 24);
    tagTXTLAYOUT* layout = Make("入力", -28);
    layout->OriginX = 21;
    layout->OriginY = 6;
    layout->CharGap = 2;
    layout->LineGap = 3;
    Box.CalcLayoutRect(layout);
    EXPECT_EQ(Box.ColumnX(layout, 0), 21);
    EXPECT_EQ(Box.ColumnX(layout, 3), 21 + 3 * 30);
    EXPECT_EQ(Box.RowY(layout, 2), 6 + 2 * 31);
    // CalcLayoutRect is not run again, so the positions must read the frame at the time of the
    // call. The origin becomes 319 + 21 = 340 and 349 + 6 = 355, without the extra gap that the
    // rectangle gets.
    layout->FrameUnit = frame.get();
    layout->FrameX = 319;
    layout->FrameY = 349;
    EXPECT_EQ(Box.ColumnX(layout, 1), 340 + 30);
    EXPECT_EQ(Box.RowY(layout, 1), 355 + 31);
}

TEST_F(TextLayoutTest, BeginTextClampsTheRowAndPlacesTheCursor) {
    auto frame = fixtures::MakeUnit(4, 4, 24);
    tagTXTLAYOUT* layout = Make("イベント", -20);
    layout->OriginX = 266;
    layout->OriginY = 46;
    layout->Columns = 26;
    layout->Rows = 3;
    layout->LineGap = 6;
    layout->FrameUnit = frame.get();
    layout->FrameY = 424;
    // Values other than those expected afterwards, so that the checks for 15 and 0 prove that
    // BeginText resets both.
    layout->TextColour = 3;
    layout->LineChars = 7;
    const char* text = "あいう";
    // With three rows the valid range is 0 to 2, and requests outside it go to the nearer end. The
    // last entry leaves the layout on row 0, which the NewLine check below starts from.
    const std::pair<std::int32_t, std::int32_t> rows[] = {{5, 2}, {3, 2}, {2, 2}, {1, 1}, {0, 0}, {-1, 0}};
    for (auto [asked, row] : rows) {
        Box.BeginText(layout, asked, text);
        EXPECT_EQ(layout->Row, row) << asked;
        // The first row lies at 424 + 46 = 470 and the step is 20 + 6 = 26.
        EXPECT_EQ(layout->CursorY, 470 + row * 26) << asked;
        EXPECT_EQ(layout->CursorX, 266);
        EXPECT_EQ(layout->LineStartX, 266);
    }
    EXPECT_EQ(layout->TextLength, 3);
    EXPECT_EQ(layout->CurrentText, text);
    EXPECT_EQ(layout->TextColour, 15);
    EXPECT_EQ(layout->LineChars, 0);

    Box.NewLine(layout);
    EXPECT_EQ(layout->Row, 1);
    EXPECT_EQ(layout->CursorY, 470 + 26);
    EXPECT_EQ(layout->CursorX, 266);

    // A layout without rows still begins on its first.
    tagTXTLAYOUT* none = Make("none", -20);
    // With Rows at 0 the last row would be -1, so the lower bound of 0 has to win.
    Box.BeginText(none, 2, text);
    EXPECT_EQ(none->Row, 0);
    EXPECT_EQ(none->CursorY, 0);
}

TEST_F(TextLayoutTest, AlignmentOfTheTypewriterAndTheCaption) {
    tagTXTLAYOUT* layout = Make("選択パネル", -28);
    layout->OriginX = 30;
    layout->Columns = 20;
    layout->Rows = 1;
    const char* five = "あいうえお"; // 5 characters, 10 bytes
    struct Case {
        // Text is the expected CursorX. The line is 20 x 28 = 560 wide; centring five characters
        // gives 30 + (560 - 140) / 2 = 240, while aligning right counts 5 / 2 = 2 of them and
        // gives 534. An unknown value such as 7 falls back to the left edge.
        std::int32_t Align, Text;
    } cases[] = {
        {0, 30},
        // Right: the typewriter counts its characters in pairs here.
        {1, 30 + (20 - 2) * 28},
        {2, 30 + (20 * 28 - 5 * 28) / 2},
        {7, 30},
    };
    for (const Case& c : cases) {
        layout->Align = c.Align;
        Box.BeginText(layout, 0, five);
        EXPECT_EQ(layout->CursorX, c.Text) << c.Align;
    }
    // Only complete two-byte characters count: the single-byte letter and the lone lead byte at
    // the end are both left out.
    EXPECT_EQ(TDIBBox::CountChars("aあ\x82"), 1);
    EXPECT_EQ(TDIBBox::CountChars("ｱｲabc"), 0);
    EXPECT_EQ(TDIBBox::CountChars(nullptr), 0);
}

} // namespace
