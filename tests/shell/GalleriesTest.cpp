#include "tests/shell/ShellDriver.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "platform/ShiftJis.h"
#include "scenario/ScnPlay.h"
#include "shell/GalleryNames.h"
#include "tests/fixtures/MenuSetWriter.h"
#include "tests/fixtures/SampleGameGalleries.h"
#include "tests/fixtures/Units.h"
#include "tests/graphics/Golden.h"
#include "tests/graphics/UnitCompare.h"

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
// The galleries in the sample game, on the shell's driver: the title first,
// then a gallery opened as the replay mode's system menu opens one.

using testsupport::ShellDriver;

class Galleries : public ::testing::Test {
protected:
    // The sample game up to its title menu; edit changes the game first.
    void Open(std::function<void(fixtures::SampleGame&)> edit = {}) {
        ShellDriver::Options options;
        options.EditGame = std::move(edit);
        D = std::make_unique<ShellDriver>(std::move(options));
        ASSERT_TRUE(D->Start());
        Form = D->Form.get();
        ASSERT_TRUE(D->RunUntil([&] { return D->State() == gsTitle && Form->SubState == 3; }, 10, "the title menu"));
        D->TakeBoxes();
    }
    // A gallery over the title, as the system menu's title entry leaves the
    // replay mode for one.
    void Enter(void (TMainForm::*open)() = &TMainForm::OpenCgGallery) {
        Form->CloseTitleMenu(true);
        Form->GameState = gsGallery;
        (Form->*open)();
        D->Frames(1);
        TakeSound();
    }

    void TearDown() override {
        Form = nullptr;
        D.reset();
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
        ASSERT_TRUE(Player().IsScenarioSeen(name));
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

    // A click through the window, and the frame that follows it.
    void Click(int x, int y, platform::MouseButton button = platform::MouseButton::Left) {
        D->Click(x, y, button);
        D->Frames(1);
    }
    void ClickTab(int tab) { Click(fixtures::TabX(tab) + 10, fixtures::TabY + 10); }

    // The back buffer, and what the window shows.
    Pixel Screen(int x, int y) { return fixtures::GetPixel(*Form->DibBox->BackBuffer, x, y); }
    Pixel Shown(int x, int y) {
        const std::uint8_t* p = D->Window.ClientPixel(x, y);
        return {p[0], p[1], p[2], 0};
    }

    std::vector<std::string> TakeSound() {
        std::vector<std::string> calls;
        for (const auto& call : D->Sound.Calls)
            if (call.Op.rfind("VL_Get", 0) != 0 && call.Op.rfind("VL_Is", 0) != 0) calls.push_back(call.Text());
        D->Sound.Calls.clear();
        return calls;
    }
    static bool Has(const std::vector<std::string>& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    std::string BoxTexts() {
        std::string texts;
        for (const std::string& text : D->TakeBoxes()) texts += "[" + platform::SjisToUtf8(text) + "] ";
        return texts;
    }
    bool MessageShown(const std::string& part) {
        const std::vector<std::string> boxes = D->TakeBoxes();
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }

    std::unique_ptr<ShellDriver> D;
    TMainForm* Form = nullptr;
};

// The colours of the sample pictures as the back buffer holds them (blue,
// green, red): the lock's padlock and the first items' thumbnails.
constexpr Pixel LockBody{60, 170, 200, 0};
constexpr Pixel Ev01Thumb{80, 80, 200, 0};
constexpr Pixel OmakeThumb{80, 200, 200, 0};
// The band of the ev01 pictures: lighter than the rest (JPEG keeps the
// colours only about).
bool Lit(Pixel p) { return p.G > 120; }

// Inside thumbnail i, where the padlock's body lies when it is locked.
int ThumbInX(int i) { return fixtures::CgThumbX(i) + 40; }
int ThumbInY(int i) { return fixtures::CgThumbY(i) + 30; }

TEST_F(Galleries, EventPicturesAreLockedUntilOneOfTheirPicturesWasSeen) {
    Open();
    See("EV\\ev01_b");
    Enter();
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
    // open ones show their own picture. The window shows the same.
    EXPECT_EQ(Shown(ThumbInX(1), ThumbInY(1)), LockBody);
    EXPECT_EQ(Shown(ThumbInX(2), ThumbInY(2)), LockBody);
    EXPECT_EQ(Shown(ThumbInX(0), ThumbInY(0)), Ev01Thumb);
    EXPECT_EQ(Shown(ThumbInX(3), ThumbInY(3)), OmakeThumb);
    EXPECT_EQ(BoxTexts(), "");
}

TEST_F(Galleries, TheViewerShowsEveryPictureOfAnItemInOrderWithEitherButton) {
    Open();
    See("EV\\ev01_a");
    Enter();
    Click(ThumbInX(0), ThumbInY(0));
    EXPECT_EQ(Form->GameState, gsCgViewer);
    EXPECT_EQ(Form->CgVariants, (std::vector<std::string>{"ev01", "ev01_a", "ev01_b"}));
    EXPECT_TRUE(Frame().Locked);
    EXPECT_TRUE(Page().Locked);
    // Each picture's band lies lower than the one before.
    const auto band = [&](int n) { return Shown(10, fixtures::EventBandTop(n) + 30); };
    EXPECT_TRUE(Lit(band(0)));
    EXPECT_FALSE(Lit(band(1)));
    // A right click moves on too, and never leaves for the title here.
    Click(ThumbInX(0), ThumbInY(0), platform::MouseButton::Right);
    EXPECT_EQ(Form->GameState, gsCgViewer);
    EXPECT_FALSE(Lit(band(0)));
    EXPECT_TRUE(Lit(band(1)));
    Click(700, 500);
    EXPECT_TRUE(Lit(band(2)));
    EXPECT_EQ(Form->GameState, gsCgViewer);
    Click(700, 500);
    EXPECT_EQ(Form->GameState, gsGallery);
    EXPECT_FALSE(Frame().Locked);
    EXPECT_FALSE(Page().Locked);
    for (const char* name : {"EV\\ev01", "EV\\ev01_a", "EV\\ev01_b"}) EXPECT_TRUE(Player().IsCGSeen(name)) << name;
    // The page is back over the picture.
    EXPECT_EQ(Screen(10, 300), fixtures::GetPixel(*Page().GetBase(), 10, 300 - gallery::CgPageTop));
    EXPECT_EQ(Shown(ThumbInX(0), ThumbInY(0)), Ev01Thumb);
    EXPECT_EQ(BoxTexts(), "");
}

TEST_F(Galleries, PagesOneToSixShowPicturesOfEvAndSevenToNineOfEv2) {
    Open();
    Enter();
    for (int page = 1; page <= 9; ++page) {
        Click(fixtures::PageKeyX(page) + 5, fixtures::PageKeyY + 5);
        ASSERT_EQ(Form->CgPage, page);
        ASSERT_TRUE(Form->GalleryPage);
        for (int other = 1; other <= 9; ++other)
            EXPECT_EQ(Checked(Frame(), "P" + std::to_string(other)), other == page) << page;
        // The first item is locked; the viewer opens it all the same here.
        const std::string key = Page().GetItemName(0);
        EXPECT_FALSE(Page().GetItemEnabled(0)) << key;
        Form->GalleryPageSelect(nullptr, 0);
        const std::string folder = page <= 6 ? "EV\\" : "EV2\\";
        EXPECT_TRUE(Player().IsCGSeen(folder + gallery::PictureNames(key)[0])) << page;
        while (Form->GameState == gsCgViewer) Click(700, 500);
        EXPECT_EQ(BoxTexts(), "") << page;
    }
    // Back on a page, its seen item is open.
    Click(fixtures::PageKeyX(7) + 5, fixtures::PageKeyY + 5);
    EXPECT_TRUE(Page().GetItemEnabled(0));
    EXPECT_FALSE(Enabled(Page(), "ev72"));
}

TEST_F(Galleries, PageKeysWithoutADigitFromOneToNineDoNothing) {
    Open();
    Enter();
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
    EXPECT_EQ(BoxTexts(), "");
}

TEST_F(Galleries, PagesLastShownAreShownAgain) {
    Open();
    Enter();
    Click(fixtures::PageKeyX(4) + 5, fixtures::PageKeyY + 5);
    ClickTab(4);
    EXPECT_EQ(Form->GameState, gsTitle);
    EXPECT_FALSE(Form->GalleryFrame);
    EXPECT_FALSE(Form->GalleryPage);
    D->RunUntil([&] { return Form->SubState == 3; }, 5, "the title menu");
    Enter(&TMainForm::OpenReplayGallery);
    Click(fixtures::NextX + 5, fixtures::PrevNextY + 5);
    Click(fixtures::NextX + 5, fixtures::PrevNextY + 5);
    Click(fixtures::NextX + 5, fixtures::PrevNextY + 5, platform::MouseButton::Right);
    EXPECT_EQ(Form->GameState, gsTitle);
    D->RunUntil([&] { return Form->SubState == 3; }, 5, "the title menu");

    Enter();
    EXPECT_EQ(Form->CgPage, 4);
    EXPECT_TRUE(Checked(Frame(), "P4"));
    EXPECT_FALSE(Checked(Frame(), "P1"));
    ClickTab(2);
    EXPECT_EQ(Form->ReplayPage, 3);
    EXPECT_EQ(Frame().GetItemCount(), 5 + 2 + 2);
}

TEST_F(Galleries, NextAndPrevRunThroughTheSixReplayPagesInTheGamesOrder) {
    Open();
    Enter(&TMainForm::OpenReplayGallery);
    ASSERT_TRUE(Form->GalleryFrame);
    EXPECT_EQ(Form->GalleryKind, 3);
    EXPECT_FALSE(Form->GalleryPage);
    // Each sample set holds as many scenes as the number in its name.
    const int scenes[] = {1, 3, 2, 4, 5, 6};
    const auto scenesShown = [&] { return Frame().GetItemCount() - 5 - 2; };
    for (int step = 1; step <= 6; ++step) {
        EXPECT_EQ(Form->ReplayPage, step);
        EXPECT_EQ(scenesShown(), scenes[step - 1]) << step;
        EXPECT_TRUE(Checked(Frame(), "回想"));
        Click(fixtures::NextX + 5, fixtures::PrevNextY + 5);
    }
    EXPECT_EQ(Form->ReplayPage, 1);
    // The button under the pointer is lit on the new page at once.
    EXPECT_EQ(Frame().Hover, ItemOf(Frame(), "NEXT"));
    Click(fixtures::PrevX + 5, fixtures::PrevNextY + 5);
    EXPECT_EQ(Form->ReplayPage, 6);
    EXPECT_EQ(scenesShown(), 6);
    Click(fixtures::PrevX + 5, fixtures::PrevNextY + 6);
    EXPECT_EQ(Form->ReplayPage, 5);
    EXPECT_EQ(BoxTexts(), "");
}

TEST_F(Galleries, ScenesAreLockedUntilTheirUnlockScenarioWasSeen) {
    Open();
    Enter(&TMainForm::OpenReplayGallery);
    EXPECT_FALSE(Enabled(Frame(), "1"));
    for (const char* key : {"NEXT", "PREV", "CG", "BGM", "回想", "MOVIE", "タイトル"})
        EXPECT_TRUE(Enabled(Frame(), key)) << key;
    // A locked scene takes no click.
    Click(fixtures::SceneX(0) + 20, fixtures::SceneY(0) + 20);
    EXPECT_EQ(Form->GameState, gsGallery);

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
    SeeScenario("＋回想B1");
    Form->SystemData.SoundOff = 1;
    Enter(&TMainForm::OpenMusicRoom);
    ClickTab(2);
    for (int i = 0; i < 4; ++i) Click(fixtures::PrevX + 5, fixtures::PrevNextY + 5 + i);
    ASSERT_EQ(Form->ReplayPage, 3);
    TakeSound();
    Click(fixtures::SceneX(0) + 20, fixtures::SceneY(0) + 20);
    EXPECT_EQ(Form->GameState, gsReplay);
    EXPECT_EQ(Player().FileName, "回想B1");
    EXPECT_TRUE(Player().Hooks.EndOfScript);
    // The music follows the settings again.
    EXPECT_TRUE(Has(TakeSound(), "VL_SetWSMEnabled(0)"));

    ASSERT_TRUE(D->RunUntil([&] { return Form->GameState != gsReplay; }, 200, "the scene's end"));
    EXPECT_EQ(Form->GameState, gsGallery);
    EXPECT_EQ(Form->ReplayPage, 3);
    ASSERT_TRUE(Form->GalleryFrame);
    EXPECT_TRUE(Checked(Frame(), "回想"));
    EXPECT_EQ(Frame().GetItemCount(), 5 + 2 + 2);
    EXPECT_FALSE(Player().Hooks.EndOfScript);
    EXPECT_FALSE(Player().Running);
    EXPECT_TRUE(Form->SysMenu->Locked);
    EXPECT_TRUE(Form->WinMenu->Locked);
    EXPECT_EQ(BoxTexts(), "");
}

TEST_F(Galleries, ASceneThatCannotBeOpenedReturnsToItsPage) {
    Open();
    Enter(&TMainForm::OpenReplayGallery);
    SelectFrame("NEXT");
    // "回想A2" is not in the archive.
    SelectFrame("2");
    EXPECT_TRUE(MessageShown("回想A2"));
    EXPECT_EQ(Form->GameState, gsGallery);
    EXPECT_EQ(Form->ReplayPage, 2);
    ASSERT_TRUE(Form->GalleryFrame);
    EXPECT_TRUE(Checked(Frame(), "回想"));
    EXPECT_FALSE(Player().Hooks.EndOfScript);
    // The gallery goes on working.
    Click(fixtures::PrevX + 5, fixtures::PrevNextY + 5);
    EXPECT_EQ(Form->ReplayPage, 1);
}

// An image set can name an item with no key at all ("NV_") or with one
// letter: the music room takes them as no track.
TEST_F(Galleries, TheMusicRoomTakesItemsOfNoTrackAsNone) {
    Open();
    Enter(&TMainForm::OpenMusicRoom);
    SelectFrame("m03");
    for (const char* key : {"", "m", "mx"}) {
        auto item = std::make_unique<tagMENUITEM>();
        item->Key = key;
        Frame().Items.push_back(std::move(item));
    }
    TakeSound();
    for (const char* key : {"", "m", "mx"}) {
        SelectFrame(key);
        EXPECT_EQ(Form->MusicTrack, 0) << key;
    }
    EXPECT_EQ(TakeSound(), std::vector<std::string>{});
    EXPECT_EQ(Form->GameState, gsGallery);
}

TEST_F(Galleries, TheMusicRoomPlaysWithMusicSwitchedOffUntilTheTitle) {
    Open();
    Form->SystemData.SoundOff = 1;
    Form->CloseTitleMenu(true);
    Form->GameState = gsGallery;
    TakeSound();
    Form->OpenMusicRoom();
    ASSERT_TRUE(Form->GalleryFrame);
    EXPECT_FALSE(Form->GalleryPage);
    EXPECT_EQ(Form->MusicTrack, -1);
    EXPECT_TRUE(Checked(Frame(), "BGM"));
    EXPECT_EQ(TakeSound(), (std::vector<std::string>{"VL_StopWSM()", "VL_SetWSMEnabled(1)"}));

    // Nothing plays yet: STOP does nothing, nor does the room's own tab.
    Click(fixtures::StopX + 5, fixtures::StopY + 5);
    ClickTab(1);
    for (const std::string& call : TakeSound()) EXPECT_EQ(call.rfind("VL_PlayStaticWav", 0), 0u) << call;

    SelectFrame("m03");
    EXPECT_EQ(Form->MusicTrack, 3);
    EXPECT_EQ(TakeSound(), (std::vector<std::string>{"VL_PlayWSM(3)"}));
    Click(fixtures::TrackX(13) + 5, fixtures::TrackY(13) + 5);
    EXPECT_TRUE(Has(TakeSound(), "VL_PlayWSM(13)"));
    for (int track = 1; track <= 13; ++track)
        EXPECT_EQ(Checked(Frame(), gallery::TrackKey(track)), track == 13) << track;
    SelectFrame("STOP");
    EXPECT_EQ(TakeSound(), (std::vector<std::string>{"VL_StopWSM()"}));
    EXPECT_FALSE(Checked(Frame(), "m13"));

    // The title puts the setting back.
    SelectFrame("m05");
    ClickTab(4);
    EXPECT_EQ(Form->GameState, gsTitle);
    EXPECT_TRUE(Has(TakeSound(), "VL_SetWSMEnabled(0)"));
}

TEST_F(Galleries, TabsSwitchGalleriesAndTheShownTabDoesNothing) {
    Open();
    Enter();
    const TMenuMan* frame = Form->GalleryFrame.get();
    ClickTab(0);
    EXPECT_EQ(Form->GalleryFrame.get(), frame);
    const struct {
        int Tab;
        const char* Key;
        std::int32_t Kind;
        bool Page;
    } tabs[] = {{1, "BGM", 2, false}, {3, "MOVIE", 4, false}, {2, "回想", 3, false}, {0, "CG", 1, true}};
    for (const auto& t : tabs) {
        ClickTab(t.Tab);
        EXPECT_EQ(Form->GalleryKind, t.Kind) << t.Key;
        EXPECT_EQ(Form->GameState, gsGallery) << t.Key;
        ASSERT_TRUE(Form->GalleryFrame) << t.Key;
        EXPECT_TRUE(Checked(Frame(), t.Key)) << t.Key;
        EXPECT_EQ(bool(Form->GalleryPage), t.Page) << t.Key;
    }
    // The movie page's own items do nothing.
    ClickTab(3);
    Click(100, 200);
    EXPECT_EQ(Form->GalleryKind, 4);
    EXPECT_EQ(Form->GameState, gsGallery);
    EXPECT_EQ(BoxTexts(), "");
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
        Enter(g.Open);
        ASSERT_TRUE(Form->GalleryFrame) << g.Name;
        // Over the page's items as well as over the frame.
        Click(ThumbInX(0), ThumbInY(0), platform::MouseButton::Right);
        EXPECT_EQ(Form->GameState, gsTitle) << g.Name;
        EXPECT_FALSE(Form->GalleryFrame) << g.Name;
        EXPECT_FALSE(Form->GalleryPage) << g.Name;
        ASSERT_TRUE(D->RunUntil([&] { return Form->SubState == 3; }, 5, "the title menu"));
    }
}

TEST_F(Galleries, ClicksGoToTheFrameFirstThenToThePage) {
    Open();
    See("EV\\ev02");
    Enter();
    // A locked thumbnail takes no click; an open one opens the viewer.
    Click(ThumbInX(2), ThumbInY(2));
    EXPECT_EQ(Form->GameState, gsGallery);
    Click(ThumbInX(1), ThumbInY(1));
    EXPECT_EQ(Form->GameState, gsCgViewer);
    EXPECT_EQ(Form->CgVariants, (std::vector<std::string>{"ev02"}));
    // The viewer's last click, over a tab, goes back to the gallery, and
    // the tab under the pointer lights up at once.
    Click(fixtures::TabX(1) + 10, fixtures::TabY + 10);
    EXPECT_EQ(Form->GameState, gsGallery);
    EXPECT_EQ(Form->GalleryKind, 1);
    EXPECT_EQ(Frame().Hover, ItemOf(Frame(), "BGM"));
    EXPECT_EQ(Page().Hover, -1);
    Click(fixtures::TabX(1) + 11, fixtures::TabY + 10);
    EXPECT_EQ(Form->GalleryKind, 2);
}

TEST_F(Galleries, AMissingFrameReturnsToTheTitle) {
    Open([](fixtures::SampleGame& game) { ASSERT_TRUE(game.Data.Remove("Data", "CGmode.mbf")); });
    Enter();
    EXPECT_TRUE(MessageShown("CGmode.mbf"));
    EXPECT_EQ(Form->GameState, gsTitle);
    EXPECT_FALSE(Form->GalleryFrame);
    EXPECT_FALSE(Form->GalleryPage);
    EXPECT_TRUE(D->RunUntil([&] { return Form->SubState == 3; }, 5, "the title menu"));
}

TEST_F(Galleries, AMissingPageLeavesTheFrameWorking) {
    Open([](fixtures::SampleGame& game) { ASSERT_TRUE(game.Data.Remove("Data", "CG_P3.mbf")); });
    Enter();
    Click(fixtures::PageKeyX(3) + 5, fixtures::PageKeyY + 5);
    EXPECT_TRUE(MessageShown("CG_P3.mbf"));
    EXPECT_EQ(Form->CgPage, 3);
    EXPECT_FALSE(Form->GalleryPage);
    ASSERT_TRUE(Form->GalleryFrame);
    EXPECT_TRUE(Checked(Frame(), "P3"));
    // The last page's pictures are gone from the screen, and nothing there
    // takes a click.
    EXPECT_EQ(Shown(ThumbInX(0), ThumbInY(0)), (Pixel{0, 0, 0, 0}));
    Click(ThumbInX(0), ThumbInY(0));
    EXPECT_EQ(Form->GameState, gsGallery);
    Click(fixtures::PageKeyX(2) + 5, fixtures::PageKeyY + 5);
    EXPECT_TRUE(Form->GalleryPage);
    Click(ThumbInX(0), ThumbInY(0), platform::MouseButton::Right);
    EXPECT_EQ(Form->GameState, gsTitle);
}

// A gallery whose image set is missing, opened from the replay mode or
// from another gallery's tab or page button: the archive's message, then
// the title as a right click would give it, with the music switch as the
// settings say.
TEST_F(Galleries, AGalleryWhoseImageSetIsMissingLeavesForTheTitle) {
    const struct {
        const char* What;
        const char* Set;
        void (TMainForm::*Open)();
        // The click that reaches the gallery, from the gallery opened first;
        // none: it is the one opened.
        int X, Y;
    } cases[] = {
        {"the music room", "音楽鑑賞.mbf", &TMainForm::OpenMusicRoom, -1, -1},
        {"the music room by its tab", "音楽鑑賞.mbf", &TMainForm::OpenCgGallery, fixtures::TabX(1) + 10,
         fixtures::TabY + 10},
        {"the movie page", "Movie.mbf", &TMainForm::OpenMoviePage, -1, -1},
        {"the movie page by its tab", "Movie.mbf", &TMainForm::OpenReplayGallery, fixtures::TabX(3) + 10,
         fixtures::TabY + 10},
        {"the replay gallery", "回想1.mbf", &TMainForm::OpenReplayGallery, -1, -1},
        {"a replay page by NEXT", "回想3.mbf", &TMainForm::OpenReplayGallery, fixtures::NextX + 5,
         fixtures::PrevNextY + 5},
        {"a replay page by PREV", "ENDリスト2.mbf", &TMainForm::OpenReplayGallery, fixtures::PrevX + 5,
         fixtures::PrevNextY + 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Open([&](fixtures::SampleGame& game) { ASSERT_TRUE(game.Data.Remove("Data", c.Set)); });
        Form->SystemData.SoundOff = 1;
        Enter(c.Open);
        if (c.X >= 0) {
            ASSERT_TRUE(Form->GalleryFrame);
            EXPECT_EQ(BoxTexts(), "");
            Click(c.X, c.Y);
        }
        EXPECT_TRUE(MessageShown(c.Set));
        EXPECT_EQ(Form->GameState, gsTitle);
        EXPECT_FALSE(Form->GalleryFrame);
        EXPECT_FALSE(Form->GalleryPage);
        // The music room's switch does not outlive it.
        EXPECT_FALSE(D->Sound.MusicEnabled());
        ASSERT_TRUE(D->RunUntil([&] { return Form->SubState == 3; }, 5, "the title menu"));
        ASSERT_TRUE(Form->TitleMenu);
        EXPECT_FALSE(Form->TitleMenu->Locked);

        // The galleries open again on the pages they last showed: the title
        // was no dead end.
        Enter(&TMainForm::OpenCgGallery);
        ASSERT_TRUE(Form->GalleryFrame);
        EXPECT_EQ(Form->GameState, gsGallery);
        if (c.Set != std::string("回想1.mbf")) {
            ClickTab(2);
            ASSERT_TRUE(Form->GalleryFrame);
            EXPECT_EQ(Form->ReplayPage, 1);
            EXPECT_EQ(Form->GalleryKind, 3);
        }
        Click(ThumbInX(0), ThumbInY(0), platform::MouseButton::Right);
        EXPECT_EQ(Form->GameState, gsTitle);
        EXPECT_EQ(BoxTexts(), "");
        TearDown();
    }
}

// Page 1 without its base image: the locks have nowhere to go.
TEST_F(Galleries, LockedItemsOfAPageWithoutItsBaseAreOnlyDisabled) {
    Open([](fixtures::SampleGame& game) {
        ASSERT_TRUE(game.Data.Remove("Data", "CG_P1.mbf"));
        fixtures::MenuSetWriter page;
        const fixtures::Colour tints[] = {{80, 200, 80}, {200, 80, 80}, {80, 80, 200}};
        const char* keys[] = {"ev02", "ev01,ab", "n_ev03"};
        for (int n = 0; n < 3; ++n)
            page.Item('N', keys[n], fixtures::SolidPicture(fixtures::CgThumbWidth, fixtures::CgThumbHeight, 24,
                                                           fixtures::CgThumbX(n), fixtures::CgThumbY(n), tints[n]));
        game.Data.Add("Data", "CG_P1.mbf", page.Build());
    });
    See("EV\\ev01_a");
    Enter();
    ASSERT_TRUE(Form->GalleryFrame);
    ASSERT_TRUE(Form->GalleryPage);
    ASSERT_EQ(Page().GetBase(), nullptr);
    EXPECT_FALSE(Enabled(Page(), "ev02"));
    EXPECT_TRUE(Enabled(Page(), "ev01,ab"));
    EXPECT_FALSE(Enabled(Page(), "n_ev03"));
    EXPECT_EQ(BoxTexts(), "");

    // The locked items take no click; the open one shows its pictures and
    // the page comes back as it was.
    Click(ThumbInX(2), ThumbInY(2));
    EXPECT_EQ(Form->GameState, gsGallery);
    Click(ThumbInX(1), ThumbInY(1));
    EXPECT_EQ(Form->GameState, gsCgViewer);
    for (int i = 0; i < 3 && Form->GameState == gsCgViewer; ++i) Click(700, 500);
    EXPECT_EQ(Form->GameState, gsGallery);
    EXPECT_FALSE(Enabled(Page(), "ev02"));
    Click(ThumbInX(0), ThumbInY(0));
    EXPECT_EQ(Form->GameState, gsGallery);
    Click(ThumbInX(0), ThumbInY(0), platform::MouseButton::Right);
    EXPECT_EQ(Form->GameState, gsTitle);
    EXPECT_EQ(BoxTexts(), "");
}

// An item that no picture of the page's set stands for: its index is past
// the set's last picture. It is locked like any other, and its lock is
// drawn nowhere.
TEST_F(Galleries, ALockedItemWithoutAPictureOfItsIndexIsOnlyDisabled) {
    Open([](fixtures::SampleGame& game) {
        ASSERT_TRUE(game.Data.Remove("Data", "CG_P1.mbf"));
        fixtures::MenuSetWriter page;
        page.Base(fixtures::SolidPicture(800, 456, 24, 0, gallery::CgPageTop, {40, 30, 50}));
        page.Item('N', "ev01,ab", fixtures::SolidPicture(fixtures::CgThumbWidth, fixtures::CgThumbHeight, 24,
                                                         fixtures::CgThumbX(0), fixtures::CgThumbY(0), {200, 80, 80}));
        page.Item('N', "omake", fixtures::SolidPicture(fixtures::CgThumbWidth, fixtures::CgThumbHeight, 24,
                                                       fixtures::CgThumbX(1), fixtures::CgThumbY(1), {200, 200, 80}));
        game.Data.Add("Data", "CG_P1.mbf", page.Build());
    });
    See("EV\\ev01");
    Enter();
    ASSERT_TRUE(Form->GalleryPage);
    auto item = std::make_unique<tagMENUITEM>();
    item->Key = "ev02";
    item->Number = Page().GetItemCount();
    Page().Items.push_back(std::move(item));
    ASSERT_EQ(Page().GetUnit(2), nullptr);
    const TDIBUnit& base = *Page().GetBase();
    std::unique_ptr<TDIBUnit> before = base.Clone();

    Form->LockCgItems();
    EXPECT_FALSE(Enabled(Page(), "ev02"));
    EXPECT_TRUE(Enabled(Page(), "ev01,ab"));
    EXPECT_TRUE(Enabled(Page(), "omake"));
    EXPECT_TRUE(testsupport::SamePixels(base, *before));
    Page().Draw();
    Click(ThumbInX(0), ThumbInY(0));
    EXPECT_EQ(Form->GameState, gsCgViewer);
    EXPECT_EQ(BoxTexts(), "");
}

TEST_F(Galleries, WithoutALockPartLockedItemsAreOnlyDisabled) {
    Open();
    Enter();
    Frame().ClearParts();
    Form->ShowCgPage();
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
    EXPECT_EQ(BoxTexts(), "");
}

TEST_F(Galleries, GoldenEventPicturePageWithLockedAndOpenItems) {
    Open();
    See("EV\\ev01_b");
    See("EV\\n_ev03");
    Enter();
    Click(fixtures::PageKeyX(1) + 5, fixtures::PageKeyY + 5);
    D->Frames(1);
    EXPECT_TRUE(testsupport::MatchesGolden(*Form->DibBox->BackBuffer, PELMIRA_SHELL_GOLDEN_DIR, "gallery_cg_page",
                                           "Galleries"));
}

TEST_F(Galleries, GoldenReplayPage) {
    Open();
    SeeScenario("＋回想B1");
    Enter(&TMainForm::OpenReplayGallery);
    SelectFrame("PREV");
    SelectFrame("PREV");
    SelectFrame("PREV");
    SelectFrame("PREV");
    ASSERT_EQ(Form->ReplayPage, 3);
    Click(fixtures::SceneX(0) + 100, 500);
    EXPECT_TRUE(testsupport::MatchesGolden(*Form->DibBox->BackBuffer, PELMIRA_SHELL_GOLDEN_DIR, "gallery_replay_page",
                                           "Galleries"));
}

// The sample game's way in: the title's replay entry plays "回想モード"; the
// system menu's title entry (opened by the scenario's "OpenMenu") leaves it
// for the replay gallery, which reaches every gallery and plays a scene.
TEST_F(Galleries, TheReplayModeReachesEveryGalleryAndPlaysAScene) {
    Open();
    SeeScenario("＋回想A1");
    Click(400, 350 + 48 * 3);
    ASSERT_EQ(Form->GameState, gsReplay);
    EXPECT_EQ(Player().FileName, "回想モード");
    Form->OpenSysMenu();
    D->Frames(1);
    Click(680, 40 + 44 * 4 + 18);
    ASSERT_EQ(Form->GameState, gsGallery);
    ASSERT_TRUE(Form->GalleryFrame);
    EXPECT_EQ(Form->GalleryKind, 3);
    EXPECT_EQ(Form->ReplayPage, 1);
    EXPECT_FALSE(Player().Running);

    ClickTab(0);
    EXPECT_EQ(Form->GalleryKind, 1);
    ClickTab(1);
    EXPECT_EQ(Form->GalleryKind, 2);
    ClickTab(3);
    EXPECT_EQ(Form->GalleryKind, 4);
    ClickTab(2);
    EXPECT_EQ(Form->GalleryKind, 3);

    Click(fixtures::SceneX(0) + 20, fixtures::SceneY(0) + 20);
    ASSERT_EQ(Form->GameState, gsReplay);
    EXPECT_EQ(Player().FileName, "回想A1");
    ASSERT_TRUE(D->RunUntil([&] { return Form->GameState == gsGallery; }, 200, "the scene's end"));
    EXPECT_EQ(Form->GalleryKind, 3);
    EXPECT_EQ(Form->ReplayPage, 1);
    ClickTab(4);
    EXPECT_EQ(Form->GameState, gsTitle);
    EXPECT_EQ(BoxTexts(), "");
}

} // namespace
