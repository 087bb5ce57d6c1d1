#pragma once

#include "graphics/DibUnit.h"
#include "tests/fixtures/Units.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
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

// A unit of the given depth filled with a pattern that differs for every
// seed; 8-bit units get a pattern of indices.
inline std::unique_ptr<TDIBUnit> Patterned(int w, int h, int bits, int seed) {
    auto u = fixtures::MakeUnit(w, h, bits);
    fixtures::FillUnit(*u, [&](int x, int y) {
        fixtures::Pixel p = fixtures::PatternPixel(x, y, seed);
        if (bits != 32) p.A = 0;
        if (bits == 8) p = fixtures::Pixel{static_cast<std::uint8_t>((x * 37 + y * 91 + seed) & 255), 0, 0, 0};
        return p;
    });
    return u;
}

// The expected destination: what each pixel becomes, from its old value and
// its position.
inline std::unique_ptr<TDIBUnit> Expect(const TDIBUnit& before,
                                        const std::function<fixtures::Pixel(int x, int y, fixtures::Pixel old)>& f) {
    auto e = fixtures::MakeUnit(before.Width, before.Height, before.BytesPerPixel * 8);
    for (int y = 0; y < before.Height; ++y)
        for (int x = 0; x < before.Width; ++x) fixtures::SetPixel(*e, x, y, f(x, y, fixtures::GetPixel(before, x, y)));
    return e;
}

inline std::unique_ptr<TDIBUnit> Copy(const TDIBUnit& u) {
    return Expect(u, [](int, int, fixtures::Pixel p) { return p; });
}

inline bool Inside(const TDIBUnit& u, int x, int y) { return x >= 0 && y >= 0 && x < u.Width && y < u.Height; }

} // namespace testsupport
