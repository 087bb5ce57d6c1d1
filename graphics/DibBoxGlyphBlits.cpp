/*
 * Draws single glyphs into a pixel unit. The Blit methods use the glyph already held in
 * CurrentGlyph, CurrentGlyphBytes long, so it has to be fetched beforehand in the format the
 * chosen blit reads. They share one path: resolve the target, settle blank glyphs, let Place clip
 * the box, then set or mix bytes in blue, green, red order. TextOutput stands apart: it fetches a
 * mono glyph into GlyphBuffer itself and takes its colour from the call.
 */
#include "graphics/DibBox.h"

#include "graphics/UnitPixels.h"
#include "platform/Glyphs.h"

#include <algorithm>

using unitpixels::At;

namespace {

// Rows are stored bottom-up.
bool IsTextTarget(const TDIBUnit* u) {
    return u && u->Pixels && u->Width > 0 && u->Height > 0 && (u->BytesPerPixel == 3 || u->BytesPerPixel == 4);
}

// The part of a glyph that is drawn: its top left on the target, and the
// columns and rows that lie on the target and are present in the glyph's
// memory (a glyph larger than the buffer it was fetched into keeps only
// its top rows).
struct Placement {
    std::int64_t Left = 0, Top = 0;
    std::size_t Stride = 0, W = 0, H = 0;
};

// Refuses a glyph whose top left is off the target, but cuts one that runs over the right or
// bottom edge. With y 10, cellHeight 24 and an origin y of 18, Top is 16; a 12 pixel box at Left
// 95 on a target 100 wide gets W 5.
bool Place(const TDIBUnit* target, const platform::GlyphMetrics& m, std::int64_t x, std::int64_t y,
           std::int64_t cellHeight, std::size_t stride, std::size_t glyphBytes, Placement& out) {
    if (!target || !target->Pixels) return false;
    out.Left = x + m.gmptGlyphOrigin.x;
    out.Top = y + cellHeight - m.gmptGlyphOrigin.y;
    if (out.Left < 0 || out.Top < 0 || out.Left >= target->Width || out.Top >= target->Height) return false;
    out.Stride = stride;
    out.W = std::min<std::size_t>(m.gmBlackBoxX, static_cast<std::size_t>(target->Width - out.Left));
    out.H = std::min<std::size_t>(m.gmBlackBoxY, static_cast<std::size_t>(target->Height - out.Top));
    // Keeps the row loops inside the glyph's memory: 100 bytes at a stride of 12 allow 8 rows. A
    // stride of 0 gives no rows instead of a division by zero.
    out.H = std::min(out.H, stride ? glyphBytes / stride : 0);
    return true;
}

std::size_t GreyStride(const platform::GlyphMetrics& m) {
    return platform::GlyphRowBytes(platform::GlyphFormat::Gray, m.gmBlackBoxX);
}
std::size_t MonoStride(const platform::GlyphMetrics& m) {
    return platform::GlyphRowBytes(platform::GlyphFormat::Mono, m.gmBlackBoxX);
}

// A blank glyph (a box of no pixels) puts no ink anywhere, wherever its box
// would lie: the character is drawn, as nothing.
bool IsBlank(const platform::GlyphMetrics& m) { return m.gmBlackBoxX == 0 || m.gmBlackBoxY == 0; }

} // namespace

// Returns the column where the box starts, 0 for a blank glyph, or -1 when there is no glyph or
// Place refuses it. In the glyph's bytes 0 is background, 1 is the halo and anything higher is
// coverage of the body.
std::int32_t TDIBBox::BlitCoverage(const platform::GlyphMetrics& metrics, TDIBUnit* target, std::int32_t x,
                                   std::int32_t y, std::int32_t cellHeight, bool twoColour) {
    target = Resolve(target);
    // Tested before Place, so that a blank glyph off the target, or with no CurrentGlyph, counts
    // as drawn and does not return -1.
    if (IsBlank(metrics)) return 0;
    Placement p;
    if (!CurrentGlyph || !Place(target, metrics, x, y, cellHeight, GreyStride(metrics), CurrentGlyphBytes, p))
        return -1;
    // Only the back buffer has its changed area recorded here. The area is the clipped box, one
    // pixel larger in both directions.
    if (target == BackBuffer.get())
        target->AddDirty(static_cast<std::int32_t>(p.Left), static_cast<std::int32_t>(p.Top),
                         static_cast<std::int32_t>(p.W + 1), static_cast<std::int32_t>(p.H + 1));
    const std::int32_t left = static_cast<std::int32_t>(p.Left);
    // A unit of another pixel size gets no ink, yet the caller still receives the column, as for a
    // drawn glyph.
    if (!IsTextTarget(target)) return left;
    const PaletteEntry& colour = TextColourAt(DrawColour);
    const PaletteEntry& outline = TextColourAt(OutlineColour);
    const std::int32_t bpp = target->BytesPerPixel;
    for (std::size_t r = 0; r < p.H; ++r) {
        const std::uint8_t* box = CurrentGlyph + r * p.Stride;
        // The address is worked out anew for each row because of the bottom-up storage; within a
        // row the pointer just steps by the pixel size.
        std::uint8_t* d = At(*target, p.Left, p.Top + static_cast<std::int64_t>(r));
        for (std::size_t c = 0; c < p.W; ++c, d += bpp) {
            const std::uint8_t v = box[c];
            if (v == 0) continue;
            if (v == 1) {
                // The halo: a solid ring around the body in the outline colour.
                if (!twoColour) continue;
                d[0] = outline.Blue;
                d[1] = outline.Green;
                d[2] = outline.Red;
            } else {
                // Coverage tops out at 63, so full ink leaves 3 of 255 to the
                // background; a foreign box cannot index past the table.
                const int a = std::min(4 * v, 255);
                // The two weights add up to 255: a coverage of 32 gives a = 128 for the text
                // colour and 127 for what is already there.
                d[0] = static_cast<std::uint8_t>(BlendTable[a][colour.Blue] + BlendTable[255 - a][d[0]]);
                d[1] = static_cast<std::uint8_t>(BlendTable[a][colour.Green] + BlendTable[255 - a][d[1]]);
                d[2] = static_cast<std::uint8_t>(BlendTable[a][colour.Red] + BlendTable[255 - a][d[2]]);
            }
            // Reached only by pixels that took ink, halo included; skipped pixels keep their
            // alpha.
            if (bpp == 4) d[3] = 255;
        }
    }
    return left;
}

// Single colour: halo bytes are passed over and the background shows there.
std::int32_t TDIBBox::BlitGlyph(const platform::GlyphMetrics& metrics, TDIBUnit* target, std::int32_t x,
                                std::int32_t y, std::int32_t cellHeight) {
    return BlitCoverage(metrics, target, x, y, cellHeight, false);
}

std::int32_t TDIBBox::BlitGlyphTwoColour(const platform::GlyphMetrics& metrics, TDIBUnit* target, std::int32_t x,
                                         std::int32_t y, std::int32_t cellHeight) {
    return BlitCoverage(metrics, target, x, y, cellHeight, true);
}

// Works like BlitCoverage but reads grey levels up to 64, maps them through GrayGamma and knows no
// halo: level 1 is dropped together with 0.
std::int32_t TDIBBox::BlitGrayGlyph(const platform::GlyphMetrics& metrics, TDIBUnit* target, std::int32_t x,
                                    std::int32_t y, std::int32_t cellHeight) {
    target = Resolve(target);
    if (IsBlank(metrics)) return 0;
    Placement p;
    if (!CurrentGlyph || !Place(target, metrics, x, y, cellHeight, GreyStride(metrics), CurrentGlyphBytes, p))
        return -1;
    const std::int32_t left = static_cast<std::int32_t>(p.Left);
    if (!IsTextTarget(target)) return left;
    const PaletteEntry& colour = TextColourAt(DrawColour);
    const std::int32_t bpp = target->BytesPerPixel;
    for (std::size_t r = 0; r < p.H; ++r) {
        const std::uint8_t* levels = CurrentGlyph + r * p.Stride;
        std::uint8_t* d = At(*target, p.Left, p.Top + static_cast<std::int64_t>(r));
        for (std::size_t c = 0; c < p.W; ++c, d += bpp) {
            // The cap keeps the GrayGamma index at 64 or below, whatever the glyph memory holds.
            const std::uint8_t v = std::min<std::uint8_t>(levels[c], 64);
            if (v <= 1) continue;
            const int a = GrayGamma[v];
            d[0] = static_cast<std::uint8_t>(BlendTable[a][colour.Blue] + BlendTable[255 - a][d[0]]);
            d[1] = static_cast<std::uint8_t>(BlendTable[a][colour.Green] + BlendTable[255 - a][d[1]]);
            d[2] = static_cast<std::uint8_t>(BlendTable[a][colour.Red] + BlendTable[255 - a][d[2]]);
            // The alpha byte becomes the ink's own weight, replacing the old value, where the
            // other blits store 255.
            if (bpp == 4) d[3] = static_cast<std::uint8_t>(a);
        }
    }
    return left;
}

// One bit per pixel, so the stride comes from MonoStride; set bits take the text colour unmixed
// and clear bits leave the target alone.
std::int32_t TDIBBox::BlitMonoGlyph(const platform::GlyphMetrics& metrics, TDIBUnit* target, std::int32_t x,
                                    std::int32_t y, std::int32_t cellHeight) {
    target = Resolve(target);
    if (IsBlank(metrics)) return 0;
    Placement p;
    if (!CurrentGlyph || !Place(target, metrics, x, y, cellHeight, MonoStride(metrics), CurrentGlyphBytes, p))
        return -1;
    const std::int32_t left = static_cast<std::int32_t>(p.Left);
    if (!IsTextTarget(target)) return left;
    const PaletteEntry& colour = TextColourAt(DrawColour);
    const std::int32_t bpp = target->BytesPerPixel;
    for (std::size_t r = 0; r < p.H; ++r) {
        const std::uint8_t* bits = CurrentGlyph + r * p.Stride;
        std::uint8_t* d = At(*target, p.Left, p.Top + static_cast<std::int64_t>(r));
        for (std::size_t c = 0; c < p.W; ++c, d += bpp) {
            // The highest bit is the leftmost pixel: column 10 is tested in byte 1 with mask 0x20.
            if (!(bits[c / 8] & (0x80 >> (c % 8)))) continue;
            d[0] = colour.Blue;
            d[1] = colour.Green;
            d[2] = colour.Red;
            if (bpp == 4) d[3] = 255;
        }
    }
    return left;
}

// Overwrites GlyphBuffer with the fetched glyph. Failure, a blank glyph or an unsuitable target
// simply draws nothing.
void TDIBBox::TextOutput(TDIBUnit* target, platform::FontFace& face, std::int32_t x, std::int32_t y,
                         std::uint16_t code, std::uint32_t colourRef) {
    target = Resolve(target);
    if (!IsTextTarget(target)) return;
    platform::GlyphMetrics m;
    // The fetch fills m, so it has to come before the blank test. That test also ensures a box at
    // least one pixel wide before the division by stride below.
    if (face.GetGlyphOutline(code, platform::GlyphFormat::Mono, GlyphMatrix, m, GlyphBuffer.get(),
                             GlyphBufferSize) < 0 ||
        IsBlank(m))
        return;
    // (x, y) is the top left of the character's cell; the text output cuts
    // a glyph at the target's edges instead of refusing it.
    const std::int64_t left = std::int64_t{x} + m.gmptGlyphOrigin.x;
    // The baseline lies tmAscent below y: y 10, ascent 20 and origin y 15 put the top row at 15.
    const std::int64_t top = std::int64_t{y} + face.GetTextMetrics().tmAscent - m.gmptGlyphOrigin.y;
    const std::size_t stride = MonoStride(m);
    // A glyph too large for GlyphBuffer loses its lower rows.
    const std::size_t rows = std::min<std::size_t>(m.gmBlackBoxY, GlyphBufferSize / stride);
    // Red is in the lowest byte: 0x00FF8040 splits into blue 0xFF, green 0x80 and red 0x40.
    const auto blue = static_cast<std::uint8_t>(colourRef >> 16);
    const auto green = static_cast<std::uint8_t>(colourRef >> 8);
    const auto red = static_cast<std::uint8_t>(colourRef);
    // Columns are clipped once, ahead of the loops. An 8 pixel box at left -3 draws columns 3 to
    // 7; a box wholly outside leaves c1 at or below c0, so the inner loop never runs.
    const std::int64_t c0 = std::max<std::int64_t>(0, -left);
    const std::int64_t c1 = std::min<std::int64_t>(m.gmBlackBoxX, target->Width - left);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::int64_t py = top + static_cast<std::int64_t>(r);
        if (py < 0 || py >= target->Height) continue;
        const std::uint8_t* bits = GlyphBuffer.get() + r * stride;
        for (std::int64_t c = c0; c < c1; ++c) {
            if (!(bits[c / 8] & (0x80 >> (c % 8)))) continue;
            std::uint8_t* d = At(*target, left + c, py);
            d[0] = blue;
            d[1] = green;
            d[2] = red;
            // Text in a surface with alpha stays visible when that surface is drawn.
            if (target->BytesPerPixel == 4) d[3] = 255;
        }
    }
}
