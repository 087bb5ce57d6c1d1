#pragma once

#include <cstddef>
#include <cstdint>

// The block of the player that a save image copies byte for byte, with its
// four kinds of record. Slot files of every version of the game hold this
// layout, so every field keeps its offset and the two padding words stay.
// Texts are zero-terminated Shift-JIS in fixed fields, never written past
// their end.

// One picture layer.
struct tagLAYERREC {
    char PictureName[80];
    std::int16_t Mode;  // 1: shown
    std::int16_t X;
    std::int16_t Y;
};

// One open message window: its layout, the page of text records it shows,
// and where the next record goes.
struct tagWINDOWREC {
    static constexpr std::size_t StoredSize = 2051;
    // Flags bits.
    static constexpr std::int32_t FlagUp = 1;        // bit 0: the window is drawn
    static constexpr std::int32_t FlagPageEnded = 2; // bit 1: the page has ended

    std::int16_t LayoutNumber;
    std::int16_t SlotNumber;
    char FaceName[64];
    std::int32_t Flags;
    std::int32_t StoredCount;
    std::uint8_t Continue;
    char NamePlate[64];
    std::uint8_t Stored[StoredSize];
    // Offset of the next stored record from the start of this record; a
    // reader recomputes it from the stored records.
    std::uint32_t AppendPosition;
};

// One overlay picture or animation.
struct tagOVERLAYREC {
    char SetName[64];
    char ItemName[64];
    std::int16_t Zero1;
    std::int16_t Zero2;
    std::int16_t Kind;  // 0 bundle pattern, 1 image-set picture, 2 bundle animation
};

// One button on screen.
struct tagBUTTONREC {
    char Name[48];
    char Caption[64];
    char Target[128];
    std::int16_t X;
    std::int16_t Y;
    std::int16_t Left;
    std::int16_t Top;
    std::int16_t Right;
    std::int16_t Bottom;
    std::int16_t Kind;
};

struct tagSCNSTATE {
    static constexpr int MaxLayers = 9;
    static constexpr int MaxWindows = 8;
    static constexpr int MaxOverlays = 21;
    static constexpr int MaxButtons = 64;

    std::int32_t WindowIndex;
    // The mode to return to after a pan, an effect or a transition; a save
    // writes the mode of the moment here.
    std::int32_t SavedMode;
    std::int32_t LayerCount;
    std::int32_t WindowCount;
    std::int32_t OverlayCount;
    std::int32_t Reserved;
    std::int32_t ButtonCount;
    std::int32_t CallDepth;  // call-stack entries + 1, written by a save
    std::int32_t MenuValue;  // the value of control command 29
    tagLAYERREC Layers[MaxLayers];
    std::uint8_t Padding1[2];
    tagWINDOWREC Windows[MaxWindows];
    tagOVERLAYREC Overlays[MaxOverlays];
    std::uint8_t Padding2[2];
    tagBUTTONREC Buttons[MaxButtons];
};

static_assert(sizeof(tagLAYERREC) == 86);
static_assert(offsetof(tagLAYERREC, Mode) == 80 && offsetof(tagLAYERREC, Y) == 84);

static_assert(sizeof(tagWINDOWREC) == 2196);
static_assert(offsetof(tagWINDOWREC, SlotNumber) == 2);
static_assert(offsetof(tagWINDOWREC, FaceName) == 4);
static_assert(offsetof(tagWINDOWREC, Flags) == 68);
static_assert(offsetof(tagWINDOWREC, StoredCount) == 72);
static_assert(offsetof(tagWINDOWREC, Continue) == 76);
static_assert(offsetof(tagWINDOWREC, NamePlate) == 77);
static_assert(offsetof(tagWINDOWREC, Stored) == 141);
static_assert(offsetof(tagWINDOWREC, AppendPosition) == 2192);

static_assert(sizeof(tagOVERLAYREC) == 134);
static_assert(offsetof(tagOVERLAYREC, ItemName) == 64 && offsetof(tagOVERLAYREC, Kind) == 132);

static_assert(sizeof(tagBUTTONREC) == 254);
static_assert(offsetof(tagBUTTONREC, Caption) == 48 && offsetof(tagBUTTONREC, Target) == 112);
static_assert(offsetof(tagBUTTONREC, X) == 240 && offsetof(tagBUTTONREC, Kind) == 252);

static_assert(offsetof(tagSCNSTATE, SavedMode) == 4);
static_assert(offsetof(tagSCNSTATE, WindowCount) == 12);
static_assert(offsetof(tagSCNSTATE, ButtonCount) == 24);
static_assert(offsetof(tagSCNSTATE, CallDepth) == 28);
static_assert(offsetof(tagSCNSTATE, MenuValue) == 32);
static_assert(offsetof(tagSCNSTATE, Layers) == 36);
static_assert(offsetof(tagSCNSTATE, Padding1) == 810);
static_assert(offsetof(tagSCNSTATE, Windows) == 812);
static_assert(offsetof(tagSCNSTATE, Overlays) == 18380);
static_assert(offsetof(tagSCNSTATE, Padding2) == 21194);
static_assert(offsetof(tagSCNSTATE, Buttons) == 21196);
static_assert(sizeof(tagSCNSTATE) == 37452);
