/*
 * Checks the drawing calls of TDIBBox against results worked out pixel by pixel. A test typically
 * fills its units with patterns from different seeds, has Expect compute what each destination
 * pixel should become, then draws and compares; Expect runs before the draw wherever the result
 * depends on the old pixels. A null destination stands for the back buffer, where such calls also
 * record a dirty rectangle with inclusive edges. The fixture creates an 8 by 6 box for each test,
 * the size the shared placements are made for.
 */
#include "graphics/DibBox.h"

#include "tests/fixtures/Units.h"
#include "tests/graphics/UnitCompare.h"

#include <gtest/gtest.h>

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
using testsupport::Copy;
using testsupport::Inside;

// The blend written out, not looked up.
std::uint8_t Blend(int a, int s, int d) { return static_cast<std::uint8_t>((a * s + 127) / 255 + ((255 - a) * d + 127) / 255); }

// Each product is rounded on its own before the sum. With alpha 128, source 200 and destination
// 100 that is 25727 / 255 = 100 plus 12827 / 255 = 50, so 150. Alpha 0 gives the destination
// exactly and 255 the source. The destination's alpha stays.
Pixel BlendPixel(int a, Pixel s, Pixel d) {
    return Pixel{Blend(a, s.B, d.B), Blend(a, s.G, d.G), Blend(a, s.R, d.R), d.A};
}

// The result of a plain copy: colours from one pixel, alpha from the other, because a copy without
// alpha leaves that of a 32-bit destination alone.
Pixel Colours(Pixel from, Pixel keepAlphaOf) { return Pixel{from.B, from.G, from.R, keepAlphaOf.A}; }

// Top-left corner of a source on the destination, negative when it begins left of or above it;
// some tests use it as a plain pixel position.
struct Placement {
    int X, Y;
};

// Positions of a 3 x 2 source on an 8 x 6 destination that straddle every
// edge and corner, lie just inside, and lie just outside.
const Placement Placements[] = {{0, 0},  {-2, -1}, {-1, 2}, {6, 4},  {7, 5},  {6, -1}, {-2, 5},
                                {3, 2},  {5, 0},   {0, 4},  {8, 0},  {0, 6},  {-3, 0}, {0, -2},
                                {-3, -2}, {8, 6}};

class BlitTest : public ::testing::Test {
protected:
    void SetUp() override { Box.Create(8, 6); }
    TDIBUnit& Back() { return *Box.BackBuffer; }
    TDIBBox Box;
};

TEST_F(BlitTest, DrawBlendsByAlphaWhereverTheSourceLands) {
    for (int dstBits : {24, 32})
        for (const Placement& at : Placements) {
            SCOPED_TRACE(testing::Message() << dstBits << " bits at " << at.X << "," << at.Y);
            auto src = Patterned(3, 2, 32, 1);
            SetPixel(*src, 0, 0, Pixel{1, 2, 3, 0});     // transparent
            SetPixel(*src, 1, 0, Pixel{200, 100, 50, 255}); // opaque
            auto dst = Patterned(8, 6, dstBits, 2);
            auto expected = Expect(*dst, [&](int x, int y, Pixel old) {
                if (!Inside(*src, x - at.X, y - at.Y)) return old;
                // Destination x maps to source x - at.X: with the source at -2,-1, destination
                // pixel 0,0 takes source pixel 2,1, the only one visible.
                const Pixel s = GetPixel(*src, x - at.X, y - at.Y);
                return s.A == 0 ? old : BlendPixel(s.A, s, old);
            });
            Box.Draw(dst.get(), src.get(), at.X, at.Y);
            EXPECT_TRUE(SamePixels(*dst, *expected));
        }
}

// A 24-bit source has no alpha to blend by and is copied; on a 32-bit destination the three colour
// bytes change and the fourth stays.
TEST_F(BlitTest, DrawCopiesAndConvertsSourcesWithoutAlpha) {
    struct Case {
        int SrcBits, DstBits;
    } cases[] = {{24, 24}, {24, 32}};
    for (const Case& c : cases)
        for (const Placement& at : Placements) {
            SCOPED_TRACE(testing::Message() << c.SrcBits << " onto " << c.DstBits << " at " << at.X << "," << at.Y);
            auto src = Patterned(3, 2, c.SrcBits, 3);
            auto dst = Patterned(8, 6, c.DstBits, 4);
            auto expected = Expect(*dst, [&](int x, int y, Pixel old) {
                return Inside(*src, x - at.X, y - at.Y) ? Colours(GetPixel(*src, x - at.X, y - at.Y), old) : old;
            });
            Box.Draw(dst.get(), src.get(), at.X, at.Y);
            EXPECT_TRUE(SamePixels(*dst, *expected));
        }
}

TEST_F(BlitTest, DrawIntoTheBackBufferMarksTheVisibleArea) {
    TDIBBox box;
    box.Create(800, 600);
    auto src = Patterned(100, 50, 24, 5);
    // Ten columns and five rows fall outside, leaving 90 by 45. Dirty edges are inclusive, so they
    // end at 89 and 44, whereas the clip rectangles end one past the last pixel, at 90 and 45 in
    // the destination and at 100 and 50 in the source.
    box.Draw(nullptr, src.get(), -10, -5);
    TDIBUnit& b = *box.BackBuffer;
    EXPECT_EQ(b.DirtyLeft, 0);
    EXPECT_EQ(b.DirtyTop, 0);
    EXPECT_EQ(b.DirtyRight, 89);
    EXPECT_EQ(b.DirtyBottom, 44);
    EXPECT_EQ(GetPixel(b, 0, 0), Colours(GetPixel(*src, 10, 5), Pixel{}));
    EXPECT_EQ(GetPixel(b, 89, 44), Colours(GetPixel(*src, 99, 49), Pixel{}));
    EXPECT_EQ(GetPixel(b, 90, 0), Pixel{});
    EXPECT_EQ(src->ClipSource, (TRect{10, 5, 100, 50}));
    EXPECT_EQ(b.ClipDest, (TRect{0, 0, 90, 45}));

    // Nothing visible: nothing written, nothing marked.
    for (Placement at : {Placement{800, 0}, Placement{0, 600}, Placement{-100, 0}, Placement{0, -50}}) {
        b.ResetDirty();
        // Each position just misses: at 800 the first column is one past the right edge, at -100
        // the last column would be at -1. Clip reports this as false, and neither it nor Draw may
        // mark anything.
        EXPECT_FALSE(box.Clip(nullptr, src.get(), at.X, at.Y));
        box.Draw(nullptr, src.get(), at.X, at.Y);
        EXPECT_FALSE(b.IsDirty());
    }
    // A unit drawn into itself draws nothing.
    b.ResetDirty();
    box.Draw(nullptr, nullptr, 1, 1);
    EXPECT_FALSE(b.IsDirty());
}

TEST_F(BlitTest, AlphaZeroLeavesEverythingAndAlpha255WritesTheSource) {
    auto src = Patterned(3, 2, 32, 6);
    auto dst = Patterned(8, 6, 24, 7);
    auto before = Copy(*dst);
    fixtures::FillUnit(*src, [](int x, int y) { Pixel p = PatternPixel(x, y, 6); p.A = 0; return p; });
    Box.Draw(dst.get(), src.get(), 2, 2);
    EXPECT_TRUE(SamePixels(*dst, *before));
    fixtures::FillUnit(*src, [](int x, int y) { Pixel p = PatternPixel(x, y, 6); p.A = 255; return p; });
    Box.Draw(dst.get(), src.get(), 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(*dst, x + 2, y + 2), Colours(GetPixel(*src, x, y), Pixel{}));
}

TEST_F(BlitTest, DrawClippedLimitsTheVisiblePart) {
    // A limit of 0 draws nothing and a negative one does not limit: {1, 1, 2, -1} draws two
    // columns and every row. With {-1, -1, 1, 1} the first visible source pixel is 1,1, so only
    // that one is drawn, at 0,0.
    struct Case {
        int X, Y, W, H;
    } cases[] = {{0, 0, 0, 5}, {0, 0, 5, 0}, {0, 0, -1, -1}, {0, 0, 2, 1}, {-1, -1, 1, 1}, {6, 4, 9, 9}, {1, 1, 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << " limit " << c.W << "x" << c.H);
        auto src = Patterned(3, 2, 24, 8);
        auto dst = Patterned(8, 6, 24, 9);
        // Limits count from the first visible column and row.
        const int firstX = std::max(0, -c.X), firstY = std::max(0, -c.Y);
        auto expected = Expect(*dst, [&](int x, int y, Pixel old) {
            const int sx = x - c.X, sy = y - c.Y;
            if (c.W == 0 || c.H == 0 || !Inside(*src, sx, sy)) return old;
            if (c.W > 0 && sx >= firstX + c.W) return old;
            if (c.H > 0 && sy >= firstY + c.H) return old;
            return Colours(GetPixel(*src, sx, sy), old);
        });
        Box.DrawClipped(dst.get(), src.get(), c.X, c.Y, c.W, c.H);
        EXPECT_TRUE(SamePixels(*dst, *expected));
    }
}

TEST_F(BlitTest, DrawOpacityScalesAlphaAndTruncates) {
    for (int opacity : {0, 1, 2, 64, 128, 200, 254, 255, 256, -5}) {
        SCOPED_TRACE(opacity);
        auto src = Patterned(3, 2, 32, 10);
        SetPixel(*src, 0, 0, Pixel{255, 255, 255, 255});
        // Alpha 1 vanishes at every opacity, since 1 * 255 / 256 is already 0.
        SetPixel(*src, 1, 0, Pixel{250, 0, 128, 1});
        auto dst = Patterned(8, 6, 24, 11);
        SetPixel(*dst, 2, 1, Pixel{0, 0, 0, 0});
        // Opacities out of range act as the nearest end: 256 as 255, -5 as 0.
        const int o = std::clamp(opacity, 0, 255);
        auto expected = Expect(*dst, [&](int x, int y, Pixel old) {
            if (!Inside(*src, x - 2, y - 1)) return old;
            const Pixel s = GetPixel(*src, x - 2, y - 1);
            // Scaling divides by 256 and truncates, so even opacity 255 dims: alpha 255 becomes
            // 65025 / 256 = 254. A result of 0 leaves the pixel as it is.
            const int a = s.A * o / 256;
            return a == 0 ? old : BlendPixel(a, s, old);
        });
        Box.DrawOpacity(dst.get(), src.get(), 2, 1, opacity);
        EXPECT_TRUE(SamePixels(*dst, *expected));
        // At 255 an opaque white pixel over black blends at 254 / 255.
        if (opacity == 255) {
            EXPECT_EQ(GetPixel(*dst, 2, 1), (Pixel{254, 254, 254, 0}));
        }
    }
    // A source without alpha is copied; the opacity does not apply.
    auto plain = Patterned(3, 2, 24, 12);
    auto dst = Patterned(8, 6, 24, 13);
    Box.DrawOpacity(dst.get(), plain.get(), 0, 0, 10);
    EXPECT_EQ(GetPixel(*dst, 2, 1), GetPixel(*plain, 2, 1));
}

TEST_F(BlitTest, OpacityOneLeavesEveryPixel) {
    auto src = Patterned(8, 6, 32, 14);
    auto dst = Patterned(8, 6, 24, 15);
    auto before = Copy(*dst);
    // At opacity 1 even alpha 255 scales to 255 / 256 = 0, so no pixel is blended.
    Box.DrawOpacity(dst.get(), src.get(), 0, 0, 1);
    EXPECT_TRUE(SamePixels(*dst, *before));
}

TEST_F(BlitTest, SourcesThatCannotBeConvertedAreRefused) {
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        auto src = Patterned(3, 2, bits, 16);
        auto before = Copy(Back());
        // A refused call must neither write to the back buffer nor mark it, so the dirty rectangle
        // is checked along with the pixels.
        Box.Draw(nullptr, src.get(), 1, 1);
        Box.DrawHalf(nullptr, src.get(), 1, 1);
        Box.CopyRect(nullptr, 0, 0, src.get(), 0, 0, 3, 2);
        Box.CrossFade(nullptr, src.get(), src.get(), 0, 0, 128, 0);
        EXPECT_TRUE(SamePixels(Back(), *before));
        EXPECT_FALSE(Back().IsDirty());
    }
    // Between units of the same kind the bytes are copied as they are.
    auto indices = Patterned(3, 2, 8, 17);
    auto target = Patterned(4, 4, 8, 18);
    // Drawn at 1,1, source pixel 2,1 lands on target pixel 3,2.
    Box.Draw(target.get(), indices.get(), 1, 1);
    EXPECT_EQ(GetPixel(*target, 3, 2).B, GetPixel(*indices, 2, 1).B);
}

// Halving truncates, 255 to 127, and works on the colours alone: the source's alpha neither hides
// nor blends a pixel, and the destination keeps its own.
TEST_F(BlitTest, DrawHalfHalvesEveryColourByte) {
    for (const Placement& at : Placements) {
        SCOPED_TRACE(testing::Message() << at.X << "," << at.Y);
        auto src = Patterned(3, 2, 32, 19);
        auto dst = Patterned(8, 6, 32, 20);
        auto expected = Expect(*dst, [&](int x, int y, Pixel old) {
            if (!Inside(*src, x - at.X, y - at.Y)) return old;
            const Pixel s = GetPixel(*src, x - at.X, y - at.Y);
            return Pixel{std::uint8_t(s.B / 2), std::uint8_t(s.G / 2), std::uint8_t(s.R / 2), old.A};
        });
        Box.DrawHalf(dst.get(), src.get(), at.X, at.Y);
        EXPECT_TRUE(SamePixels(*dst, *expected));
    }
}

TEST_F(BlitTest, DrawHalfPartStaysInsideBothUnits) {
    // The rectangle has inclusive edges and names the same place in both units, so {1, 1, 2, 2}
    // covers four pixels. The source is 4 by 3: {2, 1, 7, 5} leaves columns 2 to 3 and rows 1 to
    // 2, {0, 0, 40, 40} the whole source. A left edge past the right one, as in {3, 2, 2, 2},
    // draws nothing.
    struct Case {
        TRect R;
    } cases[] = {{{1, 1, 2, 2}}, {{2, 1, 7, 5}}, {{-3, -3, 1, 0}}, {{0, 0, 40, 40}}, {{3, 2, 2, 2}}, {{9, 0, 12, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.R.Left << "," << c.R.Top << "," << c.R.Right << "," << c.R.Bottom);
        auto src = Patterned(4, 3, 24, 21); // smaller than the destination
        auto dst = Patterned(8, 6, 24, 22);
        auto expected = Expect(*dst, [&](int x, int y, Pixel old) {
            if (x < c.R.Left || x > c.R.Right || y < c.R.Top || y > c.R.Bottom || !Inside(*src, x, y)) return old;
            const Pixel s = GetPixel(*src, x, y);
            return Pixel{std::uint8_t(s.B / 2), std::uint8_t(s.G / 2), std::uint8_t(s.R / 2), 0};
        });
        Box.DrawHalfPart(dst.get(), src.get(), c.R);
        EXPECT_TRUE(SamePixels(*dst, *expected));
    }
}

TEST_F(BlitTest, CopyRectCutsToBothUnits) {
    // Sizes are cut where either unit ends: from 6,5 a request of 9 by 9 shrinks to columns 6 and
    // 7 of row 5.
    struct Case {
        int DstX, DstY, X, Y, W, H;
    } cases[] = {
        {0, 0, 0, 0, 3, 2},   {5, 4, 0, 0, 3, 2},   {6, 5, 0, 0, 9, 9}, // cut at the destination
        {0, 0, 2, 1, 9, 9},                                              // cut at the source
        {1, 1, 1, 1, 0, 2},   {1, 1, 1, 1, 2, 0},   {1, 1, 1, 1, -2, 2}, // empty
        {-1, 0, 0, 0, 3, 2},  {0, -1, 0, 0, 3, 2},  {0, 0, -1, 0, 3, 2}, {0, 0, 0, -1, 3, 2},
        {8, 0, 0, 0, 3, 2},   {0, 0, 4, 0, 3, 2},
    };
    for (int srcBits : {24, 32})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << srcBits << ": " << c.DstX << "," << c.DstY << " from " << c.X << ","
                                            << c.Y << " " << c.W << "x" << c.H);
            auto src = Patterned(4, 3, srcBits, 23);
            auto dst = Patterned(8, 6, 32, 24);
            // A negative start in either unit makes the whole call do nothing; it is not clipped
            // to the part that would be visible. {-1, 0, 0, 0, 3, 2} thus leaves columns 0 and 1
            // alone.
            const bool nothing = c.W <= 0 || c.H <= 0 || c.DstX < 0 || c.DstY < 0 || c.X < 0 || c.Y < 0;
            auto expected = Expect(*dst, [&](int x, int y, Pixel old) {
                const int sx = x - c.DstX + c.X, sy = y - c.DstY + c.Y;
                if (nothing || x < c.DstX || y < c.DstY || x >= c.DstX + c.W || y >= c.DstY + c.H ||
                    !Inside(*src, sx, sy))
                    return old;
                const Pixel s = GetPixel(*src, sx, sy);
                return srcBits == 32 ? s : Colours(s, old); // 4 from 4 copies all four bytes
            });
            Box.CopyRect(dst.get(), c.DstX, c.DstY, src.get(), c.X, c.Y, c.W, c.H);
            EXPECT_TRUE(SamePixels(*dst, *expected));
        }
}

TEST_F(BlitTest, CopyRectIntoTheBackBufferMarksWhatWasCopied) {
    auto src = Patterned(4, 3, 24, 25);
    // The source could give 4 by 3, but from 6,4 the destination has room for two columns and two
    // rows. The mark follows that cut size, 6 to 7 and 4 to 5, not the 9 by 9 asked for.
    Box.CopyRect(nullptr, 6, 4, src.get(), 0, 0, 9, 9);
    EXPECT_EQ(Back().DirtyLeft, 6);
    EXPECT_EQ(Back().DirtyTop, 4);
    EXPECT_EQ(Back().DirtyRight, 7);
    EXPECT_EQ(Back().DirtyBottom, 5);
}

TEST_F(BlitTest, DrawMappedDrawsInsideTheMappedAreaAndTheBackBuffer) {
    // MappedRect has inclusive edges and may reach beyond the back buffer, which then sets the
    // limit. With {3, 2, 4, 3} and the source at 2,1 only columns 3 and 4 of row 2 are in both.
    // {5, 5, 7, 5} misses a source at 0,0 altogether.
    struct Case {
        TRect M;
        int X, Y;
    } cases[] = {
        {{0, 0, 7, 5}, 2, 1}, {{3, 2, 4, 3}, 2, 1}, {{-5, -5, 100, 100}, -1, -1}, {{-5, -5, 100, 100}, 6, 4},
        {{0, 0, 7, 5}, 9, 0}, {{5, 5, 7, 5}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.M.Left << "," << c.M.Top << "," << c.M.Right << "," << c.M.Bottom << " at "
                                        << c.X << "," << c.Y);
        auto src = Patterned(3, 2, 32, 26);
        fixtures::FillUnit(Back(), [](int x, int y) { Pixel p = PatternPixel(x, y, 27); p.A = 0; return p; });
        Back().ResetDirty();
        // DrawMapped takes no rectangle; it reads this member, which must be set first.
        Box.MappedRect = c.M;
        auto expected = Expect(Back(), [&](int x, int y, Pixel old) {
            if (x < c.M.Left || x > c.M.Right || y < c.M.Top || y > c.M.Bottom || !Inside(*src, x - c.X, y - c.Y))
                return old;
            const Pixel s = GetPixel(*src, x - c.X, y - c.Y);
            return s.A == 0 ? old : BlendPixel(s.A, s, old);
        });
        Box.DrawMapped(src.get(), c.X, c.Y);
        EXPECT_TRUE(SamePixels(Back(), *expected));
        // Unlike Draw into the back buffer, this call leaves the dirty rectangle alone even when
        // pixels changed.
        EXPECT_FALSE(Back().IsDirty());
    }
    // Only 32-bit pictures carry the alpha it draws by.
    auto plain = Patterned(3, 2, 24, 28);
    auto before = Copy(Back());
    Box.MappedRect = TRect{0, 0, 7, 5};
    Box.DrawMapped(plain.get(), 0, 0);
    EXPECT_TRUE(SamePixels(Back(), *before));
}

TEST_F(BlitTest, DrawHLineWritesItsColourAndStopsAtTheRowEnd) {
    auto dst = Patterned(8, 6, 24, 29);
    auto expected = Expect(*dst, [](int x, int y, Pixel old) {
        return y == 2 && x >= 5 ? Pixel{0x00, 0xFF, 0xFF, 0} : old; // yellow: blue 0, green and red 255
    });
    // A run of 10 from column 5 of a row 8 wide is cut to columns 5, 6 and 7.
    Box.DrawHLine(dst.get(), 5, 2, 10, 0xFFFF00);
    EXPECT_TRUE(SamePixels(*dst, *expected));
    EXPECT_FALSE(Back().IsDirty()); // a unit passed explicitly is not marked

    // The colour's bytes: blue low, red in the middle, green high.
    Box.DrawHLine(dst.get(), 0, 0, 1, 0x332211);
    EXPECT_EQ(GetPixel(*dst, 0, 0), (Pixel{0x11, 0x33, 0x22, 0}));

    Box.DrawHLine(nullptr, 1, 3, 2, 0x0000FF);
    EXPECT_EQ(GetPixel(Back(), 1, 3), (Pixel{0xFF, 0, 0, 0}));
    EXPECT_EQ(GetPixel(Back(), 2, 3), (Pixel{0xFF, 0, 0, 0}));
    EXPECT_EQ(GetPixel(Back(), 3, 3), Pixel{});
    EXPECT_EQ(Back().DirtyLeft, 1);
    EXPECT_EQ(Back().DirtyRight, 2);
    EXPECT_EQ(Back().DirtyTop, 3);
    EXPECT_EQ(Back().DirtyBottom, 3);

    auto before = Copy(*dst);
    // A start outside the unit draws nothing, even at -1 where a run of 3 would reach columns 0
    // and 1: only the right end is clipped. Lengths of 0 and below draw nothing either.
    Box.DrawHLine(dst.get(), 8, 0, 3, 0xFFFFFF);
    Box.DrawHLine(dst.get(), -1, 0, 3, 0xFFFFFF);
    Box.DrawHLine(dst.get(), 0, 6, 3, 0xFFFFFF);
    Box.DrawHLine(dst.get(), 0, 0, 0, 0xFFFFFF);
    Box.DrawHLine(dst.get(), 0, 0, -4, 0xFFFFFF);
    EXPECT_TRUE(SamePixels(*dst, *before));

    // The back buffer is marked before the run is clipped: a far run marks
    // to the end of the range without overflowing and draws nothing.
    const auto back = Copy(Back());
    Box.DrawHLine(nullptr, 0x7FFFFFF0, 3, 0x7FFFFFFF, 0xFFFFFF);
    EXPECT_EQ(Back().DirtyRight, 0x7FFFFFFF);
    EXPECT_TRUE(SamePixels(Back(), *back));
}

TEST_F(BlitTest, FillAndInvertCoverEveryPixel) {
    auto four = Patterned(5, 3, 32, 30);
    // The arguments are red, green, blue, and a 32-bit unit also gets alpha 0. Expect may follow
    // the call here because its function ignores the old pixel.
    Box.Fill(four.get(), 10, 20, 30);
    EXPECT_TRUE(SamePixels(*four, *Expect(*four, [](int, int, Pixel) { return Pixel{30, 20, 10, 0}; })));
    auto three = Patterned(5, 3, 24, 31);
    Box.Fill(three.get(), 1, 2, 3);
    EXPECT_TRUE(SamePixels(*three, *Expect(*three, [](int, int, Pixel) { return Pixel{3, 2, 1, 0}; })));
    EXPECT_FALSE(Back().IsDirty());

    // Rows are inverted a word at a time: every width, so that the rest of
    // each row meets the words in every place.
    for (int bits : {24, 32})
        for (int w = 1; w <= 12; ++w) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << w << " wide");
            auto inv = Patterned(w, 3, bits, 32);
            // In 32-bit units the alpha must come through unchanged although the rows are inverted
            // by words.
            auto expected = Expect(*inv, [](int, int, Pixel p) {
                return Pixel{std::uint8_t(255 - p.B), std::uint8_t(255 - p.G), std::uint8_t(255 - p.R), p.A};
            });
            Box.Invert(inv.get());
            EXPECT_TRUE(SamePixels(*inv, *expected));
        }
}

TEST_F(BlitTest, RestoreMaskedCopiesTheBackgroundUnderTheMask) {
    // A 24-bit mask restores its whole rectangle, a 32-bit one only where its alpha is not 0; its
    // colours do not matter. The background is as large as the destination and is read at the
    // destination's position, not at the mask's.
    for (int maskBits : {24, 32})
        for (const Placement& at : Placements) {
            SCOPED_TRACE(testing::Message() << maskBits << " at " << at.X << "," << at.Y);
            auto bg = Patterned(8, 6, 24, 33);
            auto mask = Patterned(3, 2, maskBits, 34);
            if (maskBits == 32) {
                SetPixel(*mask, 0, 0, Pixel{1, 1, 1, 0});
                SetPixel(*mask, 2, 1, Pixel{1, 1, 1, 0});
            }
            auto dst = Patterned(8, 6, 24, 35);
            auto expected = Expect(*dst, [&](int x, int y, Pixel old) {
                if (!Inside(*mask, x - at.X, y - at.Y)) return old;
                if (maskBits == 32 && GetPixel(*mask, x - at.X, y - at.Y).A == 0) return old;
                return GetPixel(*bg, x, y);
            });
            Box.RestoreMasked(dst.get(), bg.get(), mask.get(), at.X, at.Y);
            EXPECT_TRUE(SamePixels(*dst, *expected));
        }
    auto small = Patterned(4, 6, 24, 36);
    auto mask = Patterned(3, 2, 24, 37);
    auto dst = Patterned(8, 6, 24, 38);
    auto before = Copy(*dst);
    Box.RestoreMasked(dst.get(), small.get(), mask.get(), 0, 0); // background of another size
    Box.RestoreMasked(dst.get(), mask.get(), mask.get(), 0, 0);
    EXPECT_TRUE(SamePixels(*dst, *before));
}

TEST_F(BlitTest, DrawAlphaOverComposesOverABaseIntoAThirdUnit) {
    for (const Placement& at : Placements) {
        SCOPED_TRACE(testing::Message() << at.X << "," << at.Y);
        auto base = Patterned(8, 6, 24, 39);
        auto src = Patterned(3, 2, 32, 40);
        SetPixel(*src, 1, 1, Pixel{9, 9, 9, 0});
        // The back buffer holds another pattern than the base, so blending over its old contents
        // instead of the base would show.
        fixtures::FillUnit(Back(), [](int x, int y) { Pixel p = PatternPixel(x, y, 41); p.A = 0; return p; });
        Back().ResetDirty();
        auto expected = Expect(Back(), [&](int x, int y, Pixel old) {
            if (!Inside(*src, x - at.X, y - at.Y)) return old;
            const Pixel s = GetPixel(*src, x - at.X, y - at.Y), b = GetPixel(*base, x, y);
            // Alpha 0 writes the base pixel; it does not leave the old one. Outside the source
            // nothing is written, not even the base.
            return s.A == 0 ? b : BlendPixel(s.A, s, b);
        });
        Box.DrawAlphaOver(nullptr, base.get(), src.get(), at.X, at.Y);
        EXPECT_TRUE(SamePixels(Back(), *expected));
        // The mark is the visible part of the source, transparent pixels included. At 6,4 that is
        // columns 6 to min(9, 8) - 1 = 7 and rows 4 to 5; at 8,0 the right end 7 lies before the
        // left 8, so nothing is marked.
        const int x0 = std::max(at.X, 0), y0 = std::max(at.Y, 0);
        const int x1 = std::min(at.X + 3, 8) - 1, y1 = std::min(at.Y + 2, 6) - 1;
        if (x1 >= x0 && y1 >= y0) {
            EXPECT_EQ(Back().DirtyLeft, x0);
            EXPECT_EQ(Back().DirtyTop, y0);
            EXPECT_EQ(Back().DirtyRight, x1);
            EXPECT_EQ(Back().DirtyBottom, y1);
        } else {
            EXPECT_FALSE(Back().IsDirty());
        }
    }
}

TEST_F(BlitTest, DrawAlphaOverRefusesABaseOfAnotherShape) {
    auto src = Patterned(3, 2, 32, 42);
    auto before = Copy(Back());
    // Each of these three bases differs from the back buffer in one respect: height, width or bit
    // count. One mismatch is enough to refuse the call.
    auto shorter = Patterned(8, 3, 24, 43);
    auto wider = Patterned(9, 6, 24, 44);
    auto deeper = Patterned(8, 6, 32, 45);
    auto plain = Patterned(3, 2, 24, 46);
    Box.DrawAlphaOver(nullptr, shorter.get(), src.get(), 0, 0);
    Box.DrawAlphaOver(nullptr, wider.get(), src.get(), 0, 0);
    Box.DrawAlphaOver(nullptr, deeper.get(), src.get(), 0, 0);
    Box.DrawAlphaOver(nullptr, shorter.get(), plain.get(), 0, 0);
    Box.DrawAlphaOver(nullptr, src.get(), src.get(), 0, 0);
    EXPECT_TRUE(SamePixels(Back(), *before));
    EXPECT_FALSE(Back().IsDirty());
}

TEST_F(BlitTest, CopyBackFillsTheSaveWithWhatItWouldCover) {
    for (const Placement& at : Placements) {
        SCOPED_TRACE(testing::Message() << at.X << "," << at.Y);
        auto from = Patterned(8, 6, 24, 47);
        auto save = Patterned(3, 2, 24, 48);
        // Save pixel x,y receives the pixel at x + at.X, y + at.Y: at -2,-1 only save pixel 2,1 is
        // filled, from 0,0, and the rest keep what they had.
        auto expected = Expect(*save, [&](int x, int y, Pixel old) {
            return Inside(*from, x + at.X, y + at.Y) ? GetPixel(*from, x + at.X, y + at.Y) : old;
        });
        // Right and bottom lie far beyond; the size of the save limits what is copied.
        Box.CopyBack(save.get(), from.get(), TRect{at.X, at.Y, 99, 99});
        EXPECT_TRUE(SamePixels(*save, *expected));
    }
}

TEST_F(BlitTest, CopyAllCopiesEqualUnitsAndNeverTheBackBufferByDefault) {
    auto a = Patterned(4, 3, 32, 49);
    auto b = Patterned(4, 3, 32, 50);
    auto c = Patterned(4, 3, 24, 51);
    // The target comes first, then the source; both need the same size and bit count.
    Box.CopyAll(b.get(), a.get());
    EXPECT_TRUE(SamePixels(*b, *a));
    auto before = Copy(*c);
    Box.CopyAll(c.get(), a.get()); // other bit count
    Box.CopyAll(c.get(), nullptr);
    EXPECT_TRUE(SamePixels(*c, *before));
}

TEST_F(BlitTest, PixelAddressIsNoneOutsideTheUnit) {
    auto u = Patterned(5, 3, 24, 52);
    // Rows are stored bottom up: in a unit 3 high, row 0 begins two strides in, while row 2 begins
    // at Pixels, where column 4 is 4 * 3 = 12 bytes along.
    EXPECT_EQ(TDIBBox::PixelAddress(u.get(), 0, 0), u->Pixels + 2 * u->Stride);
    EXPECT_EQ(TDIBBox::PixelAddress(u.get(), 4, 2), u->Pixels + 12);
    for (Placement p : {Placement{-1, 0}, Placement{0, -1}, Placement{5, 0}, Placement{0, 3}})
        EXPECT_EQ(TDIBBox::PixelAddress(u.get(), p.X, p.Y), nullptr);
    EXPECT_EQ(TDIBBox::PixelAddress(nullptr, 0, 0), nullptr);
}

TEST_F(BlitTest, ClipRectPlacesAPartAtItsOwnPosition) {
    auto src = Patterned(6, 6, 24, 53);
    // Edges are inclusive and count in the source and the destination alike. Left -2 is cut to 0,
    // right 3 becomes the exclusive 4, and bottom 9 is cut to the source's height 6; the dirty
    // bottom is then 5.
    EXPECT_TRUE(Box.ClipRect(nullptr, src.get(), TRect{-2, 3, 3, 9}));
    EXPECT_EQ(src->ClipSource, (TRect{0, 3, 4, 6}));
    EXPECT_EQ(Back().ClipDest, (TRect{0, 3, 4, 6}));
    EXPECT_EQ(Back().DirtyLeft, 0);
    EXPECT_EQ(Back().DirtyBottom, 5);
    EXPECT_FALSE(Box.ClipRect(nullptr, src.get(), TRect{6, 0, 9, 3})); // beyond the source
    EXPECT_FALSE(Box.ClipRect(nullptr, src.get(), TRect{2, 2, 1, 3}));
    // The bottom edge is still far above row 0, so nothing is visible, and the extreme values must
    // not wrap around into a visible part.
    EXPECT_FALSE(Box.ClipRect(nullptr, src.get(), TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN + 2}));
    // The exclusive end would be INT32_MAX + 1, which does not fit in 32 bits; the expected edges
    // are the source's own, 6 and 6.
    EXPECT_TRUE(Box.ClipRect(nullptr, src.get(), TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
    EXPECT_EQ(src->ClipSource, (TRect{0, 0, 6, 6}));
}

} // namespace
