// One tick of the typing screen on the sample game's sets, each timed beside
// one memcpy of the 24-bit back buffer (bench/PairedTiming.h): in phase 1 the
// halved backdrop under a countdown picture in its fade, in phase 2 a key
// pressed, every part and both texts. The goal is under 1 ms a tick.

#include "bench/PairedTiming.h"
#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "graphics/RowKernels.h"
#include "platform/Clock.h"
#include "platform/HeadlessGlyphs.h"
#include "platform/HeadlessSound.h"
#include "platform/MessageBoxes.h"
#include "platform/Random.h"
#include "platform/ShiftJis.h"
#include "scenario/ScnPlay.h"
#include "shell/BuiltinLayouts.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/Units.h"
#include "typing/Typing.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int W = 800, H = 600;
constexpr std::size_t Screen24 = std::size_t{W} * 3 * H;

// A glyph that covers most of its cell, so every character of the texts
// is blended.
platform::GlyphShape Block() {
    platform::GlyphShape g;
    g.Width = g.Height = 26;
    g.OriginY = 26;
    g.CellIncX = 28;
    g.Levels.resize(26 * 26);
    for (std::size_t i = 0; i < g.Levels.size(); ++i) g.Levels[i] = static_cast<std::uint8_t>(i % 65);
    return g;
}

struct TypingScreen {
    TypingScreen() : Player(Clock, Sound) {
        std::string error;
        const fixtures::SampleGame game = fixtures::BuildSampleGame();
        const std::string archive = Dir / "Pelmira.arc";
        game.Data.WriteTo(archive);
        for (const char* text : {"ね", "こ", "Ｎ"}) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(text);
            Glyphs.SetGlyph(static_cast<std::uint16_t>(b[0] << 8 | b[1]), Block());
        }
        Box.Glyphs = &Glyphs;
        Box.Create(W, H);
        SetCompositorFont(Box, OfferedFaces[0]);
        Sound.VL_Init(nullptr);
        Player.SetDIBBox(&Box);
        Player.CreateSurfaces();
        auto arc = std::make_unique<TArcLoad>(Messages);
        arc->Open(archive);
        Player.DataArc = std::move(arc);
        BuildBuiltinLayouts(Box, Player.DataArc.get(), OfferedFaces[0]);
        fixtures::FillUnit(*Box.BackBuffer, [](int x, int y) { return fixtures::PatternPixel(x, y, 4); });
    }

    // A game in phase 1 with its banner at 600 ms, or in phase 2 on ねこ
    // with "N" held and the pop-up up; the clock stands still between ticks.
    std::unique_ptr<TTyping> Game(bool typing) {
        auto game = std::make_unique<TTyping>(Clock, Random, Sound);
        game->Start(&Player, 3, 0);
        game->OnHostCommand("Start");
        Clock.Advance(600);
        game->Tick();
        if (typing) {
            game->ShowProblem("猫", "ねこ");
            game->KeyDown('N', 0);
            game->KeyDown('E', 0);
            game->result->msLeft = 0xFFFFFFFFu;
            game->Tick();
        }
        Sound.Calls.clear();
        return game;
    }

    fixtures::TempDir Dir;
    platform::ManualClock Clock{1000};
    platform::HeadlessSound Sound{Clock};
    platform::Random Random;
    platform::RecordedMessageBoxes Messages;
    platform::HeadlessRasteriser Glyphs;
    TDIBBox Box;
    TScnPlay Player;
};

TypingScreen& Screen() {
    static TypingScreen screen;
    return screen;
}

void Tick(benchmark::State& state, bool typing) {
    TypingScreen& s = Screen();
    SelectRowKernelSet(BestRowKernelSet());
    auto game = s.Game(typing);
    bench::TimePaired(state, Screen24, Screen24, [&] {
        game->Tick();
        s.Sound.Calls.clear();
    });
    state.counters["phase"] = game->state.phase;
}

struct Registration {
    Registration() {
        const std::string level = bench::LevelName(BestRowKernelSet());
        benchmark::RegisterBenchmark(("TypingTick/Countdown/" + level).c_str(),
                                     [](benchmark::State& st) { Tick(st, false); })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("TypingTick/Typing/" + level).c_str(),
                                     [](benchmark::State& st) { Tick(st, true); })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
} registration;

} // namespace
