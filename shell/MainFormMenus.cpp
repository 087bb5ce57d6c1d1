// The system menu (a panel over the game screen) and the message-window
// menu (the row of buttons that goes with the main message window).
#include "shell/MainForm.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "scenario/ScnPlay.h"

namespace {

// The system menu's entries, in the order of its image set.
enum SysMenuEntry : int { SysLoad = 0, SysQuit = 1, SysSettings = 2, SysSave = 3, SysTitle = 4, SysClose = 5 };
// The message-window menu's entries.
enum WinMenuEntry : int { WinTitle = 0, WinSettings = 1, WinSkip = 2, WinAuto = 3, WinVoice = 4, WinBacklog = 5 };

// The message-window menu follows this window only.
constexpr std::string_view MainWindowLayout = "イベント";

} // namespace

void TMainForm::OpenSysMenu() {
    if (!SysMenu || !ScnPlay || !DibBox) return;
    // Opened again over itself it would keep its own picture as the screen
    // to give back.
    if (SysMenu->Visible) return;
    // The panel's rectangle comes from the base image, else from part 0; a
    // set with neither has nothing to show and nothing to restore, so the
    // menu does not open rather than suspending a game no click can resume.
    TDIBUnit* const panel = SysMenuBase && SysMenuBack ? SysMenuBase.get() : SysMenu->GetPartImage(0);
    if (!panel) return;

    if (WinMenu) WinMenu->SetActive(false);
    if (GameState == gsReplay) SysMenu->SetItemEnabled(SysSave, false);
    else if (GameState == gsEvent) SysMenu->SetItemEnabled(SysSave, true);

    auto under = std::make_unique<TDIBUnit>();
    under->Create(panel->Width, panel->Height, 24);
    under->X = panel->X;
    under->Y = panel->Y;
    DibBox->CopyBack(under.get(), nullptr, TRect{panel->X, panel->Y, panel->X + panel->Width - 1,
                                                 panel->Y + panel->Height - 1});
    SysMenu->Extra = std::move(under);
    if (panel == SysMenuBase.get()) {
        // The base the menu draws is opaque: the game screen composed with
        // the panel's translucent parts, made anew at every opening.
        DibBox->Draw(SysMenuBack.get(), SysMenu->Extra.get(), 0, 0);
        DibBox->Draw(SysMenuBack.get(), SysMenuBase.get(), 0, 0);
    } else {
        DibBox->Draw(nullptr, panel, panel->X, panel->Y);
    }

    SysMenu->SetActive(true);
    SysMenu->SetVisible(true);
    SysMenu->SetLocked(false);
    SysMenu->Draw();
    RequestRedraw();
    SysMenuSuspend = ScnPlay->Suspended != 0;
    ScnPlay->SetSuspend(1);
}

void TMainForm::CloseSysMenu() {
    // The message-window menu's settings entry comes here whether or not
    // the panel is up.
    if (!SysMenu || !SysMenu->Visible || !DibBox) return;
    if (SysMenu->Extra) DibBox->Draw(nullptr, SysMenu->Extra.get(), SysMenu->Extra->X, SysMenu->Extra->Y);
    else SysMenu->DrawBase();
    if (ScnPlay && (GameState == gsEvent || GameState == gsReplay)) {
        // Resumed even when it is suspended again below: the resume drops
        // the click that closed the panel and repeats the hover test.
        ScnPlay->SetSuspend(0);
        if (ScnPlay->WindowShown && WinMenu) {
            WinMenu->SetActive(true);
            WinMenu->HitTest(MouseX, MouseY);
            WinMenu->Draw();
        }
    }
    if (ScnPlay) ScnPlay->SetSuspend(SysMenuSuspend ? 1 : 0);
    SysMenu->SetVisible(false);
    RequestRedraw();
}

void TMainForm::SysMenuSelect(TMenuMan*, int index) {
    switch (index) {
    case SysLoad: case SysQuit: case SysSettings: case SysSave: case SysTitle: case SysClose:
    case TMenuMan::CancelIndex:
        break;
    default:
        // No entry: the panel stays open.
        return;
    }
    CloseSysMenu();
    switch (index) {
    case SysLoad:
        if (ScnPlay) ScnPlay->FinishMessage();
        OpenSavePanel(false);
        break;
    case SysQuit:
        DialogKind = 1;
        OpenDialog("終了ダイアログ.mbf", true);
        break;
    case SysSettings:
        OpenSettings();
        break;
    case SysSave:
        if (ScnPlay) ScnPlay->FinishMessage();
        OpenSavePanel(true);
        break;
    case SysTitle:
        if (GameState == gsReplay) {
            // A replayed scene goes back to its gallery without a question,
            // as at the scene's end.
            ReplayEnded(0);
        } else {
            DialogKind = 2;
            OpenDialog("タイトルダイアログ.mbf", true);
        }
        break;
    default:
        break;
    }
}

void TMainForm::WinMenuSelect(TMenuMan*, int index) {
    switch (index) {
    case WinTitle:
        DialogKind = 2;
        OpenDialog("タイトルダイアログ.mbf", true);
        break;
    case WinSettings:
        CloseSysMenu();
        OpenSettings();
        break;
    case WinSkip:
        // The click has flipped the item already. A refused skip (unread
        // text) leaves it lit until the player's next main-window or
        // frame-shown hook puts it in step.
        if (ScnPlay && WinMenu) ScnPlay->SetSkip(WinMenu->GetItemChecked(WinSkip));
        break;
    case WinAuto:
        if (ScnPlay && WinMenu) {
            ScnPlay->SetAutoMode(WinMenu->GetItemChecked(WinAuto));
            WinMenu->Draw();
            RequestRedraw();
        }
        break;
    case WinVoice:
        if (ScnPlay) ScnPlay->ReplayVoice();
        break;
    case WinBacklog:
        OpenBacklog();
        break;
    default:
        break;
    }
}

void TMainForm::WinMenuPaint(TMenuMan* sender, int) {
    // The buttons are translucent over the scene's background, which the
    // script may have replaced since the last draw.
    if (sender && ScnPlay) sender->MaskTarget = ScnPlay->Bg;
}

void TMainForm::OpenBacklog() {
    if (ScnPlay) ScnPlay->ToggleHistory();
}

void TMainForm::ShowWindowMenu(TScnPlay*) {
    if (!WinMenu) return;
    WinMenu->SetActive(true);
    WinMenu->HitTest(MouseX, MouseY);
    WinMenu->Draw();
    RequestRedraw();
}

void TMainForm::SyncWindowMenuIfRunning(TScnPlay*) {
    if (!ScnPlay || ScnPlay->Suspended || ScnPlay->GetWindowName() != MainWindowLayout) return;
    if (!WinMenu) return;
    WinMenu->SetItemChecked(WinSkip, ScnPlay->Skip != 0);
    WinMenu->SetItemChecked(WinAuto, ScnPlay->AutoMode != 0);
    WinMenu->SetActive(ScnPlay->WindowShown != 0);
    if (ScnPlay->WindowShown) {
        WinMenu->Draw();
        RequestRedraw();
    }
}

void TMainForm::SyncWindowMenu(TScnPlay*) {
    if (!WinMenu || !ScnPlay || ScnPlay->GetWindowName() != MainWindowLayout) return;
    WinMenu->SetItemChecked(WinSkip, ScnPlay->Skip != 0);
    WinMenu->SetItemChecked(WinAuto, ScnPlay->AutoMode != 0);
    if (ScnPlay->WindowShown) WinMenu->Draw();
}

void TMainForm::OnWindowToggle(std::uint8_t shown) {
    if (!WinMenu || !ScnPlay || ScnPlay->Suspended || ScnPlay->GetWindowName() != MainWindowLayout) return;
    if (shown == 0) {
        WinMenu->SetActive(false);
        return;
    }
    // A frameless window darkens the whole screen: no buttons go with it.
    if (ScnPlay->Frameless) return;
    WinMenu->SetActive(true);
    if (ScnPlay->WindowShown) WinMenu->Draw();
}
