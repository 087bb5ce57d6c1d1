// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

void TMainForm::FormKeyDown(int&, std::uint8_t) {}
void TMainForm::FormKeyUp(int&, std::uint8_t) {}
void TMainForm::FormMouseDown(platform::MouseButton, std::uint8_t, int, int) {}
void TMainForm::FormMouseUp(platform::MouseButton, std::uint8_t, int, int) {}
void TMainForm::FormMouseMove(std::uint8_t, int, int) {}
void TMainForm::FormMouseWheel() {}
void TMainForm::FormMouseWheelDown(std::uint8_t, bool&) {}
void TMainForm::FormMouseWheelUp(std::uint8_t, bool&) {}
void TMainForm::FormDblClick() {}
bool TMainForm::FormCanResize(int, int) { return false; }
