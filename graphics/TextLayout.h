#pragma once

#include "graphics/Font.h"

#include <string>

// One place where the game writes text: its font, grid, colours and the state
// of the text being written. Only what the compositor itself touches so far.
struct tagTXTLAYOUT {
    std::string LayoutName;
    TFont LayoutFont;
};
