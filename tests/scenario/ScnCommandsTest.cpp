/*
 * Runs script commands one small script at a time and reads the outcome from registers, the
 * player's mode and the lines its hooks write to the driver's log. Begin wraps the given lines
 * into the file "start", adds two more files for the tests of what has been played, and empties
 * the log without running an update. Tests can therefore still change hooks and fields before the
 * first Frame or RunToEnd.
 */
#include "scenario/ScnPlay.h"

#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ScnDriver;
using Lines = std::vector<std::string>;

int Reg(const ScnDriver& d, int n) { return d.Player->Registers[static_cast<std::size_t>(n)]; }

void Begin(ScnDriver& d, const std::string& lines) {
    d.UseScenario("file start\n" + lines + "\nfile seen\nend\nfile unseen\nend\n", false);
    d.Start("start");
    d.Take();
}

// Register 9 tells whether the block ran. Register 8 is set after endif and must be 1 in every
// case, which shows that a skipped block ends at the right record. A test that cannot be carried
// out, such as one with an unknown operator, lets the block run.
TEST(ScnCommandsTest, IfTests) {
    // Registers 1 = 5 and 2 = 7, flag 3 on, flag 4 off; "start" has been
    // played, "unseen" not. The block sets register 9 when it runs.
    struct Case {
        const char* Test;
        bool Runs;
    } cases[] = {
        {"if flag 3 on", true},
        {"if flag 4 on", false},
        {"if flag 4 off", true},
        {"if flag 3 off", false},
        {"cmd 1 'F' 'x' i16:4", true},  // any byte but '+' tests for off
        {"ifnot flag 4 on", true},
        {"ifnot flag 3 on", false},
        {"if reg 1 == 5", true},
        {"if reg 1 == 7", false},
        {"if reg 1 == reg 2", false},
        {"if reg 1 < reg 2", true},
        {"if reg 2 < reg 1", false},
        {"if reg 1 < 5", false},
        {"if reg 1 <= 5", true},
        {"if reg 1 > 5", false},
        {"if reg 1 >= 5", true},
        {"if reg 2 > 5", true},
        {"if reg 1 > -3", true},  // signed
        {"if seen start", true},
        {"if seen unseen", false},
        {"ifnot seen unseen", true},
        {"cmd 1 'X' 00 00", true},              // no such test: nothing skipped
        {"cmd 2 'X' 00 00", true},
        {"cmd 1 'F' '+' i16:2000", true},       // a flag outside the array: no test
        {"cmd 1 'R' 'C' '=' 00 i16:-1 i16:0", true},  // a register outside the array
        {"cmd 1 'R' 'C' '!' 00 i16:1 i16:0", true},   // an unknown operator
    };
    for (const Case& c : cases) {
        const std::string test = c.Test;
        SCOPED_TRACE(test);
        ScnDriver d;
        // Set before the start, which leaves registers and flags as they are.
        d.Player->Registers[1] = 5;
        d.Player->Registers[2] = 7;
        d.Player->Flags[3] = 1;
        Begin(d, test + "\nreg 9 = 1\nendif\nreg 8 = 1\nend");
        d.RunToEnd();
        EXPECT_EQ(Reg(d, 9), c.Runs ? 1 : 0) << d.Where();
        EXPECT_EQ(Reg(d, 8), 1);
    }
}

TEST(ScnCommandsTest, TheFlagSourceHookSuppliesTheTestedByte) {
    ScnDriver d;
    // The hook hands out the address of this byte for flag 4 and null for other flags. The
    // player's own flag 4 is off, so the block can run only through the hook.
    std::uint8_t outside = 1;
    d.Player->Hooks.FlagSource = decltype(d.Player->Hooks.FlagSource)::Function(
        &outside, [](void* c, std::int16_t n) { return n == 4 ? static_cast<std::uint8_t*>(c) : nullptr; });
    Begin(d, "if flag 4 on\nreg 9 = 1\nendif\nend");
    d.RunToEnd();
    EXPECT_EQ(Reg(d, 9), 1);
}

TEST(ScnCommandsTest, SeenSkips) {
    for (const auto& [lines, runs] : std::vector<std::pair<std::string, bool>>{
             {"ifseen start", true}, {"ifseen unseen", false}, {"ifunseen unseen", true}, {"ifunseen start", false}}) {
        SCOPED_TRACE(lines);
        ScnDriver d;
        Begin(d, lines + "\nreg 9 = 1\nendif\nend");
        d.RunToEnd();
        EXPECT_EQ(Reg(d, 9), runs ? 1 : 0);
    }
}

// Even a wait of 0 takes an update to end. The wait of 100 counts from the second timerstart,
// which runs in the same update: after two more updates 66 ms have gone and it still waits, after
// four it is 132 ms and the wait is over.
TEST(ScnCommandsTest, TheTimerWaitsOnTheClock) {
    ScnDriver d;
    Begin(d, "timerstart\ntimerwait 0\nreg 1 = 1\ntimerstart\ntimerwait 2000000\nreg 2 = 2\ntimerwait 100\nreg 3 = 3\nend");
    d.Frame();
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeTimer);
    d.Frame();  // the clock has reached the end
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);
    d.Frame();
    // A wait more than 1,000,000 ms ahead does not wait.
    EXPECT_EQ(Reg(d, 2), 2);
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeTimer);
    d.Frames(2);
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeTimer);
    d.Frames(2);
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);
    d.RunToEnd();
    EXPECT_EQ(Reg(d, 3), 3);
}

TEST(ScnCommandsTest, WaitsSetTheirModeFlagsAndRedrawRequest) {
    struct Case {
        const char* Command;
        std::int32_t Mode;
        std::uint8_t Redraw;
    } cases[] = {{"waitchoice", TScnPlay::ModeChoice, 1},
                 {"waitanim", TScnPlay::ModeAnimWait, 1},
                 {"waitvoice", TScnPlay::ModeVoiceWait, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Command);
        ScnDriver d;
        // A voice has to be playing, so that the wait for it has something to wait for.
        d.PlayVoice();
        Begin(d, std::string("instant on\nsubwindowclose\n") + c.Command + "\nreg 1 = 1");
        // Starts from the opposite of the expected value, so a command that leaves the request
        // alone fails the test.
        d.Player->RedrawRequest = 1 - c.Redraw;
        // Stop before the mode's own step runs: the record answers 0 and the
        // same update runs it.
        d.Player->Hooks.Wait = decltype(d.Player->Hooks.Wait)::Function(&d, [](void* ctx, TScnPlay* p) {
            auto* drv = static_cast<ScnDriver*>(ctx);
            drv->Log.push_back("wait mode " + std::to_string(p->Mode) + " redraw " + std::to_string(p->RedrawRequest) +
                               " instant " + std::to_string(p->InstantTransition) + " sub " +
                               std::to_string(p->SubWindowClose));
        });
        d.Frame();
        EXPECT_EQ(d.Take(), (Lines{"wait mode " + std::to_string(c.Mode) + " redraw " + std::to_string(c.Redraw) +
                                   " instant 0 sub 0"}));
    }
}

TEST(ScnCommandsTest, AnAnimationWaitWithNothingAwaitedEndsAtOnce) {
    ScnDriver d;
    Begin(d, "waitanim\nreg 1 = 1\nend");
    d.Frame();
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);  // mode 0, then the advance
    d.RunToEnd();
    EXPECT_EQ(Reg(d, 1), 1);
}

// Both option commands report the same line, and the four raw commands leave none. After a plain
// end the menu value is kept, unlike after the stop in the next test.
TEST(ScnCommandsTest, HooksOfTheCommands) {
    ScnDriver d;
    Begin(d, "option\noption2\nwindowtoggled 0\nwindowtoggled 1\nmenuvalue -4\ncmd 8\ncmd 200\ncmd 39 i16:5\ncmd 37\nend");
    d.RunToEnd();
    EXPECT_EQ(d.Take(), (Lines{"option 0", "option 0", "toggled 0", "toggled 1", "menuvalue -4", "end 0"}));
    EXPECT_EQ(d.Player->State.MenuValue, -4);
}

// The two extra updates show that the end hook is not called again. The menu value goes back to 0
// after that hook, and the record behind the stop never runs.
TEST(ScnCommandsTest, StopEndsThePlayerThroughTheEndHookOnce) {
    ScnDriver d;
    Begin(d, "menuvalue 3\nstop\nreg 1 = 1");
    // Begin empties only the hooks' log, so the sounds of the start are dropped here.
    d.TakeSound();
    d.RunToEnd();
    d.Frames(2);
    EXPECT_EQ(d.Take(), (Lines{"menuvalue 3", "end 0", "menuvalue 0"}));
    EXPECT_EQ(d.Player->Running, 0);
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeEnded);
    EXPECT_EQ(d.Player->State.MenuValue, 0);
    EXPECT_EQ(Reg(d, 1), 0);
    EXPECT_EQ(d.TakeSound(), (Lines{"VL_StopWSM()", "VL_StopWavAll()", "VL_StopVoice()"}));
}

TEST(ScnCommandsTest, AScriptCommandAnsweredZeroPausesForOneUpdate) {
    ScnDriver d;
    d.ScriptAnswer = [](std::string_view) { return 0; };
    Begin(d, "scriptcmd \"go\"\nreg 1 = 1\nend");
    // A redraw is asked for on purpose: the number of repaints must stay the same even so.
    d.Player->RedrawRequest = 1;
    const int repaints = d.Repaints;
    // The next pass finds mode 15: back to mode 1, and the update ends at
    // once, without a present.
    d.Frame();
    EXPECT_EQ(d.Take(), (Lines{"script go"}));
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);
    EXPECT_EQ(Reg(d, 1), 0);
    EXPECT_EQ(d.Repaints, repaints);
    d.RunToEnd();
    EXPECT_EQ(Reg(d, 1), 1);
}

// With the filter off, filterreturn does nothing and the subroutine goes on to set register 2.
// With it on, the call returns at once and register 2 stays 0. Register 1 is 1 both times, so the
// caller goes on exactly once.
TEST(ScnCommandsTest, FilterReturnReturnsOnlyWithTheScenarioFilterOn) {
    for (int filter : {0, 1}) {
        SCOPED_TRACE(filter);
        ScnDriver d;
        Begin(d, "scenariofilter " + std::to_string(filter) +
                     "\ncall sub\nreg 1 += 1\nend\nlabel sub\nfilterreturn\nreg 2 = 2\nreturn");
        d.RunToEnd();
        EXPECT_EQ(Reg(d, 1), 1);
        EXPECT_EQ(Reg(d, 2), filter ? 0 : 2);
        EXPECT_EQ(d.Player->ScenarioItemFilter, filter);
    }
}

// The countdowns stop the script after each change, so the flag can be read first as 1 and then as
// 0.
TEST(ScnCommandsTest, InstantTransitionFlag) {
    ScnDriver d;
    Begin(d, "instant on\ncountdown 1\ninstant off\ncountdown 1");
    d.Frame();
    EXPECT_EQ(d.Player->InstantTransition, 1);
    d.Player->RedrawRequest = 0;
    d.Frames(2);
    EXPECT_EQ(d.Player->InstantTransition, 0);
}

} // namespace
