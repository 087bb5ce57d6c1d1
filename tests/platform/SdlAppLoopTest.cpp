#include "platform/CloseSignals.h"
#include "platform/MainWindow.h"
#include "platform/SdlAppLoop.h"

#include "tests/platform/RecordingOwner.h"

#include <SDL.h>
#include "tests/platform/SdlTestEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

// The real loop on the real window: events put into SDL's queue arrive as the
// game's events. It runs with SDL's dummy driver in the ordinary run and with
// its X11 driver under Xvfb (a ctest entry of its own).

namespace {

using fixtures::SdlButton;
using fixtures::SdlKey;
using fixtures::SdlWheel;
using fixtures::SdlWindowEvent;

using Log = std::vector<std::string>;

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }




// The window system adds events of its own (mapping, exposure, focus, the
// pointer's position); the tests look at those they made.
Log Without(const Log& log, std::initializer_list<const char*> prefixes) {
    Log out;
    for (const std::string& line : log)
        if (std::none_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return line.rfind(p, 0) == 0; }))
            out.push_back(line);
    return out;
}

class SdlAppLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Window.OpenHidden("ループ", 800, 600)) {
            if (std::getenv("PELMIRA_REQUIRE_X11")) FAIL() << "the window did not open";
            GTEST_SKIP() << "no window can be had here";
        }
        if (std::getenv("PELMIRA_REQUIRE_X11")) {
            ASSERT_EQ(Window.VideoDriver(), "x11");
        }
        EXPECT_FALSE(Window.IsShown());
        Window.Show();
        EXPECT_TRUE(Window.IsShown());
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Owner.OnClose = [&] { Loop.Quit(); };
    }

    platform::SdlMainWindow Window;
    platform::SystemClock Clock;
    platform::SdlAppLoop Loop{Window, Clock};
    fixtures::RecordingOwner Owner;
};

TEST_F(SdlAppLoopTest, EventsPutIntoSdlArriveAsTheGamesEvents) {
    Push(SdlKey(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_LALT));
    Push(SdlKey(SDL_KEYUP, SDLK_KP_ENTER, KMOD_LALT));
    Push(SdlKey(SDL_KEYUP, SDLK_LALT, KMOD_NONE));
    Push(SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200, 1));
    Push(SdlButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 200, 1));
    Push(SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200, 2));
    Push(SdlButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 200, 2));
    Push(SdlWheel(-2));
    Push(SdlWindowEvent(SDL_WINDOWEVENT_CLOSE));
    // A busy owner: the loop blocks for each event and returns on the close.
    EXPECT_EQ(Loop.Run(Owner), platform::LoopEnd::Quit);
    EXPECT_EQ(Without(Owner.Log, {"focus", "blur", "expose", "move"}),
              (Log{"down 13 2", "up 13 2", "up 18 0", "ldown 100,200 8", "lup 100,200 0", "ldown 100,200 8", "dblclick",
                   "lup 100,200 0", "wheeldown 100,200 0", "wheeldown 100,200 0", "close"}));
}

TEST_F(SdlAppLoopTest, TheInputMethodIsOffWhileTheLoopRunsThoughTheWindowCameUpWithIt) {
    // SDL starts its text input with the video; the game wants raw keys.
    EXPECT_TRUE(Window.TextInputOn());
    std::vector<bool> onAtKey;
    Owner.OnKeyDown = [&](int) { onAtKey.push_back(Window.TextInputOn()); };
    Push(SdlKey(SDL_KEYDOWN, SDLK_a));
    Push(SdlWindowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_EQ(Loop.Run(Owner), platform::LoopEnd::Quit);
    EXPECT_EQ(onAtKey, std::vector<bool>{false});
    EXPECT_FALSE(Window.TextInputOn());
}

TEST_F(SdlAppLoopTest, InputThatCameDuringAModalWindowIsDropped) {
    {
        platform::ModalScope box(&Loop);
        Push(SdlKey(SDL_KEYDOWN, SDLK_RETURN));
        Push(SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5));
        Push(SdlWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    }
    Push(SdlKey(SDL_KEYDOWN, SDLK_a));
    Push(SdlWindowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_EQ(Loop.Run(Owner), platform::LoopEnd::Quit);
    EXPECT_EQ(Without(Owner.Log, {"focus", "expose", "move", "blur 0"}), (Log{"blur modal", "down 65 0", "close"}));
}

TEST_F(SdlAppLoopTest, FullScreenSettlesAndItsBarsDropClicks) {
    int dw = 0, dh = 0;
    ASSERT_TRUE(Window.DesktopSize(dw, dh));
    ASSERT_TRUE(Window.SetFullScreen(true));
    EXPECT_FALSE(Window.SwitchSettled());
    int sw = 0, sh = 0;
    ASSERT_TRUE(Window.ScreenSize(sw, sh));
    EXPECT_EQ(sw, 800);
    EXPECT_EQ(sh, 600);
    const platform::ViewRect view = Window.MouseView();
    // The settle marker comes after the switch's own events; then a click on
    // a bar (when there is one) and one in the middle of the picture.
    Push(SdlWindowEvent(SDL_WINDOWEVENT_CLOSE));
    Owner.OnClose = [&] { Loop.Quit(); };
    EXPECT_EQ(Loop.Run(Owner), platform::LoopEnd::Quit);
    EXPECT_TRUE(Window.SwitchSettled());
    const Log seen = Without(Owner.Log, {"focus", "blur", "expose", "move"});
    EXPECT_EQ(seen, (Log{"settled", "close"}));

    if (view.Y > 0) Push(SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, view.X + 1, view.Y - 1));
    if (view.X > 0) Push(SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, view.X - 1, view.Y + 1));
    Push(SdlButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, view.X + view.Width / 2, view.Y + view.Height / 2));
    Push(SdlWindowEvent(SDL_WINDOWEVENT_CLOSE));
    Owner.Log.clear();
    EXPECT_EQ(Loop.Run(Owner), platform::LoopEnd::Quit);
    EXPECT_EQ(Without(Owner.Log, {"focus", "blur", "expose", "move"}), (Log{"rdown 400,300 16", "close"}));

    ASSERT_TRUE(Window.SetFullScreen(false));
    ASSERT_TRUE(Window.ScreenSize(sw, sh));
    EXPECT_EQ(sw, dw);
    EXPECT_EQ(sh, dh);
    EXPECT_EQ(Window.MouseView(), (platform::ViewRect{0, 0, 800, 600}));
    // Two switches before the loop runs again: one settling, that of the last.
    ASSERT_TRUE(Window.SetFullScreen(true));
    ASSERT_TRUE(Window.SetFullScreen(false));
    Push(SdlWindowEvent(SDL_WINDOWEVENT_CLOSE));
    Owner.Log.clear();
    EXPECT_EQ(Loop.Run(Owner), platform::LoopEnd::Quit);
    EXPECT_EQ(Without(Owner.Log, {"focus", "blur", "expose", "move"}), (Log{"settled", "close"}));
    EXPECT_TRUE(Window.SwitchSettled());
    Window.SetCursor(platform::PointerShape::Busy);
    Window.SetCursor(platform::PointerShape::Arrow);
    // The dummy driver has no pointer to show.
    if (Window.VideoDriver() == "x11") {
        EXPECT_NE(SDL_GetCursor(), nullptr);
    }
}

TEST_F(SdlAppLoopTest, AHeldControlIsRepeatedByTheLoopAndStopsOnRelease) {
    std::uint32_t delay = 660, interval = 40;
    if (Window.VideoDriver() == "x11") {
        // The X server's own rate; Xvfb keeps the usual default.
        ASSERT_TRUE(Window.SystemKeyRepeat(delay, interval));
        EXPECT_GT(interval, 0u);
    }
    Push(SdlKey(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL));
    const std::uint32_t start = Clock.Milliseconds();
    bool released = false;
    std::uint32_t releasedAt = 0;
    Owner.OnIdle = [&] {
        const std::uint32_t now = Clock.Milliseconds() - start;
        if (!released && now >= delay + 10 * interval) {
            Push(SdlKey(SDL_KEYUP, SDLK_LCTRL, KMOD_NONE));
            released = true;
            releasedAt = now;
        }
        if (released && now >= releasedAt + 5 * interval) Loop.Quit();
        Clock.Sleep(2);
        return false;
    };
    EXPECT_EQ(Loop.Run(Owner), platform::LoopEnd::Quit);
    const Log keys = Without(Owner.Log, {"focus", "blur", "expose", "move"});
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys.front(), "down 17 4");
    EXPECT_EQ(keys.back(), "up 17 0");
    const auto repeats = std::count(keys.begin(), keys.end(), "down 17 4 repeat");
    // Ten intervals past the delay: eleven repeats when the machine keeps up;
    // a slow machine sends fewer, never a burst, and none after the release.
    EXPECT_GE(repeats, 3);
    EXPECT_LE(repeats, 11);
    EXPECT_EQ(static_cast<std::size_t>(repeats) + 2, keys.size());
}

TEST_F(SdlAppLoopTest, ASignalWakesABusyLoopAsACloseWithoutTheQuestion) {
    struct sigaction old[2];
    ::sigaction(SIGTERM, nullptr, &old[0]);
    ::sigaction(SIGINT, nullptr, &old[1]);
    ASSERT_TRUE(platform::InstallCloseSignals());
    Owner.OnIdle = [&] {
        if (Owner.Idles == 1) ::raise(SIGTERM);
        return true; // busy: the loop waits for an event
    };
    EXPECT_EQ(Loop.Run(Owner), platform::LoopEnd::Quit);
    EXPECT_EQ(Without(Owner.Log, {"focus", "blur", "expose", "move"}), (Log{"close signal"}));
    ::sigaction(SIGTERM, &old[0], nullptr);
    ::sigaction(SIGINT, &old[1], nullptr);
}

TEST(SdlMainWindowDesktop, TheDesktopsSizeIsKnownBeforeTheWindowExists) {
    platform::SdlMainWindow window;
    int w = 0, h = 0;
    if (!window.DesktopSize(w, h)) {
        if (std::getenv("PELMIRA_REQUIRE_X11")) FAIL() << "no desktop";
        GTEST_SKIP() << "no display";
    }
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    if (std::getenv("PELMIRA_REQUIRE_X11")) {
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 1024);
    }
    EXPECT_FALSE(window.IsOpen());
    ASSERT_TRUE(window.Open("x", 800, 600));
    EXPECT_TRUE(window.IsShown());
}

} // namespace
