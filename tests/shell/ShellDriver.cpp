#include "tests/shell/ShellDriver.h"

#include "platform/NativeFiles.h"
#include "platform/SavesFolder.h"
#include "scenario/ScnPlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace testsupport {

ShellDriver::ShellDriver() : ShellDriver(Options{}) {}

ShellDriver::ShellDriver(Options options) : Clock(options.ClockStart), Random(options.Seed), Opts(std::move(options)) {
    std::error_code ignored;
    PreviousDirectory = std::filesystem::current_path(ignored).string();
    // The saves live in the game folder, as the game's relative names say.
    platform::SetSavesFolder("");
    Folder = Dir / (Opts.FolderName + "/");
    // Built once for the whole test program (some areas draw many pictures),
    // copied for each driver so that a test may change its own.
    static const fixtures::SampleGame built = fixtures::BuildSampleGame();
    fixtures::SampleGame game = built;
    if (Opts.EditGame) Opts.EditGame(game);
    std::string error;
    EXPECT_TRUE(fixtures::WriteSampleGame(game, Folder, error, Opts.WithMovie)) << error;
    // As the game names it once it is the current directory.
    std::error_code unresolved;
    const std::filesystem::path real = std::filesystem::canonical(Folder, unresolved);
    if (!unresolved) Folder = real.string() + "/";
    if (Opts.WithMovie) Movie.PollsOf["karesu_op.mpg"] = Opts.MoviePolls;
    if (Opts.EditFolder) Opts.EditFolder(Folder, Opts);
    if (Opts.ExecutableFolder.empty() && !Opts.NoExecutableFolder) {
        Opts.ExecutableFolder = Dir / "bin/";
        platform::NativeMakeDirectories(Opts.ExecutableFolder);
    }
    if (Opts.MountsPath.empty()) {
        Opts.MountsPath = Dir / "mounts";
        fixtures::WriteFile(Opts.MountsPath, {});
    }
    if (Opts.DecodingMovie) Decoder = std::make_unique<platform::FfmpegMovie>(Window, Sound);
    Window.DesktopWidth = Opts.DesktopWidth;
    Window.DesktopHeight = Opts.DesktopHeight;
    Loop.Window = &Window;
}

ShellDriver::~ShellDriver() {
    Form.reset();
    Decoder.reset();
    platform::SetSavesFolder("");
    std::error_code ignored;
    std::filesystem::current_path(PreviousDirectory, ignored);
}

TMainForm& ShellDriver::Construct() {
    ShellMachine machine;
    machine.ExecutableFolder = Opts.ExecutableFolder;
    machine.Arguments = Opts.Arguments;
    if (Opts.FolderArgument && machine.Arguments.empty()) machine.Arguments.push_back(Folder);
    machine.InstallFolder = Opts.InstallFolder;
    machine.MountsPath = Opts.MountsPath;
    platform::Movie& movie = Decoder ? static_cast<platform::Movie&>(*Decoder) : Movie;
    Form = std::make_unique<TMainForm>(
        ShellServices{Clock, Random, Window, Loop, Messages, Sound, movie, Glyphs, Opts.BonusDialogs ? &BonusVoice : nullptr,
                     Opts.BonusDialogs ? &BonusWall : nullptr, machine});
    return *Form;
}

bool ShellDriver::Start() {
    if (!Form) Construct();
    if (!Form->Constructed() || !Form->FormCreate()) return false;
    Form->FormShow();
    return true;
}

platform::LoopEnd ShellDriver::Frames(int n) {
    if (!Form || Ended) return platform::LoopEnd::Quit;
    Loop.MaxIdleCalls = Loop.IdleCalls() + static_cast<std::uint64_t>(n);
    const platform::LoopEnd end = Loop.Run(*Form);
    if (end == platform::LoopEnd::Quit) Ended = true;
    return end;
}

bool ShellDriver::RunUntil(const std::function<bool()>& done, int maxFrames, const std::string& what) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        if (Frames(1) == platform::LoopEnd::Quit) break;
    }
    if (done()) return true;
    ADD_FAILURE() << "not reached: " << what << " (state " << State() << ", sub-state "
                  << (Form ? Form->SubState : 0) << ", " << (Ended ? "ended" : "running") << ")";
    return false;
}

bool ShellDriver::ReadUntil(const std::function<bool()>& done, int maxFrames, const std::string& what, int x, int y) {
    return RunUntil(
        [&] {
            if (done()) return true;
            const TScnPlay* player = Form ? Form->ScnPlay.get() : nullptr;
            if (player && !player->Suspended &&
                (player->Mode == TScnPlay::ModePageWait || player->Mode == TScnPlay::ModeLineWait))
                Click(x, y);
            return false;
        },
        maxFrames, what);
}

bool ShellDriver::RunToQuit(int maxFrames) {
    for (int i = 0; i < maxFrames && !Ended; ++i) Frames(1);
    return Ended;
}

void ShellDriver::Post(const platform::AppEvent& event) { Loop.Post(event, Loop.IdleCalls()); }

void ShellDriver::Click(int x, int y, platform::MouseButton button) {
    Post(platform::AppEvent::MouseMove(x, y));
    Post(platform::AppEvent::MouseDown(button, x, y));
    Post(platform::AppEvent::MouseUp(button, x, y));
}

void ShellDriver::Key(int key, std::uint8_t shift) {
    Post(platform::AppEvent::KeyDown(key, shift));
    Post(platform::AppEvent::KeyUp(key, shift));
}

void ShellDriver::Close(platform::CloseCause cause) { Post(platform::AppEvent::Close(cause)); }

std::vector<std::string> ShellDriver::TakeBoxes() {
    std::vector<std::string> texts;
    for (; BoxesTaken < Messages.Boxes.size(); ++BoxesTaken) texts.push_back(Messages.Boxes[BoxesTaken].Text);
    return texts;
}

std::vector<std::uint8_t> ShellDriver::SystemFileBytes() const {
    std::vector<std::uint8_t> bytes;
    platform::NativeReadFile(Folder + "Saves/PelmiraX.SAV", 1 << 20, bytes);
    return bytes;
}

} // namespace testsupport
