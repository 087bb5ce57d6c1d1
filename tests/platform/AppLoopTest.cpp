/*
 * Runs the headless loop against a recording owner and checks the order of events, idle calls and
 * ends. A test posts events, each with the count of idle calls after which it falls due, sets the
 * owner's callbacks, and then calls Run, whose LoopEnd tells why the run stopped. The owner's idle
 * answer steers the loop: true lets it block until something comes, false asks for another call at
 * once. Time moves only on the manual clock, so repeats and sleeps can be checked to the
 * millisecond.
 */
#include "platform/HeadlessAppLoop.h"

#include "tests/platform/RecordingOwner.h"

#include <gtest/gtest.h>

namespace {

using platform::AppEvent;
using platform::HeadlessAppLoop;
using platform::LoopEnd;
using Log = std::vector<std::string>;

// Clock stands before Loop because members are built in that order and Loop is built from it. It
// starts at 1000, so the time checks below add or subtract 1000.
struct HeadlessLoop : ::testing::Test {
    platform::ManualClock Clock{1000};
    HeadlessAppLoop Loop{Clock};
    fixtures::RecordingOwner Owner;
};

TEST_F(HeadlessLoop, ABusyOwnerIsCalledAgainOnlyAfterTheNextEvent) {
    // Three events, each due after many idle calls: a busy owner must not
    // be called while it waits, so each event comes after one idle call.
    Loop.Post(AppEvent::KeyDown(65), 50);
    Loop.Post(AppEvent::KeyDown(66), 100);
    Loop.Post(AppEvent::Close(), 150);
    Owner.OnClose = [&] { Loop.Quit(); };
    // True means there is nothing to do until an event comes. Each block then brings the next
    // event forward: the key posted for 50 arrives after the first call, the close after the
    // third.
    Owner.OnIdle = [] { return true; };
    EXPECT_EQ(Loop.Run(Owner), LoopEnd::Quit);
    EXPECT_EQ(Owner.Log, (Log{"down 65 0", "down 66 0", "close"}));
    EXPECT_EQ(Owner.Idles, 3);
    EXPECT_EQ(Loop.Blocks(), 3u);
}

TEST_F(HeadlessLoop, AnOwnerThatIsNotDoneIsCalledAgainAtOnce) {
    Loop.Post(AppEvent::KeyDown(65), 5);
    Owner.OnIdle = [&] {
        // The owner counts a call before running this callback, so the eighth call sees 8 and is
        // the last one.
        if (Owner.Idles == 8) Loop.Quit();
        return false;
    };
    EXPECT_EQ(Loop.Run(Owner), LoopEnd::Quit);
    EXPECT_EQ(Owner.Idles, 8);
    EXPECT_EQ(Loop.Blocks(), 0u);
    // The event came between the fifth and the sixth call.
    EXPECT_EQ(Owner.Log, (Log{"down 65 0"}));
}

TEST_F(HeadlessLoop, EveryWaitingEventIsHandledBeforeTheNextIdleCall) {
    Loop.Post(AppEvent::KeyDown(65), 1);
    Loop.Post(AppEvent::KeyUp(65), 1);
    Loop.Post(AppEvent::MouseMove(3, 4), 1);
    // Starts at -1 so that a second idle call that never came cannot pass for a count.
    int seenAtSecondIdle = -1;
    Owner.OnIdle = [&] {
        if (Owner.Idles == 2) {
            seenAtSecondIdle = static_cast<int>(Owner.Log.size());
            Loop.Quit();
        }
        return false;
    };
    Loop.Run(Owner);
    EXPECT_EQ(seenAtSecondIdle, 3);
}

TEST_F(HeadlessLoop, AnEndAskedInsideAHandlerComesAfterThatHandler) {
    Loop.Post(AppEvent::KeyDown(27));
    Loop.Post(AppEvent::KeyDown(13));
    bool handlerFinished = false;
    Owner.OnKeyDown = [&](int key) {
        if (key != 27) return;
        // Quit only sets a request and returns; the rest of the handler still runs, and Run looks
        // at the request before it takes the waiting key 13.
        Loop.Quit();
        EXPECT_TRUE(Loop.QuitRequested());
        handlerFinished = true;
    };
    EXPECT_EQ(Loop.Run(Owner), LoopEnd::Quit);
    EXPECT_TRUE(handlerFinished);
    // Neither the next event nor an idle call followed.
    EXPECT_EQ(Owner.Log, (Log{"down 27 0"}));
    EXPECT_EQ(Owner.Idles, 0);
}

TEST_F(HeadlessLoop, AnEndAskedBeforeTheRunEndsItAtOnceAndIsThenForgotten) {
    // A start-up that stopped with a message asks to end before any frame.
    Loop.Post(AppEvent::KeyDown(65));
    Loop.Quit();
    EXPECT_EQ(Loop.Run(Owner), LoopEnd::Quit);
    EXPECT_EQ(Owner.Idles, 0);
    EXPECT_TRUE(Owner.Log.empty());
    // The first Run used up the request but left the queue alone, so the second Run still delivers
    // key 65 and then starves.
    EXPECT_FALSE(Loop.QuitRequested());
    EXPECT_EQ(Loop.Run(Owner), LoopEnd::Starved);
    EXPECT_EQ(Owner.Log, (Log{"down 65 0"}));
}

TEST_F(HeadlessLoop, SleepsAdvanceTheTestClockAndTheBoundEndsARunawayTest) {
    Loop.MaxIdleCalls = 40;
    Owner.OnIdle = [&] {
        Clock.Sleep(33);
        return false;
    };
    EXPECT_EQ(Loop.Run(Owner), LoopEnd::IdleBound);
    EXPECT_EQ(Owner.Idles, 40);
    // 40 calls of 33 ms make 1320 ms, so the clock ends at 2320.
    EXPECT_EQ(Clock.Milliseconds(), 1000u + 40 * 33);
}

TEST_F(HeadlessLoop, ABusyOwnerWithNothingLeftToComeIsStarvedNotHung) {
    Loop.Post(AppEvent::Expose(), 3);
    EXPECT_EQ(Loop.Run(Owner), LoopEnd::Starved);
    EXPECT_EQ(Owner.Log, (Log{"expose"}));
    // With no OnIdle set the owner counts as busy. The first call blocks and brings the expose
    // forward, the second finds nothing left to wait for, and the run ends as starved.
    EXPECT_EQ(Owner.Idles, 2);
}

TEST_F(HeadlessLoop, AHeldControlRepeatsAtTheGivenRateUntilReleased) {
    Loop.Repeat().SetRate(500, 50);
    // Held for one second from idle call 0; the owner spends 10 ms a frame.
    Loop.Post(AppEvent::KeyDown(17, platform::shift::Ctrl), 0);
    // 100 calls of 10 ms put the release at 1000 ms, just when another repeat would be due. The
    // release is handled first, so the last repeat is the one at 950.
    Loop.Post(AppEvent::KeyUp(17), 100);
    // Leaves 50 more calls, 500 ms, after the release, in which a repeat that went on would show
    // up in the list.
    Loop.MaxIdleCalls = 150;
    std::vector<std::uint32_t> repeatTimes;
    Owner.OnKeyDown = [&](int) { repeatTimes.push_back(Clock.Milliseconds() - 1000); };
    Owner.OnIdle = [&] {
        Clock.Sleep(10);
        return false;
    };
    EXPECT_EQ(Loop.Run(Owner), LoopEnd::IdleBound);
    // The press at 0, then 500, 550, ... 950 ms: eleven repeats.
    std::vector<std::uint32_t> expected{0};
    for (std::uint32_t t = 500; t < 1000; t += 50) expected.push_back(t);
    EXPECT_EQ(repeatTimes, expected);
    ASSERT_GE(Owner.Log.size(), 2u);
    EXPECT_EQ(Owner.Log[1], "down 17 4 repeat");
    EXPECT_EQ(Owner.Log.back(), "up 17 0");
}

TEST_F(HeadlessLoop, AHeldControlWakesABusyOwnerForItsRepeats) {
    Loop.Repeat().SetRate(300, 100);
    Loop.Post(AppEvent::KeyDown(17, platform::shift::Ctrl));
    Owner.OnKeyDown = [&](int) {
        // The entry is logged before this callback runs, so size 4 means the press and three
        // repeats, at 300, 400 and 500 ms. No release is posted; only the repeats wake the loop,
        // and blocking moves the clock to each one.
        if (Owner.Log.size() == 4) Loop.Quit();
    };
    EXPECT_EQ(Loop.Run(Owner), LoopEnd::Quit);
    EXPECT_EQ(Owner.Log, (Log{"down 17 4", "down 17 4 repeat", "down 17 4 repeat", "down 17 4 repeat"}));
    EXPECT_EQ(Clock.Milliseconds(), 1000u + 500);
}

TEST_F(HeadlessLoop, AFullScreenSwitchSettlesAfterTheEventsItCaused) {
    platform::HeadlessMainWindow window;
    ASSERT_TRUE(window.Open("x", 800, 600));
    Loop.Window = &window;
    bool settledInIdle = true;
    Owner.OnIdle = [&] {
        if (Owner.Idles == 1) {
            window.SetFullScreen(true);
            // The switch's own focus change arrives at once; a key later.
            Loop.Post(AppEvent::FocusLost(), 1);
            // The number counts idle calls in total, not from this Post: 3 puts the key after the
            // third call, ahead of the quit in the fourth.
            Loop.Post(AppEvent::KeyDown(65), 3);
            settledInIdle = window.SwitchSettled();
        }
        if (Owner.Idles == 4) Loop.Quit();
        return false;
    };
    EXPECT_EQ(Loop.Run(Owner), LoopEnd::Quit);
    EXPECT_FALSE(settledInIdle);
    EXPECT_TRUE(window.SwitchSettled());
    EXPECT_EQ(Owner.Log, (Log{"blur", "settled", "down 65 0"}));
}

TEST(ControlRepeat, KeepsItsRateAcrossTheClocksWrapAndSendsNoBurstAfterAStall) {
    platform::ControlRepeat r(100, 10);
    // 16 ms before the 32-bit clock wraps to 0: start + 100 comes out as 84, so due times must be
    // compared by difference, not by size.
    const std::uint32_t start = 0xFFFFFFF0u;
    r.Pressed(start);
    EXPECT_FALSE(r.TakeDue(start + 99));
    EXPECT_EQ(r.Wait(start + 99), 1);
    EXPECT_TRUE(r.TakeDue(start + 100)); // past the wrap
    EXPECT_FALSE(r.TakeDue(start + 105));
    EXPECT_TRUE(r.TakeDue(start + 110));
    // A frame of a whole second: one repeat, then the rate again.
    EXPECT_TRUE(r.TakeDue(start + 1110));
    // A hundred due times, 120 to 1110, had passed by the late call, yet it gave a single repeat
    // and the next one is due only at 1120.
    EXPECT_FALSE(r.TakeDue(start + 1115));
    EXPECT_TRUE(r.TakeDue(start + 1120));
    r.Released();
    EXPECT_FALSE(r.TakeDue(start + 5000));
    EXPECT_EQ(r.Wait(start + 5000), -1);
}

TEST_F(HeadlessLoop, InputForAModalWindowIsDroppedAndItsFocusChangesAreMarked) {
    Loop.Post(AppEvent::KeyDown(13));
    Owner.OnKeyDown = [&](int key) {
        if (key != 13) return;
        {
            // What arrives while the box is up: the focus going to it and
            // coming back, and what the reader clicked and typed into it.
            platform::ModalScope box(&Loop);
            Loop.Post(AppEvent::FocusLost());
            Loop.Post(AppEvent::MouseDown(platform::MouseButton::Left, 5, 5));
            Loop.Post(AppEvent::KeyDown(66));
            Loop.Post(AppEvent::FocusGained());
        }
        Loop.Post(AppEvent::KeyDown(65), 1);
        Loop.Post(AppEvent::FocusLost(), 2);
        Loop.Post(AppEvent::Close(), 3);
    };
    Owner.OnIdle = [] { return false; };
    Owner.OnClose = [&] { Loop.Quit(); };
    EXPECT_EQ(Loop.Run(Owner), LoopEnd::Quit);
    EXPECT_EQ(Owner.Log, (Log{"down 13 0", "blur modal", "focus modal", "down 65 0", "blur", "close"}));
}

} // namespace
