#include "graphics/Arcload.h"
#include "platform/Clock.h"
#include "platform/GtkDialogs.h"
#include "platform/HeadlessSound.h"
#include "platform/MessageBoxes.h"
#include "platform/ScriptedDialogs.h"
#include "shell/BonusDialogs.h"
#include "shell/BonusVoiceForm.h"
#include "shell/BonusWallForm.h"

#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/JpegWriter.h"
#include "tests/fixtures/PictureWriter.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/WaveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Step = platform::ScriptedDialogService::Step;

std::vector<std::uint8_t> Noise(std::size_t bytes, std::uint32_t seed) {
    std::vector<std::uint8_t> out(bytes);
    for (std::uint8_t& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return out;
}

// The picture as an image control shows it: top row first, red green blue.
std::vector<std::uint8_t> TopDownRgb(const fixtures::Picture& p, int width, int height) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3, 0xFF);
    const int stride = fixtures::PictureStride(p.Width, p.BitCount);
    for (int y = 0; y < std::min(height, p.Height); ++y)
        for (int x = 0; x < std::min(width, p.Width); ++x) {
            const std::uint8_t* s = p.Pixels.data() + static_cast<std::size_t>(p.Height - 1 - y) * stride;
            std::uint8_t* d = out.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            if (p.BitCount == 8) {
                const std::uint32_t c = p.Palette[s[x]];
                d[0] = static_cast<std::uint8_t>(c >> 16), d[1] = static_cast<std::uint8_t>(c >> 8);
                d[2] = static_cast<std::uint8_t>(c);
            } else {
                d[0] = s[x * 3 + 2], d[1] = s[x * 3 + 1], d[2] = s[x * 3];
            }
        }
    return out;
}

class BonusForms : public ::testing::Test {
protected:
    BonusForms()
        : Here(Game.Path()), Sound(Clock), Archive(Messages), Voice(Dialogs, Sound, Messages),
          Wall(Dialogs, Messages) {
        Messages.SetTitle("『ぽるかむ』");
        Dialogs.Desktop = Desktop.Path();
        Sound.VL_Init(nullptr);
        Sound.SetVoiceLength(1000);

        VoiceMp3 = Noise(150000, 1);
        Wallpaper = fixtures::MakeTestPicture(160, 120, 24, 7);
        Small = fixtures::MakeTestPicture(100, 50, 8, 8);
        Big = fixtures::MakeTestPicture(200, 150, 24, 9);
        Jpegs = {fixtures::MakeTestJpeg(80, 60), fixtures::MakeTestJpeg(102, 77), fixtures::MakeTestJpeg(128, 96)};

        VoiceWav = fixtures::ToneWav(22050, 1, 2205, 440);
        Data.Add("SE", "voice1", VoiceWav);
        Data.Add("DATA", "voice1.mp3", VoiceMp3);
        Data.Add("DATA", "wall1.bmp", fixtures::WriteBM(Wallpaper));
        Data.Add("DATA", "wall1_800.jpg", Jpegs[0]);
        Data.Add("DATA", "wall1_1024.jpg", Jpegs[1]);
        Data.Add("DATA", "wall1_1280.jpg", Jpegs[2]);
        Data.Add("DATA", "small.bmp", fixtures::WriteBM(Small));
        Data.Add("DATA", "big.bmp", fixtures::WriteBM(Big));
        WriteArchive(Data.Build());
    }

    void WriteArchive(const std::vector<std::uint8_t>& bytes) {
        Game.Write("Pelmira.arc", bytes);
        ASSERT_TRUE(Archive.Open("Pelmira.arc"));
    }

    std::size_t DesktopFiles() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Desktop.Path())) ++n;
        return n;
    }

    fixtures::TempDir Game;
    fixtures::TempDir Desktop;
    fixtures::ScopedCurrentDirectory Here;
    platform::ManualClock Clock;
    platform::HeadlessSound Sound;
    platform::RecordedMessageBoxes Messages;
    platform::ScriptedDialogService Dialogs;
    TArcLoad Archive;
    TBonusVoiceForm Voice;
    TBonusWallForm Wall;
    fixtures::ArcgWriter Data;
    std::vector<std::uint8_t> VoiceWav, VoiceMp3;
    fixtures::Picture Wallpaper, Small, Big;
    std::vector<std::vector<std::uint8_t>> Jpegs;
};

TEST_F(BonusForms, TheVoiceDialogShowsItsFormWithTheName) {
    Voice.Execute(&Archive, "voice1");
    ASSERT_EQ(Dialogs.Shown.size(), 1u);
    const platform::DialogLayout& form = Dialogs.Shown[0];
    EXPECT_EQ(form.Caption, "ボーナスアイテム");
    EXPECT_EQ(form.ClientWidth, 281);
    EXPECT_EQ(form.ClientHeight, 103);
    EXPECT_EQ(form.FontFace, "ＭＳ Ｐゴシック");
    EXPECT_EQ(form.FontHeight, -12);
    EXPECT_EQ(form.MessageCaption, "『ぽるかむ』");
    struct Expected {
        const char* Name;
        int Left, Top, Width, Height;
        const char* Caption;
        const char* Hint;
        bool Visible;
    } controls[] = {
        {"Label1", 8, 8, 0, 0, "クリアボーナス", "", true},
        {"VoiceNameLabel", 8, 32, 0, 0, "voice1", "", true},
        {"PlayBitBtn", 8, 56, 75, 25, "再生", "ボーナス音声を再生します", true},
        {"SaveButton", 96, 56, 89, 25, "ファイルに保存", "ボーナス音声をファイルに保存します", true},
        {"CloseButton", 200, 56, 75, 25, "閉じる", "", true},
        {"StopBitBtn", 8, 56, 75, 25, "停止", "ボーナス音声を再生します", false},
    };
    ASSERT_EQ(form.Controls.size(), std::size(controls));
    for (std::size_t i = 0; i < std::size(controls); ++i) {
        SCOPED_TRACE(controls[i].Name);
        const platform::DialogControl& c = form.Controls[i];
        EXPECT_EQ(c.Name, controls[i].Name);
        EXPECT_EQ(c.Left, controls[i].Left);
        EXPECT_EQ(c.Top, controls[i].Top);
        EXPECT_EQ(c.Width, controls[i].Width);
        EXPECT_EQ(c.Height, controls[i].Height);
        EXPECT_EQ(c.Caption, controls[i].Caption);
        EXPECT_EQ(c.Hint, controls[i].Hint);
        EXPECT_EQ(c.Visible, controls[i].Visible);
    }
    // Closing stops every effect.
    EXPECT_EQ(Sound.CallTexts().back(), "VL_StopWavAll()");
    EXPECT_FALSE(Voice.Visible());
}

TEST_F(BonusForms, PlayAndStopTakeEachOthersPlaceAndTheUpdateFollowsTheVoice) {
    Dialogs.Steps = {Step::Click("PlayBitBtn"), Step::Tick(), Step::Click("StopBitBtn"), Step::Click("PlayBitBtn"),
                     Step::CloseWindow()};
    Voice.Execute(&Archive, "voice1");
    EXPECT_TRUE(Dialogs.Refused.empty());
    ASSERT_EQ(Dialogs.Traces.size(), 5u);
    const std::vector<std::string> playing{"Label1", "VoiceNameLabel", "SaveButton", "CloseButton", "StopBitBtn"};
    const std::vector<std::string> idle{"Label1", "VoiceNameLabel", "PlayBitBtn", "SaveButton", "CloseButton"};
    EXPECT_EQ(Dialogs.Traces[0].Visible, playing);
    EXPECT_EQ(Dialogs.Traces[1].Visible, playing) << "the voice still plays at the update";
    EXPECT_EQ(Dialogs.Traces[2].Visible, idle);
    EXPECT_EQ(Dialogs.Traces[3].Visible, playing);
    const auto calls = Sound.CallTexts();
    const std::string play = "VL_PlayVoice(\"Pelmira.arc\", " + std::to_string(Data.LastLayout().EntryOffsets[0]) + ", " +
                             std::to_string(VoiceWav.size()) + ", 100)";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), play), 2) << ::testing::PrintToString(calls);

    // The buttons keep their state to the next opening; the first update
    // after the voice ended brings the play button back.
    Clock.Advance(1000);
    Dialogs.Traces.clear();
    Dialogs.Steps = {Step::Tick()};
    Voice.Execute(&Archive, "voice1");
    EXPECT_EQ(Dialogs.Shown[1].Controls[TBonusVoiceForm::StopBitBtn].Visible, true);
    EXPECT_EQ(Dialogs.Traces[0].Visible, idle);
}

TEST_F(BonusForms, PlayThenSaveStopsTheVoiceAndTheUpdateBringsPlayBack) {
    Dialogs.Steps = {Step::Click("PlayBitBtn"), Step::Click("SaveButton"), Step::Tick()};
    Dialogs.Files = {std::nullopt};
    Voice.Execute(&Archive, "voice1");
    ASSERT_EQ(Dialogs.Traces.size(), 4u);
    EXPECT_EQ(Dialogs.Traces[1].Visible.back(), "StopBitBtn") << "no update yet";
    EXPECT_EQ(Dialogs.Traces[2].Visible[2], "PlayBitBtn");
    EXPECT_EQ(Sound.VL_IsVoicePlaying(), 0);

    // The save dialog asked; its cancel wrote nothing and said nothing.
    ASSERT_EQ(Dialogs.Choosers.size(), 1u);
    const platform::SaveFileRequest& ask = Dialogs.Choosers[0];
    EXPECT_EQ(ask.Title, "ボーナス音声の保存");
    EXPECT_EQ(ask.FilterName, "mp3ファイル(*.mp3)");
    EXPECT_EQ(ask.FilterPattern, "*.mp3");
    EXPECT_EQ(ask.DefaultExtension, "mp3");
    EXPECT_EQ(ask.Folder, Desktop.Path());
    EXPECT_EQ(ask.FileName, "voice1.mp3");
    EXPECT_TRUE(Dialogs.Messages.empty());
    EXPECT_TRUE(Messages.Boxes.empty());
    EXPECT_EQ(DesktopFiles(), 0u);
}

TEST_F(BonusForms, ExportsAreTheEntriesByteForByte) {
    struct Case {
        const char* What;
        int Size; // -1: the voice
        std::string Saved;
        const std::vector<std::uint8_t>* Bytes;
    } cases[] = {
        {"voice", -1, "音声ファイルを保存しました。", &VoiceMp3},
        {"800x600", 0, "画像ファイルを保存しました。", &Jpegs[0]},
        {"1024x768", 1, "画像ファイルを保存しました。", &Jpegs[1]},
        {"1280x960", 2, "画像ファイルを保存しました。", &Jpegs[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Dialogs.Messages.clear();
        const std::string path = Desktop / (std::string(c.What) + ".out");
        Dialogs.Files = {path};
        if (c.Size < 0) {
            Dialogs.Steps = {Step::Click("SaveButton")};
            Voice.Execute(&Archive, "voice1");
        } else {
            Dialogs.Steps = {Step::Choose("RadioGroup1", c.Size), Step::Click("SaveButton")};
            Wall.Execute(&Archive, "wall1");
        }
        EXPECT_EQ(Dialogs.Messages, std::vector<std::string>{c.Saved});
        EXPECT_EQ(Desktop.Read(std::string(c.What) + ".out"), *c.Bytes);
    }
    EXPECT_TRUE(Dialogs.Refused.empty());
    EXPECT_EQ(DesktopFiles(), std::size(cases));
    EXPECT_TRUE(Messages.Boxes.empty());
}

TEST_F(BonusForms, AnEntryThatRunsPastTheArchivesEndIsRefused) {
    // The mp3's index record claims more bytes than the file holds.
    std::vector<std::uint8_t> bytes = Data.Build();
    const std::uint32_t offset = Data.LastLayout().EntryOffsets[1];
    std::uint8_t record[8];
    const std::uint32_t size = static_cast<std::uint32_t>(VoiceMp3.size());
    std::memcpy(record, &offset, 4);
    std::memcpy(record + 4, &size, 4);
    auto at = std::search(bytes.begin() + Data.LastLayout().IndexOffset, bytes.end(), record, record + 8);
    ASSERT_NE(at, bytes.end());
    const std::uint32_t tooBig = static_cast<std::uint32_t>(bytes.size()) - offset + 1;
    std::memcpy(&*at + 4, &tooBig, 4);
    WriteArchive(bytes);

    Dialogs.Files = {Desktop / "voice1.mp3"};
    Dialogs.Steps = {Step::Click("SaveButton")};
    Voice.Execute(&Archive, "voice1");
    EXPECT_EQ(Dialogs.Messages, std::vector<std::string>{std::string(BonusSaveFailedText)});
    EXPECT_EQ(DesktopFiles(), 0u);
    EXPECT_FALSE(ExportArchiveRange("Pelmira.arc", 0xFFFFFFF0u, 0x20, Desktop / "x"));
    EXPECT_EQ(platform::OpenFileHandleCount(), 0);
}

TEST_F(BonusForms, AMissingEntryIsTheArchivesToReportAndNothingIsSaved) {
    Dialogs.Files = {Desktop / "nothing.mp3"};
    Dialogs.Steps = {Step::Click("PlayBitBtn"), Step::Click("SaveButton")};
    Voice.Execute(&Archive, "nothing");
    ASSERT_EQ(Messages.Boxes.size(), 2u);
    EXPECT_EQ(Messages.Boxes[0].Text, "ファイルが見つかりません:SE\\nothing");
    EXPECT_EQ(Messages.Boxes[1].Text, "ファイルが見つかりません:DATA\\nothing.mp3");
    EXPECT_TRUE(Dialogs.Messages.empty());
    EXPECT_EQ(Dialogs.Traces[0].Visible[2], "PlayBitBtn") << "nothing plays";
    EXPECT_EQ(DesktopFiles(), 0u);
}

TEST_F(BonusForms, AFolderThatCannotBeWrittenFailsAndLeavesAFileThereWhole) {
    std::string folder;
    const std::vector<std::uint8_t> old{1, 2, 3};
    if (::geteuid() != 0) {
        folder = Desktop / "locked";
        std::filesystem::create_directory(folder);
        Desktop.Write("locked/voice1.mp3", old);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    } else {
        folder = fixtures::UnwritableFolder(Desktop);
    }
    Dialogs.Files = {folder + "/voice1.mp3"};
    Dialogs.Steps = {Step::Click("SaveButton")};
    Voice.Execute(&Archive, "voice1");
    EXPECT_EQ(Dialogs.Messages, std::vector<std::string>{std::string(BonusSaveFailedText)});
    if (::geteuid() != 0) {
        EXPECT_EQ(Desktop.Read("locked/voice1.mp3"), old);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    }
}

TEST_F(BonusForms, AFullDiskLeavesAnExistingTargetWhole) {
    const std::vector<std::uint8_t> old(10, 0xAA);
    Desktop.Write("wall.jpg", old);
    Desktop.Write("voice1.mp3", old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    Dialogs.Files = {Desktop / "voice1.mp3", Desktop / "wall.jpg"};
    Dialogs.Steps = {Step::Click("SaveButton")};
    Voice.Execute(&Archive, "voice1");
    Dialogs.Steps = {Step::Choose("RadioGroup1", 2), Step::Click("SaveButton")};
    Wall.Execute(&Archive, "wall1");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(Dialogs.Messages, (std::vector<std::string>{std::string(BonusSaveFailedText), std::string(BonusSaveFailedText)}));
    EXPECT_EQ(Desktop.Read("voice1.mp3"), old);
    EXPECT_EQ(Desktop.Read("wall.jpg"), old);
    EXPECT_EQ(DesktopFiles(), 2u) << "no temporary file is left";
}

TEST_F(BonusForms, ANameTypedWithoutTheExtensionOverAFileIsAskedAbout) {
    const std::vector<std::uint8_t> old{5, 5};
    Desktop.Write("mine.mp3", old);
    Dialogs.Files = {Desktop / "mine", std::nullopt, Desktop / "mine"};
    Dialogs.Overwrites = {false, true};
    Dialogs.Steps = {Step::Click("SaveButton"), Step::Click("SaveButton")};
    Voice.Execute(&Archive, "voice1");
    EXPECT_EQ(Dialogs.Questions, (std::vector<std::string>{Desktop / "mine.mp3", Desktop / "mine.mp3"}));
    // The first "no" went back to the chooser, which was then cancelled.
    ASSERT_EQ(Dialogs.Choosers.size(), 3u);
    EXPECT_EQ(Dialogs.Choosers[1].FileName, "mine.mp3");
    EXPECT_EQ(Dialogs.Messages, std::vector<std::string>{"音声ファイルを保存しました。"});
    EXPECT_EQ(Desktop.Read("mine.mp3"), VoiceMp3);
    EXPECT_EQ(DesktopFiles(), 1u);
}

TEST_F(BonusForms, TheWallpaperDialogShowsItsFormAndKeepsTheSizeChosen) {
    Dialogs.Steps = {Step::Choose("RadioGroup1", 2), Step::Click("SaveButton"), Step::Click("CloseButton")};
    Wall.Execute(&Archive, "wall1");
    ASSERT_EQ(Dialogs.Shown.size(), 1u);
    const platform::DialogLayout& form = Dialogs.Shown[0];
    EXPECT_EQ(form.Caption, "ボーナスアイテム");
    EXPECT_EQ(form.ClientWidth, 322);
    EXPECT_EQ(form.ClientHeight, 193);
    struct Expected {
        const char* Name;
        int Left, Top, Width, Height;
        const char* Caption;
    } controls[] = {
        {"Label1", 8, 8, 0, 0, "クリアボーナス"},   {"NameLabel", 96, 8, 0, 0, "wall1"},
        {"Image1", 8, 28, 160, 120, ""},           {"RadioGroup1", 184, 28, 121, 117, "壁紙のサイズ"},
        {"SaveButton", 112, 160, 89, 25, "ファイルに保存"}, {"CloseButton", 216, 160, 89, 25, "閉じる"},
    };
    ASSERT_EQ(form.Controls.size(), std::size(controls));
    for (std::size_t i = 0; i < std::size(controls); ++i) {
        SCOPED_TRACE(controls[i].Name);
        EXPECT_EQ(form.Controls[i].Name, controls[i].Name);
        EXPECT_EQ(form.Controls[i].Left, controls[i].Left);
        EXPECT_EQ(form.Controls[i].Top, controls[i].Top);
        EXPECT_EQ(form.Controls[i].Width, controls[i].Width);
        EXPECT_EQ(form.Controls[i].Height, controls[i].Height);
        EXPECT_EQ(form.Controls[i].Caption, controls[i].Caption);
    }
    EXPECT_EQ(form.Controls[TBonusWallForm::RadioGroup1].Items,
              (std::vector<std::string>{"800x600", "1024x768", "1280x960"}));
    EXPECT_EQ(form.Controls[TBonusWallForm::RadioGroup1].ItemIndex, 1) << "1024x768 the first time";
    ASSERT_EQ(Dialogs.Choosers.size(), 1u);
    EXPECT_EQ(Dialogs.Choosers[0].FileName, "wall1_1280.jpg");
    EXPECT_EQ(Dialogs.Choosers[0].Title, "");
    EXPECT_EQ(Dialogs.Choosers[0].FilterName, "jpgファイル(*.jpg)");
    EXPECT_EQ(Dialogs.Choosers[0].DefaultExtension, "jpg");
    EXPECT_EQ(Dialogs.Traces.back().Step, "click CloseButton");

    Wall.Execute(&Archive, "wall1");
    EXPECT_EQ(Dialogs.Shown[1].Controls[TBonusWallForm::RadioGroup1].ItemIndex, 2);
    // The wallpaper dialog touches no sound.
    EXPECT_TRUE(std::none_of(Sound.Calls.begin(), Sound.Calls.end(),
                             [](const auto& c) { return c.Op != "VL_Init"; }));
}

TEST_F(BonusForms, ThePreviewIsThePictureUnscaledAndAMissingOneShowsNone) {
    struct Case {
        const char* Name;
        const fixtures::Picture* Picture;
    } cases[] = {{"wall1", &Wallpaper}, {"missing", nullptr}, {"small", &Small}, {"big", &Big}, {"missing", nullptr}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        Wall.Execute(&Archive, cases[i].Name);
        const platform::DialogImage& image = Dialogs.Shown[i].Controls[TBonusWallForm::Image1].Image;
        if (!cases[i].Picture) {
            EXPECT_TRUE(image.Empty()) << "not the last wallpaper's";
            continue;
        }
        EXPECT_EQ(image.Width, 160);
        EXPECT_EQ(image.Height, 120);
        EXPECT_EQ(image.Rgb, TopDownRgb(*cases[i].Picture, 160, 120));
    }
    ASSERT_EQ(Messages.Boxes.size(), 2u);
    EXPECT_EQ(Messages.Boxes[0].Text, "ファイルが見つかりません:DATA\\missing.bmp");
    EXPECT_EQ(platform::OpenFileHandleCount(), 0);
}

TEST_F(BonusForms, WithoutADisplayNothingIsShown) {
    Dialogs.DisplayAvailable = false;
    Voice.Execute(&Archive, "voice1");
    Wall.Execute(&Archive, "wall1");
    EXPECT_TRUE(Dialogs.Shown.empty());
    EXPECT_FALSE(Voice.Visible());
    EXPECT_FALSE(Voice.Dialog());
    // A click handler reached without a window does nothing.
    Voice.SaveButtonClick();
    Wall.SaveButtonClick();
    EXPECT_TRUE(Dialogs.Choosers.empty());
}

// The real dialogs on a virtual X server (a ctest entry of its own): each
// opens and is closed by a timer, as by its close button. Without a display
// they skip, unless PELMIRA_REQUIRE_X11 is set.
TEST(BonusFormsOnGtk, EachDialogOpensAndIsClosedByATimer) {
    platform::GtkDialogService dialogs(nullptr, nullptr);
    if (!dialogs.Available()) {
        if (std::getenv("PELMIRA_REQUIRE_X11")) FAIL() << "no display for GTK";
        GTEST_SKIP() << "no display";
    }
    dialogs.SetCloseAfter(300);
    fixtures::TempDir game;
    const fixtures::ScopedCurrentDirectory here(game.Path());
    fixtures::ArcgWriter data;
    data.Add("SE", "voice1", fixtures::ToneWav(22050, 1, 22050, 440));
    data.Add("DATA", "wall1.bmp", fixtures::WriteBM(fixtures::MakeTestPicture(160, 120, 24, 3)));
    game.Write("Pelmira.arc", data.Build());
    platform::ManualClock clock;
    platform::HeadlessSound sound(clock);
    sound.VL_Init(nullptr);
    platform::RecordedMessageBoxes messages;
    TArcLoad archive(messages);
    ASSERT_TRUE(archive.Open("Pelmira.arc"));

    TBonusVoiceForm voice(dialogs, sound, messages);
    voice.Execute(&archive, "voice1");
    ASSERT_NE(voice.Dialog(), nullptr);
    EXPECT_FALSE(voice.Visible());
    // The buttons followed the voice while the dialog was up.
    const auto calls = sound.CallTexts();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "VL_IsVoicePlaying()"), calls.end());
    EXPECT_EQ(calls.back(), "VL_StopWavAll()");

    TBonusWallForm wall(dialogs, messages);
    wall.Execute(&archive, "wall1");
    wall.Execute(&archive, "wall1");
    EXPECT_FALSE(wall.Visible());
    EXPECT_EQ(wall.Dialog()->ItemIndex(TBonusWallForm::RadioGroup1), 1);
    EXPECT_TRUE(messages.Boxes.empty());
}

} // namespace
