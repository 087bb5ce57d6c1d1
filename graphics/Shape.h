#pragma once

#include <cstdint>

// The pen and brush the rounded rectangles of the text drawing are drawn
// with; colours are red in the low byte, then green, then blue.
struct TPen {
    std::int32_t Style = 0;
    std::int32_t Width = 1;
    std::uint32_t Colour = 0;
};

struct TBrush {
    std::int32_t Style = 0;
    std::uint32_t Colour = 0;
    std::int32_t Hatch = 0;
};
