#pragma once

#include "graphics/Bal.h"

#include <cstdint>
#include <string>
#include <string_view>

// One animation of a bundle being played on the back buffer. The compositor
// steps, draws and erases it (TDIBBox::StepAnim and the others); its owner
// sets the position, animation, step and wait directly.
struct SOANM {
    SOANM();
    // Gives up the player's reference to its bundle.
    ~SOANM();
    SOANM(const SOANM&) = delete;
    SOANM& operator=(const SOANM&) = delete;

    TBal* SoBal = nullptr;
    std::string FullName;
    std::string AnimPart;
    std::string SetPart;
    std::int32_t PosX = 0;
    std::int32_t PosY = 0;
    std::int32_t AnimIndex = 0;
    std::int32_t Step = 0;
    std::int32_t Wait = 0;
    // The image or pattern op whose picture is on screen.
    const tagANMOP* LastOp = nullptr;

    // Takes a reference to the bundle (and gives up the one it had).
    void SetBal(TBal* bundle);
    // "set.animation": the part after the last '.' names the animation.
    void SetName(std::string_view text);
};
