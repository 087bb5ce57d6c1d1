// The game's start and its idle cost on the real window (run under Xvfb with
// SDL's x11 video and dummy audio drivers): the time from the first service
// made to the first picture drawn into the window, and the processor time a
// second of wall time costs while the screen waits, with the presents made
// meanwhile.
#include "platform/AppLoop.h"
#include "platform/Clock.h"
#include "platform/FreeTypeGlyphs.h"
#include "platform/MainWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/Movie.h"
#include "platform/Random.h"
#include "platform/SavesFolder.h"
#include "platform/SdlAppLoop.h"
#include "platform/SdlSound.h"
#include "scenario/ScnPlay.h"
#include "shell/MainForm.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/TempDir.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <string>

namespace {

// The real window, counting what is drawn into it.
class CountingWindow final : public platform::MainWindow {
public:
    explicit CountingWindow(platform::SdlMainWindow& window, platform::Clock& clock) : Real(window), Time(clock) {}
    bool Open(std::string_view caption, int w, int h) override { return Real.Open(caption, w, h); }
    void Close() override { Real.Close(); }
    bool IsOpen() const override { return Real.IsOpen(); }
    void SetCaption(std::string_view caption) override { Real.SetCaption(caption); }
    bool SetFullScreen(bool on) override { return Real.SetFullScreen(on); }
    bool IsFullScreen() const override { return Real.IsFullScreen(); }
    int ClientWidth() const override { return Real.ClientWidth(); }
    int ClientHeight() const override { return Real.ClientHeight(); }
    bool OpenHidden(std::string_view caption, int w, int h) override { return Real.OpenHidden(caption, w, h); }
    void Show() override { Real.Show(); }
    bool IsShown() const override { return Real.IsShown(); }
    bool DesktopSize(int& w, int& h) override { return Real.DesktopSize(w, h); }
    void SetCursor(platform::PointerShape shape) override { Real.SetCursor(shape); }
    bool SwitchSettled() const override { return Real.SwitchSettled(); }
    void SetTextInput(bool on) override { Real.SetTextInput(on); }
    bool TextInputOn() const override { return Real.TextInputOn(); }
    void DrawDib(int x, int y, const platform::DibView& picture) override {
        Count();
        Real.DrawDib(x, y, picture);
    }
    void DrawDibRect(int x, int y, int w, int h, const platform::DibView& picture, int sx, int sy) override {
        Count();
        Real.DrawDibRect(x, y, w, h, picture, sx, sy);
    }
    int Presents = 0;
    // The first present of the title screen with its menu up.
    const TMainForm* Form = nullptr;
    std::uint32_t TitleAt = 0;
    bool TitleShown = false;

private:
    void Count() {
        ++Presents;
        if (!TitleShown && Form && Form->GameState == gsTitle && Form->SubState == 3) {
            TitleShown = true;
            TitleAt = Time.Milliseconds();
        }
    }
    platform::SdlMainWindow& Real;
    platform::Clock& Time;
};

// Runs the window's loop until the clock passes a time, then ends it.
class TimedOwner final : public platform::AppEvents {
public:
    TimedOwner(TMainForm& form, platform::AppLoop& loop, platform::Clock& clock, std::uint32_t until,
               const CountingWindow* window = nullptr)
        : Form(form), Loop(loop), Time(clock), Until(until), Window(window) {}
    bool Idle() override {
        const bool done = Form.Idle();
        if (static_cast<std::int32_t>(Time.Milliseconds() - Until) >= 0 || (Window && Window->TitleShown))
            Loop.Quit();
        return done;
    }
    void Exposed() override { Form.Exposed(); }
    void FocusGained(platform::FocusCause c) override { Form.FocusGained(c); }
    void FocusLost(platform::FocusCause c) override { Form.FocusLost(c); }

private:
    TMainForm& Form;
    platform::AppLoop& Loop;
    platform::Clock& Time;
    std::uint32_t Until;
    const CountingWindow* Window;
};

struct Folder {
    Folder() {
        std::string error;
        fixtures::WriteSampleGame(Path, error, false);
        platform::SetSavesFolder("");
    }
    fixtures::TempDir Dir;
    std::string Path = Dir / "game/";
};

Folder& Sample() {
    static Folder folder;
    return folder;
}

struct RealGame {
    RealGame() : Counting(Window, Clock), Loop(Window, Clock) {
        ShellMachine machine;
        machine.ExecutableFolder = Sample().Path;
        machine.Arguments = {Sample().Path};
        machine.MountsPath = "/dev/null";
        Form = std::make_unique<TMainForm>(
            ShellServices{Clock, Random, Counting, Loop, Messages, Sound, Movie, Glyphs, nullptr, nullptr, machine});
        Counting.Form = Form.get();
    }
    bool Start() {
        if (!Form->Constructed() || !Form->FormCreate()) return false;
        Form->FormShow();
        return true;
    }
    platform::SystemClock Clock;
    platform::Random Random;
    platform::SdlMainWindow Window;
    CountingWindow Counting;
    platform::SdlAppLoop Loop;
    platform::SdlMessageBoxes Messages;
    platform::SdlSound Sound;
    platform::RefusingMovie Movie;
    platform::FreeTypeRasteriser Glyphs;
    std::unique_ptr<TMainForm> Form;
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// From the first service made to the title's first present (3 s when the
// title never shows).
void BM_RealWindowStartUpToTitle(benchmark::State& state) {
    Sample();
    for (auto _ : state) {
        platform::SystemClock wall;
        const std::uint32_t begin = wall.Milliseconds();
        RealGame game;
        const std::uint32_t made = wall.Milliseconds();
        if (!game.Start()) {
            state.SkipWithError("the sample game did not start");
            return;
        }
        const std::uint32_t shown = wall.Milliseconds();
        state.counters["services_ms"] = made - begin;
        state.counters["create_show_ms"] = shown - made;
        TimedOwner owner(*game.Form, game.Loop, game.Clock, game.Clock.Milliseconds() + 3000, &game.Counting);
        game.Loop.Run(owner);
        state.SetIterationTime(game.Counting.TitleShown ? (game.Counting.TitleAt - begin) / 1000.0 : 3.0);
        state.counters["title"] = game.Counting.TitleShown ? 1 : 0;
        state.counters["frames_ms"] = game.Counting.TitleShown ? game.Counting.TitleAt - shown : 0;
    }
}
BENCHMARK(BM_RealWindowStartUpToTitle)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Ten seconds of a screen that waits, nothing changing: the title (0), or
// the first page of the title's first entry (1).
void BM_RealWindowIdleCost(benchmark::State& state) {
    Sample();
    for (auto _ : state) {
        RealGame game;
        if (!game.Start()) {
            state.SkipWithError("the sample game did not start");
            return;
        }
        // Settle first: the start's own work is not idle.
        TimedOwner settle(*game.Form, game.Loop, game.Clock, game.Clock.Milliseconds() + 1000);
        game.Loop.Run(settle);
        if (state.range(0) == 1) {
            game.Form->TitleMenuSelect(nullptr, 0);
            TimedOwner page(*game.Form, game.Loop, game.Clock, game.Clock.Milliseconds() + 2000);
            game.Loop.Run(page);
            state.counters["player_mode"] = game.Form->ScnPlay->Mode;
            state.counters["in_game"] = game.Form->GameState == gsEvent ? 1 : 0;
        }
        const int presents = game.Counting.Presents;
        const double cpu = CpuSeconds();
        const std::uint32_t begin = game.Clock.Milliseconds();
        TimedOwner owner(*game.Form, game.Loop, game.Clock, begin + 10000);
        game.Loop.Run(owner);
        const double wall = (game.Clock.Milliseconds() - begin) / 1000.0;
        state.counters["cpu_share_percent"] = 100.0 * (CpuSeconds() - cpu) / wall;
        state.counters["presents_per_s"] = (game.Counting.Presents - presents) / wall;
    }
}
BENCHMARK(BM_RealWindowIdleCost)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

namespace {
// The window's own share: the window system's window, renderer and texture.
void BM_RealWindowOpenAndShow(benchmark::State& state) {
    for (auto _ : state) {
        platform::SdlMainWindow window;
        window.OpenHidden("bench", 800, 600);
        window.Show();
        window.PumpEvents();
        benchmark::DoNotOptimize(window.IsShown());
    }
}
BENCHMARK(BM_RealWindowOpenAndShow)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace
