/*
 * Draws known pictures through the main window, then reads the window's pixels back over a
 * separate X connection and counts those that differ. The fixture opens the connection and the
 * window before each test and closes both afterwards. Drawing arrives late at the server, so the
 * pixel checks poll instead of reading once. A last test needs no X server: it runs on SDL's dummy
 * driver and checks opening, clipping and closing.
 */
#include "platform/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#if defined(PELMIRA_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

// The real window, proven by what the X server shows. It runs under Xvfb
// (a ctest entry of its own); anywhere without an X display it skips, unless
// PELMIRA_REQUIRE_X11 is set, where a missing display is a failure.

namespace {

#if defined(PELMIRA_HAVE_X11)

// The variable's presence decides, not its value: 0 demands a display just as 1 does.
bool XRequired() { return std::getenv("PELMIRA_REQUIRE_X11") != nullptr; }

void SleepMs(long ms) {
    // The nanosecond part must stay below one second, hence the split: 1500 ms becomes 1 s and
    // 500000000 ns.
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

// An asymmetric picture: each quadrant its own colour, with the position
// worked into the channels, so that a flip, a mirror, a shift or swapped
// channels all show.
struct Frame {
    // Rows are padded to a multiple of 4 bytes: 800 pixels take exactly 2400, while 801 would take
    // 2403 and be padded to 2404.
    Frame(int w, int h, int seed) : W(w), H(h), Stride((w * 3 + 3) & ~3), Pixels(static_cast<std::size_t>(Stride) * h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = At(x, y);
                const bool right = x >= w / 2, bottom = y >= h / 2;
                // The sums stay within a byte: blue ends at 239, green at 229, and red runs from
                // 48 to 240. Blue and green depend on the seed, red does not.
                p[0] = static_cast<std::uint8_t>((bottom ? 200 : 10) + (x + seed) % 40); // blue
                p[1] = static_cast<std::uint8_t>((right ? 180 : 30) + (y + seed) % 50);  // green
                p[2] = static_cast<std::uint8_t>((right != bottom ? 240 : 60) - (x + y) % 13); // red
            }
    }
    // Rows are stored bottom-up while y counts from the top. With 600 rows of 2400 bytes, y 0
    // starts at byte 1437600, the last row in memory.
    std::uint8_t* At(int x, int y) { return Pixels.data() + static_cast<std::ptrdiff_t>(H - 1 - y) * Stride + x * 3; }
    const std::uint8_t* At(int x, int y) const {
        return Pixels.data() + static_cast<std::ptrdiff_t>(H - 1 - y) * Stride + x * 3;
    }
    // The view points into Pixels, so the frame has to outlive each use of it.
    platform::DibView View() const {
        platform::DibView v;
        v.Width = W;
        v.Height = H;
        v.BitCount = 24;
        v.Stride = Stride;
        v.Pixels = Pixels.data();
        return v;
    }
    // The declaration order matters: Stride is computed from W's argument and then sizes Pixels,
    // and members are initialised in this order.
    int W, H, Stride;
    std::vector<std::uint8_t> Pixels;
};

// The members Display and Window hide the Xlib types of the same names, which is why the types are
// written ::Display and ::Window here.
class SdlMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Display = XOpenDisplay(nullptr);
        if (!Display) {
            if (XRequired()) FAIL() << "no X display, though this run needs one";
            GTEST_SKIP() << "no X display";
        }
        if (!Window.Open("ペルミラ", 800, 600)) FAIL() << "the window did not open";
        // The driver is asked for after opening, since SDL may have picked another one even though
        // an X display answered.
        if (Window.VideoDriver() != "x11") {
            if (XRequired()) FAIL() << "video driver " << Window.VideoDriver() << ", not x11";
            GTEST_SKIP() << "SDL runs the " << Window.VideoDriver() << " driver, not x11";
        }
        ASSERT_NE(Window.X11Window(), 0u);
    }

    // GoogleTest runs this even when SetUp failed or skipped, so Display can be null and the
    // window may never have been opened.
    void TearDown() override {
        Window.Close();
        if (Display) XCloseDisplay(Display);
    }

    // The window's pixels as the X server holds them, blue, green, red.
    bool Read(std::vector<std::uint8_t>& bgr, int& w, int& h) {
        Window.PumpEvents();
        XWindowAttributes attributes;
        const auto id = static_cast<::Window>(Window.X11Window());
        // The size is fetched first because XGetImage rejects a rectangle that reaches outside the
        // window.
        if (!XGetWindowAttributes(Display, id, &attributes)) return false;
        w = attributes.width;
        h = attributes.height;
        XImage* image = XGetImage(Display, id, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image) return false;
        bgr.resize(static_cast<std::size_t>(w) * h * 3);
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            // Shifts the mask down to bit 0 and counts the steps: mask 0xFF00 gives shift 8, so
            // pixel 0x123456 yields 0x34. An empty mask ends the loop at once and yields 0. Values
            // are not scaled, so exact comparison needs 8 bits per channel.
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            return static_cast<std::uint8_t>((pixel >> shift) & mask);
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                // The output is packed and top-down, unlike Frame's padded bottom-up rows.
                std::uint8_t* out = &bgr[(static_cast<std::size_t>(y) * w + x) * 3];
                out[0] = channel(p, image->blue_mask);
                out[1] = channel(p, image->green_mask);
                out[2] = channel(p, image->red_mask);
            }
        XDestroyImage(image);
        return true;
    }

    // Pixels of the window that differ from what it should show; the server
    // is asked again for a while, since drawing reaches it asynchronously.
    template <typename Want>
    int WrongPixels(Want want) {
        // Stays -1 if no attempt could read an 800 x 600 window, so that case cannot pass for 0
        // wrong pixels.
        int wrong = -1;
        for (int attempt = 0; attempt < 40; ++attempt) {
            std::vector<std::uint8_t> bgr;
            int w = 0, h = 0;
            if (!Read(bgr, w, h) || w != 800 || h != 600) {
                SleepMs(50);
                continue;
            }
            // Counting restarts with each attempt, so a failure reports the last complete reading
            // and not a sum.
            wrong = 0;
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x) {
                    std::uint8_t e[3];
                    want(x, y, e);
                    const std::uint8_t* got = &bgr[(static_cast<std::size_t>(y) * 800 + x) * 3];
                    if (got[0] != e[0] || got[1] != e[1] || got[2] != e[2]) ++wrong;
                }
            if (wrong == 0) return 0;
            SleepMs(50);
        }
        return wrong;
    }

    ::Display* Display = nullptr;
    platform::SdlMainWindow Window;
};

// The caption as the window manager reads it: the Shift-JIS text converted.
std::string WindowName(::Display* display, unsigned long window) {
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(display, static_cast<::Window>(window), name, 0, 256, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        // UTF8_STRING items are 8 bits wide, so count is a number of bytes. A missing property
        // leaves data null and the result empty.
        out.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return out;
}

TEST_F(SdlMainWindowTest, ShowsTheBackBufferTheRightWayUpInItsColours) {
    // A u8 literal is UTF-8 whatever the compiler's execution character set, which the plain
    // literal given to Open follows.
    const char8_t* caption = u8"ペルミラ";
    EXPECT_EQ(WindowName(Display, Window.X11Window()), reinterpret_cast<const char*>(caption));
    EXPECT_EQ(Window.ClientWidth(), 800);
    EXPECT_EQ(Window.OutputView(), (platform::ViewRect{0, 0, 800, 600}));
    const Frame frame(800, 600, 0);
    Window.DrawDibRect(0, 0, 800, 600, frame.View(), 0, 0);
    EXPECT_EQ(WrongPixels([&](int x, int y, std::uint8_t* e) {
                  const std::uint8_t* p = frame.At(x, y);
                  e[0] = p[0];
                  e[1] = p[1];
                  e[2] = p[2];
              }),
              0);
}

TEST_F(SdlMainWindowTest, ADirtyRectangleUpdatesOnlyItsOwnPixels) {
    // The seeds 0 and 17 make blue and green differ at each pixel, so a single pixel updated too
    // much or too little is counted.
    const Frame first(800, 600, 0), second(800, 600, 17);
    Window.DrawDib(0, 0, first.View());
    // The whole picture changed, but only this rectangle is handed over.
    Window.DrawDibRect(100, 450, 30, 20, second.View(), 100, 450);
    EXPECT_EQ(WrongPixels([&](int x, int y, std::uint8_t* e) {
                  // The far edges are exclusive: columns 100 to 129, rows 450 to 469. A vertical
                  // flip would hit rows 130 to 149 instead and be seen.
                  const bool inside = x >= 100 && x < 130 && y >= 450 && y < 470;
                  const std::uint8_t* p = (inside ? second : first).At(x, y);
                  e[0] = p[0];
                  e[1] = p[1];
                  e[2] = p[2];
              }),
              0);
}

TEST_F(SdlMainWindowTest, FullScreenLetterboxesThePicture) {
    Window.SetCaption("ペルミラ 2");
    Window.PumpEvents();
    const char8_t* caption = u8"ペルミラ 2";
    EXPECT_EQ(WindowName(Display, Window.X11Window()), reinterpret_cast<const char*>(caption));
    // Four solid quadrants: smoothing while scaling leaves their insides exact.
    Frame quads(800, 600, 0);
    // In blue, green, red order: red and green on top, blue and white below.
    const std::uint8_t colours[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const std::uint8_t* c = colours[(y >= 300 ? 2 : 0) + (x >= 400 ? 1 : 0)];
            std::copy(c, c + 3, quads.At(x, y));
        }
    ASSERT_TRUE(Window.SetFullScreen(true));
    EXPECT_TRUE(Window.IsFullScreen());
    Window.PumpEvents();
    const platform::ViewRect v = Window.OutputView();
    EXPECT_TRUE(v.X > 0 || v.Y > 0) << "a 1280 x 1024 screen leaves bars";
    // The 4:3 shape, cross-multiplied to stay in integers: 1280 x 960 gives 768000 on both sides.
    EXPECT_EQ(v.Width * 600, v.Height * 800);
    // The window itself grows to the screen only where a window manager
    // carries the switch out; a bare X server leaves it as it was, and its
    // pixels then show nothing of the letterbox.
    std::vector<std::uint8_t> bgr;
    int w = 0, h = 0;
    ASSERT_TRUE(Read(bgr, w, h));
    if (w > 800) {
        bool seen = false;
        for (int attempt = 0; attempt < 40 && !seen; ++attempt) {
            Window.DrawDib(0, 0, quads.View());
            // The view was taken once, before the loop; pixels are judged only when the window has
            // the size that view belongs to. The frame is drawn anew on each attempt because the
            // window may still be changing.
            if (!Read(bgr, w, h) || v != platform::LetterboxRect(w, h, 800, 600)) {
                SleepMs(50);
                continue;
            }
            const auto at = [&](int x, int y) { return &bgr[(static_cast<std::size_t>(y) * w + x) * 3]; };
            const auto is = [](const std::uint8_t* p, const std::uint8_t* c) {
                return p[0] == c[0] && p[1] == c[1] && p[2] == c[2];
            };
            const std::uint8_t black[3] = {0, 0, 0};
            // Samples the centre of each quadrant, far from the blended seams, and the middle of
            // both bars. On a 1280 x 1024 window the view starts at y 32, so the bars are read at
            // y 16 and 1007.
            seen = is(at(v.X + v.Width / 4, v.Y + v.Height / 4), colours[0]) &&
                   is(at(v.X + 3 * v.Width / 4, v.Y + v.Height / 4), colours[1]) &&
                   is(at(v.X + v.Width / 4, v.Y + 3 * v.Height / 4), colours[2]) &&
                   is(at(v.X + 3 * v.Width / 4, v.Y + 3 * v.Height / 4), colours[3]) &&
                   (v.Y > 0 ? is(at(w / 2, v.Y / 2), black) && is(at(w / 2, h - 1 - v.Y / 2), black)
                            : is(at(v.X / 2, h / 2), black) && is(at(w - 1 - v.X / 2, h / 2), black));
            if (!seen) SleepMs(50);
        }
        EXPECT_TRUE(seen) << "the letterboxed picture did not show";
    } else {
        std::printf("no window manager carried the switch out; the letterbox's pixels were not read\n");
    }
    EXPECT_TRUE(Window.SetFullScreen(false));
    EXPECT_FALSE(Window.IsFullScreen());
}

#endif

TEST(SdlMainWindowHeadless, OpensOnTheDummyDriverAndTakesFrames) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "runs with SDL's dummy video driver";
    platform::SdlMainWindow w;
    ASSERT_TRUE(w.Open("t", 64, 48));
    EXPECT_TRUE(w.IsOpen());
    EXPECT_EQ(w.X11Window(), 0u);
    std::vector<std::uint8_t> pixels(64 * 3 * 48, 9);
    platform::DibView v;
    v.Width = 64;
    v.Height = 48;
    v.BitCount = 24;
    v.Stride = 64 * 3;
    v.Pixels = pixels.data();
    // The rectangle starts outside the window and ends at 90 on both axes, past the window and the
    // 64 x 48 source, so both have to be clipped.
    w.DrawDibRect(-10, -10, 100, 100, v, 0, 0);
    // Just 4 x 8 pixels of this one fall inside the window.
    w.DrawDibRect(60, 40, 100, 100, v, 60, 40);
    // Message boxes are parented to the window while it is open.
    EXPECT_NE(w.NativeWindow(), nullptr);
    w.Close();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(w.NativeWindow(), nullptr);
    // A width of 0 is refused with false, on an object that has already been opened and closed.
    EXPECT_FALSE(w.Open("t", 0, 48));
}

} // namespace
