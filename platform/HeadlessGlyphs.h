#pragma once

#include "platform/Glyphs.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A glyph of known shape: grey levels 0..64, Width x Height, top row first,
// without row padding.
struct GlyphShape {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t OriginX = 0;
    std::int32_t OriginY = 0;
    std::int32_t CellIncX = 0;
    std::vector<std::uint8_t> Levels;
};

// The headless glyph service: every face name opens a font whose pixel
// height is that of the Windows height, with a descent of a quarter of it;
// glyphs are the shapes a test gives, so that tests can compare pixels
// exactly. Codes without a shape are blank, advancing half the height for a
// single-byte code and the whole height for a double-byte one. The one-bit
// format sets the pixels of level 32 and above. Every outline call is logged.
class HeadlessRasteriser final : public GlyphRasteriser {
public:
    struct Call {
        std::string Face;
        std::int32_t Height = 0;
        std::uint16_t Code = 0;
        GlyphFormat Format = GlyphFormat::Gray;
        bool Filled = false; // a buffer was given
    };

    HeadlessRasteriser();
    ~HeadlessRasteriser() override;

    std::unique_ptr<FontFace> OpenFont(std::string_view faceName, std::int32_t height) override;

    // A shape for every size, or for fonts of one pixel height only (which
    // wins over the former).
    void SetGlyph(std::uint16_t code, GlyphShape shape);
    void SetGlyph(std::int32_t pixelHeight, std::uint16_t code, GlyphShape shape);
    // The outline call fails for this code.
    void SetFailing(std::uint16_t code);

    // Every outline call of every font opened here, in order.
    const std::vector<Call>& Calls() const;
    void ClearCalls();
    // The number of calls that fetched the outline of a code (not just its size).
    int Renders(std::uint16_t code) const;
    // The face names and heights of the fonts opened, in order.
    const std::vector<std::pair<std::string, std::int32_t>>& Opened() const;

    struct State {
        std::map<std::pair<std::int32_t, std::uint16_t>, GlyphShape> Shapes; // height -1: any
        std::set<std::uint16_t> Failing;
        std::vector<Call> Calls;
        std::vector<std::pair<std::string, std::int32_t>> Opened;
    };

private:
    // Shared with the fonts, which may outlive the rasteriser.
    std::shared_ptr<State> Shared;
};

} // namespace platform
