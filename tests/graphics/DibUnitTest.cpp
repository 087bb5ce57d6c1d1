/*
 * Tests the pixel buffer class TDIBUnit: creating its surface, finding rows, tracking a dirty
 * rectangle, cloning, resampling and drawing. A unit starts out empty; Create gives it zeroed
 * pixels, with a device context if SetUseDibSection asked for one beforehand. Several tests number
 * the pixels first, so that a pixel in a copy tells which source position it came from. The last
 * test feeds sizes and positions near the 32-bit limit.
 */
#include "graphics/DibUnit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Fills a 24-bit unit so that every pixel names its own position.
void Number(TDIBUnit& u) {
    for (int y = 0; y < u.Height; ++y)
        for (int x = 0; x < u.Width; ++x) {
            std::uint8_t* p = u.GetRow(y) + x * u.BytesPerPixel;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x + 16 * y);
        }
}

TEST(DibUnit, NewUnitIsEmpty) {
    TDIBUnit u;
    EXPECT_EQ(u.Width, 0);
    EXPECT_EQ(u.Height, 0);
    EXPECT_EQ(u.Pixels, nullptr);
    EXPECT_EQ(u.DC, nullptr);
    EXPECT_FALSE(u.HasAlpha);
    EXPECT_FALSE(u.UseDibSection);
    EXPECT_EQ(u.Name, "");
    EXPECT_EQ(u.SourceName, "");
    EXPECT_EQ(u.GetRow(0), nullptr);
    // Empty means left and top at 2000 and right and bottom at 0, so the first minimum and maximum
    // taken with a real position replace them.
    EXPECT_EQ((TRect{u.DirtyLeft, u.DirtyTop, u.DirtyRight, u.DirtyBottom}), (TRect{2000, 2000, 0, 0}));
    EXPECT_FALSE(u.IsDirty());
}

TEST(DibUnit, DirtyRectangleGrows) {
    TDIBUnit u;
    u.AddDirty(10, 20, 1, 1);
    // Right and bottom are inclusive: one pixel at x 10 gives 10 + 1 - 1 = 10. The rectangle added
    // next is merged edge by edge, so the right edge stays max(10, 8) = 10.
    EXPECT_EQ((TRect{u.DirtyLeft, u.DirtyTop, u.DirtyRight, u.DirtyBottom}), (TRect{10, 20, 10, 20}));
    EXPECT_TRUE(u.IsDirty());
    u.AddDirtyRect({5, 30, 8, 40});
    EXPECT_EQ((TRect{u.DirtyLeft, u.DirtyTop, u.DirtyRight, u.DirtyBottom}), (TRect{5, 20, 10, 40}));
    u.ResetDirty();
    EXPECT_FALSE(u.IsDirty());
}

TEST(DibUnit, CreateMakesA24BitSurfaceOnce) {
    TDIBUnit u;
    u.Create(3, 2, 24);
    // Three pixels take 9 bytes, rounded up to a multiple of four: 12. Two such rows make the
    // ImageSize of 24; PixelBytes adds the spare row.
    EXPECT_EQ(u.Stride, 12);
    EXPECT_EQ(u.BytesPerPixel, 3);
    EXPECT_EQ(u.AlphaBytes, 0);
    const BitmapInfoHeader& h = u.Info.Header;
    EXPECT_EQ(h.Size, 40u);
    EXPECT_EQ(h.Width, 3);
    EXPECT_EQ(h.Height, 2);
    EXPECT_EQ(h.Planes, 1);
    EXPECT_EQ(h.BitCount, 24);
    EXPECT_EQ(h.ImageSize, 24u);
    EXPECT_EQ(u.GetBitCount(), 24);
    EXPECT_NE(u.Memory, nullptr);
    EXPECT_EQ(u.DC, nullptr);
    // One spare row behind the picture.
    EXPECT_EQ(u.PixelBytes, 36u);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(u.Pixels[i], 0);

    std::uint8_t* pixels = u.Pixels;
    // A second Create leaves the existing surface alone, so pointers into its pixels stay valid.
    // The DIB section choice is likewise fixed once the surface exists.
    u.Create(10, 10, 3);
    EXPECT_EQ(u.Width, 3);
    EXPECT_EQ(u.Pixels, pixels);
    u.SetUseDibSection(true);
    EXPECT_FALSE(u.UseDibSection);
}

TEST(DibUnit, DibSectionHasItsOwnDeviceContext) {
    TDIBUnit u;
    u.SetUseDibSection(true);
    u.Create(4, 3, 24);
    ASSERT_NE(u.DC, nullptr);
    EXPECT_NE(u.Bitmap, nullptr);
    EXPECT_EQ(u.Memory, nullptr);
    EXPECT_EQ(u.DC->GetPixels(), u.Pixels);
    u.SetUseDibSection(false);
    EXPECT_TRUE(u.UseDibSection);

    auto copy = u.Clone();
    ASSERT_NE(copy->DC, nullptr);
    EXPECT_NE(copy->DC.get(), u.DC.get());
    EXPECT_EQ(copy->DC->GetPixels(), copy->Pixels);
}

TEST(DibUnit, RowsAreStoredBottomUpAndClamped) {
    TDIBUnit u;
    u.Create(2, 4, 24);
    // Row 0 is the top of the picture but lies last in memory: with 4 rows it starts 3 strides in.
    // Row numbers outside the picture give the nearest edge row.
    EXPECT_EQ(u.GetRow(0), u.Pixels + 3 * u.Stride);
    EXPECT_EQ(u.GetRow(3), u.Pixels);
    EXPECT_EQ(u.GetRow(-5), u.GetRow(0));
    EXPECT_EQ(u.GetRow(u.Height + 3), u.GetRow(3));
}

TEST(DibUnit, CloneCopiesPixelsAndPositionNotNames) {
    TDIBUnit u;
    u.Create(5, 3, 24);
    Number(u);
    u.X = -4;
    u.Y = 7;
    u.Name = "BG";
    u.SourceName = "EV01";
    u.AddDirty(0, 0, 5, 3);
    auto c = u.Clone();
    EXPECT_EQ(c->Width, 5);
    EXPECT_EQ(c->Height, 3);
    EXPECT_EQ(c->Stride, u.Stride);
    EXPECT_EQ(c->X, -4);
    EXPECT_EQ(c->Y, 7);
    EXPECT_EQ(c->Name, "");
    EXPECT_EQ(c->SourceName, "");
    EXPECT_FALSE(c->IsDirty());
    EXPECT_EQ(c->DC, nullptr);
    EXPECT_EQ(std::memcmp(c->Pixels, u.Pixels, u.Stride * u.Height), 0);
    EXPECT_NE(c->Pixels, u.Pixels);
}

TEST(DibUnit, ResizedToTheSameSizeMovesUpOneRow) {
    TDIBUnit u;
    u.Create(4, 3, 24);
    Number(u);
    auto r = u.Resized(4, 3);
    ASSERT_EQ(r->Width, 4);
    ASSERT_EQ(r->Height, 3);
    EXPECT_EQ(r->Info.Header.Width, 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* p = r->GetRow(y) + x * 3;
            EXPECT_EQ(p[0], x);
            // Resampling takes the source row below the matching one, so rows 0, 1, 2 show source
            // rows 1, 2, 2 and the top row is lost even without scaling.
            EXPECT_EQ(p[1], std::min(y + 1, 2)) << "row " << y;
        }
}

TEST(DibUnit, ResizedSamplesNearestNeighbours) {
    struct Case {
        int SourceW, SourceH, W, H;
    } cases[] = {{8, 6, 4, 3}, {4, 3, 8, 6}, {5, 7, 3, 2}, {3, 2, 7, 5}, {1, 1, 3, 3}, {800 / 50, 600 / 50, 160 / 50, 120 / 50}};
    for (const Case& c : cases) {
        TDIBUnit u;
        u.Create(c.SourceW, c.SourceH, 24);
        Number(u);
        auto r = u.Resized(c.W, c.H);
        EXPECT_EQ(r->Stride, TDIBUnit::StrideFor(c.W, 3));
        for (int j = 0; j < c.H; ++j)
            for (int k = 0; k < c.W; ++k) {
                // Rows are taken from the end of their span and columns from the start. Shrinking
                // 6 rows to 3 reads rows 2, 4 and 6, the last clamped to 5; shrinking 8 columns to
                // 4 reads 0, 2, 4 and 6.
                const int sy = std::min((j + 1) * c.SourceH / c.H, c.SourceH - 1);
                const int sx = k * c.SourceW / c.W;
                const std::uint8_t* p = r->GetRow(j) + k * 3;
                EXPECT_EQ(p[0], sx);
                EXPECT_EQ(p[1], sy);
            }
    }
}

TEST(DibUnit, ResizedOfAnEmptyUnitReadsNothing) {
    TDIBUnit empty;
    auto r = empty.Resized(4, 2);
    EXPECT_EQ(r->Width, 4);
    EXPECT_EQ(r->Height, 2);
    for (int i = 0; i < r->Stride * 2; ++i) EXPECT_EQ(r->Pixels[i], 0);
    TDIBUnit u;
    u.Create(3, 3, 24);
    auto none = u.Resized(0, 5);
    EXPECT_EQ(none->Width, 0);
    EXPECT_EQ(u.Resized(-2, -2)->Height, 0);
}

TEST(DibUnit, DrawToCopiesIntoASurface) {
    TDIBUnit target;
    target.SetUseDibSection(true);
    target.Create(4, 4, 24);
    TDIBUnit u;
    u.Create(2, 2, 24);
    Number(u);
    // The offset keeps source bytes apart from the zeroed target: the pixel at (0, 0) becomes 100,
    // 100, 100 and the one at (0, 1) becomes 100, 101, 116.
    for (int i = 0; i < u.Stride * u.Height; ++i) u.Pixels[i] = static_cast<std::uint8_t>(u.Pixels[i] + 100);
    u.DrawTo(*target.DC, 3, 1); // only its left column fits
    auto at = [&](int x, int y) { return std::vector<int>(target.GetRow(y) + 3 * x, target.GetRow(y) + 3 * x + 3); };
    EXPECT_EQ(at(3, 1), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(at(3, 2), (std::vector<int>{100, 101, 116}));
    EXPECT_EQ(at(2, 1), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(at(3, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(at(3, 3), (std::vector<int>{0, 0, 0}));
}

} // namespace

// Sizes and positions from scripts reach these unchecked; none of them may
// overflow (the sanitizers watch), and a size no unit can have makes none.
TEST(DibUnit, HugeSizesAndFarPositionsNeverOverflow) {
    constexpr std::int32_t Max = 0x7FFFFFFF;
    // Max times 3 does not fit in 32 bits, so the stride is capped at Max instead of wrapping.
    EXPECT_EQ(TDIBUnit::StrideFor(Max, 3), Max);
    EXPECT_EQ(TDIBUnit::StrideFor(5, 3), 16);

    TDIBUnit wide;
    wide.Create(Max, 2, 24);
    EXPECT_EQ(wide.Width, 0);
    EXPECT_EQ(wide.Pixels, nullptr);
    TDIBUnit tall;
    tall.Create(4, Max, 24);
    EXPECT_EQ(tall.Pixels, nullptr);

    TDIBUnit small;
    small.Create(4, 4, 24);
    for (const auto& size : {std::pair{Max, 1}, std::pair{1, Max}, std::pair{Max, Max}}) {
        const auto r = small.Resized(size.first, size.second);
        EXPECT_EQ(r->Width, 0);
        EXPECT_EQ(r->Height, 0);
    }

    small.ResetDirty();
    // Max - 10 + 100 - 1 would overflow, so right and bottom stop at Max, while left keeps
    // min(2000, Max - 10) = 2000.
    small.AddDirty(Max - 10, Max - 10, 100, 100);
    EXPECT_EQ(small.DirtyRight, Max);
    EXPECT_EQ(small.DirtyBottom, Max);
    EXPECT_EQ(small.DirtyLeft, 2000); // the empty rectangle's own left
}
