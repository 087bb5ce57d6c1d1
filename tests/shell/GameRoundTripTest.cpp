// The sample game from its title through a scenario and back, and the read
// marks of what was shown kept in the system data file after the close.
#include "tests/shell/ShellDriver.h"
#include "tests/shell/WaitingScenarios.h"

#include "scenario/ScnPlay.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ShellDriver;

TEST(GameRoundTripTest, TheFirstEntryPlaysItsScenarioToTheEndAndTheTitleReturns) {
    ShellDriver driver(testsupport::WaitingGame());
    ASSERT_TRUE(driver.Start());
    TMainForm& form = *driver.Form;
    ASSERT_TRUE(driver.RunUntil([&] { return driver.State() == gsTitle && form.SubState == 3; }, 10, "the title"));

    // The first entry.
    driver.Click(400, 350);
    ASSERT_TRUE(driver.RunUntil([&] { return driver.State() == gsEvent; }, 2, "the game"));
    TScnPlay& player = *form.ScnPlay;

    // The pages are typed out and clicked on until the choice.
    int pages = 0;
    ASSERT_TRUE(driver.RunUntil(
        [&] {
            if (player.Mode == TScnPlay::ModePageWait) {
                ++pages;
                driver.Click(400, 300);
            }
            return player.Mode == TScnPlay::ModeChoice;
        },
        600, "the choice"));
    EXPECT_EQ(pages, 2);

    // The first button: "はい".
    ASSERT_FALSE(player.Buttons.empty());
    driver.Click(400, 228);
    ASSERT_TRUE(driver.RunUntil(
        [&] {
            if (driver.State() == gsEvent && player.Mode == TScnPlay::ModePageWait) driver.Click(400, 300);
            return driver.State() == gsTitle && form.SubState == 3;
        },
        600, "the title again"));
    EXPECT_TRUE(form.TitleMenu);
    EXPECT_FALSE(player.Hooks.EndOfScript.Assigned());
    EXPECT_TRUE(driver.TakeBoxes().empty());

    driver.Close();
    ASSERT_TRUE(driver.RunToQuit(10));
    const std::vector<std::uint8_t> file = driver.SystemFileBytes();
    ASSERT_EQ(file.size(), 9728u);
    // Messages 1, 2 and 3 were shown; 4 (the other answer) was not.
    constexpr std::size_t readBits = 0x600;
    EXPECT_EQ(file[readBits] & 0x1F, 0x0E);
    for (std::size_t i = readBits + 1; i < readBits + 8192; ++i) ASSERT_EQ(file[i], 0) << i;
}

} // namespace
