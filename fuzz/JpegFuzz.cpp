// A JPEG entry as the picture loader takes it: the length comes from the
// archive, so it is tried as the whole file, cut short, and beyond the end.

#include "fuzz/FuzzSupport.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteInput({data, size});
    fuzzsupport::HandleCheck handles;
    const auto whole = static_cast<std::uint32_t>(size);
    const bool jfif = size >= 10 && std::memcmp(data + 6, "JFIF", 4) == 0;
    for (const std::uint32_t stated : {whole, whole / 2, whole + 4096}) {
        TDIBUnit unit;
        unit.LoadImage(platform::FileOpenRead(path), stated, true);
        if (!unit.Pixels) continue;
        // Mutated inputs lose their marker and are read as other pictures.
        if (jfif) fuzzsupport::Require(unit.BytesPerPixel == 3, "a JPEG picture that is not 24-bit");
        fuzzsupport::RequireWholeUnit(&unit);
        if (unit.Width <= 0 || unit.Height <= 0) continue;
        TDIBBox& box = fuzzsupport::Screen(std::min(unit.Width, 512), std::min(unit.Height, 512));
        box.Draw(nullptr, &unit, 0, 0);
        box.DrawHalf(nullptr, &unit, 0, 0);
    }
    return 0;
}
