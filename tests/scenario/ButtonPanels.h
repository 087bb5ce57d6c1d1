#pragma once

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/TextLayout.h"

#include <cstdint>
#include <memory>

namespace testsupport {

// A 24-bit panel picture of one colour.
inline std::unique_ptr<TDIBUnit> Panel(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    auto u = std::make_unique<TDIBUnit>();
    u->Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = u->GetRow(y) + x * 3;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    return u;
}

// The panel pair "選択パネル" / "選択パネルF" of the choice tests: 60 x 30
// frames at (10, 20), blue (200) and green (200).
struct Panels {
    std::unique_ptr<TDIBUnit> Normal = Panel(60, 30, 200, 0, 0);
    std::unique_ptr<TDIBUnit> Focus = Panel(60, 30, 0, 200, 0);
    explicit Panels(TDIBBox& box) {
        tagTXTLAYOUT* n = box.NewLayout();
        n->LayoutName = "選択パネル";
        n->FrameUnit = Normal.get();
        n->FrameX = 10;
        n->FrameY = 20;
        tagTXTLAYOUT* f = box.NewLayout();
        f->LayoutName = "選択パネルF";
        f->FrameUnit = Focus.get();
        f->FrameX = 10;
        f->FrameY = 20;
    }
};

} // namespace testsupport
