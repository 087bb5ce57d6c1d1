// Starting and ending a scenario from the shell's side, and the player's
// hooks that only report.
#include "shell/MainForm.h"

#include "graphics/MenuMan.h"
#include "platform/Sound.h"
#include "scenario/ScnPlay.h"
#include "shell/SavePanel.h"

bool TMainForm::RunScenario(std::string_view name) {
    if (!ScnPlay) return false;
    ScnPlay->Hooks.EndOfScript = platform::Hook<void(std::int32_t)>::Bind<&TMainForm::ScriptEndedToTitle>(this);
    ScnPlay->StartScenario(name);
    // Only a file that opened becomes the player's current one and starts it
    // running; a missing one leaves a suspended player that no input could
    // leave, so the caller must know.
    const bool opened = ScnPlay->Running && !ScnPlay->EndReported && ScnPlay->FileName == name;
    if (WinMenu) WinMenu->SetActive(true);
    return opened;
}

void TMainForm::ScriptEndedToTitle(std::int32_t) { GoToTitle(false); }

void TMainForm::GoToTitle(bool withMovie) {
    SetBusyCursor();
    if (SysMenu) SysMenu->SetLocked(true);
    if (WinMenu) WinMenu->SetLocked(true);
    // The music room may have forced the music on.
    Services.Sound.VL_SetWSMEnabled((SystemData.SoundOff & 1) ? 0 : 1);
    if (SavePanel) SavePanel->Close();
    if (ScnPlay) {
        // Stop reports the end through the end-of-script hook; left set, it
        // would come back here from inside the stop.
        ScnPlay->Hooks.EndOfScript.Clear();
        ScnPlay->Stop();
    }
    GameState = gsTitle;
    SubState = withMovie ? 0 : 2;
    Busy = false;
    SettingsOverTitle = false;
    RestoreCursor();
}

void TMainForm::OnMessageEnd(TScnPlay*) {}
void TMainForm::OnFlagChanged(std::int16_t) {}
void TMainForm::OnRegisterChanged(std::int16_t) {}
std::int32_t TMainForm::OnScriptFileChanged(std::string_view) { return 0; }
std::int32_t TMainForm::OnLabelReached(std::string_view) { return 0; }
