#pragma once

#include <cstdint>

// The pen and brush the rounded rectangles of the text drawing are drawn
// with; colours are red in the low byte, then green, then blue.
struct TPen {
    // The window system's styles: 5 draws no outline; every other style is
    // drawn solid.
    static constexpr std::int32_t NullStyle = 5;
    std::int32_t Style = 0;
    // A width of 0 or less is one pixel.
    std::int32_t Width = 1;
    std::uint32_t Colour = 0;
};

struct TBrush {
    // 0 fills the inside solid, 1 (hollow) leaves it alone.
    static constexpr std::int32_t SolidStyle = 0;
    static constexpr std::int32_t HollowStyle = 1;
    std::int32_t Style = 0;
    std::uint32_t Colour = 0;
    std::int32_t Hatch = 0;
};
