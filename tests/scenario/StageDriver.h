#pragma once

#include "platform/MainWindow.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/PictureWriter.h"
#include "tests/fixtures/Units.h"
#include "tests/scenario/ScnDriver.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace testsupport {

// A player with a picture archive of flat-colour pictures and a headless
// window that receives the back buffer's dirty part at every present, for
// the tests of layers, transitions, effects and overlays.
class StageDriver : public ScnDriver {
public:
    StageDriver(int width = 64, int height = 48);

    fixtures::ArcgWriter Pictures;
    platform::HeadlessMainWindow Window;

    // A 24-bit picture of one colour, with its stored position.
    void AddFlat(const std::string& dir, const std::string& name, int w, int h, fixtures::Pixel colour,
                 std::int16_t x = 0, std::int16_t y = 0);
    // An 8-bit picture whose pixel (x, y) holds value(x, y).
    void AddRule(const std::string& dir, const std::string& name, int w, int h,
                 const std::function<std::uint8_t(int, int)>& value);
    // Writes the pictures and hands the archive to the player.
    void OpenPictures();
    // Assembles the source, opens the pictures and starts "start".
    void Play(std::u8string_view source);

    fixtures::Pixel Back(int x, int y) const { return fixtures::GetPixel(*Box.BackBuffer, x, y); }
    fixtures::Pixel Shown(int x, int y) const;
    // Updates until the mode leaves m; the number of updates taken.
    int UpdatesIn(std::int32_t mode, int maxFrames = 2000);
};

} // namespace testsupport
