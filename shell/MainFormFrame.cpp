// The frame loop: the application loop's calls, the paced frame, the states'
// steps, and the small screen operations the shell's screens share.
#include "shell/MainForm.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "platform/AppLoop.h"
#include "platform/Clock.h"
#include "platform/MainWindow.h"
#include "platform/Movie.h"
#include "platform/Random.h"
#include "scenario/ScnPlay.h"
#include "shell/BonusVoiceForm.h"

namespace {

constexpr std::uint32_t FrameMs = 33;

// a - b on the wrapping millisecond clock; positive when a is later.
std::int32_t Later(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b); }

} // namespace

bool TMainForm::Idle() {
    if (CloseAsked) CarryOutClose();
    if (!IdleInstalled || Destroyed || Services.Loop.QuitRequested()) return true;
    bool done = true;
    AppIdle(done);
    if (CloseAsked) CarryOutClose();
    return done;
}

void TMainForm::KeyDown(int key, std::uint8_t shift, bool repeat) {
    int k = key;
    FormKeyDown(k, shift, repeat);
}

void TMainForm::KeyUp(int key, std::uint8_t shift) {
    int k = key;
    FormKeyUp(k, shift);
}

void TMainForm::MouseDown(platform::MouseButton button, std::uint8_t shift, int x, int y) {
    FormMouseDown(button, shift, x, y);
}

void TMainForm::MouseUp(platform::MouseButton button, std::uint8_t shift, int x, int y) {
    FormMouseUp(button, shift, x, y);
}

void TMainForm::MouseMove(std::uint8_t shift, int x, int y) { FormMouseMove(shift, x, y); }

void TMainForm::DoubleClick() { FormDblClick(); }

void TMainForm::WheelStep(bool up, std::uint8_t shift, int, int) {
    // The window's wheel event first, then the one of its direction.
    FormMouseWheel();
    bool handled = false;
    if (up) FormMouseWheelUp(shift, handled);
    else FormMouseWheelDown(shift, handled);
}

void TMainForm::FocusGained(platform::FocusCause cause) {
    FocusCauseNow = cause;
    AppActivate();
}

void TMainForm::FocusLost(platform::FocusCause cause) {
    FocusCauseNow = cause;
    AppDeactivate();
    FormDeactivate();
}

void TMainForm::CloseRequested(platform::CloseCause cause) { RequestClose(cause); }

void TMainForm::Exposed() { FormPaint(); }

void TMainForm::DisplaySwitchSettled() {}

void TMainForm::FramePause(std::uint32_t ms) {
    // While a movie plays its pictures fall due during the pause.
    if (IsMoviePlaying()) Services.Movie.Pause(Services.Clock, ms);
    else Services.Clock.Sleep(ms);
}

void TMainForm::AppIdle(bool& done) {
    if (Busy) {
        done = true;
        return;
    }
    // The bonus voice dialog runs a modal loop of its own: the game stands
    // still while it is up, and only its buttons follow the voice.
    if (Services.BonusVoice && Services.BonusVoice->Visible()) {
        Services.BonusVoice->UpdateButtons();
        done = true;
        return;
    }
    platform::Clock& clock = Services.Clock;
    FrameStart = clock.Milliseconds();
    GameFrame();
    FrameDeadline = FrameStart + FrameMs;
    FrameStart = clock.Milliseconds();
    // The comparisons are differences on the wrapping clock, so a frame
    // across the wrap is paced like any other.
    if (Later(FrameStart, FrameDeadline) > 0) {
        done = false;
        return;
    }
    if (ScnPlay && ScnPlay->SkippingThisFrame) {
        // The rest of the frame runs the script without drawing.
        while (Later(FrameDeadline, FrameStart + 1) > 0) {
            ScnPlay->Update(0);
            FramePause(1);
            FrameStart = clock.Milliseconds();
        }
    } else if (Later(FrameDeadline, FrameStart + 1) > 0) {
        FramePause(FrameDeadline - FrameStart);
    }
    done = false;
}

void TMainForm::GameFrame() {
    InFrame = true;
    // Drawn and dropped: everything else that draws from the generator
    // depends on the number of frames run.
    Services.Random.Rand15();
    switch (GameState) {
    case gsStartUp:
        StartUp();
        InFrame = false;
        return;
    case gsTitle:
        TitleFrame();
        break;
    case gsTyping:
        TypingFrame();
        break;
    default:
        break;
    }
    if (ScnPlay && !IsMoviePlaying()) ScnPlay->Update(1);
    InFrame = false;
}

void TMainForm::StartUp() {
    FullScreen = false;
    if (SystemData.FullScreen == 1) ToFullScreen();
    if (Services.Window.IsOpen()) GoToTitle(true);
}

void TMainForm::ScnRepaint(TScnPlay*) {
    if (DibBox) DibBox->PresentDirty(Services.Window);
}

void TMainForm::FormPaint() {
    if (IsMoviePlaying()) Services.Movie.ShowCurrentPicture();
    else if (DibBox) DibBox->Present(Services.Window);
}

void TMainForm::RequestRedraw() {
    if (ScnPlay) ScnPlay->RedrawRequest = 1;
}

void TMainForm::SaveScreen(bool toFade) {
    if (!DibBox || !ScnPlay) return;
    TDIBUnit* keep = toFade ? ScnPlay->Fade : Store;
    if (keep) DibBox->Draw(keep, nullptr, 0, 0);
}

void TMainForm::RestoreScreen(bool fromFade) {
    if (!DibBox || !ScnPlay) return;
    TDIBUnit* kept = fromFade ? ScnPlay->Fade : Store;
    if (kept) DibBox->Draw(nullptr, kept, 0, 0);
}

void TMainForm::SetBusyCursor() { Services.Window.SetCursor(platform::PointerShape::Busy); }

void TMainForm::RestoreCursor() {
    // The custom cursor of setting 0 has no image: both settings show the arrow.
    Services.Window.SetCursor(platform::PointerShape::Arrow);
}
