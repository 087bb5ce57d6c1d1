/*
 * Checks two ways of resizing a picture: StretchUnit, which picks one source pixel for each
 * destination pixel, and ShrinkAverage, which takes the mean of 5 x 5 source boxes. The expected
 * pixels are worked out again here and compared with the result, over the whole picture or at
 * chosen places. The return values matter as much as the pixels: a refused StretchUnit call must
 * leave the destination as it was.
 */
#include "graphics/Stretch.h"

#include "graphics/DibBox.h"
#include "tests/fixtures/Units.h"
#include "tests/graphics/UnitCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using fixtures::GetPixel;
using fixtures::MakeUnit;
using fixtures::PatternPixel;
using fixtures::Pixel;
using fixtures::SetPixel;
using testsupport::SamePixels;
using testsupport::Patterned;
using testsupport::Expect;

TEST(Stretch, TheSameSizeCopiesPixelForPixel) {
    auto src = Patterned(7, 5, 24, 1), dst = Patterned(7, 5, 24, 2);
    ASSERT_TRUE(StretchUnit(dst.get(), 0, 0, 7, 5, src.get(), 0, 0, 7, 5));
    EXPECT_TRUE(SamePixels(*dst, *src));
}

TEST(Stretch, DoublingRepeatsEachPixelTwice) {
    auto src = Patterned(2, 2, 24, 3), dst = Patterned(4, 4, 24, 4);
    ASSERT_TRUE(StretchUnit(dst.get(), 0, 0, 4, 4, src.get(), 0, 0, 2, 2));
    // x / 2 sends columns 0 1 2 3 to 0 0 1 1. The centre rule agrees: column 3 gives (2 * 3 + 1) *
    // 2 / 8 = 1.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(*dst, x, y), GetPixel(*src, x / 2, y / 2)) << x << "," << y;
}

// Each destination pixel shows the source pixel under its centre.
TEST(Stretch, MapsCentresOfTheDestinationIntoTheSource) {
    struct Case {
        int DstX, DstY, DstW, DstH, SrcX, SrcY, SrcW, SrcH;
    } cases[] = {
        {0, 0, 16, 12, 4, 3, 8, 6},   // a zoom step: the middle of the picture onto the whole screen
        {0, 0, 16, 12, 0, 0, 16, 12}, // the last zoom step
        {0, 0, 16, 12, 3, 2, 10, 8},  // the shake: the picture less a border, moved
        {0, 0, 16, 12, 1, 0, 5, 7},
        {0, 0, 5, 3, 0, 0, 16, 12},   // shrinking
        {-3, -2, 10, 8, 2, 2, 6, 6},  // placed over the destination's corner
        {12, 9, 10, 8, 2, 2, 6, 6},
        {0, 0, 16, 12, -2, -3, 20, 15}, // reaching past the source: its edges repeat
    };
    for (int dstBits : {24, 32})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << dstBits << ": " << c.DstX << "," << c.DstY << " " << c.DstW << "x"
                                            << c.DstH << " from " << c.SrcX << "," << c.SrcY << " " << c.SrcW << "x"
                                            << c.SrcH);
            auto src = Patterned(16, 12, 24, 5), dst = Patterned(16, 12, dstBits, 6);
            // Pixels outside the destination rectangle are expected to keep their value, so a
            // rectangle that starts at -3 or ends past column 15 is clipped, not moved.
            auto expected = Expect(*dst, [&](int x, int y, Pixel keep) {
                const int i = x - c.DstX, j = y - c.DstY;
                if (i < 0 || j < 0 || i >= c.DstW || j >= c.DstH) return keep;
                // The centre of pixel i is i + 1/2, doubled above and below the line to stay in
                // whole numbers. In the first case i = 2 gives 4 + 5 * 8 / 32 = 5. Where the
                // source starts at -2, i = 0 gives -2 + 20 / 32 = -2, which the clamp turns into
                // column 0.
                const int sx = std::clamp(c.SrcX + (2 * i + 1) * c.SrcW / (2 * c.DstW), 0, 15);
                const int sy = std::clamp(c.SrcY + (2 * j + 1) * c.SrcH / (2 * c.DstH), 0, 11);
                const Pixel p = GetPixel(*src, sx, sy);
                // The 24-bit source has no alpha to give, so a 32-bit destination keeps its own.
                return Pixel{p.B, p.G, p.R, keep.A};
            });
            EXPECT_TRUE(StretchUnit(dst.get(), c.DstX, c.DstY, c.DstW, c.DstH, src.get(), c.SrcX, c.SrcY, c.SrcW,
                                    c.SrcH));
            EXPECT_TRUE(SamePixels(*dst, *expected));
        }
}

TEST(Stretch, EmptyOrMisplacedAreasDrawNothing) {
    auto src = Patterned(4, 4, 24, 7), dst = Patterned(4, 4, 24, 8);
    auto before = Expect(*dst, [](int, int, Pixel p) { return p; });
    // Refused in turn: no width, a negative source height, a destination that starts right of the
    // last column, a picture stretched onto itself, and an 8-bit source.
    EXPECT_FALSE(StretchUnit(dst.get(), 0, 0, 0, 4, src.get(), 0, 0, 4, 4));
    EXPECT_FALSE(StretchUnit(dst.get(), 0, 0, 4, 4, src.get(), 0, 0, 4, -4));
    EXPECT_FALSE(StretchUnit(dst.get(), 4, 0, 4, 4, src.get(), 0, 0, 4, 4));
    EXPECT_FALSE(StretchUnit(dst.get(), 0, 0, 4, 4, dst.get(), 0, 0, 4, 4));
    EXPECT_FALSE(StretchUnit(dst.get(), 0, 0, 4, 4, Patterned(4, 4, 8, 9).get(), 0, 0, 4, 4));
    EXPECT_TRUE(SamePixels(*dst, *before));
}

TEST(Stretch, ShrinkAverageRoundsTheMeanOfEachBox) {
    auto src = MakeUnit(10, 5, 24), dst = Patterned(2, 1, 24, 10);
    // Box 0 holds 0..24 in blue (mean 12); box 1 sums to 25 x 7 + 12 in
    // green (rounds down to 7) and 25 x 7 + 13 in red (rounds up to 8).
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const int k = y * 5 + x;
            SetPixel(*src, x, y, Pixel{static_cast<std::uint8_t>(k), 0, 0, 0});
            SetPixel(*src, 5 + x, y,
                     Pixel{255, static_cast<std::uint8_t>(7 + (k < 12 ? 1 : 0)), static_cast<std::uint8_t>(7 + (k < 13 ? 1 : 0)), 0});
        }
    ASSERT_TRUE(ShrinkAverage(dst.get(), src.get()));
    EXPECT_EQ(GetPixel(*dst, 0, 0), (Pixel{12, 0, 0, 0}));
    EXPECT_EQ(GetPixel(*dst, 1, 0), (Pixel{255, 7, 8, 0}));
}

TEST(Stretch, TheSaveThumbnailAveragesTheScreen) {
    auto screen = Patterned(800, 600, 24, 11), thumb = MakeUnit(160, 120, 24);
    ASSERT_TRUE(ShrinkAverage(thumb.get(), screen.get()));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{159, 0}, std::pair{0, 119}, std::pair{77, 53}}) {
        int sum[3] = {};
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) {
                const Pixel p = GetPixel(*screen, 5 * x + i, 5 * y + j);
                sum[0] += p.B;
                sum[1] += p.G;
                sum[2] += p.R;
            }
        // Adding 12 before dividing by 25 rounds to the nearest value: a sum of 187 gives 199 / 25
        // = 7, and 188 gives 200 / 25 = 8.
        EXPECT_EQ(GetPixel(*thumb, x, y), (Pixel{std::uint8_t((sum[0] + 12) / 25), std::uint8_t((sum[1] + 12) / 25),
                                                 std::uint8_t((sum[2] + 12) / 25), 0}))
            << x << "," << y;
    }
    // The screen has to be five times the thumbnail both ways: 161 * 5 = 805 is not 800, and 119 *
    // 5 = 595 is not 600.
    auto odd = MakeUnit(161, 120, 24);
    EXPECT_FALSE(ShrinkAverage(odd.get(), screen.get()));
    EXPECT_FALSE(ShrinkAverage(MakeUnit(160, 119, 24).get(), screen.get()));
}

} // namespace
