// The full-screen steps a transition runs every frame, each timed beside a
// memcpy with the same memory traffic (bench/PairedTiming.h): memcpy of N
// bytes reads N and writes N, so the baseline copies (bytes the step reads +
// bytes it writes) / 2, counting every load and store of its loops. The
// counter x_memcpy is the step's time over the baseline's; the goal is at
// most 2 at the best level in each step's hardest case. Steps with vector
// forms run at every level the processor has; the level's word ends the
// benchmark's name.

#include "bench/PairedTiming.h"
#include "graphics/DibBox.h"
#include "graphics/RowKernels.h"
#include "graphics/Stretch.h"
#include "tests/fixtures/Units.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int W = 800, H = 600;
constexpr std::size_t Screen24 = std::size_t{W} * 3 * H;
constexpr std::size_t Screen32 = std::size_t{W} * 4 * H;
constexpr std::size_t Rule8 = std::size_t{W} * H;

struct Scene {
    Scene() {
        Box.Create(W, H);
        Src = Box.NewUnit(W, H, "Msg");
        Old = Box.NewUnit(W, H, "Bg");
        Mixed = fixtures::MakeUnit(W, H, 32);
        Translucent = fixtures::MakeUnit(W, H, 32);
        Rule = fixtures::MakeUnit(W, H, 8);
        fixtures::FillUnit(*Src, [](int x, int y) { return fixtures::PatternPixel(x, y, 1); });
        fixtures::FillUnit(*Old, [](int x, int y) { return fixtures::PatternPixel(x, y, 2); });
        // A picture with opaque, clear and translucent parts, as sprites and
        // frames have...
        fixtures::FillUnit(*Mixed, [](int x, int y) {
            fixtures::Pixel p = fixtures::PatternPixel(x, y, 3);
            p.A = x < 200 ? 0 : x < 400 ? 255 : static_cast<std::uint8_t>(x * 7 + y);
            return p;
        });
        // ...and one translucent everywhere (alpha 1 to 254), which no
        // shortcut for clear or opaque pixels helps.
        fixtures::FillUnit(*Translucent, [](int x, int y) {
            fixtures::Pixel p = fixtures::PatternPixel(x, y, 4);
            p.A = static_cast<std::uint8_t>(1 + (x * 7 + y * 3) % 254);
            return p;
        });
        fixtures::FillUnit(*Rule, [](int x, int y) {
            return fixtures::Pixel{static_cast<std::uint8_t>((x + y) * 255 / (W + H)), 0, 0, 0};
        });
    }
    TDIBBox Box;
    TDIBUnit* Src;
    TDIBUnit* Old;
    std::unique_ptr<TDIBUnit> Mixed;
    std::unique_ptr<TDIBUnit> Translucent;
    std::unique_ptr<TDIBUnit> Rule;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void Paired(benchmark::State& state, std::size_t read, std::size_t written, const std::function<void()>& step) {
    bench::TimePaired(state, (read + written) / 2, read + written, step);
}

void CrossFade(benchmark::State& state, bool mmx, std::int32_t mode) {
    Scene& s = TheScene();
    s.Box.UseMMX(mmx);
    int o = 0;
    // The checkerboard writes half the pixels, but every cache line of the
    // three units is read and written all the same.
    Paired(state, 2 * Screen24, Screen24, [&] { s.Box.CrossFade(nullptr, s.Src, s.Old, 0, 0, (o += 8) & 255, mode); });
    s.Box.UseMMX(false);
}

// The back buffer is read and written; the picture is read.
void AlphaBlit(benchmark::State& state, TDIBUnit* picture) {
    Scene& s = TheScene();
    Paired(state, Screen32 + Screen24, Screen24, [&] { s.Box.Draw(nullptr, picture, 0, 0); });
}

void OpacityBlit(benchmark::State& state, TDIBUnit* picture) {
    Scene& s = TheScene();
    int o = 0;
    Paired(state, Screen32 + Screen24, Screen24,
           [&] { s.Box.DrawOpacity(nullptr, picture, 0, 0, 2 + ((o += 8) & 253)); });
}

void RuleWipe(benchmark::State& state, bool reverse) {
    Scene& s = TheScene();
    int t = 0;
    Paired(state, 2 * Screen24 + Rule8, Screen24, [&] {
        if (reverse) s.Box.WipeRuleReverse(nullptr, s.Src, s.Old, s.Rule.get(), (t += 8) & 255);
        else s.Box.WipeRule(nullptr, s.Src, s.Old, s.Rule.get(), (t += 8) & 255);
    });
}

// A moving offset, as a transition runs it, passes through frames where
// much of the screen is a plain copy; at offset 0 the rule's whole range is
// blended.
void SoftRuleWipe(benchmark::State& state, bool moving) {
    Scene& s = TheScene();
    int t = 0;
    Paired(state, 2 * Screen24 + Rule8, Screen24, [&] {
        s.Box.WipeRuleSoft(nullptr, s.Src, s.Old, s.Rule.get(), moving ? ((t += 8) & 511) - 255 : 0);
    });
}

// Each band reads its first source row and builds the band's first row from
// it, then copies that row down the band: every other row is read from it.
void Mosaic(benchmark::State& state, int size) {
    Scene& s = TheScene();
    const std::size_t bands = (H + size - 1) / size;
    const std::size_t firstRows = bands * W * 3;
    Paired(state, firstRows + (Screen24 - firstRows), Screen24, [&] { s.Box.Mosaic(s.Old, s.Src, size); });
}

// Every row of the screen shifted, as the wave and noise transitions do, by
// offsets of one sign.
void ShiftRows(benchmark::State& state, int sign) {
    Scene& s = TheScene();
    int phase = 0;
    Paired(state, Screen24, Screen24, [&] {
        ++phase;
        for (int row = 0; row < H; ++row) s.Box.ShiftRow(s.Old, s.Src, row, sign * (1 + (row + phase) % 16));
    });
}

// The other full-screen steps, which have one form only.
void HalfBrightness(benchmark::State& state) {
    Scene& s = TheScene();
    Paired(state, Screen24, Screen24, [&] { s.Box.DrawHalf(nullptr, s.Src, 0, 0); });
}

void Invert(benchmark::State& state) {
    Scene& s = TheScene();
    Paired(state, Screen24, Screen24, [&] { s.Box.Invert(s.Old); });
}

// The zoom transitions' nearest-neighbour stretch of 60 % of the screen
// onto all of it: each destination byte written, each source row read.
void Zoom(benchmark::State& state) {
    Scene& s = TheScene();
    const int w = W * 6 / 10, h = H * 6 / 10;
    Paired(state, std::size_t{W} * 3 * h, Screen24,
           [&] { StretchUnit(s.Box.BackBuffer.get(), 0, 0, W, H, s.Src, (W - w) / 2, (H - h) / 2, w, h); });
}

struct Registration {
    Registration() {
        using bench::RegisterAtEveryLevel;
        using bench::RegisterPlain;
        RegisterAtEveryLevel("CrossFade/table", [](benchmark::State& st) { CrossFade(st, false, 0); });
        RegisterAtEveryLevel("CrossFade/mmx", [](benchmark::State& st) { CrossFade(st, true, 0); });
        RegisterAtEveryLevel("CrossFade/checker", [](benchmark::State& st) { CrossFade(st, false, 1); });
        RegisterAtEveryLevel("AlphaBlit/mixed", [](benchmark::State& st) { AlphaBlit(st, TheScene().Mixed.get()); });
        RegisterAtEveryLevel("AlphaBlit/translucent",
                             [](benchmark::State& st) { AlphaBlit(st, TheScene().Translucent.get()); });
        RegisterAtEveryLevel("OpacityBlit/translucent",
                             [](benchmark::State& st) { OpacityBlit(st, TheScene().Translucent.get()); });
        RegisterAtEveryLevel("RuleWipe/forward", [](benchmark::State& st) { RuleWipe(st, false); });
        RegisterAtEveryLevel("RuleWipe/reverse", [](benchmark::State& st) { RuleWipe(st, true); });
        RegisterAtEveryLevel("SoftRuleWipe/moving", [](benchmark::State& st) { SoftRuleWipe(st, true); });
        RegisterAtEveryLevel("SoftRuleWipe/offset0", [](benchmark::State& st) { SoftRuleWipe(st, false); });
        for (int size : {2, 3, 8, 16, 31})
            RegisterAtEveryLevel("Mosaic/" + std::to_string(size), [size](benchmark::State& st) { Mosaic(st, size); });
        RegisterPlain("ShiftRow600/positive", [](benchmark::State& st) { ShiftRows(st, 1); });
        RegisterPlain("ShiftRow600/negative", [](benchmark::State& st) { ShiftRows(st, -1); });
        RegisterPlain("DrawHalf", HalfBrightness);
        RegisterPlain("Invert", Invert);
        RegisterPlain("Stretch/zoom60", Zoom);
    }
};

const Registration registration;

} // namespace
