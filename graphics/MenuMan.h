#pragma once

#include "graphics/DibUnit.h"
#include "platform/Files.h"
#include "platform/Hook.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TDIBBox;
class TMBF;
class TMenuMan;

// One clickable item of a menu: up to five pictures of the menu's image set
// and, for a slider, its range, value and knob.
struct tagMENUITEM {
    // Bits of Flags: which pictures the set held for the item, and its axis.
    static constexpr std::uint32_t HasSelected = 0x01;
    static constexpr std::uint32_t HasDisabled = 0x02;
    static constexpr std::uint32_t HasNormal = 0x04;
    static constexpr std::uint32_t HasFocus = 0x08;
    static constexpr std::uint32_t HasOverlay = 0x10;
    static constexpr std::uint32_t Vertical = 0x20;
    static constexpr std::uint32_t Horizontal = 0x40;

    bool Enabled = true;
    bool Hovered = false;
    bool Selected = false;
    bool Checked = false;
    bool Toggles = false;
    // Something the picture shows changed since the item was last drawn.
    bool Dirty = false;
    // Pictures of the menu's image set; never owned.
    TDIBUnit* SelectedImage = nullptr;
    TDIBUnit* DisabledImage = nullptr;
    TDIBUnit* NormalImage = nullptr;
    TDIBUnit* FocusImage = nullptr;
    TDIBUnit* OverlayImage = nullptr;
    std::uint32_t Flags = 0;
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    std::int32_t Value = 0;
    // The knob's travel on the slider's axis (y for vertical, x for horizontal).
    std::int32_t PixelLo = 0;
    std::int32_t PixelHi = 0;
    // The knob's distance from PixelLo.
    std::int32_t Knob = 0;
    // Where the picture was last drawn; negative until it has been, so the
    // first draw of a knob restores no base at the screen's corner.
    std::int32_t DrawnX = -1;
    std::int32_t DrawnY = -1;
    // Pixels per unit of value.
    double Ratio = 0;
    std::int32_t GrabX = 0;
    std::int32_t GrabY = 0;
    std::string Key;
    std::int32_t Number = 0;

    bool IsSlider() const { return (Flags & (Vertical | Horizontal)) != 0; }
};

// A picture of the set that the owner draws when it likes.
struct tagPARTSITEM {
    TDIBUnit* Image = nullptr;
    std::string Key;
    std::int32_t Number = 0;
};

// A clickable screen built from one image set: each picture's name says what
// it is (an item's picture for one state, a slider's knob, a free part) and
// its own screen position says where it goes. The menu draws itself into the
// compositor's back buffer and reports what the mouse does through its hooks.
//
// A handler may delete the menu from the hooks that a click, a cancel or a
// change of hover ends with (a dialog deletes its menu from the selection
// hook): the menu sets its state first, calls those hooks last and touches
// nothing of itself after them.
class TMenuMan {
public:
    // The sender is none, or the menu itself for OnPaint and OnDestroy.
    using MenuHook = platform::Hook<void(TMenuMan*, int)>;

    explicit TMenuMan(TDIBBox* box);
    ~TMenuMan();
    TMenuMan(const TMenuMan&) = delete;
    TMenuMan& operator=(const TMenuMan&) = delete;

    // The index OnSelect gets for a cancel, and for a click on a menu
    // without items.
    static constexpr int CancelIndex = 99;
    static constexpr int AllIndex = 100;

    std::unique_ptr<TMBF> Images;
    TDIBBox* Box = nullptr;
    std::vector<std::unique_ptr<tagMENUITEM>> Items;
    std::vector<std::unique_ptr<tagPARTSITEM>> Parts;
    // Drawn first; the set's base image after a load, or the owner's own.
    TDIBUnit* Base = nullptr;
    tagMENUITEM* DragItem = nullptr;
    std::int32_t GrabX = 0;
    std::int32_t GrabY = 0;
    bool Active = false;
    bool Visible = false;
    // Drawn, but takes no hover and no click.
    bool Locked = false;
    bool RightCancels = false;
    bool HoverRedraw = true;
    bool ClickSound = true;

    MenuHook OnSelect;
    MenuHook OnFocus;
    MenuHook OnLeave;
    MenuHook OnChange;
    MenuHook OnPaint;
    MenuHook OnDestroy;
    // 0 click, 1 focus gained, 2 focus lost, 3 cancel; the owner plays them.
    MenuHook OnSound;

    // When set, translucent pictures are composed over this surface rather
    // than over what the back buffer holds. Not owned.
    TDIBUnit* MaskTarget = nullptr;
    std::string Name;
    // The item under the pointer, -1 for none; 99 right after a cancel.
    std::int32_t Hover = -1;
    std::int32_t LastX = 0;
    std::int32_t LastY = 0;
    std::string SelectedName;
    // A surface an owner leaves with the menu; deleted with it.
    std::unique_ptr<TDIBUnit> Extra;

    // --- Loading, items and parts (MenuMan.cpp) ---

    // Builds the menu from the image set at the handle's position; path is
    // the file the handle belongs to. The set closes the handle.
    void Load(std::string_view path, platform::FileHandle handle);
    void Clear();
    void ClearItems();
    void ClearParts();

    void SetActive(bool flag) { Active = flag; }
    void SetVisible(bool flag) { Visible = flag; }
    void SetLocked(bool flag);
    TDIBUnit* GetBase() const { return Base; }
    void SetBase(TDIBUnit* unit) { Base = unit; }

    int GetItemCount() const;
    std::string GetItemName(int index) const;
    int FindItem(std::string_view key) const;
    void SetItemEnabled(int index, bool flag);
    bool GetItemEnabled(int index) const;
    void SetItemChecked(int index, bool flag);
    bool GetItemChecked(int index) const;
    bool CheckItem(std::string_view key);
    bool UncheckItem(std::string_view key);
    void UncheckAll();
    void SetItemToggle(int index, bool flag);
    void SetItemSelected(int index, bool flag);
    TDIBUnit* GetItemNormalImage(int index) const;
    TDIBUnit* GetItemFocusImage(int index) const;
    bool IsItemDirty(int index) const;
    TDIBUnit* GetUnit(int index);

    int FindPart(std::string_view key) const;
    TDIBUnit* GetPartImage(int index) const;
    void DrawPart(std::string_view key);
    void DrawPartToBase(std::string_view key);
    void DrawBase();

    void SetSliderMin(int index, std::int32_t value);
    void SetSliderMax(int index, std::int32_t value);
    void SetSliderValue(int index, std::int32_t value);
    std::int32_t GetSliderMax(int index) const;
    std::int32_t GetSliderValue(int index) const;

    // --- Drawing and the mouse (MenuManDraw.cpp) ---

    void Draw();
    bool HitTest(std::int32_t x, std::int32_t y);
    // sender and shift are the window event's and are not used.
    bool MouseMove(void* sender, std::uint32_t shift, std::int32_t x, std::int32_t y);
    // button 0 is the left, 1 the right.
    bool MouseDown(void* sender, int button, std::uint32_t shift, std::int32_t x, std::int32_t y);
    bool MouseUp(void* sender, int button, std::uint32_t shift, std::int32_t x, std::int32_t y);

private:
    tagMENUITEM* Item(int index) const;
    // The hovered item, or none: after a cancel Hover holds 99, which names
    // no item even in a menu that has an item 99.
    int HoveredIndex() const;
    void SetHover(int index);
    void ComputeRange(tagMENUITEM& item);
    void PlaceKnob(tagMENUITEM& item);
    // Where the item's picture goes: its own position, with the slider's
    // axis coordinate taken from the knob.
    void ItemPosition(const tagMENUITEM& item, const TDIBUnit& image, std::int32_t& x, std::int32_t& y) const;
    // A picture at its own place into the back buffer, composed over the
    // mask target when asked for.
    void Put(TDIBUnit* image, std::int32_t x, std::int32_t y, bool overMask);
    bool DragTo(std::int32_t x, std::int32_t& y);

    // Set by a cancel that leaves 99 in Hover.
    bool Cancelled = false;
};
