#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "scenario/SavFile.h"
#include "scenario/ScnPlay.h"
#include "shell/MainForm.h"
#include "shell/SavePanel.h"
#include "tests/fixtures/SampleMenus.h"
#include "tests/fixtures/SampleSaveScreen.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/ScriptArchiveWriter.h"
#include "tests/fixtures/Units.h"
#include "tests/shell/ShellDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::ShellDriver;

// Where the sample game's screens put what this test clicks.
constexpr int TitleNewGameX = 400, TitleNewGameY = 350;
constexpr int SysMenuX = 680;
int SysMenuItemY(int index) { return 58 + 44 * index; }
constexpr int WinMenuTitleX = 504, WinMenuTitleY = 440;
constexpr int ChoiceX = 550, FirstChoiceY = 228;
// Nothing of any screen lies here: a click there only advances the text.
constexpr int EmptyX = 60, EmptyY = 400;

// The title's new game goes straight to the scene that opens the system
// menu at its choice.
void NewGameOpensTheMenuScene(fixtures::SampleGame& game) {
    fixtures::AssembledScenario all = fixtures::ReadScriptArchive(game.Scripts.Build());
    fixtures::ScriptArchiveWriter scripts;
    for (const fixtures::ScenarioEntry& entry : all.Entries) {
        if (entry.Name == "アタックモード")
            scripts.Add(entry.Name, fixtures::AssembleScript(u8"jump @メニュー場面:start\n"));
        else
            scripts.Add(entry.Name, entry.Bytes);
    }
    game.Scripts = scripts;
}

// The image of the game as a load reads it (an append position that no
// stored record uses is the record area's start), without its thumbnail,
// which a redraw need not reproduce bit for bit.
std::vector<std::uint8_t> GameImage(TScnPlay& player) {
    savfile::SaveImage image;
    std::string why;
    EXPECT_TRUE(savfile::Read(player.BuildSaveImage(), image, &why)) << why;
    image.Thumbnail.assign(savfile::ThumbSize, 0);
    return savfile::Write(image);
}

class SavePanelEndToEnd : public ::testing::Test {
protected:
    SavePanelEndToEnd() : Driver(Opts()) {}
    static ShellDriver::Options Opts() {
        ShellDriver::Options options;
        options.EditGame = NewGameOpensTheMenuScene;
        return options;
    }
    TMainForm& Form() { return *Driver.Form; }

    bool AtTitle() {
        return Driver.RunUntil([&] { return Form().GameState == gsTitle && Form().SubState == 3; }, 3000, "the title menu");
    }
    // Frames with a click now and then, to type and turn the pages, until done.
    bool Advance(const std::function<bool()>& done, const std::string& what) {
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            if (i % 15 == 14) Driver.Click(EmptyX, EmptyY);
            Driver.Frames(1);
        }
        ADD_FAILURE() << "not reached: " << what << " (state " << Form().GameState << ")";
        return false;
    }
    bool SysMenuOpen() { return Form().SysMenu && Form().SysMenu->Visible; }
    bool PanelOpen() { return Form().SavePanel && Form().SavePanel->isOpen; }
    void ClickThen(int x, int y, int frames = 3) {
        Driver.Click(x, y);
        Driver.Frames(frames);
    }

    ShellDriver Driver;
};

TEST_F(SavePanelEndToEnd, AGameSavedAtTheChoiceLoadsBackAsItWas) {
    ASSERT_TRUE(Driver.Start());
    ASSERT_TRUE(AtTitle());

    // New game, the choice, "OpenMenu".
    ClickThen(TitleNewGameX, TitleNewGameY);
    ASSERT_TRUE(Advance([&] { return SysMenuOpen(); }, "the system menu at the choice"));
    TScnPlay& player = *Form().ScnPlay;
    EXPECT_EQ(player.Registers[900], 7);

    // Save into slot 1.
    ClickThen(SysMenuX, SysMenuItemY(3));
    ASSERT_TRUE(PanelOpen());
    EXPECT_TRUE(Form().SavePanel->saveMode);
    EXPECT_EQ(Form().GameState, gsSavePanel);
    const fixtures::SaveScreenRect slot = fixtures::SaveScreenSlot(0);
    ClickThen(slot.CentreX(), slot.CentreY());
    EXPECT_EQ(Form().SavePanel->selected, 0);
    const fixtures::SaveScreenRect exec = fixtures::SaveScreenButton("EXEC");
    ClickThen(exec.CentreX(), exec.CentreY());
    EXPECT_FALSE(Form().SavePanel->empty[0]);
    const std::vector<std::uint8_t> saved = GameImage(player);
    const auto registers = player.Registers;
    Driver.Key(platform::vk::Escape);
    Driver.Frames(5);
    ASSERT_FALSE(PanelOpen());
    EXPECT_EQ(Form().GameState, gsEvent);
    const auto screen = Form().DibBox->BackBuffer->Clone();

    // On to the next page, then back to the title through the dialog.
    ClickThen(ChoiceX, FirstChoiceY);
    ASSERT_TRUE(Advance([&] { return player.Registers[901] == 1; }, "the first way"));
    Driver.Post(platform::AppEvent::MouseMove(WinMenuTitleX + 1, WinMenuTitleY));
    ClickThen(WinMenuTitleX, WinMenuTitleY);
    ASSERT_TRUE(Form().DialogMenu) << "the back-to-title question";
    ClickThen(fixtures::SampleDialog.YesX + 60, fixtures::SampleDialog.ItemY + 20);
    ASSERT_TRUE(AtTitle());

    // New game, "OpenMenu", load slot 1.
    ClickThen(TitleNewGameX, TitleNewGameY);
    ASSERT_TRUE(Advance([&] { return SysMenuOpen(); }, "the system menu again"));
    ClickThen(SysMenuX, SysMenuItemY(0));
    ASSERT_TRUE(PanelOpen());
    EXPECT_FALSE(Form().SavePanel->saveMode);
    EXPECT_EQ(Form().SavePanel->page, 0);
    EXPECT_EQ(Form().SavePanel->selected, 0);
    std::remove((Driver.Folder + "Saves/PelmiraX.SAV").c_str());
    // Enter straight to the screen: the game is compared before its next frame runs on.
    EXPECT_TRUE(Form().SavePanel->KeyDown(platform::vk::Return, 0));
    ASSERT_FALSE(PanelOpen());
    EXPECT_EQ(Form().GameState, gsEvent);
    EXPECT_FALSE(player.Suspended);
    EXPECT_EQ(player.Registers, registers);
    const std::vector<std::uint8_t> loaded = GameImage(player);
    EXPECT_EQ(loaded.size(), saved.size());
    for (std::size_t i = 0, shown = 0; i < std::min(loaded.size(), saved.size()) && shown < 20; ++i)
        if (loaded[i] != saved[i]) {
            ADD_FAILURE() << "byte " << i << ": " << int(loaded[i]) << " after the load, " << int(saved[i]) << " saved";
            ++shown;
        }
    Driver.Frames(10);
    EXPECT_TRUE(Driver.SystemFileBytes().empty()) << "a load writes no system data";
    EXPECT_FALSE(SysMenuOpen());
    EXPECT_FALSE(Form().WinMenu->Locked);
    EXPECT_FALSE(Form().SysMenu->Locked);
    const TDIBUnit& now = *Form().DibBox->BackBuffer;
    int differences = 0;
    for (int y = 0; y < now.Height; ++y)
        for (int x = 0; x < now.Width; ++x)
            differences += fixtures::GetPixel(now, x, y) != fixtures::GetPixel(*screen, x, y);
    EXPECT_EQ(differences, 0);
    if (differences) fixtures::DumpUnit(now, "SavePanelEndToEnd.loaded");
    if (differences) fixtures::DumpUnit(*screen, "SavePanelEndToEnd.saved");

    // The choice is the one saved: its first way leads on as before (the
    // first click after a load is swallowed).
    ClickThen(ChoiceX, FirstChoiceY);
    ClickThen(ChoiceX, FirstChoiceY);
    ASSERT_TRUE(Advance([&] { return player.Registers[901] == 1; }, "the first way after the load"));
    EXPECT_TRUE(Driver.TakeBoxes().empty());
}

} // namespace
