#include "tests/shell/ShellDriver.h"

#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "graphics/TextLayout.h"
#include "scenario/ScnPlay.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ShellDriver;

TEST(ShellStartUp, TheSampleGameStartsAndRunsPacedFrames) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    EXPECT_TRUE(d.TakeBoxes().empty());
    TMainForm& f = *d.Form;
    EXPECT_EQ(f.GameState, gsStartUp);
    EXPECT_FALSE(f.Busy);
    EXPECT_TRUE(d.Window.IsOpen());
    EXPECT_TRUE(d.Window.IsShown());
    EXPECT_EQ(d.Window.ClientWidth(), 800);
    EXPECT_EQ(d.Window.ClientHeight(), 600);
    ASSERT_NE(f.ScnPlay, nullptr);
    ASSERT_NE(f.DibBox, nullptr);
    EXPECT_NE(f.SysMenu, nullptr);
    EXPECT_NE(f.SysMenuBase, nullptr);
    EXPECT_NE(f.SysMenuBack, nullptr);
    EXPECT_NE(f.WinMenu, nullptr);
    EXPECT_NE(f.SavePanel, nullptr);
    EXPECT_NE(f.Store, nullptr);
    EXPECT_NE(f.DibBox->FindBal("CURSOR"), nullptr);
    EXPECT_EQ(f.DibBox->GetLayoutCount(), 12);
    EXPECT_EQ(f.FaceName, "ＭＳ ゴシック");

    const std::uint32_t start = d.Clock.Milliseconds();
    platform::Random expected(1);
    d.Frames(10);
    for (int i = 0; i < 10; ++i) expected.Rand15();
    EXPECT_EQ(d.Clock.Milliseconds() - start, 10u * 33u);
    EXPECT_FALSE(d.Quit());
    (void)expected;
}

} // namespace
