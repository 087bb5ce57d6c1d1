/*
 * Draws transitions between pictures row by row into a destination unit. The cross-fade and the
 * rule wipes combine a new and an old picture: they check the units, clip, make sure that whatever
 * is read at destination coordinates covers the clipped area, mark that area and then hand the
 * rows to kernels. Mosaic and ShiftRow read one picture and need both units to have the same
 * shape. Throughout, rows of three-byte pixels take a shorter path than rows with four-byte pixels
 * in them.
 */
#include "graphics/DibBox.h"

#include "graphics/RowKernels.h"
#include "graphics/UnitPixels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

using unitpixels::IsColourUnit;
using unitpixels::At;
using unitpixels::Down;

namespace {

// A unit read at the same coordinates as the destination must reach over the
// whole area written; a smaller one would be read beyond its rows.
bool Covers(const TDIBUnit& u, const TRect& area) { return u.Width >= area.Right && u.Height >= area.Bottom; }

// Equal shapes let Mosaic and ShiftRow use the destination's size and pixel width for the source
// as well.
bool SameShape(const TDIBUnit& a, const TDIBUnit& b) {
    return a.Width == b.Width && a.Height == b.Height && a.GetBitCount() == b.GetBitCount();
}

} // namespace

void TDIBBox::CrossFade(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* old, std::int32_t x, std::int32_t y,
                        std::int32_t opacity, std::int32_t mode) {
    dst = Resolve(dst);
    if (!IsColourUnit(dst) || !IsColourUnit(src) || !IsColourUnit(old) || dst == src) return;
    if (!ClipArea(dst, src, x, y, 0, 0, src->Width, src->Height)) return;
    // ClipArea leaves its result in the units: the area to write in dst, and the matching place to
    // read in src, which is used further down.
    const TRect area = dst->ClipDest;
    if (!Covers(*old, area)) return;
    // Marking waits until no check can refuse the call, so a refused fade marks nothing.
    MarkClipped(dst);

    // The clamped value and 255 minus it both index BlendTable, so it has to stay within 0 to 255.
    const std::int32_t o = std::clamp(opacity, 0, 255);
    const bool checker = mode == 1 || mode == 2;
    const bool mmx = UseMMX();
    const std::int32_t n = area.Right - area.Left;
    const std::int32_t sb = src->BytesPerPixel, db = dst->BytesPerPixel, ob = old->BytesPerPixel;
    const bool packed = sb == 3 && db == 3 && ob == 3;
    // The two weights add up to 255: an opacity of 64 picks rows 64 and 191.
    const std::uint8_t* ta = BlendTable[o];
    const std::uint8_t* tb = BlendTable[255 - o];

    const std::uint8_t* s = At(*src, src->ClipSource.Left, src->ClipSource.Top);
    std::uint8_t* d = At(*dst, area.Left, area.Top);
    const std::uint8_t* od = At(*old, area.Left, area.Top);
    std::vector<std::uint8_t> scratch;
    // The pointers step in the loop header, so the continue statements below cannot leave one
    // behind; each uses its own unit's Down, as widths and pixel sizes may differ.
    for (std::int32_t r = 0; r < area.Bottom - area.Top; ++r, s += Down(*src), d += Down(*dst), od += Down(*old)) {
        // The next row of the three units is asked for early; the last row has no next one.
        if (r + 1 < area.Bottom - area.Top) {
            PrefetchRowStart(s + Down(*src), n * sb);
            PrefetchRowStart(od + Down(*old), n * ob);
            PrefetchRowStart(d + Down(*dst), n * db);
        }
        if (checker) {
            // The pattern follows the source's own rows, so that a picture
            // moved by one row keeps its squares.
            const std::int32_t first = (src->ClipSource.Top + r) & 1;
            // Rounding down keeps the last blended pixel inside the row for either start: a width
            // of 7 blends pixels 1, 3 and 5, or 0, 2 and 4. A width of 1 blends none.
            const std::int32_t count = n / 2;
            if (count == 0) continue;
            if (packed) {
                // Sized at the first row that needs it and reused for the rest, so other fades
                // allocate nothing.
                if (scratch.empty()) scratch.resize(static_cast<std::size_t>(n) * 3);
                BlendCheckerRow24(d, s, od, first, count, o, mmx, BlendTable, scratch.data());
                continue;
            }
            // Doubled steps make the ordinary row kernels visit every second pixel, beginning with
            // first.
            if (mmx) BlendRowMMX(s + first * sb, d + first * db, od + first * ob, 2 * sb, 2 * db, 2 * ob, o, count);
            else BlendRowTable(ta, tb, s + first * sb, d + first * db, od + first * ob, 2 * sb, 2 * db, 2 * ob, count);
        } else if (packed) {
            // With three bytes per pixel in all units and one weight for all channels, the row is
            // blended as a plain run of 3 * n bytes.
            if (mmx) BlendBytesMMX(d, s, od, 3 * n, o);
            else BlendBytes(d, s, od, 3 * n, o, BlendTable);
        } else if (mmx) {
            BlendRowMMX(s, d, od, sb, db, ob, o, n);
        } else {
            BlendRowTable(ta, tb, s, d, od, sb, db, ob, n);
        }
    }
}

void TDIBBox::WipeRule(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* old, TDIBUnit* rule, std::int32_t threshold) {
    WipeHard(dst, src, old, rule, threshold, false);
}

void TDIBBox::WipeRuleReverse(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* old, TDIBUnit* rule,
                              std::int32_t threshold) {
    WipeHard(dst, src, old, rule, threshold, true);
}

namespace {

// A rule picture has one byte per pixel and must cover the area.
bool IsRuleFor(const TDIBUnit* rule, const TRect& area) {
    return rule && rule->Pixels && rule->BytesPerPixel == 1 && Covers(*rule, area);
}

} // namespace

// Expects dst already resolved, because the caller goes on drawing into that same unit. When it
// returns false nothing has been marked and the caller must not draw, even though area may have
// been filled in.
bool TDIBBox::BeginWipe(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* old, TDIBUnit* rule, TRect& area) {
    if (!IsColourUnit(dst) || !IsColourUnit(src) || !IsColourUnit(old) || dst == src) return false;
    if (!ClipArea(dst, src, 0, 0, 0, 0, src->Width, src->Height)) return false;
    area = dst->ClipDest;
    // The old picture and the rule are read wherever the new one lands.
    if (!Covers(*old, area) || !IsRuleFor(rule, area)) return false;
    MarkClipped(dst);
    return true;
}

void TDIBBox::WipeHard(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* old, TDIBUnit* rule, std::int32_t threshold,
                       bool reverse) {
    dst = Resolve(dst);
    TRect area;
    if (!BeginWipe(dst, src, old, rule, area)) return;

    // As an unsigned number a negative threshold lies above any rule byte: -1 becomes 4294967295.
    const auto t = static_cast<std::uint32_t>(threshold);
    // BeginWipe places the source's corner at 0, 0, so Right and Bottom serve as width and height,
    // and the four pointers start in the top left corner.
    const std::int32_t n = area.Right, h = area.Bottom;
    const bool packed = src->BytesPerPixel == 3 && dst->BytesPerPixel == 3 && old->BytesPerPixel == 3;
    const std::uint8_t* s = At(*src, 0, 0);
    std::uint8_t* d = At(*dst, 0, 0);
    const std::uint8_t* od = At(*old, 0, 0);
    const std::uint8_t* ru = At(*rule, 0, 0);
    for (std::int32_t r = 0; r < h; ++r, s += Down(*src), d += Down(*dst), od += Down(*old), ru += Down(*rule)) {
        if (r + 1 < h) {
            PrefetchRowStart(s + Down(*src), n * src->BytesPerPixel);
            PrefetchRowStart(od + Down(*old), n * old->BytesPerPixel);
            PrefetchRowStart(d + Down(*dst), n * dst->BytesPerPixel);
            // The rule has one byte per pixel, so n is its byte count too.
            PrefetchRowStart(ru + Down(*rule), n);
        }
        if (packed) WipeRuleRow24(d, s, od, ru, n, t, reverse);
        else WipeRuleRow(d, s, od, ru, n, dst->BytesPerPixel, src->BytesPerPixel, old->BytesPerPixel, t, reverse);
    }
}

// The offset reaches the row kernels signed and unclamped, unlike the threshold of WipeHard, which
// is made unsigned first.
void TDIBBox::WipeRuleSoft(TDIBUnit* dst, TDIBUnit* src, TDIBUnit* old, TDIBUnit* rule, std::int32_t offset) {
    dst = Resolve(dst);
    TRect area;
    if (!BeginWipe(dst, src, old, rule, area)) return;

    const std::int32_t n = area.Right, h = area.Bottom;
    const bool packed = src->BytesPerPixel == 3 && dst->BytesPerPixel == 3 && old->BytesPerPixel == 3;
    const std::uint8_t* s = At(*src, 0, 0);
    std::uint8_t* d = At(*dst, 0, 0);
    const std::uint8_t* od = At(*old, 0, 0);
    const std::uint8_t* ru = At(*rule, 0, 0);
    for (std::int32_t r = 0; r < h; ++r, s += Down(*src), d += Down(*dst), od += Down(*old), ru += Down(*rule)) {
        if (r + 1 < h) {
            PrefetchRowStart(s + Down(*src), n * src->BytesPerPixel);
            PrefetchRowStart(od + Down(*old), n * old->BytesPerPixel);
            PrefetchRowStart(d + Down(*dst), n * dst->BytesPerPixel);
            PrefetchRowStart(ru + Down(*rule), n);
        }
        if (packed) WipeRuleSoftRow24(d, s, od, ru, n, offset, BlendTable);
        else WipeRuleSoftRow(d, s, od, ru, n, dst->BytesPerPixel, src->BytesPerPixel, old->BytesPerPixel, offset,
                             BlendTable);
    }
}

// Each band of size rows takes its colours from the band's first source row, and a block takes the
// colour of its leftmost pixel. A size below 2 returns without copying anything, so dst keeps its
// old picture.
void TDIBBox::Mosaic(TDIBUnit* dst, TDIBUnit* src, std::int32_t size) {
    dst = Resolve(dst);
    src = Resolve(src);
    if (!IsColourUnit(dst) || !IsColourUnit(src) || dst == src || !SameShape(*dst, *src) || size < 2) return;
    const std::int32_t W = dst->Width, H = dst->Height, bpp = dst->BytesPerPixel;
    // The first block is narrower than the others from size 3 on: a size of 8 gives columns 0 to
    // 4, then 5 to 12, then 13 to 20.
    const std::int64_t firstBlock = size / 2 + 1;
    for (std::int64_t top = 0; top < H; top += size) {
        const auto band = static_cast<std::int32_t>(top);
        const std::uint8_t* s = At(*src, 0, band);
        std::uint8_t* first = At(*dst, 0, band);
        // The source row two bands on is asked for now: with small blocks the
        // rows read are far apart, and the processor does not see them coming.
        if (top + 2 * size < H) {
            const std::uint8_t* next = At(*src, 0, static_cast<std::int32_t>(top + 2 * size));
            for (std::int64_t i = 0; i < static_cast<std::int64_t>(W) * bpp; i += 64) __builtin_prefetch(next + i);
        }
        // The band's first row, block by block from the source's first row...
        if (bpp == 3) {
            MosaicRow24(first, s, W, size);
        } else {
            for (std::int64_t bx = 0, bw = firstBlock; bx < W; bx += bw, bw = size) {
                const std::uint8_t* colour = s + bx * 4;
                const std::int64_t end = std::min<std::int64_t>(bx + bw, W);
                // Three of the four bytes are copied, here and down the band, so the destination
                // keeps its own fourth byte.
                for (std::int64_t x = bx; x < end; ++x) std::memcpy(first + 4 * x, colour, 3);
            }
        }
        // ...then repeated down the band.
        const std::int64_t bottom = std::min<std::int64_t>(top + size, H);
        // The last band may be short: 20 rows at size 8 make bands of 8, 8 and 4 rows.
        std::uint8_t* row = first;
        for (std::int64_t y = top + 1; y < bottom; ++y) {
            row += Down(*dst);
            if (bpp == 3) {
                CopyRowBytes(row, first, W * 3);
            } else {
                for (std::int32_t i = 0; i < W; ++i) std::memcpy(row + 4 * i, first + 4 * i, 3);
            }
        }
    }
}

void TDIBBox::ShiftRow(TDIBUnit* dst, TDIBUnit* src, std::int32_t row, std::int32_t offset) {
    dst = Resolve(dst);
    src = Resolve(src);
    if (!IsColourUnit(dst) || !IsColourUnit(src) || dst == src || !SameShape(*dst, *src)) return;
    if (row < 0 || row >= dst->Height) return;
    const std::int32_t W = dst->Width;
    // The remainder keeps the sign of offset: at a width of 640, -650 gives -10, which becomes a
    // start of 630 below.
    const std::int32_t off = offset % W;
    const std::int32_t bpp = dst->BytesPerPixel;
    const std::uint8_t* s = At(*src, 0, row);
    std::uint8_t* d = At(*dst, 0, row);
    // Pixel x takes source pixel x + offset, wrapped: a positive offset moves
    // the picture to the left.
    const std::int32_t start = off < 0 ? off + W : off;
    if (bpp == 3) {
        // The row is copied in two pieces, split where the source wraps: with W 640 and start 630,
        // source pixels 630 to 639 come first, then 0 to 629. A start of 0 leaves the second piece
        // empty.
        CopyRowBytes(d, s + 3 * start, (W - start) * 3);
        CopyRowBytes(d + 3 * (W - start), s, start * 3);
        return;
    }
    for (std::int32_t x = 0; x < W; ++x) {
        std::int32_t from = x + start;
        // Both x and start are below W, so one subtraction is enough to wrap.
        if (from >= W) from -= W;
        std::memcpy(d + 4 * x, s + 4 * from, 3);
    }
}
