/*
 * Copies pictures of 8, 16, 24 or 32 bits a pixel, unscaled, into a target of three bytes a pixel.
 * DrawDibRect turns away what it cannot draw, has CutDibCopy reduce the rectangle to what lies
 * inside both picture and target, and converts that part row by row. Its loops therefore need no
 * bounds checks.
 */
#include "platform/DeviceContext.h"

#include <algorithm>
#include <cstring>

namespace platform {

bool CutDibCopy(int x, int y, int width, int height, int sourceX, int sourceY, int pictureWidth,
                int pictureHeight, int targetWidth, int targetHeight, DibCopy& copy) {
    // In 64 bits, sums such as x + width cannot overflow near the limits of int.
    std::int64_t X = x, Y = y, W = width, H = height, SX = sourceX, SY = sourceY;
    // A negative source start moves the target start along by as much: SX -3, X 10, W 8 become SX
    // 0, X 13, W 5.
    if (SX < 0) { X -= SX; W += SX; SX = 0; }
    if (SY < 0) { Y -= SY; H += SY; SY = 0; }
    W = std::min<std::int64_t>(W, pictureWidth - SX);
    H = std::min<std::int64_t>(H, pictureHeight - SY);
    const std::int64_t left = std::max<std::int64_t>(X, 0), right = std::min<std::int64_t>(X + W, targetWidth);
    const std::int64_t top = std::max<std::int64_t>(Y, 0), bottom = std::min<std::int64_t>(Y + H, targetHeight);
    // W or H may be negative by now; that ends here too, with copy left untouched.
    if (left >= right || top >= bottom) return false;
    copy.X = static_cast<int>(left);
    copy.Y = static_cast<int>(top);
    copy.Width = static_cast<int>(right - left);
    copy.Height = static_cast<int>(bottom - top);
    // What the target's edge cuts off is skipped in the source as well: X -5 and SX 0 give left 0
    // and SourceX 5.
    copy.SourceX = static_cast<int>(SX + left - X);
    copy.SourceY = static_cast<int>(SY + top - Y);
    return true;
}

void MemoryDC::DrawDib(int x, int y, const DibView& p) { DrawDibRect(x, y, p.Width, p.Height, p, 0, 0); }

void MemoryDC::DrawDibRect(int x, int y, int width, int height, const DibView& p, int sourceX,
                           int sourceY) {
    if (!Pixels || !p.Pixels || p.Width <= 0 || p.Height <= 0 || width <= 0 || height <= 0) return;
    if (p.BitCount != 8 && p.BitCount != 16 && p.BitCount != 24 && p.BitCount != 32) return;
    if (p.BitCount == 8 && !p.Palette) return;
    DibCopy c;
    if (!CutDibCopy(x, y, width, height, sourceX, sourceY, p.Width, p.Height, Width, Height, c)) return;
    const int bpp = p.BitCount / 8;
    for (int row = 0; row < c.Height; ++row) {
        const int sy = c.SourceY + row, ty = c.Y + row;
        // Rows are counted from the top but stored bottom-up, so row 0 of a picture 480 high is
        // stored row 479.
        const std::uint8_t* s = p.Pixels + static_cast<std::ptrdiff_t>(p.Height - 1 - sy) * p.Stride +
                                static_cast<std::ptrdiff_t>(c.SourceX) * bpp;
        std::uint8_t* d = Pixels + static_cast<std::ptrdiff_t>(Height - 1 - ty) * Stride +
                          static_cast<std::ptrdiff_t>(c.X) * 3;
        const int n = c.Width;
        switch (p.BitCount) {
        case 24: std::memcpy(d, s, static_cast<std::size_t>(n) * 3); break;
        case 32:
            // The fourth byte is dropped; nothing is blended.
            for (int i = 0; i < n; ++i, d += 3, s += 4) std::memcpy(d, s, 3);
            break;
        case 16:
            for (int i = 0; i < n; ++i, d += 3, s += 2) {
                const unsigned v = static_cast<unsigned>(s[0] | s[1] << 8);
                // 5 bits widen to 8 as the window system does: the top bits repeat.
                const unsigned b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
                // Repeating the top bits makes the full range reachable: 31 gives 248 | 7 = 255,
                // where the shift alone would stop at 248.
                d[0] = static_cast<std::uint8_t>(b << 3 | b >> 2);
                d[1] = static_cast<std::uint8_t>(g << 3 | g >> 2);
                d[2] = static_cast<std::uint8_t>(r << 3 | r >> 2);
            }
            break;
        case 8:
            for (int i = 0; i < n; ++i, d += 3, ++s) std::memcpy(d, p.Palette + *s * 4, 3);
            break;
        }
    }
}

} // namespace platform
