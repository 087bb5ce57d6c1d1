#include "graphics/Stretch.h"

#include "graphics/DibUnit.h"
#include "graphics/UnitPixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

using unitpixels::IsColourUnit;
using unitpixels::At;

namespace {

// The source index under the centre of destination index i, kept inside
// 0..limit - 1.
std::int32_t Sample(std::int64_t i, std::int64_t start, std::int64_t srcSize, std::int64_t dstSize,
                    std::int32_t limit) {
    const std::int64_t s = start + (2 * i + 1) * srcSize / (2 * dstSize);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, 0, limit - 1));
}

} // namespace

bool StretchUnit(TDIBUnit* dst, std::int32_t dstX, std::int32_t dstY, std::int32_t dstW, std::int32_t dstH,
                 const TDIBUnit* src, std::int32_t srcX, std::int32_t srcY, std::int32_t srcW, std::int32_t srcH) {
    if (!IsColourUnit(dst) || !IsColourUnit(src) || dst == src) return false;
    if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return false;
    const std::int64_t left = std::max<std::int64_t>(dstX, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{dstX} + dstW, dst->Width);
    const std::int64_t top = std::max<std::int64_t>(dstY, 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{dstY} + dstH, dst->Height);
    if (left >= right || top >= bottom) return false;

    // The column mapping is the same for every row: worked out once.
    const auto n = static_cast<std::size_t>(right - left);
    std::vector<std::int32_t> columns(n);
    for (std::size_t k = 0; k < n; ++k)
        columns[k] = Sample(left + static_cast<std::int64_t>(k) - dstX, srcX, srcW, dstW, src->Width);

    const std::int32_t db = dst->BytesPerPixel, sb = src->BytesPerPixel;
    // The leading columns whose source pixel is not a row's last 3-byte one
    // (the mapping never goes back).
    std::size_t wide = 0;
    while (wide < n && (sb == 4 || columns[wide] + 1 < src->Width)) ++wide;
    std::int32_t lastRow = -1;
    const std::uint8_t* lastLine = nullptr;
    for (std::int64_t y = top; y < bottom; ++y) {
        const std::int32_t sy = Sample(y - dstY, srcY, srcH, dstH, src->Height);
        std::uint8_t* d = At(*dst, static_cast<std::int32_t>(left), static_cast<std::int32_t>(y));
        // An enlarged picture repeats rows: the row drawn just before is copied.
        if (sy == lastRow && db == 3) {
            std::memcpy(d, lastLine, n * 3);
            continue;
        }
        const std::uint8_t* s = At(*src, 0, sy);
        std::size_t k = 0;
        if (db == 3) {
            // Four bytes a pixel, the fourth landing on the next pixel, which
            // is written after it; only source pixels with a byte after them
            // in the row are read so.
            for (; k + 1 < wide; ++k, d += 3) {
                std::uint32_t v;
                std::memcpy(&v, s + static_cast<std::ptrdiff_t>(columns[k]) * sb, 4);
                std::memcpy(d, &v, 4);
            }
        }
        for (; k < n; ++k, d += db) std::memcpy(d, s + static_cast<std::ptrdiff_t>(columns[k]) * sb, 3);
        lastRow = sy;
        lastLine = At(*dst, static_cast<std::int32_t>(left), static_cast<std::int32_t>(y));
    }
    return true;
}

bool ShrinkAverage(TDIBUnit* dst, const TDIBUnit* src) {
    if (!IsColourUnit(dst) || !IsColourUnit(src) || dst == src) return false;
    if (src->Width % dst->Width != 0) return false;
    const std::int32_t k = src->Width / dst->Width;
    if (k < 1 || src->Height != std::int64_t{dst->Height} * k) return false;
    const std::int32_t db = dst->BytesPerPixel, sb = src->BytesPerPixel;
    const std::uint32_t area = static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(k);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(dst->Width) * 3);
    for (std::int32_t y = 0; y < dst->Height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (std::int32_t j = 0; j < k; ++j) {
            const std::uint8_t* s = At(*src, 0, y * k + j);
            for (std::int32_t x = 0; x < dst->Width; ++x)
                for (std::int32_t i = 0; i < k; ++i, s += sb) {
                    sums[3 * x] += s[0];
                    sums[3 * x + 1] += s[1];
                    sums[3 * x + 2] += s[2];
                }
        }
        std::uint8_t* d = At(*dst, 0, y);
        for (std::int32_t x = 0; x < dst->Width; ++x, d += db)
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((sums[3 * x + c] + area / 2) / area);
    }
    return true;
}
