#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class TArcLoad;
class TDIBBox;
class TDIBUnit;
struct tagSYSTEMDATA;

// One row of the built-in layout table; each field fills the layout field
// of the same meaning.
struct tagLAYOUTDEF {
    // Null ends the table.
    const char* Name;
    // Character height in pixels.
    std::int32_t Size;
    std::int32_t X;
    std::int32_t Y;
    std::int32_t Columns;
    std::int32_t Rows;
    std::int32_t CharGap;
    std::int32_t LineGap;
    // 0 left, 2 centred.
    std::int32_t Align;
    // Indices into the compositor's 16 text colours.
    std::int16_t ShadowColour;
    std::int16_t OutlineColour;
    // File name of the frame picture, or null.
    const char* FramePicture;
    // Used only with a frame picture.
    std::int32_t FrameX;
    std::int32_t FrameY;
};

// The twelve layouts every part of the game finds by name, and the row that
// ends them. With a frame picture the origin counts from the frame.
inline constexpr std::array<tagLAYOUTDEF, 13> BuiltinLayoutTable{{
    {"イベント", 20, 266, 46, 26, 3, 0, 6, 0, 14, 8, "MainWin.bmp", 0, 424},
    {"イベント名前", 20, 266, 442, 12, 1, 0, 6, 0, 14, 8, nullptr, 0, 0},
    {"選択パネル", 28, 30, 15, 20, 1, 0, 0, 2, 8, 14, "N_SEL.BMP", 0, 0},
    {"選択パネルF", 28, 30, 15, 20, 1, 0, 0, 2, 8, 14, "F_SEL.BMP", 0, 0},
    {"History", 24, 20, 30, 25, 20, 0, 1, 0, 0, 8, nullptr, 0, 0},
    {"設定", 20, 92, 352, 12, 1, 1, 3, 0, 14, 8, nullptr, 0, 0},
    {"FileT", 22, 230, 15, 18, 2, 0, 2, 0, 14, 8, nullptr, 0, 0},
    {"FileM", 18, 220, 72, 26, 3, -1, 2, 0, 14, 8, nullptr, 0, 0},
    {"入力", 28, 21, 6, 4, 1, 2, 2, 0, 8, 14, "TYPEWIN.BMP", 319, 349},
    {"アタック漢字", 28, 298, 142, 14, 1, 2, 0, 2, 8, 14, nullptr, 0, 0},
    {"アタックかな", 28, 110, 240, 19, 1, 2, 0, 0, 8, 14, nullptr, 0, 0},
    {"イベント漢字", 28, 110, 138, 19, 1, 2, 0, 2, 8, 14, nullptr, 0, 0},
    {nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0},
}};

// Glyph-cache slots of a layout that needs a cache of its own; the settings
// sample shows a handful of characters and gets a small one.
inline constexpr std::int32_t LayoutCacheSlots = 1024;
inline constexpr std::int32_t SettingsSampleCacheSlots = 32;
inline constexpr std::int32_t CompositorFontHeight = -28;
inline constexpr std::int32_t CompositorCacheSlots = 1024;

// The faces the settings screen offers, in its order; the first is the one
// used when the system data names none of them.
inline constexpr std::array<std::string_view, 2> OfferedFaces{"ＭＳ ゴシック", "ＭＳ 明朝"};

struct FaceChoice {
    std::string Name;
    // Position in the list of faces.
    std::int32_t Index;
};

// The face in use: the wanted one when the list offers it, else
// "ＭＳ ゴシック" (empty or unknown faces included).
FaceChoice ChooseFace(std::string_view wanted, std::span<const std::string_view> faces = OfferedFaces);

// The compositor's own font in that face at 28 pixels, with its glyph cache.
void SetCompositorFont(TDIBBox& box, std::string_view face);

// The frame picture of a layout: the compositor's picture of that name when
// it is loaded, else "DATA\" + name from the data archive (loaded under the
// bare name), else the loose file "DATA\" + name. Null when none is found.
TDIBUnit* FindFramePicture(TDIBBox& box, TArcLoad* dataArchive, std::string_view name);

// The layouts of the table, in its order, each in the face, with its frame
// picture, text rectangle and glyph cache. The compositor's font and cache
// must be set before.
void BuildBuiltinLayouts(TDIBBox& box, TArcLoad* dataArchive, std::string_view face,
                         std::span<const tagLAYOUTDEF> table = BuiltinLayoutTable);

// Probes the anti-aliased glyphs anew on every start (a machine that failed
// once may work now), records the outcome in the system data and sets the
// compositor's text switches from it.
void ApplyTextSwitches(TDIBBox& box, tagSYSTEMDATA& data);
