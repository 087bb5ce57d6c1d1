#include "tests/shell/ShellDriver.h"

#include "graphics/Arcload.h"
#include "platform/NativeFiles.h"
#include "scenario/ScnPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using Step = platform::ScriptedDialogService::Step;
using testsupport::ShellDriver;

// The sound calls from the first of op on, as text.
std::vector<std::string> CallsFrom(const platform::HeadlessSound& sound, const std::string& op) {
    const auto calls = sound.CallTexts();
    auto at = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(op, 0) == 0; });
    return {at, calls.end()};
}

class ShellBonus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(d.Start());
        ASSERT_NE(d.Form->DataArchive, nullptr);
        d.Dialogs.Desktop = d.Dir / "desktop";
        std::filesystem::create_directories(d.Dialogs.Desktop);
    }
    static ShellDriver::Options WithDialogs() {
        ShellDriver::Options o;
        o.BonusDialogs = true;
        return o;
    }
    ShellDriver d{WithDialogs()};
};

TEST_F(ShellBonus, TheMusicStopsForTheVoiceDialogAndItsTrackComesBackAfter) {
    d.Sound.VL_PlayWSM(20);
    d.Dialogs.Steps = {Step::Click("PlayBitBtn"), Step::Tick(), Step::Click("CloseButton")};
    d.Form->BonusVoice(fixtures::SampleBonusVoice);
    EXPECT_TRUE(d.Dialogs.Refused.empty());
    ASSERT_EQ(d.Dialogs.Shown.size(), 1u);
    EXPECT_EQ(d.Dialogs.Shown[0].Controls[TBonusVoiceForm::VoiceNameLabel].Caption, "bonus01");
    EXPECT_EQ(d.Dialogs.Shown[0].MessageCaption, TMainForm::ApplicationTitle);
    const std::vector<std::string> calls = CallsFrom(d.Sound, "VL_GetWSMPlaying");
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[1], "VL_StopWSM()");
    EXPECT_EQ(calls[2], "VL_StopVoice()");
    EXPECT_EQ(calls[3].rfind("VL_PlayVoice(\"" + d.Form->DataArchive->FileName + "\", ", 0), 0u) << calls[3];
    EXPECT_EQ(calls[calls.size() - 2], "VL_StopWavAll()");
    EXPECT_EQ(calls.back(), "VL_PlayWSM(20)");
    EXPECT_EQ(d.Sound.MusicTrack(), 20);

    // The wallpaper dialog leaves the music alone.
    d.Sound.Calls.clear();
    d.Dialogs.Steps = {Step::Click("CloseButton")};
    d.Form->BonusWall(fixtures::SampleBonusWall);
    EXPECT_TRUE(d.Sound.Calls.empty());
    EXPECT_EQ(d.Sound.MusicTrack(), 20);
}

TEST_F(ShellBonus, TheSampleGamesBonusItemsAreSavedAsTheirEntries) {
    const std::string voice = d.Dialogs.Desktop + "/voice.mp3";
    const std::string wall = d.Dialogs.Desktop + "/wall.jpg";
    d.Dialogs.Files = {voice, wall};
    d.Dialogs.Steps = {Step::Click("SaveButton"), Step::Click("CloseButton")};
    d.Form->BonusVoice(fixtures::SampleBonusVoice);
    d.Dialogs.Steps = {Step::Choose("RadioGroup1", 0), Step::Click("SaveButton")};
    d.Form->BonusWall(fixtures::SampleBonusWall);
    EXPECT_EQ(d.Dialogs.Messages,
              (std::vector<std::string>{"音声ファイルを保存しました。", "画像ファイルを保存しました。"}));
    EXPECT_EQ(d.Dialogs.Choosers[0].FileName, "bonus01.mp3");
    EXPECT_EQ(d.Dialogs.Choosers[1].FileName, "wall01_800.jpg");

    fixtures::SampleGame game = fixtures::BuildSampleGame();
    const std::vector<std::uint8_t> archive = game.Data.Build();
    const auto entry = [&](const std::string& name) {
        TArcLoad arc(d.Messages);
        EXPECT_TRUE(arc.Open(d.Form->DataArchive->FileName));
        EXPECT_TRUE(arc.Locate(name));
        arc.Close();
        return std::vector<std::uint8_t>(archive.begin() + arc.Offset, archive.begin() + arc.Offset + arc.Size);
    };
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(platform::NativeReadFile(voice, 1 << 24, bytes));
    EXPECT_EQ(bytes, entry("DATA\\bonus01.mp3"));
    ASSERT_TRUE(platform::NativeReadFile(wall, 1 << 24, bytes));
    EXPECT_EQ(bytes, entry("DATA\\wall01_800.jpg"));
    EXPECT_EQ(d.Dialogs.Shown[1].Controls[TBonusWallForm::Image1].Image.Width, 160);
}

TEST_F(ShellBonus, InputThatArrivedWhileADialogWasUpIsDropped) {
    d.Post(platform::AppEvent::KeyDown(13, 0));
    d.Post(platform::AppEvent::MouseDown(platform::MouseButton::Left, 10, 10));
    d.Post(platform::AppEvent::FocusLost(platform::FocusCause::User));
    d.Form->BonusWall(fixtures::SampleBonusWall);
    EXPECT_FALSE(d.Loop.InModal());
    ASSERT_EQ(d.Loop.Script.size(), 1u);
    EXPECT_EQ(d.Loop.Script[0].Event.What, platform::AppEvent::Kind::FocusLost);
    EXPECT_EQ(d.Loop.Script[0].Event.Focus, platform::FocusCause::ModalWindow);
}

// What the game was doing at each step of a dialog.
struct DuringDialog {
    ShellDriver* Driver = nullptr;
    std::vector<std::uint64_t> IdleCalls;
    std::vector<std::uint32_t> Times;
    std::vector<int> Tracks;
    static void Step(void* self) {
        auto* d = static_cast<DuringDialog*>(self);
        d->IdleCalls.push_back(d->Driver->Loop.IdleCalls());
        d->Times.push_back(d->Driver->Clock.Milliseconds());
        d->Tracks.push_back(d->Driver->Sound.MusicTrack());
    }
};

TEST_F(ShellBonus, TheScenarioOpensBothDialogsAndNoFrameRunsWhileOneIsUp) {
    ASSERT_TRUE(d.RunUntil([&] { return d.State() == gsTitle && d.Form->TitleMenu; }, 50, "the title menu"));
    EXPECT_EQ(d.Sound.MusicTrack(), 20);
    ASSERT_TRUE(d.Form->RunScenario(fixtures::SampleBonusScenario));
    d.Form->GameState = gsEvent;
    DuringDialog during{&d, {}, {}, {}};
    d.Dialogs.AfterStep = platform::Hook<void()>::Function(&during, &DuringDialog::Step);
    d.Dialogs.Steps = {Step::Click("PlayBitBtn"), Step::Tick(), Step::Tick(), Step::Click("CloseButton"),
                       Step::Choose("RadioGroup1", 0), Step::Tick(), Step::Click("CloseButton")};
    const std::uint64_t before = d.Loop.IdleCalls();
    ASSERT_TRUE(d.RunUntil([&] { return d.Dialogs.Shown.size() == 2; }, 20, "both dialogs"));
    ASSERT_EQ(during.IdleCalls.size(), 7u);
    // Every step of both dialogs came inside the one frame that ran the
    // host commands: the count and the clock stood still.
    for (std::size_t i = 0; i < during.IdleCalls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(during.IdleCalls[i], during.IdleCalls[0]);
        EXPECT_EQ(during.Times[i], during.Times[0]);
    }
    EXPECT_GT(during.IdleCalls[0], before);
    // Silent for the voice, the music back for the wallpaper.
    EXPECT_EQ(during.Tracks[0], 0);
    EXPECT_EQ(during.Tracks[3], 0);
    EXPECT_EQ(during.Tracks[4], 20);
    EXPECT_EQ(d.Dialogs.Shown[0].Controls[TBonusVoiceForm::VoiceNameLabel].Caption, "bonus01");
    EXPECT_EQ(d.Dialogs.Shown[1].Controls[TBonusWallForm::NameLabel].Caption, "wall01");
    EXPECT_TRUE(d.Dialogs.Refused.empty());
    // The scenario goes on to its page.
    ASSERT_TRUE(d.RunUntil([&] { return d.Form->ScnPlay->Mode == TScnPlay::ModePageWait; }, 20, "the page"));
    EXPECT_TRUE(d.TakeBoxes().empty());
}

TEST_F(ShellBonus, TheLetterVAloneOpensTheVoiceDialogForAnEmptyName) {
    EXPECT_EQ(d.Form->OnHostCommand("V"), 0);
    EXPECT_EQ(d.Form->OnHostCommand("W"), 0);
    ASSERT_EQ(d.Dialogs.Shown.size(), 2u);
    EXPECT_EQ(d.Dialogs.Shown[0].Controls[TBonusVoiceForm::VoiceNameLabel].Caption, "");
    EXPECT_EQ(d.Dialogs.Shown[1].Controls[TBonusWallForm::NameLabel].Caption, "");
    // Nothing is cut from a name.
    d.Form->OnHostCommand("V bonus01 ");
    EXPECT_EQ(d.BonusVoice.VoiceName, " bonus01 ");
}

} // namespace
