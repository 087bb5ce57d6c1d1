#pragma once

#include "graphics/DibUnit.h"
#include "tests/fixtures/Png.h"
#include "tests/fixtures/Units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace testsupport {

// A frame against the stored picture folder/name.png, every pixel exactly;
// PELMIRA_UPDATE_GOLDEN=1 writes the picture instead. A frame that differs
// is written beside the test's output as prefix.name.actual.
inline ::testing::AssertionResult MatchesGolden(const TDIBUnit& frame, const std::string& folder,
                                                const std::string& name, const std::string& prefix) {
    const std::string path = folder + "/" + name + ".png";
    const platform::DibView view = fixtures::ViewOf(frame);
    if (const char* update = std::getenv("PELMIRA_UPDATE_GOLDEN"); update && *update == '1') {
        if (!fixtures::WritePng(path, view)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    fixtures::PngPicture golden;
    if (!fixtures::ReadPng(path, golden))
        return ::testing::AssertionFailure() << "no golden picture " << path << " (PELMIRA_UPDATE_GOLDEN=1 makes it)";
    if (golden.Width != frame.Width || golden.Height != frame.Height)
        return ::testing::AssertionFailure() << name << ": the golden picture has another size";
    std::ostringstream out;
    int differences = 0;
    for (int y = 0; y < frame.Height; ++y)
        for (int x = 0; x < frame.Width; ++x) {
            const fixtures::Pixel p = fixtures::GetPixel(frame, x, y);
            const std::uint8_t* g = &golden.Rgb[(static_cast<std::size_t>(y) * golden.Width + x) * 3];
            if (p.R == g[0] && p.G == g[1] && p.B == g[2]) continue;
            if (differences++ < 8)
                out << "\n  (" << x << ", " << y << "): R " << int(p.R) << " G " << int(p.G) << " B " << int(p.B)
                    << ", golden R " << int(g[0]) << " G " << int(g[1]) << " B " << int(g[2]);
        }
    if (differences == 0) return ::testing::AssertionSuccess();
    fixtures::DumpUnit(frame, prefix + "." + name + ".actual");
    return ::testing::AssertionFailure() << name << ": " << differences << " pixels differ" << out.str();
}

} // namespace testsupport
