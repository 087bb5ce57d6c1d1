// Shutdown: the close question, the close, and the destruction in an order in
// which nothing is deleted before the objects that still use it.
#include "shell/MainForm.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "platform/AppLoop.h"
#include "platform/Clock.h"
#include "platform/MainWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/Sound.h"
#include "scenario/ScnPlay.h"
#include "shell/SavePanel.h"
#include "typing/Typing.h"

bool TMainForm::FormCloseQuery() {
    if (ScnPlay) ScnPlay->SetSkip(false);
    if (QuitConfirmed) return true;
    const platform::ModalScope modal(&Services.Loop);
    // A question that cannot be shown keeps no one in the game.
    return Services.Messages.Show("ゲームを終了します。", ApplicationTitle, platform::MessageButtons::OkCancel) !=
           platform::MessageAnswer::Cancel;
}

void TMainForm::FormClose() {
    if (Services.Window.IsFullScreen()) Services.Window.SetFullScreen(false);
    SaveSystemData();
}

void TMainForm::FormDestroy() {
    if (Destroyed) return;
    Destroyed = true;
    // Nothing of the game was built when the start-up stopped before it.
    if (!DibBox && !ScnPlay) return;
    StopMovie();
    Services.Sound.VL_Close();
    Services.Clock.Sleep(10);
    // Every screen, menu and game goes before the player and the compositor
    // whose surfaces and image sets they use.
    Typing.reset();
    SavePanel.reset();
    TitleMenu.reset();
    SysMenu.reset();
    SysMenuBase.reset();
    SysMenuBack.reset();
    WinMenu.reset();
    SettingsMenu.reset();
    DialogMenu.reset();
    GalleryPage.reset();
    GalleryFrame.reset();
    CgVariants.clear();
    DataArchive = nullptr;
    ScnPlay.reset();
    Store = nullptr;
    DibBox.reset();
    Services.Clock.Sleep(200);
}

void TMainForm::RequestClose(platform::CloseCause cause) {
    // A signal's close asks nothing, also when the window asked first.
    if (!CloseAsked || cause == platform::CloseCause::Signal) CloseCauseAsked = cause;
    CloseAsked = true;
}

void TMainForm::CarryOutClose() {
    const platform::CloseCause cause = CloseCauseAsked;
    CloseAsked = false;
    CloseCauseAsked = platform::CloseCause::Window;
    if (Destroyed) return;
    if (cause == platform::CloseCause::Signal) {
        if (ScnPlay) ScnPlay->SetSkip(false);
    } else if (!FormCloseQuery()) {
        return;
    }
    FormClose();
    Services.Loop.Quit();
}
