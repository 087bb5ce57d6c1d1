#pragma once

#include <cstdint>
#include <string>

// A font as the game chooses it: a Windows face name (Shift-JIS) and a
// height, negative for the character height and positive for the cell height.
struct TFont {
    std::string Name;
    std::int32_t Height = 0;
};

// The transform handed to the glyph service with every glyph request: four
// 16.16 fixed-point values, the identity unless set otherwise.
struct TGlyphMatrix {
    std::int32_t M11 = 0x10000;
    std::int32_t M12 = 0;
    std::int32_t M21 = 0;
    std::int32_t M22 = 0x10000;
};
