/*
 * Turns a table of layout definitions into the box's text layouts, each with font, position,
 * optional frame picture and glyph cache. Frames are looked for among the loaded pictures, then in
 * the archive, then on disk. The other functions choose a font face and set the box-wide font and
 * text switches.
 */
#include "shell/BuiltinLayouts.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/TextLayout.h"
#include "shell/SystemData.h"

#include <algorithm>

FaceChoice ChooseFace(std::string_view wanted, std::span<const std::string_view> faces) {
    const auto indexOf = [&](std::string_view name) {
        const auto it = std::find(faces.begin(), faces.end(), name);
        return it == faces.end() ? -1 : static_cast<std::int32_t>(it - faces.begin());
    };
    std::int32_t index = wanted.empty() ? -1 : indexOf(wanted);
    // A face missing from the list gives way to the fallback, whose index is -1 if the list lacks
    // it too.
    if (index >= 0) return {std::string(wanted), index};
    const std::string_view fallback = "ＭＳ ゴシック";
    return {std::string(fallback), indexOf(fallback)};
}

void SetCompositorFont(TDIBBox& box, std::string_view face) {
    box.Font->Name = face;
    box.Font->Height = CompositorFontHeight;
    box.SetDefaultFont(CompositorCacheSlots);
}

TDIBUnit* FindFramePicture(TDIBBox& box, TArcLoad* dataArchive, std::string_view name) {
    if (TDIBUnit* loaded = box.FindPicture(name)) return loaded;
    const std::string path = std::string("DATA\\").append(name);
    if (dataArchive && dataArchive->Locate(path)) {
        TDIBUnit* picture = box.LoadPicture(dataArchive->Handle, name);
        // The loader closed the handle; the archive must not close it again.
        dataArchive->Reset();
        return picture;
    }
    // The archive said it has no such entry; a frame copied loose into the
    // game folder still serves.
    return box.LoadPictureFile(path);
}

void BuildBuiltinLayouts(TDIBBox& box, TArcLoad* dataArchive, std::string_view face,
                         std::span<const tagLAYOUTDEF> table) {
    for (const tagLAYOUTDEF& row : table) {
        // A row without a name ends the table early.
        if (!row.Name) break;
        tagTXTLAYOUT* layout = box.NewLayout();
        layout->LayoutName = row.Name;
        layout->LayoutFont.Name = face;
        // A size of 24 is stored as -24, the Windows convention for character height instead of
        // cell height.
        layout->LayoutFont.Height = -row.Size;
        layout->OriginX = row.X;
        layout->OriginY = row.Y;
        layout->Columns = row.Columns;
        layout->Rows = row.Rows;
        layout->CharGap = row.CharGap;
        layout->LineGap = row.LineGap;
        layout->Align = row.Align;
        layout->ShadowColour = row.ShadowColour;
        layout->OutlineColour = row.OutlineColour;
        if (row.FramePicture) {
            layout->FrameUnit = FindFramePicture(box, dataArchive, row.FramePicture);
            layout->FrameX = row.FrameX;
            layout->FrameY = row.FrameY;
        }
        // Comes after the row's values are in place, since the rectangle is worked out from the
        // layout.
        box.CalcLayoutRect(layout);
        const bool settingsSample = layout->LayoutName == "設定";
        box.AttachFontCash(layout, settingsSample ? SettingsSampleCacheSlots : LayoutCacheSlots);
    }
}

void ApplyTextSwitches(TDIBBox& box, tagSYSTEMDATA& data) {
    // The probe's result overwrites the stored setting: success gives NoAntiAlias 0 and GlyphMode
    // true, failure 1 and false. The other two switches are only read.
    data.NoAntiAlias = box.ProbeGlyphs() ? 0 : 1;
    box.GlyphMode = data.NoAntiAlias == 0;
    box.TwoColour = data.TwoColourText != 0;
    box.Shadow = data.TextShadow != 0;
}
