#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/TextLayout.h"
#include "scenario/ScnButton.h"
#include "platform/HeadlessGlyphs.h"
#include "tests/fixtures/GlyphShapes.h"
#include "tests/fixtures/MenuSetWriter.h"
#include "tests/scenario/ButtonPanels.h"
#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ScnDriver;
using Lines = std::vector<std::string>;

constexpr std::uint16_t VkUp = 0x26;
constexpr std::uint16_t VkDown = 0x28;
constexpr std::uint16_t VkEnter = 0x0D;

int Reg(const ScnDriver& d, int n) { return d.Player->Registers[static_cast<std::size_t>(n)]; }

// Returns a pixel's first three bytes in memory order, blue, green, red, so {200, 0, 0} below is
// blue. x and y are not checked and must lie inside the unit.
std::array<std::uint8_t, 3> PixelAt(const TDIBUnit* u, int x, int y) {
    const std::uint8_t* p = u->GetRow(y) + x * u->BytesPerPixel;
    return {p[0], p[1], p[2]};
}

using testsupport::Panels;

// The place record moves each button 40 pixels further down, so the panels stand at y 20, 60 and
// 100. The fourth button names a layout that does not exist and is dropped. Labels A and B write
// different registers, so a test can tell which jump was taken.
const std::string ThreePanels = fixtures::Utf8(u8R"(file start
button place 0 0 0 40
button 0 0 "一" A layout 選択パネル
button 0 0 "二" B layout 選択パネル
button 0 0 "三" .stay layout 選択パネル
button 0 0 "四" A layout ないパネル
waitchoice
label A
reg 1 = 1
end
label B
reg 2 = 2
end
)");

// The order of the members matters: panels is built on d.Box and p is bound to d.Player, so d has
// to come first.
struct ButtonsFixture : ::testing::Test {
    ScnDriver d{200, 160};
    Panels panels{d.Box};
    TScnPlay& p = *d.Player;

    void Begin(const std::string& source) {
        d.UseScenario(source, false);
        d.Start("start");
        d.Frame();
        d.Take();
        d.TakeSound();
    }
};

TEST_F(ButtonsFixture, PanelsStandFortyPixelsApartWithTheirFocusPicturesAndRecords) {
    Begin(ThreePanels);
    ASSERT_EQ(p.Buttons.size(), 3u);
    EXPECT_EQ(p.Mode, TScnPlay::ModeChoice);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const tagSBUTTON& b = *p.Buttons[static_cast<std::size_t>(i)];
        EXPECT_EQ(b.Kind, tagSBUTTON::KindLayout);
        EXPECT_EQ(b.X, 10);
        EXPECT_EQ(b.Y, 20 + 40 * i);
        // The rectangle is the panel's place plus its size of 60 by 30: for i = 2 it is {10, 100,
        // 70, 130}, and the screen is sampled inside it at (30, 110).
        EXPECT_EQ(b.HitRect, (TRect{10, 20 + 40 * i, 70, 50 + 40 * i}));
        EXPECT_EQ(PixelAt(b.FocusPicture.get(), 5, 5), (std::array<std::uint8_t, 3>{0, 200, 0}));
        EXPECT_EQ(PixelAt(d.Box.BackBuffer.get(), 30, 30 + 40 * i), (std::array<std::uint8_t, 3>{200, 0, 0}));
        const tagBUTTONREC& r = p.State.Buttons[i];
        EXPECT_EQ(r.Y, 20 + 40 * i);
        EXPECT_EQ(r.Right, 70);
        EXPECT_EQ(r.Kind, 0);
        EXPECT_STREQ(r.Name, "選択パネル");
    }
    EXPECT_STREQ(p.State.Buttons[1].Caption, "二");
    EXPECT_STREQ(p.State.Buttons[1].Target, "B");
    // The dropped fourth button keeps its record.
    EXPECT_EQ(p.State.ButtonCount, 4);
    // Captions lists only the buttons that were really made, so the fourth is missing although
    // ButtonCount includes it.
    EXPECT_EQ(p.Captions, (std::vector<std::string>{"一", "二", "三"}));
}

TEST_F(ButtonsFixture, DownThenUpWrapsAndADotTargetKeepsTheButtons) {
    Begin(ThreePanels);
    // With nothing focused, Down takes the first button. Up from there wraps to the last, and the
    // first panel gets its normal picture back. Each move plays one sound.
    d.Key(VkDown);
    EXPECT_EQ(p.FocusedButton(), p.Buttons[0].get());
    EXPECT_EQ(PixelAt(d.Box.BackBuffer.get(), 30, 30), (std::array<std::uint8_t, 3>{0, 200, 0}));
    d.Key(VkUp);
    EXPECT_EQ(p.FocusedButton(), p.Buttons[2].get());
    EXPECT_EQ(PixelAt(d.Box.BackBuffer.get(), 30, 30), (std::array<std::uint8_t, 3>{200, 0, 0}));
    EXPECT_EQ(d.TakeSound(), (Lines{"VL_PlayStaticWav(\"focus\", 50)", "VL_PlayStaticWav(\"focus\", 50)"}));

    // Enter chooses the third button, whose target starts with a dot: the click sounds, but there
    // is no jump, the buttons and the wait remain, and the focus is dropped.
    d.Key(VkEnter);
    d.Frame();
    EXPECT_EQ(d.TakeSound(), (Lines{"VL_PlayStaticWav(\"click\", 50)"}));
    EXPECT_EQ(p.Buttons.size(), 3u);
    EXPECT_EQ(p.Mode, TScnPlay::ModeChoice);
    EXPECT_EQ(p.FocusedButton(), nullptr);

    // The mouse over the second panel, then a click: the jump.
    p.MouseMove(0, 40, 70);
    d.Frame();
    EXPECT_EQ(p.FocusedButton(), p.Buttons[1].get());
    d.Click(0, 40, 70);
    d.Frame();
    EXPECT_EQ(Reg(d, 2), 2);
    EXPECT_TRUE(p.Buttons.empty());
    EXPECT_EQ(p.State.ButtonCount, 0);
}

TEST_F(ButtonsFixture, ARemovalWithoutAMatchCountsTheButtonsOnScreen) {
    Begin(ThreePanels);
    // A button is removed by its caption; its record stays.
    std::vector<std::uint8_t> record = fixtures::AssembleRecord(fixtures::Utf8(u8R"(button remove "二")"));
    // ButtonRecord takes a bare pointer without a length, so the short record is padded with zeros
    // to 256 bytes first.
    record.resize(256);
    p.ButtonRecord(record.data());
    ASSERT_EQ(p.Buttons.size(), 2u);
    EXPECT_EQ(p.State.ButtonCount, 4);
    EXPECT_EQ(PixelAt(d.Box.BackBuffer.get(), 30, 70), (std::array<std::uint8_t, 3>{0, 0, 0}));
    // No caption matches, so no button goes, yet the record count is set to the number of live
    // buttons and drops from 4 to 2.
    record = fixtures::AssembleRecord(u8"button remove \"none\"");
    record.resize(256);
    p.ButtonRecord(record.data());
    EXPECT_EQ(p.Buttons.size(), 2u);
    EXPECT_EQ(p.State.ButtonCount, 2);
}

// Buttons and link words are hit strictly inside: between 10 and 70, x = 11 and 69 hit, 10 and 70
// miss. Voice frames include their left and top edges but not the right and bottom ones, so 10
// hits and 70 misses. The save area counts both edges, which makes 100 to 160 a width of 61.
TEST_F(ButtonsFixture, TheThreeRectangleConventions) {
    Begin(ThreePanels);
    // The link word is the first button's rectangle moved right by 90, so at c.X + 90 it must
    // answer as the button does.
    p.LinkWords.push_back(std::make_unique<LINKWORDS>(LINKWORDS{"word", {100, 20, 160, 50}}));
    p.VoiceFrames.assign(1, TScnPlay::VoiceFrame{1, {10, 20, 70, 50}, {}});
    struct Case {
        int X, Y;
        bool Button, Frame;
    } cases[] = {{10, 30, false, true}, {11, 30, true, true},  {69, 49, true, true},  {70, 30, false, false},
                 {30, 20, false, true}, {30, 21, true, true},  {30, 50, false, false}, {9, 30, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
        p.Hover(c.X, c.Y);
        EXPECT_EQ(p.FocusedButton() == p.Buttons[0].get(), c.Button);
        p.HoverVoiceIcons(c.X, c.Y);
        EXPECT_EQ(p.HoveredFrame == 0, c.Frame);
        // Link words are hit strictly inside too.
        p.Hover(c.X + 90, c.Y);
        EXPECT_EQ(p.LinkHovered(), c.Button);
    }
    // The highlight's save area holds the right column and the bottom row.
    p.Hover(130, 30);
    ASSERT_NE(p.LinkSaveUnit, nullptr);
    EXPECT_EQ(p.LinkSaveUnit->Width, 61);
    EXPECT_EQ(p.LinkSaveUnit->Height, 31);
}

TEST_F(ButtonsFixture, TheYellowLineComesAndGoesAndADroppedHighlightDrawsNothingBack) {
    d.UseScenario("file start\nwaitchoice\nend\n", false);
    d.Start("start");
    d.Frame();
    TDIBUnit* back = d.Box.BackBuffer.get();
    // Every pixel gets bytes made from its own x and y, so no two are alike and a restored area
    // that is shifted or too small shows up when the whole buffer is compared.
    for (int y = 0; y < back->Height; ++y)
        for (int x = 0; x < back->Width; ++x) {
            std::uint8_t* px = back->GetRow(y) + x * 3;
            px[0] = static_cast<std::uint8_t>(x);
            px[1] = static_cast<std::uint8_t>(y);
            px[2] = static_cast<std::uint8_t>(x ^ y);
        }
    const std::vector<std::uint8_t> before(back->Pixels, back->Pixels + back->Stride * back->Height);
    p.LinkWords.push_back(std::make_unique<LINKWORDS>(LINKWORDS{"word", {20, 30, 50, 44}}));
    p.MouseMove(0, 25, 35);
    d.Frame();
    ASSERT_TRUE(p.LinkHovered());
    // The line lies two rows above the word's bottom edge, 44 - 2 = 42, and covers x 20 to 49;
    // column 50 stays as it was.
    for (int x = 20; x < 50; ++x) EXPECT_EQ(PixelAt(back, x, 42), (std::array<std::uint8_t, 3>{0, 255, 255})) << x;
    EXPECT_NE(PixelAt(back, 50, 42), (std::array<std::uint8_t, 3>{0, 255, 255}));
    p.MouseMove(0, 5, 5);
    d.Frame();
    EXPECT_FALSE(p.LinkHovered());
    EXPECT_EQ(std::memcmp(before.data(), back->Pixels, before.size()), 0);

    // A new page replaces the screen: the saved pixels are stale and stay unused.
    p.MouseMove(0, 25, 35);
    d.Frame();
    // ClearLinks frees the saved pixels without copying them back, so the yellow line stays on the
    // back buffer. The Hover below must not restore them either, or old pixels would land on the
    // new page.
    p.ClearLinks();
    EXPECT_EQ(p.LinkSaveUnit, nullptr);
    EXPECT_FALSE(p.LinkHovered());
    EXPECT_EQ(PixelAt(back, 25, 42), (std::array<std::uint8_t, 3>{0, 255, 255}));
    p.Hover(25, 35);
    EXPECT_EQ(PixelAt(back, 25, 42), (std::array<std::uint8_t, 3>{0, 255, 255}));
}

TEST_F(ButtonsFixture, ImageButtonsNeedBothPicturesAndRecordsStayInsideTheirFields) {
    fixtures::ArcgWriter data;
    data.Add("Data", "two.mbf",
             fixtures::MenuSetWriter()
                 .Named("on", fixtures::SolidPicture(20, 10, 24, 5, 6, {250, 0, 0}))
                 .Named("off", fixtures::SolidPicture(20, 10, 24, 5, 6, {0, 0, 250}))
                 .Build());
    data.Add("Data", "one.mbf",
             fixtures::MenuSetWriter().Named("on", fixtures::SolidPicture(20, 10, 24, 5, 6, {250, 0, 0})).Build());
    d.UseData(data);
    std::string longCaption;
    for (int i = 0; i < 40; ++i) longCaption += fixtures::Utf8(u8"あ");
    Begin("file start\nbutton 100 100 \"" + longCaption + "\" A image Data\\two.mbf\n"
          "button 0 0 \"b\" A image Data\\one.mbf\nwaitchoice\nlabel A\nend\n");
    ASSERT_EQ(p.Buttons.size(), 1u);
    const tagSBUTTON& b = *p.Buttons[0];
    EXPECT_EQ(b.Kind, tagSBUTTON::KindImage);
    // The pictures carry an offset of 5 and 6, so a button placed at (100, 100) begins at (105,
    // 106). "on" is the picture without focus, "off" the one shown under the pointer.
    EXPECT_EQ(b.HitRect, (TRect{105, 106, 125, 116}));
    EXPECT_EQ(PixelAt(d.Box.BackBuffer.get(), 110, 110), (std::array<std::uint8_t, 3>{250, 0, 0}));
    p.Hover(110, 110);
    EXPECT_EQ(PixelAt(d.Box.BackBuffer.get(), 110, 110), (std::array<std::uint8_t, 3>{0, 0, 250}));
    EXPECT_EQ(p.State.ButtonCount, 2);
    // 62 bytes of whole characters and the zero.
    const tagBUTTONREC& r = p.State.Buttons[0];
    // That is 31 characters of two bytes each; the other nine of the 40 are cut off.
    EXPECT_EQ(std::strlen(r.Caption), 62u);
    EXPECT_EQ(r.Kind, 4);
    EXPECT_EQ(r.Left, 105);
    EXPECT_STREQ(p.State.Buttons[1].Name, "Data\\one.mbf");
    EXPECT_EQ(p.State.Buttons[1].Kind, 4);
}

TEST_F(ButtonsFixture, TheShuffleMovesOnlyButtonsWithPanels) {
    // This layout gets no FrameUnit, so its button has no picture and the shuffle must leave it
    // alone. It still uses up a step: third in line, it stands at 5 + 2 * 40 = 85, and the panels
    // are left with 20, 60 and 140.
    tagTXTLAYOUT* bare = d.Box.NewLayout();
    bare->LayoutName = "bare";
    bare->FrameX = 150;
    bare->FrameY = 5;
    Begin(fixtures::Utf8(u8R"(file start
button place 0 0 0 40
button 0 0 "一" A layout 選択パネル
button 0 0 "二" B layout 選択パネル
button 0 0 "x" C layout bare
button 0 0 "三" C layout 選択パネル
button shuffle
waitchoice
)"));
    ASSERT_EQ(p.Buttons.size(), 4u);
    std::vector<int> ys;
    for (const auto& b : p.Buttons)
        if (b->NormalPicture) ys.push_back(b->Y);
    // Sorted because the shuffle may hand out the places in a different order; together they must
    // still be the same three.
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, (std::vector<int>{20, 60, 140}));
    // The button without a panel stays where it was made.
    EXPECT_EQ(p.Buttons[2]->X, 150);
    EXPECT_EQ(p.Buttons[2]->Y, 85);
    for (const auto& b : p.Buttons)
        if (b->NormalPicture) {
            EXPECT_EQ(b->HitRect.Top, b->Y);
            EXPECT_EQ(PixelAt(d.Box.BackBuffer.get(), b->X + 5, b->Y + 5), (std::array<std::uint8_t, 3>{200, 0, 0}));
        }
    // The saved records keep the places the buttons were made at.
    EXPECT_EQ(p.State.Buttons[0].Y, 20);
    EXPECT_EQ(p.State.Buttons[3].Y, 140);
}

TEST_F(ButtonsFixture, ChoiceRecordsUseTheNumberedSelectLayoutsAndTheShortFormFreesThem) {
    tagTXTLAYOUT* select = d.Box.NewLayout();
    select->LayoutName = "SELECT1";
    select->FrameUnit = panels.Normal.get();
    select->FrameX = 30;
    select->FrameY = 100;
    Begin(fixtures::Utf8(u8R"(file start
choice "はい" yes
choice "いいえ" no
waitchoice
)"));
    // The second choice finds no "SELECT2" and makes nothing.
    ASSERT_EQ(p.Buttons.size(), 1u);
    EXPECT_EQ(p.Buttons[0]->X, 30);
    EXPECT_EQ(p.Buttons[0]->Y, 100);
    EXPECT_EQ(p.Buttons[0]->Target, "yes");
    // Unlike a button record with an unknown layout, the failed choice leaves no saved record.
    EXPECT_EQ(p.State.ButtonCount, 1);
    EXPECT_EQ(PixelAt(d.Box.BackBuffer.get(), 35, 105), (std::array<std::uint8_t, 3>{200, 0, 0}));
    // A click off the button on a wait with something to choose does nothing.
    d.Click(0, 1, 1);
    d.Frame();
    EXPECT_EQ(p.Buttons.size(), 1u);
    std::vector<std::uint8_t> clear = fixtures::AssembleRecord(u8"choice clear");
    clear.resize(256);
    p.SelectRecord(clear.data());
    EXPECT_TRUE(p.Buttons.empty());
    EXPECT_EQ(p.State.ButtonCount, 0);
    EXPECT_EQ(PixelAt(d.Box.BackBuffer.get(), 35, 105), (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST_F(ButtonsFixture, AChoiceWhoseCaptionFillsTheRecordMakesNoButtonAndWritesNothingPastIt) {
    tagTXTLAYOUT* select = d.Box.NewLayout();
    select->LayoutName = "SELECT1";
    select->FrameUnit = panels.Normal.get();
    // The longest caption a record holds with a target after it.
    Begin("file start\nchoice \"" + std::string(250, 'a') + "\" t\nwaitchoice\n");
    // Neither the target nor the layout's name fits behind the caption.
    EXPECT_TRUE(p.Buttons.empty());
    EXPECT_EQ(p.State.ButtonCount, 1);
}

TEST_F(ButtonsFixture, AChoiceThatEndsAfterItsCaptionMakesAButtonWithNoTarget) {
    tagTXTLAYOUT* select = d.Box.NewLayout();
    select->LayoutName = "SELECT1";
    select->FrameUnit = panels.Normal.get();
    select->FrameX = 30;
    select->FrameY = 100;
    // The length byte stops the record at the caption's zero; the target's
    // zero after it ends the file.
    Begin("file start\n[length 5] choice \"ab\" \"\"\n");
    ASSERT_EQ(p.Buttons.size(), 1u);
    EXPECT_EQ(p.Buttons[0]->Caption, "ab");
    EXPECT_EQ(p.Buttons[0]->Target, "");
    EXPECT_EQ(p.Buttons[0]->X, 30);
    EXPECT_EQ(p.Buttons[0]->Y, 100);
    EXPECT_EQ(PixelAt(d.Box.BackBuffer.get(), 35, 105), (std::array<std::uint8_t, 3>{200, 0, 0}));
}

// Whether any pixel of the unit has the compositor's text colour.
bool HasColour(const TDIBBox& box, const TDIBUnit& u, int colour) {
    const PaletteEntry& c = box.Colours()[static_cast<std::size_t>(colour)];
    for (int y = 0; y < u.Height; ++y)
        for (int x = 0; x < u.Width; ++x)
            if (PixelAt(&u, x, y) == std::array<std::uint8_t, 3>{c.Blue, c.Green, c.Red}) return true;
    return false;
}

TEST_F(ButtonsFixture, CaptionsAreWrittenInColourTwelveAndSixOnTheFocusPanel) {
    platform::HeadlessRasteriser glyphs;
    glyphs.SetGlyph(0x88EA, fixtures::ShapeFromRows({"######", "######", "######"}, 0, 3, 8));
    // The box only points to this local rasteriser, which is gone at the end of the test body
    // while the box lives on in the fixture; hence the reset on the last line.
    d.Box.Glyphs = &glyphs;
    d.Box.GlyphMode = false;
    d.Box.Shadow = false;
    // The name ending in F is the focus panel's layout. Both are set up before Begin because the
    // captions are written into the pictures when the buttons are made.
    for (const char* name : {"選択パネル", "選択パネルF"}) {
        tagTXTLAYOUT* l = d.Box.FindLayout(name);
        l->LayoutFont = *d.Box.Font;
        l->Columns = 10;
        l->OriginX = 4;
        l->OriginY = 4;
    }
    Begin(ThreePanels);
    const tagSBUTTON& b = *p.Buttons[0];
    EXPECT_TRUE(HasColour(d.Box, *b.NormalPicture, 12));
    EXPECT_FALSE(HasColour(d.Box, *b.NormalPicture, 6));
    EXPECT_TRUE(HasColour(d.Box, *b.FocusPicture, 6));
    EXPECT_FALSE(HasColour(d.Box, *b.FocusPicture, 12));
    EXPECT_EQ(d.Box.DrawColour, 15);
    d.Box.Glyphs = nullptr;
}

TEST_F(ButtonsFixture, SeventyButtonsKeepTheirRecordsInsideTheArray) {
    Begin(fixtures::Utf8(u8R"(file start
repeat 70 button 0 0 "x" A layout 選択パネル
button remove y
waitchoice
)"));
    // Live buttons are not held to the limit of the records: 70 exist here, and the one added
    // below becomes the 71st without a record.
    EXPECT_EQ(p.Buttons.size(), 70u);
    // Even the removal that matches nothing, which counts the buttons on
    // screen, stops at the 64 records the array holds.
    EXPECT_EQ(p.State.ButtonCount, 64);
    std::vector<std::uint8_t> one = fixtures::AssembleRecord(fixtures::Utf8(u8R"(button 0 0 "z" A layout 選択パネル)"));
    one.resize(256);
    p.ButtonRecord(one.data());
    EXPECT_EQ(p.State.ButtonCount, 64);
    EXPECT_EQ(p.Buttons.size(), 71u);
}

} // namespace
