#pragma once

#include "graphics/Font.h"
#include "graphics/Rect.h"
#include "platform/Glyphs.h"

#include <cstdint>
#include <memory>
#include <string>

class TDIBUnit;
class TFontCash;

// One place where the game writes text: its font, an origin, a grid of rows
// and columns with gaps, an alignment, three colours, an optional frame
// picture, and the state of the text being written there. Heights are the
// font's Height, which the game's layouts set negative (the character height
// with a minus sign), so that a gap minus the height is the gap plus the
// character size.
struct tagTXTLAYOUT {
    std::string LayoutName;
    TFont LayoutFont;
    // Relative to FrameX, FrameY with a frame picture, else on the screen (or
    // in the target unit for DrawString).
    std::int32_t OriginX = 0;
    std::int32_t OriginY = 0;
    std::int32_t Rows = 0;
    std::int32_t Columns = 0;
    // Row pitch LineGap - height, column pitch CharGap - height.
    std::int32_t LineGap = 0;
    std::int32_t CharGap = 0;
    std::int32_t LineChars = 0;
    std::int32_t Row = 0;
    std::int32_t TextLength = 0;
    std::int32_t LineStartX = 0;
    std::int32_t CursorX = 0;
    std::int32_t CursorY = 0;
    std::int32_t FontCellWidth = 0;
    std::int32_t FontCellHeight = 0;
    // 0 left, 1 right against the columns, 2 centred; anything else is left.
    std::int32_t Align = 0;
    std::int16_t ListIndex = 0;
    // Indices into the compositor's 16 text colours.
    std::int16_t TextColour = 0;
    std::int16_t ShadowColour = 0;
    std::int16_t OutlineColour = 0;
    std::uint8_t WindowActive = 0;
    // Left, top, right, bottom on the screen, never beyond it.
    TRect TextRect;
    std::string SpeakerName;
    std::string FacePictureName;
    // Not owned: frames belong to the compositor's picture list, the other
    // units to the compositor's work units or the scenario player.
    TDIBUnit* FrameUnit = nullptr;
    std::int32_t FrameX = 0;
    std::int32_t FrameY = 0;
    TDIBUnit* FaceUnit = nullptr;
    TDIBUnit* WindowUnit = nullptr;
    TDIBUnit* NamePlateUnit = nullptr;
    // Zero-terminated Shift-JIS; the caller keeps it alive while it is drawn.
    const char* CurrentText = nullptr;
    // Set only for the length of a drawing pass: the layout's font as the
    // text output draws with it. DrawChar draws nothing outside a pass.
    platform::FontFace* SavedFont = nullptr;
    std::int32_t FontDescent = 0;
    TDIBUnit* DrawTarget = nullptr;
    // Shared by every layout of the same face and height, and with the
    // compositor's own cache; the last user to let go of it frees it.
    std::shared_ptr<TFontCash> LayoutFontCash;
    // 1 when this layout made its cache.
    std::uint8_t OwnsFontCash = 0;

    // LayoutFont as opened from the glyph service, kept until the font's
    // face or height changes.
    std::unique_ptr<platform::FontFace> OpenedFace;
    std::string OpenedName;
    std::int32_t OpenedHeight = 0;
};
