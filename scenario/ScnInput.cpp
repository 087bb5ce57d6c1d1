/*
 * Collects mouse input in a few fields and acts on it later, while keys act at once. MouseDown and
 * MouseMove store the position and set a pending flag; ProcessClick and ProcessMouseMove take the
 * flag and offer the input to the backlog, the script menus and then the buttons, links or text.
 * The functions at the end change skipping and the reader's settings, and both clicks and keys go
 * through SetSkip.
 */
#include "scenario/ScnPlay.h"

#include "graphics/MenuMan.h"
#include "graphics/TextLayout.h"
#include "platform/AppEvents.h"
#include "scenario/ScnButton.h"

#include <algorithm>

namespace {

namespace vk = platform::vk;

constexpr int LeftButton = static_cast<int>(platform::MouseButton::Left);
constexpr int RightButton = static_cast<int>(platform::MouseButton::Right);

// -1 is kept as a value of its own, but anything lower becomes 0: -5 gives 0, -1 stays -1 and 250
// gives 100.
std::int32_t ClampSetting(std::int32_t value) {
    if (value < -1) return 0;
    return std::min(value, 100);
}

} // namespace

void TScnPlay::MouseDown(int button, std::uint32_t shift, std::int32_t x, std::int32_t y) {
    if (SwallowClick) {
        SwallowClick = 0;
        ClickPending = 0;
        return;
    }
    // There is room for one press: a second one before ProcessClick replaces the first. MouseMove
    // writes the same position fields, so a click is handled where the pointer was last reported.
    MouseButton = static_cast<std::uint8_t>(button);
    ShiftState = shift;
    MouseX = x;
    MouseY = y;
    ClickPending = 1;
}

void TScnPlay::MouseUp(int button, std::uint32_t shift, std::int32_t x, std::int32_t y) {
    if (!BacklogOpen || !HistoryMenu) return;
    if (HistoryMenu->MouseUp(nullptr, button, shift, x, y)) {
        HistoryMenu->Draw();
        RedrawRequest = 1;
    }
}

void TScnPlay::MouseMove(std::uint32_t shift, std::int32_t x, std::int32_t y) {
    MouseX = x;
    MouseY = y;
    ShiftState = shift;
    MovePending = 1;
}

void TScnPlay::ProcessMouseMove() {
    if (!MovePending) return;
    // The flag is dropped before the tests below, so a move made while the player is stopped or
    // suspended is not replayed later.
    MovePending = 0;
    if (!Running) return;
    if (BacklogOpen) {
        // The backlog's scroll bar and voice icons come with the backlog.
        if (HistoryMenu && HistoryMenu->MouseMove(nullptr, ShiftState, MouseX, MouseY)) {
            HistoryMenu->Draw();
            RedrawRequest = 1;
        }
        return;
    }
    if (Suspended) return;
    if (ScriptMenu1 && ScriptMenu1->MouseMove(this, ShiftState, MouseX, MouseY)) {
        RedrawRequest = 1;
        if (ScriptMenu2) ScriptMenu2->Draw();
    }
    if (ScriptMenu2 && ScriptMenu2->MouseMove(this, ShiftState, MouseX, MouseY)) RedrawRequest = 1;
    Hover(MouseX, MouseY);
}

void TScnPlay::ProcessClick() {
    if (!ClickPending) return;
    ClickPending = 0;
    const int button = MouseButton;
    const std::int32_t x = MouseX, y = MouseY;
    const std::uint32_t shift = ShiftState;
    if (!Running) return;

    if (Mode == ModeAfterCommand) {
        if (button == RightButton) {
            Hooks.ScriptCommand("0");
            Mode = ModeRun;
        }
        return;
    }
    if (Mode == ModeClip) {
        if (button == RightButton) {
            StopClip();
            Mode = ModeRun;
        }
        return;
    }
    if (BacklogOpen) {
        if (button == RightButton) CloseHistory();
        else if (HistoryMenu && HistoryMenu->MouseDown(nullptr, button, shift, x, y)) {
            HistoryMenu->Draw();
            RedrawRequest = 1;
        }
        return;
    }
    if (Suspended) return;
    // This comes before the transition test, so a right click can end skipping even while a
    // transition or an effect runs; it does nothing else.
    if (button == RightButton && Skip) {
        SetSkip(false);
        return;
    }
    if (Mode == ModeTransition || Mode == ModeEffect) return;

    // What the menus answer is not looked at: the same click goes on to the buttons, the links and
    // the text below.
    if (ScriptMenu1) ScriptMenu1->MouseDown(this, button, shift, x, y);
    if (ScriptMenu2) ScriptMenu2->MouseDown(this, button, shift, x, y);

    if (button == LeftButton) {
        // With the window hidden a left click brings it back and is used up, so no text is
        // advanced unseen.
        if (Hidden) {
            ToggleWindow();
            return;
        }
        if (tagSBUTTON* focused = FocusedButton()) {
            if (!Hooks.ButtonClick || Hooks.ButtonClick(focused) == 0) SelectButton();
            return;
        }
        if (LinkHovered()) {
            // A link word answers the click and never advances the text.
            if (Hooks.Link) {
                // The wait's icon comes down first: the owner may draw over the screen.
                if (Mode == ModeLineWait || Mode == ModeCornerWait) {
                    EraseClickIcon();
                    // After a line or corner wait the next text starts one row down; after a page
                    // wait it starts again at row 0.
                    if (CurrentLayout) ++CurrentLayout->Row;
                } else if (Mode == ModePageWait) {
                    ErasePageIcon();
                    if (CurrentLayout) CurrentLayout->Row = 0;
                }
                // The copy keeps the word valid even if the hook's owner has the links cleared.
                const std::string word = HoveredLink->Text;
                Hooks.Link(word);
            }
            return;
        }
        Advance();
        return;
    }
    if (button == RightButton) {
        if (ScriptMenu1 || Mode == ModeChoice) return;
        if (CurrentWindow && CurrentWindow->LayoutNumber == 0) ToggleWindow();
    }
}

void TScnPlay::KeyDown(std::uint16_t key, std::uint32_t) {
    // While the shell's own screens are up the player is suspended and its
    // keys belong to them; only Ctrl's release (KeyUp) still ends skipping.
    if (!Running || BacklogOpen || Suspended) return;
    if (key == vk::Control) {
        if (Hidden) return;
        StartCtrlSkip();
        // A wait is advanced even when StartCtrlSkip refused to skip, so on an unread message Ctrl
        // still acts as a single step.
        if (Mode == ModeLineWait || Mode == ModePageWait || Mode == ModeCornerWait) Advance();
        return;
    }
    if (Mode == ModeChoice) {
        if (key == vk::Down || key == vk::Numpad0 + 2) FocusNextButton();
        else if (key == vk::Up || key == vk::Numpad0 + 8) FocusPrevButton();
        else if (key == vk::Return || key == vk::Numpad0) SelectButton();
        return;
    }
    if ((key == vk::Return || key == vk::Space) && !Hidden) Advance();
}

void TScnPlay::KeyUp(std::uint16_t key, std::uint32_t) {
    if (Running && key == vk::Control) EndCtrlSkip();
}

void TScnPlay::SetSkip(bool on) {
    if (!Running) return;
    if (on) {
        // Switching on is refused for an unread message while read-only skipping is in force;
        // switching off has no such condition.
        if (ReadOnlySkipInForce() && !CurrentMessageRead) return;
        if (Skip) return;
        StopVoice();
        Skip = 1;
        MainWindowCheck();
        return;
    }
    Skip = 0;
    MainWindowCheck();
}

void TScnPlay::StartCtrlSkip() {
    // SetSkip makes the same test, but the voice is stopped before it is called: without this line
    // a refused skip would still cut the voice off.
    if (ReadOnlySkipInForce() && !CurrentMessageRead) return;
    StopVoice();
    SetSkip(true);
    MainWindowCheck();
}

void TScnPlay::EndCtrlSkip() {
    // This ends any skip in progress, also one that was not started with Ctrl.
    SetSkip(false);
    MainWindowCheck();
}

void TScnPlay::SetMessageSpeed(std::int32_t value) {
    MessageSpeed = ClampSetting(value);
    // The count starts afresh, so time counted under the old speed is not measured against the new
    // one.
    TypingCounter = 0;
    SkippingThisFrame = 0;
}

void TScnPlay::SetAutoMessageSpeed(std::int32_t value) {
    AutoMessageSpeed = ClampSetting(value);
    TypingCounter = 0;
    SkippingThisFrame = 0;
}

void TScnPlay::SetAutoWait(std::int32_t value) {
    AutoWait = ClampSetting(value);
    TypingCounter = 0;
    SkippingThisFrame = 0;
}

void TScnPlay::SetSpare(std::int32_t value) { Spare = ClampSetting(value); }

void TScnPlay::SetEffectLevel(std::int32_t value) { EffectLevel = std::clamp(value, 0, 2); }

// Just the flag changes here; a skip already running is not stopped by this call.
void TScnPlay::SetSkipMode(bool flag) { ReadOnlySkip = flag ? 1 : 0; }

void TScnPlay::SetAutoMode(bool flag) { AutoMode = flag ? 1 : 0; }
