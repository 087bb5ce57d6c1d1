#include "graphics/DibBox.h"

#include "graphics/TextLayout.h"
#include "platform/FreeTypeGlyphs.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A full row of the message window: 25 double-byte characters, every one
// already in the layout's cache, drawn five times each (four shadow copies
// and the text).
const char* const Line = "吾輩は猫である。名前はまだ無い。どこで生れたかとん";
constexpr int LineChars = 25;

platform::FreeTypeRasteriser& RealGlyphs() {
    static platform::FreeTypeRasteriser glyphs;
    return glyphs;
}

struct Screen {
    TDIBBox Box;
    tagTXTLAYOUT* Layout = nullptr;

    explicit Screen(std::int32_t pixels) {
        Box.Glyphs = &RealGlyphs();
        Box.Create(800, 600);
        Box.Font->Name = "ＭＳ ゴシック";
        Box.Font->Height = -28;
        Box.SetDefaultFont(1024);
        Box.GlyphMode = true;
        Box.Shadow = true;
        Layout = Box.NewLayout();
        Layout->LayoutFont.Name = "ＭＳ ゴシック";
        Layout->LayoutFont.Height = -pixels;
        Layout->OriginX = 16;
        Layout->OriginY = 470;
        Layout->Columns = 26;
        Layout->Rows = 3;
        Layout->LineGap = 6;
        Layout->ShadowColour = 14;
        Box.CalcLayoutRect(Layout);
        Box.AttachFontCash(Layout, 1024);
        Draw(); // the glyphs are cached from here on
    }

    void Draw() {
        Box.BeginText(Layout, 0, Line);
        Box.DrawText(nullptr, Layout);
    }
};

// The drawn line at 20 pixels (the message window; supersampled glyphs) and
// at 28 (captions; direct ones).
void BM_TextLineWithShadow(benchmark::State& state) {
    Screen screen(static_cast<std::int32_t>(state.range(0)));
    if (TDIBBox::CountChars(Line) != LineChars || screen.Layout->CursorX != 16 + LineChars * state.range(0))
        state.SkipWithError("the line is not one row of 25 characters");
    for (auto _ : state) {
        screen.Draw();
        benchmark::ClobberMemory();
    }
    state.counters["chars/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * LineChars), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextLineWithShadow)->Arg(20)->Arg(28);

// The baseline: copying the band of back-buffer rows the line covers, its
// full width (the cells and their shadow ring), as bytes.
void BM_TextLineMemcpy(benchmark::State& state) {
    const std::size_t cell = static_cast<std::size_t>(state.range(0));
    const std::size_t bytes = (cell * LineChars + 4) * 3 * (cell + 4);
    std::vector<std::uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["chars/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * LineChars), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_TextLineMemcpy)->Arg(20)->Arg(28);

} // namespace
