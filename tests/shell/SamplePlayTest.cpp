// The sample game played from its title as a player plays it: clicks and
// keys through the main window only, on the headless services.
#include "tests/shell/ShellDriver.h"

#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "platform/Files.h"
#include "platform/ShiftJis.h"
#include "scenario/SavFile.h"
#include "scenario/ScnPlay.h"
#include "shell/BonusVoiceForm.h"
#include "shell/BonusWallForm.h"
#include "shell/SavePanel.h"
#include "tests/fixtures/GlyphShapes.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/SampleGameGalleries.h"
#include "tests/fixtures/SampleSaveScreen.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/TypingSets.h"
#include "tests/graphics/Golden.h"
#include "typing/Typing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using testsupport::ShellDriver;

// The title menu's entries: 200 x 40 from (300, 330), 48 apart.
constexpr int EntryX = 400;
constexpr int EntryY(int entry) { return 350 + 48 * entry; }

// Every character of the text gets a block of ink of its own size, so that
// the typed page shows where its characters went.
void GiveGlyphs(platform::HeadlessRasteriser& glyphs, std::string_view text) {
    int i = 0;
    for (const std::uint16_t code : fixtures::SjisCodes(text)) {
        glyphs.SetGlyph(code, fixtures::SolidShape(10 + i % 9, 12 + i % 7, 64, 2, 16, 22));
        ++i;
    }
}

bool TitleUp(ShellDriver& d) { return d.State() == gsTitle && d.Form->SubState == 3; }

bool AtPageWait(ShellDriver& d) {
    return d.State() == gsEvent && d.Form->ScnPlay->Mode == TScnPlay::ModePageWait;
}

// The main window's frame is on the screen: its rim, at the foot of it.
bool FrameShown(ShellDriver& d) {
    const std::uint8_t* rim = d.Window.ClientPixel(1, 500);
    return rim[2] == 150 && rim[1] == 170 && rim[0] == 230;
}

// The main window's frame lies at the foot of the screen, an opaque rim
// round a translucent inside; a frame the player cannot blend is missing
// from the screen altogether.
TEST(SamplePlay, TheFirstPageIsTypedIntoTheMessageWindowsFrameAndWaits) {
    ShellDriver d;
    GiveGlyphs(d.Glyphs, "アタックモードへようこそ。");
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(d.RunUntil([&] { return TitleUp(d); }, 100, "the title"));
    d.Click(EntryX, EntryY(0));
    ASSERT_TRUE(d.RunUntil([&] { return AtPageWait(d); }, 300, "the first page"));
    // The page stays: no click, no end.
    d.Frames(30);
    ASSERT_TRUE(AtPageWait(d));
    EXPECT_TRUE(FrameShown(d));
    const std::uint8_t* inside = d.Window.ClientPixel(400, 590);
    EXPECT_NE(inside[0] | inside[1] | inside[2], 0);
    EXPECT_TRUE(testsupport::MatchesGolden(*d.Form->DibBox->BackBuffer, PELMIRA_SHELL_GOLDEN_DIR, "sample_first_page",
                                           "SamplePlay"));
}

// A player at the window: clicks and keys only, each followed by the frames
// that show what they did.
struct Player {
    explicit Player(ShellDriver::Options options = {}) : D(std::move(options)) {}

    TMainForm& F() { return *D.Form; }
    TScnPlay& Scn() { return *D.Form->ScnPlay; }

    void Click(int x, int y) {
        D.Click(x, y);
        D.Frames(2);
    }
    void Type(std::string_view keys) {
        for (const char k : keys) {
            D.Key(k);
            D.Frames(1);
        }
    }
    bool Title() { return D.RunUntil([&] { return TitleUp(D); }, 3000, "the title"); }
    // The title's entry, then its pages read up to the choice.
    bool ToChoice(int entry) {
        Click(EntryX, EntryY(entry));
        return D.ReadUntil([&] { return Scn().Mode == TScnPlay::ModeChoice && !Scn().Suspended; }, 600,
                           "the choice");
    }
    // The choices lie from (150, 200), 500 x 56, 70 apart.
    void Choose(int n) { Click(400, 228 + 70 * n); }
    // Every page read until the title comes back.
    bool ReadToTitle() { return D.ReadUntil([&] { return TitleUp(D); }, 3000, "the title again"); }
    // The pages before it read, the typing game of that mode at its first
    // problem.
    // The scene closes its message window first: the game has the screen
    // to itself.
    bool Typing(std::int32_t mode) {
        if (!D.ReadUntil(
                [&] {
                    return D.State() == gsTyping && F().Typing && F().Typing->state.mode == mode &&
                           F().Typing->state.phase == PhaseTyping;
                },
                600, "the typing game's first problem"))
            return false;
        EXPECT_FALSE(FrameShown(D));
        return true;
    }

    ShellDriver D;
};

// The voice the game played last.
std::string LastVoice(Player& p) {
    const auto& calls = p.D.Sound.Calls;
    for (auto c = calls.rbegin(); c != calls.rend(); ++c)
        if (c->Op == "VL_PlayVoice") return c->Text();
    return "no voice";
}

// The system menu's entries: 160 x 36 from (600, 40), 44 apart.
constexpr int SysMenuX = 680;
constexpr int SysMenuY(int entry) { return 58 + 44 * entry; }
constexpr int SysSave = 3, SysTitle = 4;

// The title's two game entries and where each choice leads: the screen a
// player reaches there and what the player does on it. Every way ends at
// the title again.
struct Way {
    const char* What;
    int Entry;
    int Choice;
    std::function<void(Player&)> Play;
};

const Way Ways[] = {
    {"the attack mode's yes: the attack typing game, lost by its hearts", 0, 0,
     [](Player& p) {
         ASSERT_TRUE(p.Typing(3));
         p.Type("AAAAA");
         ASSERT_TRUE(p.D.RunUntil([&] { return !p.F().Typing; }, 600, "the end of the game"));
         p.D.Frames(1);
         EXPECT_EQ(p.Scn().Registers[1], 2);
     }},
    {"the attack mode's no: a page", 0, 1,
     [](Player& p) {
         ASSERT_TRUE(p.D.RunUntil([&] { return p.Scn().Mode == TScnPlay::ModePageWait; }, 300, "the page"));
         EXPECT_EQ(p.Scn().FileName, "アタックモード");
     }},
    {"the attack mode's third answer: the attack typing game in the written order, won", 0, 2,
     [](Player& p) {
         ASSERT_TRUE(p.Typing(3));
         EXPECT_EQ(p.Scn().FileName, fixtures::Utf8(fixtures::SampleInOrderAttackScenario));
         const std::vector<fixtures::TypingWord>& words = fixtures::AttackWords();
         for (std::size_t i = 0; i < words.size(); ++i) {
             SCOPED_TRACE("word " + std::to_string(i + 1));
             const TTyping* game = nullptr;
             ASSERT_TRUE(p.D.RunUntil(
                 [&] {
                     game = p.F().Typing.get();
                     return game && game->count == static_cast<int>(i + 1) && game->state.phase == PhaseTyping;
                 },
                 100, "the next problem"));
             EXPECT_EQ(game->kana, platform::Utf8ToSjis(fixtures::Utf8(words[i].Reading)));
             EXPECT_EQ(game->kanji, platform::Utf8ToSjis(fixtures::Utf8(words[i].Word)));
             // The word's own voice, from the game's voice archive.
             EXPECT_EQ(LastVoice(p), "VL_PlayVoice(\"" + p.Scn().VoiceArchive + "\", " +
                                         std::to_string(words[i].VoiceOffset) + ", " +
                                         std::to_string(words[i].VoiceSize) + ", 100)");
             p.Type(words[i].Keys);
         }
         ASSERT_TRUE(p.D.RunUntil([&] { return !p.F().Typing; }, 600, "the end of the game"));
         p.D.Frames(1);
         EXPECT_EQ(p.Scn().Registers[1], 1);
     }},
    {"the first episode: the event typing game, won", 1, 0,
     [](Player& p) {
         ASSERT_TRUE(p.Typing(-1));
         EXPECT_TRUE(p.Scn().IsScenarioSeen("＋回想A1"));
         EXPECT_FALSE(p.Scn().IsScenarioSeen("＋回想B1"));
         p.Type(fixtures::EventWord().Keys);
         ASSERT_TRUE(p.D.RunUntil([&] { return !p.F().Typing; }, 600, "the end of the game"));
         p.D.Frames(1);
         EXPECT_EQ(p.Scn().Registers[1], 1);
     }},
    {"the second episode: the menu scene, its system menu and the save screen", 1, 1,
     [](Player& p) {
         ASSERT_TRUE(p.D.ReadUntil([&] { return p.F().SysMenu->Visible; }, 600, "the system menu"));
         EXPECT_TRUE(p.Scn().IsScenarioSeen("＋回想B1"));
         EXPECT_EQ(p.Scn().FileName, "メニュー場面");
         EXPECT_EQ(p.Scn().Buttons.size(), 2u);
         p.Click(SysMenuX, SysMenuY(SysSave));
         ASSERT_EQ(p.D.State(), gsSavePanel);
         ASSERT_TRUE(p.F().SavePanel && p.F().SavePanel->isOpen && p.F().SavePanel->saveMode);
         const fixtures::SaveScreenRect slot = fixtures::SaveScreenSlot(0);
         p.Click(slot.CentreX(), slot.CentreY());
         const fixtures::SaveScreenRect exec = fixtures::SaveScreenButton("EXEC");
         p.Click(exec.CentreX(), exec.CentreY());
         EXPECT_FALSE(p.F().SavePanel->empty[0]);
         p.D.Key(platform::vk::Escape);
         p.D.Frames(5);
         ASSERT_EQ(p.D.State(), gsEvent);
         ASSERT_EQ(p.Scn().Mode, TScnPlay::ModeChoice);
         p.Choose(0);
         // The page after it, then the game saves itself into the first
         // automatic slot of a fresh folder.
         ASSERT_FALSE(platform::FileExists(savfile::SlotPath(21)));
         ASSERT_TRUE(p.D.ReadUntil([&] { return platform::FileExists(savfile::SlotPath(21)); }, 300,
                                   "the automatic save"));
         EXPECT_EQ(p.Scn().Registers[901], 1);
     }},
    {"the bonus: both bonus dialogs", 1, 2,
     [](Player& p) {
         ASSERT_TRUE(p.D.RunUntil([&] { return p.D.Dialogs.Shown.size() == 2; }, 300, "both dialogs"));
         EXPECT_EQ(p.D.Dialogs.Shown[0].Controls[TBonusVoiceForm::VoiceNameLabel].Caption, fixtures::SampleBonusVoice);
         EXPECT_EQ(p.D.Dialogs.Shown[1].Controls[TBonusWallForm::NameLabel].Caption, fixtures::SampleBonusWall);
         EXPECT_TRUE(p.D.Dialogs.Refused.empty());
         ASSERT_TRUE(p.D.RunUntil([&] { return p.Scn().Mode == TScnPlay::ModePageWait; }, 100, "the page"));
     }},
};

ShellDriver::Options WithBonusDialogs() {
    ShellDriver::Options options;
    options.BonusDialogs = true;
    return options;
}

TEST(SamplePlay, EveryWayFromTheTitleReachesItsScreenAndComesBack) {
    for (const Way& way : Ways) {
        SCOPED_TRACE(way.What);
        Player p(WithBonusDialogs());
        using Step = platform::ScriptedDialogService::Step;
        p.D.Dialogs.Steps = {Step::Click("PlayBitBtn"), Step::Tick(), Step::Click("CloseButton"),
                             Step::Choose("RadioGroup1", 0), Step::Click("CloseButton")};
        ASSERT_TRUE(p.D.Start());
        ASSERT_TRUE(p.Title());
        ASSERT_TRUE(p.ToChoice(way.Entry));
        p.Choose(way.Choice);
        way.Play(p);
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_TRUE(p.ReadToTitle());
        EXPECT_TRUE(p.F().TitleMenu);
        EXPECT_TRUE(p.D.TakeBoxes().empty());
    }
}

// The replay mode's way back is the system menu; its title entry opens the
// replay gallery, whose scenes are locked until the story has shown them.
void ToReplayGallery(Player& p) {
    ASSERT_TRUE(p.ToChoice(3));
    EXPECT_EQ(p.D.State(), gsReplay);
    p.Choose(1);
    ASSERT_TRUE(p.D.RunUntil([&] { return p.F().SysMenu->Visible; }, 100, "the system menu"));
    EXPECT_FALSE(p.F().SysMenu->GetItemEnabled(SysSave));
    p.Click(SysMenuX, SysMenuY(SysTitle));
    ASSERT_EQ(p.D.State(), gsGallery);
    ASSERT_TRUE(p.F().GalleryFrame);
    EXPECT_EQ(p.F().ReplayPage, 1);
}

bool SceneOpen(Player& p) {
    TMenuMan& frame = *p.F().GalleryFrame;
    return frame.GetItemEnabled(frame.FindItem("1"));
}

TEST(SamplePlay, TheReplayGalleryOpensTheScenesThePlayerHasSeen) {
    Player p;
    ASSERT_TRUE(p.D.Start());
    ASSERT_TRUE(p.Title());
    ToReplayGallery(p);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(SceneOpen(p));
    // A click on a locked scene plays nothing.
    p.Click(fixtures::SceneX(0) + 20, fixtures::SceneY(0) + 20);
    EXPECT_EQ(p.D.State(), gsGallery);
    p.Click(fixtures::TabX(4) + 10, fixtures::TabY + 10);
    ASSERT_TRUE(p.Title());

    // The first episode shows its replay scene on the way to its typing game.
    ASSERT_TRUE(p.ToChoice(1));
    p.Choose(0);
    ASSERT_TRUE(p.Typing(-1));
    p.Type(fixtures::EventWord().Keys);
    ASSERT_TRUE(p.ReadToTitle());

    ToReplayGallery(p);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(SceneOpen(p));
    p.Click(fixtures::SceneX(0) + 20, fixtures::SceneY(0) + 20);
    ASSERT_EQ(p.D.State(), gsReplay);
    EXPECT_EQ(p.Scn().FileName, "回想A1");
    ASSERT_TRUE(p.D.RunUntil([&] { return p.D.State() == gsGallery; }, 300, "the scene's end"));
    EXPECT_EQ(p.F().ReplayPage, 1);
    p.Click(fixtures::TabX(4) + 10, fixtures::TabY + 10);
    ASSERT_TRUE(p.Title());
    EXPECT_TRUE(p.D.TakeBoxes().empty());
}

// Closed without a choice, the system menu of the replay mode leaves a
// page that waits, then the replay mode's choice again.
TEST(SamplePlay, TheReplayModesMenuClosedLeavesTheModeWaiting) {
    Player p;
    ASSERT_TRUE(p.D.Start());
    ASSERT_TRUE(p.Title());
    ASSERT_TRUE(p.ToChoice(3));
    p.Choose(1);
    ASSERT_TRUE(p.D.RunUntil([&] { return p.F().SysMenu->Visible; }, 100, "the system menu"));
    p.Click(SysMenuX, SysMenuY(5));
    EXPECT_FALSE(p.F().SysMenu->Visible);
    ASSERT_TRUE(p.D.RunUntil([&] { return p.Scn().Mode == TScnPlay::ModePageWait; }, 300, "the page"));
    p.D.Frames(30);
    EXPECT_EQ(p.Scn().Mode, TScnPlay::ModePageWait);
    EXPECT_EQ(p.D.State(), gsReplay);
    ASSERT_TRUE(p.D.ReadUntil([&] { return p.Scn().Mode == TScnPlay::ModeChoice && !p.Scn().Suspended; }, 600,
                              "the choice again"));
    EXPECT_EQ(p.Scn().Buttons.size(), 2u);
}

} // namespace
