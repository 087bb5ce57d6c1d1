#include "bench/PairedTiming.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

namespace bench {

namespace {

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Large enough for the heaviest step's traffic (a 32-bit and two 24-bit
// screens, halved, is under 3 MiB).
constexpr std::size_t BaselineRoom = std::size_t{8} << 20;
// Four times the second-level cache of the machines in use: settling runs
// every dirty line of the part before out of it.
constexpr std::size_t SettleBytes = std::size_t{4} << 20;

struct Buffers {
    Buffers()
        : From(new std::uint8_t[BaselineRoom]), To(new std::uint8_t[BaselineRoom]),
          SettleFrom(new std::uint8_t[SettleBytes]), SettleTo(new std::uint8_t[SettleBytes]) {
        std::memset(From.get(), 1, BaselineRoom);
        std::memset(To.get(), 2, BaselineRoom);
        std::memset(SettleFrom.get(), 3, SettleBytes);
        std::memset(SettleTo.get(), 4, SettleBytes);
    }
    std::unique_ptr<std::uint8_t[]> From, To, SettleFrom, SettleTo;
};

Buffers& TheBuffers() {
    static Buffers buffers;
    return buffers;
}

void Settle(Buffers& b) {
    std::memcpy(b.SettleTo.get(), b.SettleFrom.get(), SettleBytes);
    benchmark::DoNotOptimize(b.SettleTo.get());
    benchmark::ClobberMemory();
}

} // namespace

const char* LevelName(RowKernelSet set) {
    switch (set) {
    case RowKernelSet::Plain: return "plain";
    case RowKernelSet::Ssse3: return "ssse3";
    case RowKernelSet::Avx2: return "avx2";
    }
    return "?";
}

const std::vector<RowKernelSet>& Levels() {
    static const std::vector<RowKernelSet> levels = [] {
        std::vector<RowKernelSet> all;
        for (RowKernelSet set : {RowKernelSet::Plain, RowKernelSet::Ssse3, RowKernelSet::Avx2})
            if (RowKernelSetSupported(set)) all.push_back(set);
        return all;
    }();
    return levels;
}

void TimePaired(benchmark::State& state, std::size_t baselineBytes, std::size_t bytesProcessed,
                const std::function<void()>& work) {
    Buffers& b = TheBuffers();
    const std::size_t n = std::min(baselineBytes, BaselineRoom);
    double copied = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        Settle(b);
        const double t0 = Now();
        work();
        benchmark::ClobberMemory();
        const double t1 = Now();
        Settle(b);
        const double t2 = Now();
        std::memcpy(b.To.get(), b.From.get(), n);
        benchmark::DoNotOptimize(b.To.get());
        benchmark::ClobberMemory();
        const double t3 = Now();
        copied += t3 - t2;
        if (t3 > t2) ratios.push_back((t1 - t0) / (t3 - t2));
        state.SetIterationTime(t1 - t0);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["memcpy_us"] = benchmark::Counter(iterations > 0 ? copied * 1e6 / iterations : 0);
    // The median of the pairs' ratios: a pair is timed within a millisecond
    // or two, so the load other programs put on the machine mostly falls on
    // both of its halves, and the pairs it hit unevenly fall to the sides.
    double median = 0;
    if (!ratios.empty()) {
        auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        median = *middle;
    }
    state.counters["x_memcpy"] = benchmark::Counter(median);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytesProcessed));
}

void RegisterAtEveryLevel(const std::string& name, const std::function<void(benchmark::State&)>& run) {
    for (RowKernelSet set : Levels()) {
        benchmark::RegisterBenchmark((name + "/" + LevelName(set)).c_str(),
                                     [run, set](benchmark::State& state) {
                                         const RowKernelSet before = ActiveRowKernelSet();
                                         SelectRowKernelSet(set);
                                         run(state);
                                         SelectRowKernelSet(before);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

void RegisterPlain(const std::string& name, const std::function<void(benchmark::State&)>& run) {
    benchmark::RegisterBenchmark((name + "/plain").c_str(), run)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

} // namespace bench
