// The script protocol, the clock and the hearts by stage, on games started
// straight on the driver's player.
#include "tests/typing/TypingDriver.h"

#include "graphics/MenuMan.h"
#include "platform/ShiftJis.h"
#include "scenario/ScnPlay.h"
#include "tests/fixtures/TypingSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using typingtest::Sjis;
using typingtest::TypingDriver;

struct CommandCase {
    const char* Name;
    std::int32_t Mode;
    std::u8string Text;
    std::int32_t Phase;
    bool Suspended;
    std::int32_t Count;
};

class TypingProtocol : public testing::TestWithParam<CommandCase> {};

TEST_P(TypingProtocol, EachCommandIsAnsweredZeroWithItsPhaseAndSuspension) {
    const CommandCase& c = GetParam();
    TypingDriver d;
    d.StartWaiting(c.Mode);
    d.Typing->count = 2;
    const std::int32_t answer = d.Scn.Player->Hooks.HostCommand(Sjis(c.Text));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(d.Phase(), c.Phase);
    EXPECT_EQ(d.Scn.Player->Suspended != 0, c.Suspended);
    EXPECT_EQ(d.Typing->count, c.Count);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TypingProtocol,
    testing::Values(CommandCase{"Empty", 3, u8"", PhaseIdle, false, 2},
                    CommandCase{"Start", 3, u8"Start", PhaseCountdown, true, 0},
                    CommandCase{"LowerCaseStart", 3, u8"start", PhaseIdle, false, 2},
                    CommandCase{"Clear", 3, u8"Clear", PhaseClear, true, 2},
                    CommandCase{"GameOver", 3, u8"GameOver", PhaseOver, true, 2},
                    CommandCase{"TimeOver", -1, u8"TimeOver", PhaseOver, true, 2},
                    CommandCase{"AttackProblem", 3, u8"P猫,ねこ", PhaseIdle, false, 3},
                    CommandCase{"EventProblem", -1, u8"P桜,さくら", PhaseTyping, true, 2},
                    CommandCase{"Shafful", 3, u8"Shafful", PhaseTyping, true, 1},
                    CommandCase{"NoShafful", 3, u8"NoShafful", PhaseTyping, true, 1},
                    CommandCase{"StartWithMore", 3, u8"Start ", PhaseIdle, false, 2},
                    CommandCase{"Other", 3, u8"アタックモード", PhaseIdle, false, 2}),
    [](const testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.Name); });

TEST(TypingProtocolLines, APLineSplitsAtItsFirstCommaAndOneWithoutACommaIsAllReading) {
    TypingDriver d;
    d.StartWaiting(3);
    auto& host = d.Scn.Player->Hooks.HostCommand;
    host(Sjis(u8"P猫,ね,こ"));
    host(Sjis(u8"P犬"));
    host(Sjis(u8"P,"));
    EXPECT_EQ(d.Typing->problems[0].kanji, Sjis(u8"猫"));
    EXPECT_EQ(d.Typing->problems[0].kana, Sjis(u8"ね,こ"));
    EXPECT_EQ(d.Typing->problems[1].kanji, "");
    EXPECT_EQ(d.Typing->problems[1].kana, Sjis(u8"P犬"));
    EXPECT_EQ(d.Typing->problems[2].kanji, "");
    EXPECT_EQ(d.Typing->problems[2].kana, "");
}

TEST(TypingProtocolLines, AnEleventhLineAndVoiceAreIgnoredAndAnEmptySlotPlaysNoVoice) {
    TypingDriver d;
    d.StartWaiting(3);
    auto& host = d.Scn.Player->Hooks.HostCommand;
    auto& voice = d.Scn.Player->Hooks.Voice;
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(voice("V.arc", 100u * (i + 1), 10u + i), -1);
        host("P" + std::to_string(i) + "," + Sjis(u8"あ"));
    }
    EXPECT_EQ(d.Typing->count, 9);
    // Slot 9 stays empty; then ten problems have come.
    host("P9," + Sjis(u8"い"));
    EXPECT_EQ(voice("V.arc", 5000u, 0x80000010u), -1);
    host("P10," + Sjis(u8"う"));
    EXPECT_EQ(d.Typing->count, 10);
    EXPECT_EQ(d.Typing->problems[9].kana, Sjis(u8"い"));
    EXPECT_EQ(d.Typing->problems[9].voiceOffset, 0);
    EXPECT_EQ(d.Typing->problems[9].voiceSize, 0);

    // Slot 9 plays last with no voice; a size with bit 31 goes through unchanged.
    d.Typing->problems[3].voiceSize = static_cast<std::int32_t>(0x80000010u);
    host("NoShafful");
    EXPECT_FALSE(d.Scn.Player->Hooks.Voice.Assigned());
    d.Scn.TakeSound();
    for (int k = 1; k < 10; ++k) {
        d.Typing->state.phase = PhaseNext;
        d.Frame();
        EXPECT_EQ(d.Typing->kanji, std::to_string(k));
    }
    std::vector<std::string> voices;
    for (const auto& c : d.TakeSound())
        if (c.rfind("VL_PlayVoice", 0) == 0) voices.push_back(c);
    ASSERT_EQ(voices.size(), 9u);
    EXPECT_EQ(voices[2], "VL_PlayVoice(\"V.arc\", 400, -2147483632, 100)");
    EXPECT_EQ(voices[8], "VL_PlayVoice(\"V.arc\", 0, 0, 100)");
}

TEST(TypingProtocolLines, APhaseFiveTickBeforeTheShuffleResumesThePlayerAndStartsNothing) {
    TypingDriver d;
    d.StartWaiting(3);
    auto& host = d.Scn.Player->Hooks.HostCommand;
    host(Sjis(u8"P猫,ねこ"));
    host(Sjis(u8"P犬,いぬ"));
    d.Scn.Player->SetSuspend(1);
    d.Typing->state.phase = PhaseNext;
    d.Scn.TakeSound();
    d.Frame();
    EXPECT_EQ(d.Phase(), PhaseNext);
    EXPECT_EQ(d.Scn.Player->Suspended, 0);
    EXPECT_EQ(d.Typing->count, 2);
    EXPECT_EQ(d.Typing->state.pos, -1);
    for (const auto& c : d.TakeSound()) EXPECT_NE(c.rfind("VL_PlayVoice", 0), 0u) << c;
}

TEST(TypingProtocolLines, AClearSentWhileTheClearBannerRunsDoesNotRestartIt) {
    TypingDriver d;
    d.StartWaiting(-1);
    auto& host = d.Scn.Player->Hooks.HostCommand;
    host("Clear");
    d.Frames(60);
    host("Clear");
    // 3,000 ms from the first: a restart would need another 91 frames.
    ASSERT_TRUE(d.RunUntil([&] { return !d.Ended.empty(); }, 40, "end of the banner"));
}

TEST(TypingProtocolLines, AScriptThatEndedStaysReportedWhateverEndsTheGameInTheSameTick) {
    struct Case {
        const char* command;
        std::uint32_t ms;
    };
    for (const Case& c : std::vector<Case>{{"Clear", 3000}, {"GameOver", 5000}, {"P,x", 12000}}) {
        SCOPED_TRACE(c.command);
        TypingDriver d;
        d.StartWaiting(-1);
        d.Scn.Player->Hooks.HostCommand(c.command);
        d.Typing->Tick();
        d.Scn.Player->Hooks.EndOfScript(0);
        d.Scn.Clock.Advance(c.ms);
        EXPECT_EQ(d.Typing->Tick(), -1);
    }
}

// The clock: the time runs by the ticks' millisecond deltas, not by frames.
struct TimeCase {
    const char* Name;
    std::int32_t Flags;
    std::uint32_t Start;
    std::vector<std::uint32_t> Ticks;
    std::uint32_t RestAfter;
    bool TimeOver;
};

class TypingTime : public testing::TestWithParam<TimeCase> {};

TEST_P(TypingTime, RestTimeAndTimeOver) {
    const TimeCase& c = GetParam();
    TypingDriver d;
    d.BonusFlags = c.Flags;
    d.StartWaiting(-1);
    d.Scn.Player->Hooks.HostCommand(Sjis(u8"P桜,さくら"));
    d.Scn.Clock.Set(c.Start);
    d.Typing->lastTime = c.Start;
    d.Scn.Take();
    for (std::uint32_t t : c.Ticks) {
        d.Scn.Clock.Advance(t);
        if (d.Typing->Tick() != 0) break;
    }
    EXPECT_EQ(d.Typing->state.restTime, c.RestAfter);
    EXPECT_EQ(d.Typing->state.done, c.TimeOver ? 1 : 0);
    const auto log = d.Scn.Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "label TimeOver"), 0) << "no such label in this script";
    EXPECT_EQ(d.Scn.Player->Suspended != 0, !c.TimeOver);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, TypingTime,
    testing::Values(TimeCase{"ThirtyThree", 0, 5000, {33, 33, 33}, 12000 - 99, false},
                    TimeCase{"OneLongTick", 0, 5000, {12000}, 0, true},
                    TimeCase{"AlmostAll", 0, 5000, {11999}, 1, false},
                    TimeCase{"StoppedTimeStillEndsOnALongTick", 1, 5000, {33, 12000}, 0, true},
                    TimeCase{"BitZeroHoldsTheTime", 1, 5000, {33, 5000, 6000, 966}, 12000, false},
                    TimeCase{"AcrossTheWrap", 0, 0xFFFFFFF0u, {33, 33}, 12000 - 66, false},
                    TimeCase{"RunOutAcrossTheWrap", 0, 0xFFFFF000u, {6000, 6000}, 0, true}),
    [](const testing::TestParamInfo<TimeCase>& p) { return std::string(p.param.Name); });

// Hearts by stage, with the heart parts made and the mascot's place.
struct StageCase {
    const char* Name;
    std::string Stage;  // "" for a scenario without the variable
    std::int32_t Hearts;
};

class TypingStage : public testing::TestWithParam<StageCase> {};

TEST_P(TypingStage, HeartsPerProblem) {
    const StageCase& c = GetParam();
    TypingDriver d;
    d.Play(fixtures::AttackScenarioSource(false, c.Stage), "TYPING_ATTACK");
    d.Frame();
    ASSERT_TRUE(d.Typing);
    EXPECT_EQ(d.Typing->state.maxHearts, c.Hearts);
    EXPECT_EQ(d.Typing->state.hearts, c.Hearts);
    int hearts = 0;
    for (const auto& part : d.Typing->parts)
        if (dynamic_cast<THpHeart*>(part.get())) ++hearts;
    EXPECT_EQ(hearts, c.Hearts);
    EXPECT_EQ(d.Typing->mascotIndex, c.Hearts + 4);
    EXPECT_EQ(d.Typing->parts[static_cast<std::size_t>(d.Typing->mascotIndex)].get(), d.Typing->kirel);
    EXPECT_EQ(d.Typing->parts[0].get(), d.Typing->result);
    // Refilled for every problem.
    ASSERT_TRUE(d.RunToTyping());
    d.Type("A");
    EXPECT_EQ(d.Typing->state.hearts, c.Hearts - 1);
}

INSTANTIATE_TEST_SUITE_P(Stages, TypingStage,
                         testing::Values(StageCase{"Zero", "0", 5}, StageCase{"One", "1", 5},
                                         StageCase{"Two", "2", 5}, StageCase{"Three", "3", 4},
                                         StageCase{"Four", "4", 3}, StageCase{"Five", "5", 3},
                                         StageCase{"Six", "6", 5}, StageCase{"MinusOne", "-1", 5},
                                         StageCase{"NoVariable", "", 5}),
                         [](const testing::TestParamInfo<StageCase>& p) { return std::string(p.param.Name); });

TEST(TypingStageEvent, EventModeHasNoHeartsAndTheMascotThird) {
    TypingDriver d;
    d.StartWaiting(-1);
    EXPECT_EQ(d.Typing->state.maxHearts, -1);
    EXPECT_EQ(d.Typing->mascotIndex, 3);
    EXPECT_EQ(d.Typing->parts.size(), 5u);
}

} // namespace
