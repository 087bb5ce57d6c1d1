#include "tests/shell/ShellDriver.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "platform/ScriptedDialogs.h"
#include "scenario/ScnPlay.h"
#include "shell/BonusVoiceForm.h"
#include "tests/fixtures/Units.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ShellDriver;

// A frame whose work takes a given time: the player's present advances the
// test clock, in a state whose own step does nothing.
struct TimedFrames {
    explicit TimedFrames(ShellDriver& driver) : D(driver) {
        TScnPlay& p = *D.Form->ScnPlay;
        p.Hooks.Repaint = decltype(p.Hooks.Repaint)::Function(this, [](void* c, TScnPlay*) {
            auto* t = static_cast<TimedFrames*>(c);
            ++t->Presents;
            t->D.Clock.Advance(t->WorkMs);
            if (t->Skip) t->D.Form->ScnPlay->SkippingThisFrame = 1;
        });
        D.Form->GameState = gsEvent;
    }
    // One frame; the milliseconds slept in it.
    std::uint64_t Frame() {
        D.Form->ScnPlay->RedrawRequest = 1;
        const std::uint64_t before = D.Clock.TotalSlept();
        D.Frames(1);
        return D.Clock.TotalSlept() - before;
    }
    ShellDriver& D;
    std::uint32_t WorkMs = 0;
    bool Skip = false;
    int Presents = 0;
};

TEST(ShellFrame, PacingSleepsTheRestOfTheFrameOnly) {
    struct Case {
        std::uint32_t Work;
        std::uint64_t Slept;
    };
    // 2 ms or more early: exactly the difference; 1 ms early, on time or
    // late: nothing.
    for (const Case c : {Case{0, 33}, Case{20, 13}, Case{31, 2}, Case{32, 0}, Case{33, 0}, Case{34, 0}, Case{90, 0}}) {
        SCOPED_TRACE(c.Work);
        ShellDriver d;
        ASSERT_TRUE(d.Start());
        TimedFrames t(d);
        t.WorkMs = c.Work;
        const std::uint32_t start = d.Clock.Milliseconds();
        EXPECT_EQ(t.Frame(), c.Slept);
        EXPECT_EQ(t.Presents, 1);
        EXPECT_EQ(d.Clock.Milliseconds() - start, c.Work + c.Slept);
    }
}

TEST(ShellFrame, SkippingSpendsTheRestOfTheFrameOnSilentUpdates) {
    for (const std::uint32_t work : {0u, 10u, 32u, 40u}) {
        SCOPED_TRACE(work);
        ShellDriver d;
        ASSERT_TRUE(d.Start());
        TimedFrames t(d);
        t.WorkMs = work;
        t.Skip = true;
        // 1 ms sleeps while the clock is 2 ms or more before the deadline.
        const std::uint64_t expected = work >= 32 ? 0 : 32 - work;
        EXPECT_EQ(t.Frame(), expected);
        // The updates in between draw nothing.
        EXPECT_EQ(t.Presents, 1);
    }
}

TEST(ShellFrame, FramesAcrossTheClockWrapNeitherStallNorOversleep) {
    for (const std::uint32_t work : {0u, 5u, 31u, 40u}) {
        SCOPED_TRACE(work);
        ShellDriver::Options options;
        options.ClockStart = 0xFFFFFF00u;
        ShellDriver d(options);
        ASSERT_TRUE(d.Start());
        TimedFrames t(d);
        t.WorkMs = work;
        for (int i = 0; i < 20; ++i) {
            const std::uint64_t slept = t.Frame();
            EXPECT_LE(slept, 33u);
            EXPECT_EQ(slept, work + 2 <= 33 ? 33 - work : 0u) << "frame " << i << " at " << d.Clock.Milliseconds();
        }
        EXPECT_EQ(t.Presents, 20);
    }
}

TEST(ShellFrame, EachFrameDrawsOneValueOfTheGenerator) {
    ShellDriver::Options options;
    options.Seed = 12345;
    ShellDriver d(options);
    ASSERT_TRUE(d.Start());
    d.Form->GameState = gsEvent;
    platform::Random expected(d.Random.GetState());
    d.Frames(25);
    for (int i = 0; i < 25; ++i) expected.Rand15();
    EXPECT_EQ(d.Random.GetState(), expected.GetState());
}

TEST(ShellFrame, NoPlayerUpdateInTheStartUpFrame) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    TimedFrames t(d);
    d.Form->GameState = gsStartUp;
    t.Frame();
    EXPECT_EQ(t.Presents, 0);
    EXPECT_FALSE(d.Form->InFrame);
}

TEST(ShellFrame, NoFrameWhileBusy) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    TimedFrames t(d);
    d.Form->Busy = true;
    const std::uint32_t state = d.Random.GetState();
    d.Form->ScnPlay->RedrawRequest = 1;
    bool done = false;
    d.Form->AppIdle(done);
    EXPECT_TRUE(done);
    EXPECT_EQ(t.Presents, 0);
    EXPECT_EQ(d.Random.GetState(), state);
    EXPECT_EQ(d.Clock.TotalSlept(), 0u);
}

TEST(ShellFrame, NoFrameRunsWhileTheBonusVoiceDialogIsUp) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    TimedFrames t(d);
    platform::ScriptedDialogService dialogs;
    TBonusVoiceForm voice(dialogs, d.Sound, d.Messages);
    d.Form->Services.BonusVoice = &voice;
    struct Inside {
        ShellDriver* D;
        std::uint32_t Before = 0, After = 0;
        bool Done = false;
        int Calls = 0;
    } inside{&d};
    dialogs.AfterStep = platform::Hook<void()>::Function(&inside, [](void* c) {
        auto* in = static_cast<Inside*>(c);
        // The first step leaves the dialog up; the last one closes it.
        if (in->Calls++ > 0) return;
        in->Before = in->D->Random.GetState();
        in->D->Form->ScnPlay->RedrawRequest = 1;
        bool done = false;
        in->D->Form->AppIdle(done);
        in->Done = done;
        in->After = in->D->Random.GetState();
    });
    dialogs.Steps = {platform::ScriptedDialogService::Step::Tick(),
                     platform::ScriptedDialogService::Step::CloseWindow()};
    voice.Execute(d.Form->DataArchive, "V\\0001");
    ASSERT_GE(inside.Calls, 1);
    EXPECT_TRUE(inside.Done);
    EXPECT_EQ(inside.After, inside.Before);
    EXPECT_EQ(t.Presents, 0);
    // Once it is closed the frames run again.
    t.Frame();
    EXPECT_EQ(t.Presents, 1);
}

TEST(ShellFrame, NoPlayerUpdateWhileAMoviePlays) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    TimedFrames t(d);
    d.Movie.PollsOf["karesu_op.mpg"] = 1000;
    d.Form->PlayMovie("karesu_op.mpg");
    if (!d.Form->IsMoviePlaying()) GTEST_SKIP() << "the movie calls do not play yet";
    d.Form->GameState = gsEvent;
    for (int i = 0; i < 3; ++i) t.Frame();
    EXPECT_EQ(t.Presents, 0);
}

TEST(ShellFrame, AnExposureShowsTheWholeBackBuffer) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    d.Window.Presents.clear();
    d.Post(platform::AppEvent::Expose());
    d.Frames(1);
    ASSERT_FALSE(d.Window.Presents.empty());
    EXPECT_EQ(d.Window.Presents.front(), (platform::HeadlessMainWindow::Drawn{0, 0, 800, 600}));
}

TEST(ShellFrame, TheScreenCopiesGoToStoreOrFadeAndBack) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    TMainForm& f = *d.Form;
    TDIBBox& box = *f.DibBox;
    box.Fill(nullptr, 10, 20, 30);
    f.SaveScreen(false);
    box.Fill(nullptr, 40, 50, 60);
    f.SaveScreen(true);
    box.Fill(nullptr, 0, 0, 0);
    f.RestoreScreen(false);
    EXPECT_EQ(fixtures::GetPixel(*box.BackBuffer, 5, 5), (fixtures::Pixel{30, 20, 10, 0}));
    f.RestoreScreen(true);
    EXPECT_EQ(fixtures::GetPixel(*box.BackBuffer, 5, 5), (fixtures::Pixel{60, 50, 40, 0}));
    f.RequestRedraw();
    EXPECT_EQ(f.ScnPlay->RedrawRequest, 1);
    f.SetBusyCursor();
    f.RestoreCursor();
    EXPECT_EQ(d.Window.Cursors, (std::vector<platform::PointerShape>{platform::PointerShape::Busy,
                                                                      platform::PointerShape::Arrow}));
}

} // namespace
