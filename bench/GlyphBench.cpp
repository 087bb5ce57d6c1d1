/*
 * Measures how fast TFontCash hands out glyphs when none is cached and when all are, against plain
 * copying of as many glyph boxes. Both cache benchmarks set up their own cache over one shared
 * rasteriser and ask for the same list of codes. They differ in where the index is filled: inside
 * the timed loop for misses, before it for hits. All three report chars/s, so their rates compare
 * directly at the same pixel size.
 */
#include "graphics/FontCash.h"

#include "platform/FreeTypeGlyphs.h"
#include "platform/SjisCodes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t DistinctCount = 1000;

// Kana first, then kanji in code order: the characters a scenario's first
// pages bring, all different.
const std::vector<std::uint16_t>& DistinctCodes() {
    static const std::vector<std::uint16_t> codes = [] {
        std::vector<std::uint16_t> out;
        for (unsigned lead = 0x82; lead <= 0x9F && out.size() < DistinctCount; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFC && out.size() < DistinctCount; ++trail) {
                const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
                // Lead byte 0x82 starts with digits and Latin letters; hiragana begins at 0x829F,
                // so 0x8240 to 0x829E are passed over. Codes with no Unicode counterpart convert
                // to 0 and are dropped too.
                if (code >= 0x829F && platform::SjisCodeToUnicode(code) != 0) out.push_back(code);
            }
        return out;
    }();
    return codes;
}

platform::FreeTypeRasteriser& RealGlyphs() {
    // Built on the first call and kept until the program ends, so it outlives every cache that is
    // made over it.
    static platform::FreeTypeRasteriser glyphs;
    return glyphs;
}

TFont GameFont(std::int32_t pixels) {
    TFont font;
    font.Name = "ＭＳ ゴシック";
    font.Height = -pixels;
    return font;
}

// The first drawing of 1,000 different characters: every one is a miss and
// is rendered (at 20 pixels from the double-size font, at 28 directly).
void BM_GlyphCacheMisses(benchmark::State& state) {
    TFontCash cash(RealGlyphs());
    cash.SetFont(GameFont(static_cast<std::int32_t>(state.range(0))));
    cash.SetCount(1024);
    const auto& codes = DistinctCodes();
    for (auto _ : state) {
        // Without this, each pass after the first would find its glyphs cached. The clearing
        // itself is part of the measured time.
        cash.ClearIndex();
        for (std::uint16_t code : codes) {
            platform::GlyphMetrics m;
            benchmark::DoNotOptimize(cash.GetGlyph(code, m));
        }
    }
    const auto chars = static_cast<double>(state.iterations() * codes.size());
    state.counters["chars/s"] = benchmark::Counter(chars, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * codes.size() * cash.BoxSize()));
}
BENCHMARK(BM_GlyphCacheMisses)->Arg(20)->Arg(28)->Unit(benchmark::kMillisecond);

// The same 1,000 characters once cached.
void BM_GlyphCacheHits(benchmark::State& state) {
    TFontCash cash(RealGlyphs());
    cash.SetFont(GameFont(static_cast<std::int32_t>(state.range(0))));
    // The count stays above DistinctCount (1,024 against 1,000), as the timed loop measures hits
    // only while the whole list remains cached.
    cash.SetCount(1024);
    const auto& codes = DistinctCodes();
    platform::GlyphMetrics m;
    for (std::uint16_t code : codes) cash.GetGlyph(code, m);
    for (auto _ : state)
        for (std::uint16_t code : codes) benchmark::DoNotOptimize(cash.GetGlyph(code, m));
    const auto chars = static_cast<double>(state.iterations() * codes.size());
    state.counters["chars/s"] = benchmark::Counter(chars, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlyphCacheHits)->Arg(20)->Arg(28);

// The baseline: copying the bytes of 1,000 glyph boxes of the same size.
void BM_GlyphBoxesMemcpy(benchmark::State& state) {
    const std::int32_t cell = static_cast<std::int32_t>(state.range(0));
    // cell + 2 rows, each cell + 2 bytes rounded up to a multiple of 4: 20 pixels give 22 x 24 =
    // 528 bytes, 28 give 30 x 32 = 960. The formula does not come from BoxSize(), so a change to
    // the cache's box has to be made here as well.
    const std::size_t box = static_cast<std::size_t>(cell + 2) * ((cell + 5) / 4 * 4);
    std::vector<std::uint8_t> from(box * DistinctCount, 1), to(box * DistinctCount);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
    const auto chars = static_cast<double>(state.iterations() * DistinctCount);
    state.counters["chars/s"] = benchmark::Counter(chars, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * to.size()));
}
BENCHMARK(BM_GlyphBoxesMemcpy)->Arg(20)->Arg(28);

} // namespace
