#pragma once

#include <cstdint>

class TDIBUnit;

// The stretches the zoom transitions, the shake and the save thumbnail draw
// with. Units have 3 or 4 bytes per pixel; only the three colour bytes are
// written, and dirty rectangles are left to the caller.

// Nearest neighbour: the area (srcX, srcY, srcW, srcH) of src, counted from
// the top-left, fills the area (dstX, dstY, dstW, dstH) of dst. Destination
// pixel i of a row shows source column srcX + floor((2i + 1) x srcW / (2 x
// dstW)) (the source pixel under its centre), rows likewise; an equal size
// copies pixel for pixel. Destination pixels outside dst are skipped without
// moving the mapping; source positions outside src take its nearest edge
// pixel. False when nothing was drawn (a size not above 0, a unit without
// colour pixels, src and dst the same unit).
bool StretchUnit(TDIBUnit* dst, std::int32_t dstX, std::int32_t dstY, std::int32_t dstW, std::int32_t dstH,
                 const TDIBUnit* src, std::int32_t srcX, std::int32_t srcY, std::int32_t srcW,
                 std::int32_t srcH);

// The whole of src shrunk onto the whole of dst by averaging k x k boxes,
// where src is exactly k times dst's size in both directions (800 x 600 onto
// the 160 x 120 save thumbnail: k = 5). Each colour byte is the mean of its
// box, rounded to nearest. False, and dst untouched, for any other sizes.
bool ShrinkAverage(TDIBUnit* dst, const TDIBUnit* src);
