// The yes/no questions: quitting the game and going back to the title.
#include "shell/MainForm.h"

#include "graphics/MenuMan.h"
#include "scenario/ScnPlay.h"

#include <string>

namespace {

constexpr int YesIndex = 0;
constexpr std::int32_t QuitDialog = 1;
constexpr std::int32_t TitleDialog = 2;

} // namespace

void TMainForm::OpenDialog(std::string_view name, bool saveScreen) {
    if (!ScnPlay) return;
    if (DialogMenu) {
        // One question at a time: a second one would take the first's
        // return state and leave the game in gsDialog for good. The caller
        // has set the kind already; the open dialog keeps its own.
        DialogKind = OpenDialogKind;
        return;
    }
    std::unique_ptr<TMenuMan> menu = ScnPlay->LoadMenu("data\\" + std::string(name));
    if (!menu) {
        // The archive has said which entry is missing. Without a dialog no
        // click could leave gsDialog, so nothing is entered: the quit
        // question is asked by the window's own close, and going back to
        // the title is not offered.
        if (DialogKind == QuitDialog) RequestClose(platform::CloseCause::Window);
        return;
    }

    DialogSuspend = ScnPlay->Suspended != 0;
    ScnPlay->SetSuspend(1);
    DialogScreenSaved = saveScreen;
    if (saveScreen) {
        ScnPlay->RedrawMessage();
        SaveScreen(true);
    }
    DialogReturnState = GameState;
    GameState = gsDialog;
    if (DialogReturnState == gsEvent) {
        if (WinMenu) WinMenu->SetLocked(true);
        if (SysMenu) SysMenu->SetLocked(true);
    }
    if (TitleMenu) TitleMenu->SetLocked(true);

    OpenDialogKind = DialogKind;
    DialogMenu = std::move(menu);
    DialogMenu->OnSelect = TMenuMan::MenuHook::Bind<&TMainForm::DialogSelect>(this);
    DialogMenu->OnSound = TMenuMan::MenuHook::Bind<&TMainForm::MenuSound>(this);
    // The first draw composes over the back buffer, which still holds the
    // saved screen; later draws (the hover) compose over the saved copy, not
    // over the dialog's own earlier pictures.
    DialogMenu->Draw();
    DialogMenu->MaskTarget = ScnPlay->Fade;
    RequestRedraw();
}

void TMainForm::DialogSelect(TMenuMan*, int index) {
    const std::int32_t kind = DialogKind;
    if (kind == QuitDialog && index == YesIndex) {
        // The question has been asked: the window closes without its own.
        // The close runs once this hook and the click's routing have
        // returned, so neither touches a player that is gone.
        QuitConfirmed = true;
        RequestClose(platform::CloseCause::Window);
        return;
    }
    CloseDialog();
    if (kind == TitleDialog && index == YesIndex) GoToTitle(false);
}

void TMainForm::CloseDialog() {
    if (!DialogMenu) return;
    switch (DialogReturnState) {
    case gsEvent:
        if (WinMenu) WinMenu->SetLocked(false);
        if (SysMenu) SysMenu->SetLocked(false);
        break;
    case gsTitle:
        if (TitleMenu) TitleMenu->SetLocked(false);
        SubState = 3;
        break;
    case gsSettings:
        if (SettingsMenu) SettingsMenu->Draw();
        RequestRedraw();
        break;
    default:
        SubState = 0;
        break;
    }
    // Deleted from inside its own selection hook; the menu touches nothing
    // of itself after the hook.
    DialogMenu.reset();
    OpenDialogKind = 0;
    GameState = DialogReturnState;
    if (DialogScreenSaved) {
        RestoreScreen(true);
        RequestRedraw();
    }
    if (ScnPlay) ScnPlay->SetSuspend(DialogSuspend ? 1 : 0);
}
