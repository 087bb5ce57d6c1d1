/*
 * Measures the first frame of a transition for a range of transition types, against copying one
 * screen. Stage fills the player's layers, effect picture and background with patterns.
 * BM_TransitionFrame initialises the transition once and keeps a copy of the resulting values. It
 * puts them back before each composition and step, so every iteration repeats the same first frame
 * instead of moving on through the transition.
 */
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "platform/Clock.h"
#include "platform/HeadlessSound.h"
#include "scenario/ScnPlay.h"
#include "tests/fixtures/Units.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace {

constexpr int W = 800;
constexpr int H = 600;

// Fills by byte, not by pixel, so the alpha of a 32-bit unit varies like its colours. Sums wrap at
// 256: x = 40 in row 0 with seed 0 gives 280, stored as 24. Different seeds keep the pictures
// apart.
void Pattern(TDIBUnit& u, int seed) {
    for (int y = 0; y < u.Height; ++y) {
        std::uint8_t* row = u.GetRow(y);
        for (int x = 0; x < u.Width * u.BytesPerPixel; ++x)
            row[x] = static_cast<std::uint8_t>(x * 7 + y * 3 + seed * 29);
    }
}

// An 800 x 600 stage with all eight layers filled (layer 0 the full screen,
// the others smaller pictures, one of them with alpha) and an effect picture.
struct Stage {
    Stage() {
        Box.Create(W, H);
        Player = std::make_unique<TScnPlay>(Clock, Sound);
        Player->SetDIBBox(&Box);
        for (int i = 0; i < 8; ++i) {
            // Layers 1 to 7 are 260 to 380 pixels wide and start at 60 * i, so they overlap yet
            // stay on the screen: layer 7 runs from 420 to exactly 800.
            auto unit = i == 0 ? fixtures::MakeUnit(W, H, 24) : fixtures::MakeUnit(240 + 20 * i, 360, i == 7 ? 32 : 24);
            Pattern(*unit, i);
            unit->X = 60 * i;
            // The raw pointer has to be taken before the move below, which leaves unit empty. The
            // picture itself stays where it is, owned by the box from then on.
            Player->LayerUnits[static_cast<std::size_t>(i)] = unit.get();
            Player->State.Layers[i].Mode = 1;
            Box.Units.push_back(std::move(unit));
        }
        auto rule = fixtures::MakeUnit(W, H, 8);
        Pattern(*rule, 9);
        Player->EffectUnit = rule.get();
        Box.Units.push_back(std::move(rule));
        Pattern(*Player->Bg, 11);
    }
    platform::ManualClock Clock;
    platform::HeadlessSound Sound{Clock};
    TDIBBox Box;
    // Declared last so that it is destroyed first, before the box that owns the units it points
    // to.
    std::unique_ptr<TScnPlay> Player;
};

// One frame of the type: the composition onto "Work" and the first step.
void BM_TransitionFrame(benchmark::State& state) {
    Stage s;
    TScnPlay& p = *s.Player;
    const int type = static_cast<int>(state.range(0));
    const bool zoom = type == 23 || type == 24;
    p.TransitionType = type;
    p.ZoomLayer = 7;
    p.StartValue = 0;
    p.EndValue = 255;
    // A step of 64 covers about a quarter of the range 0 to 255, so one step should leave the
    // transition unfinished; the check in the loop depends on that.
    p.StepValue = 64;
    p.CurrentValue = 0;
    p.BlendMode = 1;
    p.InitTransition();
    p.State.SavedMode = TScnPlay::ModeRun;
    // Copied after InitTransition, so it includes whatever that call set. The std::tie in the loop
    // must name the same members in the same order; another member that a step changes belongs in
    // both.
    const auto start = std::make_tuple(p.StartValue, p.EndValue, p.StepValue, p.CurrentValue, p.SecondValue,
                                       p.SecondStep, p.BlendMode, p.FrameCount, p.Position);
    for (auto _ : state) {
        std::tie(p.StartValue, p.EndValue, p.StepValue, p.CurrentValue, p.SecondValue, p.SecondStep, p.BlendMode,
                 p.FrameCount, p.Position) = start;
        p.Mode = TScnPlay::ModeTransition;
        p.TransitionSteps = 0;
        // Types 23 and 24 pass the layer that ZoomLayer names, the others -1; the two 7s have to
        // change together.
        p.ComposeLayers(zoom ? 7 : -1);
        p.StepTransition();
        // A finishing step would be different work from the one measured, so such a type is
        // reported as an error and not as a time.
        if (p.Mode != TScnPlay::ModeTransition) state.SkipWithError("the first step finished the transition");
        benchmark::DoNotOptimize(s.Box.BackBuffer->Pixels);
    }
}
BENCHMARK(BM_TransitionFrame)
    ->ArgName("type")
    ->Arg(1)->Arg(5)->Arg(7)->Arg(11)->Arg(13)->Arg(16)->Arg(17)->Arg(18)->Arg(19)->Arg(20)->Arg(22)->Arg(23)
    ->Arg(24)->Arg(25)->Arg(29)->Arg(38)->Arg(40)->Arg(41)->Arg(42)->Arg(43)->Arg(60)->Arg(61)->Arg(62)->Arg(63)
    ->Unit(benchmark::kMicrosecond);

// The baseline: one 800 x 600 frame of 24-bit pixels copied.
void BM_FrameMemcpy(benchmark::State& state) {
    // The cast comes first so that the product is computed as std::size_t. Both buffers are
    // written here, which keeps the first touch of their memory out of the timing.
    std::vector<std::uint8_t> a(static_cast<std::size_t>(W) * H * 3, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
