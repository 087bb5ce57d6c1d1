/*
 * Drives one headless window through a single sequence: desktop size, hidden opening, full-screen
 * switch, cursors. The steps share the window and the variables w and h, so their order matters
 * and a size check reads what the query before it wrote.
 */
#include "platform/MainWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadlessWindowService, HiddenCreationDesktopScreenCursorsAndTheSettledSwitch) {
    platform::HeadlessMainWindow window;
    window.DesktopWidth = 1024;
    window.DesktopHeight = 600;
    int w = 0, h = 0;
    // The desktop is known before the window exists.
    ASSERT_TRUE(window.DesktopSize(w, h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 600);
    ASSERT_TRUE(window.OpenHidden("x", 800, 600));
    EXPECT_FALSE(window.IsShown());
    window.Show();
    EXPECT_TRUE(window.IsShown());

    EXPECT_TRUE(window.SwitchSettled());
    ASSERT_TRUE(window.SetFullScreen(true));
    // The switch stays unsettled until SettleSwitch is called, so a test can look at the state in
    // between.
    EXPECT_FALSE(window.SwitchSettled());
    // In full screen the screen is the client area, as after a mode switch.
    ASSERT_TRUE(window.ScreenSize(w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    window.SettleSwitch();
    EXPECT_TRUE(window.SwitchSettled());
    ASSERT_TRUE(window.SetFullScreen(false));
    ASSERT_TRUE(window.ScreenSize(w, h));
    // Out of full screen, the screen is the 1024-wide desktop again, not the 800-wide client area.
    EXPECT_EQ(w, 1024);

    window.SetCursor(platform::PointerShape::Busy);
    window.SetCursor(platform::PointerShape::Arrow);
    EXPECT_EQ(window.Cursors, (std::vector{platform::PointerShape::Busy, platform::PointerShape::Arrow}));

    // A width of 0 makes the desktop size unknown, and the query fails.
    window.DesktopWidth = 0;
    EXPECT_FALSE(window.DesktopSize(w, h));
}

} // namespace
