/*
 * Copies, blends, halves and fills rectangles of pixels, cutting them to the surfaces involved.
 * Draw and its relatives follow one path: none becomes the back buffer, Clip or ClipRect works out
 * the visible area and marks it dirty, VisiblePart reads the result back, and a loop hands over
 * row after row. That result travels in records kept in the units themselves, ClipSource in the
 * source and ClipDest in the destination. A later clipping with the same unit overwrites them, and
 * one that returns false leaves old values behind, so they are to be read right after a success.
 */
#include "graphics/DibBox.h"

#include "graphics/RowKernels.h"
#include "graphics/UnitPixels.h"

#include <algorithm>
#include <bit>
#include <cstring>

using unitpixels::IsColourUnit;
using unitpixels::HasPixels;
using unitpixels::At;
using unitpixels::Down;

namespace {

// Three colour bytes per pixel; a 4-byte destination keeps its alpha.
void CopyColours(std::uint8_t* dst, const std::uint8_t* src, std::int32_t n, std::int32_t dstStep,
                 std::int32_t srcStep) {
    // Without a fourth byte to preserve, a row is one solid run and can be copied whole.
    if (dstStep == 3 && srcStep == 3) {
        std::memcpy(dst, src, static_cast<std::size_t>(n) * 3);
        return;
    }
    for (std::int32_t i = 0; i < n; ++i, dst += dstStep, src += srcStep) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

} // namespace

std::uint8_t* TDIBBox::PixelAddress(const TDIBUnit* unit, std::int32_t x, std::int32_t y) {
    // None for a position off the unit, so callers can use this as their range check.
    if (!unit || !unit->Pixels || x < 0 || y < 0 || x >= unit->Width || y >= unit->Height) return nullptr;
    return At(*unit, x, y);
}

// Wide arithmetic: positions and sizes come from scripts and layouts, and a
// rectangle's width computed from its bounds may not fit 32 bits.
bool TDIBBox::ClipArea(TDIBUnit* dst, TDIBUnit* src, std::int64_t x, std::int64_t y, std::int64_t sx,
                       std::int64_t sy, std::int64_t w, std::int64_t h) {
    // On false the clip records keep what an earlier clipping left there, so a caller must stop
    // rather than read them.
    if (!HasPixels(dst) || !HasPixels(src)) return false;
    // The area is cut to the source first: a part reaching past it would be
    // read from memory the source does not have.
    if (sx < 0) { x -= sx; w += sx; sx = 0; }
    if (sy < 0) { y -= sy; h += sy; sy = 0; }
    w = std::min<std::int64_t>(w, src->Width - sx);
    h = std::min<std::int64_t>(h, src->Height - sy);
    if (w <= 0 || h <= 0) return false;
    const std::int64_t W = dst->Width, H = dst->Height;
    if (x >= W || y >= H || x + w <= 0 || y + h <= 0) return false;
    // The same cut from the destination's side: x -3 with w 10 and sx 0 becomes x 0, w 7 and sx 3.
    if (x < 0) { sx -= x; w += x; x = 0; }
    if (y < 0) { sy -= y; h += y; y = 0; }
    if (x + w > W) w = W - x;
    if (y + h > H) h = H - y;
    if (w <= 0 || h <= 0) return false;
    // Narrowing loses nothing: by now the values lie within the sizes of the two units.
    const auto i32 = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
    // Right and Bottom are exclusive in both records, so a width is Right - Left. The rectangle
    // ClipRect takes is inclusive.
    src->ClipSource = TRect{i32(sx), i32(sy), i32(sx + w), i32(sy + h)};
    src->ClipX = i32(x);
    src->ClipY = i32(y);
    dst->ClipDest = TRect{i32(x), i32(y), i32(x + w), i32(y + h)};
    return true;
}

void TDIBBox::MarkClipped(TDIBUnit* dst) {
    // Other units keep no dirty area through this call; the back buffer is recognised by its
    // address, so it counts even when passed explicitly.
    if (!dst || dst != BackBuffer.get()) return;
    const TRect& r = dst->ClipDest;
    dst->AddDirty(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

bool TDIBBox::Clip(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y) {
    dst = Resolve(dst);
    src = Resolve(src);
    // The source is checked here although ClipArea does so too, because its Width and Height are
    // read while the arguments are being built.
    if (!HasPixels(src) || !ClipArea(dst, src, x, y, 0, 0, src->Width, src->Height)) return false;
    MarkClipped(dst);
    return true;
}

bool TDIBBox::ClipRect(TDIBUnit* dst, TDIBUnit* src, TRect rect) {
    dst = Resolve(dst);
    src = Resolve(src);
    // Inclusive bounds: Left 10 and Right 19 make 10 columns. One operand is widened first so that
    // the subtraction happens in 64 bits.
    const std::int64_t w = std::int64_t{rect.Right} - rect.Left + 1;
    const std::int64_t h = std::int64_t{rect.Bottom} - rect.Top + 1;
    if (w <= 0 || h <= 0) return false;
    if (!ClipArea(dst, src, rect.Left, rect.Top, rect.Left, rect.Top, w, h)) return false;
    MarkClipped(dst);
    return true;
}

// --- Draw and its workers ---

void TDIBBox::Draw(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y) {
    DrawClipped(dst, src, x, y, -1, -1);
}

void TDIBBox::DrawClipped(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y, std::int32_t w,
                          std::int32_t h) {
    dst = Resolve(dst);
    src = Resolve(src);
    // Compared after resolving, so none and the back buffer's own address count as the same unit.
    if (!dst || !src || dst == src) return;
    if (w == 0 || h == 0) return;
    if (src->HasAlpha) DrawAlphaUnit(dst, src, x, y, w, h);
    else DrawCopyUnit(dst, src, x, y, w, h);
}

void TDIBBox::DrawOpacity(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y, std::int32_t opacity) {
    dst = Resolve(dst);
    src = Resolve(src);
    if (!dst || !src || dst == src) return;
    // A source without alpha is copied solid; the opacity has no effect on it.
    if (src->HasAlpha) DrawOpacityUnit(dst, src, x, y, opacity);
    else DrawOpacityCopyUnit(dst, src, x, y);
}

namespace {

// The visible part after the clipping step, shortened to positive limits.
struct Visible {
    // SrcX and SrcY are positions in the source, DstX and DstY in the destination; W and H apply
    // to both.
    std::int32_t SrcX, SrcY, DstX, DstY, W, H;
};

Visible VisiblePart(const TDIBUnit& dst, const TDIBUnit& src, std::int32_t wLimit, std::int32_t hLimit) {
    Visible v{src.ClipSource.Left, src.ClipSource.Top, dst.ClipDest.Left, dst.ClipDest.Top,
              src.ClipSource.Right - src.ClipSource.Left, src.ClipSource.Bottom - src.ClipSource.Top};
    // The limits count from the first visible pixel, not from the source's edge: a picture 100
    // wide at x -30 with a limit of 50 shows its columns 30 to 79. The dirty area was marked
    // before this shortening and still covers the whole visible part.
    if (wLimit > 0 && wLimit < v.W) v.W = wLimit;
    if (hLimit > 0 && hLimit < v.H) v.H = hLimit;
    return v;
}

} // namespace

void TDIBBox::DrawAlphaUnit(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y, std::int32_t w,
                            std::int32_t h) {
    // The blend takes its alpha from the fourth byte, so the source must have 4 bytes a pixel
    // whatever its HasAlpha says.
    if (!IsColourUnit(dst) || !HasPixels(src) || dst == src || src->BytesPerPixel != 4) return;
    if (w == 0 || h == 0 || !Clip(dst, src, x, y)) return;
    const Visible v = VisiblePart(*dst, *src, w, h);
    std::uint8_t* d = At(*dst, v.DstX, v.DstY);
    const std::uint8_t* s = At(*src, v.SrcX, v.SrcY);
    for (std::int32_t r = 0; r < v.H; ++r, d += Down(*dst), s += Down(*src)) {
        // The next row is fetched ahead while this one is worked on. The last row is left out
        // because there is none below it.
        if (r + 1 < v.H) {
            PrefetchRowStart(s + Down(*src), v.W * 4);
            PrefetchRowStart(d + Down(*dst), v.W * dst->BytesPerPixel);
        }
        // For a 4-byte destination the general kernel gets 1, the number of bytes a pixel has
        // beyond its three colours.
        if (dst->BytesPerPixel == 3) AlphaBlendRow24(d, s, v.W, BlendTable);
        else AlphaBlendRow(d, s, v.W, dst->BytesPerPixel - 3, BlendTable);
    }
}

void TDIBBox::DrawCopyUnit(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y, std::int32_t w,
                           std::int32_t h) {
    if (!HasPixels(dst) || !HasPixels(src) || dst == src) return;
    // Equal pixel sizes are copied as bytes, whatever they hold; anything
    // else must be convertible.
    const bool same = dst->BytesPerPixel == src->BytesPerPixel;
    if (!same && (!IsColourUnit(dst) || !IsColourUnit(src))) return;
    if (w == 0 || h == 0 || !Clip(dst, src, x, y)) return;
    const Visible v = VisiblePart(*dst, *src, w, h);
    std::uint8_t* d = At(*dst, v.DstX, v.DstY);
    const std::uint8_t* s = At(*src, v.SrcX, v.SrcY);
    for (std::int32_t r = 0; r < v.H; ++r, d += Down(*dst), s += Down(*src)) {
        // The byte copy takes a fourth byte along. Units of equal pixel size need not be colour
        // units, so indexed pixels pass as bare indices.
        if (same) CopyRowBytes(d, s, v.W * src->BytesPerPixel);
        else CopyPixelsConvert(d, s, v.W, dst->BytesPerPixel, src->BytesPerPixel);
    }
}

void TDIBBox::DrawOpacityUnit(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y,
                              std::int32_t opacity) {
    if (!IsColourUnit(dst) || !HasPixels(src) || dst == src || src->BytesPerPixel != 4) return;
    // Opacity 0 takes no short cut: the area is still marked dirty and walked.
    if (!Clip(dst, src, x, y)) return;
    // Outside 0..255 the scaled alpha would leave the blend table.
    const std::int32_t o = std::clamp(opacity, 0, 255);
    const Visible v = VisiblePart(*dst, *src, -1, -1);
    std::uint8_t* d = At(*dst, v.DstX, v.DstY);
    const std::uint8_t* s = At(*src, v.SrcX, v.SrcY);
    for (std::int32_t r = 0; r < v.H; ++r, d += Down(*dst), s += Down(*src)) {
        if (r + 1 < v.H) {
            PrefetchRowStart(s + Down(*src), v.W * 4);
            PrefetchRowStart(d + Down(*dst), v.W * dst->BytesPerPixel);
        }
        if (dst->BytesPerPixel == 3) AlphaBlendRowOpacity24(d, s, v.W, BlendTable, o);
        else AlphaBlendRowOpacity(d, s, v.W, dst->BytesPerPixel - 3, BlendTable, o);
    }
}

void TDIBBox::DrawOpacityCopyUnit(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y) {
    // The limits of -1 ask for the whole visible part.
    DrawCopyUnit(dst, src, x, y, -1, -1);
}

void TDIBBox::DrawHalf(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y) {
    dst = Resolve(dst);
    src = Resolve(src);
    if (!dst || !src || dst == src) return;
    DrawHalfUnit(dst, src, x, y);
}

void TDIBBox::DrawHalfPart(TDIBUnit* dst, TDIBUnit* src, TRect rect) {
    dst = Resolve(dst);
    src = Resolve(src);
    if (!dst || !src || dst == src) return;
    DrawHalfPartUnit(dst, src, rect);
}

namespace {

// Reads the clip records, so it may run only straight after a successful Clip or ClipRect on the
// same two units. Its two callers differ just in which of those they use.
void HalveVisible(TDIBUnit& dst, TDIBUnit& src) {
    const Visible v = VisiblePart(dst, src, -1, -1);
    std::uint8_t* d = At(dst, v.DstX, v.DstY);
    const std::uint8_t* s = At(src, v.SrcX, v.SrcY);
    for (std::int32_t r = 0; r < v.H; ++r, d += Down(dst), s += Down(src)) {
        if (r + 1 < v.H) {
            PrefetchRowStart(s + Down(src), v.W * src.BytesPerPixel);
            PrefetchRowStart(d + Down(dst), v.W * dst.BytesPerPixel);
        }
        HalveRow(d, s, v.W, dst.BytesPerPixel, src.BytesPerPixel);
    }
}

} // namespace

void TDIBBox::DrawHalfUnit(TDIBUnit* dst, TDIBUnit* src, std::int32_t x, std::int32_t y) {
    if (!IsColourUnit(dst) || !IsColourUnit(src) || dst == src) return;
    if (!Clip(dst, src, x, y)) return;
    HalveVisible(*dst, *src);
}

void TDIBBox::DrawHalfPartUnit(TDIBUnit* dst, TDIBUnit* src, TRect rect) {
    if (!IsColourUnit(dst) || !IsColourUnit(src) || dst == src) return;
    if (!ClipRect(dst, src, rect)) return;
    HalveVisible(*dst, *src);
}

// --- Rectangles, lines, fills ---

void TDIBBox::CopyRect(TDIBUnit* dst, std::int32_t dstX, std::int32_t dstY, TDIBUnit* src, std::int32_t x,
                       std::int32_t y, std::int32_t width, std::int32_t height) {
    dst = Resolve(dst);
    src = Resolve(src);
    if (!dst || !src || dst == src) return;
    if (!IsColourUnit(dst) || !IsColourUnit(src)) return;
    if (width <= 0 || height <= 0) return;
    // Unlike the clipping step, this method does not shift a negative position into range: one
    // negative coordinate cancels the copy. Only the right and bottom are cut.
    if (dstX < 0 || dstY < 0 || x < 0 || y < 0) return;
    if (dstX >= dst->Width || dstY >= dst->Height) return;
    // The start was found to lie inside the unit just before, so the difference is at least 1.
    // With dstX 600 on a 640 wide unit a width of 100 shrinks to 40, and a source with 20 columns
    // left cuts it to 20.
    width = std::min(width, dst->Width - dstX);
    height = std::min(height, dst->Height - dstY);
    if (x >= src->Width || y >= src->Height) return;
    width = std::min(width, src->Width - x);
    height = std::min(height, src->Height - y);
    // Marked by hand, since this copy goes past Clip and leaves the clip records untouched.
    if (dst == BackBuffer.get()) dst->AddDirty(dstX, dstY, width, height);
    std::uint8_t* d = At(*dst, dstX, dstY);
    const std::uint8_t* s = At(*src, x, y);
    for (std::int32_t r = 0; r < height; ++r, d += Down(*dst), s += Down(*src))
        CopyPixelsConvert(d, s, width, dst->BytesPerPixel, src->BytesPerPixel);
}

void TDIBBox::DrawMapped(TDIBUnit* src, std::int32_t x, std::int32_t y) {
    TDIBUnit* dst = BackBuffer.get();
    if (!IsColourUnit(dst) || !HasPixels(src) || src == dst || src->BytesPerPixel != 4) return;
    const TRect& m = MappedRect;
    // Inclusive like MappedRect, hence the - 1, and wide so that a far position cannot wrap.
    const std::int64_t right = std::int64_t{x} + src->Width - 1, bottom = std::int64_t{y} + src->Height - 1;
    if (x > m.Right || y > m.Bottom || right < m.Left || bottom < m.Top) return;
    // Inside the mapped area, and inside the back buffer as well: the area is
    // whatever the animation player last set.
    const std::int64_t left = std::max<std::int64_t>({x, m.Left, 0});
    const std::int64_t top = std::max<std::int64_t>({y, m.Top, 0});
    const std::int64_t r = std::min<std::int64_t>({right, m.Right, dst->Width - 1});
    const std::int64_t b = std::min<std::int64_t>({bottom, m.Bottom, dst->Height - 1});
    // The picture can overlap the mapped area and still miss the back buffer, so emptiness is
    // tested again after all the cuts.
    if (r < left || b < top) return;
    const auto w = static_cast<std::int32_t>(r - left + 1), h = static_cast<std::int32_t>(b - top + 1);
    std::uint8_t* d = At(*dst, static_cast<std::int32_t>(left), static_cast<std::int32_t>(top));
    // The cut edge is turned back into a source position: a picture at x 10 whose visible part
    // starts at 25 is read from column 15.
    const std::uint8_t* s = At(*src, static_cast<std::int32_t>(left - x), static_cast<std::int32_t>(top - y));
    for (std::int32_t row = 0; row < h; ++row, d += Down(*dst), s += Down(*src)) {
        if (dst->BytesPerPixel == 3) AlphaBlendRow24(d, s, w, BlendTable);
        else AlphaBlendRow(d, s, w, dst->BytesPerPixel - 3, BlendTable);
    }
}

void TDIBBox::DrawHLine(TDIBUnit* dst, std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t colour) {
    if (count <= 0) return;
    TDIBUnit* u = dst;
    if (!u) {
        u = BackBuffer.get();
        if (!u) return;
        // Marking depends on the argument being none: a call that passes the back buffer's address
        // draws without marking. The position and count go in before they are checked or cut.
        u->AddDirty(x, y, count, 1);
    }
    // A line that starts off the unit is not drawn, even if its later pixels would be visible.
    std::uint8_t* p = PixelAddress(u, x, y);
    if (!p || !IsColourUnit(u)) return;
    // The run stops at the end of its row.
    const std::int32_t n = std::min(count, u->Width - x);
    // The order is neither that of the pixels nor that of a GDI colour: 0x00204060 means blue
    // 0x60, red 0x40 and green 0x20.
    const auto blue = static_cast<std::uint8_t>(colour), red = static_cast<std::uint8_t>(colour >> 8),
               green = static_cast<std::uint8_t>(colour >> 16);
    for (std::int32_t i = 0; i < n; ++i, p += u->BytesPerPixel) {
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    }
}

void TDIBBox::Fill(TDIBUnit* dst, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    dst = Resolve(dst);
    // Neither Fill nor Invert marks anything dirty, even when the target is the back buffer.
    if (!IsColourUnit(dst)) return;
    const std::int32_t bpp = dst->BytesPerPixel;
    std::uint8_t* first = At(*dst, 0, 0);
    for (std::int32_t i = 0; i < dst->Width; ++i) {
        std::uint8_t* p = first + static_cast<std::ptrdiff_t>(i) * bpp;
        p[0] = blue;
        p[1] = green;
        p[2] = red;
        // A filled 4-byte unit ends with alpha 0 throughout.
        if (bpp == 4) p[3] = 0;
    }
    const std::size_t bytes = static_cast<std::size_t>(dst->Width) * static_cast<std::size_t>(bpp);
    // The first row serves as the pattern for the others. Just the pixel bytes are copied, so
    // padding at the row ends stays as it was.
    std::uint8_t* row = first;
    for (std::int32_t r = 1; r < dst->Height; ++r) {
        row += Down(*dst);
        std::memcpy(row, first, bytes);
    }
}

void TDIBBox::Invert(TDIBUnit* dst) {
    dst = Resolve(dst);
    if (!IsColourUnit(dst)) return;
    std::uint8_t* row = At(*dst, 0, 0);
    // Eight bytes at a time where every byte of a word is a colour byte (3
    // bytes a pixel) or the alpha bytes fall in fixed places (4).
    const std::int64_t bytes = static_cast<std::int64_t>(dst->Width) * dst->BytesPerPixel;
    static_assert(std::endian::native == std::endian::little);
    // Flipping all the bits of a byte equals 255 minus it. The second mask has zeros at bytes 3
    // and 7, the alpha bytes of the two pixels in a word; that placement rests on the
    // little-endian byte order asserted above.
    const std::uint64_t flip = dst->BytesPerPixel == 3 ? ~std::uint64_t{0} : 0x00FFFFFF00FFFFFFu;
    for (std::int32_t r = 0; r < dst->Height; ++r, row += Down(*dst)) {
        if (r + 1 < dst->Height) PrefetchRowStart(row + Down(*dst), static_cast<std::int32_t>(bytes));
        std::int64_t done = 0;
        // Words go through memcpy because a row need not start at a multiple of 8. A 24-bit row of
        // 5 pixels has 15 bytes: one word, then 7 single bytes.
        for (; done + 8 <= bytes; done += 8) {
            std::uint64_t w;
            std::memcpy(&w, row + done, 8);
            w ^= flip;
            std::memcpy(row + done, &w, 8);
        }
        if (dst->BytesPerPixel == 3) {
            for (; done < bytes; ++done) row[done] = static_cast<std::uint8_t>(255 - row[done]);
            continue;
        }
        std::uint8_t* p = row + done;
        // Eight bytes are two whole pixels here, so at most one pixel remains: with width 5, done
        // stops at 16 and i starts at 4.
        for (std::int64_t i = done / 4; i < dst->Width; ++i, p += 4) {
            p[0] = static_cast<std::uint8_t>(255 - p[0]);
            p[1] = static_cast<std::uint8_t>(255 - p[1]);
            p[2] = static_cast<std::uint8_t>(255 - p[2]);
        }
    }
}

// --- Composing with a background, a base or a saved area ---

void TDIBBox::RestoreMasked(TDIBUnit* dst, TDIBUnit* background, TDIBUnit* mask, std::int32_t x, std::int32_t y) {
    dst = Resolve(dst);
    background = Resolve(background);
    mask = Resolve(mask);
    if (!dst || !background || !mask || background == mask || dst == mask) return;
    // The background is read at the destination's coordinates and is not clipped itself, so the
    // sizes must match.
    if (dst->Width != background->Width || dst->Height != background->Height) return;
    if (!IsColourUnit(dst) || !IsColourUnit(background) || !HasPixels(mask)) return;
    // A mask unit without alpha bytes restores its whole rectangle; otherwise pixels of alpha 0
    // are skipped.
    const bool masked = mask->AlphaBytes != 0;
    if (masked && mask->BytesPerPixel != 4) return;
    // The mask plays the source in the clipping, since its position and size decide the area.
    if (!Clip(dst, mask, x, y)) return;
    const Visible v = VisiblePart(*dst, *mask, -1, -1);
    std::uint8_t* d = At(*dst, v.DstX, v.DstY);
    const std::uint8_t* b = At(*background, v.DstX, v.DstY);
    const std::uint8_t* m = At(*mask, v.SrcX, v.SrcY);
    for (std::int32_t r = 0; r < v.H; ++r, d += Down(*dst), b += Down(*background), m += Down(*mask)) {
        if (!masked) {
            CopyColours(d, b, v.W, dst->BytesPerPixel, background->BytesPerPixel);
            continue;
        }
        std::uint8_t* dp = d;
        const std::uint8_t* bp = b;
        const std::uint8_t* mp = m;
        for (std::int32_t i = 0; i < v.W; ++i, dp += dst->BytesPerPixel, bp += background->BytesPerPixel, mp += 4)
            if (mp[3] != 0) std::memcpy(dp, bp, 3);
    }
}

void TDIBBox::DrawAlphaOver(TDIBUnit* dst, TDIBUnit* base, TDIBUnit* src, std::int32_t x, std::int32_t y) {
    dst = Resolve(dst);
    base = Resolve(base);
    src = Resolve(src);
    if (!dst || !base || !src || base == src || dst == src) return;
    // dst and base are walked at the same coordinates with the same steps.
    if (dst->Width != base->Width || dst->Height != base->Height || dst->GetBitCount() != base->GetBitCount())
        return;
    if (!IsColourUnit(dst) || !IsColourUnit(base) || !HasPixels(src) || src->BytesPerPixel != 4) return;
    // The source is clipped against base, and the same area is then used for dst, whose size is
    // equal.
    if (!ClipArea(base, src, x, y, 0, 0, src->Width, src->Height)) return;
    MarkClipped(base);
    // MarkClipped reads the unit's own record, so dst needs base's copied in before it can be
    // marked.
    dst->ClipDest = base->ClipDest;
    if (dst != base) MarkClipped(dst);
    const Visible v = VisiblePart(*base, *src, -1, -1);
    const std::int32_t bpp = dst->BytesPerPixel;
    std::uint8_t* d = At(*dst, v.DstX, v.DstY);
    const std::uint8_t* b = At(*base, v.DstX, v.DstY);
    const std::uint8_t* s = At(*src, v.SrcX, v.SrcY);
    for (std::int32_t r = 0; r < v.H; ++r, d += Down(*dst), b += Down(*base), s += Down(*src)) {
        // dst := base, then src over it: the pixels of alpha 0 keep base's
        // colours and the others blend with them.
        if (d != b) CopyColours(d, b, v.W, bpp, bpp);
        if (bpp == 3) AlphaBlendRow24(d, s, v.W, BlendTable);
        else AlphaBlendRow(d, s, v.W, bpp - 3, BlendTable);
    }
}

void TDIBBox::CopyBack(TDIBUnit* save, TDIBUnit* from, TRect rect) {
    save = Resolve(save);
    from = Resolve(from);
    if (!save || !from || save == from) return;
    if (!IsColourUnit(save) || !IsColourUnit(from)) return;
    // The roles are turned round: save is clipped as if it were drawn onto from at the rectangle's
    // corner, and the pixels then flow the other way. With Left -5 the saved pixels start at
    // column 5 of save, so drawing save at the same corner puts them back in place. The area in
    // from is marked dirty if from is the back buffer, although it is only read.
    if (!Clip(from, save, rect.Left, rect.Top)) return;
    const Visible v = VisiblePart(*from, *save, -1, -1);
    std::uint8_t* s = At(*save, v.SrcX, v.SrcY);
    const std::uint8_t* f = At(*from, v.DstX, v.DstY);
    for (std::int32_t r = 0; r < v.H; ++r, s += Down(*save), f += Down(*from))
        CopyColours(s, f, v.W, save->BytesPerPixel, from->BytesPerPixel);
}

void TDIBBox::CopyAll(TDIBUnit* dst, TDIBUnit* src) {
    // None is not replaced by the back buffer here; it makes the call do nothing.
    if (!HasPixels(dst) || !HasPixels(src) || dst == src) return;
    if (dst->Width != src->Width || dst->Height != src->Height || dst->GetBitCount() != src->GetBitCount())
        return;
    // The block is copied with the source's row length, padding included, and must fit the pixel
    // storage of both units.
    const std::size_t bytes = static_cast<std::size_t>(src->Stride) * static_cast<std::size_t>(src->Height);
    if (bytes > src->PixelBytes || bytes > dst->PixelBytes) return;
    std::memcpy(dst->Pixels, src->Pixels, bytes);
}
