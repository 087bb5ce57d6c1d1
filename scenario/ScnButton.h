#pragma once

#include "graphics/Rect.h"

#include <cstdint>
#include <string>

// A button on screen: a choice, a picture or an animation the reader can
// click. The buttons' own role fills in what each kind needs.
struct tagSBUTTON {
    std::string Name;
    std::string Caption;
    std::string Target;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    TRect HitRect;
    std::int32_t Kind = 0;
};

// A word of the message text that lights up under the mouse.
struct LINKWORDS {
    std::string Text;
    TRect Rect;
};
