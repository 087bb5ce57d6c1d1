#include "tests/shell/MenuShell.h"

#include "graphics/TextLayout.h"
#include "tests/graphics/Golden.h"
#include "tests/graphics/UnitCompare.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using shelltest::CopyOf;
using shelltest::MenuShell;
using shelltest::SysGeometry;
using shelltest::WinGeometry;
using testsupport::SamePixels;
using SysSet = MenuShell::Options::SysSet;

MenuShell::Options Page(SysSet sys = SysSet::Base) { return shelltest::TwoPages(sys); }

// A game at its first page with the message-window menu drawn, as the
// player's hooks leave it.
void AtFirstPage(MenuShell& s, std::int32_t state = gsEvent) {
    ASSERT_TRUE(s.StartAtPage(state));
    s.F().ShowWindowMenu(&s.Player());
}

int SysX(int i) { return SysGeometry.ItemX(i) + 10; }
int SysY(int i) { return SysGeometry.ItemY(i) + 10; }
int WinX(int i) { return WinGeometry.ItemX(i) + 10; }
int WinY() { return WinGeometry.Y + 10; }

TEST(SysMenu, TheSaveEntryIsDisabledInAReplayAndEnabledInAGame) {
    MenuShell s(Page());
    AtFirstPage(s, gsReplay);
    TMainForm& f = s.F();
    f.OnHostCommand("OpenMenu");
    ASSERT_TRUE(f.SysMenu->Visible);
    EXPECT_FALSE(f.SysMenu->GetItemEnabled(3));
    EXPECT_TRUE(f.SysMenu->GetItemEnabled(0));
    f.SysMenuSelect(nullptr, 5);
    EXPECT_FALSE(f.SysMenu->Visible);
    f.GameState = gsEvent;
    f.OnHostCommand("OpenMenu");
    EXPECT_TRUE(f.SysMenu->GetItemEnabled(3));
    // Other states leave the entry as it was.
    f.SysMenuSelect(nullptr, 5);
    f.SysMenu->SetItemEnabled(3, false);
    f.GameState = gsTyping;
    f.OpenSysMenu();
    EXPECT_FALSE(f.SysMenu->GetItemEnabled(3));
}

TEST(SysMenu, TheOpenPanelOverAGameScreen) {
    MenuShell s(Page());
    AtFirstPage(s);
    TMainForm& f = s.F();
    const auto screen = CopyOf(s.Back());
    s.MoveTo(*f.SysMenu, SysX(2), SysY(2));
    f.OnHostCommand("OpenMenu");
    ASSERT_TRUE(f.SysMenu->Visible);
    EXPECT_FALSE(f.WinMenu->Active);
    EXPECT_EQ(s.Player().Suspended, 1);
    // The screen under the panel is kept whole.
    const TDIBUnit& under = *f.SysMenu->Extra;
    EXPECT_EQ(under.BytesPerPixel, 3);
    EXPECT_EQ(under.X, SysGeometry.X);
    EXPECT_EQ(under.Y, SysGeometry.Y);
    for (int y = 0; y < SysGeometry.Height; y += 7)
        for (int x = 0; x < SysGeometry.Width; x += 7) {
            const fixtures::Pixel a = fixtures::GetPixel(under, x, y);
            const fixtures::Pixel b = fixtures::GetPixel(*screen, SysGeometry.X + x, SysGeometry.Y + y);
            ASSERT_TRUE(a.R == b.R && a.G == b.G && a.B == b.B) << x << ", " << y;
        }
    // Asked again while it is up, it keeps the screen it has.
    TDIBUnit* const kept = f.SysMenu->Extra.get();
    f.OnHostCommand("OpenMenu");
    EXPECT_EQ(f.SysMenu->Extra.get(), kept);
    s.MoveTo(*f.SysMenu, SysX(2), SysY(2));
    EXPECT_TRUE(testsupport::MatchesGolden(s.Back(), PELMIRA_SHELL_GOLDEN_DIR, "sysmenu_open", "SysMenu"));

    // The base the menu draws is opaque: drawing it again and again (each
    // change of hover) leaves the panel as it was, never darker.
    const auto first = CopyOf(s.Back());
    for (int i = 0; i < 4; ++i) {
        s.MoveTo(*f.SysMenu, SysX(i), SysY(i));
        s.MoveTo(*f.SysMenu, SysX(2), SysY(2));
    }
    EXPECT_TRUE(SamePixels(s.Back(), *first));
}

// How the panel is closed, and whether the player was suspended before.
struct CloseCase {
    const char* What;
    int Button;
    int Entry;
    bool SuspendedBefore;
    SysSet Set;
};

const CloseCase CloseCases[] = {
    {"the close entry", 0, 5, false, SysSet::Base},
    {"a right click", 1, 2, false, SysSet::Base},
    {"the close entry over a suspended player", 0, 5, true, SysSet::Base},
    {"a right click over a suspended player", 1, 0, true, SysSet::Base},
    {"the close entry of a panel without a base", 0, 5, false, SysSet::Part},
    {"a right click on a panel without a base", 1, 3, false, SysSet::Part},
};

TEST(SysMenu, ClosingGivesBackTheScreenAndTheSuspensionAsTheyWere) {
    // One game for each set: every close leaves it as the next one needs it.
    for (const SysSet set : {SysSet::Base, SysSet::Part}) {
    MenuShell s(Page(set));
    AtFirstPage(s);
    for (const CloseCase& c : CloseCases) {
        if (c.Set != set) continue;
        SCOPED_TRACE(c.What);
        TMainForm& f = s.F();
        TScnPlay& p = s.Player();
        // The pointer rests off both menus.
        f.MouseX = 20;
        f.MouseY = 20;
        p.SetSuspend(c.SuspendedBefore ? 1 : 0);
        const auto before = CopyOf(s.Back());
        f.OnHostCommand("OpenMenu");
        ASSERT_TRUE(f.SysMenu->Visible);
        EXPECT_FALSE(SamePixels(s.Back(), *before));
        // A click that reached the player before the panel took over.
        p.ClickPending = 1;
        EXPECT_TRUE(s.ClickOn(*f.SysMenu, SysX(c.Entry), SysY(c.Entry), c.Button));
        EXPECT_FALSE(f.SysMenu->Visible);
        EXPECT_EQ(p.Suspended, c.SuspendedBefore ? 1 : 0);
        // The resume in between dropped it, whatever the suspension after.
        EXPECT_EQ(p.ClickPending, 0);
        f.MouseX = 20;
        f.MouseY = 20;
        EXPECT_TRUE(SamePixels(s.Back(), *before));
        EXPECT_TRUE(f.WinMenu->Active);
        EXPECT_EQ(f.GameState, gsEvent);
        EXPECT_EQ(f.DialogMenu, nullptr);
        EXPECT_EQ(p.Mode, TScnPlay::ModePageWait);
    }
    }
}

TEST(SysMenu, WithoutAPanelToShowOpenMenuDoesNothing) {
    for (SysSet set : {SysSet::Bare, SysSet::Missing}) {
        SCOPED_TRACE(set == SysSet::Bare ? "neither a base nor a part" : "no menu");
        MenuShell s(Page(set));
        AtFirstPage(s);
        TMainForm& f = s.F();
        const auto before = CopyOf(s.Back());
        EXPECT_EQ(f.OnHostCommand("OpenMenu"), 0);
        EXPECT_EQ(s.Player().Suspended, 0);
        EXPECT_TRUE(f.WinMenu->Active);
        if (f.SysMenu) {
            EXPECT_FALSE(f.SysMenu->Visible);
        }
        EXPECT_TRUE(SamePixels(s.Back(), *before));
        // The game goes on.
        EXPECT_TRUE(s.NextPage());
    }
}

TEST(SysMenu, WithoutABaseThePartShowsAndTheScreenUnderItComesBack) {
    MenuShell s(Page(SysSet::Part));
    AtFirstPage(s);
    TMainForm& f = s.F();
    f.OnHostCommand("OpenMenu");
    ASSERT_TRUE(f.SysMenu->Visible);
    // Part 0 is opaque; where no entry lies it is what the screen shows.
    const fixtures::Pixel px = fixtures::GetPixel(s.Back(), SysGeometry.X + 5, SysGeometry.Y + 5);
    EXPECT_EQ(px.R, 30);
    EXPECT_EQ(px.G, 30);
    EXPECT_EQ(px.B, 90);
}

struct SelectCase {
    const char* What;
    std::int32_t State;
    int Index;
    bool StaysOpen;
    std::int32_t StateAfter;
    std::int32_t Kind;
};

const SelectCase SelectCases[] = {
    {"quit", gsEvent, 1, false, gsDialog, 1},
    {"title in a game", gsEvent, 4, false, gsDialog, 2},
    {"title in a replay", gsReplay, 4, false, gsGallery, 0},
    {"close", gsEvent, 5, false, gsEvent, 0},
    {"a cancel", gsEvent, TMenuMan::CancelIndex, false, gsEvent, 0},
    {"no entry 6", gsEvent, 6, true, gsEvent, 0},
    {"no entry -1", gsEvent, -1, true, gsEvent, 0},
    {"a click on nothing (100)", gsEvent, TMenuMan::AllIndex, true, gsEvent, 0},
};

void LogEnd(void* context, std::int32_t) { ++*static_cast<int*>(context); }

TEST(SysMenu, EveryEntryClosesThePanelFirstAndOtherIndicesLeaveItOpen) {
    for (const SelectCase& c : SelectCases) {
        SCOPED_TRACE(c.What);
        MenuShell s(Page());
        AtFirstPage(s, c.State);
        TMainForm& f = s.F();
        TScnPlay& p = s.Player();
        int ends = 0;
        p.Hooks.EndOfScript = decltype(p.Hooks.EndOfScript)::Function(&ends, LogEnd);
        f.OnHostCommand("OpenMenu");
        f.DialogKind = 0;
        f.SysMenuSelect(nullptr, c.Index);
        EXPECT_EQ(f.SysMenu->Visible, c.StaysOpen);
        EXPECT_EQ(f.GameState, c.StateAfter);
        EXPECT_EQ(f.DialogKind, c.Kind);
        EXPECT_EQ(f.DialogMenu != nullptr, c.StateAfter == gsDialog);
        if (c.StateAfter == gsGallery) {
            // The replayed scene stops without reporting its end, and no
            // question is asked.
            EXPECT_FALSE(p.Hooks.EndOfScript.Assigned());
            EXPECT_EQ(ends, 0);
            EXPECT_EQ(p.Running, 0);
            EXPECT_EQ(f.SubState, 0);
            EXPECT_TRUE(f.WinMenu->Locked);
            EXPECT_TRUE(f.SysMenu->Locked);
        }
    }
}

TEST(WinMenu, ASkipThePlayerRefusesStaysLitUntilTheNextHook) {
    MenuShell s(Page());
    TScnPlay& p = s.Player();
    p.SetSkipMode(true);
    AtFirstPage(s);
    TMainForm& f = s.F();
    ASSERT_TRUE(p.ReadOnlySkipInForce());
    EXPECT_TRUE(s.ClickOn(*f.WinMenu, WinX(2), WinY()));
    // Message 1 was never read: no skip, but the item took the click.
    EXPECT_EQ(p.Skip, 0);
    EXPECT_TRUE(f.WinMenu->GetItemChecked(2));
    // The frame-shown hook puts it in step.
    f.SyncWindowMenu(&p);
    EXPECT_FALSE(f.WinMenu->GetItemChecked(2));

    // With the read-only limit off the same click starts skipping, and the
    // main-window hook keeps the item lit.
    p.SetSkipMode(false);
    EXPECT_TRUE(s.ClickOn(*f.WinMenu, WinX(2), WinY() + 1));
    EXPECT_EQ(p.Skip, 1);
    EXPECT_TRUE(f.WinMenu->GetItemChecked(2));
    EXPECT_TRUE(s.ClickOn(*f.WinMenu, WinX(2), WinY()));
    EXPECT_EQ(p.Skip, 0);
    EXPECT_FALSE(f.WinMenu->GetItemChecked(2));
}

TEST(WinMenu, AutoTogglesThePlayersAutoMode) {
    MenuShell s(Page());
    AtFirstPage(s);
    TMainForm& f = s.F();
    EXPECT_TRUE(s.ClickOn(*f.WinMenu, WinX(3), WinY()));
    EXPECT_EQ(s.Player().AutoMode, 1);
    EXPECT_TRUE(f.WinMenu->GetItemChecked(3));
    EXPECT_TRUE(s.ClickOn(*f.WinMenu, WinX(3), WinY() + 1));
    EXPECT_EQ(s.Player().AutoMode, 0);
    EXPECT_FALSE(f.WinMenu->GetItemChecked(3));
}

TEST(WinMenu, HidingTheWindowSwitchesTheMenuOffAndShowingItOnForAFramedWindowOnly) {
    for (const bool framed : {true, false}) {
        SCOPED_TRACE(framed ? "with its frame" : "without a frame");
        MenuShell::Options o = Page();
        o.MainWindowFramed = framed;
        MenuShell s(o);
        ASSERT_TRUE(s.StartAtPage());
        TMainForm& f = s.F();
        TScnPlay& p = s.Player();
        EXPECT_EQ(p.Frameless == 0, framed);
        f.WinMenu->SetActive(true);
        p.MouseDown(1, 0, 100, 100);
        s.Frame();
        ASSERT_EQ(p.Hidden, 1);
        EXPECT_FALSE(f.WinMenu->Active);
        p.MouseDown(1, 0, 100, 100);
        s.Frame();
        ASSERT_EQ(p.Hidden, 0);
        // A frameless page darkens the whole screen: no buttons over it.
        EXPECT_EQ(f.WinMenu->Active, framed);
    }
}

TEST(WinMenu, TheToggleHookLeavesTheMenuAloneWhileThePlayerIsSuspended) {
    MenuShell s(Page());
    AtFirstPage(s);
    TMainForm& f = s.F();
    s.Player().SetSuspend(1);
    f.OnWindowToggle(0);
    EXPECT_TRUE(f.WinMenu->Active);
    s.Player().SetSuspend(0);
    f.OnWindowToggle(0);
    EXPECT_FALSE(f.WinMenu->Active);
    f.OnWindowToggle(1);
    EXPECT_TRUE(f.WinMenu->Active);
}

TEST(WinMenu, ItsTitleEntryAsksTheBackToTitleQuestion) {
    MenuShell s(Page());
    AtFirstPage(s);
    TMainForm& f = s.F();
    EXPECT_TRUE(s.ClickOn(*f.WinMenu, WinX(0), WinY()));
    EXPECT_EQ(f.DialogKind, 2);
    ASSERT_NE(f.DialogMenu, nullptr);
    EXPECT_EQ(f.GameState, gsDialog);
    EXPECT_TRUE(f.WinMenu->Locked);
    EXPECT_EQ(s.Player().Suspended, 1);
}

} // namespace

namespace {

TEST(WinMenu, ItsSettingsEntryDrawsNothingOfAClosedSystemMenu) {
    MenuShell s(Page());
    AtFirstPage(s);
    TMainForm& f = s.F();
    // The panel was up once; its saved screen is an old one now.
    f.OnHostCommand("OpenMenu");
    f.SysMenuSelect(nullptr, 5);
    ASSERT_NE(f.SysMenu->Extra, nullptr);
    ASSERT_TRUE(s.NextPage());
    fixtures::FillUnit(s.Back(), [](int x, int y) { return fixtures::PatternPixel(x, y, 21); });
    const auto before = CopyOf(s.Back());
    f.WinMenuSelect(nullptr, 1);
    EXPECT_FALSE(f.SysMenu->Visible);
    // What the settings screen keeps to give back is the screen as it was.
    EXPECT_EQ(f.GameState, gsSettings);
    EXPECT_TRUE(SamePixels(*f.Store, *before));
}

} // namespace

namespace {

using platform::AppEvent;

// The pointer rests off both menus.
void PointerAway(TMainForm& f) {
    f.MouseX = 20;
    f.MouseY = 20;
}

TEST(SysMenu, ItsSettingsEntryOpensTheSettingsOverTheGameAndGivesTheGameBack) {
    for (const bool suspendedBefore : {false, true}) {
        SCOPED_TRACE(suspendedBefore ? "over a suspended player" : "over a running player");
        MenuShell s(Page());
        AtFirstPage(s);
        TMainForm& f = s.F();
        TScnPlay& p = s.Player();
        PointerAway(f);
        p.SetSuspend(suspendedBefore ? 1 : 0);
        const auto game = CopyOf(s.Back());
        f.OnHostCommand("OpenMenu");
        ASSERT_TRUE(f.SysMenu->Visible);

        EXPECT_TRUE(s.ClickOn(*f.SysMenu, SysX(2), SysY(2)));
        EXPECT_FALSE(f.SysMenu->Visible);
        ASSERT_NE(f.SettingsMenu, nullptr);
        EXPECT_EQ(f.GameState, gsSettings);
        EXPECT_EQ(f.ReturnState, gsEvent);
        EXPECT_EQ(p.Suspended, 1);
        // Neither menu of the game takes a click under the settings.
        EXPECT_TRUE(f.WinMenu->Locked);
        EXPECT_TRUE(f.SysMenu->Locked);
        // The screen kept to give back is the game's, without the panel.
        EXPECT_TRUE(SamePixels(*f.Store, *game));
        EXPECT_FALSE(SamePixels(s.Back(), *game));

        // The settings' own right click closes them.
        PointerAway(f);
        EXPECT_TRUE(s.ClickOn(*f.SettingsMenu, 20, 20, 1));
        EXPECT_EQ(f.SettingsMenu, nullptr);
        EXPECT_EQ(f.GameState, gsEvent);
        EXPECT_EQ(p.Suspended, suspendedBefore ? 1 : 0);
        EXPECT_FALSE(f.WinMenu->Locked);
        EXPECT_FALSE(f.SysMenu->Locked);
        EXPECT_FALSE(f.SysMenu->Visible);
        EXPECT_TRUE(SamePixels(s.Back(), *game));
        EXPECT_EQ(p.Mode, TScnPlay::ModePageWait);
        if (!suspendedBefore) {
            EXPECT_TRUE(s.NextPage());
        }
    }
}

// A page without a voice, then two pages with one each.
MenuShell::Options VoicedPages() {
    MenuShell::Options o;
    o.Scenario = u8R"(label start
window イベント
msg 1
text "あいう/p"
msg 2
voice 9 1000 500
text "えお/p"
msg 3
voice 9 2000 7000
text "か/p"
msg 4
text "きく/p"
end
)";
    return o;
}

TEST(WinMenu, ItsVoiceEntryPlaysTheCurrentVoiceAgain) {
    MenuShell s(VoicedPages());
    AtFirstPage(s);
    TMainForm& f = s.F();
    TScnPlay& p = s.Player();
    ASSERT_FALSE(p.VoiceArchive.empty());
    const auto played = [&] {
        std::vector<std::string> voices;
        for (const auto& call : s.D.Sound.Calls)
            if (call.Op == "VL_PlayVoice") voices.push_back(call.Text());
        s.D.Sound.Calls.clear();
        return voices;
    };
    const auto voice = [&](int offset, int size) {
        return "VL_PlayVoice(\"" + p.VoiceArchive + "\", " + std::to_string(offset) + ", " + std::to_string(size) +
               ", 100)";
    };
    const struct {
        const char* What;
        std::vector<std::string> Replayed;
    } pages[] = {
        {"no voice yet", {}},
        {"the first voice", {voice(500, 1000)}},
        {"the second voice", {voice(7000, 2000)}},
        // The voice went with its page.
        {"a page after a voiced one", {}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.What);
        played();
        const std::int32_t mode = p.Mode;
        EXPECT_TRUE(s.ClickOn(*f.WinMenu, WinX(4), WinY()));
        EXPECT_EQ(played(), page.Replayed);
        // Again, and it plays again; the page stays.
        EXPECT_TRUE(s.ClickOn(*f.WinMenu, WinX(4), WinY() + 1));
        EXPECT_EQ(played(), page.Replayed);
        s.Frame();
        EXPECT_EQ(p.Mode, mode);
        EXPECT_EQ(p.Suspended, 0);
        if (&page != &pages[std::size(pages) - 1]) {
            ASSERT_TRUE(s.NextPage());
        }
    }
}

// The backlog from the menu's entry, closed by the player's right click
// with the pointer somewhere else: the menu comes back lit as the pointer
// says. In the replay state the main window's own window-shown hook leaves
// the menu alone, so only the backlog-closed hook brings it back in step.
TEST(WinMenu, ItsBacklogEntryOpensTheBacklogAndClosingItBringsTheMenuBack) {
    const struct {
        const char* What;
        std::int32_t State;
        bool OpenOverTheButton;
    } cases[] = {
        {"in a game, closed away from the button", gsEvent, true},
        {"in a game, closed over the button", gsEvent, false},
        {"in a replay, closed away from the button", gsReplay, true},
        {"in a replay, closed over the button", gsReplay, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        MenuShell s(Page());
        AtFirstPage(s, c.State);
        ASSERT_TRUE(s.NextPage());
        TMainForm& f = s.F();
        TScnPlay& p = s.Player();
        const int overX = WinX(5), overY = WinY();
        // The page as it shows with the pointer over the backlog button and
        // away from it.
        s.MoveTo(*f.WinMenu, overX, overY);
        f.ShowWindowMenu(&p);
        const auto lit = CopyOf(s.Back());
        s.MoveTo(*f.WinMenu, 20, 20);
        f.ShowWindowMenu(&p);
        const auto unlit = CopyOf(s.Back());
        ASSERT_FALSE(SamePixels(*lit, *unlit));

        if (c.OpenOverTheButton) {
            EXPECT_TRUE(s.ClickOn(*f.WinMenu, overX, overY));
        } else {
            f.WinMenuSelect(nullptr, 5);
        }
        ASSERT_EQ(p.BacklogOpen, 1);
        EXPECT_EQ(p.Suspended, 1);
        EXPECT_FALSE(SamePixels(s.Back(), *lit));
        EXPECT_FALSE(SamePixels(s.Back(), *unlit));

        const int closeX = c.OpenOverTheButton ? 20 : overX;
        const int closeY = c.OpenOverTheButton ? 20 : overY;
        s.D.Click(closeX, closeY, platform::MouseButton::Right);
        s.Frame();
        ASSERT_EQ(p.BacklogOpen, 0);
        EXPECT_EQ(p.Suspended, 0);
        EXPECT_EQ(f.GameState, c.State);
        EXPECT_TRUE(f.WinMenu->Active);
        EXPECT_EQ(f.WinMenu->Hover, c.OpenOverTheButton ? -1 : 5);
        EXPECT_TRUE(SamePixels(s.Back(), c.OpenOverTheButton ? *unlit : *lit));
        EXPECT_EQ(p.Mode, TScnPlay::ModePageWait);
        // The game goes on from the same page.
        EXPECT_TRUE(s.NextPage());
    }
}

// Pages enough for a skip that runs for a few frames.
MenuShell::Options ManyPages() {
    MenuShell::Options o;
    std::u8string lines = u8"label start\nwindow イベント\n";
    for (int i = 1; i <= 40; ++i) {
        const std::string n = std::to_string(i);
        lines += u8"msg " + std::u8string(n.begin(), n.end()) + u8"\ntext \"あ/p\"\n";
    }
    o.Scenario = lines + u8"end\n";
    return o;
}

TEST(WinMenu, LosingTheFocusSwitchesSkippingOffButNotWhileADisplaySwitchSettles) {
    const struct {
        const char* What;
        void (*Leave)(MenuShell&);
    } ways[] = {
        {"the window's deactivation", [](MenuShell& s) { s.F().FormDeactivate(); }},
        {"the reader goes to another program",
         [](MenuShell& s) {
             s.D.Post(AppEvent::FocusLost(platform::FocusCause::User));
             s.Frame();
         }},
        {"a window of the game's own takes the focus",
         [](MenuShell& s) {
             s.D.Post(AppEvent::FocusLost(platform::FocusCause::ModalWindow));
             s.Frame();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.What);
        MenuShell s(ManyPages());
        TScnPlay& p = s.Player();
        p.SetSkipMode(false);
        AtFirstPage(s);
        TMainForm& f = s.F();
        const auto startSkipping = [&] {
            if (!f.WinMenu->GetItemChecked(2)) {
                EXPECT_TRUE(s.ClickOn(*f.WinMenu, WinX(2), WinY()));
            }
            ASSERT_EQ(p.Skip, 1);
        };

        startSkipping();
        way.Leave(s);
        EXPECT_EQ(p.Skip, 0);
        EXPECT_EQ(p.Running, 1);

        // While the game's own switch to full screen settles, the focus
        // the window system moves is the switch's: skipping goes on.
        s.Frame();
        f.SyncWindowMenu(&p);
        startSkipping();
        f.ToFullScreen();
        ASSERT_TRUE(f.FullScreen);
        ASSERT_FALSE(s.D.Window.SwitchSettled());
        way.Leave(s);
        EXPECT_EQ(p.Skip, 1);
        EXPECT_TRUE(f.FullScreen);

        // Once it has settled the next loss of focus is the reader's.
        s.D.Window.SettleSwitch();
        way.Leave(s);
        EXPECT_EQ(p.Skip, 0);
        EXPECT_EQ(p.Running, 1);
    }
}

} // namespace
