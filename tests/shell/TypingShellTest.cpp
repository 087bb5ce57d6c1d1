// Typing games through the real main window: the sample game's folder, the
// start-up, the frame loop, the routing and the host commands on the
// headless services.
#include "tests/shell/ShellDriver.h"

#include "graphics/MenuMan.h"
#include "scenario/ScnPlay.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/TypingSets.h"
#include "typing/Typing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ShellDriver;

// The sample game's scenarios with a long wait in place of each end, so the
// scenario's continuation stays on screen for the test to see.
std::u8string Waiting(std::u8string source, std::u8string_view file, std::u8string_view name) {
    for (std::size_t at = source.find(u8"\nend\n"); at != std::u8string::npos; at = source.find(u8"\nend\n", at + 20))
        source.replace(at, 5, u8"\ntimerwait 600000\nend\n");
    source.replace(source.find(file), file.size(), name);
    return source;
}

ShellDriver::Options WithTypingScenarios() {
    ShellDriver::Options o;
    o.EditGame = [](fixtures::SampleGame& game) {
        game.Scripts.Add(fixtures::AssembleScenario(
            Waiting(fixtures::AttackScenarioSource(false), u8"TYPING_ATTACK", u8"SHELL_ATTACK")));
        game.Scripts.Add(fixtures::AssembleScenario(
            Waiting(fixtures::EventScenarioSource(), u8"TYPING_EVENT", u8"SHELL_EVENT")));
    };
    return o;
}

// The shell at its title, then the scenario started as the title's game
// entries start one.
void StartScenario(ShellDriver& s, const std::string& name) {
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.RunUntil([&] { return s.State() == gsTitle; }, 100, "the title"));
    s.Frames(5);
    s.Form->CloseTitleMenu(true);
    ASSERT_TRUE(s.Form->RunScenario(name));
    s.Form->GameState = gsEvent;
}

void TypeKeys(ShellDriver& s, std::string_view keys) {
    for (char k : keys) {
        s.Key(k);
        s.Frames(1);
    }
}

bool Typing(ShellDriver& s) { return s.Form->Typing && s.Form->Typing->state.phase == PhaseTyping; }

std::int16_t Reg(ShellDriver& s, int n) { return s.Form->ScnPlay->Registers[static_cast<std::size_t>(n)]; }

void ExpectHooksGivenBack(ShellDriver& s) {
    auto& h = s.Form->ScnPlay->Hooks;
    EXPECT_TRUE(h.HostCommand == decltype(h.HostCommand)::Bind<&TMainForm::OnHostCommand>(s.Form.get()));
    EXPECT_TRUE(h.EndOfScript == decltype(h.EndOfScript)::Bind<&TMainForm::ScriptEndedToTitle>(s.Form.get()));
    EXPECT_FALSE(h.Voice.Assigned());
}

TEST(TypingShell, AttackModeWonFromTheHostCommandToTheScenarioBehindClear) {
    ShellDriver s(WithTypingScenarios());
    StartScenario(s, "SHELL_ATTACK");
    ASSERT_TRUE(s.RunUntil([&] { return s.State() == gsTyping; }, 5, "the typing game"));
    for (const auto& w : fixtures::AttackWords()) {
        ASSERT_TRUE(s.RunUntil([&] { return Typing(s); }, 200, "a problem"));
        TypeKeys(s, w.Keys);
    }
    ASSERT_TRUE(s.RunUntil([&] { return !s.Form->Typing; }, 300, "the end of the game"));
    EXPECT_EQ(s.State(), gsEvent);
    s.Frames(1);
    EXPECT_EQ(Reg(s, 1), 1);
    ExpectHooksGivenBack(s);
}

TEST(TypingShell, AttackModeLostByHeartsGoesOnBehindGameOver) {
    ShellDriver s(WithTypingScenarios());
    StartScenario(s, "SHELL_ATTACK");
    ASSERT_TRUE(s.RunUntil([&] { return Typing(s); }, 200, "a problem"));
    TypeKeys(s, "AAAAA");
    EXPECT_EQ(s.Form->Typing->state.phase, PhaseOver);
    ASSERT_TRUE(s.RunUntil([&] { return !s.Form->Typing; }, 300, "the end of the game"));
    s.Frames(1);
    EXPECT_EQ(s.State(), gsEvent);
    EXPECT_EQ(Reg(s, 1), 2);
    ExpectHooksGivenBack(s);
}

TEST(TypingShell, AttackModeLostByTimeGoesOnAtTimeOver) {
    ShellDriver s(WithTypingScenarios());
    StartScenario(s, "SHELL_ATTACK");
    ASSERT_TRUE(s.RunUntil([&] { return Typing(s); }, 200, "a problem"));
    ASSERT_TRUE(s.RunUntil([&] { return !s.Form->Typing; }, 400, "the end of the game"));
    s.Frames(1);
    EXPECT_EQ(s.State(), gsEvent);
    EXPECT_EQ(Reg(s, 1), 3);
}

TEST(TypingShell, EventModeWonGoesOnBehindThePLine) {
    ShellDriver s(WithTypingScenarios());
    StartScenario(s, "SHELL_EVENT");
    ASSERT_TRUE(s.RunUntil([&] { return Typing(s); }, 200, "the problem"));
    TypeKeys(s, fixtures::EventWord().Keys);
    ASSERT_TRUE(s.RunUntil([&] { return !s.Form->Typing; }, 300, "the end of the game"));
    s.Frames(1);
    EXPECT_EQ(s.State(), gsEvent);
    EXPECT_EQ(Reg(s, 1), 1);
}

TEST(TypingShell, EveryKeyIsTheGamesAltEnterIncludedAndItShowsOnTheWindowAfterTheNextFrame) {
    ShellDriver s(WithTypingScenarios());
    StartScenario(s, "SHELL_EVENT");
    ASSERT_TRUE(s.RunUntil([&] { return Typing(s); }, 200, "the problem"));
    s.Frames(1);
    const auto& key = fixtures::TypingKeys()[18];  // "S"
    ASSERT_EQ(key.Key, 'S');
    auto shown = [&] {
        const std::uint8_t* p = s.Window.ClientPixel(key.X + 2, key.Y + 2);
        return fixtures::Colour{p[2], p[1], p[0], 255};
    };
    EXPECT_EQ(shown().R, fixtures::TypingKeyNormal.R);
    s.Post(platform::AppEvent::KeyDown('S'));
    s.Frames(1);
    EXPECT_EQ(shown().R, fixtures::TypingKeyPressed.R);
    EXPECT_EQ(shown().G, fixtures::TypingKeyPressed.G);
    s.Post(platform::AppEvent::KeyUp('S'));
    s.Post(platform::AppEvent::KeyDown(13, platform::shift::Alt));
    s.Post(platform::AppEvent::KeyUp(13, platform::shift::Alt));
    s.Frames(1);
    EXPECT_EQ(shown().R, fixtures::TypingKeyNormal.R);
    EXPECT_FALSE(s.Form->FullScreen);
    EXPECT_EQ(s.Form->Typing->kanaUnit, "Ｓ");
    // A click is nobody's while the game runs.
    s.Click(400, 300);
    s.Frames(1);
    EXPECT_EQ(s.State(), gsTyping);
}

TEST(TypingShell, TheInputMethodIsOffWhileAGameTakesItsKeys) {
    ShellDriver s(WithTypingScenarios());
    ASSERT_TRUE(s.Start());
    // The window comes up with text input on, as SDL's video start leaves it.
    EXPECT_TRUE(s.Window.TextInputOn());
    ASSERT_TRUE(s.RunUntil([&] { return s.State() == gsTitle; }, 100, "the title"));
    s.Form->CloseTitleMenu(true);
    ASSERT_TRUE(s.Form->RunScenario("SHELL_EVENT"));
    s.Form->GameState = gsEvent;
    ASSERT_TRUE(s.RunUntil([&] { return Typing(s); }, 200, "the problem"));
    EXPECT_FALSE(s.Window.TextInputOn());
    for (const char k : std::string("SA")) {
        s.Post(platform::AppEvent::KeyDown(k));
        s.Post(platform::AppEvent::KeyUp(k));
        s.Frames(1);
        EXPECT_FALSE(s.Window.TextInputOn()) << k;
    }
    EXPECT_EQ(s.Form->Typing->state.pos, 1);
}

TEST(TypingShell, LosingTheFocusReleasesEveryHeldKey) {
    ShellDriver s(WithTypingScenarios());
    StartScenario(s, "SHELL_EVENT");
    ASSERT_TRUE(s.RunUntil([&] { return Typing(s); }, 200, "the problem"));
    s.Post(platform::AppEvent::KeyDown('S'));
    s.Post(platform::AppEvent::KeyDown('K'));
    s.Frames(1);
    const TMenuMan& keyboard = *s.Form->Typing->keyboard;
    EXPECT_TRUE(keyboard.GetItemChecked(keyboard.FindItem("S")));
    s.Post(platform::AppEvent::FocusLost());
    s.Frames(1);
    for (int i = 0; i < keyboard.GetItemCount(); ++i) EXPECT_FALSE(keyboard.GetItemChecked(i)) << i;
}

TEST(TypingShell, AScriptThatEndsDuringAGameGoesToTheTitle) {
    ShellDriver::Options o;
    o.EditGame = [](fixtures::SampleGame& game) {
        game.Scripts.Add(fixtures::AssembleScenario(u8"file SHELL_END\nhost \"アタックモード\"\nend\n"));
    };
    ShellDriver s(o);
    StartScenario(s, "SHELL_END");
    ASSERT_TRUE(s.RunUntil([&] { return s.State() == gsTitle; }, 10, "the title"));
    EXPECT_FALSE(s.Form->Typing);
    EXPECT_FALSE(s.Form->ScnPlay->Hooks.Voice.Assigned());
}

TEST(TypingShell, AGameInsideAReplayedSceneEndsInTheReplay) {
    ShellDriver s(WithTypingScenarios());
    StartScenario(s, "SHELL_EVENT");
    s.Form->GameState = gsReplay;
    auto& hooks = s.Form->ScnPlay->Hooks;
    hooks.EndOfScript = decltype(hooks.EndOfScript)::Bind<&TMainForm::ReplayEnded>(s.Form.get());
    ASSERT_TRUE(s.RunUntil([&] { return Typing(s); }, 200, "the problem"));
    TypeKeys(s, fixtures::EventWord().Keys);
    ASSERT_TRUE(s.RunUntil([&] { return !s.Form->Typing; }, 300, "the end of the game"));
    EXPECT_EQ(s.State(), gsReplay);
    EXPECT_TRUE(hooks.EndOfScript == decltype(hooks.EndOfScript)::Bind<&TMainForm::ReplayEnded>(s.Form.get()));
}

TEST(TypingShell, ClosingWhileAGameRunsDeletesTheGameFirst) {
    ShellDriver s(WithTypingScenarios());
    StartScenario(s, "SHELL_ATTACK");
    ASSERT_TRUE(s.RunUntil([&] { return Typing(s); }, 200, "a problem"));
    s.Form->FormDestroy();
    EXPECT_FALSE(s.Form->Typing);
}

} // namespace
