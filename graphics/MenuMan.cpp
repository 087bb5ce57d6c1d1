/*
 * Builds a menu out of an image set and keeps the state of its items. Load sorts the set's
 * pictures by name into items and parts, and the setters then change items by index or key. Items,
 * parts and a base taken from the set only point at pictures that Images owns, so they are dropped
 * together with it. A slider needs its limits before its value: setting a limit measures the
 * knob's travel, and PlaceKnob turns the value into pixels and reports a move through OnChange.
 */
#include "graphics/MenuMan.h"

#include "graphics/DibBox.h"
#include "graphics/Mbf.h"
#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Keys are cut to this many bytes.
constexpr std::size_t MaxKey = 128;

enum class Kind { None, Selected, Normal, Focus, Disabled, Overlay, Part };

Kind KindOf(char letter) {
    switch (letter) {
    case 'S': return Kind::Selected;
    case 'N': return Kind::Normal;
    case 'F': return Kind::Focus;
    case 'D': return Kind::Disabled;
    case 'O': return Kind::Overlay;
    case 'P': return Kind::Part;
    default: return Kind::None;
    }
}

} // namespace

TMenuMan::TMenuMan(TDIBBox* box) : Box(box) {}

// The body runs before the members are destroyed, so Items, Parts and Images still exist during
// the hook.
TMenuMan::~TMenuMan() {
    // The owner's hook may still read the menu.
    const MenuHook destroy = OnDestroy;
    destroy(this, 0);
}

// An item picture's name is a kind letter, an optional axis letter, one skipped character and the
// key: S_play is the selected picture of item play, NV_vol the normal picture of the vertical
// slider vol. A slider has no travel yet after loading; both pixel ends stay 0 until a limit is
// set.
void TMenuMan::Load(std::string_view path, platform::FileHandle handle) {
    Clear();
    Images = std::make_unique<TMBF>();
    // The menu keeps pointers to its pictures for as long as it lives, so a
    // set is never read lazily here: a lazy set frees what it has cached.
    Images->ReadWhole = true;
    Images->Load(path, handle);
    Base = Images->Base.get();
    Name = std::string(path);

    for (int i = 0; i < Images->GetCount(); ++i) {
        const std::string& name = Images->Entries[static_cast<std::size_t>(i)]->Name;
        if (name.size() < 3) continue;
        const Kind kind = KindOf(name[0]);
        if (kind == Kind::None) continue;
        TDIBUnit* image = Images->HoldUnit(i);
        if (kind == Kind::Part) {
            auto part = std::make_unique<tagPARTSITEM>();
            part->Image = image;
            part->Key = name.substr(2, MaxKey);
            part->Number = static_cast<std::int32_t>(Parts.size());
            Parts.push_back(std::move(part));
            continue;
        }
        std::uint32_t axis = 0;
        if (name[1] == 'V') axis = tagMENUITEM::Vertical;
        else if (name[1] == 'H') axis = tagMENUITEM::Horizontal;
        const std::string key = name.substr(axis ? 3 : 2, MaxKey);
        int index = FindItem(key);
        // The first picture with a new key creates the item; later ones join it, and a second
        // picture of the same kind replaces the first.
        if (index < 0) {
            index = GetItemCount();
            auto item = std::make_unique<tagMENUITEM>();
            item->Key = key;
            item->Number = index;
            Items.push_back(std::move(item));
        }
        tagMENUITEM& item = *Items[static_cast<std::size_t>(index)];
        // Bits are only added, so one picture with an axis letter makes the whole item a slider.
        item.Flags |= axis;
        switch (kind) {
        case Kind::Selected:
            item.SelectedImage = image;
            item.Flags |= tagMENUITEM::HasSelected;
            break;
        case Kind::Disabled:
            item.DisabledImage = image;
            item.Flags |= tagMENUITEM::HasDisabled;
            break;
        case Kind::Normal:
            item.NormalImage = image;
            item.Flags |= tagMENUITEM::HasNormal;
            break;
        case Kind::Focus:
            item.FocusImage = image;
            item.Flags |= tagMENUITEM::HasFocus;
            break;
        case Kind::Overlay:
            item.OverlayImage = image;
            item.Flags |= tagMENUITEM::HasOverlay;
            break;
        case Kind::None:
        case Kind::Part: break;
        }
    }

    // The focus and selected pictures stand in for each other.
    for (const auto& item : Items) {
        // This waits until all pictures are sorted, since they may come in any order. The Has bits
        // still tell what the set held.
        if (!item->FocusImage) item->FocusImage = item->SelectedImage;
        else if (!item->SelectedImage) item->SelectedImage = item->FocusImage;
    }

    SetHover(-1);
    DragItem = nullptr;
    Active = true;
    Visible = true;
    Locked = false;
}

void TMenuMan::Clear() {
    DragItem = nullptr;
    ClearItems();
    ClearParts();
}

void TMenuMan::ClearItems() {
    // Everything that points into the set or the items goes with them: the
    // parts' pictures, the set's base, the slider being dragged, the hover.
    DragItem = nullptr;
    SetHover(-1);
    Parts.clear();
    // A base the owner supplied is kept; only one that dies with the set is forgotten.
    if (Images && Base == Images->Base.get()) Base = nullptr;
    Items.clear();
    Images.reset();
}

void TMenuMan::ClearParts() { Parts.clear(); }

// Hover is dropped on unlocking too, so the next hit on an item counts as a new arrival. No hook
// is told.
void TMenuMan::SetLocked(bool flag) {
    Locked = flag;
    SetHover(-1);
}

void TMenuMan::SetHover(int index) {
    Hover = index;
    Cancelled = false;
}

// Null for an index out of range, which lets callers pass on the -1 of a failed search. The
// pointer survives growth of Items but not ClearItems.
tagMENUITEM* TMenuMan::Item(int index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    return Items[static_cast<std::size_t>(index)].get();
}

int TMenuMan::HoveredIndex() const { return !Cancelled && Item(Hover) ? Hover : -1; }

int TMenuMan::GetItemCount() const { return static_cast<int>(Items.size()); }

std::string TMenuMan::GetItemName(int index) const {
    const tagMENUITEM* item = Item(index);
    return item ? item->Key : std::string();
}

int TMenuMan::FindItem(std::string_view key) const {
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i]->Key == key) return static_cast<int>(i);
    return -1;
}

void TMenuMan::SetItemEnabled(int index, bool flag) {
    tagMENUITEM* item = Item(index);
    if (!item) return;
    if (item->Enabled != flag) item->Dirty = true;
    item->Enabled = flag;
}

bool TMenuMan::GetItemEnabled(int index) const {
    const tagMENUITEM* item = Item(index);
    return item && item->Enabled;
}

void TMenuMan::SetItemChecked(int index, bool flag) {
    tagMENUITEM* item = Item(index);
    if (!item) return;
    if (item->Checked != flag) item->Dirty = true;
    item->Checked = flag;
}

bool TMenuMan::GetItemChecked(int index) const {
    const tagMENUITEM* item = Item(index);
    return item && item->Checked;
}

bool TMenuMan::CheckItem(std::string_view key) {
    const int index = FindItem(key);
    if (index < 0) return false;
    SetItemChecked(index, true);
    return true;
}

bool TMenuMan::UncheckItem(std::string_view key) {
    const int index = FindItem(key);
    if (index < 0) return false;
    SetItemChecked(index, false);
    return true;
}

void TMenuMan::UncheckAll() {
    for (const auto& item : Items) item->Checked = false;
}

void TMenuMan::SetItemToggle(int index, bool flag) {
    tagMENUITEM* item = Item(index);
    if (!item) return;
    item->Toggles = flag;
    item->Checked = false;
}

// At most one item stays selected. A false flag with a valid index deselects them all, while a bad
// index changes nothing.
void TMenuMan::SetItemSelected(int index, bool flag) {
    tagMENUITEM* chosen = Item(index);
    if (!chosen) return;
    for (const auto& item : Items) {
        item->Selected = false;
        item->Hovered = false;
    }
    chosen->Selected = flag;
}

TDIBUnit* TMenuMan::GetItemNormalImage(int index) const {
    const tagMENUITEM* item = Item(index);
    return item ? item->NormalImage : nullptr;
}

TDIBUnit* TMenuMan::GetItemFocusImage(int index) const {
    const tagMENUITEM* item = Item(index);
    return item ? item->FocusImage : nullptr;
}

bool TMenuMan::IsItemDirty(int index) const {
    const tagMENUITEM* item = Item(index);
    return item && item->Dirty;
}

TDIBUnit* TMenuMan::GetUnit(int index) { return Images ? Images->GetUnit(index) : nullptr; }

// Load keeps parts with equal keys as separate entries, and the first one is found here.
int TMenuMan::FindPart(std::string_view key) const {
    for (std::size_t i = 0; i < Parts.size(); ++i)
        if (Parts[i]->Key == key) return static_cast<int>(i);
    return -1;
}

TDIBUnit* TMenuMan::GetPartImage(int index) const {
    if (index < 0 || index >= static_cast<int>(Parts.size())) return nullptr;
    return Parts[static_cast<std::size_t>(index)]->Image;
}

void TMenuMan::DrawPart(std::string_view key) {
    TDIBUnit* image = GetPartImage(FindPart(key));
    // A missing unit would mean the back buffer to the compositor.
    if (!image || !Box) return;
    Box->Draw(nullptr, image, image->X, image->Y);
}

// The part becomes a lasting piece of the base: later draws show it, and it comes back where a
// slider's knob has moved away.
void TMenuMan::DrawPartToBase(std::string_view key) {
    TDIBUnit* image = GetPartImage(FindPart(key));
    if (!image || !Base || !Box) return;
    Box->Draw(Base, image, image->X, image->Y);
}

void TMenuMan::DrawBase() {
    if (!Base || !Box) return;
    Box->Draw(nullptr, Base, Base->X, Base->Y);
}

// The travel runs between the smallest and largest positions of the counted pictures: a vertical
// slider with pictures at Y 100 and 300 gets 100 .. 300. Disabled and overlay pictures do not
// count. Positions are expected to lie within -2000 .. 2000.
void TMenuMan::ComputeRange(tagMENUITEM& item) {
    std::int32_t lo = 2000;
    std::int32_t hi = -2000;
    const bool vertical = (item.Flags & tagMENUITEM::Vertical) != 0;
    const bool horizontal = (item.Flags & tagMENUITEM::Horizontal) != 0;
    if (vertical || horizontal) {
        for (const TDIBUnit* image : {item.SelectedImage, item.NormalImage, item.FocusImage}) {
            if (!image) continue;
            const std::int32_t at = vertical ? image->Y : image->X;
            lo = std::min(lo, at);
            hi = std::max(hi, at);
        }
    }
    item.PixelLo = lo;
    item.PixelHi = hi;
    PlaceKnob(item);
}

void TMenuMan::PlaceKnob(tagMENUITEM& item) {
    // An item without a counted picture keeps the range 2000 .. -2000: it
    // has no travel, which is not a negative one.
    const std::int64_t pixelSpan = std::max<std::int64_t>(0, std::int64_t{item.PixelHi} - item.PixelLo);
    const std::int64_t valueSpan = std::max<std::int64_t>(0, std::int64_t{item.Max} - item.Min);
    // Without a span there is nothing to divide by. Ratio and Knob stay as they are, and a Ratio
    // still at 0 makes DragTo give up.
    if (pixelSpan == 0 || valueSpan == 0) return;
    // With 200 pixels for the values 0 to 50 the ratio is 4, so value 10 gives 40.5 and the knob
    // stands 40 pixels from PixelLo.
    item.Ratio = static_cast<double>(pixelSpan) / static_cast<double>(valueSpan);
    const std::int32_t knob = platform::SaturateInt32(item.Value * item.Ratio + 0.5);
    // OnChange thus follows pixels, not values: at a ratio of 0.1 the values 500 and 504 both give
    // 50, and no hook runs.
    if (knob == item.Knob) return;
    item.Knob = knob;
    item.Dirty = true;
    // After a drag that came through here MouseMove goes on to HitTest, so a handler of this hook
    // must not delete the menu.
    const MenuHook change = OnChange;
    change(nullptr, item.Number);
}

// The minimum cannot pass the maximum. A fresh slider has both at 0, so for 10 .. 50 set the
// maximum first, or the minimum is cut to 0.
void TMenuMan::SetSliderMin(int index, std::int32_t value) {
    tagMENUITEM* item = Item(index);
    if (!item) return;
    value = std::min(value, item->Max);
    if (value != item->Min) {
        item->Min = value;
        item->Dirty = true;
    }
    ComputeRange(*item);
}

// The mirror case: for -20 .. -10 on a fresh slider the minimum comes first, or the maximum is
// raised to 0.
void TMenuMan::SetSliderMax(int index, std::int32_t value) {
    tagMENUITEM* item = Item(index);
    if (!item) return;
    value = std::max(value, item->Min);
    if (value != item->Max) {
        item->Max = value;
        item->Dirty = true;
    }
    ComputeRange(*item);
}

// The limits must be set first, as a fresh slider clamps any value to 0. The travel is not
// measured again, because a value does not move its ends.
void TMenuMan::SetSliderValue(int index, std::int32_t value) {
    tagMENUITEM* item = Item(index);
    if (!item) return;
    // Written out rather than std::clamp, which needs Min <= Max.
    if (value < item->Min) value = item->Min;
    else if (value > item->Max) value = item->Max;
    if (value != item->Value) {
        item->Value = value;
        item->Dirty = true;
    }
    PlaceKnob(*item);
}

std::int32_t TMenuMan::GetSliderMax(int index) const {
    const tagMENUITEM* item = Item(index);
    return item ? item->Max : 0;
}

std::int32_t TMenuMan::GetSliderValue(int index) const {
    const tagMENUITEM* item = Item(index);
    return item ? item->Value : 0;
}
