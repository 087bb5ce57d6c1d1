/*
 * Feeds simulated clicks, key presses and setting calls to the scenario player and checks which of
 * them move a script on, which are dropped, and what values the settings keep. The wait tests go
 * through Waiting, inject input with the driver, and run a frame, because the script itself only
 * moves in an update. Register 1 then tells how far it came.
 */
#include "scenario/ScnPlay.h"

#include "platform/AppEvents.h"

#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ScnDriver;

constexpr std::uint16_t Enter = platform::vk::Return, Control = platform::vk::Control, Space = platform::vk::Space;

// A scenario waiting for the reader in mode 0 after its first message.
void Waiting(ScnDriver& d) {
    // Register 1 counts the waits passed: 0 while the first holds, 1 after one advance, 2 after
    // two. An input that advanced twice would therefore show as well.
    d.UseScenario(u8"file start\nmsg 1\ncountdown 0\nreg 1 = 1\ncountdown 0\nreg 1 = 2\n", false);
    d.Start("start");
    d.Frame();
    ASSERT_EQ(d.Player->Mode, TScnPlay::ModeWaitReader);
}

TEST(ScnInputTest, ClicksAndKeysAdvanceAWait) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        ScnDriver d;
        Waiting(d);
        if (way == 0) d.Click(0, 5, 5);
        if (way == 1) d.Key(Enter);
        if (way == 2) d.Key(Space);
        d.Frame();
        EXPECT_EQ(d.Player->Registers[1], 1);
    }
}

TEST(ScnInputTest, ClicksThatDoNotAdvance) {
    struct Case {
        const char* Name;
        void (*Do)(ScnDriver&);
    } cases[] = {
        {"a right click", [](ScnDriver& d) { d.Click(1); }},
        {"a middle click", [](ScnDriver& d) { d.Click(2); }},
        {"the click after a load", [](ScnDriver& d) {
             d.Player->SwallowClick = 1;
             d.Click(0);
         }},
        {"a click while suspended", [](ScnDriver& d) {
             // Suspended is written directly, so the dropping of a pending click by SetSuspend
             // plays no part. The click must be gone by itself when the shared frame below runs.
             d.Player->Suspended = 1;
             d.Click(0);
             d.Frame();
             d.Player->Suspended = 0;
         }},
        {"Enter while the window is hidden", [](ScnDriver& d) {
             d.Player->Hidden = 1;
             d.Key(Enter);
             d.Player->Hidden = 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScnDriver d;
        Waiting(d);
        c.Do(d);
        d.Frame();
        EXPECT_EQ(d.Player->Registers[1], 0);
        // The flag set in the load case must be used up by the one click it swallows.
        EXPECT_EQ(d.Player->SwallowClick, 0);
    }
}

TEST(ScnInputTest, AClickShortensACountdownToTwo) {
    ScnDriver d;
    d.UseScenario(u8"file start\ncountdown 50\nreg 1 = 1\n", false);
    d.Start("start");
    d.Frame();
    d.Click();
    d.Frame();
    // The click cuts 50 to 2 and the update of the same frame counts it down to 1.
    EXPECT_EQ(d.Player->Countdown, 1);
    d.Frames(2);
    EXPECT_EQ(d.Player->Registers[1], 1);
}

TEST(ScnInputTest, SkipStartsAndStopsWithControlAndARightClick) {
    ScnDriver d;
    Waiting(d);
    d.Key(Control);
    EXPECT_EQ(d.Player->Skip, 1);
    d.Player->KeyUp(Control, 0);
    EXPECT_EQ(d.Player->Skip, 0);
    d.Player->SetSkip(true);
    d.Click(1);
    d.Frame();
    EXPECT_EQ(d.Player->Skip, 0);
    // Read-only skip does not start on a message that was not read before.
    d.Player->SetSkipMode(true);
    d.Player->CurrentMessageRead = 0;
    d.Key(Control);
    // With read-only skip on, both the key and the direct call are refused while the message is
    // unread.
    d.Player->SetSkip(true);
    EXPECT_EQ(d.Player->Skip, 0);
    d.Player->CurrentMessageRead = 1;
    d.Player->SetSkip(true);
    EXPECT_EQ(d.Player->Skip, 1);
    // Nothing changes while no script runs.
    d.Player->Running = 0;
    d.Player->SetSkip(false);
    EXPECT_EQ(d.Player->Skip, 1);
}

TEST(ScnInputTest, SettingsAreClampedToTheirRanges) {
    ScnDriver d;
    TScnPlay& p = *d.Player;
    // -5 becomes 0 while -1 is kept, so the lower end is not a plain clamp.
    p.SetMessageSpeed(-5);
    EXPECT_EQ(p.MessageSpeed, 0);
    p.SetMessageSpeed(-1);
    EXPECT_EQ(p.MessageSpeed, -1);
    p.SetAutoMessageSpeed(250);
    EXPECT_EQ(p.AutoMessageSpeed, 100);
    p.SetAutoWait(7);
    EXPECT_EQ(p.AutoWait, 7);
    p.SetEffectLevel(5);
    EXPECT_EQ(p.EffectLevel, 2);
    p.SetEffectLevel(-1);
    EXPECT_EQ(p.EffectLevel, 0);
    p.SetSkipMode(true);
    EXPECT_EQ(p.ReadOnlySkip, 1);
}

} // namespace
