#include "bench/PairedTiming.h"
#include "graphics/DibUnit.h"
#include "graphics/TX04.h"
#include "platform/Jpeg.h"
#include "tests/fixtures/JpegWriter.h"
#include "tests/fixtures/PictureWriter.h"
#include "tests/fixtures/TX04Writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int W = 800, H = 600;

// The packed stream of a full-screen 24-bit picture, as a BC file holds it
// (the delta step included, so the token mix is the real one).
const std::vector<std::uint8_t>& ScreenStream() {
    static const std::vector<std::uint8_t> stream = [] {
        const std::vector<std::uint8_t> file = fixtures::WriteBC(fixtures::MakeTestPicture(W, H, 24, 7));
        const std::uint32_t at = file[10] | file[11] << 8 | file[12] << 16 | static_cast<std::uint32_t>(file[13]) << 24;
        return std::vector<std::uint8_t>(file.begin() + at, file.end());
    }();
    return stream;
}

const std::vector<std::uint8_t>& ScreenJpeg() {
    static const std::vector<std::uint8_t> jpeg = fixtures::MakeTestJpeg(W, H);
    return jpeg;
}

constexpr std::size_t OutputBytes = std::size_t(W) * 3 * H;

// Decoding timed beside a memcpy of its output (bench/PairedTiming.h); the
// goal is x_memcpy at most 10.
void BM_DecodeTX04Screen24(benchmark::State& state) {
    const auto& stream = ScreenStream();
    std::vector<std::uint8_t> out(OutputBytes + TX04Spare);
    bench::TimePaired(state, OutputBytes, OutputBytes, [&] {
        const int n = DecodeTX04(stream, out);
        benchmark::DoNotOptimize(n);
    });
    state.counters["stream_bytes"] = static_cast<double>(stream.size());
    state.SetLabel("plain");
}
BENCHMARK(BM_DecodeTX04Screen24)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DecodeJpegScreen(benchmark::State& state) {
    const auto& jpeg = ScreenJpeg();
    std::vector<std::uint8_t> out(OutputBytes + 1024);
    for (auto _ : state) {
        platform::JpegDecoder d;
        bool ok = d.Open(jpeg.data(), jpeg.size()) && d.DecodeBottomUpBgr(out.data(), W * 3);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * OutputBytes));
}
BENCHMARK(BM_DecodeJpegScreen);

} // namespace
