/*
 * Draws the menu into the back buffer and turns mouse events into hovering, dragging and
 * selection. MouseMove carries on a drag and then lets HitTest record the item under the pointer
 * in Hover. Draw picks pictures by it, and MouseDown acts on it without testing its own
 * coordinates, so a move has to come before a click. A press on a slider sets DragItem, which
 * MouseUp clears.
 */
#include "graphics/MenuMan.h"

#include "graphics/DibBox.h"
#include "graphics/Mbf.h"
#include "platform/Saturate.h"

#include <algorithm>
#include <limits>


// Draw and HitTest both place items through here, so the clickable area moves with the knob:
// PixelLo 100 and Knob 40 put a vertical one at y 140. With both axis bits set, vertical wins.
void TMenuMan::ItemPosition(const tagMENUITEM& item, const TDIBUnit& image, std::int32_t& x,
                            std::int32_t& y) const {
    x = image.X;
    y = image.Y;
    const std::int32_t knob = platform::SaturateInt32(std::int64_t{item.PixelLo} + item.Knob);
    if (item.Flags & tagMENUITEM::Vertical) y = knob;
    else if (item.Flags & tagMENUITEM::Horizontal) x = knob;
}

void TMenuMan::Put(TDIBUnit* image, std::int32_t x, std::int32_t y, bool overMask) {
    // The compose blit takes only pictures with alpha; an opaque picture
    // composed over anything is itself, so it is drawn as it is.
    if (overMask && MaskTarget && image->BytesPerPixel == 4) Box->DrawAlphaOver(nullptr, MaskTarget, image, x, y);
    else Box->Draw(nullptr, image, x, y);
}

void TMenuMan::Draw() {
    if (!Active || !Visible || !Box) return;
    if (Base) Put(Base, Base->X, Base->Y, true);
    const int hovered = HoveredIndex();
    for (int i = 0; i < GetItemCount(); ++i) {
        tagMENUITEM& item = *Items[static_cast<std::size_t>(i)];
        item.Hovered = i == hovered;
        TDIBUnit* image = nullptr;
        // Disabled wins over hover, and hover over selected or checked. Only hover falls back to
        // the normal picture; another state without its picture draws none and leaves Dirty as it
        // was.
        if (!item.Enabled) {
            image = item.DisabledImage;
        } else if (item.Hovered && HoverRedraw) {
            image = item.Checked ? item.SelectedImage : item.FocusImage;
            if (!image) image = item.NormalImage;
        } else if (item.Selected || item.Checked) {
            image = item.SelectedImage;
        } else {
            image = item.NormalImage;
        }
        if (image) {
            std::int32_t x = 0, y = 0;
            ItemPosition(item, *image, x, y);
            // The knob moves over the base: the base comes back where the
            // knob was, under the knob's own shape.
            if (item.IsSlider() && Base && item.DrawnX >= 0)
                Box->RestoreMasked(nullptr, Base, image, item.DrawnX, item.DrawnY);
            // With a base the mask target was already used beneath it, and composing the item over
            // the mask again would leave the base out under the item.
            Put(image, x, y, !Base);
            item.DrawnX = x;
            item.DrawnY = y;
            item.Dirty = false;
        }
        if (item.Hovered && item.OverlayImage) {
            Put(item.OverlayImage, item.OverlayImage->X, item.OverlayImage->Y, true);
            item.Dirty = false;
        }
    }
    const MenuHook paint = OnPaint;
    paint(this, 0);
}

bool TMenuMan::HitTest(std::int32_t x, std::int32_t y) {
    if (!Active || !Visible || Locked || !Images || Images->GetCount() == 0) return false;
    LastX = x;
    LastY = y;
    SelectedName.clear();

    int found = -1;
    for (int i = 0; i < GetItemCount() && found < 0; ++i) {
        const tagMENUITEM& item = *Items[static_cast<std::size_t>(i)];
        // The normal picture sets the clickable area even while another one is shown, so the area
        // does not change with the hover picture's size.
        const TDIBUnit* image = item.NormalImage ? item.NormalImage : item.FocusImage;
        if (!item.Enabled || !image) continue;
        std::int32_t left = 0, top = 0;
        ItemPosition(item, *image, left, top);
        if (x >= left && x < std::int64_t{left} + image->Width && y >= top && y < std::int64_t{top} + image->Height)
            found = i;
    }
    // Right after a cancel no item is hovered, whatever Hover holds.
    const int left = HoveredIndex();
    // After a cancel nobody took, the next move goes on even over empty ground, so that SetHover
    // clears the cancelled state.
    if (found == left && !Cancelled) return false;

    const tagMENUITEM* leftItem = Item(left);
    const tagMENUITEM* foundItem = Item(found);
    // Entering a checked item is silent, and so is leaving one for empty ground. Going from one
    // item straight to another reports only the focus gained.
    const bool report = foundItem ? !foundItem->Checked : !(leftItem && leftItem->Checked);
    SetHover(found);
    if (foundItem) SelectedName = foundItem->Key;
    const MenuHook sound = OnSound;
    const MenuHook notify = foundItem ? OnFocus : OnLeave;
    const bool redraw = HoverRedraw;
    if (redraw) Draw();
    if (report) {
        sound(nullptr, foundItem ? 1 : 2);
        notify(nullptr, foundItem ? found : -1);
    }
    return true;
}

bool TMenuMan::DragTo(std::int32_t x, std::int32_t& y) {
    tagMENUITEM& item = *DragItem;
    // An item without a counted picture has the empty range 2000 .. -2000.
    if (item.PixelHi < item.PixelLo) return false;
    std::int64_t position = 0;
    if (item.Flags & tagMENUITEM::Vertical) {
        // The pointer's y is the knob's top; the hit test sees it clamped too.
        y = std::clamp(y, item.PixelLo, item.PixelHi);
        if (item.Ratio == 0) return false;
        item.Value = platform::SaturateInt32((y - std::int64_t{item.PixelLo}) / item.Ratio);
    } else {
        // The grab offset keeps the knob under the pointer where it was caught. With travel from
        // 100, ratio 4 and position 143, 43 / 4 + 0.5 is 11.25, so the value is 11 and PlaceKnob
        // snaps the knob to 144.
        position = std::clamp<std::int64_t>(std::int64_t{x} - item.GrabX, item.PixelLo, item.PixelHi);
        if (item.Ratio == 0) return false;
        item.Value = platform::SaturateInt32((position - item.PixelLo) / item.Ratio + 0.5);
    }
    item.Dirty = true;
    PlaceKnob(item);
    return true;
}

// The drag comes first, since it moves the knob and may clamp y for the hit test. A drag alone
// draws nothing here; the true result and the item's Dirty tell of it.
bool TMenuMan::MouseMove(void*, std::uint32_t, std::int32_t x, std::int32_t y) {
    const bool moved = DragItem && DragTo(x, y);
    const bool changed = HitTest(x, y);
    return moved || changed;
}

bool TMenuMan::MouseDown(void*, int button, std::uint32_t, std::int32_t x, std::int32_t y) {
    if (!Active || !Visible || Locked) return false;
    DragItem = nullptr;

    if (button == 1 && RightCancels) {
        SelectedName = "CANCEL";
        const MenuHook sound = OnSound;
        const MenuHook select = OnSelect;
        // 99 stays in Hover only when nobody takes the cancel; it never
        // names an item.
        if (select) {
            SetHover(-1);
        } else {
            // SetHover would clear Cancelled, so both fields are written directly.
            Hover = CancelIndex;
            Cancelled = true;
        }
        sound(nullptr, 3);
        select(nullptr, CancelIndex);
        return true;
    }
    if (button != 0) return false;

    if (Items.empty()) {
        SelectedName = "all";
        SetHover(-1);
        const MenuHook select = OnSelect;
        select(nullptr, AllIndex);
        return true;
    }

    const int hovered = HoveredIndex();
    tagMENUITEM* item = Item(hovered);
    // A disabled item is never hit, even while Hover still names it.
    if (!item || !item->Enabled) return false;

    if (item->IsSlider()) {
        // A slider makes no click sound and calls no OnSelect; its moves go out through OnChange.
        DragItem = item;
        GrabX = platform::SaturateInt32(std::int64_t{x} - item->DrawnX);
        GrabY = platform::SaturateInt32(std::int64_t{y} - item->DrawnY);
        item->GrabX = GrabX;
        item->GrabY = GrabY;
        return true;
    }

    if (!OnSelect) return true;
    SelectedName = item->Key;
    // The toggle flips before the hooks run, so a handler reads the new state.
    if (item->Toggles) {
        item->Checked = !item->Checked;
        item->Dirty = true;
    }
    // These are copies because the selection handler may delete the menu, and with it the member
    // hook being called.
    const MenuHook sound = OnSound;
    const MenuHook select = OnSelect;
    const bool click = ClickSound;
    if (click) sound(nullptr, 0);
    select(nullptr, hovered);
    return true;
}

// Any button ends the drag. The value was already stored during the moves, so nothing is left to
// report.
bool TMenuMan::MouseUp(void*, int, std::uint32_t, std::int32_t, std::int32_t) {
    DragItem = nullptr;
    return false;
}
