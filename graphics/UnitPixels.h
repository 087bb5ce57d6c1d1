#pragma once

#include "graphics/DibUnit.h"

#include <cstddef>
#include <cstdint>

// Small pixel helpers shared by the compositor's kernels.
namespace unitpixels {

inline bool HasPixels(const TDIBUnit* u) { return u && u->Pixels && u->Width > 0 && u->Height > 0; }

// The kernels work on pixels of three colour bytes with an optional alpha
// byte; palette and 5-5-5 pixels would be read as something they are not.
inline bool IsColourUnit(const TDIBUnit* u) {
    return HasPixels(u) && (u->BytesPerPixel == 3 || u->BytesPerPixel == 4);
}

// The address of (x, y) of a unit known to contain it, and the step to the
// row below: rows are stored bottom-up.
inline std::uint8_t* At(const TDIBUnit& u, std::int64_t x, std::int64_t y) {
    return u.Pixels + static_cast<std::ptrdiff_t>(x) * u.BytesPerPixel +
           static_cast<std::ptrdiff_t>(u.Height - 1 - y) * u.Stride;
}

inline std::ptrdiff_t Down(const TDIBUnit& u) { return -static_cast<std::ptrdiff_t>(u.Stride); }

} // namespace unitpixels
