#pragma once

#include "graphics/DibUnit.h"
#include "tests/fixtures/Units.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace testsupport {

inline std::string Describe(const fixtures::Pixel& p, int bpp) {
    std::ostringstream s;
    s << "(B " << int(p.B) << ", G " << int(p.G) << ", R " << int(p.R);
    if (bpp == 4) s << ", A " << int(p.A);
    s << ")";
    return s.str();
}

// Every pixel of two units of one shape, compared exactly; the first few
// differences are named, and both frames are written out for a person to see.
inline ::testing::AssertionResult SamePixels(const TDIBUnit& actual, const TDIBUnit& expected) {
    if (actual.Width != expected.Width || actual.Height != expected.Height ||
        actual.BytesPerPixel != expected.BytesPerPixel)
        return ::testing::AssertionFailure() << "units differ in shape";
    std::ostringstream out;
    int differences = 0;
    for (int y = 0; y < actual.Height; ++y)
        for (int x = 0; x < actual.Width; ++x) {
            const fixtures::Pixel a = fixtures::GetPixel(actual, x, y), e = fixtures::GetPixel(expected, x, y);
            if (a == e) continue;
            if (differences++ < 8)
                out << "\n  (" << x << ", " << y << "): " << Describe(a, actual.BytesPerPixel) << " expected "
                    << Describe(e, actual.BytesPerPixel);
        }
    if (differences == 0) return ::testing::AssertionSuccess();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string base = info ? std::string(info->test_suite_name()) + "." + info->name() : "frame";
    std::string label;
    for (char c : base) label += (c == '/' ? '_' : c);
    fixtures::DumpUnit(actual, label + ".actual");
    fixtures::DumpUnit(expected, label + ".expected");
    return ::testing::AssertionFailure() << differences << " pixels differ:" << out.str();
}

} // namespace testsupport
