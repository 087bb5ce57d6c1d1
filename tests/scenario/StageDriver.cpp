/*
 * Adds generated pictures and a headless window to the scenario driver, for tests that look at
 * what reaches the screen. AddFlat and AddRule gather pictures in memory and have to be called
 * before Play, which writes them to an archive, opens it for the player and starts the script. The
 * repaint hook set in the constructor presents the dirty part of the back buffer to the window, so
 * Shown reads what was presented, not what has merely been drawn.
 */
#include "tests/scenario/StageDriver.h"

#include <gtest/gtest.h>

namespace testsupport {

StageDriver::StageDriver(int width, int height) : ScnDriver(width, height) {
    Window.Open("stage", width, height);
    // The hook keeps a plain pointer to this driver, so the object must stay where it is for as
    // long as the player can repaint.
    Player->Hooks.Repaint = decltype(Player->Hooks.Repaint)::Function(this, [](void* c, TScnPlay*) {
        auto* d = static_cast<StageDriver*>(c);
        ++d->Repaints;
        d->Box.PresentDirty(d->Window);
    });
}

void StageDriver::AddFlat(const std::string& dir, const std::string& name, int w, int h, fixtures::Pixel colour,
                          std::int16_t x, std::int16_t y) {
    fixtures::Picture p;
    p.Width = w;
    p.Height = h;
    p.BitCount = 24;
    p.X = x;
    p.Y = y;
    const int stride = fixtures::PictureStride(w, 24);
    p.Pixels.assign(static_cast<std::size_t>(stride * h), 0);
    // With a single colour the row order makes no difference, so rows are not turned over as in
    // AddRule. Stepping by the stride leaves any padding bytes at zero.
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < w; ++i) {
            std::uint8_t* px = &p.Pixels[static_cast<std::size_t>(r * stride + 3 * i)];
            px[0] = colour.B;
            px[1] = colour.G;
            px[2] = colour.R;
        }
    Pictures.Add(dir, name, fixtures::WriteBM(p));
}

void StageDriver::AddRule(const std::string& dir, const std::string& name, int w, int h,
                          const std::function<std::uint8_t(int, int)>& value) {
    fixtures::Picture p;
    p.Width = w;
    p.Height = h;
    p.BitCount = 8;
    const int stride = fixtures::PictureStride(w, 8);
    // Row r of the picture goes to stored row h - 1 - r: with a height of 4, value(i, 0) fills
    // stored row 3.
    p.Pixels.assign(static_cast<std::size_t>(stride * h), 0);
    // Rows are stored bottom-up.
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < w; ++i) p.Pixels[static_cast<std::size_t>((h - 1 - r) * stride + i)] = value(i, r);
    // A grey ramp makes the index and the grey level the same number: 128 becomes 0x808080.
    for (std::uint32_t i = 0; i < 256; ++i) p.Palette.push_back(i * 0x010101u);
    Pictures.Add(dir, name, fixtures::WriteBM(p));
}

void StageDriver::OpenPictures() {
    const std::string path = Dir / "Pelmira.arc";
    // gtest's ASSERT macros return without a value, so this function has to be void and report a
    // failure through gtest.
    ASSERT_TRUE(Pictures.WriteTo(path));
    Player->PictureArc = std::make_unique<TArcLoad>(Messages);
    ASSERT_TRUE(Player->PictureArc->Open(path));
}

void StageDriver::Play(std::u8string_view source) {
    // The archive must be with the player before the start, since the script's first records may
    // already ask for a picture.
    UseScenario(source, false);
    OpenPictures();
    Start("start");
}

fixtures::Pixel StageDriver::Shown(int x, int y) const {
    // The window's bytes come as blue, green, red; the fourth component is set to 0 so that
    // comparisons do not depend on it.
    const std::uint8_t* p = Window.ClientPixel(x, y);
    return {p[0], p[1], p[2], 0};
}

int StageDriver::UpdatesIn(std::int32_t mode, int maxFrames) {
    int n = 0;
    // The limit keeps a mode that does not end from hanging the test. A result equal to maxFrames
    // can therefore mean that the mode is still on, and 0 that the player was not in it at the
    // start.
    while (Player->Mode == mode && n < maxFrames) {
        Frame();
        ++n;
    }
    return n;
}

} // namespace testsupport
