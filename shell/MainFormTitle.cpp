// The title screen: the opening movie, then the title picture with its menu
// and music, and what the menu's entries start.
#include "shell/MainForm.h"

#include "graphics/MenuMan.h"
#include "platform/Sound.h"
#include "scenario/ScnPlay.h"

namespace {

using MenuHook = TMenuMan::MenuHook;

// The title's steps (SubState while in gsTitle).
constexpr std::int32_t TitleStartMovie = 0;
constexpr std::int32_t TitleMoviePlays = 1;
constexpr std::int32_t TitleBuild = 2;
constexpr std::int32_t TitleMenuUp = 3;

constexpr int TitleMusic = 20;

} // namespace

void TMainForm::TitleFrame() {
    // The settings screen lies over the title and runs the input itself.
    if (SettingsOverTitle) return;
    switch (SubState) {
    case TitleStartMovie: {
        if (SysMenu) SysMenu->SetActive(false);
        if (WinMenu) WinMenu->SetActive(false);
        const std::string path = FindDataFile("karesu_op.mpg");
        if (!path.empty()) {
            PlayMovie(path);
            SubState = TitleMoviePlays;
        } else {
            SubState = TitleBuild;
        }
        return;
    }
    case TitleMoviePlays:
        // Nothing of the title is drawn in the frame the movie ended, so the
        // picture, the menu and the music come together in the next one.
        if (!IsMoviePlaying()) {
            StopMovie();
            SubState = TitleBuild;
        }
        return;
    case TitleBuild:
        if (ScnPlay) {
            ScnPlay->ShowCG("SYS\\タイトル");
            // The menu survives a return to this step (a cancelled quit
            // dialog); only a missing one is loaded.
            if (!TitleMenu) TitleMenu = ScnPlay->LoadMenu("DATA\\タイトル.mbf");
        }
        if (TitleMenu) {
            TitleMenu->SetLocked(false);
            TitleMenu->OnSelect = MenuHook::Bind<&TMainForm::TitleMenuSelect>(this);
            TitleMenu->OnSound = MenuHook::Bind<&TMainForm::MenuSound>(this);
        }
        SubState = TitleMenuUp;
        Services.Sound.VL_PlayWSM(TitleMusic);
        if (TitleMenu) TitleMenu->Draw();
        RequestRedraw();
        return;
    default:
        // The menu is up and works through the mouse routing.
        return;
    }
}

void TMainForm::TitleMenuSelect(TMenuMan*, int index) {
    // The first, second and fourth entries start a scenario in place of the
    // title; one whose scenario cannot be opened (its message has been shown)
    // comes back to the title instead of leaving a suspended player behind.
    auto start = [this](std::string_view scenario, std::int32_t state) {
        if (!RunScenario(scenario)) {
            GoToTitle(false);
            return;
        }
        ScnPlay->Hooks.EndOfScript = platform::Hook<void(std::int32_t)>::Bind<&TMainForm::ScriptEndedToTitle>(this);
        GameState = state;
    };
    switch (index) {
    case 0:
        CloseTitleMenu(true);
        start("アタックモード", gsEvent);
        return;
    case 1:
        CloseTitleMenu(true);
        start("イベントモード選択画面", gsEvent);
        return;
    case 2:
        OpenSettings();
        return;
    case 3:
        CloseTitleMenu(true);
        if (WinMenu) WinMenu->SetLocked(false);
        start("回想モード", gsReplay);
        return;
    case 4:
        DialogKind = 1;
        OpenDialog("終了ダイアログ.mbf", true);
        return;
    default:
        // The cancel (99) and a click on no item (100).
        return;
    }
}

void TMainForm::CloseTitleMenu(bool stopMusic) {
    if (stopMusic) Services.Sound.VL_StopWSM();
    TitleMenu.reset();
}

void TMainForm::MenuSound(TMenuMan*, int kind) {
    // Focus lost (2) and the right-button cancel (3) are silent.
    if (kind == 0) Services.Sound.VL_PlayStaticWav("click", 50);
    else if (kind == 1) Services.Sound.VL_PlayStaticWav("focus", 50);
}
