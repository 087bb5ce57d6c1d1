#pragma once

#include "graphics/Font.h"
#include "platform/Glyphs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A 16.16 fixed-point value: the integer part in the high 16 bits.
using FIXED = std::int32_t;

// The value x 65536, truncated toward zero; values beyond the range stop at
// its ends.
FIXED DoubleToFixed(double value);

// One cached glyph. Slots form the recency list, most recent first.
struct tagGLYPHSLOT {
    std::uint16_t GlyphCode = 0; // 0: empty
    std::uint8_t* GlyphBox = nullptr;
    tagGLYPHSLOT* PrevSlot = nullptr;
    tagGLYPHSLOT* NextSlot = nullptr;
    platform::GlyphMetrics GlyphMetrics;
};

// The glyph cache of one font: anti-aliased coverage boxes of the most
// recently used characters. A box holds one byte a pixel, top row first,
// rows of (gmBlackBoxX + 3) / 4 x 4 bytes: 0 transparent, 1 halo (a clear
// pixel beside ink), 2..63 coverage. Fonts of fewer than 24 pixels are drawn
// at twice the size and filtered down, which keeps small text smooth.
class TFontCash {
public:
    static constexpr std::int32_t DefaultSlotCount = 100;
    static constexpr std::size_t WorkBufferSize = 4096;
    static constexpr std::size_t CodePositions = 32768;
    // Fonts of a smaller cell are supersampled.
    static constexpr std::int32_t DirectHeight = 24;

    // Fonts are opened through the glyph service, which must outlive the cache.
    explicit TFontCash(platform::GlyphRasteriser& glyphs);
    ~TFontCash();
    TFontCash(const TFontCash&) = delete;
    TFontCash& operator=(const TFontCash&) = delete;

    std::string FaceName;
    std::int32_t CellHeight = 0;
    std::int32_t CellWidth = 0;
    std::unique_ptr<tagGLYPHSLOT[]> SlotArray;
    std::unique_ptr<std::uint8_t[]> BoxBlock;
    platform::GlyphRasteriser* Glyphs;
    std::int32_t SlotCount = DefaultSlotCount;
    std::int32_t Supersample = 0;
    std::unique_ptr<TFont> BaseFont;
    std::unique_ptr<TFont> DoubleFont;
    // The opened fonts of BaseFont and DoubleFont.
    std::unique_ptr<platform::FontFace> BaseFace;
    std::unique_ptr<platform::FontFace> DoubleFace;
    platform::GlyphMatrix IdentityMatrix;
    platform::TextMetrics FontMetrics;
    std::unique_ptr<tagGLYPHSLOT*[]> CodeIndex;
    tagGLYPHSLOT* RecentHead = nullptr;
    tagGLYPHSLOT* RecentTail = nullptr;
    std::array<std::uint8_t, 65> GammaTable{};

    void SetFont(const TFont& font);
    // Fewer than two slots are refused: the recency list needs a head and a
    // tail that differ.
    void SetCount(std::int32_t n);
    void Rebuild();
    void ClearIndex();

    // The box of the code's glyph, rendered when it is not cached. A code the
    // font has no outline for gives an empty glyph (a box of no pixels).
    std::uint8_t* GetGlyph(std::uint16_t code, platform::GlyphMetrics& metrics);
    // Renders one glyph into a box of boxSize bytes; what does not fit is
    // clipped. False, with empty metrics and the box untouched, when the font
    // has no outline for the code.
    bool Rasterize(std::uint16_t code, platform::GlyphMetrics& metrics, std::uint8_t* box,
                   std::size_t boxSize);

    // Bytes of one slot's box: a cell-sized glyph with its halo ring.
    std::size_t BoxSize() const;
    // The CodeIndex position of a code, or -1 for a code that has none.
    static std::int32_t CodePosition(std::uint16_t code);

private:
    void Unlink(tagGLYPHSLOT* slot);
    void LinkAtHead(tagGLYPHSLOT* slot);
    void RenderDirect(const platform::GlyphMetrics& outline, std::size_t rows,
                      platform::GlyphMetrics& metrics, std::uint8_t* box, std::size_t boxSize);
    void RenderSupersampled(const platform::GlyphMetrics& outline, std::size_t rows,
                      platform::GlyphMetrics& metrics, std::uint8_t* box, std::size_t boxSize);

    // The outline as fetched; larger outlines are cut to the rows it holds.
    std::array<std::uint8_t, WorkBufferSize> WorkBuffer{};
    // What a code without a glyph gets: no pixels to read.
    std::array<std::uint8_t, 8> EmptyBox{};
};
