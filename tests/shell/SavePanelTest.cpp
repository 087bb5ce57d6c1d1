#include "shell/SavePanel.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "platform/Files.h"
#include "scenario/SavFile.h"
#include "scenario/ScnPlay.h"
#include "shell/MainForm.h"
#include "tests/fixtures/GlyphShapes.h"
#include "tests/fixtures/SampleSaveScreen.h"
#include "tests/fixtures/SlotHeaderWriter.h"
#include "tests/fixtures/Units.h"
#include "tests/graphics/Golden.h"
#include "tests/shell/ShellDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utime.h>
#include <vector>

namespace {

using platform::vk::Down;
using platform::vk::Escape;
using platform::vk::Left;
using platform::vk::Return;
using platform::vk::Right;
using platform::vk::Up;
using testsupport::ShellDriver;

std::time_t LocalTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Every character of the texts gets a shape of its own (the headless glyphs
// are blank otherwise), so that a picture shows each text where it lands.
void GiveShapes(platform::HeadlessRasteriser& glyphs, const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
        for (const std::uint16_t code : fixtures::SjisCodes(text)) {
            platform::GlyphShape shape;
            shape.Width = code > 0xFF ? 14 : 7;
            shape.Height = 14;
            shape.OriginX = 1;
            shape.OriginY = 14;
            shape.CellIncX = shape.Width + 2;
            for (int y = 0; y < shape.Height; ++y)
                for (int x = 0; x < shape.Width; ++x)
                    shape.Levels.push_back((x + y + code) % 3 == 0 || y == 0 ? 64 : (code + x * y) % 5 == 0 ? 32 : 0);
            glyphs.SetGlyph(code, shape);
        }
}

const std::vector<std::string> SlotTexts = {"0123456789/: ", "［セーブされていません］", "第一章　出会い",
                                            "「おはよう」――朝の光。三行目", "第二章Secondchapter", "previewTx"};

// A slot as the list shows it, with a title and a thumbnail.
fixtures::SlotHeaderFile Slot(const std::string& title) {
    fixtures::SlotHeaderFile file;
    file.Title = title;
    file.Count = 2;
    file.Lines = {"「おはよう」", "preview"};
    file.Pixel = fixtures::GradientPixel;
    return file;
}

class SavePanelTest : public ::testing::Test {
protected:
    void Start(ShellDriver::Options options = {}) {
        Driver = std::make_unique<ShellDriver>(std::move(options));
        ASSERT_TRUE(Driver->Start());
        Driver->TakeBoxes();
        platform::EnsureDirectory("Saves");
    }
    TMainForm& Form() { return *Driver->Form; }
    TSavePanel& Panel() { return *Driver->Form->SavePanel; }

    void WriteSlot(int n, const fixtures::SlotHeaderFile& file, std::time_t when) {
        ASSERT_TRUE(platform::WriteFileAtomic(savfile::SlotPath(n), fixtures::WriteSlotHeader(file)));
        SetDate(n, when);
    }
    void SetDate(int n, std::time_t when) {
        const std::string path = platform::ResolveGamePath(savfile::SlotPath(n));
        utimbuf times{when, when};
        ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
    }
    void RemoveSlots() {
        for (int n = 1; n <= 48; ++n) std::filesystem::remove(platform::ResolveGamePath(savfile::SlotPath(n)));
    }
    std::string SlotFile(int n) { return platform::ResolveGamePath(savfile::SlotPath(n)); }
    std::uintmax_t SlotSize(int n) {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(SlotFile(n), ignored);
        return ignored ? 0 : size;
    }
    std::string SystemFile() { return Driver->Folder + "Saves/PelmiraX.SAV"; }

    bool ExecEnabled() {
        TMenuMan& menu = *Panel().baseMenu;
        return menu.GetItemEnabled(menu.FindItem("EXEC"));
    }
    // A scene running in the event state, typed out and waiting at its
    // first page.
    void PlayScene() {
        TScnPlay& player = *Form().ScnPlay;
        player.StartScenario(fixtures::SaveScreenScene);
        Form().GameState = gsEvent;
        for (int i = 0; i < 400 && player.Mode != TScnPlay::ModePageWait; ++i) {
            Driver->Clock.Advance(33);
            player.Update(1);
        }
        ASSERT_EQ(player.Mode, TScnPlay::ModePageWait);
    }
    void Move(int x, int y) { Panel().MouseMove(0, x, y); }
    // Two moves: the first may only take the hover off a button of the
    // base menu, which then keeps the move from the page menu.
    bool ClickAt(int x, int y) {
        Panel().MouseMove(0, x - 1, y);
        Panel().MouseMove(0, x, y);
        return Panel().MouseDown(platform::MouseButton::Left, 0, x, y);
    }

    std::unique_ptr<ShellDriver> Driver;
};

// The page the screen opens on, and the slot selected there, in both modes.
TEST_F(SavePanelTest, OpensOnThePageOfTheNewestOfSlotsOneToNineteen) {
    Start();
    struct Case {
        const char* Name;
        // Slot and minutes past the hour of its file date.
        std::vector<std::pair<int, int>> Slots;
        int Page;
        int Selected;
    };
    const Case cases[] = {
        {"no slot", {}, 0, -1},
        {"only slot 20 and above", {{20, 50}, {21, 40}, {24, 30}}, 0, -1},
        {"newest in slot 6", {{6, 30}, {2, 10}, {13, 20}}, 1, 1},
        {"slot 20 newer than slot 3", {{3, 10}, {20, 50}}, 0, 2},
        {"slots 21 to 24 newer than slot 7", {{7, 10}, {21, 20}, {22, 30}, {23, 40}, {24, 50}}, 1, 2},
        {"equal dates: the lower number", {{9, 10}, {5, 10}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RemoveSlots();
        for (const auto& [slot, minute] : c.Slots) WriteSlot(slot, Slot("s"), LocalTime(2026, 5, 1, 12, minute));
        for (const bool saveMode : {true, false}) {
            Form().OpenSavePanel(saveMode);
            ASSERT_TRUE(Panel().isOpen);
            EXPECT_EQ(Form().GameState, gsSavePanel);
            EXPECT_EQ(Panel().page, c.Page);
            EXPECT_EQ(Panel().selected, c.Selected);
            // A selected slot here always holds a save, so both modes may run it.
            EXPECT_EQ(ExecEnabled(), c.Selected >= 0);
            EXPECT_TRUE(Panel().KeyDown(Escape, 0));
            EXPECT_FALSE(Panel().isOpen);
        }
    }
    // With the newest save selected in save mode, Enter saves over it at once.
    RemoveSlots();
    WriteSlot(6, Slot("old"), LocalTime(2026, 5, 1, 12, 0));
    Form().OpenSavePanel(true);
    EXPECT_TRUE(Panel().KeyDown(Return, 0));
    EXPECT_GE(SlotSize(6), savfile::BaseSize);
    EXPECT_EQ(Panel().selected, -1);
}

TEST_F(SavePanelTest, KeysMoveTheSelectionAndThePageWithWraps) {
    Start();
    Form().OpenSavePanel(true);
    struct Step {
        int Key;
        bool Taken;
        int Page;
        int Selected;
    };
    const Step steps[] = {
        {Up, true, 0, 3},  // from none
        {104, true, 0, 2}, {98, true, 0, 3},
        {Down, true, 0, 0},  // from 3
        {Up, true, 0, 3},    // from 0
        {Right, true, 1, -1}, {102, true, 2, -1},
        {Down, true, 2, 0},  // from none
        {Left, true, 1, -1}, {100, true, 0, -1},
        {Left, true, 11, -1},  // from page 1
        {Right, true, 0, -1},  // from page 12
        {'A', false, 0, -1}, {platform::vk::Space, false, 0, -1},
        {Return, false, 0, -1},  // nothing selected: "EXEC" is off
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Key);
        EXPECT_EQ(Panel().KeyDown(s.Key, 0), s.Taken);
        EXPECT_EQ(Panel().page, s.Page);
        EXPECT_EQ(Panel().selected, s.Selected);
        // The current tab shows selected.
        EXPECT_TRUE(Panel().baseMenu->Items[static_cast<std::size_t>(Panel().page)]->Selected);
    }
    for (const int key : {Escape, 105}) {
        if (!Panel().isOpen) Form().OpenSavePanel(true);
        EXPECT_TRUE(Panel().KeyDown(key, 0));
        EXPECT_FALSE(Panel().isOpen);
        EXPECT_FALSE(Panel().KeyDown(Up, 0));
    }
}

// Opened over the title, the screen locks the title menu and gives it back
// on closing, with the title's menu step.
TEST_F(SavePanelTest, ClosingOverTheTitleGivesTheTitleMenuBack) {
    Start();
    ASSERT_TRUE(Driver->RunUntil([&] { return Form().GameState == gsTitle && Form().SubState == 3; }, 3000, "the title"));
    ASSERT_TRUE(Form().TitleMenu);
    Form().OpenSavePanel(false);
    ASSERT_TRUE(Panel().isOpen);
    EXPECT_EQ(Form().ReturnState, gsTitle);
    EXPECT_TRUE(Form().TitleMenu->Locked);
    Form().SubState = 0;
    EXPECT_TRUE(Panel().KeyDown(Escape, 0));
    EXPECT_EQ(Form().GameState, gsTitle);
    EXPECT_EQ(Form().SubState, 3);
    EXPECT_FALSE(Form().TitleMenu->Locked);
}

TEST_F(SavePanelTest, AnEmptySlotIsSelectableInLoadModeButNotRun) {
    Start();
    WriteSlot(1, Slot("one"), LocalTime(2026, 5, 1, 12, 0));
    Form().OpenSavePanel(false);
    EXPECT_EQ(Panel().selected, 0);
    EXPECT_TRUE(ExecEnabled());
    EXPECT_TRUE(Panel().KeyDown(Down, 0));
    EXPECT_EQ(Panel().selected, 1);
    EXPECT_TRUE(Panel().empty[1]);
    EXPECT_FALSE(ExecEnabled());
    EXPECT_FALSE(Panel().KeyDown(Return, 0));
    EXPECT_FALSE(Panel().KeyDown(platform::vk::Numpad0, 0));
    Panel().DblClick();
    EXPECT_TRUE(Panel().isOpen);
    EXPECT_TRUE(Driver->TakeBoxes().empty());
}

TEST_F(SavePanelTest, ASaveShowsThePageAgainAndWritesTheSystemData) {
    Start();
    PlayScene();
    std::filesystem::remove(SystemFile());
    Form().OpenSavePanel(true);
    EXPECT_TRUE(Form().ScnPlay->Suspended);
    Panel().KeyDown(Down, 0);
    Panel().KeyDown(Down, 0);
    EXPECT_TRUE(Panel().KeyDown(Return, 0));
    EXPECT_GE(SlotSize(2), savfile::BaseSize);
    EXPECT_TRUE(Panel().isOpen);
    EXPECT_EQ(Panel().selected, -1);
    EXPECT_FALSE(ExecEnabled());
    EXPECT_FALSE(Panel().empty[1]);
    EXPECT_TRUE(std::filesystem::exists(SystemFile()));
    EXPECT_TRUE(Driver->TakeBoxes().empty());
    Panel().KeyDown(Escape, 0);
    EXPECT_EQ(Form().GameState, gsEvent);
}

TEST_F(SavePanelTest, ALoadReturnsToTheGameAndLeavesTheSystemDataAlone) {
    Start();
    PlayScene();
    TScnPlay& player = *Form().ScnPlay;
    Form().OpenSavePanel(true);
    Panel().KeyDown(Down, 0);
    ASSERT_TRUE(Panel().KeyDown(Return, 0));
    Panel().KeyDown(Escape, 0);
    const auto saved = player.Registers;
    player.Registers[5] = 99;
    std::filesystem::remove(SystemFile());

    Form().GameState = gsTitle;
    Form().OpenSavePanel(false);
    ASSERT_EQ(Panel().selected, 0);
    EXPECT_TRUE(Panel().KeyDown(Return, 0));
    EXPECT_FALSE(Panel().isOpen);
    EXPECT_EQ(Form().GameState, gsEvent);
    EXPECT_FALSE(player.Suspended);
    EXPECT_EQ(player.Registers, saved);
    EXPECT_FALSE(std::filesystem::exists(SystemFile()));
    EXPECT_TRUE(Driver->TakeBoxes().empty());
}

TEST_F(SavePanelTest, AFailedLoadKeepsTheScreenAndTheGame) {
    Start();
    PlayScene();
    TScnPlay& player = *Form().ScnPlay;
    player.Registers[5] = 42;
    // A header with nothing behind it: the list shows it, the load refuses it.
    WriteSlot(1, Slot("cut"), LocalTime(2026, 5, 1, 12, 0));
    Form().OpenSavePanel(false);
    ASSERT_EQ(Panel().selected, 0);
    EXPECT_TRUE(Panel().KeyDown(Return, 0));
    EXPECT_EQ(Driver->TakeBoxes(), std::vector<std::string>{"ファイルが開けません:Saves\\Pelmira1.Sav"});
    EXPECT_TRUE(Panel().isOpen);
    EXPECT_EQ(Form().GameState, gsSavePanel);
    EXPECT_EQ(Panel().page, 0);
    EXPECT_EQ(player.Registers[5], 42);
    EXPECT_TRUE(player.Suspended);
}

TEST_F(SavePanelTest, AFailedSaveIsReportedAndThePageShownAgain) {
    Start();
    PlayScene();
    // A folder where the slot file should go: nothing can be renamed over it.
    std::filesystem::create_directories(SlotFile(3));
    Form().OpenSavePanel(true);
    Panel().KeyDown(Up, 0);
    Panel().KeyDown(Up, 0);
    ASSERT_EQ(Panel().selected, 2);
    EXPECT_TRUE(Panel().KeyDown(Return, 0));
    EXPECT_EQ(Driver->TakeBoxes(), std::vector<std::string>{"ファイルに書き込めません:Saves\\Pelmira3.Sav"});
    EXPECT_TRUE(Panel().isOpen);
    EXPECT_EQ(Panel().selected, -1);
    EXPECT_TRUE(Panel().empty[2]);
}

TEST_F(SavePanelTest, MouseAndDoubleClick) {
    Start();
    PlayScene();
    Form().OpenSavePanel(true);
    const fixtures::SaveScreenRect tab = fixtures::SaveScreenTab(2);
    EXPECT_TRUE(ClickAt(tab.CentreX(), tab.CentreY()));
    EXPECT_EQ(Panel().page, 2);
    const fixtures::SaveScreenRect slot = fixtures::SaveScreenSlot(1);
    EXPECT_TRUE(ClickAt(slot.CentreX(), slot.CentreY()));
    EXPECT_EQ(Panel().selected, 1);
    EXPECT_TRUE(Panel().pageMenu->GetItemChecked(1));
    const fixtures::SaveScreenRect exec = fixtures::SaveScreenButton("EXEC");
    EXPECT_TRUE(ClickAt(exec.CentreX(), exec.CentreY()));
    EXPECT_GE(SlotSize(10), savfile::BaseSize);
    EXPECT_EQ(Panel().selected, -1);

    // The double click runs the selected slot when Enter would, here through
    // the main window's routing.
    Panel().KeyDown(Up, 0);
    Driver->Post(platform::AppEvent::DoubleClick());
    Driver->Frames(1);
    EXPECT_GE(SlotSize(12), savfile::BaseSize);
    EXPECT_EQ(Panel().selected, -1);
    Panel().DblClick();
    EXPECT_TRUE(Panel().isOpen);

    // The mode buttons do nothing; the right button and "BACK" close.
    const fixtures::SaveScreenRect save = fixtures::SaveScreenButton("SAVE");
    ClickAt(save.CentreX(), save.CentreY());
    EXPECT_TRUE(Panel().isOpen);
    EXPECT_TRUE(Panel().MouseDown(platform::MouseButton::Right, 0, 10, 10));
    EXPECT_FALSE(Panel().isOpen);
    EXPECT_EQ(Form().GameState, gsEvent);
    Form().OpenSavePanel(false);
    const fixtures::SaveScreenRect back = fixtures::SaveScreenButton("BACK");
    EXPECT_TRUE(ClickAt(back.CentreX(), back.CentreY()));
    EXPECT_FALSE(Panel().isOpen);
    EXPECT_FALSE(Panel().MouseDown(platform::MouseButton::Left, 0, back.CentreX(), back.CentreY()));
    Panel().DblClick();
    EXPECT_EQ(Form().GameState, gsEvent);
}

TEST_F(SavePanelTest, AltEnterNeverRunsTheSelectedSlot) {
    Start();
    PlayScene();
    WriteSlot(1, Slot("keep"), LocalTime(2026, 5, 1, 12, 0));
    const std::uintmax_t before = SlotSize(1);
    Form().OpenSavePanel(true);
    ASSERT_EQ(Panel().selected, 0);
    ASSERT_TRUE(ExecEnabled());
    EXPECT_FALSE(Panel().KeyDown(Return, platform::shift::Alt));
    EXPECT_EQ(SlotSize(1), before);
    // Through the main window's routing, which keeps it from the screen.
    Driver->Key(Return, platform::shift::Alt);
    Driver->Frames(2);
    EXPECT_EQ(SlotSize(1), before);
    EXPECT_TRUE(Panel().isOpen);
    EXPECT_EQ(Panel().selected, 0);
    // A plain Enter through the same routing saves.
    Driver->Key(Return);
    Driver->Frames(2);
    EXPECT_GE(SlotSize(1), savfile::BaseSize);
}

// Keys the screen does not take reach the suspended player, which must not
// turn its page under the screen.
TEST_F(SavePanelTest, KeysUnderTheScreenNeverAdvanceTheText) {
    Start();
    PlayScene();
    TScnPlay& player = *Form().ScnPlay;
    const std::int32_t mode = player.Mode;
    const std::uint32_t pc = player.Pc;
    Form().OpenSavePanel(false);
    for (const int key : {Return, platform::vk::Space, int{'Z'}, platform::vk::Control, Down})
        Driver->Key(key);
    Driver->Frames(5);
    EXPECT_TRUE(Panel().isOpen);
    EXPECT_EQ(player.Mode, mode);
    EXPECT_EQ(player.Pc, pc);
    Driver->Key(Escape);
    Driver->Frames(3);
    EXPECT_FALSE(Panel().isOpen);
    EXPECT_EQ(Form().GameState, gsEvent);
    EXPECT_EQ(player.Mode, mode);
    EXPECT_EQ(player.Pc, pc);
}

// Damaged headers under the sanitizers: every text inside its field, the
// walk inside the header, a short thumbnail black where the file ended.
TEST_F(SavePanelTest, DamagedHeadersAreDrawnInsideTheirFields) {
    Start();
    GiveShapes(Driver->Glyphs, SlotTexts);
    const std::time_t when = LocalTime(2026, 5, 1, 12, 0);
    WriteSlot(1, Slot("whole"), when);
    fixtures::SlotHeaderFile cut = Slot("cut");
    cut.Size = 392 + 480 * 10;
    WriteSlot(2, cut, when);
    fixtures::SlotHeaderFile unended = Slot(std::string(64, 'T'));
    unended.Count = 127;
    std::vector<std::uint8_t> raw(392 - 73, 'x');
    raw[0] = 127;
    raw[127] = 127;
    raw[254] = 127;  // past byte 392
    unended.RawRecords = raw;
    WriteSlot(3, unended, when);
    fixtures::SlotHeaderFile backwards = Slot("back");
    backwards.Count = 3;
    backwards.RawRecords = {5, 9, 'a', 'b', 0, static_cast<std::uint8_t>(-3), 9, 'c', 0};
    WriteSlot(4, backwards, when);

    Form().OpenSavePanel(true);
    ASSERT_TRUE(Panel().isOpen);
    for (int p = 0; p < 4; ++p) EXPECT_FALSE(Panel().empty[static_cast<std::size_t>(p)]);
    const TDIBUnit& image = *Panel().pageMenu->GetItemNormalImage(1);
    // Rows 0 to 109 of the thumbnail were never in the file.
    for (const int y : {0, 50, 109})
        EXPECT_EQ(fixtures::GetPixel(image, 59 + 10, 10 + y), (fixtures::Pixel{0, 0, 0, 0})) << y;
    const std::uint32_t bottom = fixtures::GradientPixel(10, 119);
    const fixtures::Pixel p = fixtures::GetPixel(image, 59 + 10, 10 + 119);
    EXPECT_EQ(p.B, bottom & 0xFF);
    EXPECT_EQ(p.G, (bottom >> 8) & 0xFF);
    EXPECT_EQ(p.R, (bottom >> 16) & 0xFF);
}

TEST_F(SavePanelTest, AMissingBaseSetLeavesTheGameAsItWas) {
    ShellDriver::Options options;
    options.EditGame = [](fixtures::SampleGame& game) { game.Data.Remove("Data", "SaveMenu.mbf"); };
    Start(options);
    PlayScene();
    TScnPlay& player = *Form().ScnPlay;
    const auto screen = Form().DibBox->BackBuffer->Clone();
    const bool winLocked = Form().WinMenu && Form().WinMenu->Locked;
    Form().OpenSavePanel(true);
    EXPECT_FALSE(Panel().isOpen);
    EXPECT_EQ(Form().GameState, gsEvent);
    EXPECT_FALSE(player.Suspended);
    ASSERT_TRUE(Form().WinMenu && Form().SysMenu);
    EXPECT_EQ(Form().WinMenu->Locked, winLocked);
    EXPECT_FALSE(Form().SysMenu->Locked);
    const TDIBUnit& now = *Form().DibBox->BackBuffer;
    EXPECT_EQ(std::memcmp(now.Pixels, screen->Pixels, static_cast<std::size_t>(now.Stride) * now.Height), 0);
    EXPECT_EQ(Driver->TakeBoxes(), std::vector<std::string>{"ファイルが見つかりません:Data\\SaveMenu.mbf"});
    EXPECT_FALSE(Panel().KeyDown(Escape, 0));
}

TEST_F(SavePanelTest, APageWithoutItsSetShowsNoSlotsButTheScreenStillWorks) {
    ShellDriver::Options options;
    options.EditGame = [](fixtures::SampleGame& game) { game.Data.Remove("Data", "ファイルP2.mbf"); };
    Start(options);
    WriteSlot(5, Slot("five"), LocalTime(2026, 5, 1, 12, 0));
    Form().OpenSavePanel(true);
    // The newest save is on the missing page: nothing can be selected there.
    EXPECT_EQ(Panel().page, 1);
    EXPECT_EQ(Panel().pageMenu, nullptr);
    EXPECT_EQ(Panel().selected, -1);
    EXPECT_TRUE(Panel().KeyDown(Up, 0));
    EXPECT_EQ(Panel().selected, -1);
    EXPECT_FALSE(Panel().KeyDown(Return, 0));
    Panel().DblClick();
    EXPECT_EQ(SlotSize(5), fixtures::WriteSlotHeader(Slot("five")).size());
    EXPECT_TRUE(Panel().KeyDown(Right, 0));
    EXPECT_NE(Panel().pageMenu, nullptr);
    EXPECT_TRUE(Panel().KeyDown(Left, 0));
    const fixtures::SaveScreenRect tab = fixtures::SaveScreenTab(0);
    EXPECT_TRUE(ClickAt(tab.CentreX(), tab.CentreY()));
    EXPECT_EQ(Panel().page, 0);
    EXPECT_TRUE(Panel().MouseDown(platform::MouseButton::Right, 0, 0, 0));
    EXPECT_FALSE(Panel().isOpen);
}

// A page of two saved slots and two empty ones over a patterned game screen.
TEST_F(SavePanelTest, GoldenPageOfTwoSavedAndTwoEmptySlots) {
    Start();
    GiveShapes(Driver->Glyphs, SlotTexts);
    fixtures::SlotHeaderFile first = Slot("第一章　出会い");
    first.Count = 3;
    first.Lines = {"「おはよう」", "――朝の光。", "三行目"};
    WriteSlot(1, first, LocalTime(2026, 12, 19, 9, 5));
    fixtures::SlotHeaderFile third = Slot("第二章");
    third.Count = 1;
    third.Lines = {"Second chapter"};
    third.Pixel = [](int x, int y) { return fixtures::GradientPixel(159 - x, 119 - y); };
    WriteSlot(3, third, LocalTime(2026, 12, 20, 23, 59));
    fixtures::FillUnit(*Form().DibBox->BackBuffer, [](int x, int y) { return fixtures::PatternPixel(x, y); });
    Form().OpenSavePanel(true);
    ASSERT_EQ(Panel().selected, 2);
    EXPECT_TRUE(testsupport::MatchesGolden(*Form().DibBox->BackBuffer, PELMIRA_SHELL_GOLDEN_DIR, "savepanel_page",
                                           "SavePanel"));
}

} // namespace
