#pragma once

#include "platform/DeviceContext.h"

#include <cstdint>

namespace platform {

// Reads count pixels of row y (counted from the top) of a picture, starting
// at column x, as blue, green, red: 8-bit pixels through the palette, 5-5-5
// widened as the window system does, the fourth byte of 32-bit pixels
// ignored. The caller keeps the pixels inside the picture.
inline void ReadDibPixels(const DibView& p, int x, int y, int count, std::uint8_t* bgr) {
    const int bpp = p.BitCount / 8;
    const std::uint8_t* s = p.Pixels + static_cast<std::ptrdiff_t>(p.Height - 1 - y) * p.Stride +
                            static_cast<std::ptrdiff_t>(x) * bpp;
    for (int i = 0; i < count; ++i, s += bpp, bgr += 3) {
        switch (p.BitCount) {
        case 8:
            bgr[0] = p.Palette[*s * 4];
            bgr[1] = p.Palette[*s * 4 + 1];
            bgr[2] = p.Palette[*s * 4 + 2];
            break;
        case 16: {
            const unsigned v = static_cast<unsigned>(s[0] | s[1] << 8);
            const unsigned b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
            bgr[0] = static_cast<std::uint8_t>(b << 3 | b >> 2);
            bgr[1] = static_cast<std::uint8_t>(g << 3 | g >> 2);
            bgr[2] = static_cast<std::uint8_t>(r << 3 | r >> 2);
            break;
        }
        default:
            bgr[0] = s[0];
            bgr[1] = s[1];
            bgr[2] = s[2];
            break;
        }
    }
}

// True when the picture can be read by ReadDibPixels.
inline bool IsReadableDib(const DibView& p) {
    if (!p.Pixels || p.Width <= 0 || p.Height <= 0) return false;
    if (p.BitCount == 8) return p.Palette != nullptr;
    return p.BitCount == 16 || p.BitCount == 24 || p.BitCount == 32;
}

} // namespace platform
