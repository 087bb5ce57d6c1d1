// The title screen on the sample game: the opening movie, the picture, menu
// and music that follow it, the entries, and the way back from a game.
#include "tests/shell/ShellDriver.h"
#include "tests/shell/WaitingScenarios.h"

#include "graphics/MenuMan.h"
#include "platform/NativeFiles.h"
#include "scenario/ScnPlay.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::ShellDriver;

// The sample title menu's entries: 200 x 40 from (300, 330), 48 apart.
int EntryX() { return 400; }
int EntryY(int index) { return 350 + 48 * index; }

// The sound calls since the last look, queries left out.
std::vector<std::string> TakeSound(ShellDriver& driver) {
    std::vector<std::string> calls;
    for (const auto& call : driver.Sound.Calls)
        if (call.Op.rfind("VL_Get", 0) != 0 && call.Op.rfind("VL_Is", 0) != 0) calls.push_back(call.Text());
    driver.Sound.Calls.clear();
    return calls;
}

bool Has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

int PlayCalls(const ShellDriver& driver) {
    return static_cast<int>(std::count_if(driver.Movie.Calls.begin(), driver.Movie.Calls.end(),
                                          [](const std::string& c) { return c.rfind("Play ", 0) == 0; }));
}

bool TitleUp(ShellDriver& driver) { return driver.State() == gsTitle && driver.Form->SubState == 3; }

// The title picture of the sample game is drawn where no menu item lies.
void ExpectTitleOnScreen(ShellDriver& driver) {
    TMainForm& form = *driver.Form;
    ASSERT_TRUE(form.TitleMenu);
    // An entry in its normal colour (red, green, blue 40, 60, 120; the
    // client pixel is blue, green, red).
    const std::uint8_t* item = driver.Window.ClientPixel(EntryX(), EntryY(0));
    EXPECT_EQ(item[0], 120);
    EXPECT_EQ(item[1], 60);
    EXPECT_EQ(item[2], 40);
}

TEST(TitleScreenTest, WithoutTheMovieTheTitleFollowsAtOnce) {
    ShellDriver driver;
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(driver.RunUntil([&] { return driver.State() == gsTitle; }, 5, "the title state"));
    EXPECT_EQ(driver.Form->SubState, 0);
    driver.Frames(1);
    // No movie file: the picture and the menu come at the next frame.
    EXPECT_EQ(driver.Form->SubState, 2);
    EXPECT_FALSE(driver.Form->SysMenu && driver.Form->SysMenu->Active);
    EXPECT_FALSE(driver.Form->WinMenu && driver.Form->WinMenu->Active);
    EXPECT_EQ(PlayCalls(driver), 0);
    TakeSound(driver);
    const std::size_t presents = driver.Window.Presents.size();
    driver.Frames(1);
    EXPECT_TRUE(TitleUp(driver));
    EXPECT_TRUE(Has(TakeSound(driver), "VL_PlayWSM(20)"));
    EXPECT_GT(driver.Window.Presents.size(), presents);
    ExpectTitleOnScreen(driver);
}

TEST(TitleScreenTest, TheMovieFirstThenPictureMenuAndMusicInOneFrame) {
    ShellDriver::Options options;
    options.WithMovie = true;
    options.MoviePolls = 6;
    ShellDriver driver(options);
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(driver.RunUntil([&] { return driver.State() == gsTitle && driver.Form->SubState == 1; }, 5,
                                "the movie"));
    TMainForm& form = *driver.Form;
    EXPECT_EQ(PlayCalls(driver), 1);
    EXPECT_NE(driver.Movie.Current.find("karesu_op.mpg"), std::string::npos);
    // The two permanent menus are off while the movie plays.
    EXPECT_FALSE(form.SysMenu && form.SysMenu->Active);
    EXPECT_FALSE(form.WinMenu && form.WinMenu->Active);

    const std::size_t presentsBefore = driver.Window.Presents.size();
    TakeSound(driver);
    ASSERT_TRUE(driver.RunUntil([&] { return form.SubState == 2; }, 20, "the movie's end"));
    // The frame in which the movie ended draws nothing of the title.
    EXPECT_EQ(driver.Window.Presents.size(), presentsBefore);
    EXPECT_FALSE(Has(TakeSound(driver), "VL_PlayWSM(20)"));
    EXPECT_FALSE(form.TitleMenu);
    EXPECT_NE(std::find(driver.Movie.Calls.begin(), driver.Movie.Calls.end(), "Stop"), driver.Movie.Calls.end());

    driver.Frames(1);
    EXPECT_TRUE(TitleUp(driver));
    EXPECT_TRUE(Has(TakeSound(driver), "VL_PlayWSM(20)"));
    EXPECT_GT(driver.Window.Presents.size(), presentsBefore);
    ExpectTitleOnScreen(driver);
}

TEST(TitleScreenTest, EscapeStopsTheMovieAndOnlyReachesThePlayerWithoutOne) {
    ShellDriver::Options options;
    options.WithMovie = true;
    options.MoviePolls = 1000;
    ShellDriver driver(options);
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(driver.RunUntil([&] { return driver.Form->SubState == 1; }, 5, "the movie"));
    // A click does not stop it.
    driver.Click(400, 300);
    driver.Frames(3);
    EXPECT_EQ(driver.Form->SubState, 1);
    EXPECT_TRUE(driver.Form->IsMoviePlaying());
    driver.Key(platform::vk::Escape);
    driver.Frames(1);
    EXPECT_FALSE(driver.Form->IsMoviePlaying());
    ASSERT_TRUE(driver.RunUntil([&] { return TitleUp(driver); }, 3, "the title after Escape"));

    const std::size_t calls = driver.Movie.Calls.size();
    driver.Key(platform::vk::Escape);
    driver.Frames(1);
    EXPECT_TRUE(TitleUp(driver));
    // Without a movie Escape stops nothing.
    for (std::size_t i = calls; i < driver.Movie.Calls.size(); ++i) EXPECT_NE(driver.Movie.Calls[i], "Stop");
}

// A movie file that is there but cannot be decoded is handed to the movie
// service all the same; the refusal is seen as the movie's end at the next
// poll, and the title follows one frame later, as after a movie that played.
// The headless twin refuses a file it is given no polls for; the real decoder
// refuses the file for its bytes.
TEST(TitleScreenTest, AMovieThatCannotBeDecodedEndsAtTheFirstPollAndTheTitleFollows) {
    for (const bool decoding : {false, true}) {
        SCOPED_TRACE(decoding ? "the real decoder" : "the headless movie");
        ShellDriver::Options options;
        options.WithMovie = true;
        options.MoviePolls = 0;
        options.DecodingMovie = decoding;
        // The pack headers alone, without a picture in them.
        options.EditFolder = [](const std::string& folder, auto&...) {
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(platform::NativeReadFile(folder + "karesu_op.mpg", 1 << 24, bytes));
            ASSERT_GT(bytes.size(), 40u);
            bytes.resize(40);
            fixtures::WriteFile(folder + "karesu_op.mpg", bytes);
        };
        ShellDriver driver(options);
        ASSERT_TRUE(driver.Start());
        ASSERT_TRUE(driver.RunUntil([&] { return driver.State() == gsTitle; }, 5, "the title state"));
        TMainForm& form = *driver.Form;
        ASSERT_EQ(form.SubState, 0);

        driver.Frames(1);
        EXPECT_EQ(form.SubState, 1);
        if (!decoding) {
            ASSERT_FALSE(driver.Movie.Calls.empty());
            EXPECT_EQ(driver.Movie.Calls.back(), "IsPlaying -> 0");
            EXPECT_NE(std::find(driver.Movie.Calls.begin(), driver.Movie.Calls.end(), "Play karesu_op.mpg -> 0"),
                      driver.Movie.Calls.end());
        }
        EXPECT_FALSE(form.SysMenu && form.SysMenu->Active);
        EXPECT_FALSE(form.WinMenu && form.WinMenu->Active);
        EXPECT_FALSE(form.IsMoviePlaying());

        // The poll that sees the end stops the movie and draws nothing of the title.
        driver.Movie.Calls.clear();
        TakeSound(driver);
        const std::size_t presents = driver.Window.Presents.size();
        driver.Frames(1);
        EXPECT_EQ(form.SubState, 2);
        if (!decoding) {
            ASSERT_GE(driver.Movie.Calls.size(), 2u);
            EXPECT_EQ(driver.Movie.Calls[0], "IsPlaying -> 0");
            EXPECT_EQ(driver.Movie.Calls[1], "Stop");
        }
        EXPECT_EQ(driver.Window.Presents.size(), presents);
        EXPECT_FALSE(Has(TakeSound(driver), "VL_PlayWSM(20)"));
        EXPECT_FALSE(form.TitleMenu);

        driver.Frames(1);
        EXPECT_TRUE(TitleUp(driver));
        EXPECT_TRUE(Has(TakeSound(driver), "VL_PlayWSM(20)"));
        EXPECT_GT(driver.Window.Presents.size(), presents);
        ExpectTitleOnScreen(driver);
        // Nor a second attempt at the movie.
        EXPECT_EQ(PlayCalls(driver), 0);
        if (decoding) {
            EXPECT_TRUE(driver.Decoder->Stats().Shown.empty());
            EXPECT_FALSE(driver.Sound.HasSampleStream());
        }
        EXPECT_TRUE(driver.TakeBoxes().empty());
    }
}

// The opening movie only on the game's disc, where the mounts table lists it:
// the title finds it there and hands the movie service the disc's file,
// whatever case the disc's file system spells its name in. The headless twin
// knows the file by the path it is given; the real decoder opens it.
TEST(TitleScreenTest, TheOpeningMovieOnADiscPlaysWhenTheGameFolderHasNone) {
    for (const bool decoding : {false, true}) {
        for (const std::string onDisc : {"karesu_op.mpg", "KARESU_OP.MPG"}) {
            SCOPED_TRACE(onDisc + (decoding ? ", the real decoder" : ", the headless movie"));
            std::string disc;
            std::vector<std::uint8_t> movie;
            ShellDriver::Options options;
            options.WithMovie = true;
            options.DecodingMovie = decoding;
            options.EditFolder = [&](const std::string& folder, ShellDriver::Options& o) {
                const std::string root = folder + "../";
                disc = std::filesystem::weakly_canonical(root + "disc").string();
                ASSERT_TRUE(platform::NativeReadFile(folder + "karesu_op.mpg", 1 << 24, movie));
                platform::NativeMakeDirectories(disc);
                std::filesystem::rename(folder + "karesu_op.mpg", disc + "/" + onDisc);
                const std::string table =
                    "/dev/sda1 " + folder + " ext4 rw 0 0\n/dev/sr0 " + disc + " iso9660 ro 0 0\n";
                o.MountsPath = root + "mounts-table";
                fixtures::WriteFile(o.MountsPath, {table.begin(), table.end()});
            };
            ShellDriver driver(options);
            const std::string path = disc + "/" + onDisc;
            driver.Movie.PollsOf = {{path, 6}};
            ASSERT_TRUE(driver.Start());
            ASSERT_TRUE(driver.RunUntil([&] { return driver.State() == gsTitle && driver.Form->SubState == 1; }, 5,
                                        "the movie"));
            if (decoding) {
                // Its first picture is on the screen, and it plays until stopped.
                ASSERT_TRUE(driver.Form->IsMoviePlaying());
                EXPECT_FALSE(driver.Decoder->Stats().Shown.empty());
                driver.Frames(2);
                EXPECT_TRUE(driver.Form->IsMoviePlaying());
                driver.Key(platform::vk::Escape);
            } else {
                ASSERT_EQ(PlayCalls(driver), 1);
                EXPECT_EQ(driver.Movie.Current, path);
                // The path names the disc's file on the machine as it is.
                std::vector<std::uint8_t> played;
                EXPECT_TRUE(platform::NativeReadFile(driver.Movie.Current, 1 << 24, played));
                EXPECT_EQ(played, movie);
            }
            ASSERT_TRUE(driver.RunUntil([&] { return TitleUp(driver); }, 20, "the title after the movie"));
            if (!decoding) {
                EXPECT_NE(std::find(driver.Movie.Calls.begin(), driver.Movie.Calls.end(), "Play " + path + " -> 1"),
                          driver.Movie.Calls.end());
            }
            EXPECT_FALSE(driver.Form->IsMoviePlaying());
            ExpectTitleOnScreen(driver);
            EXPECT_TRUE(driver.TakeBoxes().empty());
        }
    }
}

TEST(TitleScreenTest, BackFromAGameThePictureMenuAndMusicComeInTheFirstFrame) {
    ShellDriver driver;
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(driver.RunUntil([&] { return TitleUp(driver); }, 10, "the title"));
    TMainForm& form = *driver.Form;
    form.TitleMenuSelect(form.TitleMenu.get(), 0);
    ASSERT_EQ(driver.State(), gsEvent);
    driver.Frames(3);
    const int plays = PlayCalls(driver);

    // The script's end.
    form.ScnPlay->Stop();
    EXPECT_EQ(driver.State(), gsTitle);
    EXPECT_EQ(form.SubState, 2);
    EXPECT_FALSE(form.ScnPlay->Hooks.EndOfScript.Assigned());
    TakeSound(driver);
    driver.Frames(1);
    EXPECT_TRUE(TitleUp(driver));
    EXPECT_TRUE(Has(TakeSound(driver), "VL_PlayWSM(20)"));
    ExpectTitleOnScreen(driver);
    EXPECT_EQ(PlayCalls(driver), plays);
}

TEST(TitleScreenTest, EachGameEntryStartsItsScenarioInItsStateWithTheTitleMusicStopped) {
    struct Entry {
        int Index;
        std::string Scenario;
        std::int32_t State;
    };
    const Entry entries[] = {
        {0, "アタックモード", gsEvent},
        {1, "イベントモード選択画面", gsEvent},
        {3, "回想モード", gsReplay},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.Index);
        ShellDriver driver(testsupport::WaitingGame());
        ASSERT_TRUE(driver.Start());
        ASSERT_TRUE(driver.RunUntil([&] { return TitleUp(driver); }, 10, "the title"));
        TakeSound(driver);
        driver.Click(EntryX(), EntryY(entry.Index));
        driver.Frames(1);
        TMainForm& form = *driver.Form;
        EXPECT_EQ(driver.State(), entry.State);
        EXPECT_FALSE(form.TitleMenu);
        EXPECT_TRUE(Has(TakeSound(driver), "VL_StopWSM()"));
        EXPECT_EQ(form.ScnPlay->FileName, entry.Scenario);
        EXPECT_EQ(form.ScnPlay->Running, 1);
        EXPECT_TRUE(form.ScnPlay->Hooks.EndOfScript.Assigned());
        EXPECT_TRUE(driver.TakeBoxes().empty());
        if (entry.State == gsReplay && form.WinMenu) {
            EXPECT_FALSE(form.WinMenu->Locked);
        }
        // The scenario runs: its first page comes.
        EXPECT_TRUE(driver.RunUntil([&] { return form.ScnPlay->Mode == TScnPlay::ModePageWait; }, 300,
                                    "the first page"));
    }
}

TEST(TitleScreenTest, TheSettingsAndQuitEntriesKeepTheTitle) {
    ShellDriver driver;
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(driver.RunUntil([&] { return TitleUp(driver); }, 10, "the title"));
    TMainForm& form = *driver.Form;
    TakeSound(driver);
    form.TitleMenuSelect(form.TitleMenu.get(), 4);
    EXPECT_EQ(form.DialogKind, 1);
    EXPECT_TRUE(form.TitleMenu);
    EXPECT_FALSE(Has(TakeSound(driver), "VL_StopWSM()"));
    // The other indices a menu reports (the cancel, a click on no item) do
    // nothing.
    for (const int index : {99, 100, 5, -1}) {
        const std::int32_t state = form.GameState;
        form.TitleMenuSelect(form.TitleMenu.get(), index);
        EXPECT_EQ(form.GameState, state);
        EXPECT_TRUE(form.TitleMenu);
    }
    EXPECT_TRUE(TakeSound(driver).empty());
}

TEST(TitleScreenTest, TheTitleStandsStillUnderTheSettingsScreen) {
    ShellDriver driver;
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(driver.RunUntil([&] { return TitleUp(driver); }, 10, "the title"));
    TMainForm& form = *driver.Form;
    form.TitleMenuSelect(form.TitleMenu.get(), 2);
    if (!form.SettingsOverTitle) GTEST_SKIP() << "this build has no settings screen";
    EXPECT_TRUE(form.TitleMenu);
    // Even a title that would be built again is left alone while the screen
    // lies over it.
    form.SubState = 2;
    TakeSound(driver);
    driver.Frames(2);
    EXPECT_EQ(form.SubState, 2);
    EXPECT_FALSE(Has(TakeSound(driver), "VL_PlayWSM(20)"));
}

TEST(TitleScreenTest, AnEntryWhoseScenarioIsMissingComesBackToTheTitle) {
    const struct {
        int Index;
        const char* Name;
    } entries[] = {{0, "アタックモード"}, {1, "イベントモード選択画面"}, {3, "回想モード"}};
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.Index);
        ShellDriver::Options options;
        // A script archive with another scenario only.
        options.EditGame = [](fixtures::SampleGame& game) {
            game.Scripts = fixtures::ScriptArchiveWriter(fixtures::AssembleScenario(u8R"(
file other
window イベント
msg 1
text "ほか/n"
pageend
end
)"));
        };
        ShellDriver driver(options);
        ASSERT_TRUE(driver.Start());
        ASSERT_TRUE(driver.RunUntil([&] { return TitleUp(driver); }, 10, "the title"));
        driver.TakeBoxes();
        TakeSound(driver);
        driver.Click(EntryX(), EntryY(entry.Index));
        driver.Frames(1);
        // The archive said which file it lacks; the title comes back with its
        // menu and music, and no suspended game is left behind.
        const std::vector<std::string> boxes = driver.TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(entry.Name), std::string::npos) << boxes[0];
        EXPECT_EQ(driver.State(), gsTitle);
        EXPECT_TRUE(driver.RunUntil([&] { return TitleUp(driver); }, 2, "the title again"));
        EXPECT_TRUE(Has(TakeSound(driver), "VL_PlayWSM(20)"));
        ExpectTitleOnScreen(driver);
        EXPECT_FALSE(driver.Form->ScnPlay->Hooks.EndOfScript.Assigned());
        // The title still answers.
        driver.Click(EntryX(), EntryY(4));
        driver.Frames(1);
        EXPECT_EQ(driver.Form->DialogKind, 1);
    }
}

TEST(TitleScreenTest, WithoutATitleMenuThePictureShowsAndTheCloseStillEndsTheGame) {
    ShellDriver::Options options;
    // The title's image set is not in the data archive under its name.
    options.EditFolder = [](const std::string& folder, auto&...) {
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(platform::NativeReadFile(folder + "Pelmira.arc", 1 << 26, bytes));
        const std::string text = "タイトル.mbf";
        const std::vector<std::uint8_t> name(text.begin(), text.end());
        auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
        ASSERT_NE(at, bytes.end());
        at[static_cast<std::ptrdiff_t>(name.size()) - 1] = 'x';
        fixtures::WriteFile(folder + "Pelmira.arc", bytes);
    };
    ShellDriver driver(options);
    ASSERT_TRUE(driver.Start());
    ASSERT_TRUE(driver.RunUntil([&] { return TitleUp(driver); }, 10, "the title"));
    TMainForm& form = *driver.Form;
    EXPECT_FALSE(form.TitleMenu);
    const std::vector<std::string> boxes = driver.TakeBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("タイトル.mbf"), std::string::npos) << boxes.back();
    // The picture is there, where the menu would have been.
    const std::uint8_t* pixel = driver.Window.ClientPixel(EntryX(), EntryY(0));
    EXPECT_FALSE(pixel[0] == 120 && pixel[1] == 60 && pixel[2] == 40);
    driver.Click(EntryX(), EntryY(0));
    driver.Frames(2);
    EXPECT_EQ(driver.State(), gsTitle);
    driver.Close();
    EXPECT_TRUE(driver.RunToQuit(10));
}

TEST(TitleScreenTest, MenuSoundsPlayTheClickAndTheFocusOnly) {
    ShellDriver driver;
    ASSERT_TRUE(driver.Start());
    TakeSound(driver);
    const std::vector<std::vector<std::string>> expected = {
        {"VL_PlayStaticWav(\"click\", 50)"}, {"VL_PlayStaticWav(\"focus\", 50)"}, {}, {}};
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        driver.Form->MenuSound(nullptr, kind);
        EXPECT_EQ(TakeSound(driver), expected[static_cast<std::size_t>(kind)]);
    }
}

} // namespace
