#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

// The outline formats the game asks for: 65 grey levels (0..64) a byte, or
// one bit a pixel from the high bit down. Rows run top first.
enum class GlyphFormat { Gray, Mono };

// Bytes in one outline row of a glyph width pixels wide: grey rows are padded
// to 4 bytes, one-bit rows to 4 bytes as well (32 pixels).
constexpr std::size_t GlyphRowBytes(GlyphFormat format, std::uint32_t width) {
    return format == GlyphFormat::Gray ? (static_cast<std::size_t>(width) + 3) / 4 * 4
                                       : (static_cast<std::size_t>(width) + 31) / 32 * 4;
}

// A 2 x 2 transform of 16.16 fixed-point values applied to the outline; the
// game only ever passes the identity.
struct GlyphMatrix {
    std::int32_t eM11 = 0x10000;
    std::int32_t eM12 = 0;
    std::int32_t eM21 = 0;
    std::int32_t eM22 = 0x10000;
};

struct GlyphPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// One glyph: the black box (the smallest rectangle that holds ink), the top
// left of that box relative to the pen on the baseline (y counts upward) and
// the pen's advance. A blank glyph has an empty box.
struct GlyphMetrics {
    std::uint32_t gmBlackBoxX = 0;
    std::uint32_t gmBlackBoxY = 0;
    GlyphPoint gmptGlyphOrigin;
    std::int16_t gmCellIncX = 0;
    std::int16_t gmCellIncY = 0;
};

// A font's metrics in pixels. The cell height always equals the font's pixel
// height and the leading is 0, so that ascent + descent = height: every text
// layout of the game places rows and glyphs on that assumption.
struct TextMetrics {
    std::int32_t tmHeight = 0;
    std::int32_t tmAscent = 0;
    std::int32_t tmDescent = 0;
    std::int32_t tmInternalLeading = 0;
    std::int32_t tmExternalLeading = 0;
    std::int32_t tmAveCharWidth = 0;
    std::int32_t tmMaxCharWidth = 0;
};

// The pixel height of a font of a Windows height: a negative height is the
// character height, a positive one the cell height, and with the cell equal
// to the character size both are the same number of pixels. 0 asks for the
// default size; sizes are capped so that no height can ask for bitmaps of
// unbounded size.
constexpr std::int32_t DefaultFontPixels = 12;
constexpr std::int32_t MaxFontPixels = 1024;
constexpr std::int32_t FontPixelHeight(std::int32_t height) {
    const std::int64_t pixels = height < 0 ? -static_cast<std::int64_t>(height) : height;
    if (pixels == 0) return DefaultFontPixels;
    return pixels > MaxFontPixels ? MaxFontPixels : static_cast<std::int32_t>(pixels);
}

// One font at one size.
class FontFace {
public:
    virtual ~FontFace() = default;

    virtual const TextMetrics& GetTextMetrics() const = 0;

    // The outline of one character: a byte for a single-byte character, lead
    // byte x 256 + trail byte for a double-byte one (Shift-JIS). Fills metrics
    // and returns the size of the whole outline in bytes (0 for a blank
    // glyph), or -1 when there is no outline for the code. At most size bytes
    // are written to buffer (which may be null to ask only): as many whole
    // rows as fit, so a short buffer gets the top rows of the glyph.
    virtual std::int32_t GetGlyphOutline(std::uint16_t code, GlyphFormat format,
                                         const GlyphMatrix& matrix, GlyphMetrics& metrics,
                                         std::uint8_t* buffer, std::size_t size) = 0;
};

// Where fonts come from: by the Windows face name (Shift-JIS) and height.
class GlyphRasteriser {
public:
    virtual ~GlyphRasteriser() = default;
    // Null only when no font at all can be had.
    virtual std::unique_ptr<FontFace> OpenFont(std::string_view faceName, std::int32_t height) = 0;
};

} // namespace platform
