/*
 * Keeps the list of text layouts, gives them faces and glyph caches, and turns columns and rows
 * into pixel positions. Caches are held by shared pointers, so one cache can serve the box and
 * several layouts. CalcLayoutRect stores the cell size that ColumnX and RowY later read, so it has
 * to run again after a layout's font changes. CurrentLayoutIndex is -1 while the current layout is
 * not in the list.
 */
#include "graphics/DibBox.h"

#include "graphics/FontCash.h"
#include "graphics/TextLayout.h"
#include "platform/Saturate.h"

#include <algorithm>
#include <limits>

namespace {

// Caches are shared by face name and height, exactly as the layouts give them.
bool SameFont(const TFont& a, const TFont& b) { return a.Name == b.Name && a.Height == b.Height; }

} // namespace

// The list owns the layout; the returned pointer is good until FreeLayouts. No glyph cache is
// attached here.
tagTXTLAYOUT* TDIBBox::NewLayout() {
    auto layout = std::make_unique<tagTXTLAYOUT>();
    layout->WindowActive = 1;
    layout->OwnsFontCash = 0;
    // Taken before the push, so it equals the layout's own position in the list.
    layout->ListIndex = static_cast<std::int16_t>(Layouts.size());
    tagTXTLAYOUT* made = layout.get();
    Layouts.push_back(std::move(layout));
    CalcLayoutRect(made);
    return made;
}

// Opens the face on first use and again once the font's name or height differs from what was
// opened. A failed open leaves OpenedFace empty, so the next call tries again. The layout owns the
// face, and reopening replaces it.
platform::FontFace* TDIBBox::LayoutFace(tagTXTLAYOUT* layout) {
    if (!layout || !Glyphs) return nullptr;
    const TFont& font = layout->LayoutFont;
    if (!layout->OpenedFace || layout->OpenedName != font.Name || layout->OpenedHeight != font.Height) {
        layout->OpenedFace = Glyphs->OpenFont(font.Name, font.Height);
        layout->OpenedName = font.Name;
        layout->OpenedHeight = font.Height;
    }
    return layout->OpenedFace.get();
}

// Builds a new default cache from Font and moves every listed layout of the same name and height
// onto it. Without Glyphs the box is left with no default cache.
void TDIBBox::SetDefaultFont(std::int32_t slots) {
    // Layouts that still use the old cache keep it alive; it goes with the
    // last of them.
    FontCash.reset();
    if (!Glyphs) return;
    auto cash = std::make_shared<TFontCash>(*Glyphs);
    cash->SetFont(*Font);
    cash->SetCount(slots);
    FontCash = std::move(cash);
    for (const auto& layout : Layouts) {
        if (!SameFont(layout->LayoutFont, *Font)) continue;
        layout->LayoutFontCash = FontCash;
        layout->OwnsFontCash = 0;
    }
}

// Looks for a cache in three steps: the default one, one lent by another layout of the same font,
// then a new one. The slots count matters only for a new cache; a shared one keeps its size.
void TDIBBox::AttachFontCash(tagTXTLAYOUT* layout, std::int32_t slots) {
    if (!layout) return;
    const TFont& font = layout->LayoutFont;
    if (FontCash && SameFont(font, *FontCash->BaseFont)) {
        layout->LayoutFontCash = FontCash;
        layout->OwnsFontCash = 0;
        return;
    }
    // Only a layout that has a cache can lend it: one not yet attached would
    // leave this layout with none.
    for (const auto& other : Layouts) {
        // The layout itself is skipped, as its font always matches and it would only be handed its
        // present cache.
        if (other.get() == layout || !other->LayoutFontCash || !SameFont(other->LayoutFont, font)) continue;
        layout->LayoutFontCash = other->LayoutFontCash;
        layout->OwnsFontCash = 0;
        return;
    }
    layout->LayoutFontCash.reset();
    layout->OwnsFontCash = 0;
    if (!Glyphs) return;
    auto cash = std::make_shared<TFontCash>(*Glyphs);
    cash->SetFont(font);
    cash->SetCount(slots);
    layout->LayoutFontCash = std::move(cash);
    // Marks the layout that made the cache. Lifetime does not hang on this flag: borrowers keep
    // the cache alive through their own shared pointers.
    layout->OwnsFontCash = 1;
}

void TDIBBox::SetLayoutFontName(tagTXTLAYOUT* layout, std::string_view name) {
    if (!layout) return;
    layout->LayoutFont.Name = name;
    // Every layout that shares the cache now gets glyphs of this face.
    if (layout->LayoutFontCash) layout->LayoutFontCash->SetFont(layout->LayoutFont);
}

// Reaches the default cache only; caches made for single layouts keep their glyphs.
void TDIBBox::ClearGlyphs() {
    if (FontCash) FontCash->ClearIndex();
}

// Refreshes the font measures and TextRect, the text area cut to the box. Sums run in 64 bits so
// that large origins or counts are clamped instead of wrapping.
void TDIBBox::CalcLayoutRect(tagTXTLAYOUT* layout) {
    if (!layout) return;
    const platform::FontFace* face = LayoutFace(layout);
    const platform::TextMetrics metrics = face ? face->GetTextMetrics() : platform::TextMetrics{};
    layout->FontDescent = metrics.tmDescent;
    // The cell is square: its width is the font's height too, and ColumnX steps by it.
    layout->FontCellWidth = metrics.tmHeight;
    layout->FontCellHeight = metrics.tmHeight;

    const std::int64_t W = Width, H = Height;
    const std::int64_t height = layout->LayoutFont.Height;
    // P and Q are the steps per column and row. Subtracting suits a negative font height: -24 with
    // a CharGap of 2 gives P = 26.
    const std::int64_t P = layout->CharGap - height, Q = layout->LineGap - height;
    std::int64_t left, top, right, bottom;
    if (layout->FrameUnit) {
        left = std::min<std::int64_t>(W, std::int64_t{layout->FrameX} + layout->OriginX);
        top = std::min<std::int64_t>(H, std::int64_t{layout->FrameY} + layout->OriginY);
        // In a frame the width is counted from the clamped left and gains one more gap: left 40,
        // 20 columns and P 26 end at 40 + 520 + 2 = 562.
        right = left + layout->Columns * P + layout->CharGap;
        bottom = top + layout->Rows * Q + layout->LineGap + layout->FontDescent + 4;
    } else {
        left = std::min<std::int64_t>(W, layout->OriginX);
        top = std::min<std::int64_t>(H, layout->OriginY);
        // Without a frame the end is counted from the unclamped origin, so an OriginX of -10 ends
        // at 510, not 520.
        right = layout->OriginX + layout->Columns * P;
        bottom = layout->OriginY + layout->Rows * Q + layout->FontDescent + 4;
    }
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(std::max<std::int64_t>(right, 0), W);
    bottom = std::min<std::int64_t>(std::max<std::int64_t>(bottom, 0), H);
    layout->TextRect = TRect{platform::SaturateInt32(left), platform::SaturateInt32(top), platform::SaturateInt32(right), platform::SaturateInt32(bottom)};
}

// Pointers handed out by NewLayout, GetLayout and FindLayout are dead after this.
void TDIBBox::FreeLayouts() {
    // The current layout must not outlive the list that held it.
    if (CurrentLayoutIndex >= 0 || std::any_of(Layouts.begin(), Layouts.end(), [this](const auto& l) {
            return l.get() == CurrentLayout;
        })) {
        CurrentLayout = DefaultLayout.get();
        CurrentLayoutIndex = -1;
    }
    Layouts.clear();
}

std::int32_t TDIBBox::GetLayoutCount() const { return static_cast<std::int32_t>(Layouts.size()); }

tagTXTLAYOUT* TDIBBox::GetLayout(std::int32_t i) const {
    if (i < 0 || i >= GetLayoutCount()) return nullptr;
    return Layouts[static_cast<std::size_t>(i)].get();
}

// Exact comparison; among equal names the earliest layout wins.
tagTXTLAYOUT* TDIBBox::FindLayout(std::string_view name) const {
    for (const auto& layout : Layouts)
        if (layout->LayoutName == name) return layout.get();
    return nullptr;
}

void TDIBBox::SelectLayout(tagTXTLAYOUT* layout) {
    // Users take the current layout as given; none would leave them nothing.
    if (!layout) layout = DefaultLayout.get();
    CurrentLayout = layout;
    // Stays -1 for a layout outside the list.
    CurrentLayoutIndex = -1;
    for (std::size_t i = 0; i < Layouts.size(); ++i)
        if (Layouts[i].get() == layout) CurrentLayoutIndex = static_cast<std::int32_t>(i);
}

// Left edge of a column, not clipped to the box: origin 10, frame 30, cell 24 and gap 2 put column
// 3 at 40 + 3 * 26 = 118.
std::int32_t TDIBBox::ColumnX(const tagTXTLAYOUT* layout, std::int32_t column) const {
    if (!layout) return 0;
    const std::int64_t x0 = std::int64_t{layout->OriginX} + (layout->FrameUnit ? layout->FrameX : 0);
    return platform::SaturateInt32(x0 + std::int64_t{column} * (std::int64_t{layout->FontCellWidth} + layout->CharGap));
}

std::int32_t TDIBBox::RowY(const tagTXTLAYOUT* layout, std::int32_t row) const {
    if (!layout) return 0;
    const std::int64_t y0 = std::int64_t{layout->OriginY} + (layout->FrameUnit ? layout->FrameY : 0);
    return platform::SaturateInt32(y0 + std::int64_t{row} * (std::int64_t{layout->FontCellHeight} + layout->LineGap));
}

// Shifts x0 for a text of n characters; one longer than the line moves left of x0 when P is
// positive.
std::int32_t TDIBBox::AlignedX(const tagTXTLAYOUT& layout, std::int32_t x0, std::int32_t n, bool typewriter) const {
    const std::int64_t P = std::int64_t{layout.CharGap} - layout.LayoutFont.Height;
    switch (layout.Align) {
    case 1: {
        // The typewriter counts its text in pairs here, the caption in characters.
        const std::int64_t count = typewriter ? n / 2 : n;
        // Flush right: 20 columns, n 6 and P 26 shift by 14 * 26 = 364, or by 17 * 26 = 442 for
        // the typewriter.
        return platform::SaturateInt32(x0 + (layout.Columns - count) * P);
    }
    case 2:
        // Centred: half the free width, (520 - 156) / 2 = 182 for the same numbers.
        return platform::SaturateInt32(x0 + (layout.Columns * P - n * P) / 2);
    default:
        return x0;
    }
}
