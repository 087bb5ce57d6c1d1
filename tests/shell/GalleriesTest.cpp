#include "shell/MainForm.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "platform/AppEvents.h"
#include "platform/Clock.h"
#include "platform/HeadlessAppLoop.h"
#include "platform/HeadlessGlyphs.h"
#include "platform/MainWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/Movie.h"
#include "platform/Random.h"
#include "scenario/ScnPlay.h"
#include "platform/ShiftJis.h"
#include "shell/GalleryNames.h"
#include "tests/fixtures/Png.h"
#include "tests/fixtures/SampleGameGalleries.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/Units.h"
#include "tests/shell/RecordingSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fixtures::Pixel;

// ---------------------------------------------------------------------------
// Names

TEST(GalleryNames, PicturesOfAKeyInTheirOrder) {
    const struct {
        std::string Key;
        std::vector<std::string> Names;
    } cases[] = {
        {"ev12", {"ev12"}},
        {"ev12,abc", {"ev12", "ev12_a", "ev12_b", "ev12_c"}},
        {"n_ev03,b", {"n_ev03", "n_ev03_b"}},
        {"ev12,", {"ev12"}},
        // A double-byte variant stays whole.
        {"ev5,あ", {"ev5", "ev5_あ"}},
    };
    for (const auto& c : cases) EXPECT_EQ(gallery::PictureNames(c.Key), c.Names) << c.Key;
}

TEST(GalleryNames, PictureKeysBeginWithEvOrNEv) {
    for (const char* key : {"ev01", "ev", "n_ev03,ab", "n_ev"}) EXPECT_TRUE(gallery::IsPictureKey(key)) << key;
    for (const char* key : {"omake", "Ev01", "n_e", "xev01", "", "P1"}) EXPECT_FALSE(gallery::IsPictureKey(key)) << key;
}

TEST(GalleryNames, PageKeysAreAPAndADigitFromOneToNine) {
    const struct {
        const char* Key;
        int Page;
    } cases[] = {{"P1", 1}, {"P9", 9}, {"P5x", 5}, {"P0", 0}, {"Px", 0}, {"P", 0}, {"p3", 0}, {"", 0}, {"Q3", 0}};
    for (const auto& c : cases) EXPECT_EQ(gallery::PageOfKey(c.Key), c.Page) << c.Key;
}

TEST(GalleryNames, DecimalNumbersOrZero) {
    const struct {
        const char* Text;
        std::int32_t Value;
    } cases[] = {{"7", 7},   {"07", 7}, {"13", 13}, {"+4", 4},     {"-4", -4},          {"", 0},
                 {"1x", 0},  {"x1", 0}, {" 1", 0},  {"+-1", 0},    {"99999999999", 0},  {"NEXT", 0}};
    for (const auto& c : cases) EXPECT_EQ(gallery::DecimalOrZero(c.Text), c.Value) << c.Text;
}

TEST(GalleryNames, FoldersSetsAndScenesByPage) {
    for (int page = 1; page <= 6; ++page) EXPECT_EQ(gallery::CgFolder(page), "EV\\") << page;
    for (int page = 7; page <= 9; ++page) EXPECT_EQ(gallery::CgFolder(page), "EV2\\") << page;
    EXPECT_EQ(gallery::CgPageSet(1), "Data\\CG_P1.mbf");
    EXPECT_EQ(gallery::CgPageSet(9), "Data\\CG_P9.mbf");
    const char* sets[] = {"Data\\回想1.mbf", "Data\\回想3.mbf",      "Data\\回想2.mbf",
                          "Data\\回想4.mbf", "Data\\ENDリスト1.mbf", "Data\\ENDリスト2.mbf"};
    const char groups[] = {'A', 'A', 'B', 'B', 'E', 'E'};
    for (int page = 1; page <= 6; ++page) {
        EXPECT_EQ(gallery::ReplayPageSet(page), sets[page - 1]) << page;
        EXPECT_EQ(gallery::ReplayGroup(page), groups[page - 1]) << page;
    }
    EXPECT_EQ(gallery::ReplayScenario(3, "12"), "回想B12");
    EXPECT_EQ(gallery::ReplayUnlockScenario(5, "1"), "＋回想E1");
    EXPECT_EQ(gallery::TrackKey(1), "m01");
    EXPECT_EQ(gallery::TrackKey(13), "m13");
}

// ---------------------------------------------------------------------------
// The galleries on a main window whose player and compositor are set up as
// the start-up leaves them, over the sample game's archives.

class Galleries : public ::testing::Test {
protected:
    void Open(const fixtures::GalleryOmissions& leaveOut = {}) {
        fixtures::SampleGame game;
        fixtures::AddSampleStartUp(game);
        fixtures::AddSampleGalleries(game, leaveOut);
        Dir.Write("Pelmira.scb", game.Scripts.Build());
        Dir.Write("Pelmira.arc", game.Data.Build());
        Dir.Write("Pelmira.BMX", game.Pictures.Build());

        Form = std::make_unique<TMainForm>(ShellServices{Clock, Random, Window, Loop, Messages, Sound, Movie, Glyphs, nullptr, nullptr, {}});
        Form->DibBox = std::make_unique<TDIBBox>();
        Form->DibBox->Create(800, 600);
        Form->ScnPlay = std::make_unique<TScnPlay>(Clock, Sound);
        TScnPlay& player = *Form->ScnPlay;
        player.SetDIBBox(Form->DibBox.get());
        player.Messages = &Messages;
        player.ScriptArc = OpenArchive("Pelmira.scb");
        player.DataArc = OpenArchive("Pelmira.arc");
        player.PictureArc = OpenArchive("Pelmira.BMX");
        Form->DataArchive = player.DataArc.get();
        // The start-up has the message windows' wait icons loaded before any
        // scenario starts.
        Form->DibBox->LoadBal(platform::NoFileHandle, "CURSOR");
        Form->GameState = gsGallery;
        Sound.Calls.clear();
    }

    void TearDown() override {
        if (!Form) return;
        // The menus and the player hold surfaces of the compositor.
        Form->GalleryPage.reset();
        Form->GalleryFrame.reset();
        Form->ScnPlay.reset();
        Form->DibBox.reset();
        Form.reset();
    }

    std::unique_ptr<TArcLoad> OpenArchive(const std::string& name) {
        auto arc = std::make_unique<TArcLoad>(Messages);
        EXPECT_TRUE(arc->Open(Dir / name)) << name;
        return arc;
    }

    TScnPlay& Player() { return *Form->ScnPlay; }
    TMenuMan& Frame() { return *Form->GalleryFrame; }
    TMenuMan& Page() { return *Form->GalleryPage; }

    // Marks a picture seen as the player does when it shows one on layer 0.
    void See(const std::string& name) {
        const std::int32_t index = Player().PictureArc->FindIndex(name);
        ASSERT_GE(index, 0) << name;
        Player().PictureArc->Close();
        Player().MarkCGSeen(name, index);
        ASSERT_TRUE(Player().IsCGSeen(name));
    }
    void SeeScenario(const std::string& name) {
        const std::int32_t index = Player().ScenarioIndex(name);
        ASSERT_GE(index, 0) << name;
        Player().MarkScenarioSeen(name, index);
    }

    int ItemOf(TMenuMan& menu, const std::string& key) {
        const int index = menu.FindItem(key);
        EXPECT_GE(index, 0) << key;
        return index;
    }
    void SelectFrame(const std::string& key) { Form->GalleryFrameSelect(nullptr, ItemOf(Frame(), key)); }
    void SelectPage(const std::string& key) { Form->GalleryPageSelect(nullptr, ItemOf(Page(), key)); }
    bool Enabled(TMenuMan& menu, const std::string& key) { return menu.GetItemEnabled(ItemOf(menu, key)); }
    bool Checked(TMenuMan& menu, const std::string& key) { return menu.GetItemChecked(ItemOf(menu, key)); }

    // A click as the window routes it in the gallery state: a move, then the
    // button.
    bool Click(int x, int y, platform::MouseButton button = platform::MouseButton::Left) {
        Form->MouseX = x;
        Form->MouseY = y;
        Form->GalleryMouseMove(0, x, y);
        return Form->GalleryMouseDown(button, 0, x, y);
    }

    Pixel Screen(int x, int y) { return fixtures::GetPixel(*Form->DibBox->BackBuffer, x, y); }

    std::vector<std::string> TakeSound() {
        std::vector<std::string> calls;
        for (std::string& call : Sound.Calls)
            if (call.find("Get") == std::string::npos && call.find("IsVoice") == std::string::npos)
                calls.push_back(std::move(call));
        Sound.Calls.clear();
        return calls;
    }

    std::string BoxTexts() const {
        std::string texts;
        for (const auto& box : Messages.Boxes) texts += "[" + platform::SjisToUtf8(box.Text) + "] ";
        return texts;
    }

    bool MessageShown(const std::string& part) {
        return std::any_of(Messages.Boxes.begin(), Messages.Boxes.end(),
                           [&](const auto& box) { return box.Text.find(part) != std::string::npos; });
    }

    fixtures::TempDir Dir;
    platform::ManualClock Clock;
    platform::Random Random;
    platform::HeadlessMainWindow Window;
    platform::HeadlessAppLoop Loop{Clock};
    platform::RecordedMessageBoxes Messages;
    shelltest::RecordingSound Sound;
    platform::HeadlessMovie Movie;
    platform::HeadlessRasteriser Glyphs;
    std::unique_ptr<TMainForm> Form;
};

constexpr Pixel LockBody{60, 170, 200, 0};

TEST_F(Galleries, EventPicturesAreLockedUntilOneOfTheirPicturesWasSeen) {
    Open();
    See("EV\\ev01_b");
    Form->OpenCgGallery();
    ASSERT_TRUE(Form->GalleryFrame && Form->GalleryPage);
    EXPECT_EQ(Form->GalleryKind, 1);
    EXPECT_TRUE(Checked(Frame(), "CG"));
    EXPECT_TRUE(Checked(Frame(), "P1"));
    EXPECT_FALSE(Checked(Frame(), "P2"));

    // The last variant alone opens the item; n_ev pictures count as pictures;
    // other keys are never locked.
    EXPECT_TRUE(Enabled(Page(), "ev01,ab"));
    EXPECT_FALSE(Enabled(Page(), "ev02"));
    EXPECT_FALSE(Enabled(Page(), "n_ev03"));
    EXPECT_TRUE(Enabled(Page(), "omake"));

    // The lock lies in the page's base where each locked thumbnail is; the
    // open ones show their own picture.
    const auto at = [&](int item) { return Screen(fixtures::CgThumbX(item) + 40, fixtures::CgThumbY(item) + 30); };
    EXPECT_EQ(at(1), LockBody);
    EXPECT_EQ(at(2), LockBody);
    EXPECT_EQ(at(0), (Pixel{80, 80, 200, 0}));
    EXPECT_EQ(at(3), (Pixel{80, 200, 200, 0}));
    EXPECT_TRUE(Messages.Boxes.empty()) << BoxTexts();
}

TEST_F(Galleries, TheViewerShowsEveryPictureOfAnItemInOrderAndMarksThemSeen) {
    Open();
    See("EV\\ev01_a");
    Form->OpenCgGallery();
    SelectPage("ev01,ab");
    EXPECT_EQ(Form->GameState, gsCgViewer);
    EXPECT_EQ(Form->CgVariants, (std::vector<std::string>{"ev01", "ev01_a", "ev01_b"}));
    EXPECT_TRUE(Frame().Locked);
    EXPECT_TRUE(Page().Locked);
    // The band of each picture lies lower than the one before.
    const auto band = [&](int n) { return Screen(10, 100 + n * 80 + 30); };
    const Pixel plain{80, 80, 200, 0};
    EXPECT_NE(band(0), plain);
    EXPECT_EQ(band(1), plain);
    Form->CgViewerNext();
    EXPECT_EQ(band(0), plain);
    EXPECT_NE(band(1), plain);
    EXPECT_EQ(Form->GameState, gsCgViewer);
    Form->CgViewerNext();
    EXPECT_NE(band(2), plain);
    Form->CgViewerNext();
    EXPECT_EQ(Form->GameState, gsGallery);
    EXPECT_FALSE(Frame().Locked);
    EXPECT_FALSE(Page().Locked);
    for (const char* name : {"EV\\ev01", "EV\\ev01_a", "EV\\ev01_b"}) EXPECT_TRUE(Player().IsCGSeen(name)) << name;
    // The page is back over the picture.
    EXPECT_EQ(Screen(10, 300), fixtures::GetPixel(*Page().GetBase(), 10, 300 - gallery::CgPageTop));
    EXPECT_TRUE(Messages.Boxes.empty()) << BoxTexts();
}

TEST_F(Galleries, PagesOneToSixShowPicturesOfEvAndSevenToNineOfEv2) {
    Open();
    Form->OpenCgGallery();
    for (int page = 1; page <= 9; ++page) {
        if (page != 1) SelectFrame("P" + std::to_string(page));
        ASSERT_EQ(Form->CgPage, page);
        ASSERT_TRUE(Form->GalleryPage);
        EXPECT_TRUE(Checked(Frame(), "P" + std::to_string(page)));
        // The first item is locked; the viewer opens it all the same here.
        const std::string key = Page().GetItemName(0);
        EXPECT_FALSE(Page().GetItemEnabled(0)) << key;
        Form->GalleryPageSelect(nullptr, 0);
        const std::string folder = page <= 6 ? "EV\\" : "EV2\\";
        EXPECT_TRUE(Player().IsCGSeen(folder + gallery::PictureNames(key)[0])) << page;
        while (Form->GameState == gsCgViewer) Form->CgViewerNext();
        EXPECT_TRUE(Messages.Boxes.empty()) << BoxTexts() << page;
    }
    // Reopened, the seen items are open.
    Form->OpenCgGallery();
    EXPECT_TRUE(Page().GetItemEnabled(0));
}

TEST_F(Galleries, PageKeysWithoutADigitFromOneToNineDoNothing) {
    Open();
    Form->OpenCgGallery();
    for (const char* key : {"P0", "Px", "P"}) {
        auto item = std::make_unique<tagMENUITEM>();
        item->Key = key;
        item->Number = Frame().GetItemCount();
        Frame().Items.push_back(std::move(item));
    }
    const TMenuMan* page = Form->GalleryPage.get();
    for (const char* key : {"P0", "Px", "P"}) {
        SelectFrame(key);
        EXPECT_EQ(Form->CgPage, 1) << key;
        EXPECT_EQ(Form->GalleryPage.get(), page) << key;
    }
    // The page shown is not loaded again either.
    SelectFrame("P1");
    EXPECT_EQ(Form->GalleryPage.get(), page);
    SelectFrame("P2");
    EXPECT_EQ(Form->CgPage, 2);
    EXPECT_TRUE(Messages.Boxes.empty()) << BoxTexts();
}

TEST_F(Galleries, PagesLastShownAreShownAgain) {
    Open();
    Form->OpenCgGallery();
    SelectFrame("P4");
    SelectFrame("タイトル");
    EXPECT_FALSE(Form->GalleryFrame);
    EXPECT_FALSE(Form->GalleryPage);
    Form->OpenReplayGallery();
    SelectFrame("NEXT");
    SelectFrame("NEXT");
    Form->GalleryToTitle();

    Form->OpenCgGallery();
    EXPECT_EQ(Form->CgPage, 4);
    EXPECT_TRUE(Checked(Frame(), "P4"));
    EXPECT_FALSE(Checked(Frame(), "P1"));
    SelectFrame("回想");
    EXPECT_EQ(Form->ReplayPage, 3);
    EXPECT_EQ(Frame().GetItemCount(), 5 + 2 + 2);
}

TEST_F(Galleries, NextAndPrevRunThroughTheSixReplayPagesInTheGamesOrder) {
    Open();
    Form->OpenReplayGallery();
    ASSERT_TRUE(Form->GalleryFrame);
    EXPECT_EQ(Form->GalleryKind, 3);
    EXPECT_FALSE(Form->GalleryPage);
    EXPECT_TRUE(Checked(Frame(), "回想"));
    // Each sample set holds as many scenes as the number in its name.
    const int scenes[] = {1, 3, 2, 4, 5, 6};
    const auto scenesShown = [&] { return Frame().GetItemCount() - 5 - 2; };
    for (int step = 1; step <= 6; ++step) {
        EXPECT_EQ(Form->ReplayPage, step);
        EXPECT_EQ(scenesShown(), scenes[step - 1]) << step;
        EXPECT_TRUE(Checked(Frame(), "回想"));
        SelectFrame("NEXT");
    }
    EXPECT_EQ(Form->ReplayPage, 1);
    SelectFrame("PREV");
    EXPECT_EQ(Form->ReplayPage, 6);
    EXPECT_EQ(scenesShown(), 6);
    SelectFrame("PREV");
    EXPECT_EQ(Form->ReplayPage, 5);
}

TEST_F(Galleries, ScenesAreLockedUntilTheirUnlockScenarioWasSeen) {
    Open();
    Form->OpenReplayGallery();
    EXPECT_FALSE(Enabled(Frame(), "1"));
    EXPECT_TRUE(Enabled(Frame(), "NEXT"));
    EXPECT_TRUE(Enabled(Frame(), "PREV"));
    EXPECT_TRUE(Enabled(Frame(), "タイトル"));

    // Group B's mark does not open group A's scene of the same number.
    SeeScenario("＋回想B1");
    Form->OpenReplayGallery();
    EXPECT_FALSE(Enabled(Frame(), "1"));
    SeeScenario("＋回想A1");
    Form->OpenReplayGallery();
    EXPECT_TRUE(Enabled(Frame(), "1"));
    SelectFrame("NEXT");
    SelectFrame("NEXT");
    EXPECT_TRUE(Enabled(Frame(), "1"));
    EXPECT_FALSE(Enabled(Frame(), "2"));

    // Keys that are not a number other than zero are never locked.
    for (const char* key : {"0", "x", "00", "-0"}) {
        auto item = std::make_unique<tagMENUITEM>();
        item->Key = key;
        Frame().Items.push_back(std::move(item));
    }
    Form->ReplayLocks(Form->GalleryFrame.get());
    for (const char* key : {"0", "x", "00", "-0"}) EXPECT_TRUE(Enabled(Frame(), key)) << key;
    EXPECT_FALSE(Enabled(Frame(), "2"));
}

TEST_F(Galleries, AScenePlaysInTheReplayStateAndItsEndReturnsToItsPage) {
    Open();
    Form->SystemData.SoundOff = 1;
    SeeScenario("＋回想B1");
    Form->OpenReplayGallery();
    SelectFrame("PREV");
    SelectFrame("PREV");
    SelectFrame("PREV");
    SelectFrame("PREV");
    ASSERT_EQ(Form->ReplayPage, 3);
    TakeSound();
    ASSERT_TRUE(Enabled(Frame(), "1"));
    SelectFrame("1");
    EXPECT_EQ(Form->GameState, gsReplay);
    EXPECT_EQ(Player().FileName, "回想B1");
    EXPECT_TRUE(Player().Running);
    EXPECT_TRUE(Player().Hooks.EndOfScript);
    // The music follows the settings again.
    const std::vector<std::string> sound = TakeSound();
    EXPECT_NE(std::find(sound.begin(), sound.end(), "VL_SetWSMEnabled(0)"), sound.end());

    for (int frame = 0; frame < 200 && Form->GameState == gsReplay; ++frame) {
        Clock.Advance(33);
        Player().Update(1);
    }
    EXPECT_EQ(Form->GameState, gsGallery);
    EXPECT_EQ(Form->ReplayPage, 3);
    ASSERT_TRUE(Form->GalleryFrame);
    EXPECT_TRUE(Checked(Frame(), "回想"));
    EXPECT_EQ(Frame().GetItemCount(), 5 + 2 + 2);
    EXPECT_FALSE(Player().Hooks.EndOfScript);
    EXPECT_FALSE(Player().Running);
    EXPECT_TRUE(Messages.Boxes.empty()) << BoxTexts();
}

TEST_F(Galleries, ASceneThatCannotBeOpenedReturnsToItsPage) {
    Open();
    Form->OpenReplayGallery();
    SelectFrame("NEXT");
    // "回想A2" is not in the archive.
    Form->GalleryFrameSelect(nullptr, ItemOf(Frame(), "2"));
    EXPECT_TRUE(MessageShown("回想A2"));
    EXPECT_EQ(Form->GameState, gsGallery);
    EXPECT_EQ(Form->ReplayPage, 2);
    ASSERT_TRUE(Form->GalleryFrame);
    EXPECT_TRUE(Checked(Frame(), "回想"));
    EXPECT_FALSE(Player().Hooks.EndOfScript);
}

TEST_F(Galleries, TheMusicRoomPlaysWithMusicSwitchedOff) {
    Open();
    Form->SystemData.SoundOff = 1;
    Form->OpenMusicRoom();
    ASSERT_TRUE(Form->GalleryFrame);
    EXPECT_FALSE(Form->GalleryPage);
    EXPECT_EQ(Form->MusicTrack, -1);
    EXPECT_TRUE(Checked(Frame(), "BGM"));
    EXPECT_EQ(TakeSound(), (std::vector<std::string>{"VL_StopWSM()", "VL_SetWSMEnabled(1)"}));

    // Nothing plays yet: STOP does nothing.
    SelectFrame("STOP");
    EXPECT_TRUE(TakeSound().empty());
    SelectFrame("BGM");
    EXPECT_TRUE(TakeSound().empty());

    SelectFrame("m03");
    EXPECT_EQ(Form->MusicTrack, 3);
    EXPECT_EQ(TakeSound(), (std::vector<std::string>{"VL_PlayWSM(3)"}));
    SelectFrame("m13");
    EXPECT_EQ(TakeSound(), (std::vector<std::string>{"VL_PlayWSM(13)"}));
    for (int track = 1; track <= 13; ++track)
        EXPECT_EQ(Checked(Frame(), gallery::TrackKey(track)), track == 13) << track;
    SelectFrame("STOP");
    EXPECT_EQ(TakeSound(), (std::vector<std::string>{"VL_StopWSM()"}));
    EXPECT_FALSE(Checked(Frame(), "m13"));
}

TEST_F(Galleries, TabsSwitchGalleriesAndTheShownTabDoesNothing) {
    Open();
    Form->OpenCgGallery();
    const TMenuMan* frame = Form->GalleryFrame.get();
    SelectFrame("CG");
    EXPECT_EQ(Form->GalleryFrame.get(), frame);
    const struct {
        const char* Tab;
        std::int32_t Kind;
        bool Page;
    } tabs[] = {{"BGM", 2, false}, {"MOVIE", 4, false}, {"回想", 3, false}, {"CG", 1, true}};
    for (const auto& t : tabs) {
        SelectFrame(t.Tab);
        EXPECT_EQ(Form->GalleryKind, t.Kind) << t.Tab;
        ASSERT_TRUE(Form->GalleryFrame) << t.Tab;
        EXPECT_TRUE(Checked(Frame(), t.Tab)) << t.Tab;
        EXPECT_EQ(bool(Form->GalleryPage), t.Page) << t.Tab;
    }
    // The movie page's own items do nothing.
    Form->OpenMoviePage();
    SelectFrame("op");
    EXPECT_EQ(Form->GalleryKind, 4);
    EXPECT_TRUE(Messages.Boxes.empty()) << BoxTexts();
}

TEST_F(Galleries, ARightClickInEveryGalleryGoesToTheTitle) {
    Open();
    const struct {
        const char* Name;
        void (TMainForm::*Open)();
    } galleries[] = {{"event pictures", &TMainForm::OpenCgGallery},
                     {"music room", &TMainForm::OpenMusicRoom},
                     {"replays", &TMainForm::OpenReplayGallery},
                     {"movie page", &TMainForm::OpenMoviePage}};
    for (const auto& g : galleries) {
        (Form.get()->*g.Open)();
        ASSERT_TRUE(Form->GalleryFrame) << g.Name;
        // Over the page's items as well as over the frame.
        EXPECT_TRUE(Click(fixtures::CgThumbX(0) + 5, fixtures::CgThumbY(0) + 5, platform::MouseButton::Right))
            << g.Name;
        EXPECT_FALSE(Form->GalleryFrame) << g.Name;
        EXPECT_FALSE(Form->GalleryPage) << g.Name;
    }
}

TEST_F(Galleries, ClicksGoToTheFrameFirstThenToThePage) {
    Open();
    See("EV\\ev02");
    Form->OpenCgGallery();
    // A tab of the frame.
    EXPECT_TRUE(Click(20 + 1 * 156 + 10, 16 + 10));
    EXPECT_EQ(Form->GalleryKind, 2);
    Form->OpenCgGallery();
    // A locked thumbnail takes no click; an open one opens the viewer.
    EXPECT_FALSE(Click(fixtures::CgThumbX(2) + 5, fixtures::CgThumbY(2) + 5));
    EXPECT_EQ(Form->GameState, gsGallery);
    EXPECT_TRUE(Click(fixtures::CgThumbX(1) + 5, fixtures::CgThumbY(1) + 5));
    EXPECT_EQ(Form->GameState, gsCgViewer);
    EXPECT_EQ(Form->CgVariants, (std::vector<std::string>{"ev02"}));
    // While the viewer shows, neither menu takes the pointer.
    EXPECT_FALSE(Click(20 + 10, 16 + 10));
    EXPECT_EQ(Form->GalleryKind, 1);
    Form->CgViewerNext();
    EXPECT_EQ(Form->GameState, gsGallery);
    // The item under the pointer lit up again at once.
    EXPECT_EQ(Page().Hover, -1);
    EXPECT_EQ(Frame().Hover, ItemOf(Frame(), "CG"));
}

TEST_F(Galleries, AMissingFrameReturnsToTheTitle) {
    fixtures::GalleryOmissions leaveOut;
    leaveOut.CgFrame = true;
    Open(leaveOut);
    Form->OpenCgGallery();
    EXPECT_TRUE(MessageShown("CGmode.mbf"));
    EXPECT_FALSE(Form->GalleryFrame);
    EXPECT_FALSE(Form->GalleryPage);
}

TEST_F(Galleries, AMissingPageLeavesTheFrameWorking) {
    fixtures::GalleryOmissions leaveOut;
    leaveOut.CgPage3 = true;
    Open(leaveOut);
    Form->OpenCgGallery();
    SelectFrame("P3");
    EXPECT_TRUE(MessageShown("CG_P3.mbf"));
    EXPECT_EQ(Form->CgPage, 3);
    EXPECT_FALSE(Form->GalleryPage);
    ASSERT_TRUE(Form->GalleryFrame);
    EXPECT_TRUE(Checked(Frame(), "P3"));
    // The stale page is gone from the screen.
    EXPECT_EQ(Screen(fixtures::CgThumbX(0) + 40, fixtures::CgThumbY(0) + 30), (Pixel{0, 0, 0, 0}));
    EXPECT_FALSE(Click(fixtures::CgThumbX(0) + 5, fixtures::CgThumbY(0) + 5));
    SelectFrame("P2");
    EXPECT_TRUE(Form->GalleryPage);
    EXPECT_TRUE(Click(fixtures::CgThumbX(0) + 5, fixtures::CgThumbY(0) + 5, platform::MouseButton::Right));
    EXPECT_FALSE(Form->GalleryFrame);
}

TEST_F(Galleries, WithoutALockPartLockedItemsAreOnlyDisabled) {
    fixtures::GalleryOmissions leaveOut;
    leaveOut.LockPart = true;
    Open(leaveOut);
    Form->OpenCgGallery();
    ASSERT_TRUE(Form->GalleryPage);
    EXPECT_FALSE(Enabled(Page(), "ev02"));
    std::unique_ptr<TMenuMan> fresh = Player().LoadMenu(gallery::CgPageSet(1));
    ASSERT_TRUE(fresh);
    const TDIBUnit& base = *Page().GetBase();
    const TDIBUnit& clean = *fresh->GetBase();
    int differences = 0;
    for (int y = 0; y < base.Height; ++y)
        for (int x = 0; x < base.Width; ++x)
            if (!(fixtures::GetPixel(base, x, y) == fixtures::GetPixel(clean, x, y))) ++differences;
    EXPECT_EQ(differences, 0);
    EXPECT_TRUE(Messages.Boxes.empty()) << BoxTexts();
}

} // namespace
