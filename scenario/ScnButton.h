#pragma once

#include "graphics/Rect.h"

#include <cstdint>
#include <memory>
#include <string>

class TBal;
class TDIBUnit;
class TMBF;
struct SOANM;
struct tagTXTLAYOUT;

// A button on screen: a choice, a picture or an animation the reader can
// click. What it draws with belongs to it: its two panel pictures, its
// player and the image set loaded for it go with the button.
struct tagSBUTTON {
    static constexpr std::int32_t KindLayout = 0;
    static constexpr std::int32_t KindPattern = 1;
    static constexpr std::int32_t KindAnim = 2;
    static constexpr std::int32_t KindSlider = 3;
    static constexpr std::int32_t KindImage = 4;

    tagSBUTTON();
    ~tagSBUTTON();
    tagSBUTTON(const tagSBUTTON&) = delete;
    tagSBUTTON& operator=(const tagSBUTTON&) = delete;

    std::string Name;
    std::string Caption;
    std::string Target;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    // Outside on all four sides. A slider keeps its pattern number in Left
    // and its hovered item in Right.
    TRect HitRect;
    std::int32_t Kind = 0;
    std::int32_t Register = 0;
    tagTXTLAYOUT* Layout = nullptr;
    std::unique_ptr<TDIBUnit> NormalPicture;
    std::unique_ptr<TDIBUnit> FocusPicture;
    // Kinds 1 and 3: a bundle of the compositor's list, not counted here.
    TBal* Bundle = nullptr;
    std::unique_ptr<SOANM> Player;
    // Kind 4: in the compositor's list, freed by whoever deletes the button.
    TMBF* Images = nullptr;
};

// A word of the message text that lights up under the mouse; its rectangle
// is outside on all four sides.
struct LINKWORDS {
    std::string Text;
    TRect Rect;
};
