/*
 * Sends clicks and keys to a script player that is waiting and reads back its mode, its skip and
 * hidden flags and register 1. The scripts play on a Reading fixture until they wait; a click is
 * picked up by the next update, so a frame is usually run between the input and the check.
 * Register 1 is the probe for advancing: the script sets it right after the line wait, so 0 means
 * the page is still waiting.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Soanm.h"
#include "scenario/ScnButton.h"
#include "tests/scenario/ReadingFixture.h"

#include <gtest/gtest.h>

namespace {

using testsupport::Reading;

constexpr std::uint16_t KeyControl = 0x11;
constexpr std::uint16_t KeyEnter = 0x0D;

// A framed page waiting in a line wait; register 1 tells that it went on.
void AtLineWait(Reading& r) {
    // The long countdown holds the player after the register is set, so a test can look at it
    // before the script ends.
    r.Play(u8"msg 1\ntext \"あ/c\"\nreg 1 = 1\ncountdown 999\n");
    r.D.Frames(2);
    ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModeLineWait);
}

TEST(ScnReaderInputTest, OfTwoPressesBetweenUpdatesOnlyTheSecondCounts) {
    Reading r;
    AtLineWait(r);
    // The right click alone would hide the window. The left click replaces it before the update
    // looks, so the page advances instead.
    r.D.Click(1);
    r.D.Click(0);
    r.D.Frame();
    EXPECT_EQ(r.D.Player->Hidden, 0);
    EXPECT_EQ(r.D.Player->Registers[1], 1);
}

TEST(ScnReaderInputTest, ARightClickWhileSkippingOnlyStopsTheSkipping) {
    Reading r;
    r.Play(u8"msg 1\ntext \"あ\"\ncountdown 999\n");
    r.D.Frames(2);
    r.D.Player->Skip = 1;
    r.D.Click(1);
    r.D.Frame();
    EXPECT_EQ(r.D.Player->Skip, 0);
    EXPECT_EQ(r.D.Player->Hidden, 0);
    // With skipping already off, the same click now hides the window.
    r.D.Click(1);
    r.D.Frame();
    EXPECT_EQ(r.D.Player->Hidden, 1);
    // A left click only shows the window again.
    r.D.Click(0);
    r.D.Frame();
    EXPECT_EQ(r.D.Player->Hidden, 0);
    EXPECT_EQ(r.D.Player->Mode, TScnPlay::ModeCountdown);
}

TEST(ScnReaderInputTest, ARightClickInTheChoiceWaitOrAnotherWindowHidesNothing) {
    for (const char8_t* script : {u8"msg 1\ntext \"あ\"\nwaitchoice\n", u8"window 全画面\nmsg 1\ntext \"あ\"\ncountdown 99\n"}) {
        Reading r;
        r.Play(script);
        r.D.Frames(2);
        r.D.Click(1);
        r.D.Frame();
        EXPECT_EQ(r.D.Player->Hidden, 0);
    }
}

TEST(ScnReaderInputTest, CtrlOnAnUnreadMessageUnderReadOnlySkipAdvancesButDoesNotSkip) {
    Reading r;
    r.D.Player->SetSkipMode(true);
    AtLineWait(r);
    r.D.Player->KeyDown(KeyControl, 0);
    EXPECT_EQ(r.D.Player->Skip, 0);
    r.D.Frame();
    EXPECT_EQ(r.D.Player->Registers[1], 1);

    // A message read before lets Ctrl skip.
    r.D.Player->CurrentMessageRead = 1;
    r.D.Player->KeyDown(KeyControl, 0);
    EXPECT_EQ(r.D.Player->Skip, 1);
    r.D.Player->KeyUp(KeyControl, 0);
    EXPECT_EQ(r.D.Player->Skip, 0);
}

TEST(ScnReaderInputTest, KeysDoNothingWhileSuspendedButCtrlsReleaseEndsSkipping) {
    Reading r;
    AtLineWait(r);
    r.D.Player->SetSuspend(1);
    // Marked as read, so that only the suspension can keep Ctrl from skipping.
    r.D.Player->CurrentMessageRead = 1;
    r.D.Key(KeyEnter);
    r.D.Key(KeyControl);
    EXPECT_EQ(r.D.Player->Mode, TScnPlay::ModeLineWait);
    EXPECT_EQ(r.D.Player->Skip, 0);
    // Set by hand, as a suspended player takes no key press.
    r.D.Player->Skip = 1;
    r.D.Player->KeyUp(KeyControl, 0);
    EXPECT_EQ(r.D.Player->Skip, 0);
    r.D.Player->SetSuspend(0);
    r.D.Key(KeyEnter);
    r.D.Frame();
    EXPECT_EQ(r.D.Player->Registers[1], 1);
}

TEST(ScnReaderInputTest, AClickOnALinkWordTakesTheIconDownAndNeverAdvances) {
    for (bool hook : {true, false}) {
        SCOPED_TRACE(hook);
        Reading r;
        r.Play(u8"msg 1\ntext \"[11Ａ]【A/c\"\nreg 1 = 1\ncountdown 999\n");
        r.D.Frames(2);
        ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModeLineWait);
        ASSERT_EQ(r.D.Player->LinkWords.size(), 1u);
        // Without the hook nothing is logged and the icon stays up, but the click is still spent
        // on the word.
        if (!hook) r.D.Player->Hooks.Link.Clear();
        r.D.Player->HoveredLink = r.D.Player->LinkWords[0].get();
        r.D.Take();
        r.D.Click();
        r.D.Player->ProcessClick();
        EXPECT_EQ(r.D.Player->Mode, TScnPlay::ModeLineWait);
        EXPECT_EQ(r.D.Player->ClickIcon->Step == -1, hook);
        EXPECT_EQ(r.D.Take(), hook ? std::vector<std::string>{"link 【"} : std::vector<std::string>{});
        r.D.Frame();
        EXPECT_EQ(r.D.Player->Registers[1], 0);
    }
}

} // namespace
