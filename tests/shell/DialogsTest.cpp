#include "tests/shell/MenuShell.h"

#include "tests/fixtures/SampleMenus.h"
#include "tests/graphics/UnitCompare.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::AppEvent;
using platform::MouseButton;
using shelltest::CopyOf;
using shelltest::MenuShell;
using testsupport::SamePixels;

constexpr const fixtures::DialogGeometry& G = fixtures::SampleDialog;
const int YesX = G.YesX + 10, NoX = G.NoX + 10, ItemY = G.ItemY + 10;
// The title menu of the sample game: its quit entry.
const int QuitX = 310, QuitY = 330 + 48 * 4 + 10;

void Move(MenuShell& s, int x, int y) {
    s.D.Post(AppEvent::MouseMove(x, y));
    s.Frame();
}

// A click through the window's routing, the frame after it run.
void Click(MenuShell& s, int x, int y, MouseButton button = MouseButton::Left) {
    s.D.Click(x, y, button);
    s.Frame();
}

int Count(const std::vector<std::string>& calls, const std::string& part) {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.find(part) != std::string::npos;
    }));
}

TEST(Dialogs, NoToTheQuitQuestionLeavesTheTitleAsItWas) {
    MenuShell s;
    TMainForm& f = s.F();
    TMenuMan* const title = f.TitleMenu.get();
    ASSERT_NE(title, nullptr);
    Move(s, QuitX, QuitY);
    const auto before = CopyOf(s.Back());
    s.D.Sound.Calls.clear();
    s.D.Post(AppEvent::MouseDown(MouseButton::Left, QuitX, QuitY));
    s.Frame();
    ASSERT_NE(f.DialogMenu, nullptr);
    EXPECT_EQ(f.GameState, gsDialog);
    EXPECT_EQ(f.DialogKind, 1);
    EXPECT_TRUE(title->Locked);
    EXPECT_FALSE(SamePixels(s.Back(), *before));

    Click(s, NoX, ItemY);
    EXPECT_EQ(f.DialogMenu, nullptr);
    EXPECT_EQ(f.GameState, gsTitle);
    EXPECT_EQ(f.SubState, 3);
    EXPECT_FALSE(title->Locked);
    // The same menu, not loaded again, and the title music goes on.
    EXPECT_EQ(f.TitleMenu.get(), title);
    const std::vector<std::string> calls = s.D.Sound.CallTexts();
    EXPECT_EQ(Count(calls, "VL_PlayWSM"), 0);
    EXPECT_EQ(Count(calls, "VL_StopWSM"), 0);
    EXPECT_TRUE(SamePixels(s.Back(), *before));
    s.Frames(3);
    EXPECT_TRUE(SamePixels(s.Back(), *before));
    EXPECT_FALSE(s.D.Quit());
    EXPECT_TRUE(s.D.TakeBoxes().empty());
}

TEST(Dialogs, YesToTheQuitQuestionEndsTheGameWithoutTheWindowsQuestion) {
    MenuShell s;
    TMainForm& f = s.F();
    s.D.Form->SystemData.MusicVolume = 33;
    Click(s, QuitX, QuitY);
    ASSERT_NE(f.DialogMenu, nullptr);
    s.D.Post(AppEvent::MouseMove(YesX, ItemY));
    s.D.Post(AppEvent::MouseDown(MouseButton::Left, YesX, ItemY));
    EXPECT_TRUE(s.D.RunToQuit(10));
    EXPECT_TRUE(s.D.TakeBoxes().empty());
    // The settings were written on the way out.
    const std::vector<std::uint8_t> written = s.D.SystemFileBytes();
    ASSERT_GT(written.size(), 0x51u);
    EXPECT_EQ(written[0x50], 33);
}

TEST(Dialogs, YesToTheBackToTitleQuestionInAGameGoesToTheTitleWithoutTheMovie) {
    MenuShell s(shelltest::TwoPages());
    ASSERT_TRUE(s.StartAtPage());
    TMainForm& f = s.F();
    f.DialogKind = 2;
    f.OpenDialog("タイトルダイアログ.mbf", true);
    ASSERT_NE(f.DialogMenu, nullptr);
    EXPECT_EQ(f.DialogReturnState, gsEvent);
    EXPECT_TRUE(f.WinMenu->Locked);
    EXPECT_TRUE(f.SysMenu->Locked);
    EXPECT_EQ(s.Player().Suspended, 1);
    s.D.Movie.Calls.clear();
    Click(s, YesX, ItemY);
    EXPECT_EQ(f.DialogMenu, nullptr);
    EXPECT_EQ(f.GameState, gsTitle);
    EXPECT_TRUE(s.D.RunUntil([&] { return f.SubState == 3; }, 10, "the title menu"));
    EXPECT_EQ(Count(s.D.Movie.Calls, "Play "), 0);
    EXPECT_EQ(s.Player().Running, 0);
    EXPECT_FALSE(s.D.Quit());
}

TEST(Dialogs, NoInAGameGivesBackTheScreenTheSuspensionAndTheMenus) {
    for (const bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "over a suspended player" : "over a running player");
        MenuShell s(shelltest::TwoPages());
        ASSERT_TRUE(s.StartAtPage());
        TMainForm& f = s.F();
        s.Player().SetSuspend(suspended ? 1 : 0);
        const auto before = CopyOf(s.Back());
        f.DialogKind = 1;
        f.OpenDialog("終了ダイアログ.mbf", true);
        ASSERT_NE(f.DialogMenu, nullptr);
        // Later draws compose over the saved screen, not over themselves.
        EXPECT_EQ(f.DialogMenu->MaskTarget, s.Player().Fade);
        Move(s, NoX, ItemY);
        Move(s, 10, 10);
        Move(s, NoX, ItemY);
        Click(s, NoX, ItemY);
        EXPECT_EQ(f.DialogMenu, nullptr);
        EXPECT_EQ(f.GameState, gsEvent);
        EXPECT_FALSE(f.WinMenu->Locked);
        EXPECT_FALSE(f.SysMenu->Locked);
        EXPECT_EQ(s.Player().Suspended, suspended ? 1 : 0);
        EXPECT_TRUE(SamePixels(s.Back(), *before));
        EXPECT_EQ(s.Player().Mode, TScnPlay::ModePageWait);
    }
}

TEST(Dialogs, AQuestionInAReplayLocksAndUnlocksNothing) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "menus locked before" : "menus unlocked before");
        MenuShell s(shelltest::TwoPages());
        ASSERT_TRUE(s.StartAtPage(gsReplay));
        TMainForm& f = s.F();
        f.WinMenu->SetLocked(locked);
        f.SysMenu->SetLocked(locked);
        f.DialogKind = 2;
        f.OpenDialog("タイトルダイアログ.mbf", true);
        ASSERT_NE(f.DialogMenu, nullptr);
        EXPECT_EQ(f.WinMenu->Locked, locked);
        EXPECT_EQ(f.SysMenu->Locked, locked);
        Click(s, NoX, ItemY);
        EXPECT_EQ(f.GameState, gsReplay);
        EXPECT_EQ(f.SubState, 0);
        EXPECT_EQ(f.WinMenu->Locked, locked);
        EXPECT_EQ(f.SysMenu->Locked, locked);
    }
}

TEST(Dialogs, ARightClickIsNoAnswer) {
    MenuShell s(shelltest::TwoPages());
    ASSERT_TRUE(s.StartAtPage());
    TMainForm& f = s.F();
    f.DialogKind = 2;
    f.OpenDialog("タイトルダイアログ.mbf", true);
    for (int x : {YesX, NoX, 20}) {
        Click(s, x, ItemY, MouseButton::Right);
        EXPECT_NE(f.DialogMenu, nullptr);
        EXPECT_EQ(f.GameState, gsDialog);
    }
    // Nor does a left click beside the items.
    Click(s, 20, 20);
    EXPECT_NE(f.DialogMenu, nullptr);
}

struct SpotCase {
    int X, Y;
    bool Spot;
};

const SpotCase SpotCases[] = {
    {700, 580, true}, {710, 590, true}, {705, 585, true}, {711, 590, false}, {700, 579, false}, {699, 585, false},
};

TEST(Dialogs, TheHiddenSpotSetsTheBonusFlagAndTheDialogStillGetsTheClick) {
    MenuShell s(shelltest::TwoPages());
    ASSERT_TRUE(s.StartAtPage());
    for (const SpotCase& c : SpotCases) {
        SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
        TMainForm& f = s.F();
        f.BonusFlags = 0;
        f.DialogKind = 1;
        f.OpenDialog("終了ダイアログ.mbf", true);
        s.D.Sound.Calls.clear();
        Click(s, c.X, c.Y);
        EXPECT_EQ(f.BonusFlags & 1, c.Spot ? 1 : 0);
        EXPECT_EQ(Count(s.D.Sound.CallTexts(), "VL_PlayWav"), c.Spot ? 1 : 0);
        // Beside the items the click answers nothing.
        EXPECT_NE(f.DialogMenu, nullptr);
        Click(s, NoX, ItemY);
        ASSERT_EQ(f.DialogMenu, nullptr);
    }
}

TEST(Dialogs, TheHiddenSpotOverAnItemAlsoAnswersIt) {
    MenuShell s(shelltest::TwoPages());
    ASSERT_TRUE(s.StartAtPage());
    TMainForm& f = s.F();
    f.DialogKind = 1;
    f.OpenDialog("終了ダイアログ.mbf", true);
    // The item is moved under the spot, as a dialog laid out there would be.
    for (const auto& item : f.DialogMenu->Items)
        if (item->Key == "no")
            for (TDIBUnit* image : {item->NormalImage, item->FocusImage}) {
                image->X = 690;
                image->Y = 570;
            }
    Click(s, 700, 580);
    EXPECT_EQ(f.BonusFlags & 1, 1);
    EXPECT_EQ(f.DialogMenu, nullptr);
    EXPECT_EQ(f.GameState, gsEvent);
}

TEST(Dialogs, AMissingQuitDialogFallsBackToTheWindowsQuestion) {
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        MenuShell s(shelltest::TwoPages());
        ASSERT_TRUE(s.StartAtPage());
        TMainForm& f = s.F();
        const auto before = CopyOf(s.Back());
        s.D.Messages.Answers.push_back(platform::MessageAnswer::Ok);  // the archive's message
        s.D.Messages.Answers.push_back(ok ? platform::MessageAnswer::Ok : platform::MessageAnswer::Cancel);
        f.DialogKind = 1;
        f.OpenDialog("ない終了ダイアログ.mbf", true);
        EXPECT_EQ(f.DialogMenu, nullptr);
        EXPECT_EQ(f.GameState, gsEvent);
        EXPECT_EQ(s.Player().Suspended, 0);
        s.Frames(2);
        const std::vector<std::string> boxes = s.D.TakeBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[0].find("ない終了ダイアログ.mbf"), std::string::npos);
        EXPECT_EQ(boxes[1], "ゲームを終了します。");
        EXPECT_EQ(s.D.Quit(), ok);
        if (!ok) {
            EXPECT_EQ(f.GameState, gsEvent);
            EXPECT_FALSE(f.WinMenu->Locked);
            EXPECT_TRUE(SamePixels(s.Back(), *before));
            // The game goes on.
            EXPECT_TRUE(s.NextPage());
        }
    }
}

TEST(Dialogs, AMissingBackToTitleDialogLeavesEverythingAsItWas) {
    MenuShell s(shelltest::TwoPages());
    ASSERT_TRUE(s.StartAtPage());
    TMainForm& f = s.F();
    const auto before = CopyOf(s.Back());
    f.DialogKind = 2;
    f.OpenDialog("ないタイトルダイアログ.mbf", true);
    EXPECT_EQ(f.DialogMenu, nullptr);
    EXPECT_EQ(f.GameState, gsEvent);
    EXPECT_EQ(s.Player().Suspended, 0);
    EXPECT_FALSE(f.WinMenu->Locked);
    s.Frames(2);
    EXPECT_EQ(s.D.TakeBoxes().size(), 1u);
    EXPECT_FALSE(s.D.Quit());
    EXPECT_TRUE(SamePixels(s.Back(), *before));
}

TEST(Dialogs, ASecondQuestionWhileOneIsOpenDoesNothing) {
    MenuShell s(shelltest::TwoPages());
    ASSERT_TRUE(s.StartAtPage());
    TMainForm& f = s.F();
    const auto before = CopyOf(s.Back());
    f.DialogKind = 1;
    f.OpenDialog("終了ダイアログ.mbf", true);
    TMenuMan* const first = f.DialogMenu.get();
    // The back-to-title entry of the settings screen, say.
    f.DialogKind = 2;
    f.OpenDialog("タイトルダイアログ.mbf", true);
    EXPECT_EQ(f.DialogMenu.get(), first);
    EXPECT_EQ(f.DialogKind, 1);
    EXPECT_EQ(f.DialogReturnState, gsEvent);
    Click(s, NoX, ItemY);
    EXPECT_EQ(f.GameState, gsEvent);
    EXPECT_EQ(s.Player().Suspended, 0);
    EXPECT_FALSE(f.WinMenu->Locked);
    EXPECT_TRUE(SamePixels(s.Back(), *before));
}

// Keys a reader presses to go on: Enter, Space, Control (skip), the arrows.
const int AdvanceKeys[] = {platform::vk::Return, platform::vk::Space, platform::vk::Control, platform::vk::Down,
                           platform::vk::Next};

TEST(Dialogs, KeysUnderADialogOrTheSystemMenuNeverAdvanceTheText) {
    for (const bool dialog : {true, false}) {
        SCOPED_TRACE(dialog ? "a dialog" : "the system menu");
        MenuShell s(shelltest::TwoPages());
        ASSERT_TRUE(s.StartAtPage());
        TMainForm& f = s.F();
        TScnPlay& p = s.Player();
        const std::uint32_t pc = p.Pc;
        if (dialog) {
            f.DialogKind = 2;
            f.OpenDialog("タイトルダイアログ.mbf", true);
        } else {
            f.OnHostCommand("OpenMenu");
        }
        for (int key : AdvanceKeys) {
            s.D.Key(key);
            s.Frames(2);
        }
        s.D.Post(AppEvent::Wheel(false, 400, 300));
        s.Frames(2);
        EXPECT_EQ(p.Mode, TScnPlay::ModePageWait);
        EXPECT_EQ(p.Pc, pc);
        EXPECT_EQ(p.Skip, 0);
        if (dialog) {
            Click(s, NoX, ItemY);
        } else {
            f.SysMenuSelect(nullptr, 5);
        }
        s.Frames(3);
        EXPECT_EQ(p.Mode, TScnPlay::ModePageWait);
        EXPECT_EQ(p.Pc, pc);
    }
}

} // namespace
