#include "graphics/DibBox.h"

#include <algorithm>

namespace {

// A rectangle with rounded corners, as the window system fills it: the
// pixels of columns left..right - 1 and rows top..bottom - 1 whose centres
// lie inside, each corner cut by a quarter of an ellipse of the given
// diameters. Coordinates are doubled so that pixel centres are integers and
// the test is exact.
struct RoundedArea {
    std::int64_t Left, Top, Right, Bottom, EllipseW, EllipseH;

    bool Empty() const { return Right <= Left || Bottom <= Top; }

    bool Contains(std::int64_t px, std::int64_t py) const {
        if (Empty() || px < Left || px >= Right || py < Top || py >= Bottom) return false;
        const std::int64_t ew = std::min(EllipseW, Right - Left), eh = std::min(EllipseH, Bottom - Top);
        if (ew <= 0 || eh <= 0) return true;
        const std::int64_t X = 2 * px + 1, Y = 2 * py + 1;
        // The nearest point of the inner rectangle that the corner ellipses'
        // centres span; outside a corner the distance to it is 0.
        const std::int64_t cx = std::clamp(X, 2 * Left + ew, 2 * Right - ew);
        const std::int64_t cy = std::clamp(Y, 2 * Top + eh, 2 * Bottom - eh);
        const std::int64_t dx = X - cx, dy = Y - cy;
        return dx * dx * eh * eh + dy * dy * ew * ew <= ew * ew * eh * eh;
    }
};

void PutColour(TDIBUnit& unit, std::int64_t x, std::int64_t y, std::uint32_t colourRef) {
    std::uint8_t* d = unit.Pixels + static_cast<std::ptrdiff_t>(x) * unit.BytesPerPixel +
                      static_cast<std::ptrdiff_t>(unit.Height - 1 - y) * unit.Stride;
    d[0] = static_cast<std::uint8_t>(colourRef >> 16);
    d[1] = static_cast<std::uint8_t>(colourRef >> 8);
    d[2] = static_cast<std::uint8_t>(colourRef);
}

} // namespace

void TDIBBox::SetPen(std::int32_t style, std::int32_t width, std::uint32_t colour) {
    ShapePen = std::make_unique<TPen>(TPen{style, width, colour});
}

void TDIBBox::SetHollowBrush() {
    ShapeBrush = std::make_unique<TBrush>(TBrush{TBrush::HollowStyle, 0, 0});
}

void TDIBBox::RoundRect(TRect rect, std::int32_t ellipseWidth, std::int32_t ellipseHeight) {
    if (!BackBuffer || !ShapePen || !ShapeBrush) return;
    TDIBUnit& unit = *BackBuffer;
    const bool pen = ShapePen->Style != TPen::NullStyle;
    const bool fill = ShapeBrush->Style == TBrush::SolidStyle;
    if (unit.Pixels && (unit.BytesPerPixel == 3 || unit.BytesPerPixel == 4) && (pen || fill)) {
        // The pen's width lies inside the shape: the outline is what the
        // outer shape holds and the shape inset by the width does not.
        const std::int64_t w = std::max(ShapePen->Width, 1);
        const RoundedArea outer{rect.Left, rect.Top, rect.Right, rect.Bottom, ellipseWidth, ellipseHeight};
        const RoundedArea inner{outer.Left + w,
                                outer.Top + w,
                                outer.Right - w,
                                outer.Bottom - w,
                                std::max<std::int64_t>(std::min<std::int64_t>(ellipseWidth, outer.Right - outer.Left) - 2 * w, 0),
                                std::max<std::int64_t>(std::min<std::int64_t>(ellipseHeight, outer.Bottom - outer.Top) - 2 * w, 0)};
        const std::int64_t x0 = std::max<std::int64_t>(outer.Left, 0), x1 = std::min<std::int64_t>(outer.Right, unit.Width);
        const std::int64_t y0 = std::max<std::int64_t>(outer.Top, 0), y1 = std::min<std::int64_t>(outer.Bottom, unit.Height);
        for (std::int64_t y = y0; y < y1; ++y)
            for (std::int64_t x = x0; x < x1; ++x) {
                if (!outer.Contains(x, y)) continue;
                if (!inner.Contains(x, y)) {
                    if (pen) PutColour(unit, x, y, ShapePen->Colour);
                } else if (fill) {
                    PutColour(unit, x, y, ShapeBrush->Colour);
                }
            }
    }
    unit.AddDirty(rect.Left - 2, rect.Top - 2, rect.Right - rect.Left + 4, rect.Bottom - rect.Top + 4);
}
