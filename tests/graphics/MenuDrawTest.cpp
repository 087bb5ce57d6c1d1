#include "graphics/MenuMan.h"

#include "graphics/DibBox.h"
#include "tests/fixtures/MenuSetWriter.h"
#include "tests/fixtures/Units.h"
#include "tests/graphics/MenuSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using fixtures::Colour;
using fixtures::GetPixel;
using fixtures::MenuSetWriter;
using fixtures::Pixel;
using fixtures::SolidPicture;
using testsupport::Calls;
using testsupport::HookLog;
using testsupport::MenuTest;

const Colour Red{200, 0, 0}, Green{0, 200, 0}, Blue{0, 0, 200}, Grey{90, 90, 90}, Yellow{250, 250, 0},
    White{255, 255, 255};
const Pixel Sentinel{7, 7, 7, 0};

Pixel Of(Colour c) { return Pixel{c.B, c.G, c.R, 0}; }

std::vector<std::uint8_t> Solid(Colour c, int x, int y, int w = 4, int h = 4) {
    return SolidPicture(w, h, 24, x, y, c);
}

std::uint8_t Blend(int a, int s, int d) {
    return static_cast<std::uint8_t>((a * s + 127) / 255 + ((255 - a) * d + 127) / 255);
}
Pixel BlendPixel(int a, Colour s, Pixel d) { return Pixel{Blend(a, s.B, d.B), Blend(a, s.G, d.G), Blend(a, s.R, d.R), 0}; }

class MenuDrawTest : public MenuTest {
protected:
    MenuDrawTest() : MenuTest(32, 16) { Clear(); }
    void Clear() { fixtures::FillUnit(*Box.BackBuffer, [](int, int) { return Sentinel; }); }
    Pixel At(int x, int y) const { return GetPixel(*Box.BackBuffer, x, y); }

    // Item a at (0, 0) with all five pictures, b at (8, 0) with only a
    // normal one, c at (16, 0) without a disabled one.
    std::unique_ptr<TMenuMan> States() {
        auto menu = LoadMenu(MenuSetWriter()
                                 .Item('N', "a", Solid(Red, 0, 0))
                                 .Item('F', "a", Solid(Green, 0, 0))
                                 .Item('S', "a", Solid(Blue, 0, 0))
                                 .Item('D', "a", Solid(Grey, 0, 0))
                                 .Item('O', "a", Solid(Yellow, 0, 5, 4, 1))
                                 .Item('N', "b", Solid(White, 8, 0))
                                 .Item('N', "c", Solid(Red, 16, 0)));
        Log.Attach(*menu);
        return menu;
    }
    HookLog Log;
};

struct StateCase {
    const char* Name;
    bool Hover, HoverRedraw, Checked, Selected, Disabled;
    Colour Shown;
    bool Overlay;
};

TEST_F(MenuDrawTest, EachStateShowsItsPicture) {
    const StateCase cases[] = {
        {"normal", false, true, false, false, false, Red, false},
        {"hovered", true, true, false, false, false, Green, true},
        {"hovered and checked", true, true, true, false, false, Blue, true},
        {"hovered, no hover redraw", true, false, false, false, false, Red, true},
        {"hovered and checked, no hover redraw", true, false, true, false, false, Blue, true},
        {"selected", false, true, false, true, false, Blue, false},
        {"checked", false, true, true, false, false, Blue, false},
        {"selected and checked", false, true, true, true, false, Blue, false},
        {"disabled and checked", false, true, true, false, true, Grey, false},
        {"disabled while hovered", true, true, false, false, true, Grey, true},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto menu = States();
        menu->HoverRedraw = c.HoverRedraw;
        menu->SetItemChecked(0, c.Checked);
        if (c.Hover) menu->HitTest(1, 1);
        if (c.Selected) menu->SetItemSelected(0, true);
        menu->SetItemEnabled(0, !c.Disabled);
        Clear();
        menu->Draw();
        EXPECT_EQ(At(1, 1), Of(c.Shown));
        EXPECT_EQ(At(1, 5), c.Overlay ? Of(Yellow) : Sentinel);
        EXPECT_EQ(menu->Items[0]->Hovered, c.Hover);
        EXPECT_FALSE(menu->IsItemDirty(0));
    }
}

TEST_F(MenuDrawTest, MissingPicturesFallBackOrDrawNothing) {
    auto menu = States();
    menu->HitTest(9, 1); // b has no focus picture: its normal one shows
    Clear();
    menu->Draw();
    EXPECT_EQ(At(9, 1), Of(White));
    menu->SetItemEnabled(2, false); // c has no disabled picture
    menu->SetItemChecked(1, true);  // nor b a selected one
    Clear();
    menu->Draw();
    EXPECT_EQ(At(17, 1), Sentinel);
    EXPECT_EQ(At(9, 1), Of(White)); // hovered and checked: no S, so N
    menu->HitTest(30, 14);
    Clear();
    menu->Draw();
    EXPECT_EQ(At(9, 1), Sentinel); // checked, not hovered: no S, nothing
    EXPECT_EQ(menu->Items[2]->Dirty, true); // never drawn, still dirty
}

TEST_F(MenuDrawTest, NothingIsDrawnUnlessActiveAndVisible) {
    auto menu = States();
    for (auto [active, visible] : {std::pair{false, true}, std::pair{true, false}}) {
        menu->SetActive(active);
        menu->SetVisible(visible);
        menu->Draw();
        EXPECT_EQ(At(1, 1), Sentinel);
        EXPECT_FALSE(menu->HitTest(1, 1));
        EXPECT_FALSE(menu->MouseDown(nullptr, 0, 0, 1, 1));
    }
    EXPECT_EQ(Log.Take(), Calls{});
    menu->SetActive(true);
    menu->SetVisible(true);
    menu->Draw();
    EXPECT_EQ(At(1, 1), Of(Red));
    EXPECT_EQ(Log.Take(), Calls{"paint"});
    EXPECT_EQ(Log.Seen, menu.get());
}

TEST_F(MenuDrawTest, HoverChangesAreReportedOnce) {
    auto menu = States();
    EXPECT_TRUE(menu->MouseMove(nullptr, 0, 1, 1));
    EXPECT_EQ(Log.Take(), (Calls{"paint", "sound 1", "focus 0"}));
    EXPECT_EQ(menu->SelectedName, "a");
    EXPECT_EQ(menu->LastX, 1);
    EXPECT_EQ(menu->LastY, 1);
    EXPECT_FALSE(menu->MouseMove(nullptr, 0, 3, 3));
    EXPECT_EQ(Log.Take(), Calls{});
    EXPECT_EQ(menu->SelectedName, ""); // every hit test starts it afresh
    EXPECT_TRUE(menu->MouseMove(nullptr, 0, 8, 3)); // straight onto b: no leave
    EXPECT_EQ(Log.Take(), (Calls{"paint", "sound 1", "focus 1"}));
    EXPECT_TRUE(menu->MouseMove(nullptr, 0, 12, 3)); // the right edge is outside
    EXPECT_EQ(Log.Take(), (Calls{"paint", "sound 2", "leave -1"}));
    EXPECT_EQ(menu->Hover, -1);
    EXPECT_EQ(menu->SelectedName, "");
}

TEST_F(MenuDrawTest, CheckedItemsAnnounceNeitherFocusNorLeave) {
    auto menu = States();
    menu->CheckItem("a");
    EXPECT_TRUE(menu->HitTest(1, 1));
    EXPECT_EQ(menu->Hover, 0);
    EXPECT_EQ(menu->SelectedName, "a");
    EXPECT_TRUE(menu->HitTest(20, 10));
    EXPECT_EQ(Log.Take(), (Calls{"paint", "paint"}));
}

TEST_F(MenuDrawTest, WithoutHoverRedrawFocusIsReportedButNothingDrawn) {
    auto menu = States();
    menu->HoverRedraw = false;
    EXPECT_TRUE(menu->HitTest(1, 1));
    EXPECT_TRUE(menu->HitTest(20, 10));
    EXPECT_EQ(Log.Take(), (Calls{"sound 1", "focus 0", "sound 2", "leave -1"}));
    EXPECT_EQ(At(1, 1), Sentinel);
}

TEST_F(MenuDrawTest, DisabledItemsAreNeverHitNorClicked) {
    auto menu = States();
    menu->SetItemEnabled(0, false);
    EXPECT_FALSE(menu->HitTest(1, 1));
    EXPECT_EQ(menu->Hover, -1);

    // Disabling the hovered item keeps the hover: it shows its disabled
    // picture and its overlay, but a click on it is not taken.
    menu->SetItemEnabled(0, true);
    menu->HitTest(1, 1);
    menu->SetItemEnabled(0, false);
    Log.Take();
    Clear();
    menu->Draw();
    EXPECT_EQ(menu->Hover, 0);
    EXPECT_EQ(At(1, 1), Of(Grey));
    EXPECT_EQ(At(1, 5), Of(Yellow));
    EXPECT_FALSE(menu->MouseDown(nullptr, 0, 0, 1, 1));
    EXPECT_EQ(Log.Take(), Calls{"paint"});
    EXPECT_TRUE(menu->HitTest(1, 2)); // the pointer is now over no enabled item
    EXPECT_EQ(Log.Take(), (Calls{"paint", "sound 2", "leave -1"}));
}

TEST_F(MenuDrawTest, ClicksGoToTheHoveredItem) {
    auto menu = States();
    EXPECT_FALSE(menu->MouseDown(nullptr, 0, 0, 1, 1)); // nothing hovered yet: passed on
    menu->HitTest(1, 1);
    Log.Take();
    // The press's own point does not matter; the last hit test's item does.
    EXPECT_TRUE(menu->MouseDown(nullptr, 0, 0, 30, 15));
    EXPECT_EQ(Log.Take(), (Calls{"sound 0", "select 0"}));
    EXPECT_EQ(menu->SelectedName, "a");
    EXPECT_EQ(menu->Hover, 0);
    menu->ClickSound = false;
    EXPECT_TRUE(menu->MouseDown(nullptr, 0, 0, 1, 1));
    EXPECT_EQ(Log.Take(), Calls{"select 0"});
    menu->OnSelect.Clear();
    EXPECT_TRUE(menu->MouseDown(nullptr, 0, 0, 1, 1)); // taken, and nothing happens
    EXPECT_EQ(Log.Take(), Calls{});
    EXPECT_FALSE(menu->MouseDown(nullptr, 2, 0, 1, 1)); // the middle button
    EXPECT_FALSE(menu->MouseUp(nullptr, 0, 0, 1, 1));
}

struct ToggleWatch {
    TMenuMan* Menu = nullptr;
    std::vector<bool> Seen;
    void Select(TMenuMan*, int i) { Seen.push_back(Menu->GetItemChecked(i)); }
};

TEST_F(MenuDrawTest, AToggleFlipsBeforeTheSelectionIsReported) {
    auto menu = States();
    ToggleWatch watch{menu.get(), {}};
    menu->OnSelect = TMenuMan::MenuHook::Bind<&ToggleWatch::Select>(&watch);
    menu->SetItemToggle(0, true);
    menu->HitTest(1, 1);
    menu->Items[0]->Dirty = false;
    menu->MouseDown(nullptr, 0, 0, 1, 1);
    EXPECT_TRUE(menu->IsItemDirty(0));
    menu->MouseDown(nullptr, 0, 0, 1, 1);
    EXPECT_EQ(watch.Seen, (std::vector<bool>{true, false}));
    // An item that does not toggle keeps its check.
    menu->HitTest(9, 1);
    menu->MouseDown(nullptr, 0, 0, 9, 1);
    EXPECT_FALSE(menu->GetItemChecked(1));
}

TEST_F(MenuDrawTest, RightClicksCancelOnlyWhenAskedTo) {
    auto menu = States();
    menu->HitTest(1, 1);
    Log.Take();
    EXPECT_FALSE(menu->MouseDown(nullptr, 1, 0, 1, 1));
    EXPECT_EQ(Log.Take(), Calls{});
    EXPECT_EQ(menu->SelectedName, "a");
    menu->RightCancels = true;
    menu->HitTest(30, 15); // over no item: the cancel comes all the same
    Log.Take();
    EXPECT_TRUE(menu->MouseDown(nullptr, 1, 0, 30, 15));
    EXPECT_EQ(Log.Take(), (Calls{"sound 3", "select 99"}));
    EXPECT_EQ(menu->SelectedName, "CANCEL");
    EXPECT_EQ(menu->Hover, -1);
}

TEST_F(MenuDrawTest, TheCancelsHover99NeverNamesAnItem) {
    // A hundred items, so that there is an item 99.
    MenuSetWriter set;
    for (int i = 0; i < 100; ++i) set.Item('N', "i" + std::to_string(i), Solid(Red, i % 10, i / 10, 1, 1));
    auto menu = LoadMenu(set);
    Log.Attach(*menu);
    menu->OnSelect.Clear();
    menu->RightCancels = true;
    menu->HitTest(3, 0);
    Log.Take();
    EXPECT_TRUE(menu->MouseDown(nullptr, 1, 0, 3, 0));
    EXPECT_EQ(Log.Take(), Calls{"sound 3"});
    EXPECT_EQ(menu->Hover, 99); // nobody took the cancel
    menu->Draw();
    for (const auto& item : menu->Items) EXPECT_FALSE(item->Hovered);
    Log.Attach(*menu);
    EXPECT_FALSE(menu->MouseDown(nullptr, 0, 0, 9, 9)); // no item under the pointer
    EXPECT_EQ(Log.Take(), Calls{"paint"});
    // Item 99 itself is newly focused, not taken for the cancel's hover.
    EXPECT_TRUE(menu->HitTest(9, 9));
    EXPECT_EQ(Log.Take(), (Calls{"paint", "sound 1", "focus 99"}));
    EXPECT_TRUE(menu->MouseDown(nullptr, 0, 0, 9, 9));
    EXPECT_EQ(Log.Take(), (Calls{"sound 0", "select 99"}));
}

TEST_F(MenuDrawTest, AfterACancelThePointerLeavesNoItem) {
    auto menu = States();
    menu->OnSelect.Clear();
    menu->RightCancels = true;
    menu->HitTest(1, 1);
    menu->SetItemChecked(0, true);
    menu->MouseDown(nullptr, 1, 0, 1, 1);
    Log.Take();
    // Hover holds 99 in a menu of three items: leaving reads no item 99.
    EXPECT_TRUE(menu->HitTest(30, 15));
    EXPECT_EQ(Log.Take(), (Calls{"paint", "sound 2", "leave -1"}));
    menu->MouseDown(nullptr, 1, 0, 30, 15);
    EXPECT_FALSE(menu->MouseDown(nullptr, 0, 0, 30, 15));
    EXPECT_TRUE(menu->HitTest(1, 1));
    EXPECT_EQ(menu->Hover, 0);
}

TEST_F(MenuDrawTest, AMenuWithoutItemsTakesEveryLeftClick) {
    auto menu = LoadMenu(MenuSetWriter().Part("p", Solid(Red, 0, 0)));
    Log.Attach(*menu);
    EXPECT_FALSE(menu->HitTest(1, 1));
    EXPECT_TRUE(menu->MouseDown(nullptr, 0, 0, 1, 1));
    EXPECT_EQ(menu->SelectedName, "all");
    EXPECT_EQ(menu->Hover, -1);
    EXPECT_EQ(Log.Take(), Calls{"select 100"});
    menu->OnSelect.Clear();
    EXPECT_TRUE(menu->MouseDown(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(menu->MouseDown(nullptr, 1, 0, 1, 1));
}

TEST_F(MenuDrawTest, ALockedMenuIsDrawnButTakesNothing) {
    auto menu = States();
    menu->HitTest(1, 1);
    menu->SetLocked(true);
    EXPECT_EQ(menu->Hover, -1);
    Log.Take();
    Clear();
    menu->Draw();
    EXPECT_EQ(At(1, 1), Of(Red));
    EXPECT_FALSE(menu->HitTest(9, 1));
    EXPECT_FALSE(menu->MouseDown(nullptr, 0, 0, 1, 1));
    menu->RightCancels = true;
    EXPECT_FALSE(menu->MouseDown(nullptr, 1, 0, 1, 1));
    EXPECT_EQ(Log.Take(), Calls{"paint"});
    // Unlocking forgot the hover: the item under the pointer is new again.
    menu->SetLocked(false);
    EXPECT_TRUE(menu->HitTest(1, 1));
    EXPECT_EQ(Log.Take(), (Calls{"paint", "sound 1", "focus 0"}));
}

// An owner that deletes its menu from a hook, as a dialog does.
struct Dialog {
    std::unique_ptr<TMenuMan> Menu;
    std::vector<std::string> Seen;
    void Close(TMenuMan*, int i) {
        Seen.push_back(std::to_string(i));
        Menu.reset();
    }
    void Sound(TMenuMan*, int i) { Seen.push_back("sound " + std::to_string(i)); }
};

TEST_F(MenuDrawTest, AHookMayDeleteItsMenu) {
    using H = TMenuMan::MenuHook;
    struct Case {
        const char* Name;
        std::function<void(TMenuMan&, Dialog&)> Arm;
        std::function<bool(TMenuMan&)> Act;
        std::vector<std::string> Seen;
    };
    const Case cases[] = {
        {"click", [](TMenuMan& m, Dialog& d) { m.HitTest(1, 1); m.OnSelect = H::Bind<&Dialog::Close>(&d); },
         [](TMenuMan& m) { return m.MouseDown(nullptr, 0, 0, 1, 1); }, {"sound 0", "0"}},
        {"cancel", [](TMenuMan& m, Dialog& d) { m.RightCancels = true; m.OnSelect = H::Bind<&Dialog::Close>(&d); },
         [](TMenuMan& m) { return m.MouseDown(nullptr, 1, 0, 1, 1); }, {"sound 3", "99"}},
        {"focus", [](TMenuMan& m, Dialog& d) { m.OnFocus = H::Bind<&Dialog::Close>(&d); },
         [](TMenuMan& m) { return m.MouseMove(nullptr, 0, 1, 1); }, {"sound 1", "0"}},
        {"leave", [](TMenuMan& m, Dialog& d) { m.HitTest(1, 1); m.OnLeave = H::Bind<&Dialog::Close>(&d); },
         [](TMenuMan& m) { return m.MouseMove(nullptr, 0, 30, 15); }, {"sound 2", "-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Dialog dialog;
        dialog.Menu = States();
        c.Arm(*dialog.Menu, dialog);
        dialog.Menu->OnSound = H::Bind<&Dialog::Sound>(&dialog);
        EXPECT_TRUE(c.Act(*dialog.Menu)); // the sanitizers watch the rest of the call
        EXPECT_FALSE(dialog.Menu);
        EXPECT_EQ(dialog.Seen, c.Seen);
    }
    Dialog all;
    all.Menu = LoadMenu(MenuSetWriter());
    all.Menu->OnSelect = H::Bind<&Dialog::Close>(&all);
    EXPECT_TRUE(all.Menu->MouseDown(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(all.Menu);
    EXPECT_EQ(all.Seen, std::vector<std::string>{"100"});
}

class MenuSliderTest : public MenuDrawTest {
protected:
    std::unique_ptr<TMenuMan> Vertical() {
        auto menu = LoadMenu(MenuSetWriter().Slider('N', 'V', "v", Solid(Red, 10, 2)).Slider('F', 'V', "v", Solid(Green, 10, 12)));
        Log.Attach(*menu);
        menu->SetSliderMax(0, 10); // 1 pixel per unit
        return menu;
    }
    std::unique_ptr<TMenuMan> Horizontal() {
        auto menu = LoadMenu(MenuSetWriter().Slider('N', 'H', "h", Solid(Red, 2, 4, 12, 4)).Slider('F', 'H', "h", Solid(Green, 17, 4, 12, 4)));
        Log.Attach(*menu);
        menu->SetSliderMax(0, 3); // 5 pixels per unit
        return menu;
    }
};

TEST_F(MenuSliderTest, AVerticalKnobsTopFollowsThePointer) {
    auto menu = Vertical();
    menu->MouseMove(nullptr, 0, 11, 3);
    EXPECT_TRUE(menu->MouseDown(nullptr, 0, 0, 11, 3));
    EXPECT_EQ(menu->DragItem, menu->Items[0].get());
    EXPECT_EQ(menu->GrabX, 1);
    EXPECT_EQ(menu->GrabY, 1);
    EXPECT_EQ(menu->Items[0]->GrabY, 1);
    Log.Take(); // a press on a slider is no selection: no sound, no select
    EXPECT_TRUE(menu->MouseMove(nullptr, 0, 11, 7));
    EXPECT_EQ(menu->GetSliderValue(0), 5);
    EXPECT_EQ(menu->Items[0]->Knob, 5);
    EXPECT_EQ(Log.Take(), Calls{"change 0"});
    // Above the track: value 0, knob at the top, and the hit test sees the
    // clamped y, so the knob stays hovered.
    EXPECT_TRUE(menu->MouseMove(nullptr, 0, 11, -40));
    EXPECT_EQ(menu->GetSliderValue(0), 0);
    EXPECT_EQ(menu->Items[0]->Knob, 0);
    EXPECT_EQ(menu->Hover, 0);
    EXPECT_EQ(menu->LastY, 2);
    EXPECT_EQ(Log.Take(), Calls{"change 0"});
    EXPECT_TRUE(menu->MouseMove(nullptr, 0, 11, 200));
    EXPECT_EQ(menu->GetSliderValue(0), 10);
    EXPECT_TRUE(menu->MouseMove(nullptr, 0, 11, 200)); // moved, though nothing changed
    EXPECT_EQ(Log.Take(), Calls{"change 0"});
    Clear();
    menu->Draw();
    EXPECT_EQ(At(10, 12), Of(Green)); // hovered knob at its lowest place
    EXPECT_FALSE(menu->MouseUp(nullptr, 0, 0, 11, 12));
    EXPECT_EQ(menu->DragItem, nullptr);
    menu->MouseMove(nullptr, 0, 11, 3);
    EXPECT_EQ(menu->GetSliderValue(0), 10);
}

TEST_F(MenuSliderTest, AHorizontalKnobKeepsItsGrabOffsetAndStepsByValue) {
    auto menu = Horizontal();
    menu->MouseMove(nullptr, 0, 12, 5);
    ASSERT_TRUE(menu->MouseDown(nullptr, 0, 0, 12, 5)); // 10 pixels right of the knob's left edge
    EXPECT_EQ(menu->Items[0]->GrabX, 10);
    Log.Take();
    struct Step {
        int X, Value, Knob;
    } steps[] = {{14, 0, 0}, {15, 1, 5}, {19, 1, 5}, {20, 2, 10}, {60, 3, 15}, {0, 0, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.X);
        EXPECT_TRUE(menu->MouseMove(nullptr, 0, s.X, 5));
        EXPECT_EQ(menu->GetSliderValue(0), s.Value);
        EXPECT_EQ(menu->Items[0]->Knob, s.Knob);
    }
    Clear();
    menu->Draw();
    EXPECT_EQ(menu->Items[0]->DrawnX, 2);
    // The right button also ends the drag.
    menu->MouseMove(nullptr, 0, 12, 5);
    menu->MouseDown(nullptr, 0, 0, 12, 5);
    menu->MouseDown(nullptr, 1, 0, 12, 5);
    EXPECT_EQ(menu->DragItem, nullptr);
}

TEST_F(MenuSliderTest, ASliderWithoutARatioDoesNotMove) {
    auto menu = LoadMenu(MenuSetWriter().Slider('N', 'V', "v", Solid(Red, 10, 2)));
    Log.Attach(*menu);
    menu->SetSliderMax(0, 10); // one picture: no travel
    menu->MouseMove(nullptr, 0, 11, 3);
    ASSERT_TRUE(menu->MouseDown(nullptr, 0, 0, 11, 3));
    Log.Take();
    EXPECT_FALSE(menu->MouseMove(nullptr, 0, 11, 4));
    EXPECT_EQ(menu->GetSliderValue(0), 0);
    EXPECT_EQ(Log.Take(), Calls{});
}

TEST_F(MenuSliderTest, TheBaseComesBackWhereTheKnobWasUnderItsShape) {
    // A translucent base: drawn blended over the screen, restored raw.
    const Colour base{100, 180, 60, 128};
    auto knob = [](int w, int h) {
        return [=](int px, int py) {
            return (px == 0 && py == 0) || (px == w - 1 && py == h - 1) ? Colour{0, 0, 0, 0} : Colour{0, 0, 250, 255};
        };
    };
    auto menu = LoadMenu(MenuSetWriter()
                             .Base(SolidPicture(32, 16, 32, 0, 0, base))
                             .Slider('N', 'V', "v", fixtures::PaintedPicture(4, 4, 32, 10, 2, knob(4, 4)))
                             .Slider('F', 'V', "v", fixtures::PaintedPicture(4, 4, 32, 10, 12, knob(4, 4))));
    menu->SetSliderMax(0, 10);
    menu->Draw();
    menu->SetSliderValue(0, 6);
    Clear();
    menu->Draw();
    const Pixel blended = BlendPixel(128, base, Sentinel);
    EXPECT_EQ(At(11, 3), Of(base));      // the old knob's opaque pixels: the raw base
    EXPECT_EQ(At(10, 2), blended);       // its clear corner kept the blend
    EXPECT_EQ(At(20, 3), blended);       // elsewhere the base is blended
    EXPECT_EQ(At(11, 9), Of({0, 0, 250})); // the knob at 2 + 6
}

TEST_F(MenuSliderTest, AKnobNeverDrawnRestoresNothing) {
    // Before its first draw a knob has no last place; restoring the base at
    // (0, 0) would wipe the item drawn there earlier in the same pass.
    auto menu = LoadMenu(MenuSetWriter()
                             .Base(Solid(Grey, 0, 0, 32, 16))
                             .Item('N', "corner", Solid(Red, 0, 0))
                             .Slider('N', 'V', "v", Solid(Blue, 10, 2))
                             .Slider('F', 'V', "v", Solid(Green, 10, 12)));
    EXPECT_EQ(menu->Items[1]->DrawnX, -1);
    menu->SetSliderMax(1, 10);
    menu->Draw();
    EXPECT_EQ(At(1, 1), Of(Red));
    EXPECT_EQ(At(11, 3), Of(Blue));
    EXPECT_EQ(menu->Items[1]->DrawnX, 10);
    EXPECT_EQ(menu->Items[1]->DrawnY, 2);
}

TEST_F(MenuDrawTest, TranslucentPicturesAreComposedOverTheMaskTarget) {
    const Colour see{0, 0, 255, 64};
    auto menu = LoadMenu(MenuSetWriter()
                             .Item('N', "a", SolidPicture(4, 4, 32, 0, 0, see))
                             .Item('O', "a", SolidPicture(4, 1, 32, 0, 6, see))
                             .Item('N', "b", Solid(Red, 8, 0)));
    auto mask = fixtures::MakeUnit(32, 16, 24);
    fixtures::FillUnit(*mask, [](int x, int y) { return fixtures::PatternPixel(x, y); });
    auto maskAt = [&](int x, int y) {
        Pixel p = GetPixel(*mask, x, y);
        p.A = 0;
        return p;
    };
    menu->MaskTarget = mask.get();
    menu->HitTest(1, 1);
    Clear();
    menu->Draw();
    // Over the mask target, not over what the screen held.
    EXPECT_EQ(At(1, 1), BlendPixel(64, see, maskAt(1, 1)));
    EXPECT_EQ(At(1, 6), BlendPixel(64, see, maskAt(1, 6)));
    EXPECT_EQ(At(9, 1), Of(Red)); // an opaque picture is itself
    EXPECT_EQ(At(20, 10), Sentinel);

    // With a base the base is composed, the items are drawn over it as
    // they are, and the overlay is still composed over the mask target.
    const Colour baseColour{10, 20, 30, 200};
    auto withBase = LoadMenu(MenuSetWriter()
                                 .Base(SolidPicture(32, 16, 32, 0, 0, baseColour))
                                 .Item('N', "a", SolidPicture(4, 4, 32, 0, 0, see))
                                 .Item('O', "a", SolidPicture(4, 1, 32, 0, 6, see)));
    withBase->MaskTarget = mask.get();
    withBase->HitTest(1, 1);
    Clear();
    withBase->Draw();
    const Pixel under = BlendPixel(200, baseColour, maskAt(1, 1));
    EXPECT_EQ(At(1, 1), BlendPixel(64, see, under));
    EXPECT_EQ(At(1, 6), BlendPixel(64, see, maskAt(1, 6)));
    EXPECT_EQ(At(20, 10), BlendPixel(200, baseColour, maskAt(20, 10)));
}

} // namespace
