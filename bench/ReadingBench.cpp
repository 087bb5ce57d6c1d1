/*
 * Measures how many message pages a second the scenario player gets through while skipping,
 * against copying one screen per page. ReadingBench assembles a generated script, writes it to an
 * archive in a temporary directory and gives the player that archive, a drawing box with three
 * text layouts, and headless glyphs and sound. Each timed pass restarts the scenario and calls
 * Update until the player stops or reaches its ended mode. All the setup is done once, before the
 * timing.
 */
#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/TextLayout.h"
#include "platform/Clock.h"
#include "platform/HeadlessGlyphs.h"
#include "platform/HeadlessSound.h"
#include "platform/MessageBoxes.h"
#include "scenario/ScnPlay.h"
#include "tests/fixtures/GlyphShapes.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/ScriptArchiveWriter.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/TestLayouts.h"
#include "tests/fixtures/Units.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Pages = 2000;

// Short framed pages with a speaker, two lines and a page end, as the story
// is written, then a frameless stretch of the same.
std::u8string ShortPages() {
    std::u8string s = u8"file start\n";
    for (int i = 0; i < Pages; ++i) {
        // Pages 1 to 1,000 come before this switch and 1,001 to 2,000 after it. The name has to
        // match the layout that the constructor adds without a frame.
        if (i == Pages / 2) s += u8"window 全画面\n";
        const std::string n = std::to_string(i + 1);
        // The number is plain ASCII digits, so copying it char by char into a UTF-8 string is
        // valid.
        s += u8"msg " + std::u8string(n.begin(), n.end()) + u8"\n";
        s += u8"speaker ミナ\ntext \"あいうえおかきくけこ/c\"\ntext \"さしすせそ\"\npageend\n";
    }
    return s + u8"end\n";
}

struct ReadingBench {
    ReadingBench() {
        // The range covers the hiragana of both text lines, from あ at 0x82A0 to そ at 0x82BB; a
        // text using other characters needs shapes for them as well.
        for (std::uint16_t code = 0x82A0; code < 0x82F0; ++code)
            Glyphs.SetGlyph(code, fixtures::SolidShape(20, 20, 48, 2, 22, 28));
        Box.Glyphs = &Glyphs;
        Box.Create(800, 600);
        Box.Font->Name = "ＭＳ ゴシック";
        Box.Font->Height = -28;
        Box.SetDefaultFont(1024);
        Box.GlyphMode = true;
        Frame = fixtures::MakeUnit(760, 160, 32);
        fixtures::FillUnit(*Frame, [](int x, int y) {
            fixtures::Pixel p = fixtures::PatternPixel(x, y, 5);
            // One alpha for the whole frame, neither clear nor opaque, so no pixel of it can be
            // skipped or simply copied.
            p.A = 180;
            return p;
        });
        AddLayout("イベント", 30, 20, 24, 4, Frame.get(), 20, 420);
        AddLayout("イベント名前", 40, 380, 8, 1, nullptr);
        AddLayout("全画面", 40, 40, 24, 14, nullptr);

        Player = std::make_unique<TScnPlay>(Clock, Sound);
        Player->SetDIBBox(&Box);
        Player->ReadOnlySkipSwitch = 1;
        Scenario = fixtures::AssembleScenario(ShortPages());
        // The archive must be written before Open reads it. Dir is a member, so the directory
        // lasts as long as the player that uses the file.
        const std::string path = Dir / "Pelmira.scb";
        fixtures::ScriptArchiveWriter(Scenario).WriteTo(path);
        Player->ScriptArc = std::make_unique<TArcLoad>(Messages);
        Player->ScriptArc->Open(path);
    }

    // The layout receives a raw pointer to the frame, which stays owned by this struct; nullptr
    // makes a layout without one, and then fx and fy keep their zeros.
    void AddLayout(const char* name, int x, int y, int columns, int rows, TDIBUnit* frame, int fx = 0,
                   int fy = 0) {
        fixtures::AddTestLayout(Box, {name, x, y, columns, rows, 6, frame, fx, fy, 0}, 1024);
    }

    // The order of the members matters: Clock is built before Sound, which takes it, and Player
    // comes last so that it is destroyed before the clock, sound and box it was given.
    platform::HeadlessRasteriser Glyphs;
    platform::ManualClock Clock;
    platform::HeadlessSound Sound{Clock};
    platform::RecordedMessageBoxes Messages;
    TDIBBox Box;
    std::unique_ptr<TDIBUnit> Frame;
    fixtures::TempDir Dir;
    fixtures::AssembledScenario Scenario;
    std::unique_ptr<TScnPlay> Player;
};

// Skipping through the whole scenario: one drawing update a frame and the
// frame loop's non-drawing updates in between.
void BM_SkipThroughShortPages(benchmark::State& state) {
    ReadingBench b;
    TScnPlay& p = *b.Player;
    std::int64_t messages = 0;
    for (auto _ : state) {
        // The name is the one the script declares in its "file start" line. Skip is set again
        // after every start, so no pass depends on what the one before left in it.
        p.StartScenario("start");
        p.Skip = 1;
        // The argument is true for updates 0, 16, 32 and so on, one in sixteen. Nothing else
        // bounds the loop, so the script must be able to reach its end by skipping alone.
        for (int update = 0; p.Running && p.Mode != TScnPlay::ModeEnded; ++update) p.Update(update % 16 == 0);
        messages += Pages;
        benchmark::DoNotOptimize(b.Box.BackBuffer->Pixels);
    }
    state.SetItemsProcessed(messages);
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SkipThroughShortPages)->Unit(benchmark::kMillisecond);

// The baseline: one copy of the whole 800 x 600 screen per message, what a
// page of a frameless window costs at the least.
void BM_CopyScreenPerMessage(benchmark::State& state) {
    const std::size_t bytes = 800 * 600 * 3;
    std::vector<std::uint8_t> from(bytes, 7), to(bytes);
    std::int64_t messages = 0;
    for (auto _ : state) {
        // As many copies as the scenario has pages, so the time of one iteration compares as
        // directly as the rate: 2,000 copies of 1,440,000 bytes.
        for (int i = 0; i < Pages; ++i) {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
        }
        messages += Pages;
    }
    state.SetItemsProcessed(messages);
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyScreenPerMessage)->Unit(benchmark::kMillisecond);

} // namespace
