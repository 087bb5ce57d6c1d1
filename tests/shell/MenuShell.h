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
fixtures::MenuSetWriter TestSysMenu(bool withBase);

// The message-window menu: the six entries title, settings, skip, auto,
// voice and backlog in a row below the frame, translucent, with focus and
// selected pictures.
struct WinMenuGeometry {
    int Y = 572, Width = 60, Height = 24;
    int ItemX(int i) const { return 200 + i * 66; }
};
inline constexpr WinMenuGeometry WinGeometry{};
fixtures::MenuSetWriter TestWinMenu();

// The main window's objects, made by hand where the start-up makes them:
// the compositor, the player on the game folder's archives with the hooks
// of the host commands and the menus, the "イベント" layout with a frame,
// the system menu and the message-window menu configured as at start, and
// "Store". The game folder is the sample game with these tests' menus
// ("test\SysMenu.mbf", "test\SysMenuP.mbf" without a base,
// "test\WinMenu.mbf") and scenario lines of their own ("テスト").
class MenuShell {
public:
    struct Options {
        bool SysMenuBase = true;
        bool WithSysMenu = true;
        bool WithDialogs = true;
        // Lines of the script file "テスト" (the line format of the
        // scenario assembler).
        std::u8string Scenario = u8"label start\nend\n";
    };
    MenuShell();
    explicit MenuShell(const Options& options);
    ~MenuShell();
    MenuShell(const MenuShell&) = delete;
    MenuShell& operator=(const MenuShell&) = delete;

    platform::ManualClock Clock;
    platform::Random Rng;
    platform::HeadlessMainWindow Window;
    platform::HeadlessAppLoop Loop{Clock};
    platform::RecordedMessageBoxes Messages;
    platform::HeadlessSound Sound{Clock};
    platform::HeadlessMovie Movie;
    platform::HeadlessRasteriser Glyphs;
    fixtures::TempDir Dir;
    fixtures::ScopedCurrentDirectory Here{Dir.Path()};
    // The main window's frame picture; the layout does not own it.
    std::unique_ptr<TDIBUnit> FrameUnit;
    std::unique_ptr<TMainForm> Form;

    TMainForm& F() { return *Form; }
    TScnPlay& Player() { return *Form->ScnPlay; }
    TDIBUnit& Back() { return *Form->DibBox->BackBuffer; }

    // Starts "テスト" at its beginning in gsEvent, as the title's game
    // entries do, with a patterned background on the screen.
    void StartGame(std::int32_t state = gsEvent);
    // One frame of the player.
    void Frame();
    void Frames(int n);
    // The pointer moves to (x, y) and the left (or right) button goes down
    // there, reaching the menu as the routing hands it over.
    void MoveTo(TMenuMan& menu, int x, int y);
    bool ClickOn(TMenuMan& menu, int x, int y, int button = 0);
};

std::unique_ptr<TDIBUnit> CopyOf(const TDIBUnit& unit);

} // namespace shelltest
