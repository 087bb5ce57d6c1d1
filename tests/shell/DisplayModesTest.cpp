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
