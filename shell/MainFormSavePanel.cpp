// The main window's side of the save/load screen: the steps around its
// opening and closing, and the return to the game after a load.
#include "shell/MainForm.h"

#include "graphics/MenuMan.h"
#include "scenario/ScnPlay.h"
#include "shell/SavePanel.h"

namespace {

bool InGame(std::int32_t state) { return state == gsEvent || state == gsReplay; }

void Lock(TMenuMan* menu, bool flag) {
    if (menu) menu->SetLocked(flag);
}

} // namespace

void TMainForm::OpenSavePanel(bool saveMode) {
    if (!SavePanel || !ScnPlay || SavePanel->isOpen) return;
    SetBusyCursor();
    // What the steps below change, so that a screen that cannot open leaves
    // the game exactly as it was.
    const std::uint8_t wasSuspended = ScnPlay->Suspended;
    const bool winLocked = WinMenu && WinMenu->Locked;
    const bool sysLocked = SysMenu && SysMenu->Locked;
    const bool titleLocked = TitleMenu && TitleMenu->Locked;

    const std::int32_t left = GameState;
    if (InGame(left)) {
        ScnPlay->SetSuspend(1);
        ScnPlay->RedrawMessage();
    }
    SaveScreen(false);
    ReturnState = left;
    GameState = gsSavePanel;
    if (InGame(left)) {
        Lock(WinMenu.get(), true);
        Lock(SysMenu.get(), true);
    }
    Lock(TitleMenu.get(), true);

    if (!SavePanel->Open(saveMode)) {
        RestoreScreen(false);
        GameState = left;
        Lock(WinMenu.get(), winLocked);
        Lock(SysMenu.get(), sysLocked);
        Lock(TitleMenu.get(), titleLocked);
        ScnPlay->SetSuspend(wasSuspended);
        RequestRedraw();
    }
    RestoreCursor();
}

void TMainForm::CloseSavePanel() {
    RestoreScreen(false);
    if (InGame(ReturnState)) {
        Lock(WinMenu.get(), false);
        Lock(SysMenu.get(), false);
        if (ScnPlay) ScnPlay->SetSuspend(SysMenuSuspend ? 1 : 0);
    } else if (ReturnState == gsTitle) {
        if (TitleMenu) {
            TitleMenu->SetLocked(false);
            TitleMenu->HitTest(MouseX, MouseY);
            TitleMenu->Draw();
        }
        SubState = 3;
    } else {
        SubState = 0;
    }
    GameState = ReturnState;
    RequestRedraw();
}

void TMainForm::AfterLoad() {
    if (!ScnPlay) return;
    ScnPlay->Hooks.EndOfScript = platform::Hook<void(std::int32_t)>::Bind<&TMainForm::ScriptEndedToTitle>(this);
    GameState = gsEvent;
    Lock(TitleMenu.get(), true);
    ScnPlay->SetSuspend(0);
    Lock(WinMenu.get(), false);
    Lock(SysMenu.get(), false);
    if (ScnPlay->WindowShown && WinMenu) {
        WinMenu->SetActive(true);
        WinMenu->HitTest(MouseX, MouseY);
        WinMenu->Draw();
        RequestRedraw();
    }
}
