#include "graphics/FontCash.h"

#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using platform::GlyphFormat;
using platform::GlyphMetrics;

FIXED DoubleToFixed(double value) {
    // Out of range (or not a number) would be undefined as a conversion.
    const double scaled = value * 65536.0;
    if (!(scaled > -2147483648.0)) return std::isnan(scaled) ? 0 : std::numeric_limits<FIXED>::min();
    if (scaled >= 2147483647.0) return std::numeric_limits<FIXED>::max();
    return static_cast<FIXED>(scaled);
}

namespace {

// Bytes in a box row of a glyph w pixels wide with its halo ring.
std::size_t RingRowBytes(std::size_t w) {
    return platform::GlyphRowBytes(GlyphFormat::Gray, static_cast<std::uint32_t>(w + 2));
}

std::size_t NonNegative(std::int32_t v) { return v > 0 ? static_cast<std::size_t>(v) : 0; }

} // namespace

TFontCash::TFontCash(platform::GlyphRasteriser& glyphs)
    : Glyphs(&glyphs), BaseFont(std::make_unique<TFont>()),
      CodeIndex(std::make_unique<tagGLYPHSLOT*[]>(CodePositions)) {
    IdentityMatrix.eM11 = DoubleToFixed(1.0);
    IdentityMatrix.eM12 = DoubleToFixed(0.0);
    IdentityMatrix.eM21 = DoubleToFixed(0.0);
    IdentityMatrix.eM22 = DoubleToFixed(1.0);
    // A gentle curve: the faint edge levels gain weight so that thin strokes
    // stay visible, and the smallest coverage is 5.
    for (int i = 1; i <= 64; ++i)
        GammaTable[i] = static_cast<std::uint8_t>(std::trunc(64.0 * std::pow(i / 64.0, 0.6) + 0.5));
    GammaTable[0] = 0;
    GammaTable[64] = 63;
}

TFontCash::~TFontCash() = default;

std::size_t TFontCash::BoxSize() const {
    return (NonNegative(CellHeight) + 2) * RingRowBytes(NonNegative(CellWidth));
}

std::int32_t TFontCash::CodePosition(std::uint16_t code) {
    // Code 0 marks an empty slot, and 0x101..0x7FFF are no characters.
    if (code == 0) return -1;
    if (code <= 256) return code;
    if (code >= 0x8000) return code - 0x8000;
    return -1;
}

void TFontCash::SetFont(const TFont& font) {
    std::fill_n(CodeIndex.get(), CodePositions, nullptr);
    BaseFont->Assign(font);
    BaseFace = Glyphs->OpenFont(BaseFont->Name, BaseFont->Height);
    FontMetrics = BaseFace ? BaseFace->GetTextMetrics() : platform::TextMetrics{};
    FaceName = BaseFont->Name;
    CellHeight = FontMetrics.tmHeight;
    CellWidth = FontMetrics.tmHeight;
    Supersample = 0;
    if (FontMetrics.tmHeight < DirectHeight) {
        if (!DoubleFont) DoubleFont = std::make_unique<TFont>();
        DoubleFont->Assign(font);
        const std::int64_t doubled = 2 * static_cast<std::int64_t>(font.Height);
        DoubleFont->Height = platform::SaturateInt32(doubled);
        Supersample = 2;
        DoubleFace = Glyphs->OpenFont(DoubleFont->Name, DoubleFont->Height);
    }
    // The cell stays that of the font at its own size.
    Rebuild();
}

void TFontCash::SetCount(std::int32_t n) {
    if (n < 2) return;
    SlotCount = n;
    Rebuild();
}

void TFontCash::Rebuild() {
    const std::size_t boxSize = BoxSize();
    const std::size_t count = NonNegative(SlotCount);
    SlotArray.reset();
    BoxBlock.reset();
    BoxBlock = std::make_unique<std::uint8_t[]>(boxSize * count);
    SlotArray = std::make_unique<tagGLYPHSLOT[]>(count);
    for (std::size_t i = 0; i < count; ++i) {
        tagGLYPHSLOT& slot = SlotArray[i];
        slot.GlyphBox = BoxBlock.get() + i * boxSize;
        slot.PrevSlot = i > 0 ? &SlotArray[i - 1] : nullptr;
        slot.NextSlot = i + 1 < count ? &SlotArray[i + 1] : nullptr;
    }
    RecentHead = count ? &SlotArray[0] : nullptr;
    RecentTail = count ? &SlotArray[count - 1] : nullptr;
    std::fill_n(CodeIndex.get(), CodePositions, nullptr);
}

void TFontCash::ClearIndex() { std::fill_n(CodeIndex.get(), CodePositions, nullptr); }

void TFontCash::Unlink(tagGLYPHSLOT* slot) {
    if (slot->PrevSlot) slot->PrevSlot->NextSlot = slot->NextSlot;
    else RecentHead = slot->NextSlot;
    if (slot->NextSlot) slot->NextSlot->PrevSlot = slot->PrevSlot;
    else RecentTail = slot->PrevSlot;
    slot->PrevSlot = slot->NextSlot = nullptr;
}

void TFontCash::LinkAtHead(tagGLYPHSLOT* slot) {
    slot->PrevSlot = nullptr;
    slot->NextSlot = RecentHead;
    if (RecentHead) RecentHead->PrevSlot = slot;
    RecentHead = slot;
    if (!RecentTail) RecentTail = slot;
}

std::uint8_t* TFontCash::GetGlyph(std::uint16_t code, GlyphMetrics& metrics) {
    const std::int32_t position = CodePosition(code);
    if (position < 0 || !RecentTail) {
        metrics = GlyphMetrics{};
        return EmptyBox.data();
    }
    tagGLYPHSLOT* slot = CodeIndex[position];
    if (slot) {
        if (slot != RecentHead) {
            Unlink(slot);
            LinkAtHead(slot);
        }
        metrics = slot->GlyphMetrics;
        return slot->GlyphBox;
    }
    slot = RecentTail;
    GlyphMetrics rendered;
    if (!Rasterize(code, rendered, slot->GlyphBox, BoxSize())) {
        // The least recent glyph stays where it was, cached and untouched:
        // a character the font lacks costs nothing and shows nothing.
        metrics = GlyphMetrics{};
        return EmptyBox.data();
    }
    if (slot->GlyphCode != 0) {
        // After ClearIndex an old code may be cached again in another slot;
        // only this slot's own entry is forgotten.
        const std::int32_t old = CodePosition(slot->GlyphCode);
        if (old >= 0 && CodeIndex[old] == slot) CodeIndex[old] = nullptr;
    }
    Unlink(slot);
    LinkAtHead(slot);
    slot->GlyphMetrics = rendered;
    slot->GlyphCode = code;
    CodeIndex[position] = slot;
    metrics = rendered;
    return slot->GlyphBox;
}

bool TFontCash::Rasterize(std::uint16_t code, GlyphMetrics& metrics, std::uint8_t* box,
                          std::size_t boxSize) {
    platform::FontFace* face = Supersample != 0 ? DoubleFace.get() : BaseFace.get();
    GlyphMetrics outline;
    const std::int32_t size =
        face ? face->GetGlyphOutline(code, GlyphFormat::Gray, IdentityMatrix, outline,
                                     WorkBuffer.data(), WorkBuffer.size())
             : -1;
    if (size < 0 || !box) {
        metrics = GlyphMetrics{};
        return false;
    }
    // An outline larger than the work buffer keeps the rows that were fetched.
    const std::size_t rowBytes = platform::GlyphRowBytes(GlyphFormat::Gray, outline.gmBlackBoxX);
    std::size_t rows = outline.gmBlackBoxX == 0 ? 0 : outline.gmBlackBoxY;
    if (rows > 0) rows = std::min(rows, WorkBuffer.size() / rowBytes);
    if (Supersample != 0) RenderSupersampled(outline, rows, metrics, box, boxSize);
    else RenderDirect(outline, rows, metrics, box, boxSize);
    return true;
}

void TFontCash::RenderDirect(const GlyphMetrics& outline, std::size_t rows, GlyphMetrics& metrics,
                             std::uint8_t* box, std::size_t boxSize) {
    metrics = outline;
    // The box is sized for a glyph of the cell; a larger one is cut at the
    // cell's right and bottom, and so is anything the given box cannot hold.
    const std::size_t maxStride = boxSize / 2 / 4 * 4;
    if (maxStride < 4) {
        metrics.gmBlackBoxX = metrics.gmBlackBoxY = 0;
        return;
    }
    const std::size_t w = std::min({static_cast<std::size_t>(outline.gmBlackBoxX),
                                    NonNegative(CellWidth), maxStride - 2});
    const std::size_t stride = RingRowBytes(w);
    const std::size_t h = std::min({rows, NonNegative(CellHeight), boxSize / stride - 2});
    const std::size_t source = platform::GlyphRowBytes(GlyphFormat::Gray, outline.gmBlackBoxX);

    std::memset(box, 0, (h + 2) * stride);
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* in = WorkBuffer.data() + y * source;
        std::uint8_t* out = box + (y + 1) * stride + 1;
        for (std::size_t x = 0; x < w; ++x) out[x] = GammaTable[std::min<std::uint8_t>(in[x], 64)];
    }
    // The halo: clear pixels beside ink, across and up and down, including
    // the ring around the outline. Halo values (1) never make more halo.
    const std::size_t W = w + 2, H = h + 2;
    for (std::size_t y = 0; y < H; ++y) {
        std::uint8_t* row = box + y * stride;
        for (std::size_t x = 0; x < W; ++x) {
            if (row[x] != 0) continue;
            const bool ink = (x > 0 && row[x - 1] >= 2) || (x + 1 < W && row[x + 1] >= 2) ||
                             (y > 0 && row[x - stride] >= 2) || (y + 1 < H && row[x + stride] >= 2);
            if (ink) row[x] = 1;
        }
    }
    metrics.gmBlackBoxX = static_cast<std::uint32_t>(W);
    metrics.gmBlackBoxY = static_cast<std::uint32_t>(H);
}

void TFontCash::RenderSupersampled(const GlyphMetrics& outline, std::size_t rows,
                                   GlyphMetrics& metrics, std::uint8_t* box, std::size_t boxSize) {
    metrics = outline;
    // The box always spans the whole cell width.
    const std::size_t C = NonNegative(CellWidth);
    const std::size_t stride = RingRowBytes(C);
    if (boxSize < 2 * stride) {
        metrics.gmBlackBoxX = metrics.gmBlackBoxY = 0;
        return;
    }
    // Two outline rows make one box row (an odd last row is dropped); the
    // result is cut to the cell height and to what the box holds.
    const std::size_t h = std::min({rows / 2, NonNegative(CellHeight), boxSize / stride - 2});
    const std::size_t source = platform::GlyphRowBytes(GlyphFormat::Gray, outline.gmBlackBoxX);
    const std::int64_t width2 = outline.gmBlackBoxX;
    const std::int64_t originX = outline.gmptGlyphOrigin.x;
    // A negative bearing moves the box left by whole box pixels, carried in
    // the glyph origin as the direct path carries it, so that ink left of the
    // cell (the tails of j and J, the marks ゛ and ゜) is kept; a positive one
    // shifts the outline right inside the double-width cell, and what falls
    // right of that cell is cut.
    const std::int64_t shift = originX < 0 ? -((1 - originX) / 2) : 0;
    const std::int64_t lead = originX - 2 * shift;
    auto level = [&](const std::uint8_t* row, std::int64_t column) -> unsigned {
        const std::int64_t j = column - lead;
        return j >= 0 && j < width2 ? std::min<unsigned>(row[j], 64) : 0;
    };

    std::memset(box, 0, stride);
    for (std::size_t r = 0; r < h; ++r) {
        std::uint8_t* out = box + (r + 1) * stride;
        const std::uint8_t* above = out - stride;
        const std::uint8_t* in0 = WorkBuffer.data() + 2 * r * source;
        const std::uint8_t* in1 = in0 + source;
        std::memset(out, 0, stride);
        for (std::size_t x = 1; x <= C; ++x) {
            const std::int64_t c = 2 * static_cast<std::int64_t>(x - 1);
            const unsigned sum = level(in0, c) + level(in0, c + 1) + level(in1, c) + level(in1, c + 1);
            std::uint8_t v = GammaTable[sum >> 2];
            // Filtered glyphs get their halo only right of and below ink.
            if (v == 0 && (out[x - 1] >= 2 || above[x] >= 2)) v = 1;
            out[x] = v;
        }
    }
    std::memset(box + (h + 1) * stride, 0, stride);

    metrics.gmBlackBoxX = static_cast<std::uint32_t>(C + 2);
    metrics.gmBlackBoxY = static_cast<std::uint32_t>(h + 2);
    metrics.gmptGlyphOrigin.x = static_cast<std::int32_t>(shift);
    metrics.gmptGlyphOrigin.y = outline.gmptGlyphOrigin.y / 2;
    metrics.gmCellIncX = static_cast<std::int16_t>(outline.gmCellIncX / 2);
}
