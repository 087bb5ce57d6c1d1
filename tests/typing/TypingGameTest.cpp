// Whole typing games on the frame driver: from the host command that starts
// one to the scenario's continuation behind it.
#include "tests/typing/TypingDriver.h"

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

std::vector<std::string> Voices(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.rfind("VL_PlayVoice", 0) == 0) out.push_back(c);
    return out;
}

std::string VoiceCall(const TypingDriver& d, const fixtures::TypingWord& w) {
    return "VL_PlayVoice(\"" + d.VoiceArchive + "\", " + std::to_string(w.VoiceOffset) + ", " +
           std::to_string(w.VoiceSize) + ", 100)";
}

int CountOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Plays the words in the given order, each typed key by key between frames.
void TypeWords(TypingDriver& d, const std::vector<int>& order) {
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE("word " + std::to_string(i + 1));
        ASSERT_TRUE(d.RunToTyping());
        const fixtures::TypingWord& w = fixtures::AttackWords()[static_cast<std::size_t>(order[i])];
        ASSERT_EQ(d.Typing->kana, Sjis(w.Reading));
        ASSERT_EQ(d.Typing->kanji, Sjis(w.Word));
        d.Type(w.Keys);
        EXPECT_EQ(d.Typing->state.cleared, static_cast<int>(i + 1));
    }
}

TEST(TypingGame, AttackModeWonPlaysTenWordsThenClearAndTheScenarioGoesOn) {
    TypingDriver d;
    d.Play(fixtures::AttackScenarioSource(false), "TYPING_ATTACK");
    d.Frame();
    ASSERT_TRUE(d.Typing);
    EXPECT_EQ(d.GameState, TypingDriver::InTyping);
    EXPECT_EQ(d.Phase(), PhaseCountdown);
    // The countdown holds the scenario: nothing of the problems has come.
    EXPECT_EQ(d.Reg(2), 0);

    const std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    TypeWords(d, order);
    const auto sound = d.TakeSound();
    std::vector<std::string> expected;
    for (int k : order) expected.push_back(VoiceCall(d, fixtures::AttackWords()[static_cast<std::size_t>(k)]));
    EXPECT_EQ(Voices(sound), expected);
    EXPECT_EQ(CountOf(sound, "VL_PlayStaticWav(\"count\", 80)"), 10);
    EXPECT_EQ(CountOf(sound, "VL_PlayStaticWav(\"miss\", 70)"), 0);

    // After the tenth word the scenario sends "Clear": 3,000 ms of banner.
    ASSERT_TRUE(d.RunUntil([&] { return d.Phase() == PhaseClear; }, 5, "Clear banner"));
    EXPECT_EQ(d.Reg(1), 0);
    const std::uint32_t clearStart = d.Scn.Clock.Milliseconds();
    ASSERT_TRUE(d.RunUntil([&] { return !d.Ended.empty(); }, 200, "end of the game"));
    const std::uint32_t lasted = d.Scn.Clock.Milliseconds() - clearStart;
    EXPECT_GE(lasted, 3000u);
    EXPECT_LT(lasted, 3000u + 2 * 33);
    EXPECT_EQ(d.Ended, std::vector<std::int32_t>{1});
    EXPECT_EQ(d.GameState, TypingDriver::InEvent);
    // The banner's success effect, once.
    const auto effects = d.TakeSound();
    EXPECT_EQ(std::count_if(effects.begin(), effects.end(),
                            [](const std::string& c) { return c.rfind("VL_PlayWav(", 0) == 0 && c.ends_with(", 100, 1)"); }),
              1);
    // The scenario goes on behind "Clear" in the frame that ended the game.
    EXPECT_EQ(d.Reg(1), 1);
    EXPECT_EQ(d.Reg(2), 7);
    d.Frame();
    EXPECT_TRUE(d.Scn.Ended());
    EXPECT_EQ(d.GamesStarted, 1);
    EXPECT_FALSE(d.Scn.Player->Hooks.Voice.Assigned());
    EXPECT_TRUE(d.Scn.Player->Hooks.EndOfScript == d.SavedEnd);
    EXPECT_TRUE(d.Scn.Player->Hooks.HostCommand == d.SavedHost);
}


// The attack scenario with a flag record just before the shuffle command,
// whose hook sets the generator's state.
struct Seeder {
    TypingDriver* Driver;
    std::uint32_t Seed;
};

void SeedBeforeShuffle(TypingDriver& d, Seeder& seeder, bool shuffle) {
    std::u8string source = fixtures::AttackScenarioSource(shuffle);
    const std::u8string command = shuffle ? u8"host Shafful\n" : u8"host NoShafful\n";
    source.replace(source.find(command), command.size(), u8"flag 5 on\n" + command);
    d.Play(source, "TYPING_ATTACK");
    d.Scn.Player->Hooks.FlagChanged = decltype(d.Scn.Player->Hooks.FlagChanged)::Function(
        &seeder, [](void* c, std::int16_t) {
            auto* s = static_cast<Seeder*>(c);
            s->Driver->Random.Seed(s->Seed);
        });
}

struct ShuffleCase {
    bool Shuffle;
    std::uint32_t Seed;
    std::vector<int> Order;
};

class TypingShuffle : public testing::TestWithParam<ShuffleCase> {};

TEST_P(TypingShuffle, PlaysTheWordsAndTheirVoicesInTheOrderOfTheSharedGenerator) {
    const ShuffleCase& c = GetParam();
    TypingDriver d;
    Seeder seeder{&d, c.Seed};
    SeedBeforeShuffle(d, seeder, c.Shuffle);
    TypeWords(d, c.Order);
    std::vector<std::string> expected;
    for (int k : c.Order) expected.push_back(VoiceCall(d, fixtures::AttackWords()[static_cast<std::size_t>(k)]));
    EXPECT_EQ(Voices(d.TakeSound()), expected);
    EXPECT_EQ(std::vector<int>(d.Typing->order, d.Typing->order + 10), c.Order);
}

INSTANTIATE_TEST_SUITE_P(Orders, TypingShuffle,
                         testing::Values(ShuffleCase{true, 0, {4, 6, 3, 0, 2, 8, 7, 1, 9, 5}},
                                         ShuffleCase{true, 1, {3, 6, 2, 1, 0, 5, 9, 4, 8, 7}},
                                         ShuffleCase{false, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}));

TEST(TypingGame, AttackModeLostByHeartsJumpsToGameOverOnceAndShowsTheBannerForFiveSeconds) {
    TypingDriver d;
    d.Play(fixtures::AttackScenarioSource(false), "TYPING_ATTACK");
    ASSERT_TRUE(d.RunToTyping());
    d.Scn.Take();
    // "A" gives あ against ねこ: a miss each time.
    for (int i = 0; i < 4; ++i) {
        d.Type("A");
        EXPECT_EQ(d.Typing->state.hearts, 4 - i);
        EXPECT_TRUE(d.Typing->kanaUnit.empty());
    }
    EXPECT_EQ(d.Phase(), PhaseTyping);
    d.KeyDown('A');
    EXPECT_EQ(d.Typing->state.hearts, 0);
    // No key and no time after the last heart.
    EXPECT_EQ(d.Phase(), PhaseIdle);
    const std::uint32_t rest = d.Typing->state.restTime;
    d.KeyDown('A');
    EXPECT_EQ(d.Typing->state.hearts, 0);
    d.Frame();
    EXPECT_EQ(d.Typing->state.restTime, rest);
    EXPECT_EQ(d.Phase(), PhaseOver);
    EXPECT_EQ(CountOf(d.Scn.Take(), "label GameOver"), 1);
    const std::uint32_t start = d.Scn.Clock.Milliseconds();
    ASSERT_TRUE(d.RunUntil([&] { return !d.Ended.empty(); }, 400, "end of the game"));
    const std::uint32_t lasted = d.Scn.Clock.Milliseconds() - start;
    EXPECT_GE(lasted, 5000u);
    EXPECT_LT(lasted, 5000u + 2 * 33);
    EXPECT_EQ(d.Ended, std::vector<std::int32_t>{1});
    EXPECT_EQ(d.Reg(1), 2);
    const auto sound = d.TakeSound();
    EXPECT_EQ(CountOf(sound, "VL_PlayStaticWav(\"miss\", 70)"), 5);
    EXPECT_EQ(CountOf(sound, "VL_PlayStaticWav(\"keydown\", 60)"), 5);
}

TEST(TypingGame, AttackModeLostByTimeJumpsToTimeOverInTheTickThatRunsOutWithoutABanner) {
    TypingDriver d;
    d.Play(fixtures::AttackScenarioSource(false), "TYPING_ATTACK");
    ASSERT_TRUE(d.RunToTyping());
    d.Scn.Take();
    int banners = 0;
    ASSERT_TRUE(d.RunUntil(
        [&] {
            if (d.Phase() == PhaseOver) ++banners;
            return !d.Ended.empty();
        },
        400, "time over"));
    EXPECT_EQ(banners, 0);
    EXPECT_EQ(d.Ended, std::vector<std::int32_t>{1});
    EXPECT_EQ(CountOf(d.Scn.Take(), "label TimeOver"), 1);
    // The scenario's own "TimeOver" reaches the owner, who ignores it.
    EXPECT_EQ(d.Reg(1), 3);
    EXPECT_EQ(d.GameState, TypingDriver::InEvent);
}

TEST(TypingGame, EventModeWonShowsTheWordThenClearAndGoesOnBehindThePLine) {
    TypingDriver d;
    d.Play(fixtures::EventScenarioSource(), "TYPING_EVENT");
    ASSERT_TRUE(d.RunToTyping());
    EXPECT_EQ(d.Typing->state.hearts, -1);
    EXPECT_EQ(d.Typing->kana, Sjis(fixtures::EventWord().Reading));
    EXPECT_EQ(d.Reg(1), 0);
    // A miss costs nothing in event mode and leaves the wrong unit shown.
    d.Type("E");
    EXPECT_EQ(d.Typing->kanaUnit, Sjis(u8"え"));
    EXPECT_EQ(d.Phase(), PhaseTyping);
    d.Type(fixtures::EventWord().Keys);
    EXPECT_EQ(d.Phase(), PhaseClear);
    ASSERT_TRUE(d.RunUntil([&] { return !d.Ended.empty(); }, 200, "end of the game"));
    d.Frame();
    EXPECT_EQ(d.Ended, std::vector<std::int32_t>{1});
    EXPECT_EQ(d.Reg(1), 1);
    // The voice record came while the game existed: caught, never played.
    EXPECT_TRUE(Voices(d.TakeSound()).empty());
    EXPECT_FALSE(d.Scn.Player->Hooks.Voice.Assigned());
}

TEST(TypingGame, EventModeTimedOutContinuesAtTimeOver) {
    TypingDriver d;
    d.Play(fixtures::EventScenarioSource(), "TYPING_EVENT");
    ASSERT_TRUE(d.RunToTyping());
    ASSERT_TRUE(d.RunUntil([&] { return !d.Ended.empty(); }, 400, "time over"));
    d.Frame();
    EXPECT_EQ(d.Ended, std::vector<std::int32_t>{1});
    EXPECT_EQ(d.Reg(1), 3);
}

TEST(TypingGame, AScriptThatEndsDuringAGameEndsItWithMinusOneAndTheOwnersEnd) {
    TypingDriver d;
    d.Play(u8"file T\nhost \"アタックモード\"\nend\n", "T");
    ASSERT_TRUE(d.RunUntil([&] { return !d.Ended.empty(); }, 10, "end of the game"));
    EXPECT_EQ(d.Ended, std::vector<std::int32_t>{-1});
    EXPECT_EQ(d.GameState, TypingDriver::InTitle);
    EXPECT_EQ(CountOf(d.Scn.Take(), "end 0"), 1);
    EXPECT_TRUE(d.Scn.Player->Hooks.EndOfScript == d.SavedEnd);
    EXPECT_TRUE(d.Scn.Player->Hooks.HostCommand == d.SavedHost);
    EXPECT_FALSE(d.Scn.Player->Hooks.Voice.Assigned());
}

TEST(TypingGame, AGameInsideAReplayedSceneEndsInTheReplay) {
    TypingDriver d;
    int replayEnds = 0;
    d.GameState = TypingDriver::InReplay;
    d.Play(u8"file T\nhost \"イベントモード\"\nend\n", "T");
    d.Scn.Player->Hooks.EndOfScript =
        decltype(d.Scn.Player->Hooks.EndOfScript)::Function(&replayEnds, [](void* c, std::int32_t) { ++*static_cast<int*>(c); });
    ASSERT_TRUE(d.RunUntil([&] { return !d.Ended.empty(); }, 10, "end of the game"));
    EXPECT_EQ(replayEnds, 1);

    // A game that finishes goes back to the replay's state.
    TypingDriver e;
    e.GameState = TypingDriver::InReplay;
    e.Play(fixtures::EventScenarioSource(), "TYPING_EVENT");
    ASSERT_TRUE(e.RunToTyping());
    e.Type(fixtures::EventWord().Keys);
    ASSERT_TRUE(e.RunUntil([&] { return !e.Ended.empty(); }, 200, "end of the game"));
    EXPECT_EQ(e.GameState, TypingDriver::InReplay);
}

} // namespace
