#pragma once

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "platform/Clock.h"
#include "platform/HeadlessAppLoop.h"
#include "platform/HeadlessGlyphs.h"
#include "platform/HeadlessSound.h"
#include "platform/MainWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/Movie.h"
#include "platform/Random.h"
#include "scenario/ScnPlay.h"
#include "shell/MainForm.h"
#include "tests/fixtures/MenuSetWriter.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/TempDir.h"
#include "tests/shell/ShellDriver.h"

#include <memory>
#include <string>

namespace shelltest {

// The system menu of these tests: a translucent panel (or, without a base,
// an opaque part 0 of the same place) and the six entries load, quit,
// settings, save, title and close, each 100 x 30 with a normal, a focus and
// a disabled picture.
struct SysMenuGeometry {
    int X = 200, Y = 150, Width = 400, Height = 300;
    int ItemWidth = 100, ItemHeight = 30;
    int ItemX(int i) const { return 250 + (i % 2) * 160; }
    int ItemY(int i) const { return 190 + (i / 2) * 70; }
};
inline constexpr SysMenuGeometry SysGeometry{};
// panel: 'B' a base image, 'P' a part 0 in its place, anything else neither.
fixtures::MenuSetWriter TestSysMenu(char panel);

// The message-window menu: the six entries title, settings, skip, auto,
// voice and backlog in a row below the frame, translucent, with focus and
// selected pictures.
struct WinMenuGeometry {
    int Y = 572, Width = 60, Height = 24;
    int ItemX(int i) const { return 200 + i * 66; }
};
inline constexpr WinMenuGeometry WinGeometry{};
fixtures::MenuSetWriter TestWinMenu();

// The game on the shell's driver, started and at its title menu, with
// these tests' system menu and message-window menu in place of the sample
// game's, configured as the start-up configures them ("test\SysMenuB.mbf"
// with a translucent base, "test\SysMenuP.mbf" with a part 0 in its place,
// "test\SysMenuN.mbf" with neither, "test\WinMenu.mbf"), a second window
// layout "別窓", and a script file "テスト" of the test's own lines.
class MenuShell {
public:
    struct Options {
        // The system menu's set: with its base image, with a part 0 in its
        // place, with neither, or none at all.
        enum class SysSet { Base, Part, Bare, Missing } Sys = SysSet::Base;
        // "イベント" without its frame picture is a frameless window.
        bool MainWindowFramed = true;
        // Lines of the script file "テスト" (the line format of the
        // scenario assembler).
        std::u8string Scenario = u8"label start\nend\n";
    };
    MenuShell();
    explicit MenuShell(const Options& options);
    MenuShell(const MenuShell&) = delete;
    MenuShell& operator=(const MenuShell&) = delete;

    testsupport::ShellDriver D;

    TMainForm& F() { return *D.Form; }
    TScnPlay& Player() { return *D.Form->ScnPlay; }
    TDIBUnit& Back() { return *D.Form->DibBox->BackBuffer; }

    // Starts "テスト" from the title as its game entries do, in the state
    // given, with a patterned background on the screen.
    void StartGame(std::int32_t state = gsEvent);
    // StartGame, then frames until its first page waits for the reader.
    bool StartAtPage(std::int32_t state = gsEvent);
    // The reader goes on: the next page waits.
    bool NextPage();
    // Frames of the main window (each with the player's update).
    void Frame();
    void Frames(int n);
    // The pointer moves to (x, y) and a button goes down there, handed to
    // the menu as the routing hands it over.
    void MoveTo(TMenuMan& menu, int x, int y);
    bool ClickOn(TMenuMan& menu, int x, int y, int button = 0);
};

// Two pages of the main window, each waiting for the reader; message 1
// has never been read.
MenuShell::Options TwoPages(MenuShell::Options::SysSet sys = MenuShell::Options::SysSet::Base);

std::unique_ptr<TDIBUnit> CopyOf(const TDIBUnit& unit);

} // namespace shelltest
