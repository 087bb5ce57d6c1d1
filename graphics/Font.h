#pragma once

#include <cstdint>
#include <string>

// The class library's font as the game uses it: a face name (Shift-JIS) and a
// height, negative for the character height in pixels, positive for the cell
// height. A new font is the class library's default on a Japanese system.
class TFont {
public:
    std::string Name = "ＭＳ Ｐゴシック";
    std::int32_t Height = -12;

    // Takes over every property of the other font.
    void Assign(const TFont& other) { *this = other; }
};
