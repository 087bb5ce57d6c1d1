// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

std::int32_t TMainForm::OnHostCommand(std::string_view) { return 0; }
void TMainForm::OnWindowShown(std::uint8_t) {}
bool TMainForm::WindowShown(std::uint8_t) { return false; }
void TMainForm::AutoSave() {}
