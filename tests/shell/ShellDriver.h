#pragma once

#include "platform/AppEvents.h"
#include "platform/Clock.h"
#include "platform/FfmpegMovie.h"
#include "platform/HeadlessAppLoop.h"
#include "platform/HeadlessGlyphs.h"
#include "platform/HeadlessSound.h"
#include "platform/MainWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/Movie.h"
#include "platform/Random.h"
#include "platform/ScriptedDialogs.h"
#include "shell/BonusVoiceForm.h"
#include "shell/BonusWallForm.h"
#include "shell/MainForm.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/TempDir.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// The main window of the game on the headless services, in a temporary game
// folder written by the sample-game writer: what the entry does (construct,
// create, show), then frames through the application loop on the test clock
// with events between them. Every run has a bound, so a game that never gets
// where a test waits for fails the test instead of hanging it.
class ShellDriver {
public:
    struct Options {
        // The desktop the window reports.
        int DesktopWidth = 1920;
        int DesktopHeight = 1080;
        // The opening movie "karesu_op.mpg" in the folder; the headless movie
        // plays it for MoviePolls polls (0: a file the movie service cannot
        // decode, refused when it is played). The headless movie knows a file
        // by the path the game hands it: a test that moves the file elsewhere
        // gives the polls under the new path.
        bool WithMovie = false;
        int MoviePolls = 10;
        // The real decoder (Decoder) serves the movie in place of the headless
        // twin, on the headless window and sound: its clock is the sound
        // played, which stands still here, so a movie plays until it is stopped.
        bool DecodingMovie = false;
        // Changes the sample game before it is written.
        std::function<void(fixtures::SampleGame&)> EditGame;
        // Called once the folder is written, before the window is made: a test
        // removes or damages files here, or sets the options that name the
        // folder.
        std::function<void(const std::string& folder, Options& options)> EditFolder;
        // The command line after the program's name; by default the game
        // folder. The executable's folder is a folder without the game.
        bool FolderArgument = true;
        std::vector<std::string> Arguments;
        std::string ExecutableFolder;
        // The executable's folder cannot be read ("").
        bool NoExecutableFolder = false;
        std::string InstallFolder;
        // Where the disc search reads its mounts: a file of the test's own.
        std::string MountsPath;
        // The game folder's name below the test's folder (UTF-8, as the
        // machine names it).
        std::string FolderName = "game";
        // The bonus dialogs, answering from Dialogs' script; without them the
        // 'V' and 'W' commands show nothing.
        bool BonusDialogs = false;
        std::uint32_t Seed = 1;
        std::uint32_t ClockStart = 1000;
    };

    ShellDriver();
    explicit ShellDriver(Options options);
    ~ShellDriver();
    ShellDriver(const ShellDriver&) = delete;
    ShellDriver& operator=(const ShellDriver&) = delete;

    fixtures::TempDir Dir;
    // The game folder, with a trailing '/'.
    std::string Folder;
    platform::ManualClock Clock;
    platform::Random Random;
    platform::HeadlessMainWindow Window;
    platform::HeadlessAppLoop Loop{Clock};
    platform::RecordedMessageBoxes Messages;
    platform::HeadlessSound Sound{Clock};
    platform::HeadlessMovie Movie;
    // Options::DecodingMovie.
    std::unique_ptr<platform::FfmpegMovie> Decoder;
    platform::HeadlessRasteriser Glyphs;
    // The bonus dialogs (Options::BonusDialogs), answering from the test's
    // script.
    platform::ScriptedDialogService Dialogs;
    TBonusVoiceForm BonusVoice{Dialogs, Sound, Messages};
    TBonusWallForm BonusWall{Dialogs, Messages};
    std::unique_ptr<TMainForm> Form;

    // The entry's steps: the window object, its create event and, when that
    // worked, the show. False when the start-up ended with a message.
    bool Start();
    // The window object alone (the constructor's checks), for tests of the
    // steps in between.
    TMainForm& Construct();

    // n idle calls of the loop (one frame each once the window is shown),
    // the events posted before them delivered first. How the run ended.
    platform::LoopEnd Frames(int n);
    // Frames until done() holds; false with a failure naming what was
    // awaited after maxFrames (or when the loop ended).
    bool RunUntil(const std::function<bool()>& done, int maxFrames, const std::string& what);
    // RunUntil as a reader plays: whenever the player waits at the end of a
    // line or a page, a click at (x, y) goes in for the next frame. The
    // default spot lies on no choice, menu or button of the sample game.
    bool ReadUntil(const std::function<bool()>& done, int maxFrames, const std::string& what, int x = 400,
                   int y = 100);
    // The loop until the game ends; false when it did not within maxFrames.
    bool RunToQuit(int maxFrames = 1000);

    // Events for the next frames: delivered before the next idle call.
    void Post(const platform::AppEvent& event);
    void Click(int x, int y, platform::MouseButton button = platform::MouseButton::Left);
    void Key(int key, std::uint8_t shift = 0);
    void Close(platform::CloseCause cause = platform::CloseCause::Window);

    // The texts of the boxes shown since the last call.
    std::vector<std::string> TakeBoxes();
    std::int32_t State() const { return Form ? Form->GameState : gsNone; }
    // The system data file's bytes ("" when there is none).
    std::vector<std::uint8_t> SystemFileBytes() const;

    bool Quit() const { return Ended; }

private:
    Options Opts;
    std::string PreviousDirectory;
    std::size_t BoxesTaken = 0;
    bool Ended = false;
};

} // namespace testsupport
