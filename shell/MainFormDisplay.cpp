// The window or full screen, and what the focus coming and going does to it.
//
// Full screen here is the desktop's own full screen with the picture scaled;
// the window service reports an 800 x 600 screen while it lasts, as a real
// mode switch would. A switch returns once it is done, so nothing is left
// "switching" afterwards: the focus and size events the window system sends
// while a switch settles are the switch's own and are not taken as the
// reader's (the window service says when they are all delivered). Focus
// that moves to the game's own windows (its message boxes, the bonus dialogs
// and their file chooser) stops skipping but keeps the mode: only the
// reader's switch to another program takes the game out of full screen.
#include "shell/MainForm.h"

#include "platform/MainWindow.h"
#include "scenario/ScnPlay.h"

namespace {

// A desktop this small cannot hold the window with its frame: the game then
// always runs full screen.
bool TooSmallForWindow(int width, int height) { return width <= 800 || height <= 600; }

// The screen as the game sees it now.
void MeasureScreen(platform::MainWindow& window, std::int32_t& width, std::int32_t& height) {
    int w = 0, h = 0;
    window.ScreenSize(w, h);
    width = w;
    height = h;
}

} // namespace

void TMainForm::ToFullScreen() {
    platform::MainWindow& window = Services.Window;
    ModeSwitching = true;
    const bool switched = window.IsFullScreen() || window.SetFullScreen(true);
    ModeSwitching = false;
    // A display that refuses leaves the window and the setting as they were.
    if (!switched) return;
    MeasureScreen(window, ScreenWidth, ScreenHeight);
    FullScreen = true;
    SystemData.FullScreen = 1;
}

void TMainForm::ToWindow() {
    platform::MainWindow& window = Services.Window;
    // The desktop can be measured while full screen, so a small one is found
    // before the window leaves full screen only to return to it.
    int desktopWidth = 0, desktopHeight = 0;
    window.DesktopSize(desktopWidth, desktopHeight);
    DesktopWidth = desktopWidth;
    DesktopHeight = desktopHeight;
    if (TooSmallForWindow(desktopWidth, desktopHeight)) {
        ToFullScreen();
        return;
    }
    ModeSwitching = true;
    const bool switched = !window.IsFullScreen() || window.SetFullScreen(false);
    ModeSwitching = false;
    // Still full screen: the mode and its setting say so.
    if (!switched) return;
    MeasureScreen(window, ScreenWidth, ScreenHeight);
    FullScreen = false;
    SystemData.FullScreen = 0;
}

void TMainForm::AppActivate() {
    if (!Services.Window.SwitchSettled() || FocusCauseNow == platform::FocusCause::ModalWindow) return;
    MeasureScreen(Services.Window, ScreenWidth, ScreenHeight);
    if (TooSmallForWindow(ScreenWidth, ScreenHeight)) ToFullScreen();
    else if (FullScreen) ToWindow();
}

void TMainForm::AppDeactivate() {
    if (!Services.Window.SwitchSettled()) return;
    // Keys held when the reader left are never released to the typing game.
    if (Typing) TypingRefresh();
    if (ScnPlay) ScnPlay->SetSkip(false);
    if (ModeSwitching) {
        ModeSwitching = false;
        return;
    }
    if (FocusCauseNow == platform::FocusCause::ModalWindow) return;
    // The reader went to another program: the desktop gets its screen back.
    if (FullScreen) ToWindow();
}

void TMainForm::FormDeactivate() {
    if (!Services.Window.SwitchSettled()) return;
    if (ScnPlay) ScnPlay->SetSkip(false);
}
