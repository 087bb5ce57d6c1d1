// A picture file (BM, or BC with its TX04 stream) loaded as the game loads
// one, then drawn whole by the blits that visit every row, so a unit whose
// rows are not all there is found.

#include "fuzz/FuzzSupport.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Large enough for the seeds to be drawn whole; larger pictures are drawn
// clipped at their corners.
constexpr std::int32_t MaxScreen = 512;

void DrawEverywhere(TDIBUnit& unit) {
    if (!unit.Pixels || unit.Width <= 0 || unit.Height <= 0) return;
    TDIBBox& box = fuzzsupport::Screen(std::clamp(unit.Width, 1, MaxScreen), std::clamp(unit.Height, 1, MaxScreen));
    const std::int32_t w = box.Width, h = box.Height;
    box.Draw(nullptr, &unit, 0, 0);
    box.Draw(nullptr, &unit, w - unit.Width, h - unit.Height);
    box.Draw(nullptr, &unit, -1, -1);
    box.DrawOpacity(nullptr, &unit, 0, 0, 128);
    box.DrawHalf(nullptr, &unit, 0, 0);
    TDIBUnit wide;
    wide.Create(w, h, 32);
    box.Draw(&wide, &unit, 0, 0);
    const std::unique_ptr<TDIBUnit> copy = unit.Clone();
    fuzzsupport::RequireWholeUnit(copy.get());
    box.Draw(nullptr, copy.get(), 1, 1);
    const std::unique_ptr<TDIBUnit> small = unit.Resized(std::max(1, w / 3), std::max(1, h / 2));
    if (small) box.Draw(nullptr, small.get(), 0, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteInput({data, size});
    fuzzsupport::HandleCheck handles;
    {
        TDIBUnit unit;
        unit.LoadFromFileAndClose(platform::FileOpenRead(path));
        fuzzsupport::RequireWholeUnit(&unit);
        DrawEverywhere(unit);
    }
    {
        // Over a picture already held, and with the handle left to the
        // caller, as an image set reads one picture after another.
        TDIBUnit unit;
        unit.Create(3, 2, 24);
        const platform::FileHandle h = platform::FileOpenRead(path);
        unit.LoadFromFile(h);
        platform::FileClose(h);
        fuzzsupport::RequireWholeUnit(&unit);
        DrawEverywhere(unit);
    }
    return 0;
}
