#include "tests/shell/ShellDriver.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "graphics/TextLayout.h"
#include "platform/Files.h"
#include "platform/NativeFiles.h"
#include "scenario/ScnPlay.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/SystemDataWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using testsupport::ShellDriver;
using platform::MessageAnswer;

const std::string MissingFiles = "ゲームの実行に必要なファイルが不足しています。\n『ぽるかむ』のインストールをやりなおしてください。";
const std::string ScreenMode =
    "画面モードが800x600ドット以上でないと起動できません「画面のプロパティ」で画面モードを変更してください。";
const std::string NotInstalled = "『ぽるかむ』は正しくインストールされていません。\nCD-ROMからインストールしてからプレイしてください";

void Remove(const std::string& folder, const std::string& name) { std::filesystem::remove(folder + name); }

void WriteSystemData(const std::string& folder, const tagSYSTEMDATA& data) {
    platform::NativeMakeDirectories(folder + "Saves");
    const auto bytes = SerializeSystemData(data);
    fixtures::WriteFile(folder + "Saves/PelmiraX.SAV", {bytes.begin(), bytes.end()});
}

TEST(ShellStartUp, TheSampleGameStartsAndRunsPacedFrames) {
    ShellDriver d;
    ASSERT_TRUE(d.Start());
    EXPECT_TRUE(d.TakeBoxes().empty());
    TMainForm& f = *d.Form;
    EXPECT_EQ(f.GameState, gsStartUp);
    EXPECT_FALSE(f.Busy);
    EXPECT_TRUE(d.Window.IsOpen());
    EXPECT_TRUE(d.Window.IsShown());
    EXPECT_EQ(d.Window.ClientWidth(), 800);
    EXPECT_EQ(d.Window.ClientHeight(), 600);
    EXPECT_EQ(d.Window.Caption, "『ぽるかむ』");
    ASSERT_NE(f.ScnPlay, nullptr);
    ASSERT_NE(f.DibBox, nullptr);
    EXPECT_EQ(f.DataArchive, f.ScnPlay->DataArc.get());
    ASSERT_NE(f.SysMenu, nullptr);
    ASSERT_NE(f.SysMenuBase, nullptr);
    ASSERT_NE(f.SysMenuBack, nullptr);
    EXPECT_EQ(f.SysMenu->GetBase(), f.SysMenuBack.get());
    EXPECT_EQ(f.SysMenuBack->BytesPerPixel, 3);
    EXPECT_EQ(f.SysMenuBack->Width, f.SysMenuBase->Width);
    EXPECT_EQ(f.SysMenuBack->X, 580);
    EXPECT_EQ(f.SysMenuBack->Y, 20);
    EXPECT_TRUE(f.SysMenu->RightCancels);
    ASSERT_NE(f.WinMenu, nullptr);
    EXPECT_EQ(f.WinMenu->GetBase(), nullptr);
    EXPECT_EQ(f.WinMenu->MaskTarget, f.ScnPlay->Bg);
    EXPECT_NE(f.SavePanel, nullptr);
    ASSERT_NE(f.Store, nullptr);
    EXPECT_EQ(f.Store->Name, "Store");
    EXPECT_EQ(f.TitleMenu, nullptr);
    EXPECT_EQ(f.DialogMenu, nullptr);
    EXPECT_NE(f.DibBox->FindBal("CURSOR"), nullptr);
    EXPECT_EQ(f.DibBox->GetLayoutCount(), 12);
    // The four frames came from the data archive; with a frame the text
    // counts from it.
    for (const char* name : {"イベント", "選択パネル", "選択パネルF", "入力"}) {
        const tagTXTLAYOUT* layout = f.DibBox->FindLayout(name);
        ASSERT_NE(layout, nullptr) << name;
        EXPECT_NE(layout->FrameUnit, nullptr) << name;
    }
    EXPECT_EQ(f.DibBox->FindLayout("イベント")->TextRect.Left, 266);
    EXPECT_EQ(f.DibBox->FindLayout("イベント")->TextRect.Top, 470);
    EXPECT_EQ(f.DibBox->FindLayout("入力")->TextRect.Left, 340);
    EXPECT_EQ(f.DibBox->FindLayout("入力")->TextRect.Top, 355);
    EXPECT_EQ(f.FaceName, "ＭＳ ゴシック");
    EXPECT_EQ(f.FaceIndex, 0);
    EXPECT_EQ(f.GameFolder, d.Folder);
    EXPECT_EQ(f.PicturePath, "Pelmira.BMX");
    EXPECT_EQ(f.VoicePath, "Pelmira.VPK");
    EXPECT_EQ(f.MusicPath, "Pelmira.wsm");
    EXPECT_EQ(f.ScnPlay->VoiceArchive, "Pelmira.VPK");
    EXPECT_EQ(f.ScnPlay->Rng, &d.Random);
    EXPECT_EQ(f.DibBox->Rng, &d.Random);
    EXPECT_EQ(f.ScnPlay->ReadOnlySkipSwitch, 1);
    // The name tables came with the script archive.
    EXPECT_TRUE(f.ScnPlay->HasRegTbl);
    EXPECT_TRUE(f.ScnPlay->HasFlgTbl);
    // A first start makes the saves folder; the file comes at the close.
    EXPECT_TRUE(platform::NativeDirectoryExists(d.Folder + "Saves"));
    EXPECT_TRUE(d.SystemFileBytes().empty());
}

TEST(ShellStartUp, NoFrameRunsBeforeTheWindowIsShown) {
    ShellDriver d;
    d.Construct();
    ASSERT_TRUE(d.Form->FormCreate());
    const std::uint32_t state = d.Random.GetState();
    EXPECT_EQ(d.Frames(5), platform::LoopEnd::Starved);
    EXPECT_EQ(d.Random.GetState(), state);
    EXPECT_EQ(d.Form->GameState, gsStartUp);
    EXPECT_TRUE(d.Form->Busy);
    EXPECT_FALSE(d.Window.IsShown());
}

struct StartCase {
    const char* Name;
    std::function<void(ShellDriver::Options&)> Setup;
    // The boxes of the start-up; the game starts when none ends it.
    std::vector<std::string> Boxes;
    bool Starts;
    bool Constructed;
    std::function<void(ShellDriver&)> Check;
};

std::vector<StartCase> StartCases() {
    const auto without = [](std::string name) {
        return [name](ShellDriver::Options& o) { o.EditFolder = [name](const std::string& f, ShellDriver::Options&) { Remove(f, name); }; };
    };
    return {
        {"a desktop of exactly 800 x 600 starts full screen",
         [](ShellDriver::Options& o) {
             o.DesktopWidth = 800;
             o.DesktopHeight = 600;
         },
         {}, true, true, [](ShellDriver& d) { EXPECT_EQ(d.Form->SystemData.FullScreen, 1); }},
        {"a larger desktop keeps the window",
         [](ShellDriver::Options&) {}, {}, true, true,
         [](ShellDriver& d) { EXPECT_EQ(d.Form->SystemData.FullScreen, 0); }},
        {"a desktop of 801 x 600 is still a small one",
         [](ShellDriver::Options& o) {
             o.DesktopWidth = 801;
             o.DesktopHeight = 600;
         },
         {}, true, true, [](ShellDriver& d) { EXPECT_EQ(d.Form->SystemData.FullScreen, 1); }},
        {"799 x 600 refuses to start",
         [](ShellDriver::Options& o) {
             o.DesktopWidth = 799;
             o.DesktopHeight = 600;
         },
         {ScreenMode}, false, false, nullptr},
        {"800 x 599 refuses to start",
         [](ShellDriver::Options& o) {
             o.DesktopWidth = 800;
             o.DesktopHeight = 599;
         },
         {ScreenMode}, false, false, nullptr},
        {"no display at all refuses to start",
         [](ShellDriver::Options& o) {
             o.DesktopWidth = 0;
             o.DesktopHeight = 0;
         },
         {ScreenMode}, false, false, nullptr},
        {"a first argument without a trailing slash",
         [](ShellDriver::Options& o) { o.EditFolder = [](const std::string& f, ShellDriver::Options& opt) { opt.Arguments = {f.substr(0, f.size() - 1)}; }; },
         {}, true, true, [](ShellDriver& d) { EXPECT_EQ(d.Form->GameFolder, d.Folder); }},
        {"a relative first argument",
         [](ShellDriver::Options& o) {
             o.EditFolder = [](const std::string& f, ShellDriver::Options& opt) {
                 std::filesystem::current_path(f + "..");
                 opt.Arguments = {"game"};
             };
         },
         {}, true, true,
         [](ShellDriver& d) {
             EXPECT_EQ(d.Form->GameFolder, d.Folder);
             EXPECT_EQ(d.Form->FindDataFile("Pelmira.wsm"), "Pelmira.wsm");
         }},
        {"a first argument without Pelmira.arc leaves the executable's folder",
         [](ShellDriver::Options& o) {
             o.EditFolder = [](const std::string& f, ShellDriver::Options& opt) {
                 opt.Arguments = {f + "Saves"};
                 opt.ExecutableFolder = f;
             };
         },
         {}, true, true, [](ShellDriver& d) { EXPECT_EQ(d.Form->GameFolder, d.Folder); }},
        {"the executable's folder without the game",
         [](ShellDriver::Options& o) { o.FolderArgument = false; }, {MissingFiles}, false, true, nullptr},
        {"no game folder at all",
         [](ShellDriver::Options& o) {
             o.FolderArgument = false;
             o.NoExecutableFolder = true;
         },
         {NotInstalled}, false, false, nullptr},
        {"no script archive", without("Pelmira.scb"), {MissingFiles}, false, true, nullptr},
        {"no data archive", without("Pelmira.arc"), {MissingFiles}, false, true, nullptr},
        {"no music bank", without("Pelmira.wsm"), {MissingFiles}, false, true, nullptr},
        {"the bank only in the install folder, with a trailing slash",
         [](ShellDriver::Options& o) {
             o.EditFolder = [](const std::string& f, ShellDriver::Options& opt) {
                 platform::NativeMakeDirectories(f + "../install");
                 std::filesystem::rename(f + "Pelmira.wsm", f + "../install/Pelmira.wsm");
                 opt.InstallFolder = f + "../install/";
             };
         },
         {}, true, true,
         [](ShellDriver& d) { EXPECT_EQ(d.Form->MusicPath, d.Folder + "../install/Pelmira.wsm"); }},
        {"the bank only in the install folder, without a trailing slash",
         [](ShellDriver::Options& o) {
             o.EditFolder = [](const std::string& f, ShellDriver::Options& opt) {
                 platform::NativeMakeDirectories(f + "../install");
                 std::filesystem::rename(f + "Pelmira.wsm", f + "../install/Pelmira.wsm");
                 opt.InstallFolder = f + "../install";
             };
         },
         {}, true, true,
         [](ShellDriver& d) { EXPECT_EQ(d.Form->MusicPath, d.Folder + "../install/Pelmira.wsm"); }},
        {"a game folder whose machine name reads as other Shift-JIS",
         [](ShellDriver::Options& o) { o.FolderName = fixtures::Utf8(u8"ア"); }, {}, true, true,
         [](ShellDriver& d) {
             EXPECT_EQ(d.Form->GameFolder, d.Folder);
             EXPECT_NE(d.Form->ScnPlay->PictureArc, nullptr);
         }},
        {"names of another case are found",
         [](ShellDriver::Options& o) {
             o.EditFolder = [](const std::string& f, ShellDriver::Options&) {
                 std::filesystem::rename(f + "Pelmira.scb", f + "PELMIRA.SCB");
                 std::filesystem::rename(f + "Pelmira.BMX", f + "pelmira.bmx");
             };
         },
         {}, true, true, nullptr},
        {"an archive that cannot be read as one",
         [](ShellDriver::Options& o) {
             o.EditFolder = [](const std::string& f, ShellDriver::Options&) { fixtures::WriteFile(f + "Pelmira.arc", {'A', 'R', 'C'}); };
         },
         {MissingFiles}, false, true, nullptr},
        {"a picture archive that cannot be read as one",
         [](ShellDriver::Options& o) {
             o.EditFolder = [](const std::string& f, ShellDriver::Options&) { fixtures::WriteFile(f + "Pelmira.BMX", {}); };
         },
         {MissingFiles}, false, true, nullptr},
        {"an unknown face starts with the first one",
         [](ShellDriver::Options& o) {
             o.EditFolder = [](const std::string& f, ShellDriver::Options&) {
                 tagSYSTEMDATA data = NewSystemData();
                 SetFaceName(data, "ＭＳ Ｐゴシック");
                 WriteSystemData(f, data);
             };
         },
         {}, true, true,
         [](ShellDriver& d) {
             EXPECT_EQ(d.Form->FaceName, "ＭＳ ゴシック");
             EXPECT_EQ(d.Form->FaceIndex, 0);
             EXPECT_EQ(d.Form->DibBox->Font->Name, "ＭＳ ゴシック");
         }},
        {"a file of only the magic: every setting 0",
         [](ShellDriver::Options& o) {
             o.EditFolder = [](const std::string& f, ShellDriver::Options&) {
                 platform::NativeMakeDirectories(f + "Saves");
                 fixtures::WriteFile(f + "Saves/PelmiraX.SAV", {'P', 'L', 'M', '1'});
             };
         },
         {}, true, true,
         [](ShellDriver& d) {
             EXPECT_EQ(d.Form->SystemData.MusicVolume, 0);
             EXPECT_EQ(d.Form->ScnPlay->MessageSpeed, 0);
             EXPECT_FALSE(d.Form->DibBox->Shadow);
             EXPECT_EQ(d.Form->SystemData.Reserved060, 0);
         }},
        {"a file of another magic: the new record",
         [](ShellDriver::Options& o) {
             o.EditFolder = [](const std::string& f, ShellDriver::Options&) {
                 platform::NativeMakeDirectories(f + "Saves");
                 fixtures::WriteFile(f + "Saves/PelmiraX.SAV", std::vector<std::uint8_t>(9728, 'X'));
             };
         },
         {}, true, true,
         [](ShellDriver& d) {
             EXPECT_EQ(d.Form->SystemData.MusicVolume, 70);
             EXPECT_EQ(d.Form->ScnPlay->MessageSpeed, 1);
             EXPECT_TRUE(d.Form->DibBox->Shadow);
             EXPECT_EQ(d.Form->SystemData.Reserved060, 200);
         }},
        {"the second face is kept",
         [](ShellDriver::Options& o) {
             o.EditFolder = [](const std::string& f, ShellDriver::Options&) {
                 tagSYSTEMDATA data = NewSystemData();
                 SetFaceName(data, "ＭＳ 明朝");
                 WriteSystemData(f, data);
             };
         },
         {}, true, true,
         [](ShellDriver& d) {
             EXPECT_EQ(d.Form->FaceName, "ＭＳ 明朝");
             EXPECT_EQ(d.Form->FaceIndex, 1);
         }},
    };
}

TEST(ShellStartUp, StartUpTable) {
    for (const StartCase& c : StartCases()) {
        SCOPED_TRACE(c.Name);
        ShellDriver::Options options;
        c.Setup(options);
        ShellDriver d(options);
        EXPECT_EQ(d.Start(), c.Starts);
        EXPECT_EQ(d.Form->Constructed(), c.Constructed);
        EXPECT_EQ(d.TakeBoxes(), c.Boxes);
        if (c.Starts) {
            EXPECT_FALSE(d.Loop.QuitRequested());
            EXPECT_EQ(d.Form->GameState, gsStartUp);
        } else {
            // The loop ends at once: no frame ever runs.
            EXPECT_TRUE(d.Loop.QuitRequested());
            const std::uint32_t state = d.Random.GetState();
            EXPECT_EQ(d.Frames(3), platform::LoopEnd::Quit);
            EXPECT_EQ(d.Random.GetState(), state);
            EXPECT_EQ(d.Loop.IdleCalls(), 0u);
        }
        if (!c.Constructed) {
            EXPECT_EQ(d.Form->ScnPlay, nullptr);
        }
        if (c.Check) c.Check(d);
    }
}

} // namespace

namespace {

std::vector<std::string> Ops(const platform::HeadlessSound& sound, std::size_t from = 0) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < sound.Calls.size(); ++i) out.push_back(sound.Calls[i].Text());
    return out;
}

TEST(ShellStartUp, OneStartMakesTheCallsOfItsSteps) {
    ShellDriver::Options options;
    options.EditFolder = [](const std::string& f, ShellDriver::Options&) {
        tagSYSTEMDATA data = NewSystemData();
        data.MessageSpeed = 2;
        data.AutoWait = 45;
        data.Spare = 7;
        data.EffectLevel = 1;
        data.SkipMode = 1;
        data.SoundOff = 5;
        data.MusicVolume = 61;
        data.EffectVolume = 62;
        data.VoiceVolume = 63;
        data.ReadBits[3] = 0x81;
        data.CgSeen[1] = 0x10;
        data.ScenarioSeen[2] = 0x20;
        data.VoiceOff[0] = 0x04;
        WriteSystemData(f, data);
    };
    ShellDriver d(options);
    ASSERT_TRUE(d.Start());
    const std::vector<std::string> calls = Ops(d.Sound);
    ASSERT_GE(calls.size(), 8u + 6u);
    // Step 6, with the switch bits: music (bit 0) and effects (bit 2) off.
    const std::vector<std::string> library(calls.begin(), calls.begin() + 8);
    EXPECT_EQ(library, (std::vector<std::string>{
                           "VL_Init()", "VL_LoadWSM(\"Pelmira.wsm\")", "VL_SetWSMVolume(61)", "VL_SetWavVolume(62)",
                           "VL_SetVoiceVolume(63)", "VL_SetWSMEnabled(0)", "VL_SetVoiceEnabled(1)",
                           "VL_SetWavEnabled(0)"}));
    // Step 13: the six effects, each from the data archive, in order.
    std::vector<std::string> aliases;
    for (const auto& call : d.Sound.Calls)
        if (call.Op == "VL_LoadStaticWav") {
            ASSERT_EQ(call.Args.size(), 4u);
            EXPECT_EQ(call.Args[0], "\"Pelmira.arc\"");
            EXPECT_EQ(call.Args[2], "4454");
            aliases.push_back(call.Args[3].substr(1, call.Args[3].size() - 2));
        }
    EXPECT_EQ(aliases, (std::vector<std::string>{"click", "focus", "count", "start", "keydown", "miss"}));
    for (const char* alias : {"click", "focus", "count", "start", "keydown", "miss"})
        EXPECT_TRUE(d.Sound.HasStaticWav(alias)) << alias;

    // Step 7: the settings, the auto speed from the message speed.
    const TScnPlay& p = *d.Form->ScnPlay;
    EXPECT_EQ(p.MessageSpeed, 2);
    EXPECT_EQ(p.AutoMessageSpeed, 2);
    EXPECT_EQ(p.AutoWait, 45);
    EXPECT_EQ(p.Spare, 7);
    EXPECT_EQ(p.EffectLevel, 1);
    EXPECT_EQ(p.ReadOnlySkip, 1);
    // Step 12: the four blocks.
    EXPECT_EQ(p.ReadBitmap[3], 0x81);
    EXPECT_EQ(p.CGSeen[1], 0x10);
    EXPECT_EQ(p.ScenarioSeen[2], 0x20);
    EXPECT_EQ(p.VoiceOff[0], 0x04);
    // No archive was asked for an entry it lacks.
    EXPECT_TRUE(d.TakeBoxes().empty());
}

TEST(ShellStartUp, MissingEntriesOfTheDataArchiveLeaveTheirObjectsOut) {
    ShellDriver::Options options;
    options.EditGame = [](fixtures::SampleGame& game) {
        game.Data = fixtures::ArcgWriter();
        game.Data.Add("DATA", "other.bin", std::string("x"));
    };
    ShellDriver d(options);
    ASSERT_TRUE(d.Start());
    EXPECT_EQ(d.Form->SysMenu, nullptr);
    EXPECT_EQ(d.Form->SysMenuBase, nullptr);
    EXPECT_EQ(d.Form->WinMenu, nullptr);
    // The bundle is there, empty.
    EXPECT_NE(d.Form->DibBox->FindBal("CURSOR"), nullptr);
    EXPECT_FALSE(d.Sound.HasStaticWav("click"));
    // One message for each entry asked for; the game goes on.
    EXPECT_FALSE(d.TakeBoxes().empty());
    EXPECT_NE(d.Frames(3), platform::LoopEnd::Quit);
}

TEST(ShellStartUp, TheGlyphProbeDecidesEachRun) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failing" : "working");
        ShellDriver::Options options;
        options.EditFolder = [fails](const std::string& f, ShellDriver::Options&) {
            tagSYSTEMDATA data = NewSystemData();
            data.NoAntiAlias = fails ? 0 : 1;
            WriteSystemData(f, data);
        };
        ShellDriver d(options);
        if (fails) d.Glyphs.SetFailing(0x8140);
        d.Construct();
        ASSERT_TRUE(d.Form->FormCreate());
        EXPECT_EQ(d.Form->SystemData.NoAntiAlias, fails ? 1 : 0);
        EXPECT_EQ(d.Form->DibBox->GlyphMode, !fails);
    }
}

} // namespace

namespace {

const std::string PictureDisc = "画像データがありません。『ぽるかむ』のDVD-ROMを挿入してください";
const std::string VoiceDisc = "音声データがありません。『ぽるかむ』のDVD-ROMを挿入してください";

struct DiscCase {
    const char* Name;
    // Moved from the game folder to the first disc, to the second disc, or removed.
    std::vector<std::string> ToDisc1, ToDisc2, Removed;
    std::vector<MessageAnswer> Answers;
    std::vector<std::string> Boxes;
    bool Starts;
    // Relative to the test folder.
    std::string Pictures, Voices;
    std::uint64_t Slept;
    // The first disc is mounted while the box of this number stands (1 the
    // first); 0: mounted from the start.
    std::size_t Disc1MountedAtBox = 0;
};

TEST(ShellStartUp, TheDiscSearchAsksForTheDiscUntilCancelled) {
    const std::vector<DiscCase> cases = {
        {"both archives in the game folder", {}, {}, {}, {}, {}, true, "Pelmira.BMX", "Pelmira.VPK", 0},
        {"the pictures on a disc, the voices nowhere", {"Pelmira.BMX"}, {}, {"Pelmira.VPK"}, {}, {}, true,
         "disc1/Pelmira.BMX", "disc1/Pelmira.VPK", 0},
        {"both on a disc", {"Pelmira.BMX", "Pelmira.VPK"}, {}, {}, {}, {}, true, "disc1/Pelmira.BMX",
         "disc1/Pelmira.VPK", 0},
        {"the voices alone on the second disc", {}, {"Pelmira.VPK"}, {}, {}, {}, true, "Pelmira.BMX",
         "disc2/Pelmira.VPK", 0},
        {"two discs with the pictures: the first in byte order", {"Pelmira.BMX"}, {"Pelmira.BMX"}, {}, {}, {}, true,
         "disc1/Pelmira.BMX", "Pelmira.VPK", 0},
        {"no pictures anywhere, OK then Cancel", {}, {}, {"Pelmira.BMX"},
         {MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::Cancel},
         {PictureDisc, PictureDisc, PictureDisc, MissingFiles}, false, "", "", 1000},
        {"the disc inserted at the second box, OK, OK", {"Pelmira.BMX", "Pelmira.VPK"}, {}, {},
         {MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::Cancel}, {PictureDisc, PictureDisc}, true,
         "disc1/Pelmira.BMX", "disc1/Pelmira.VPK", 1000, 2},
        {"the voices' disc inserted at the first box, OK", {"Pelmira.VPK"}, {}, {},
         {MessageAnswer::Ok, MessageAnswer::Cancel}, {VoiceDisc}, true, "Pelmira.BMX", "disc1/Pelmira.VPK", 500, 1},
        {"no pictures anywhere and a request that could not be shown", {}, {}, {"Pelmira.BMX"},
         {MessageAnswer::NotShown}, {PictureDisc, MissingFiles}, false, "", "", 0},
        {"no voices anywhere, Cancel", {}, {}, {"Pelmira.VPK"}, {MessageAnswer::Cancel}, {VoiceDisc, MissingFiles},
         false, "", "", 0},
    };
    for (const DiscCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ShellDriver::Options options;
        std::string mountsPath, mounted;
        options.EditFolder = [&](const std::string& f, ShellDriver::Options& o) {
            const std::string root = f.substr(0, f.size() - 5);
            platform::NativeMakeDirectories(root + "disc1");
            platform::NativeMakeDirectories(root + "disc2");
            for (const auto& name : c.ToDisc2)
                std::filesystem::copy_file(f + name, root + "disc2/" + name);
            for (const auto& name : c.ToDisc1) std::filesystem::rename(f + name, root + "disc1/" + name);
            for (const auto& name : c.ToDisc2) std::filesystem::remove(f + name);
            for (const auto& name : c.Removed) std::filesystem::remove(f + name);
            // The discs as the machine lists them, the second first, beside a
            // folder of another file system that holds everything.
            const std::string before = "/dev/sr1 " + root + "disc2 udf ro 0 0\n" + "/dev/sda1 " + f + " ext4 rw 0 0\n";
            mounted = before + "/dev/sr0 " + root + "disc1 iso9660 ro 0 0\n";
            const std::string& table = c.Disc1MountedAtBox == 0 ? mounted : before;
            mountsPath = o.MountsPath = root + "mounts-table";
            fixtures::WriteFile(o.MountsPath, {table.begin(), table.end()});
        };
        ShellDriver d(options);
        d.Messages.Answers.assign(c.Answers.begin(), c.Answers.end());
        d.Messages.OnShown = [&](const platform::RecordedMessageBoxes::Shown&) {
            if (d.Messages.Boxes.size() == c.Disc1MountedAtBox)
                fixtures::WriteFile(mountsPath, {mounted.begin(), mounted.end()});
        };
        EXPECT_EQ(d.Start(), c.Starts);
        EXPECT_EQ(d.TakeBoxes(), c.Boxes);
        for (const auto& box : d.Messages.Boxes)
            if (box.Text != MissingFiles) {
                EXPECT_EQ(box.Buttons, platform::MessageButtons::OkCancel);
            }
        EXPECT_EQ(d.Clock.TotalSlept(), c.Slept);
        if (!c.Starts) continue;
        // A disc's archive by its mount point, one of the game folder by its name.
        const auto where = [&](const std::string& path) {
            return path.rfind("disc", 0) == 0 ? d.Dir.Path() + "/" + path : path;
        };
        EXPECT_EQ(d.Form->PicturePath, where(c.Pictures));
        EXPECT_EQ(d.Form->VoicePath, where(c.Voices));
        // The start-up went on with the archives it found: the title picture
        // comes from the one found, without a message.
        ASSERT_NE(d.Form->ScnPlay, nullptr);
        ASSERT_NE(d.Form->ScnPlay->PictureArc, nullptr);
        EXPECT_TRUE(d.RunUntil([&] { return d.State() == gsTitle && d.Form->SubState == 3; }, 10, "the title"));
        EXPECT_EQ(d.TakeBoxes(), std::vector<std::string>{});
    }
}

// Desktops mount a disc under the user's name and the disc's label: the
// archives found there open, and the voices reach the player.
TEST(ShellStartUp, ADiscMountedUnderJapaneseLettersIsRead) {
    const auto u8 = [](const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); };
    std::string disc;
    ShellDriver::Options options;
    options.EditFolder = [&](const std::string& f, ShellDriver::Options& o) {
        const std::string root = f.substr(0, f.size() - 5);
        disc = root + u8(u8"ユーザー/ディスク ソフト");
        platform::NativeMakeDirectories(disc);
        for (const char* name : {"Pelmira.BMX", "Pelmira.VPK"})
            std::filesystem::rename(f + name, disc + "/" + name);
        const std::string table = "/dev/sr0 " + root + u8(u8"ユーザー/ディスク\\040ソフト") + " udf ro 0 0\n";
        o.MountsPath = root + "mounts-table";
        fixtures::WriteFile(o.MountsPath, {table.begin(), table.end()});
    };
    ShellDriver d(options);
    ASSERT_TRUE(d.Start()) << ::testing::PrintToString(d.TakeBoxes());
    EXPECT_TRUE(d.TakeBoxes().empty());
    ASSERT_NE(d.Form->ScnPlay->PictureArc, nullptr);
    EXPECT_EQ(platform::ResolveGamePath(d.Form->PicturePath), disc + "/Pelmira.BMX");
    EXPECT_EQ(platform::ResolveGamePath(d.Form->ScnPlay->VoiceArchive), disc + "/Pelmira.VPK");
}

TEST(ShellStartUp, DataFilesAreFoundHereThenInTheGameFolderThenOnADisc) {
    ShellDriver::Options options;
    options.EditFolder = [](const std::string& f, ShellDriver::Options& o) {
        platform::NativeMakeDirectories(f + "../disc");
        fixtures::WriteFile(f + "../disc/ONLY.MPG", {1});
        fixtures::WriteFile(f + "Movie.mpg", {1});
        const std::string table = "/dev/sr0 " + f + "../disc iso9660 ro 0 0\n";
        o.MountsPath = f + "../mounts-table";
        fixtures::WriteFile(o.MountsPath, {table.begin(), table.end()});
    };
    ShellDriver d(options);
    ASSERT_TRUE(d.Start());
    EXPECT_EQ(d.Form->FindDataFile("movie.MPG"), "movie.MPG");
    EXPECT_EQ(d.Form->FindDataFile("only.mpg"), d.Folder + "../disc/ONLY.MPG");
    EXPECT_EQ(d.Form->FindDataFile("none.mpg"), "");
    EXPECT_TRUE(d.TakeBoxes().empty());
}

} // namespace
