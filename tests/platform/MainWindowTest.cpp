/*
 * Tests the geometry of the main window and the pixels that reach it: fitting the client area into
 * an output, mapping points back, cutting copies at the edges and drawing into a window held in
 * memory. Picture gives each pixel a value made from its position, so a wrong row order, stride or
 * colour order shows up as a wrong number. The headless window lists its visible draws in Presents
 * and shows the result through ClientView, which the last test writes as a PNG and decodes again.
 */
#include "platform/MainWindow.h"

#include "tests/fixtures/Png.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using platform::DibView;
using platform::ViewRect;

// The smaller scale wins and the rest is halved: 1920 x 1080 allows 2.4 across and 1.8 down, so
// the view is 1440 wide with bars of (1920 - 1440) / 2 = 240. Fractions are dropped: 799 * 600 /
// 800 = 599.25 gives 599, and the one spare column of 801 gives an offset of 0. An output without
// width gives an empty rectangle.
TEST(Letterbox, ScalesToFitAndCentres) {
    struct Case {
        int W, H;
        ViewRect Want;
    } cases[] = {
        {800, 600, {0, 0, 800, 600}},     {1280, 1024, {0, 32, 1280, 960}}, {1920, 1080, {240, 0, 1440, 1080}},
        {1024, 768, {0, 0, 1024, 768}},   {640, 480, {0, 0, 640, 480}},    {801, 600, {0, 0, 800, 600}},
        {799, 600, {0, 0, 799, 599}},     {0, 600, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        EXPECT_EQ(platform::LetterboxRect(c.W, c.H, 800, 600), c.Want);
    }
}

TEST(Letterbox, OutputPointsMapBackToTheClientArea) {
    const ViewRect v = platform::LetterboxRect(1920, 1080, 800, 600);
    // The middle of the view: 720 * 800 / 1440 = 400 and 540 * 600 / 1080 = 300.
    int x = 240 + 720, y = 540;
    EXPECT_TRUE(platform::OutputToClient(v, 800, 600, x, y));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    // The view ends at 240 + 1440 = 1680. A point beyond it is reported as outside, but is still
    // moved to the nearest client column, 799.
    x = 1919;
    y = 1079;
    EXPECT_FALSE(platform::OutputToClient(v, 800, 600, x, y)); // on the right bar
    EXPECT_EQ(x, 799);
    EXPECT_EQ(y, 599);
    x = 240;
    y = 0;
    EXPECT_TRUE(platform::OutputToClient(v, 800, 600, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// A bottom-up 24-bit picture whose pixel (x, y) has blue x, green y, red x + y.
struct Picture {
    Picture(int w, int h, int bits = 24) : Width(w), Height(h), Bits(bits) {
        const int bpp = bits / 8;
        // Rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes and get 16.
        Stride = (w * bpp + 3) & ~3;
        Pixels.assign(static_cast<std::size_t>(Stride) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = At(x, y);
                if (bits == 8) {
                    *p = static_cast<std::uint8_t>(x + 4 * y);
                    continue;
                }
                p[0] = static_cast<std::uint8_t>(x);
                p[1] = static_cast<std::uint8_t>(y);
                p[2] = static_cast<std::uint8_t>(x + y);
            }
        for (int i = 0; i < 256; ++i) {
            // Entries are blue, green, red and an unused byte, so index i stands for blue i, green
            // 255 - i and red 7.
            Palette[i * 4] = static_cast<std::uint8_t>(i);
            Palette[i * 4 + 1] = static_cast<std::uint8_t>(255 - i);
            Palette[i * 4 + 2] = 7;
        }
    }
    // Row 0 of the picture is the last one in memory.
    std::uint8_t* At(int x, int y) { return Pixels.data() + (Height - 1 - y) * Stride + x * (Bits / 8); }
    // The view only points into this object, so the Picture must outlive it and must not be
    // resized meanwhile.
    DibView View() const {
        DibView v;
        v.Width = Width;
        v.Height = Height;
        v.BitCount = Bits;
        v.Stride = Stride;
        v.Pixels = Pixels.data();
        v.Palette = Palette;
        return v;
    }
    int Width, Height, Bits, Stride;
    std::vector<std::uint8_t> Pixels;
    std::uint8_t Palette[1024] = {};
};

// Every drawing target cuts a copy the same way: to the picture first, then
// to the target; positions far off either side neither overflow nor copy.
TEST(DibCopy, IsCutToThePictureThenToTheTarget) {
    // Only 15 below the largest int, so a plain X + W would overflow in the rows that use it for
    // both.
    constexpr int Far = 0x7FFFFFF0;
    // A cut on one side moves the other along: a target X of -3 loses three columns and starts at
    // source column 3, while a source X of -4 starts at target column 4 with 6 of 10 columns left.
    const struct {
        int X, Y, W, H, SX, SY;
        bool Copies;
        platform::DibCopy Cut;
    } cases[] = {
        {2, 3, 4, 5, 1, 1, true, {2, 3, 4, 5, 1, 1}},
        {-3, 0, 10, 2, 0, 0, true, {0, 0, 7, 2, 3, 0}},        // left of the target
        {0, 0, 10, 2, -4, 0, true, {4, 0, 6, 2, 0, 0}},        // left of the picture
        {25, 15, 10, 10, 0, 0, true, {25, 15, 5, 5, 0, 0}},    // past the target's corner
        {0, 0, 50, 50, 12, 8, true, {0, 0, 8, 12, 12, 8}},     // past the picture's corner
        {Far, 0, Far, 1, 0, 0, false, {}},
        {-Far, -Far, Far, Far, 0, 0, false, {}},
        {0, 0, Far, Far, -Far, -Far, false, {}},
        {0, 0, 5, 5, Far, 0, false, {}},
        {0, 0, 0, 5, 0, 0, false, {}},
    };
    for (const auto& c : cases) {
        platform::DibCopy cut;
        // A 20 x 20 picture into a 30 x 20 target.
        ASSERT_EQ(platform::CutDibCopy(c.X, c.Y, c.W, c.H, c.SX, c.SY, 20, 20, 30, 20, cut), c.Copies)
            << c.X << "," << c.Y << " " << c.W << "x" << c.H << " from " << c.SX << "," << c.SY;
        // When nothing is copied, the contents of cut are not checked, so callers should rely on
        // the return value alone.
        if (!c.Copies) continue;
        EXPECT_EQ(cut.X, c.Cut.X);
        EXPECT_EQ(cut.Y, c.Cut.Y);
        EXPECT_EQ(cut.Width, c.Cut.Width);
        EXPECT_EQ(cut.Height, c.Cut.Height);
        EXPECT_EQ(cut.SourceX, c.Cut.SourceX);
        EXPECT_EQ(cut.SourceY, c.Cut.SourceY);
    }
}

TEST(HeadlessMainWindow, RecordsAndShowsWhatWasDrawn) {
    platform::HeadlessMainWindow w;
    EXPECT_FALSE(w.IsOpen());
    // The caption is double-byte text and is kept byte for byte.
    ASSERT_TRUE(w.Open("\x83\x79\x83\x8B", 20, 10));
    EXPECT_EQ(w.Caption, "\x83\x79\x83\x8B");
    EXPECT_EQ(w.ClientWidth(), 20);
    Picture pic(20, 10);
    w.DrawDibRect(3, 2, 4, 5, pic.View(), 3, 2);
    w.DrawDibRect(18, 8, 10, 10, pic.View(), 18, 8); // cut at the client's edges
    // Of the six columns from -5 on only the last is visible, so one pixel is recorded and it
    // comes from source column 5.
    w.DrawDibRect(-5, 0, 6, 1, pic.View(), 0, 0);    // cut at the left: source moves along
    w.DrawDibRect(30, 0, 6, 1, pic.View(), 0, 0);    // nothing visible: not recorded
    using D = platform::HeadlessMainWindow::Drawn;
    ASSERT_EQ(w.Presents.size(), 3u);
    EXPECT_EQ(w.Presents[0], (D{3, 2, 4, 5}));
    EXPECT_EQ(w.Presents[1], (D{18, 8, 2, 2}));
    EXPECT_EQ(w.Presents[2], (D{0, 0, 1, 1}));
    EXPECT_EQ(w.ClientPixel(3, 2)[0], 3);
    // (6, 6) is the last pixel inside: 3 + 4 - 1 across and 2 + 5 - 1 down.
    EXPECT_EQ(w.ClientPixel(6, 6)[1], 6);
    EXPECT_EQ(w.ClientPixel(6, 6)[2], 12);
    EXPECT_EQ(w.ClientPixel(7, 6)[0], 0); // outside the rectangle: still black
    EXPECT_EQ(w.ClientPixel(0, 0)[0], 5); // source column 5 landed on column 0
    // Column 20 is the first one outside, and a point outside gives null instead of an address.
    EXPECT_EQ(w.ClientPixel(20, 0), nullptr);

    EXPECT_TRUE(w.SetFullScreen(true));
    EXPECT_TRUE(w.IsFullScreen());
    w.FullScreenAllowed = false;
    EXPECT_FALSE(w.SetFullScreen(true));
    // Going back to a window works even while full screen is refused.
    EXPECT_TRUE(w.SetFullScreen(false));
    EXPECT_FALSE(w.IsFullScreen());
}

TEST(Png, HoldsThePictureTopDownInRgb) {
    for (int bits : {8, 24, 32}) {
        SCOPED_TRACE(bits);
        Picture pic(5, 3, bits);
        fixtures::PngPicture png;
        ASSERT_TRUE(fixtures::DecodePng(fixtures::EncodePng(pic.View()), png));
        ASSERT_EQ(png.Width, 5);
        ASSERT_EQ(png.Height, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // The PNG is top-down in red, green, blue, the reverse of the picture in both
                // respects. With 8 bits the colour comes from the palette: (4, 2) has index 12 and
                // gives 7, 243, 12.
                const std::uint8_t* rgb = &png.Rgb[(y * 5 + x) * 3];
                if (bits == 8) {
                    const int i = x + 4 * y;
                    EXPECT_EQ(rgb[0], 7);
                    EXPECT_EQ(rgb[1], 255 - i);
                    EXPECT_EQ(rgb[2], i);
                } else {
                    EXPECT_EQ(rgb[0], x + y);
                    EXPECT_EQ(rgb[1], y);
                    EXPECT_EQ(rgb[2], x);
                }
            }
    }
    DibView none;
    EXPECT_TRUE(fixtures::EncodePng(none).empty());
}

TEST(Png, TheHeadlessWindowWritesWhatItShows) {
    fixtures::TempDir dir;
    platform::HeadlessMainWindow w;
    ASSERT_TRUE(w.Open("t", 6, 4));
    // Six pixels take 18 bytes in a row of 20, so drawing has to step by the stride and not by the
    // width.
    Picture pic(6, 4);
    w.DrawDib(0, 0, pic.View());
    ASSERT_TRUE(fixtures::WritePng(dir / "frame.png", w.ClientView()));
    fixtures::PngPicture png;
    ASSERT_TRUE(fixtures::DecodePng(dir.Read("frame.png"), png));
    EXPECT_EQ(png.Width, 6);
    EXPECT_EQ(png.Rgb[(3 * 6 + 5) * 3], 8); // red of (5, 3)
    // A missing folder is not created; the write fails instead.
    EXPECT_FALSE(fixtures::WritePng(dir / "no-such-folder/frame.png", w.ClientView()));
}

} // namespace
