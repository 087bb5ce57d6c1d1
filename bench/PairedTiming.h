#pragma once

// One way of timing a piece of work beside a memcpy of the same traffic, for
// every benchmark that reports a ratio to memcpy.
//
// Each iteration times the work and then the baseline copy, so both see the
// same clock and the same load from the rest of the machine. Before each of
// the two timed parts the same untimed settling copy runs over a block
// larger than the second-level cache: whatever the part before left dirty in
// the caches is written back then, so the baseline does not pay for the
// work's stores (nor the work for the baseline's), and the baseline is the
// same whatever kernel ran before it. The baseline's buffers are shared by
// all benchmarks and touched once, up front.

#include "graphics/RowKernels.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// The words the benchmarks name the kernel levels with.
const char* LevelName(RowKernelSet set);

// The levels this processor runs, plain first.
const std::vector<RowKernelSet>& Levels();

// Times work against a memcpy of baselineBytes. Counters: memcpy_us (the
// baseline's mean time) and x_memcpy (the median over the iterations of the
// work's time over its baseline's); the manual time reported is the work's. bytesProcessed feeds the
// throughput column.
void TimePaired(benchmark::State& state, std::size_t baselineBytes, std::size_t bytesProcessed,
                const std::function<void()>& work);

// Registers name/<level> for every level the processor runs, each selecting
// its level around the run.
void RegisterAtEveryLevel(const std::string& name, const std::function<void(benchmark::State&)>& run);

// Registers name/plain, for work that has one form only.
void RegisterPlain(const std::string& name, const std::function<void(benchmark::State&)>& run);

} // namespace bench
