// The window and full screen on the headless window: what the game's own
// switches do, what the reader leaving and coming back does, and the
// desktops too small for a window.
#include "platform/Clock.h"
#include "platform/HeadlessAppLoop.h"
#include "platform/HeadlessGlyphs.h"
#include "platform/HeadlessSound.h"
#include "platform/MainWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/Movie.h"
#include "platform/Random.h"
#include "shell/MainForm.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A main window that has not been created: the display role needs no more
// than the window service and the system data record.
struct BareForm {
    explicit BareForm(int desktopWidth = 1920, int desktopHeight = 1080) {
        Window.DesktopWidth = desktopWidth;
        Window.DesktopHeight = desktopHeight;
        Window.Open("test", 800, 600);
        Form = std::make_unique<TMainForm>(ShellServices{Clock, Random, Window, Loop, Messages, Sound, Movie, Glyphs, nullptr, nullptr, {}});
        Form->SystemData.FullScreen = 0;
    }

    // The loop has delivered what the last switch caused.
    void Settle() { Window.SettleSwitch(); }

    bool Full() const { return Form->FullScreen && Window.IsFullScreen(); }
    bool Windowed() const { return !Form->FullScreen && !Window.IsFullScreen(); }

    platform::ManualClock Clock;
    platform::Random Random;
    platform::HeadlessMainWindow Window;
    platform::HeadlessAppLoop Loop{Clock};
    platform::RecordedMessageBoxes Messages;
    platform::HeadlessSound Sound{Clock};
    platform::HeadlessMovie Movie;
    platform::HeadlessRasteriser Glyphs;
    std::unique_ptr<TMainForm> Form;
};

TEST(DisplayModes, FullScreenAndBackFollowTheSetting) {
    BareForm f;
    f.Form->ToFullScreen();
    EXPECT_TRUE(f.Full());
    EXPECT_EQ(f.Form->SystemData.FullScreen, 1);
    EXPECT_FALSE(f.Form->ModeSwitching);
    // While full screen the screen is the game's own size.
    EXPECT_EQ(f.Form->ScreenWidth, 800);
    EXPECT_EQ(f.Form->ScreenHeight, 600);
    f.Settle();

    f.Form->ToWindow();
    EXPECT_TRUE(f.Windowed());
    EXPECT_EQ(f.Form->SystemData.FullScreen, 0);
    EXPECT_FALSE(f.Form->ModeSwitching);
    EXPECT_EQ(f.Form->ScreenWidth, 1920);
    EXPECT_EQ(f.Form->ScreenHeight, 1080);
    EXPECT_EQ(f.Form->DesktopWidth, 1920);
    EXPECT_EQ(f.Form->DesktopHeight, 1080);
}

// The focus cases, each from full screen on a large desktop once the switch
// has settled.
TEST(DisplayModes, TheReaderLeavingTakesTheGameOutOfFullScreen) {
    struct Case {
        const char* Name;
        void (*Act)(TMainForm&);
        bool FullAfter;
        std::uint8_t SettingAfter;
    };
    const Case cases[] = {
        {"switch away", [](TMainForm& m) { m.AppDeactivate(); }, false, 0},
        {"switch away and back", [](TMainForm& m) { m.AppDeactivate(), m.AppActivate(); }, false, 0},
        {"back without leaving", [](TMainForm& m) { m.AppActivate(); }, true, 1},
        {"the game's own window takes the focus", [](TMainForm& m) { m.FormDeactivate(); }, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BareForm f;
        f.Form->ToFullScreen();
        f.Settle();
        c.Act(*f.Form);
        EXPECT_EQ(f.Form->FullScreen, c.FullAfter);
        EXPECT_EQ(f.Window.IsFullScreen(), c.FullAfter);
        EXPECT_EQ(f.Form->SystemData.FullScreen, c.SettingAfter);
    }
}

TEST(DisplayModes, FocusChangesOfTheGamesOwnSwitchAreNotTheReaders) {
    BareForm f;
    f.Form->ToFullScreen();
    // The window system takes the focus away and gives it back while the
    // switch settles: neither undoes it.
    f.Form->AppDeactivate();
    f.Form->FormDeactivate();
    f.Form->AppActivate();
    EXPECT_TRUE(f.Full());
    f.Settle();
    // The reader's first switch to another program afterwards is taken.
    f.Form->AppDeactivate();
    EXPECT_TRUE(f.Windowed());
    EXPECT_EQ(f.Form->SystemData.FullScreen, 0);

    // The same on the way back.
    f.Settle();
    f.Form->ToFullScreen();
    f.Settle();
    f.Form->ToWindow();
    f.Form->AppActivate();
    EXPECT_TRUE(f.Windowed());
}

TEST(DisplayModes, ASmallDesktopNeverLeavesFullScreen) {
    const std::pair<int, int> desktops[] = {{800, 600}, {1024, 600}, {800, 1024}};
    for (const auto& [w, h] : desktops) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        BareForm f(w, h);
        f.Form->ToFullScreen();
        f.Settle();
        f.Form->ToWindow();
        EXPECT_TRUE(f.Full());
        f.Settle();
        f.Form->AppDeactivate();
        EXPECT_TRUE(f.Full());
        f.Settle();
        f.Form->AppActivate();
        EXPECT_TRUE(f.Full());
        EXPECT_EQ(f.Form->SystemData.FullScreen, 1);
        EXPECT_EQ(f.Form->DesktopWidth, w);
        EXPECT_EQ(f.Form->DesktopHeight, h);
    }
    // A window on such a desktop goes full screen when the game is activated.
    BareForm f(800, 600);
    f.Form->AppActivate();
    EXPECT_TRUE(f.Full());
    // Just large enough: a window.
    BareForm large(801, 601);
    large.Form->ToFullScreen();
    large.Settle();
    large.Form->ToWindow();
    EXPECT_TRUE(large.Windowed());
}

TEST(DisplayModes, ARefusedSwitchLeavesTheWindowAndTheSetting) {
    for (const std::uint8_t setting : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(static_cast<int>(setting));
        BareForm f;
        f.Window.FullScreenAllowed = false;
        f.Form->SystemData.FullScreen = setting;
        f.Form->ToFullScreen();
        EXPECT_TRUE(f.Windowed());
        EXPECT_EQ(f.Form->SystemData.FullScreen, setting);
        EXPECT_FALSE(f.Form->ModeSwitching);
        // Nothing was switched, so the focus is the reader's again at once.
        EXPECT_TRUE(f.Window.SwitchSettled());
    }
    // On a small desktop that refuses too, the game stays in its window.
    BareForm f(800, 600);
    f.Window.FullScreenAllowed = false;
    f.Form->ToWindow();
    f.Form->AppActivate();
    EXPECT_TRUE(f.Windowed());
}

} // namespace

// The same through the application loop of the running game: the focus
// events it delivers with their causes, Alt+Enter and the settings screen.
#include "tests/shell/ShellDriver.h"

#include "graphics/MenuMan.h"
#include "platform/AppLoop.h"
#include "tests/fixtures/SampleGameSettings.h"
#include "scenario/ScnPlay.h"
#include "typing/Typing.h"

namespace {

using platform::AppEvent;
using testsupport::ShellDriver;

bool AtTitle(ShellDriver& d) {
    return d.RunUntil([&] { return d.State() == gsTitle && d.Form->SubState == 3; }, 50, "the title menu");
}

void AltEnter(ShellDriver& d, bool repeat = false) {
    d.Post(AppEvent::KeyDown(platform::vk::Return, platform::shift::Alt, repeat));
    d.Post(AppEvent::KeyUp(platform::vk::Return, platform::shift::Alt));
}

// The main window, the window service and the setting agree on the mode.
void ExpectMode(ShellDriver& d, bool full, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(d.Form->FullScreen, full);
    EXPECT_EQ(d.Window.IsFullScreen(), full);
    EXPECT_EQ(d.Form->SystemData.FullScreen, full ? 1 : 0);
}

// The milliseconds one frame with these events takes on the test clock.
std::uint32_t FrameTime(ShellDriver& d) {
    const std::uint32_t start = d.Clock.Milliseconds();
    d.Frames(1);
    return d.Clock.Milliseconds() - start;
}

TEST(DisplayModesInTheGame, AltEnterSwitchesAndPausesASecond) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(AtTitle(d));
    TMainForm& f = *d.Form;
    EXPECT_EQ(FrameTime(d), 33u);
    AltEnter(d);
    EXPECT_EQ(FrameTime(d), 1000u + 33u);
    ExpectMode(d, true, "Alt+Enter");
    // Held down, the key repeats: no new switch, no pause.
    d.Post(AppEvent::KeyDown(platform::vk::Return, platform::shift::Alt, true));
    EXPECT_EQ(FrameTime(d), 33u);
    EXPECT_TRUE(f.FullScreen);
    AltEnter(d);
    EXPECT_EQ(FrameTime(d), 1000u + 33u);
    ExpectMode(d, false, "Alt+Enter again");
}

TEST(DisplayModesInTheGame, TheSettingsScreenSwitchesWithoutAPause) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(AtTitle(d));
    TMainForm& f = *d.Form;
    f.OpenSettings();
    ASSERT_NE(f.SettingsMenu, nullptr);
    const auto click = [&](std::string_view key) {
        for (const fixtures::SettingsItemPlace& p : fixtures::SettingsItemPlaces())
            if (p.Key == key) d.Click(p.X + 5, p.Y + 5);
        return FrameTime(d);
    };
    const auto checked = [&](const char* key) { return f.SettingsMenu->GetItemChecked(f.SettingsMenu->FindItem(key)); };
    EXPECT_EQ(click("screen_02"), 33u);
    ExpectMode(d, true, "screen_02");
    EXPECT_TRUE(checked("screen_02"));
    EXPECT_FALSE(checked("screen_01"));
    EXPECT_EQ(click("screen_01"), 33u);
    EXPECT_FALSE(f.FullScreen);
    EXPECT_EQ(f.SystemData.FullScreen, 0);
    EXPECT_TRUE(checked("screen_01"));

    // A display that refuses: the game stays in its window and says so.
    d.Window.FullScreenAllowed = false;
    click("screen_02");
    EXPECT_FALSE(f.FullScreen);
    EXPECT_EQ(f.SystemData.FullScreen, 0);
    EXPECT_TRUE(checked("screen_01"));
    EXPECT_FALSE(checked("screen_02"));
}

TEST(DisplayModesInTheGame, AltEnterDuringAMovieDoesNothing) {
    ShellDriver::Options o;
    o.WithMovie = true;
    o.MoviePolls = 1000;
    ShellDriver d(o);
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(d.RunUntil([&] { return d.State() == gsTitle && d.Form->SubState == 1; }, 20, "the opening movie"));
    ASSERT_TRUE(d.Form->IsMoviePlaying());
    AltEnter(d);
    EXPECT_LT(FrameTime(d), 1000u);
    EXPECT_FALSE(d.Form->FullScreen);
    EXPECT_FALSE(d.Window.IsFullScreen());
}

TEST(DisplayModesInTheGame, OnlyTheReadersSwitchToAnotherProgramEndsFullScreen) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(AtTitle(d));
    TMainForm& f = *d.Form;
    AltEnter(d);
    // What the window system sends while the switch settles.
    d.Post(AppEvent::FocusLost());
    d.Post(AppEvent::FocusGained());
    d.Frames(2);
    EXPECT_TRUE(f.FullScreen);
    EXPECT_TRUE(d.Window.IsFullScreen());
    EXPECT_TRUE(d.Window.SwitchSettled());

    // A message box of the game's own takes the focus and gives it back.
    {
        const platform::ModalScope box(&d.Loop);
        d.Post(AppEvent::FocusLost());
        d.Post(AppEvent::FocusGained());
    }
    d.Frames(2);
    ExpectMode(d, true, "a message box");

    // The reader goes to another program and comes back.
    d.Post(AppEvent::FocusLost());
    d.Frames(2);
    ExpectMode(d, false, "the reader left");
    d.Post(AppEvent::FocusGained());
    d.Frames(2);
    EXPECT_FALSE(f.FullScreen);
}

TEST(DisplayModesInTheGame, StartingFromTheSettingOnASmallDesktop) {
    ShellDriver::Options o;
    o.DesktopWidth = 800;
    o.DesktopHeight = 600;
    ShellDriver d(o);
    ASSERT_TRUE(d.Start());
    d.Form->SystemData.FullScreen = 1;
    ASSERT_TRUE(AtTitle(d));
    TMainForm& f = *d.Form;
    EXPECT_TRUE(f.FullScreen);
    AltEnter(d);
    d.Frames(1);
    EXPECT_TRUE(f.FullScreen);
    d.Post(AppEvent::FocusLost());
    d.Post(AppEvent::FocusGained());
    d.Frames(2);
    ExpectMode(d, true, "a small desktop");
}

} // namespace

namespace {

TEST(DisplayModesInTheGame, AltEnterDuringATypingGameIsTheGamesKey) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(AtTitle(d));
    TMainForm& f = *d.Form;
    f.StartTyping(0);
    ASSERT_NE(f.Typing, nullptr);
    d.Frames(1);
    AltEnter(d);
    EXPECT_LT(FrameTime(d), 1000u);
    EXPECT_FALSE(f.FullScreen);
    EXPECT_FALSE(d.Window.IsFullScreen());

    // Keys held when the focus goes are released to the game.
    ASSERT_NE(f.Typing->keyboard, nullptr);
    f.Typing->keyboard->SetItemChecked(0, true);
    d.Post(AppEvent::FocusLost());
    d.Frames(1);
    EXPECT_FALSE(f.Typing->keyboard->GetItemChecked(0));
}

} // namespace

namespace {

// Alt+Enter is the display's alone: a page waiting for the reader stays.
TEST(DisplayModesInTheGame, AltEnterIsNotEnterToThePlayer) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(AtTitle(d));
    TMainForm& f = *d.Form;
    f.CloseTitleMenu(true);
    ASSERT_TRUE(f.RunScenario("メニュー場面"));
    f.GameState = gsEvent;
    ASSERT_TRUE(d.RunUntil([&] { return f.ScnPlay->Mode == TScnPlay::ModePageWait; }, 300, "the page"));
    AltEnter(d);
    d.Frames(2);
    EXPECT_TRUE(f.FullScreen);
    EXPECT_EQ(f.ScnPlay->Mode, TScnPlay::ModePageWait);
    // Enter alone turns the page.
    d.Key(platform::vk::Return);
    d.Frames(2);
    EXPECT_NE(f.ScnPlay->Mode, TScnPlay::ModePageWait);
}

} // namespace
