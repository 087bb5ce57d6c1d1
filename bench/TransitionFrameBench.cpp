// One frame of each transition type as the game composes it on 800 x 600
// screens, at the best kernel level, each timed beside one memcpy of a
// 24-bit screen (bench/PairedTiming.h): x_memcpy is the frame in screen
// copies. The goal for the heaviest frame (the third mosaic transition when
// its blocks are 2 and 31) is under 1 ms.

#include "bench/PairedTiming.h"
#include "graphics/DibBox.h"
#include "graphics/RowKernels.h"
#include "graphics/Stretch.h"
#include "tests/fixtures/Units.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Building one static object at load time registers a benchmark for each transition. When one
// runs, it selects the row kernels and calls its lambda with a step that grows by one per frame,
// and the lambda turns that step into a fade level, an offset or a block size. All of them share
// one set of surfaces, made on first use, so what a frame leaves in a surface is still there for
// the next benchmark.
constexpr int W = 800, H = 600;
// 800 * 3 * 600 = 1,440,000 bytes. A row is 2400 bytes, a multiple of four, so it needs no
// padding.
constexpr std::size_t Screen24 = std::size_t{W} * 3 * H;

// The player's work surfaces: "Work" the new composition, "Bg" the old
// screen, "Msg" and "Fade" scratch for the mosaic and shifted pictures.
struct Surfaces {
    Surfaces() {
        Box.Create(W, H);
        Work = Box.NewUnit(W, H, "Work");
        Bg = Box.NewUnit(W, H, "Bg");
        Msg = Box.NewUnit(W, H, "Msg");
        Fade = Box.NewUnit(W, H, "Fade");
        Rule = fixtures::MakeUnit(W, H, 8);
        fixtures::FillUnit(*Work, [](int x, int y) { return fixtures::PatternPixel(x, y, 5); });
        fixtures::FillUnit(*Bg, [](int x, int y) { return fixtures::PatternPixel(x, y, 6); });
        // A diagonal ramp that takes in every value from 0 to 255, so a wipe at any level splits
        // the screen: x 100, y 10 gives 350 % 256 = 94.
        fixtures::FillUnit(*Rule, [](int x, int y) {
            return fixtures::Pixel{static_cast<std::uint8_t>((x * 3 + y * 5) % 256), 0, 0, 0};
        });
        // One sine period, raised by half its height: values run from about -2048 to 6144, so the
        // rows shift further one way than the other.
        for (int i = 0; i < 256; ++i)
            Wave[i] = static_cast<int>(std::sin(i * 6.283184 / 255) * 4096 + 2048);
        // 37 and 32 share no factor, so the 64 entries hold each shift from -16 to 15 exactly
        // twice, in scattered order: entry 1 is 5 - 16 = -11.
        for (int i = 0; i < 64; ++i) Noise[i] = (i * 37 % 32) - 16;
    }
    TDIBBox Box;
    TDIBUnit* Work;
    TDIBUnit* Bg;
    TDIBUnit* Msg;
    TDIBUnit* Fade;
    std::unique_ptr<TDIBUnit> Rule;
    int Wave[256];
    int Noise[64];
};

// Built by the first frame that asks, not at load time, so registering the benchmarks creates no
// surfaces.
Surfaces& TheSurfaces() {
    static Surfaces surfaces;
    return surfaces;
}

void Frame(benchmark::State& state, const std::function<void(Surfaces&, int)>& frame) {
    Surfaces& s = TheSurfaces();
    s.Box.UseMMX(false);
    // Starts again for each call, so every run goes through the same sequence of frames, the first
    // with step 1.
    int step = 0;
    bench::TimePaired(state, Screen24, Screen24, [&] { frame(s, ++step); });
}

struct Registration {
    static void Add(const char* name, std::function<void(Surfaces&, int)> frame) {
        const RowKernelSet best = BestRowKernelSet();
        benchmark::RegisterBenchmark((std::string("Frame/") + name + "/" + bench::LevelName(best)).c_str(),
                                     [frame, best](benchmark::State& state) {
                                         // Selected when the benchmark runs rather than when it is
                                         // registered, so the level in its name is the one in
                                         // force.
                                         SelectRowKernelSet(best);
                                         Frame(state, frame);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }

    Registration() {
        // The level climbs by 16 and wraps: 16, 32 up to 240, then 0, a cycle of 16 frames.
        Add("Fade", [](Surfaces& s, int t) { s.Box.CrossFade(nullptr, s.Work, s.Bg, 0, 0, (t * 16) & 255, 3); });
        Add("FadeMMX", [](Surfaces& s, int t) {
            // The same fade as above with the flag on. It is cleared again because the box is
            // shared.
            s.Box.UseMMX(true);
            s.Box.CrossFade(nullptr, s.Work, s.Bg, 0, 0, (t * 16) & 255, 3);
            s.Box.UseMMX(false);
        });
        Add("Mask2", [](Surfaces& s, int t) { s.Box.WipeRule(nullptr, s.Work, s.Bg, s.Rule.get(), (t * 16) & 255); });
        // Runs the level downwards: 240 at step 1, 16 at step 15, 256 at step 16.
        Add("Mask2Reverse",
            [](Surfaces& s, int t) { s.Box.WipeRuleReverse(nullptr, s.Work, s.Bg, s.Rule.get(), 256 - ((t * 16) & 255)); });
        Add("Mask", [](Surfaces& s, int t) {
            // The soft wipe's level also goes below zero: -240 at step 1, 240 at step 31, -256 at
            // step 32.
            s.Box.WipeRuleSoft(nullptr, s.Work, s.Bg, s.Rule.get(), ((t * 16) & 511) - 256);
        });
        Add("ZoomIn", [](Surfaces& s, int t) {
            // c stays between 76 and 254, so the source rectangle is always smaller than the
            // screen. Step 1 gives c = 98, a rectangle of 306 x 229 at 247, 185.
            const int c = 76 + (t * 22) % 180, w = W * c / 256, h = H * c / 256;
            StretchUnit(s.Box.BackBuffer.get(), 0, 0, W, H, s.Work, (W - w) / 2, (H - h) / 2, w, h);
        });
        Add("ZoomBlend", [](Surfaces& s, int t) {
            const int c = 102 + (t * 19) % 154, w = W * c / 256, h = H * c / 256;
            StretchUnit(s.Bg, 0, 0, W, H, s.Work, (W - w) / 2, (H - h) / 2, w, h);
            s.Box.CrossFade(nullptr, s.Bg, s.Msg, 0, 0, (t * 32) & 255, 3);
        });
        Add("Blinds", [](Surfaces& s, int t) {
            const int position = (t * 24) % W;
            // Twelve strips start 24 pixels apart and narrow from 24 to 2 pixels. Those that would
            // start beyond the right edge are dropped.
            for (int j = 0; j < 12 && position + j * 24 < W; ++j)
                s.Box.CopyRect(nullptr, position + j * 24, 0, s.Work, position + j * 24, 0, 24 - j * 2, H);
        });
        Add("SlideDown", [](Surfaces& s, int t) {
            // 600 is a multiple of 20, so the last band starts at 580 and ends exactly at the
            // bottom.
            const int position = (t * 20) % H;
            s.Box.CopyRect(nullptr, 0, position, s.Work, 0, position, W, 20);
        });
        Add("Mosaic", [](Surfaces& s, int t) {
            // Block sizes run from 2 to 33, changing with each frame.
            s.Box.Mosaic(s.Msg, s.Work, 2 + t % 32);
            s.Box.CrossFade(nullptr, s.Msg, s.Bg, 0, 0, (t * 8) & 255, 3);
        });
        Add("Mosaic2", [](Surfaces& s, int t) {
            s.Box.Mosaic(s.Msg, s.Bg, 2 + t % 7);
            s.Box.CrossFade(nullptr, s.Work, s.Msg, 0, 0, (t * 8) & 255, 3);
        });
        // The heaviest frame of all: the old picture in blocks of 2, the new
        // in blocks of 31, faded together.
        Add("Mosaic3Heaviest", [](Surfaces& s, int t) {
            s.Box.Mosaic(s.Msg, s.Bg, 2);
            s.Box.Mosaic(s.Fade, s.Work, 31);
            s.Box.CrossFade(nullptr, s.Fade, s.Msg, 0, 0, (t * 8) & 255, 3);
        });
        Add("Noise", [](Surfaces& s, int t) {
            // Every row of Msg is shifted before the fade reads it. The table index moves with the
            // step, so the pattern travels one row per frame.
            for (int i = 0; i < H; ++i) s.Box.ShiftRow(s.Msg, s.Bg, i, s.Noise[(t + i) % 64]);
            s.Box.CrossFade(nullptr, s.Work, s.Msg, 0, 0, (t * 16) & 255, 3);
        });
        Add("Wave", [](Surfaces& s, int t) {
            const int amplitude = 8 + (t * 32) % 256;
            // The amplitude goes from 8 to 232, so shifts reach from about -116 to 348 pixels.
            for (int i = 0; i < H; ++i) s.Box.ShiftRow(s.Msg, s.Bg, i, s.Wave[i % 256] * amplitude / 4096);
            s.Box.CrossFade(nullptr, s.Work, s.Msg, 0, 0, (t * 8) & 255, 3);
        });
        Add("SlideFade", [](Surfaces& s, int t) {
            // 37 and 600 share no factor, so all 600 offsets come up before one repeats.
            s.Box.Draw(s.Msg, s.Bg, 0, (t * 37) % H);
            s.Box.CrossFade(nullptr, s.Work, s.Msg, 0, 0, (t * 16) & 255, 3);
        });
    }
};

// Its constructor does the registering, so it must exist before the benchmark library runs its
// list.
const Registration registration;

} // namespace
