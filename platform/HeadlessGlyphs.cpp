/*
 * Serves made-up glyphs from tables filled by the caller and records what is asked for, without
 * any font files. The rasteriser and its fonts share one State, so shapes and failures set after
 * OpenFont still reach fonts already open, and their calls show up in Calls and Renders.
 * GetGlyphOutline logs the request, checks for a set failure, looks up the shape and packs its
 * levels in the requested format.
 */
#include "platform/HeadlessGlyphs.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

class HeadlessFace final : public FontFace {
public:
    HeadlessFace(std::shared_ptr<HeadlessRasteriser::State> state, std::string face,
                 std::int32_t height)
        : Shared(std::move(state)), Face(std::move(face)), Height(height) {
        const std::int32_t pixels = FontPixelHeight(height);
        Metrics.tmHeight = pixels;
        // The descent is a rounded-down quarter and the ascent takes the rest, so they add up to
        // the height: 10 pixels give 2 and 8.
        Metrics.tmDescent = pixels / 4;
        Metrics.tmAscent = pixels - Metrics.tmDescent;
        Metrics.tmAveCharWidth = pixels / 2;
        Metrics.tmMaxCharWidth = pixels;
    }

    const TextMetrics& GetTextMetrics() const override { return Metrics; }

    std::int32_t GetGlyphOutline(std::uint16_t code, GlyphFormat format, const GlyphMatrix&,
                                 GlyphMetrics& metrics, std::uint8_t* buffer,
                                 std::size_t size) override {
        // Recorded before anything can fail, with the height as the caller gave it rather than in
        // pixels.
        Shared->Calls.push_back({Face, Height, code, format, buffer != nullptr});
        // The caller's metrics are left as they were.
        if (Shared->Failing.count(code)) return -1;
        metrics = GlyphMetrics{};
        const GlyphShape* shape = Find(code);
        if (!shape || shape->Width <= 0 || shape->Height <= 0) {
            const std::int32_t pixels = Metrics.tmHeight;
            // Without a shape, a single-byte code advances half the height and a double-byte one
            // the full height: 6 and 12 at 12 pixels.
            metrics.gmCellIncX = static_cast<std::int16_t>(
                shape ? shape->CellIncX : code < 0x100 ? pixels / 2 : pixels);
            return 0;
        }
        metrics.gmBlackBoxX = static_cast<std::uint32_t>(shape->Width);
        metrics.gmBlackBoxY = static_cast<std::uint32_t>(shape->Height);
        metrics.gmptGlyphOrigin = {shape->OriginX, shape->OriginY};
        metrics.gmCellIncX = static_cast<std::int16_t>(shape->CellIncX);
        const std::size_t rowBytes = GlyphRowBytes(format, metrics.gmBlackBoxX);
        const std::size_t total = rowBytes * metrics.gmBlackBoxY;
        if (buffer) {
            const std::size_t rows = std::min<std::size_t>(metrics.gmBlackBoxY, size / rowBytes);
            for (std::size_t y = 0; y < rows; ++y) {
                std::uint8_t* row = buffer + y * rowBytes;
                // The one-bit branch only sets bits, so the row has to start clear; this also
                // zeroes the padding.
                std::memset(row, 0, rowBytes);
                // Levels are stored row by row without padding, so a shape needs Width x Height of
                // them.
                const std::uint8_t* levels = shape->Levels.data() + y * shape->Width;
                // Grey levels are capped at 64; in one-bit form a level of 32 or more is ink.
                // Pixel 10 is bit 0x20 of byte 1.
                for (std::int32_t x = 0; x < shape->Width; ++x) {
                    if (format == GlyphFormat::Gray)
                        row[x] = std::min<std::uint8_t>(levels[x], 64);
                    else if (levels[x] >= 32)
                        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
        }
        return static_cast<std::int32_t>(total);
    }

private:
    // A shape set for this pixel height wins over one set for every height, stored under -1.
    // FontPixelHeight never gives -1, so the two cannot clash.
    const GlyphShape* Find(std::uint16_t code) const {
        auto it = Shared->Shapes.find({Metrics.tmHeight, code});
        if (it == Shared->Shapes.end()) it = Shared->Shapes.find({-1, code});
        return it == Shared->Shapes.end() ? nullptr : &it->second;
    }

    std::shared_ptr<HeadlessRasteriser::State> Shared;
    std::string Face;
    std::int32_t Height;
    TextMetrics Metrics;
};

} // namespace

HeadlessRasteriser::HeadlessRasteriser() : Shared(std::make_shared<State>()) {}
HeadlessRasteriser::~HeadlessRasteriser() = default;

// Any name and height gives a font; both are recorded as passed.
std::unique_ptr<FontFace> HeadlessRasteriser::OpenFont(std::string_view faceName,
                                                       std::int32_t height) {
    Shared->Opened.emplace_back(std::string(faceName), height);
    return std::make_unique<HeadlessFace>(Shared, std::string(faceName), height);
}

void HeadlessRasteriser::SetGlyph(std::uint16_t code, GlyphShape shape) {
    Shared->Shapes[{-1, code}] = std::move(shape);
}

void HeadlessRasteriser::SetGlyph(std::int32_t pixelHeight, std::uint16_t code, GlyphShape shape) {
    Shared->Shapes[{pixelHeight, code}] = std::move(shape);
}

// Holds for the code in every face and size, and takes precedence over a shape.
void HeadlessRasteriser::SetFailing(std::uint16_t code) { Shared->Failing.insert(code); }

const std::vector<HeadlessRasteriser::Call>& HeadlessRasteriser::Calls() const {
    return Shared->Calls;
}

void HeadlessRasteriser::ClearCalls() { Shared->Calls.clear(); }

// Requests without a buffer only ask for the size and are not counted; ClearCalls starts the count
// afresh.
int HeadlessRasteriser::Renders(std::uint16_t code) const {
    return static_cast<int>(std::count_if(Shared->Calls.begin(), Shared->Calls.end(),
                                          [code](const Call& c) { return c.Filled && c.Code == code; }));
}

const std::vector<std::pair<std::string, std::int32_t>>& HeadlessRasteriser::Opened() const {
    return Shared->Opened;
}

} // namespace platform
