#include "tests/shell/ShellDriver.h"

#include "platform/NativeFiles.h"
#include "platform/SavesFolder.h"
#include "scenario/ScnPlay.h"
#include "shell/SystemData.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::MessageAnswer;
using testsupport::ShellDriver;

struct Ended {
    int Count = 0;
};

// Plays a sample scenario on the player the window made, the reader's clicks
// handed straight to the player: the pages, the first choice, the end.
void PlayToTheEnd(ShellDriver& d, std::string_view name) {
    TScnPlay& p = *d.Form->ScnPlay;
    static Ended ended;
    ended.Count = 0;
    p.Hooks.EndOfScript = decltype(p.Hooks.EndOfScript)::Function(&ended, [](void* c, std::int32_t) {
        ++static_cast<Ended*>(c)->Count;
    });
    p.StartScenario(name);
    p.SetSuspend(0);
    d.Form->GameState = gsEvent;
    for (int i = 0; i < 2000 && ended.Count == 0; ++i) {
        if (p.Mode == TScnPlay::ModePageWait || p.Mode == TScnPlay::ModeLineWait) {
            p.MouseDown(0, 0, 10, 10);
            p.MouseUp(0, 0, 10, 10);
        } else if (p.Mode == TScnPlay::ModeChoice && !p.Buttons.empty()) {
            p.MouseMove(0, 300, 220);
            p.MouseDown(0, 0, 300, 220);
            p.MouseUp(0, 0, 300, 220);
        }
        d.Frames(1);
    }
    ASSERT_EQ(ended.Count, 1) << "mode " << p.Mode << " in " << p.FileName;
}

TEST(ShellSystemData, TheSampleScenariosPlayAndTheirReadMarksReachTheFile) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    PlayToTheEnd(d, "アタックモード");
    PlayToTheEnd(d, "イベントモード選択画面");
    PlayToTheEnd(d, "回想モード");
    EXPECT_TRUE(d.TakeBoxes().empty());
    d.Form->ScnPlay->VoiceOff[5] = 0x11;
    d.Form->ScnPlay->CGSeen[6] = 0x22;
    d.Messages.Answers = {MessageAnswer::Ok};
    d.Close();
    d.Frames(1);
    ASSERT_TRUE(d.Quit());
    const std::vector<std::uint8_t> file = d.SystemFileBytes();
    ASSERT_EQ(file.size(), SystemDataSize);
    tagSYSTEMDATA read;
    ASSERT_TRUE(ParseSystemData(file, read));
    // Messages 1 to 3 of the first, 11 and 12 of the second, 21 and 22 of the third.
    EXPECT_EQ(read.ReadBits[0], 0x0E);
    EXPECT_EQ(read.ReadBits[1], 0x18);
    EXPECT_EQ(read.ReadBits[2], 0x60);
    EXPECT_EQ(read.VoiceOff[5], 0x11);
    EXPECT_EQ(read.CgSeen[6], 0x22);
    // Each scenario's seen mark, by its place in the archive.
    EXPECT_NE(read.ScenarioSeen, tagSYSTEMDATA{}.ScenarioSeen);
    EXPECT_EQ(read.SkipMode, 0);
    // The new record's values came through.
    EXPECT_EQ(read.MusicVolume, 70);
    EXPECT_EQ(read.Reserved060, 200);
}

TEST(ShellSystemData, ASecondRunStartsFromTheFileTheFirstWrote) {
    ShellDriver::Options options;
    ShellDriver d(options);
    ASSERT_TRUE(d.Start());
    d.Form->ScnPlay->ReadBitmap[100] = 0x5A;
    d.Form->ScnPlay->SetSkipMode(true);
    d.Form->SystemData.Reserved05F = 9;
    d.Form->QuitConfirmed = true;
    d.Close();
    d.Frames(1);
    ASSERT_TRUE(d.Quit());
    const std::vector<std::uint8_t> first = d.SystemFileBytes();
    ASSERT_EQ(first.size(), SystemDataSize);
    EXPECT_EQ(first[0x05F], 9);
    d.Form.reset();

    ShellDriver::Options again;
    again.EditFolder = [&first](const std::string& f, ShellDriver::Options&) {
        platform::NativeMakeDirectories(f + "Saves");
        fixtures::WriteFile(f + "Saves/PelmiraX.SAV", first);
    };
    ShellDriver e(again);
    ASSERT_TRUE(e.Start());
    EXPECT_EQ(e.Form->ScnPlay->ReadBitmap[100], 0x5A);
    EXPECT_EQ(e.Form->ScnPlay->ReadOnlySkip, 1);
    // Cleared at every start.
    EXPECT_EQ(e.Form->SystemData.Reserved05F, 0);
}

TEST(ShellSystemData, AFileThatCannotBeReadIsNeverWrittenOver) {
    ShellDriver::Options options;
    options.EditFolder = [](const std::string& f, ShellDriver::Options&) {
        // Something that is there and cannot be read as a file.
        platform::NativeMakeDirectories(f + "Saves/PelmiraX.SAV");
    };
    ShellDriver d(options);
    ASSERT_TRUE(d.Start());
    EXPECT_EQ(d.TakeBoxes(), std::vector<std::string>{"ファイルが開けません:Saves\\PelmiraX.SAV"});
    EXPECT_EQ(d.Form->SystemData.MusicVolume, 70);
    d.Form->QuitConfirmed = true;
    d.Close();
    d.Frames(1);
    ASSERT_TRUE(d.Quit());
    EXPECT_TRUE(d.TakeBoxes().empty());
    EXPECT_TRUE(std::filesystem::is_directory(d.Folder + "Saves/PelmiraX.SAV"));
}

TEST(ShellSystemData, AWriteThatFailsIsShownAndTheGameStillEnds) {
    ShellDriver d;
    const std::string folder = fixtures::UnwritableFolder(d.Dir);
    ASSERT_TRUE(d.Start());
    platform::SetSavesFolder(folder);
    d.Form->QuitConfirmed = true;
    d.Close();
    d.Frames(1);
    platform::SetSavesFolder("");
    EXPECT_TRUE(d.Quit());
    EXPECT_EQ(d.TakeBoxes(), std::vector<std::string>{"ファイルに書き込めません:Saves\\PelmiraX.SAV"});
}

} // namespace
