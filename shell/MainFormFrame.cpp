// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

bool TMainForm::Idle() { return true; }
void TMainForm::KeyDown(int, std::uint8_t, bool) {}
void TMainForm::KeyUp(int, std::uint8_t) {}
void TMainForm::MouseDown(platform::MouseButton, std::uint8_t, int, int) {}
void TMainForm::MouseUp(platform::MouseButton, std::uint8_t, int, int) {}
void TMainForm::MouseMove(std::uint8_t, int, int) {}
void TMainForm::DoubleClick() {}
void TMainForm::WheelStep(bool, std::uint8_t, int, int) {}
void TMainForm::FocusGained(platform::FocusCause) {}
void TMainForm::FocusLost(platform::FocusCause) {}
void TMainForm::CloseRequested(platform::CloseCause) {}
void TMainForm::Exposed() {}
void TMainForm::DisplaySwitchSettled() {}
void TMainForm::AppIdle(bool& done) { done = true; }
void TMainForm::GameFrame() {}
void TMainForm::StartUp() {}
void TMainForm::ScnRepaint(TScnPlay*) {}
void TMainForm::FormPaint() {}
void TMainForm::RequestRedraw() {}
void TMainForm::SaveScreen(bool) {}
void TMainForm::RestoreScreen(bool) {}
void TMainForm::SetBusyCursor() {}
void TMainForm::RestoreCursor() {}
