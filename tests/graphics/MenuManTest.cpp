/*
 * Checks how a menu is filled from a picture set and how its items, sliders, parts and base behave
 * afterwards. Most tests build a set of single-coloured pictures with MenuSetWriter, load it
 * through the fixture as a file, and tell from a pixel's colour which picture ended up where.
 * Slider tests also attach a HookLog; its Take empties the log, so each check sees just the calls
 * since the one before. The later tests clear, reload and destroy menus to pin down what belongs
 * to the menu and what stays with its owner.
 */
#include "graphics/MenuMan.h"

#include "graphics/Arcload.h"
#include "graphics/Mbf.h"
#include "platform/MessageBoxes.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/MenuSetWriter.h"
#include "tests/fixtures/Units.h"
#include "tests/graphics/MenuSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using fixtures::Colour;
using fixtures::GetPixel;
using fixtures::MenuSetWriter;
using fixtures::Pixel;
using fixtures::SolidPicture;
using testsupport::Calls;
using testsupport::HookLog;
using testsupport::MenuTest;

// None of these is black, so a drawn pixel cannot be mistaken for an untouched one of the back
// buffer, which equals Pixel{}.
const Colour Red{200, 0, 0}, Green{0, 200, 0}, Blue{0, 0, 200}, Grey{90, 90, 90};

// Position comes before size here, the other way round than in SolidPicture: Solid(Red, 1, 1, 2,
// 2) is a 2 by 2 picture placed at (1, 1).
std::vector<std::uint8_t> Solid(Colour c, int x = 0, int y = 0, int w = 4, int h = 4) {
    return SolidPicture(w, h, 24, x, y, c);
}

// The colour of a unit's first pixel, to tell the pictures of a set apart.
Pixel Top(const TDIBUnit* unit) { return unit && unit->Pixels ? GetPixel(*unit, 0, 0) : Pixel{1, 2, 3, 4}; }
// A Pixel starts with blue, so Of(Red) is {0, 0, 200, 0}. The {1, 2, 3, 4} that Top gives for a
// missing picture equals none of the colours used in these tests.
Pixel Of(Colour c) { return Pixel{c.B, c.G, c.R, 0}; }

using MenuLoadTest = MenuTest;

TEST_F(MenuLoadTest, ConstructionLeavesEverythingOffAndEmpty) {
    TMenuMan menu(&Box);
    EXPECT_EQ(menu.Box, &Box);
    EXPECT_FALSE(menu.Images);
    EXPECT_EQ(menu.GetItemCount(), 0);
    EXPECT_EQ(menu.Base, nullptr);
    // -1 stands for no hovered item, as 0 is the index of the first one.
    EXPECT_EQ(menu.Hover, -1);
    EXPECT_FALSE(menu.Active);
    EXPECT_FALSE(menu.Visible);
    EXPECT_FALSE(menu.Locked);
    EXPECT_FALSE(menu.RightCancels);
    EXPECT_TRUE(menu.HoverRedraw);
    EXPECT_TRUE(menu.ClickSound);
    EXPECT_FALSE(menu.OnSelect || menu.OnFocus || menu.OnLeave || menu.OnChange || menu.OnPaint ||
                 menu.OnDestroy || menu.OnSound);
    EXPECT_EQ(menu.MaskTarget, nullptr);
    EXPECT_TRUE(menu.Name.empty());
    EXPECT_TRUE(menu.SelectedName.empty());
    EXPECT_EQ(menu.Extra, nullptr);
    // Asking an empty menu for its first picture gives null, so callers need not check the count
    // first.
    EXPECT_EQ(menu.GetUnit(0), nullptr);
}

TEST_F(MenuLoadTest, ItemsInFileOrderWithFocusAndSelectedStandingInForEachOther) {
    // Three pictures give two items, because equal keys join into one. "ok" lacks a selected
    // picture and "cancel" a focus picture, so each has to borrow the one it has.
    auto menu = LoadMenu(MenuSetWriter().Item('N', "ok", Solid(Red)).Item('F', "ok", Solid(Green)).Item('S', "cancel", Solid(Blue)));
    ASSERT_EQ(menu->GetItemCount(), 2);
    EXPECT_EQ(menu->GetItemName(0), "ok");
    EXPECT_EQ(menu->GetItemName(1), "cancel");
    const tagMENUITEM& ok = *menu->Items[0];
    const tagMENUITEM& cancel = *menu->Items[1];
    EXPECT_EQ(Top(ok.NormalImage), Of(Red));
    EXPECT_EQ(Top(ok.FocusImage), Of(Green));
    EXPECT_EQ(ok.SelectedImage, ok.FocusImage);
    EXPECT_EQ(ok.Flags, tagMENUITEM::HasNormal | tagMENUITEM::HasFocus);
    EXPECT_EQ(Top(cancel.SelectedImage), Of(Blue));
    EXPECT_EQ(cancel.FocusImage, cancel.SelectedImage);
    EXPECT_EQ(cancel.NormalImage, nullptr);
    // The flags record what the set contained. "cancel" has a FocusImage by borrowing, yet
    // HasFocus stays off, so a flag and a non-null pointer do not mean the same thing.
    EXPECT_EQ(cancel.Flags, tagMENUITEM::HasSelected);
    EXPECT_EQ(ok.Number, 0);
    EXPECT_EQ(cancel.Number, 1);
    EXPECT_TRUE(ok.Enabled);
    EXPECT_FALSE(ok.Checked || ok.Selected || ok.Hovered || ok.Toggles || ok.Dirty);
    EXPECT_EQ(menu->Name, Dir / "menu.mbf");
    EXPECT_TRUE(menu->Active && menu->Visible && !menu->Locked);
    EXPECT_EQ(menu->Hover, -1);
}

TEST_F(MenuLoadTest, AnItemWithOnlyANormalImageHasNeitherFocusNorSelected) {
    // Disabled and overlay pictures are present too, which shows that none of the three kinds here
    // is borrowed for focus or selected.
    auto menu = LoadMenu(MenuSetWriter().Item('N', "a", Solid(Red)).Item('D', "a", Solid(Grey)).Item('O', "a", Solid(Blue)));
    const tagMENUITEM& a = *menu->Items[0];
    EXPECT_EQ(a.FocusImage, nullptr);
    EXPECT_EQ(a.SelectedImage, nullptr);
    EXPECT_EQ(Top(a.DisabledImage), Of(Grey));
    EXPECT_EQ(Top(a.OverlayImage), Of(Blue));
    EXPECT_EQ(a.Flags, tagMENUITEM::HasNormal | tagMENUITEM::HasDisabled | tagMENUITEM::HasOverlay);
}

TEST_F(MenuLoadTest, ALaterImageOfTheSameKindAndKeyReplacesTheEarlier) {
    // Both pictures go to the same slot of one item, and the last in file order wins.
    auto menu = LoadMenu(MenuSetWriter().Item('N', "a", Solid(Red)).Item('N', "a", Solid(Green)));
    ASSERT_EQ(menu->GetItemCount(), 1);
    EXPECT_EQ(Top(menu->GetItemNormalImage(0)), Of(Green));
}

TEST_F(MenuLoadTest, PartsWithEqualKeysAreAllKeptAndTheFirstIsUsed) {
    // The pictures are 2 by 2 at (1, 1), so (0, 0) must stay untouched when the part is drawn. The
    // item between the parts shows that parts are numbered on their own: the second "x" is the
    // third picture in the file but has Number 1.
    auto menu = LoadMenu(MenuSetWriter().Part("x", Solid(Red, 1, 1, 2, 2)).Item('N', "a", Solid(Blue)).Part("x", Solid(Green, 1, 1, 2, 2)));
    ASSERT_EQ(menu->Parts.size(), 2u);
    EXPECT_EQ(menu->Parts[0]->Key, "x");
    EXPECT_EQ(menu->Parts[1]->Key, "x");
    EXPECT_EQ(menu->Parts[0]->Number, 0);
    EXPECT_EQ(menu->Parts[1]->Number, 1);
    EXPECT_EQ(menu->FindPart("x"), 0);
    EXPECT_EQ(menu->FindPart("X"), -1);
    EXPECT_EQ(Top(menu->GetPartImage(0)), Of(Red));
    EXPECT_EQ(Top(menu->GetPartImage(1)), Of(Green));
    EXPECT_EQ(menu->GetPartImage(2), nullptr);
    EXPECT_EQ(menu->GetPartImage(-1), nullptr);
    menu->DrawPart("x");
    EXPECT_EQ(GetPixel(*Box.BackBuffer, 1, 1), Of(Red));
    EXPECT_EQ(GetPixel(*Box.BackBuffer, 0, 0), Pixel{});
    // An unknown key has to be ignored without a crash; there is no result to check.
    menu->DrawPart("none");
}

// One picture name and what loading should make of it. A null Key and an empty Key differ: the
// first expects no item, the second an item whose key is "".
struct NameCase {
    const char* Name;
    const char* Key; // nullptr: skipped
    std::uint32_t Axis;
};

TEST_F(MenuLoadTest, NamingRules) {
    // A name is read as a kind letter, an optional upper-case V or H, one separator of whatever
    // character, then the key. "NVxbar" splits into N, V, x, bar, but "Nvxbar" into N, v, xbar.
    // "N_" is skipped, while "NV_" still gives an item with an empty key.
    const NameCase cases[] = {
        {"s_abc", nullptr, 0},  {"X_abc", nullptr, 0}, {"N_", nullptr, 0},  {"N", nullptr, 0},
        {"NV_bar", "bar", tagMENUITEM::Vertical},      {"NVxbar", "bar", tagMENUITEM::Vertical},
        {"SH-dial", "dial", tagMENUITEM::Horizontal},  {"Nvxbar", "xbar", 0}, // lower-case v is a separator
        {"N_a", "a", 0},        {"O.note", "note", 0}, {"NV_", "", tagMENUITEM::Vertical},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto menu = LoadMenu(MenuSetWriter().Named(c.Name, Solid(Red)));
        EXPECT_TRUE(menu->Parts.empty());
        if (!c.Key) {
            EXPECT_EQ(menu->GetItemCount(), 0);
            // A skipped name leaves no item, so the checks below would index an empty list.
            continue;
        }
        ASSERT_EQ(menu->GetItemCount(), 1);
        EXPECT_EQ(menu->GetItemName(0), c.Key);
        // The other bits are masked out, since Flags also holds which pictures the item has.
        EXPECT_EQ(menu->Items[0]->Flags & (tagMENUITEM::Vertical | tagMENUITEM::Horizontal), c.Axis);
    }
    // A part keeps whatever follows its separator, V and H included.
    auto menu = LoadMenu(MenuSetWriter().Named("PVxy", Solid(Red)).Named("p_low", Solid(Red)));
    // "p_low" adds neither part nor item: the kind letter counts in upper case only.
    ASSERT_EQ(menu->Parts.size(), 1u);
    EXPECT_EQ(menu->Parts[0]->Key, "xy");
    EXPECT_EQ(menu->GetItemCount(), 0);
}

TEST_F(MenuLoadTest, KeysAreFoundByExactBytes) {
    auto menu = LoadMenu(MenuSetWriter().Item('N', "ok", Solid(Red)).Item('N', "ok2", Solid(Red)));
    EXPECT_EQ(menu->FindItem("ok"), 0);
    EXPECT_EQ(menu->FindItem("ok2"), 1);
    EXPECT_EQ(menu->FindItem("OK"), -1);
    // "o" begins both keys, so this rules out a prefix match.
    EXPECT_EQ(menu->FindItem("o"), -1);
    // CheckItem and UncheckItem report whether the key was found, not whether the check changed.
    EXPECT_FALSE(menu->CheckItem("OK"));
    EXPECT_FALSE(menu->UncheckItem("OK"));
    EXPECT_TRUE(menu->CheckItem("ok2"));
    EXPECT_TRUE(menu->GetItemChecked(1));
    EXPECT_TRUE(menu->UncheckItem("ok2"));
    EXPECT_FALSE(menu->GetItemChecked(1));
}

TEST_F(MenuLoadTest, JapaneseKeys) {
    // Keys are Shift-JIS bytes compared as they are.
    auto menu = LoadMenu(MenuSetWriter().Item('N', "はい", Solid(Red)));
    EXPECT_EQ(menu->FindItem("はい"), 0);
    EXPECT_EQ(menu->GetItemName(0), "はい");
}

TEST_F(MenuLoadTest, IndicesOutsideTheListAreIgnored) {
    auto menu = LoadMenu(MenuSetWriter().Item('N', "a", Solid(Red)).Item('N', "b", Solid(Red)).Item('N', "c", Solid(Red)));
    // One below the list, the first index past its end, one far beyond and the lowest int, so both
    // ends of the bounds check are covered.
    for (int index : {-1, 3, 99, std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(index);
        menu->SetItemEnabled(index, false);
        menu->SetItemChecked(index, true);
        menu->SetItemToggle(index, true);
        menu->SetItemSelected(index, true);
        menu->SetSliderMin(index, 1);
        menu->SetSliderMax(index, 5);
        menu->SetSliderValue(index, 3);
        EXPECT_EQ(menu->GetItemName(index), "");
        // Items start enabled, so false for a missing index is the answer for "no such item" and
        // cannot be told from a disabled one.
        EXPECT_FALSE(menu->GetItemEnabled(index));
        EXPECT_FALSE(menu->GetItemChecked(index));
        EXPECT_FALSE(menu->IsItemDirty(index));
        EXPECT_EQ(menu->GetItemNormalImage(index), nullptr);
        EXPECT_EQ(menu->GetItemFocusImage(index), nullptr);
        EXPECT_EQ(menu->GetSliderMax(index), 0);
        EXPECT_EQ(menu->GetSliderValue(index), 0);
        EXPECT_EQ(menu->GetUnit(index), nullptr);
    }
    // Makes sure that no ignored call landed on a real item instead.
    for (const auto& item : menu->Items) {
        EXPECT_TRUE(item->Enabled);
        EXPECT_FALSE(item->Checked || item->Selected || item->Toggles || item->Dirty);
    }
    EXPECT_EQ(Top(menu->GetUnit(2)), Of(Red));
}

TEST_F(MenuLoadTest, DirtyFollowsRealChangesOnly) {
    auto menu = LoadMenu(MenuSetWriter().Item('N', "a", Solid(Red)).Item('N', "b", Solid(Red)));
    // Writing the value an item already has must not mark it: items start enabled and unchecked.
    menu->SetItemEnabled(0, true);
    menu->SetItemChecked(0, false);
    EXPECT_FALSE(menu->IsItemDirty(0));
    menu->SetItemEnabled(0, false);
    EXPECT_TRUE(menu->IsItemDirty(0));
    EXPECT_FALSE(menu->GetItemEnabled(0));
    menu->SetItemChecked(1, true);
    EXPECT_TRUE(menu->IsItemDirty(1));
    // Dirty is reset by hand while item 1 stays checked, so that the last check sees only what
    // UncheckAll does.
    menu->Items[1]->Dirty = false;
    menu->CheckItem("a");
    menu->UncheckAll();
    EXPECT_FALSE(menu->GetItemChecked(0));
    EXPECT_FALSE(menu->GetItemChecked(1));
    EXPECT_FALSE(menu->IsItemDirty(1)); // UncheckAll leaves Dirty alone
}

TEST_F(MenuLoadTest, ToggleClearsTheCheckAndSelectingOneClearsTheOthers) {
    auto menu = LoadMenu(MenuSetWriter().Item('N', "a", Solid(Red)).Item('N', "b", Solid(Red)).Item('N', "c", Solid(Red)));
    menu->SetItemChecked(0, true);
    // Turning an item into a toggle drops the check it had, so it starts from the unchecked state.
    menu->SetItemToggle(0, true);
    EXPECT_TRUE(menu->Items[0]->Toggles);
    EXPECT_FALSE(menu->GetItemChecked(0));

    // The fields are written directly, so that Selected and Hovered are set on two different items
    // without a setter clearing either.
    menu->Items[0]->Selected = true;
    menu->Items[2]->Hovered = true;
    // The index has to be checked before the other items are cleared; otherwise a bad index would
    // wipe the selection and the hover.
    menu->SetItemSelected(5, true); // nothing at all
    EXPECT_TRUE(menu->Items[0]->Selected);
    EXPECT_TRUE(menu->Items[2]->Hovered);
    // Selecting an item clears both Selected and Hovered on the others.
    menu->SetItemSelected(1, true);
    EXPECT_FALSE(menu->Items[0]->Selected);
    EXPECT_FALSE(menu->Items[2]->Hovered);
    EXPECT_TRUE(menu->Items[1]->Selected);
    menu->SetItemSelected(1, false);
    EXPECT_FALSE(menu->Items[1]->Selected);
}

// A vertical slider whose selected, normal and focus knobs lie at y 100, 100
// and 300; its disabled and overlay pictures lie elsewhere and do not count.
class SliderTest : public MenuTest {
protected:
    // At 400 rows high, the buffer has room for knobs down to y 300 and the pictures below them.
    SliderTest() : MenuTest(64, 400) {}
    std::unique_ptr<TMenuMan> Vertical() {
        auto menu = LoadMenu(MenuSetWriter()
                                 .Slider('S', 'V', "bar", Solid(Red, 5, 100))
                                 .Slider('N', 'V', "bar", Solid(Blue, 5, 100))
                                 .Slider('F', 'V', "bar", Solid(Green, 5, 300))
                                 .Slider('D', 'V', "bar", Solid(Grey, 5, 20))
                                 .Slider('O', 'V', "bar", Solid(Grey, 5, 390)));
        // Attached after loading, so that only later calls are logged. Log belongs to the fixture
        // and outlives the menu held by the test body, which keeps the bound pointer valid.
        Log.Attach(*menu);
        return menu;
    }
    HookLog Log;
};

TEST_F(SliderTest, RangeRatioAndKnob) {
    auto menu = Vertical();
    const tagMENUITEM& bar = *menu->Items[0];
    EXPECT_TRUE(bar.IsSlider());
    // Setting the maximum works out the pixel range from the three counted pictures, 100 to 300,
    // and the ratio from it: 200 pixels over 10 steps is 20 a step.
    menu->SetSliderMax(0, 10);
    EXPECT_EQ(bar.PixelLo, 100);
    EXPECT_EQ(bar.PixelHi, 300);
    EXPECT_DOUBLE_EQ(bar.Ratio, 20.0);
    EXPECT_EQ(bar.Knob, 0);
    EXPECT_EQ(Log.Take(), Calls{}); // the knob did not move
    // The knob is an offset from PixelLo: 3 * 20 = 60, so Draw puts the picture at y 100 + 60 =
    // 160.
    menu->SetSliderValue(0, 3);
    EXPECT_EQ(bar.Knob, 60);
    EXPECT_EQ(menu->GetSliderValue(0), 3);
    EXPECT_EQ(Log.Take(), Calls{"change 0"});
    // The same value again does not move the knob, so OnChange stays silent.
    menu->SetSliderValue(0, 3);
    EXPECT_EQ(Log.Take(), Calls{});
    menu->Draw();
    EXPECT_EQ(bar.DrawnX, 5);
    EXPECT_EQ(bar.DrawnY, 160);
    EXPECT_EQ(GetPixel(*Box.BackBuffer, 5, 160), Of(Blue));
}

TEST_F(SliderTest, SettersClampAndMarkOnlyChanges) {
    auto menu = Vertical();
    menu->SetSliderMax(0, 10);
    menu->Items[0]->Dirty = false;
    // 15 is cut to the maximum of 10, and the knob follows the cut value: 10 * 20 = 200, the
    // bottom of the range.
    menu->SetSliderValue(0, 15);
    EXPECT_EQ(menu->GetSliderValue(0), 10);
    EXPECT_EQ(menu->Items[0]->Knob, 200);
    menu->SetSliderValue(0, -4);
    EXPECT_EQ(menu->GetSliderValue(0), 0);
    // The limits hold each other: Max stops at Min and, below, Min stops at Max, so the range can
    // shrink to nothing but not turn round.
    menu->SetSliderMax(0, -5); // not below Min 0
    EXPECT_EQ(menu->GetSliderMax(0), 0);
    menu->SetSliderMax(0, 10);
    menu->SetSliderMin(0, 20); // not above Max 10
    EXPECT_EQ(menu->Items[0]->Min, 10);
    menu->SetSliderMin(0, 0);
    menu->Items[0]->Dirty = false;
    // Both calls repeat settings made above, Max 10 and the Value 0 that -4 was cut to, so neither
    // may mark the item.
    menu->SetSliderMax(0, 10);
    menu->SetSliderValue(0, 0);
    EXPECT_FALSE(menu->IsItemDirty(0));
}

TEST_F(SliderTest, NoPixelSpanLeavesKnobAndRatioAlone) {
    // The pictures differ in x only, which does not count for a vertical slider, so the span is 50
    // to 50.
    auto menu = LoadMenu(MenuSetWriter().Slider('N', 'V', "bar", Solid(Red, 5, 50)).Slider('F', 'V', "bar", Solid(Green, 9, 50)));
    Log.Attach(*menu);
    menu->SetSliderMax(0, 10);
    menu->SetSliderValue(0, 7);
    const tagMENUITEM& bar = *menu->Items[0];
    EXPECT_EQ(bar.PixelLo, 50);
    EXPECT_EQ(bar.PixelHi, 50);
    EXPECT_EQ(bar.Ratio, 0.0);
    EXPECT_EQ(bar.Knob, 0);
    // The value is kept even though the knob cannot show it. No change call follows, because
    // OnChange goes with the knob's movement and not with Value.
    EXPECT_EQ(bar.Value, 7);
    EXPECT_EQ(Log.Take(), Calls{});
}

TEST_F(SliderTest, AnItemWithoutCountedImagesGetsNoNegativeSpan) {
    // A plain item and a slider with only a disabled picture: the range stays
    // 2000 .. -2000, which must not turn into a ratio of -4000 / 10.
    auto menu = LoadMenu(MenuSetWriter().Item('N', "plain", Solid(Red, 5, 50)).Slider('D', 'H', "bar", Solid(Grey, 5, 80)));
    Log.Attach(*menu);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        menu->SetSliderMax(i, 10);
        menu->SetSliderValue(i, 5);
        const tagMENUITEM& item = *menu->Items[static_cast<std::size_t>(i)];
        // The range begins inside out, so that the first counted picture pulls both ends to
        // itself. Neither item has one: the first has no axis, and a disabled picture does not
        // count.
        EXPECT_EQ(item.PixelLo, 2000);
        EXPECT_EQ(item.PixelHi, -2000);
        EXPECT_EQ(item.Ratio, 0.0);
        EXPECT_EQ(item.Knob, 0);
    }
    EXPECT_EQ(Log.Take(), Calls{});
    menu->Draw(); // the plain item stays at its own place
    EXPECT_EQ(GetPixel(*Box.BackBuffer, 5, 50), Of(Red));
}

TEST_F(SliderTest, HugeValuesStopAtTheEndsOfTheKnobRange) {
    auto menu = Vertical();
    const std::int32_t big = 2000000000;
    menu->SetSliderMax(0, big);
    menu->SetSliderValue(0, big);
    // The range is now a single step, so the ratio jumps to 200 / 1. The knob is Value times
    // Ratio, 2000000000 * 200, far beyond 32 bits, and must stop at the largest int32 instead of
    // wrapping.
    menu->SetSliderMin(0, big - 1);
    EXPECT_DOUBLE_EQ(menu->Items[0]->Ratio, 200.0);
    EXPECT_EQ(menu->Items[0]->Knob, std::numeric_limits<std::int32_t>::max());
    menu->Draw(); // far off the screen: nothing drawn, nothing overflows
    menu->MouseMove(nullptr, 0, 5, 200);
    // Max less Min is now 2000000000 + 2147483648 = 4147483648, which does not fit in 32 bits
    // either, so the difference has to be taken in a wider type.
    menu->SetSliderMin(0, std::numeric_limits<std::int32_t>::min());
    menu->SetSliderValue(0, std::numeric_limits<std::int32_t>::min());
    EXPECT_LE(menu->Items[0]->Knob, 0);
    menu->Draw();
}

TEST_F(MenuLoadTest, ALazilySizedSetIsReadWholeAndItsPicturesStay) {
    MenuSetWriter set;
    // Six different colours, so that an item left pointing at another item's picture would be
    // noticed.
    const Colour colours[] = {Red, Green, Blue, Grey, {1, 2, 3}, {4, 5, 6}};
    for (int i = 0; i < 6; ++i) set.Item('N', "i" + std::to_string(i), Solid(colours[i]));
    set.StateLazySize();
    auto menu = LoadMenu(set);
    ASSERT_TRUE(menu->Images);
    // The items keep plain pointers to the pictures, so the set must hold them all at once; a set
    // loading on demand could drop a picture that an item still points to.
    EXPECT_FALSE(menu->Images->Lazy);
    ASSERT_EQ(menu->GetItemCount(), 6);
    // Fetching every picture of the set again evicts nothing the items hold.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 6; ++i) menu->GetUnit(i);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(menu->Items[static_cast<std::size_t>(i)]->NormalImage);
        EXPECT_EQ(Top(menu->GetItemNormalImage(i)), Of(colours[i]));
    }
}

TEST_F(MenuLoadTest, LoadsFromAnArchiveEntryAndClosesItsHandle) {
    fixtures::ArcgWriter arc;
    arc.Add("MENU", "title.mbf", MenuSetWriter().Item('N', "start", Solid(Red)).Build());
    ASSERT_TRUE(arc.WriteTo(Dir / "data.arc"));
    platform::RecordedMessageBoxes messages;
    TArcLoad archive(messages);
    ASSERT_TRUE(archive.Open(Dir / "data.arc"));
    ASSERT_TRUE(archive.Locate("MENU\\title.mbf"));
    TMenuMan menu(&Box);
    // Load takes the archive's current handle, positioned by Locate, in the same way as that of a
    // plain file.
    menu.Load(archive.FileName, archive.Handle);
    archive.Reset();
    archive.Close();
    // Looked up after the archive is closed, so Load must have taken in what the menu needs. The
    // fixture's TearDown then compares the number of open handles with the count from before the
    // test.
    EXPECT_EQ(menu.FindItem("start"), 0);
    EXPECT_EQ(menu.Name, archive.FileName);
}

TEST_F(MenuLoadTest, ADamagedSetGivesAMenuWithNothingInIt) {
    std::vector<std::uint8_t> bytes = MenuSetWriter().Item('N', "a", Solid(Red)).Build();
    // Spoils the very first byte, so the set cannot be recognised at all.
    bytes[0] = 'X';
    auto menu = LoadBytes(bytes);
    EXPECT_EQ(menu->GetItemCount(), 0);
    EXPECT_TRUE(menu->Parts.empty());
    EXPECT_EQ(menu->Base, nullptr);
    // Active and Visible are set even when nothing was loaded, so they do not tell whether Load
    // succeeded; the item count does.
    EXPECT_TRUE(menu->Active && menu->Visible);
    EXPECT_FALSE(menu->HitTest(1, 1));
}

TEST_F(MenuLoadTest, TheBaseComesFromTheSetAndCanBeReplaced) {
    auto menu = LoadMenu(MenuSetWriter().Base(Solid(Grey, 0, 0, 8, 8)).Item('N', "a", Solid(Red)));
    ASSERT_NE(menu->GetBase(), nullptr);
    // At first the base is the set's own surface, which the menu only points to.
    EXPECT_EQ(menu->GetBase(), menu->Images->Base.get());
    EXPECT_EQ(Top(menu->GetBase()), Of(Grey));
    menu->DrawBase();
    // (7, 7) is the last pixel of the 8 by 8 base, so the whole picture has been copied.
    EXPECT_EQ(GetPixel(*Box.BackBuffer, 7, 7), Of(Grey));
    auto own = fixtures::MakeUnit(4, 4, 24);
    menu->SetBase(own.get());
    EXPECT_EQ(menu->GetBase(), own.get());
    menu.reset(); // the owner's surface is not freed by the menu
    EXPECT_EQ(own->Width, 4);
}

TEST_F(MenuLoadTest, APartDrawnIntoTheBaseStaysInTheBackground) {
    auto menu = LoadMenu(MenuSetWriter().Base(Solid(Grey, 0, 0, 16, 16)).Part("stamp", Solid(Red, 3, 4, 2, 2)));
    // Writes into the base's own pixels, so the stamp comes back with each later Draw, unlike
    // DrawPart, which paints on the back buffer.
    menu->DrawPartToBase("stamp");
    menu->DrawPartToBase("none");
    EXPECT_EQ(GetPixel(*menu->Base, 3, 4), Of(Red));
    // The stamp covers x 3 and 4, so (5, 4) is the first pixel to its right and must keep the
    // base's colour.
    EXPECT_EQ(GetPixel(*menu->Base, 5, 4), Of(Grey));
    EXPECT_EQ(GetPixel(*Box.BackBuffer, 3, 4), Pixel{}); // not on the screen yet
    menu->Draw();
    EXPECT_EQ(GetPixel(*Box.BackBuffer, 3, 4), Of(Red));
    menu->SetBase(nullptr);
    menu->DrawPartToBase("stamp"); // no base: nothing
    menu->DrawBase();
}

TEST_F(MenuLoadTest, ClearingDropsEveryPointerIntoWhatItFrees) {
    auto menu = LoadMenu(MenuSetWriter()
                             .Base(Solid(Grey, 0, 0, 48, 32))
                             .Slider('N', 'H', "bar", Solid(Red, 4, 4))
                             .Slider('F', 'H', "bar", Solid(Green, 20, 4))
                             .Part("p", Solid(Blue)));
    // The pictures lie at x 4 and 20, so four steps over 16 pixels make 4 pixels a step, and the
    // knob can be dragged.
    menu->SetSliderMax(0, 4);
    menu->MouseMove(nullptr, 0, 5, 5);
    // (5, 5) lies on the 4 by 4 knob at (4, 4). The press starts a drag, which leaves DragItem
    // pointing at an item that ClearItems is about to free.
    ASSERT_TRUE(menu->MouseDown(nullptr, 0, 0, 5, 5));
    ASSERT_NE(menu->DragItem, nullptr);
    menu->ClearItems();
    EXPECT_EQ(menu->DragItem, nullptr);
    EXPECT_EQ(menu->Hover, -1);
    EXPECT_EQ(menu->Base, nullptr);
    EXPECT_TRUE(menu->Parts.empty()); // their pictures went with the set
    EXPECT_EQ(menu->GetItemCount(), 0);
    // Nothing dangles: a drag step, a draw and a click touch nothing freed.
    menu->MouseMove(nullptr, 0, 12, 5);
    menu->Draw();
    menu->DrawPart("p");
    // A press is reported as handled even when the menu has no items left.
    EXPECT_TRUE(menu->MouseDown(nullptr, 0, 0, 5, 5));

    auto again = LoadMenu(MenuSetWriter().Item('N', "a", Solid(Red)).Part("p", Solid(Blue)));
    auto own = fixtures::MakeUnit(48, 32, 24);
    again->SetBase(own.get());
    again->Clear();
    // Clearing may null Base only when it points into the set being freed, as in the first half of
    // this test; a surface set by the owner stays.
    EXPECT_EQ(again->Base, own.get()); // the owner's base is not the set's
    EXPECT_TRUE(again->Parts.empty());
    EXPECT_FALSE(again->Images);
    again->Draw();
}

TEST_F(MenuLoadTest, ASecondLoadStartsFromNothingButKeepsTheOwnersSettings) {
    HookLog log;
    auto menu = LoadMenu(MenuSetWriter().Item('N', "a", Solid(Red)).Part("p", Solid(Blue)));
    log.Attach(*menu);
    // Each setting is moved away from its initial or loaded value, so that the checks can tell
    // kept from reset. Hooks, RightCancels, HoverRedraw and ClickSound survive a second Load;
    // Active, Visible and Locked go back to their loaded state.
    menu->RightCancels = true;
    menu->HoverRedraw = false;
    menu->ClickSound = false;
    menu->SetLocked(true);
    menu->SetActive(false);
    Dir.Write("second.mbf", MenuSetWriter().Item('N', "b", Solid(Red)).Item('N', "c", Solid(Red)).Build());
    menu->Load(Dir / "second.mbf", platform::FileOpenRead(Dir / "second.mbf"));
    EXPECT_EQ(menu->GetItemCount(), 2);
    // The first set's items must be gone, not merged with those of the second.
    EXPECT_EQ(menu->FindItem("a"), -1);
    EXPECT_TRUE(menu->Parts.empty());
    EXPECT_TRUE(menu->Active && menu->Visible && !menu->Locked);
    EXPECT_TRUE(menu->RightCancels);
    EXPECT_FALSE(menu->HoverRedraw);
    EXPECT_FALSE(menu->ClickSound);
    EXPECT_TRUE(menu->OnSelect);
    EXPECT_EQ(menu->Name, Dir / "second.mbf");
}

// Records the item count at the moment of the destroy hook. It starts at -1, so a hook that was
// not called differs from one that saw an empty menu.
struct DestroyWatch {
    int ItemsSeen = -1;
    void Destroyed(TMenuMan* menu, int) { ItemsSeen = menu->GetItemCount(); }
};

TEST_F(MenuLoadTest, TheDestroyHookComesFirstAndTheExtraSurfaceGoesWithTheMenu) {
    DestroyWatch watch;
    auto menu = LoadMenu(MenuSetWriter().Item('N', "a", Solid(Red)).Item('N', "b", Solid(Red)));
    // The watch is declared before the menu, so it still exists when the menu's destructor calls
    // the hook.
    menu->OnDestroy = TMenuMan::MenuHook::Bind<&DestroyWatch::Destroyed>(&watch);
    menu->Extra = fixtures::MakeUnit(8, 8, 24); // the leak checker sees it freed
    auto mask = fixtures::MakeUnit(48, 32, 24);
    menu->MaskTarget = mask.get();
    menu.reset();
    // Both items are still there when the hook runs, so an owner can read the menu in OnDestroy
    // before anything is freed.
    EXPECT_EQ(watch.ItemsSeen, 2);
    // The menu only points to MaskTarget, so the mask stays usable after the menu is gone, unlike
    // Extra, which it owns.
    EXPECT_EQ(mask->Width, 48);
}

} // namespace
