// The game's start on the sample game folder: from the window object to the
// first presented frame, with the shares of the archives, the menus and the
// fonts, beside the plain read of the folder's files; and what a frame costs
// while nothing changes.
#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "platform/Clock.h"
#include "platform/FreeTypeGlyphs.h"
#include "platform/HeadlessAppLoop.h"
#include "platform/HeadlessSound.h"
#include "platform/MainWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/Movie.h"
#include "platform/NativeFiles.h"
#include "platform/Random.h"
#include "platform/SavesFolder.h"
#include "scenario/ScnPlay.h"
#include "shell/BuiltinLayouts.h"
#include "shell/MainForm.h"
#include "shell/SystemData.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sample game folder, written once.
struct SampleFolder {
    SampleFolder() {
        std::string error;
        fixtures::WriteSampleGame(Folder, error, false);
        platform::SetSavesFolder("");
    }
    fixtures::TempDir Dir;
    std::string Folder = Dir / "game/";
};

SampleFolder& Sample() {
    static SampleFolder folder;
    return folder;
}

// The real glyphs, shared: their font files are opened once per process, as
// in the game.
platform::FreeTypeRasteriser& Glyphs() {
    static platform::FreeTypeRasteriser glyphs;
    return glyphs;
}

// One game on the headless window and loop, with the real fonts.
struct Game {
    Game() {
        ShellMachine machine;
        machine.ExecutableFolder = Sample().Folder;
        machine.Arguments = {Sample().Folder};
        machine.MountsPath = "/dev/null";
        Form = std::make_unique<TMainForm>(
            ShellServices{Clock, Random, Window, Loop, Messages, Sound, Movie, Glyphs(), nullptr, nullptr, machine});
    }
    // Constructed, created, shown, and frames until the title's first
    // present (at most 100 frames).
    bool Start() {
        if (!Form->Constructed() || !Form->FormCreate()) return false;
        Form->FormShow();
        for (int i = 0; i < 100 && !TitleShown(); ++i) {
            const std::size_t before = Window.Presents.size();
            Frame();
            if (Window.Presents.size() > before && Form->GameState == gsTitle && Form->SubState == 3) Title = true;
        }
        return true;
    }
    bool TitleShown() const { return Title; }
    bool Title = false;
    void Frame() {
        bool done = false;
        Form->AppIdle(done);
    }
    platform::ManualClock Clock;
    platform::Random Random;
    platform::HeadlessMainWindow Window;
    platform::HeadlessAppLoop Loop{Clock};
    platform::RecordedMessageBoxes Messages;
    platform::HeadlessSound Sound{Clock};
    platform::RefusingMovie Movie;
    std::unique_ptr<TMainForm> Form;
};

// Headless, the real fonts: to the title's first present, or 100 frames.
void BM_StartUpToTitle(benchmark::State& state) {
    Sample();
    std::int64_t shown = 0;
    for (auto _ : state) {
        Game game;
        if (!game.Start()) state.SkipWithError("the sample game did not start");
        shown += game.TitleShown() ? 1 : 0;
    }
    state.counters["title"] = benchmark::Counter(static_cast<double>(shown), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartUpToTitle)->Unit(benchmark::kMillisecond);

// The baseline: every file of the folder read and copied once.
void BM_ReadTheSampleFolderPlainly(benchmark::State& state) {
    Sample();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Sample().Folder))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& file : files) {
            std::vector<std::uint8_t> data;
            platform::NativeReadFile(file, 1 << 28, data);
            std::vector<std::uint8_t> copy(data.size());
            if (!data.empty()) std::memcpy(copy.data(), data.data(), data.size());
            benchmark::DoNotOptimize(copy.data());
            bytes += static_cast<std::int64_t>(data.size());
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadTheSampleFolderPlainly)->Unit(benchmark::kMillisecond);

// The shares of the start-up.
void BM_StartUpShareArchives(benchmark::State& state) {
    Sample();
    platform::RecordedMessageBoxes messages;
    const std::string folder = Sample().Folder;
    for (auto _ : state) {
        for (const char* name : {"Pelmira.scb", "Pelmira.BMX", "Pelmira.arc"}) {
            TArcLoad archive(messages);
            benchmark::DoNotOptimize(archive.Open(folder + name));
        }
    }
}
BENCHMARK(BM_StartUpShareArchives)->Unit(benchmark::kMillisecond);

void BM_StartUpShareMenus(benchmark::State& state) {
    Sample();
    platform::ManualClock clock;
    platform::HeadlessSound sound{clock};
    platform::RecordedMessageBoxes messages;
    TDIBBox box;
    box.Create(800, 600);
    TScnPlay player(clock, sound);
    player.SetDIBBox(&box);
    player.DataArc = std::make_unique<TArcLoad>(messages);
    player.DataArc->Open(Sample().Folder + "Pelmira.arc");
    for (auto _ : state) {
        for (const char* name : {"DATA\\SysMenu.mbf", "DATA\\WinMenu.mbf", "DATA\\タイトル.mbf"}) {
            std::unique_ptr<TMenuMan> menu = player.LoadMenu(name);
            benchmark::DoNotOptimize(menu.get());
        }
    }
}
BENCHMARK(BM_StartUpShareMenus)->Unit(benchmark::kMillisecond);

void BM_StartUpShareFonts(benchmark::State& state) {
    Sample();
    platform::RecordedMessageBoxes messages;
    TArcLoad data(messages);
    data.Open(Sample().Folder + "Pelmira.arc");
    for (auto _ : state) {
        TDIBBox box;
        box.Glyphs = &Glyphs();
        box.Create(800, 600);
        tagSYSTEMDATA record = NewSystemData();
        SetCompositorFont(box, "ＭＳ ゴシック");
        BuildBuiltinLayouts(box, &data, "ＭＳ ゴシック");
        ApplyTextSwitches(box, record);
        benchmark::DoNotOptimize(box.GetLayoutCount());
    }
}
BENCHMARK(BM_StartUpShareFonts)->Unit(benchmark::kMillisecond);

// A frame while nothing changes (the screen the start-up leaves), and the
// presents it makes: the goal is none.
void BM_IdleFrame(benchmark::State& state) {
    Sample();
    Game game;
    if (!game.Start()) {
        state.SkipWithError("the sample game did not start");
        return;
    }
    for (int i = 0; i < 30; ++i) game.Frame();
    game.Window.Presents.clear();
    std::int64_t frames = 0;
    for (auto _ : state) {
        game.Frame();
        ++frames;
    }
    state.counters["presents_per_s"] = benchmark::Counter(
        static_cast<double>(game.Window.Presents.size()) * 1000.0 / 33.0 / static_cast<double>(frames));
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

} // namespace
