/*
 * Plays short scripts on a ScnDriver to check how a script opens, changes and closes menus, loads
 * and frees image sets, and waits for a choice. Begin packs a generated menu set into the data
 * archive, starts the script and empties the log. Frames then run the script up to its wait,
 * PointAndClick picks an item by its place on the screen, and the label with that item's key runs.
 * The outcome is read from registers, log lines, message boxes and pixel comparisons.
 */
#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/Mbf.h"
#include "graphics/MenuMan.h"
#include "scenario/ScnButton.h"
#include "tests/fixtures/MenuSetWriter.h"
#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testsupport::ScnDriver;
using Lines = std::vector<std::string>;

int Reg(const ScnDriver& d, int n) { return d.Player->Registers[static_cast<std::size_t>(n)]; }

bool Logged(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Sizes and stride are compared first so that memcmp reads the same number of bytes from both; it
// covers whole rows, with any padding.
bool SamePixels(const TDIBUnit* a, const TDIBUnit* b) {
    return a->Width == b->Width && a->Height == b->Height && a->Stride == b->Stride &&
           std::memcmp(a->Pixels, b->Pixels, static_cast<std::size_t>(a->Stride) * a->Height) == 0;
}

// Items at rows 2, 14 and 26 of a 64 x 48 screen; a base over all of it
// when asked for.
std::vector<std::uint8_t> SelectionMenu(bool base) {
    fixtures::MenuSetWriter w;
    if (base)
        w.Base(fixtures::PaintedPicture(64, 48, 24, 0, 0, [](int x, int y) {
            // No two pixels share a colour, so a shifted copy of the base shows up. The largest
            // values are 63 * 3 = 189 and 47 * 5 = 235, so neither wraps in a byte.
            return fixtures::Colour{static_cast<std::uint8_t>(x * 3), static_cast<std::uint8_t>(y * 5), 90};
        }));
    // Each item is 10 x 8 pixels from column 2: SEL1 takes rows 2 to 9, SEL2 14 to 21 and ASEL 26
    // to 33. The clicks below rely on these places.
    w.Item('N', "SEL1", fixtures::SolidPicture(10, 8, 24, 2, 2, {0, 0, 200}));
    w.Item('N', "SEL2", fixtures::SolidPicture(10, 8, 24, 2, 14, {0, 200, 0}));
    w.Item('N', "ASEL", fixtures::SolidPicture(10, 8, 24, 2, 26, {200, 0, 0}));
    return w.Build();
}

void Begin(ScnDriver& d, const std::string& lines, bool base = true) {
    fixtures::ArcgWriter data;
    data.Add("Data", "sel.mbf", SelectionMenu(base));
    data.Add("Data", "icons.mbf", fixtures::MenuSetWriter().Part("a", fixtures::SolidPicture(4, 4, 24, 0, 0, {1, 2, 3})).Build());
    data.Add("Data", "broken.mbf", std::string("not a set"));
    d.UseData(data);
    d.UseScenario("file start\n" + lines + "\n", false);
    d.Start("start");
    // Drops what the start logged, so a later Take holds only what the frames wrote.
    d.Take();
}

void PointAndClick(ScnDriver& d, int x, int y) {
    // The frame after the move lets the player handle the pointer's new place before the click
    // arrives.
    d.Player->MouseMove(0, x, y);
    d.Frame();
    d.Click(0, x, y);
    d.Frame();
}

TEST(ScnScriptMenusTest, MenuOneChecksUnchecksJumpsAndClosesBackOntoTheScreenUnderIt) {
    ScnDriver d;
    d.Box.Fill(d.Player->Bg, 10, 20, 30);
    Begin(d, "menu sel.mbf\ncheck SEL1\ncheck SEL2\ncheck ASEL\nuncheck *SEL\ndisable ASEL\nwaitchoice\n"
             "label SEL1\nreg 1 = 1\nend\nlabel SEL2\nreg 2 = 2\nmenuclose\nend");
    d.Frame();
    TScnPlay& p = *d.Player;
    ASSERT_NE(p.ScriptMenu1, nullptr);
    EXPECT_EQ(p.Mode, TScnPlay::ModeChoice);
    TMenuMan& m = *p.ScriptMenu1;
    EXPECT_EQ(m.Name, "sel.mbf");
    // "*SEL" unchecks the keys that begin with SEL, not ASEL.
    EXPECT_FALSE(m.GetItemChecked(m.FindItem("SEL1")));
    EXPECT_FALSE(m.GetItemChecked(m.FindItem("SEL2")));
    EXPECT_TRUE(m.GetItemChecked(m.FindItem("ASEL")));
    EXPECT_FALSE(m.GetItemEnabled(m.FindItem("ASEL")));
    // A base over the whole screen is what "Work" keeps.
    EXPECT_TRUE(SamePixels(p.Work, m.GetBase()));
    EXPECT_EQ(p.WindowShown, 0);

    // Row 17 falls within SEL2, so register 2 is set and register 1, behind label SEL1, stays 0.
    PointAndClick(d, 5, 17);
    const Lines log = d.Take();
    EXPECT_TRUE(Logged(log, "label SEL2"));
    EXPECT_TRUE(Logged(log, "host MenuClose"));
    EXPECT_TRUE(Logged(log, "menuvalue 0"));
    EXPECT_EQ(Reg(d, 2), 2);
    EXPECT_EQ(Reg(d, 1), 0);
    EXPECT_EQ(p.ScriptMenu1, nullptr);
    EXPECT_TRUE(SamePixels(p.Bg, p.Work));
    EXPECT_TRUE(SamePixels(d.Box.BackBuffer.get(), p.Bg));
}

// A star matches by the start of the key, so with nothing after it every key matches. A key that
// no item has, such as NONE, changes nothing.
TEST(ScnScriptMenusTest, UncheckForms) {
    struct Case {
        const char* Key;
        bool Sel1, Sel2, Asel;
    } cases[] = {{"ALL", false, false, false}, {"*SEL", false, false, true}, {"SEL2", true, false, true},
                 {"*", false, false, false},   {"NONE", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        ScnDriver d;
        Begin(d, std::string("menu sel.mbf\ncheck SEL1\ncheck SEL2\ncheck ASEL\nuncheck ") + c.Key + "\nwaitchoice");
        d.Frame();
        TMenuMan& m = *d.Player->ScriptMenu1;
        EXPECT_EQ(m.GetItemChecked(m.FindItem("SEL1")), c.Sel1);
        EXPECT_EQ(m.GetItemChecked(m.FindItem("SEL2")), c.Sel2);
        EXPECT_EQ(m.GetItemChecked(m.FindItem("ASEL")), c.Asel);
    }
}

TEST(ScnScriptMenusTest, AMenuWithoutABaseKeepsTheScreenAndBecomesItsBase) {
    ScnDriver d;
    d.Box.Fill(d.Player->Bg, 40, 50, 60);
    Begin(d, "menu sel.mbf\nwaitchoice", false);
    d.Frame();
    TScnPlay& p = *d.Player;
    ASSERT_NE(p.ScriptMenu1, nullptr);
    // The pointers are compared, not the pixels: the menu uses the player's own Bg as its base,
    // not a copy.
    EXPECT_EQ(p.ScriptMenu1->GetBase(), p.Bg);
    EXPECT_TRUE(SamePixels(p.Work, p.Bg));
}

TEST(ScnScriptMenusTest, AMissingMenuShowsTheMessageAndTheScriptGoesOn) {
    ScnDriver d;
    Begin(d, "menu none.mbf\nreg 1 = 1\nend");
    d.RunToEnd();
    EXPECT_EQ(d.Player->ScriptMenu1, nullptr);
    EXPECT_EQ(Reg(d, 1), 1);
    ASSERT_EQ(d.Messages.Boxes.size(), 1u);
    // The script names only none.mbf: "menu" puts the Data folder in front, while "menu2" is given
    // the folder in its argument.
    EXPECT_EQ(d.Messages.Boxes[0].Text, "ファイルが見つかりません:Data\\none.mbf");
}

TEST(ScnScriptMenusTest, MenuTwoReplacesTheScreenAndLeavesItOnSelection) {
    ScnDriver d;
    Begin(d, "menu2 Data\\sel.mbf\nwaitchoice\nlabel SEL1\nreg 1 = 1\nmenu2close\nend");
    d.Frame();
    TScnPlay& p = *d.Player;
    ASSERT_NE(p.ScriptMenu2, nullptr);
    EXPECT_TRUE(SamePixels(p.Bg, p.ScriptMenu2->GetBase()));
    PointAndClick(d, 5, 5);
    EXPECT_EQ(Reg(d, 1), 1);
    EXPECT_EQ(p.ScriptMenu2, nullptr);
    // "Bg" took the screen with the menu on it.
    EXPECT_TRUE(SamePixels(p.Bg, d.Box.BackBuffer.get()));
}

TEST(ScnScriptMenusTest, ImageSetsAreLoadedOnceAndFreedByKey) {
    ScnDriver d;
    Begin(d, "loadimages Data\\icons.mbf\nloadimages Data\\icons.mbf\nloadimages Data\\broken.mbf\n"
             "loadimages Data\\none.mbf\nwaitchoice\nfreeimages Data\\icons.mbf\nwaitchoice");
    d.Frame();
    TScnPlay& p = *d.Player;
    EXPECT_NE(d.Box.FindMBF("icons"), nullptr);
    // A set that does not read is not kept; a missing one gets the message.
    EXPECT_EQ(d.Box.FindMBF("broken"), nullptr);
    // Two loads of the same set leave one entry, kept by its path without the extension, while
    // FindMBF takes the bare name.
    EXPECT_EQ(p.ImageSets, (std::vector<std::string>{"Data\\icons"}));
    EXPECT_EQ(d.Messages.Boxes.size(), 1u);
    // There is nothing to choose, so the click ends the first wait and freeimages runs; the second
    // wait then holds the script.
    d.Click();
    d.Frame();
    EXPECT_EQ(d.Box.FindMBF("icons"), nullptr);
    EXPECT_TRUE(p.ImageSets.empty());
}

// A choice wait with nothing to choose would hold the game: the click goes on.
TEST(ScnScriptMenusTest, AChoiceWaitWithNothingToChooseGoesOnAtTheNextClick) {
    ScnDriver d;
    Begin(d, "waitchoice\nreg 1 = 1\nbutton 0 0 \"x\" \".here\" layout NoSuchLayout\nwaitchoice\nreg 2 = 2\nend");
    d.Frame();
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeChoice);
    // Time alone must not end the wait.
    d.Frames(3);
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeChoice);
    d.Click();
    d.Frame();
    EXPECT_EQ(Reg(d, 1), 1);
    // A dropped button cannot be chosen either.
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeChoice);
    d.Click();
    d.RunToEnd();
    EXPECT_EQ(Reg(d, 2), 2);
}

} // namespace
