// The texts the scenario sends to the shell, and the window-shown hook.
#include "shell/MainForm.h"

#include "graphics/MenuMan.h"
#include "scenario/SavFile.h"
#include "scenario/ScnPlay.h"

std::int32_t TMainForm::OnHostCommand(std::string_view text) {
    // Tested in this order, the first match wins; every text is compared
    // whole, case and width included, except the two bonus letters, which
    // take whatever follows them as the bonus name.
    if (text.empty()) return 0;
    if (text == "OpenMenu") {
        OpenSysMenu();
    } else if (text == "アタックモード") {
        StartTyping(0);
    } else if (text == "イベントモード") {
        StartTyping(-1);
    } else if (text.front() == 'V') {
        BonusVoice(text.substr(1));
    } else if (text.front() == 'W') {
        BonusWall(text.substr(1));
    } else if (text == "AutoSave") {
        AutoSave();
    }
    // The player's own texts ("SetDate", "MenuFocus", ...) and any other
    // fall through here; the interpreter goes on either way.
    return 0;
}

void TMainForm::AutoSave() {
    if (!ScnPlay) return;
    const int slot = savfile::AutoSaveSlot();
    // The thumbnail is taken from "Msg": keep it the screen with the
    // message being shown.
    ScnPlay->RedrawMessage();
    // A failed write is the player's to report; the system data file stays
    // as it was, since an automatic save marks nothing as seen.
    ScnPlay->SaveGame(savfile::SlotPath(slot));
}

void TMainForm::OnWindowShown(std::uint8_t shown) { WindowShown(shown); }

bool TMainForm::WindowShown(std::uint8_t shown) {
    if (GameState != gsEvent || !ScnPlay || !WinMenu) return false;
    if (shown == 0) {
        WinMenu->SetActive(false);
        return false;
    }
    // Only the main message window carries the menu; the other windows of a
    // scene leave it as it is.
    if (ScnPlay->GetWindowName() != "イベント") return false;
    // A main window whose frame picture is missing is a frameless page that
    // darkens the whole screen; the toggle hook keeps the buttons off it, and
    // the shown hook that follows every toggle must not put them back.
    if (ScnPlay->Frameless) return false;
    WinMenu->SetActive(true);
    WinMenu->SetLocked(false);
    WinMenu->MouseMove(nullptr, MouseShift, MouseX, MouseY);
    RequestRedraw();
    return true;
}
