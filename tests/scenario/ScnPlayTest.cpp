/*
 * Plays whole scenarios and single calls against the player and checks its life cycle: start,
 * waits, skipping, suspension, presenting, reset, end, stop and destruction. The driver fills the
 * hooks and logs each call, and Take hands over the log, so the expected lists also fix the order
 * of the calls. Several tests set a mode or a pointer by hand to reach a state without a script. A
 * common concern is the player's plain pointers into lists it owns, which must be cleared when the
 * entries go, and hooks that call back into the player or into an owner that no longer exists.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "graphics/Soanm.h"
#include "platform/AppEvents.h"
#include "scenario/ScnButton.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/Units.h"
#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::ScnDriver;
using Lines = std::vector<std::string>;

int Reg(const ScnDriver& d, int n) { return d.Player->Registers[static_cast<std::size_t>(n)]; }

TEST(ScnPlayTest, ASmallScenarioPlaysFromStartToEnd) {
    ScnDriver d;
    // A window to type into (no glyphs: nothing is drawn).
    d.Box.NewLayout();
    d.UseScenario(u8R"(
        file start
        title "第一話"
        msg 1
        text "はじめまして。/c"
        flag 1 on
        call @sub:greet
        if flag 1 on
          reg 2 += 1
        endif
        countdown 2
        host "イベントモード"
        msg 2
        text "またね。/c"
        end
        file sub
        label greet
        reg 1 = 10
        return
        table RegTbl
        var SYS.STAGE = 1
    )");
    d.Start("start");
    // Start has already reported through the hooks. Taking the log here keeps these lines out of
    // the list compared at the end.
    EXPECT_EQ(d.Take(), (Lines{"toggled 0", "shown 0"}));
    // The first text waits for the reader.
    ASSERT_TRUE(d.RunUntil([&] { return d.Player->Mode == TScnPlay::ModeLineWait; }, 40, "the first wait"));
    // Ten frames without input prove that the wait has no time limit of its own in this mode.
    // Register 1 stays 0 because the call that sets it comes after the text.
    d.Frames(10);
    EXPECT_EQ(Reg(d, 1), 0);
    d.Click();
    // The countdown, then the second text.
    ASSERT_TRUE(d.RunUntil([&] { return d.Player->Mode == TScnPlay::ModeCountdown; }, 2, "the countdown"));
    ASSERT_TRUE(d.RunUntil([&] { return d.Player->Mode == TScnPlay::ModeLineWait; }, 40, "the second wait"));
    // The table in the file sub ties SYS.STAGE to register 1, so the name reads the 10 written by
    // the subroutine and not a value of its own.
    EXPECT_EQ(*d.Player->FindVariable("SYS.STAGE"), 10);
    d.Key(platform::vk::Return);
    ASSERT_TRUE(d.RunToEnd(5));
    // The frameless page begins: the script file, the window shown, the main-window check.
    EXPECT_EQ(d.Take(), (Lines{"file start", "shown 1", "mainwindow", "wait", "flag 1", "file sub", "label greet",
                               "register 1", "register 2",
                               "host イベントモード", "wait", "end 0"}));
    // The call returned into the first file, where flag 1 was on and let the addition run.
    EXPECT_EQ(Reg(d, 2), 1);
    EXPECT_EQ(d.Player->Title, "第一話");
    // Messages 1 and 2 are bits 1 and 2 of the first byte: 2 + 4 = 6.
    EXPECT_EQ(d.Player->ReadBitmap[0], 0x06);
    EXPECT_TRUE(d.Player->IsScenarioSeen("sub"));
    d.Frames(3);
    // Once ended, the player is suspended, so further frames neither run a record nor report the
    // end again.
    EXPECT_TRUE(d.Take().empty());
    EXPECT_EQ(d.Player->Suspended, 1);
}

TEST(ScnPlayTest, SkippingCarriesTheScriptOverItsWaits) {
    ScnDriver d;
    d.UseScenario(u8"file start\nmsg 1\ntext \"a\"\nmsg 2\ntext \"b\"\nreg 1 = 1\nend\n", false);
    d.Start("start");
    // No click or key follows; skipping alone has to pass both texts within 20 frames.
    d.Player->Skip = 1;
    ASSERT_TRUE(d.RunToEnd(20));
    EXPECT_EQ(Reg(d, 1), 1);
}

TEST(ScnPlayTest, AnIdlePlayerRunsNoScriptButPresentsARaisedRequest) {
    struct Case {
        const char* Name;
        void (*Set)(TScnPlay&);
    } cases[] = {
        {"suspended", [](TScnPlay& p) { p.Suspended = 1; }},
        {"not running", [](TScnPlay& p) { p.Running = 0; }},
        {"hidden", [](TScnPlay& p) { p.Hidden = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScnDriver d;
        d.UseScenario(u8"file start\nreg 1 = 1\nend\n", false);
        d.Start("start");
        // The new game's cleared screen is presented at the first update.
        d.Player->RedrawRequest = 0;
        // Applied after Start, since starting sets these fields itself.
        c.Set(*d.Player);
        d.Frame();
        EXPECT_EQ(d.Repaints, 0);
        d.Player->RedrawRequest = 1;
        d.Frame();
        EXPECT_EQ(d.Repaints, 1);
        EXPECT_EQ(d.Player->RedrawRequest, 0);
        // Presenting and running the script are separate: the request was served, yet the register
        // record did not run.
        EXPECT_EQ(Reg(d, 1), 0);
    }
}

TEST(ScnPlayTest, PresentCallsItsHooksInOrder) {
    ScnDriver d;
    TScnHooks& h = d.Player->Hooks;
    // The first argument is handed back to the function as its context, which is how a lambda
    // without captures reaches the driver.
    h.PreRepaint = decltype(h.PreRepaint)::Function(&d, [](void* c, TScnPlay*) {
        static_cast<ScnDriver*>(c)->Log.push_back("prerepaint");
    });
    h.Repaint = decltype(h.Repaint)::Function(&d, [](void* c, TScnPlay*) {
        static_cast<ScnDriver*>(c)->Log.push_back("repaint");
    });
    d.Player->AfterTransitionRequest = 1;
    d.Player->RedrawRequest = 1;
    d.Player->Present();
    // The second call finds no request set and still runs both repaint hooks, so Present does not
    // test the flag. The hook after a transition ran once, before the others, because its request
    // is used up.
    d.Player->Present();
    EXPECT_EQ(d.Take(), (Lines{"aftertransition", "prerepaint", "repaint", "prerepaint", "repaint"}));
    EXPECT_EQ(d.Player->RedrawRequest, 0);
}

TEST(ScnPlayTest, ResumingDropsAPendingClickAndOnlyThen) {
    ScnDriver d;
    d.Player->MouseDown(0, 0, 3, 4);
    // Only the change from suspended to running drops the click. Without that condition, a
    // needless call would swallow the reader's input.
    d.Player->SetSuspend(0);  // not suspended: nothing
    EXPECT_EQ(d.Player->ClickPending, 1);
    d.Player->SetSuspend(1);
    d.Player->SetSuspend(0);
    EXPECT_EQ(d.Player->ClickPending, 0);
}

TEST(ScnPlayTest, ASecondCompositorIsRefused) {
    ScnDriver d;
    TDIBBox other;
    other.Create(8, 8);
    TDIBUnit* bg = d.Player->Bg;
    // The driver has already attached its own compositor, so this one must change neither the
    // surfaces nor the width, which would otherwise become 8.
    d.Player->SetDIBBox(&other);
    EXPECT_EQ(d.Player->DibBox, &d.Box);
    EXPECT_EQ(d.Player->Bg, bg);
    EXPECT_EQ(d.Player->ScreenWidth, 64);
}

TEST(ScnPlayTest, ResetForNewGameClearsTheGameButNotTheVariables) {
    ScnDriver d;
    d.UseScenario(u8"file start\ncall sub\nend\nlabel sub\nreg 1 = 4\ncountdown 5\n", false);
    d.Start("start");
    // The script is now held by the countdown inside the subroutine, so the call stack has an
    // entry for the reset to clear.
    d.Frame();
    d.Player->Hooks.ButtonClick = decltype(d.Player->Hooks.ButtonClick)::Function(
        nullptr, [](void*, tagSBUTTON*) { return 1; });
    d.Player->State.MenuValue = 7;
    d.Player->Skip = d.Player->AutoMode = d.Player->Hidden = 1;
    d.Take();
    d.Player->ResetForNewGame();
    EXPECT_EQ(d.Take(), (Lines{"toggled 0", "shown 0"}));
    const tagSCNSTATE zero{};
    // Compared as raw bytes, so a field added to the record later is covered without a change
    // here.
    EXPECT_EQ(std::memcmp(&d.Player->State, &zero, sizeof zero), 0);
    EXPECT_EQ(d.Player->CurrentWindow, nullptr);
    EXPECT_TRUE(d.Player->CallStack.empty());
    // The button hook belongs to the game being left and is dropped, while the host hook has to
    // survive, as the next game still needs it.
    EXPECT_FALSE(d.Player->Hooks.ButtonClick);
    EXPECT_TRUE(d.Player->Hooks.HostCommand);
    EXPECT_EQ(d.Player->Suspended, 1);
    EXPECT_EQ(d.Player->Skip + d.Player->AutoMode + d.Player->Hidden, 0);
    EXPECT_TRUE(d.Player->Title.empty());
    EXPECT_EQ(Reg(d, 1), 4);
}

TEST(ScnPlayTest, AnEndHandlerThatStopsThePlayerIsSafe) {
    // "nop" stands for a script that simply runs out of records; it must end in the same way as
    // the two explicit records.
    for (const char* ending : {"stop", "end", "nop"}) {
        SCOPED_TRACE(ending);
        ScnDriver d;
        int stops = 0;
        // The handler runs while the player is still inside its own update, so Stop is entered
        // again from within. It must not report a second end, and the code after the hook must
        // cope with the cleared state.
        d.OnEnd = [&] {
            ++stops;
            d.Player->Stop();
        };
        const std::string source = std::string("file start\n") + ending + "\n";
        d.UseScenario(source, false);
        d.Start("start");
        d.Take();
        d.RunToEnd();
        d.Frames(2);
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(std::count(d.Log.begin(), d.Log.end(), "end 0"), 1);
        EXPECT_EQ(d.Player->Running, 0);
        EXPECT_EQ(d.Player->Mode, TScnPlay::ModeEnded);
    }
}

TEST(ScnPlayTest, StopForgetsTheAwaitedAnimation) {
    ScnDriver d;
    d.Player->Anims.push_back(std::make_unique<SOANM>());
    d.Player->AwaitedAnim = d.Player->Anims.back().get();
    d.Player->Stop();
    // The pointer refers to an entry of Anims, which Stop deletes, so both have to be cleared.
    EXPECT_EQ(d.Player->AwaitedAnim, nullptr);
    EXPECT_TRUE(d.Player->Anims.empty());
}

TEST(ScnPlayTest, TheEndOfAnAwaitedAnimationKeepsTheScreenInBg) {
    ScnDriver d;
    d.UseScenario(u8"file start\ncountdown 1\nreg 1 = 1\nend\n", false);
    d.Start("start");
    d.Frame();
    d.Player->Anims.push_back(std::make_unique<SOANM>());  // ends at its first step
    d.Player->AwaitedAnim = d.Player->Anims.back().get();
    // The mode is set by hand in place of the countdown, so the next record to run after the wait
    // is the one for register 1.
    d.Player->Mode = TScnPlay::ModeAnimWait;
    // Each pixel depends on its place, so a match at (5, 7) in Bg shows that the screen was really
    // copied there.
    fixtures::FillUnit(*d.Box.BackBuffer, [](int x, int y) { return fixtures::PatternPixel(x, y); });
    d.Frame();
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeAnimWait);
    // The end is noticed one frame late: this update only sets the step to -1. The next one keeps
    // the screen and leaves the wait, and the third runs the script.
    EXPECT_EQ(d.Player->AwaitedAnim->Step, -1);
    d.Frame();
    EXPECT_EQ(d.Player->AwaitedAnim, nullptr);
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);
    fixtures::Pixel expected = fixtures::PatternPixel(5, 7);
    expected.A = 0;  // 24 bits
    EXPECT_EQ(fixtures::GetPixel(*d.Player->Bg, 5, 7), expected);
    d.Frame();
    EXPECT_EQ(Reg(d, 1), 1);
}

TEST(ScnPlayTest, AVoiceWaitLastsWhileTheVoicePlays) {
    ScnDriver d;
    d.PlayVoice();
    d.UseScenario(u8"file start\nwaitvoice\nreg 1 = 1\nend\n", false);
    d.Start("start");
    d.Frames(5);
    // Five frames pass and the wait is still on, so it hangs on the voice alone and not on a
    // count.
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeVoiceWait);
    d.Sound.VL_StopVoice();
    d.Frames(2);
    EXPECT_EQ(Reg(d, 1), 1);
}

TEST(ScnPlayTest, TheScriptMenusHooksSoundAndReport) {
    ScnDriver d;
    d.Player->MenuSound(nullptr, 0);
    d.Player->MenuSound(nullptr, 1);
    // This event has no sound, so the log below holds only two calls.
    d.Player->MenuSound(nullptr, 3);
    EXPECT_EQ(d.TakeSound(), (Lines{"VL_PlayStaticWav(\"click\", 50)", "VL_PlayStaticWav(\"focus\", 50)"}));
    d.Player->MenuFocus(nullptr, 0);
    d.Player->MenuUnFocus(nullptr, 0);
    d.Player->MenuClose(nullptr, 0);
    // The three menu events reach the host as commands by name, through the same hook that serves
    // the host records of a script.
    EXPECT_EQ(d.Take(), (Lines{"host MenuFocus", "host MenuUnFocus", "host MenuClose"}));
}

TEST(ScnPlayTest, LoadMenuOfAMissingEntryGivesNoneAfterTheMessage) {
    ScnDriver d;
    fixtures::ArcgWriter data;
    data.Add("Data", "other.mbf", std::string("x"));
    const std::string path = d.Dir / "Pelmira.arc";
    ASSERT_TRUE(data.WriteTo(path));
    d.Player->DataArc = std::make_unique<TArcLoad>(d.Messages);
    ASSERT_TRUE(d.Player->DataArc->Open(path));
    // The archive is open but lacks the entry. The caller gets null, and the user has already been
    // told by exactly one message.
    EXPECT_EQ(d.Player->LoadMenu("Data\\menu.mbf"), nullptr);
    ASSERT_EQ(d.Messages.Boxes.size(), 1u);
    EXPECT_EQ(d.Messages.Boxes[0].Text, "ファイルが見つかりません:Data\\menu.mbf");
}

// The owner that fills the hooks may be gone before the player: the player
// must not call it while it takes itself apart.
struct Owner {
    // Points at a vector of the test, which outlives the owner, so calls can still be counted
    // after the owner is gone.
    std::vector<std::string>* Calls;
    std::int32_t Host(std::string_view text) {
        Calls->push_back(std::string(text));
        return 1;
    }
};

TEST(ScnPlayTest, TheDestructorCallsNoHookOfAnOwnerThatIsGone) {
    std::vector<std::string> calls;
    auto d = std::make_unique<ScnDriver>();
    auto owner = std::make_unique<Owner>(Owner{&calls});
    TScnPlay& p = *d->Player;
    p.Hooks.HostCommand = decltype(p.Hooks.HostCommand)::Bind<&Owner::Host>(owner.get());
    const auto attach = [&] {
        p.ScriptMenu1 = std::make_unique<TMenuMan>(&d->Box);
        // Deleting the menu runs MenuClose of the player, which in turn calls the host hook. This
        // is the chain that could reach a dead owner.
        p.ScriptMenu1->OnDestroy = TMenuMan::MenuHook::Bind<&TScnPlay::MenuClose>(&p);
    };
    attach();
    p.Stop();  // the owner is still there: it hears of the menu's end
    EXPECT_EQ(calls, (Lines{"MenuClose"}));
    // Stop deleted the first menu, so a new one is needed for the destructor to take apart.
    attach();
    owner.reset();
    d->Player.reset();  // under the address sanitizer a call would be caught
    // Still the one call from Stop: while being destroyed, the player has to cut the chain before
    // its menu goes.
    EXPECT_EQ(calls.size(), 1u);
    // The compositor outlives the player and may not keep a pointer to a surface that went with
    // it.
    EXPECT_EQ(d->Box.Background, nullptr);
}

} // namespace

namespace {

TEST(ScnPlayTest, StopForgetsEveryButtonAndLinkItDeletes) {
    ScnDriver d;
    TScnPlay& p = *d.Player;
    p.Buttons.push_back(std::make_unique<tagSBUTTON>());
    // Three pointers share one button, so Stop has to clear each of them and not just the focus.
    p.Focused = p.Hovered = p.SelectAnimButton = p.Buttons.back().get();
    p.LinkWords.push_back(std::make_unique<LINKWORDS>());
    p.HoveredLink = p.LinkWords.back().get();
    p.Stop();
    EXPECT_TRUE(p.Buttons.empty());
    EXPECT_EQ(p.Focused, nullptr);
    EXPECT_EQ(p.Hovered, nullptr);
    EXPECT_EQ(p.SelectAnimButton, nullptr);
    EXPECT_EQ(p.HoveredLink, nullptr);
    EXPECT_FALSE(p.LinkHovered());
}

} // namespace

namespace {

TEST(ScnPlayTest, OnlyADrawingUpdateStepsTheAnimations) {
    ScnDriver d;
    d.UseScenario(u8"file start\ncountdown 0\n", false);
    d.Start("start");
    d.Player->Anims.push_back(std::make_unique<SOANM>());
    // Updates with 0 run the script without drawing. If they stepped animations too, these would
    // race ahead during a skip.
    d.Player->Update(0);  // the extra updates of a skipping frame
    EXPECT_EQ(d.Player->Anims.back()->Step, 0);
    d.Player->Update(1);
    // An empty animation ends at its first step, so -1 shows that exactly this update moved it.
    EXPECT_EQ(d.Player->Anims.back()->Step, -1);
}

TEST(ScnPlayTest, AutoModeWaitsForAVoiceBeforeItCountsDown) {
    ScnDriver d;
    d.UseScenario(u8"file start\ncountdown 0\nreg 1 = 1\n", false);
    d.Start("start");
    d.Player->AutoMode = 1;
    d.PlayVoice();
    d.Frames(10);
    // Ten frames would be more than enough for the automatic countdown, which must not start while
    // the voice plays.
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeWaitReader);
    d.Sound.VL_StopVoice();
    d.Frame();
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeCountdown);
    // The wait turns into a countdown of 4 in the first frame after the voice stops. Six more
    // frames cover it and the record behind it.
    EXPECT_EQ(d.Player->Countdown, 4);
    d.Frames(6);
    EXPECT_EQ(d.Player->Registers[1], 1);
}

} // namespace
