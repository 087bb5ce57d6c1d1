// The full-screen steps a transition runs every frame, each timed beside a
// memcpy with the same memory traffic in the same iterations: memcpy of N
// bytes reads N and writes N, so the baseline copies (bytes the step reads +
// bytes it writes) / 2, counting every load and store of its loops. The
// counter x_memcpy is the step's time over the baseline's; the goal is at
// most 2. Each step runs with the plain kernels and with the best set the
// processor has.

#include "graphics/DibBox.h"
#include "graphics/RowKernels.h"
#include "tests/fixtures/Units.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int W = 800, H = 600;
constexpr std::size_t Screen24 = std::size_t{W} * 3 * H;
constexpr std::size_t Screen32 = std::size_t{W} * 4 * H;
constexpr std::size_t Rule8 = std::size_t{W} * H;

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Scene {
    Scene() {
        Box.Create(W, H);
        Src = Box.NewUnit(W, H, "Msg");
        Old = Box.NewUnit(W, H, "Bg");
        Picture = fixtures::MakeUnit(W, H, 32);
        Rule = fixtures::MakeUnit(W, H, 8);
        fixtures::FillUnit(*Src, [](int x, int y) { return fixtures::PatternPixel(x, y, 1); });
        fixtures::FillUnit(*Old, [](int x, int y) { return fixtures::PatternPixel(x, y, 2); });
        // A picture with opaque, clear and translucent parts, as sprites and
        // frames have.
        fixtures::FillUnit(*Picture, [](int x, int y) {
            fixtures::Pixel p = fixtures::PatternPixel(x, y, 3);
            p.A = x < 200 ? 0 : x < 400 ? 255 : static_cast<std::uint8_t>(x * 7 + y);
            return p;
        });
        fixtures::FillUnit(*Rule, [](int x, int y) {
            return fixtures::Pixel{static_cast<std::uint8_t>((x + y) * 255 / (W + H)), 0, 0, 0};
        });
    }
    TDIBBox Box;
    TDIBUnit* Src;
    TDIBUnit* Old;
    std::unique_ptr<TDIBUnit> Picture;
    std::unique_ptr<TDIBUnit> Rule;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Times the step and the baseline alternately, so both see the same caches
// and clock; the reported time is the step's.
void Run(benchmark::State& state, std::size_t readBytes, std::size_t writtenBytes, const std::function<void()>& step) {
    if (!SelectRowKernelSet(static_cast<RowKernelSet>(state.range(0)))) {
        state.SkipWithError("this processor lacks the kernel set");
        return;
    }
    const std::size_t baseline = (readBytes + writtenBytes) / 2;
    std::vector<std::uint8_t> from(baseline, 1), to(baseline);
    double kernel = 0, copy = 0;
    for (auto _ : state) {
        const double t0 = Now();
        step();
        benchmark::ClobberMemory();
        const double t1 = Now();
        std::memcpy(to.data(), from.data(), baseline);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        const double t2 = Now();
        kernel += t1 - t0;
        copy += t2 - t1;
        state.SetIterationTime(t1 - t0);
    }
    state.counters["memcpy_us"] = benchmark::Counter(copy * 1e6 / static_cast<double>(state.iterations()));
    state.counters["x_memcpy"] = benchmark::Counter(copy > 0 ? kernel / copy : 0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(readBytes + writtenBytes));
    state.SetLabel(state.range(0) == 0 ? "plain" : state.range(0) == 1 ? "ssse3" : "avx2");
    SelectRowKernelSet(BestRowKernelSet());
}

void CrossFadeStep(benchmark::State& state) {
    Scene& s = TheScene();
    s.Box.UseMMX(false);
    int o = 0;
    Run(state, 2 * Screen24, Screen24, [&] { s.Box.CrossFade(nullptr, s.Src, s.Old, 0, 0, (o += 8) & 255, 0); });
}

void CrossFadeMMXStep(benchmark::State& state) {
    Scene& s = TheScene();
    s.Box.UseMMX(true);
    int o = 0;
    Run(state, 2 * Screen24, Screen24, [&] { s.Box.CrossFade(nullptr, s.Src, s.Old, 0, 0, (o += 8) & 255, 0); });
    s.Box.UseMMX(false);
}

// The back buffer is read and written; the picture is read.
void AlphaBlitFullScreen(benchmark::State& state) {
    Scene& s = TheScene();
    Run(state, Screen32 + Screen24, Screen24, [&] { s.Box.Draw(nullptr, s.Picture.get(), 0, 0); });
}

void RuleWipeStep(benchmark::State& state) {
    Scene& s = TheScene();
    int t = 0;
    Run(state, 2 * Screen24 + Rule8, Screen24,
        [&] { s.Box.WipeRule(nullptr, s.Src, s.Old, s.Rule.get(), (t += 8) & 255); });
}

void SoftRuleWipeStep(benchmark::State& state) {
    Scene& s = TheScene();
    int t = 0;
    Run(state, 2 * Screen24 + Rule8, Screen24,
        [&] { s.Box.WipeRuleSoft(nullptr, s.Src, s.Old, s.Rule.get(), ((t += 8) & 511) - 255); });
}

// Each band reads its first source row and builds the band's first row from
// it, then copies that row down the band: every other row is read from it.
void MosaicStep(benchmark::State& state) {
    Scene& s = TheScene();
    const int size = 8;
    Run(state, Screen24 / size + Screen24 * (size - 1) / size, Screen24, [&] { s.Box.Mosaic(s.Old, s.Src, size); });
}

void KernelSets(benchmark::internal::Benchmark* b) {
    b->Arg(static_cast<int>(RowKernelSet::Plain));
    if (BestRowKernelSet() != RowKernelSet::Plain) b->Arg(static_cast<int>(BestRowKernelSet()));
    b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(CrossFadeStep)->Apply(KernelSets);
BENCHMARK(CrossFadeMMXStep)->Apply(KernelSets);
BENCHMARK(AlphaBlitFullScreen)->Apply(KernelSets);
BENCHMARK(RuleWipeStep)->Apply(KernelSets);
BENCHMARK(SoftRuleWipeStep)->Apply(KernelSets);
BENCHMARK(MosaicStep)->Apply(KernelSets);
