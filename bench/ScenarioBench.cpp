#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "platform/Clock.h"
#include "platform/HeadlessSound.h"
#include "platform/MessageBoxes.h"
#include "scenario/ScnPlay.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/ScriptArchiveWriter.h"
#include "tests/fixtures/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A long scenario of records that never wait: registers, flags, a test with
// its block, a call into a subroutine near the start and a jump to the next
// block, 300 times over.
std::string LongScenario() {
    std::string s = "file start\njump main\nlabel sub\nreg 4 += 1\nreturn\nlabel main\n";
    for (int i = 0; i < 300; ++i) {
        const std::string next = "n" + std::to_string(i);
        s += "reg 1 += 1\nreg 2 -= 3\nflag 3 on\nflag 3 off\nif reg 1 >= 0\nreg 5 = 2\nelse\nreg 5 = 3\nendif\n";
        s += "call sub\njump " + next + "\nlabel " + next + "\n";
    }
    return s + "end\n";
}

struct Bench {
    Bench() {
        Box.Create(64, 48);
        Player = std::make_unique<TScnPlay>(Clock, Sound);
        Player->SetDIBBox(&Box);
        const std::string source = LongScenario();
        Scenario = fixtures::AssembleScenario(std::string_view(source));
        const std::string path = Dir / "Pelmira.scb";
        fixtures::ScriptArchiveWriter(Scenario).WriteTo(path);
        Player->ScriptArc = std::make_unique<TArcLoad>(Messages);
        Player->ScriptArc->Open(path);
        Player->StartScenario("start");
    }
    platform::ManualClock Clock;
    platform::HeadlessSound Sound{Clock};
    platform::RecordedMessageBoxes Messages;
    TDIBBox Box;
    fixtures::TempDir Dir;
    fixtures::AssembledScenario Scenario;
    std::unique_ptr<TScnPlay> Player;
};

// The whole scenario in one update, from its first record to its end.
void BM_InterpretNonWaitingRecords(benchmark::State& state) {
    Bench b;
    TScnPlay& p = *b.Player;
    std::int64_t records = 0;
    for (auto _ : state) {
        p.Pc = 0;
        p.Mode = TScnPlay::ModeRun;
        p.Running = 1;
        p.Suspended = 0;
        p.Update(0);
        records += p.RecordsThisUpdate();
    }
    benchmark::DoNotOptimize(p.Registers[4]);
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_InterpretNonWaitingRecords);

// The baseline: a plain loop over the same bytes, record by record, reading
// each length and opcode.
void BM_WalkSameRecordsPlainLoop(benchmark::State& state) {
    Bench b;
    const std::vector<std::uint8_t>& script = b.Scenario["start"];
    std::int64_t records = 0;
    for (auto _ : state) {
        std::uint32_t sum = 0;
        std::size_t at = 0;
        while (at < script.size() && script[at] != 0) {
            sum += script[at + 1];
            at += script[at];
            ++records;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(records);
}
BENCHMARK(BM_WalkSameRecordsPlainLoop);

} // namespace
