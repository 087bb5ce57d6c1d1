// Input routing: every key, click, move and wheel step reaches the main
// window, which hands it to whoever owns it at that moment, by the state and
// the screens that are open. Whatever one receiver does not take goes on
// down the order.
#include "shell/MainForm.h"

#include "graphics/MenuMan.h"
#include "platform/Clock.h"
#include "scenario/ScnPlay.h"
#include "shell/SavePanel.h"

namespace {

// An 11 x 11 spot near the lower right corner of a yes/no dialog, both ends
// included: a click there turns the typing game's timer off for good.
constexpr int BonusSpotLeft = 700, BonusSpotRight = 710;
constexpr int BonusSpotTop = 580, BonusSpotBottom = 590;
constexpr std::int32_t BonusNoTimer = 1;

// The pause after a display switch by the keyboard, which lets the display
// settle before the next key.
constexpr std::uint32_t DisplaySwitchPause = 1000;

bool InBonusSpot(int x, int y) {
    return x >= BonusSpotLeft && x <= BonusSpotRight && y >= BonusSpotTop && y <= BonusSpotBottom;
}

int ButtonNumber(platform::MouseButton button) { return static_cast<int>(button); }

} // namespace

void TMainForm::FormKeyDown(int& key, std::uint8_t shift, bool repeat) {
    // A typing game takes every key from its start to its end, Alt+Enter
    // included.
    if (Typing) {
        TypingKeyDown(key, shift);
        key = 0;
        return;
    }
    // Alt+Enter belongs to the display alone: given to the save/load screen it
    // would execute the selected slot, given to the player it would click
    // through the page. A held Alt+Enter switches once, and none switches
    // while a movie covers the window.
    if (key == platform::vk::Return && (shift & platform::shift::Alt) != 0) {
        if (!repeat && !IsMoviePlaying()) {
            if (FullScreen) ToWindow();
            else ToFullScreen();
            Services.Clock.Sleep(DisplaySwitchPause);
        }
        key = 0;
        return;
    }
    if (SavePanel && SavePanel->isOpen && SavePanel->KeyDown(key, shift)) {
        key = 0;
        return;
    }
    if (ScnPlay) ScnPlay->KeyDown(static_cast<std::uint16_t>(key), shift);
    if (key == platform::vk::Escape && IsMoviePlaying()) StopMovie();
}

void TMainForm::FormKeyUp(int& key, std::uint8_t shift) {
    if (Typing) {
        TypingKeyUp(key, shift);
        key = 0;
        return;
    }
    if (ScnPlay) ScnPlay->KeyUp(static_cast<std::uint16_t>(key), shift);
}

void TMainForm::FormMouseDown(platform::MouseButton button, std::uint8_t shift, int x, int y) {
    const int b = ButtonNumber(button);
    if (DialogMenu) {
        if (InBonusSpot(x, y)) {
            BonusFlags |= BonusNoTimer;
            if (ScnPlay) ScnPlay->PlaySystemSE("成功エフェクト１", 100);
        }
        // Spot or not, the dialog gets the click: a spot over one of its
        // items also selects it. Its hook may delete the dialog.
        if (DialogMenu->MouseDown(nullptr, b, shift, x, y)) RequestRedraw();
        return;
    }
    if (GameState == gsTyping) return;
    if (GameState == gsCgViewer) {
        CgViewerNext();
        return;
    }
    if (GameState == gsSettings) {
        if (SettingsMenu && SettingsMenu->MouseDown(nullptr, b, shift, x, y)) RequestRedraw();
        return;
    }
    if (SavePanel && SavePanel->isOpen) {
        if (SavePanel->MouseDown(button, shift, x, y)) RequestRedraw();
        return;
    }
    // A message box shown inside a frame lets clicks through; the frame's
    // work is not entered again from here. Nor does a click count before the
    // first frame.
    if (InFrame || Busy) return;
    if (GameState == gsGallery) {
        if (GalleryMouseDown(button, shift, x, y)) RequestRedraw();
        return;
    }
    if (SysMenu && SysMenu->MouseDown(nullptr, b, shift, x, y)) return;
    if (WinMenu && ScnPlay && (ScnPlay->WindowShown || GameState == gsEvent) &&
        WinMenu->MouseDown(nullptr, b, shift, x, y))
        return;
    // The player and the title menu both get what the two menus left.
    if (ScnPlay) ScnPlay->MouseDown(b, shift, x, y);
    if (TitleMenu) TitleMenu->MouseDown(nullptr, b, shift, x, y);
}

void TMainForm::FormMouseUp(platform::MouseButton button, std::uint8_t shift, int x, int y) {
    if (GameState == gsTyping || GameState == gsSettings) return;
    // The backlog's scroll bar drags until the button comes up.
    if (ScnPlay) ScnPlay->MouseUp(ButtonNumber(button), shift, x, y);
}

void TMainForm::FormMouseMove(std::uint8_t shift, int x, int y) {
    // The window system repeats a move at the same place; it changes nothing.
    if (x == MouseX && y == MouseY) return;
    MouseX = x;
    MouseY = y;
    MouseShift = shift;

    if (DialogMenu) {
        if (DialogMenu->MouseMove(nullptr, shift, x, y)) RequestRedraw();
        return;
    }
    if (GameState == gsTyping) return;
    if (ScnPlay && ScnPlay->BacklogOpen) {
        ScnPlay->MouseMove(shift, x, y);
        return;
    }
    if (GameState == gsSettings) {
        if (SettingsMenu && SettingsMenu->MouseMove(nullptr, shift, x, y)) RequestRedraw();
        return;
    }
    if (SavePanel && SavePanel->isOpen) {
        if (SavePanel->MouseMove(shift, x, y)) RequestRedraw();
        return;
    }
    if (ScnPlay) ScnPlay->MouseMove(shift, x, y);
    if (WinMenu && ScnPlay && ScnPlay->WindowShown && WinMenu->MouseMove(nullptr, shift, x, y)) {
        RequestRedraw();
        return;
    }
    if (SysMenu && SysMenu->Active && SysMenu->MouseMove(nullptr, shift, x, y)) {
        RequestRedraw();
        return;
    }
    if (GameState == gsGallery) {
        if (GalleryMouseMove(shift, x, y)) RequestRedraw();
        return;
    }
    if (TitleMenu && TitleMenu->MouseMove(nullptr, shift, x, y)) RequestRedraw();
}

void TMainForm::FormMouseWheel() {}

// The wheel reaches the player in every state: in the backlog it scrolls,
// elsewhere a step down advances the text as a click would.
void TMainForm::FormMouseWheelDown(std::uint8_t, bool& handled) {
    if (ScnPlay) ScnPlay->HistoryScrollDown();
    handled = true;
}

void TMainForm::FormMouseWheelUp(std::uint8_t, bool& handled) {
    if (ScnPlay) ScnPlay->HistoryScrollUp();
    handled = true;
}

void TMainForm::FormDblClick() {
    if (SavePanel && SavePanel->isOpen) SavePanel->DblClick();
}

// The client area stays 800 x 600.
bool TMainForm::FormCanResize(int, int) { return false; }
