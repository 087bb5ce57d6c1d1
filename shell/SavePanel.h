#pragma once

#include "platform/AppEvents.h"
#include "shell/SlotHeader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TDIBBox;
class TDIBUnit;
class TMainForm;
class TMenuMan;
class TScnPlay;

// The save/load screen over the darkened game: twelve pages of four slots,
// a base menu ("Data\SaveMenu.mbf": the twelve page tabs first, "SAVE",
// "LOAD", "EXEC", "BACK", and the parts "SAVE" and "LOAD" for the mode's
// title) and the menu of the current page, whose four slot buttons show the
// slot files' thumbnails, dates, titles and preview lines. The main window
// makes the one screen at start, routes input to it while it is open, and is
// called back when it closes and after a load.
class TSavePanel {
public:
    static constexpr int PageCount = 12;
    static constexpr int SlotsPerPage = 4;
    // The slots whose date decides the page the screen opens on: 1 to 19.
    static constexpr int LatestSearchLast = 24;
    static constexpr int LatestCountsBelow = 20;

    explicit TSavePanel(TMainForm* owner);
    ~TSavePanel();
    TSavePanel(const TSavePanel&) = delete;
    TSavePanel& operator=(const TSavePanel&) = delete;

    // Opens on the page of the newest save. False, with nothing left open,
    // when the base menu's image set is missing.
    bool Open(bool saveMode);
    // Frees what the open screen holds; nothing when closed.
    void Close();
    // True when the key was taken. The shift state only keeps Alt+Enter,
    // the display switch, from executing a slot.
    bool KeyDown(int key, std::uint8_t shift);
    bool MouseMove(std::uint8_t shift, int x, int y);
    bool MouseDown(platform::MouseButton button, std::uint8_t shift, int x, int y);
    void DblClick();
    void Execute();

    void ShowPage();
    void FillSlot(int position, int slot);
    std::int32_t FindLatestSlot();
    void Select(int position);
    void OnBaseMenuClick(TMenuMan* sender, int index);
    void OnPageMenuClick(TMenuMan* sender, int index);
    void OnMenuRedraw(TMenuMan* sender, int index);

    // The image set of page g (0 to 11).
    static std::string PageSetName(int page);

    // The player and the compositor, the main window's.
    TScnPlay* scn = nullptr;
    TDIBBox* dib = nullptr;
    std::unique_ptr<TDIBUnit> thumbnail;
    std::unique_ptr<TMenuMan> baseMenu;
    std::unique_ptr<TMenuMan> pageMenu;
    bool isOpen = false;
    bool saveMode = false;
    std::array<std::uint8_t, TSlotHeader::HeaderSize> header{};
    std::int32_t latest = 0;
    std::int32_t page = 0;
    std::int32_t selected = -1;
    std::array<bool, SlotsPerPage> empty{};
    std::unique_ptr<TDIBUnit> screenCopy;

private:
    // Open with its base menu: a screen marked open by hand has nothing to
    // take input with.
    bool Usable() const { return isOpen && baseMenu != nullptr; }
    void Leave();
    void SetExecEnabled(bool flag);
    bool ExecEnabled() const;
    void Redraw();
    // One text into the slot's normal and focus images.
    void DrawSlotText(int position, const char* layoutName, int row, int colour, const std::string& text);

    TMainForm* Owner;
};
