#include "platform/DeviceContext.h"

#include <algorithm>
#include <cstring>

namespace platform {

void MemoryDC::DrawDib(int x, int y, const DibView& p) { DrawDibRect(x, y, p.Width, p.Height, p, 0, 0); }

void MemoryDC::DrawDibRect(int x, int y, int width, int height, const DibView& p, int sourceX,
                           int sourceY) {
    if (!Pixels || !p.Pixels || p.Width <= 0 || p.Height <= 0 || width <= 0 || height <= 0) return;
    if (p.BitCount != 8 && p.BitCount != 16 && p.BitCount != 24 && p.BitCount != 32) return;
    if (p.BitCount == 8 && !p.Palette) return;
    // The area is cut to the picture first, then to the target, so that
    // neither side is read or written outside its rows.
    if (sourceX < 0) { x -= sourceX; width += sourceX; sourceX = 0; }
    if (sourceY < 0) { y -= sourceY; height += sourceY; sourceY = 0; }
    width = std::min(width, p.Width - sourceX);
    height = std::min(height, p.Height - sourceY);
    const int left = std::max(x, 0), right = std::min(x + width, Width);
    const int top = std::max(y, 0), bottom = std::min(y + height, Height);
    if (left >= right || top >= bottom) return;
    const int bpp = p.BitCount / 8;
    for (int ty = top; ty < bottom; ++ty) {
        const int sy = ty - y + sourceY;
        const std::uint8_t* s = p.Pixels + static_cast<std::ptrdiff_t>(p.Height - 1 - sy) * p.Stride +
                                static_cast<std::ptrdiff_t>(left - x + sourceX) * bpp;
        std::uint8_t* d = Pixels + static_cast<std::ptrdiff_t>(Height - 1 - ty) * Stride + left * 3;
        const int n = right - left;
        switch (p.BitCount) {
        case 24: std::memcpy(d, s, static_cast<std::size_t>(n) * 3); break;
        case 32:
            for (int i = 0; i < n; ++i, d += 3, s += 4) std::memcpy(d, s, 3);
            break;
        case 16:
            for (int i = 0; i < n; ++i, d += 3, s += 2) {
                const unsigned v = static_cast<unsigned>(s[0] | s[1] << 8);
                // 5 bits widen to 8 as the window system does: the top bits repeat.
                const unsigned b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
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
