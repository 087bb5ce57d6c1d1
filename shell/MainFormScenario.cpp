// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

bool TMainForm::RunScenario(std::string_view) { return false; }
void TMainForm::ScriptEndedToTitle(std::int32_t) {}
void TMainForm::GoToTitle(bool) {}
void TMainForm::OnMessageEnd(TScnPlay*) {}
void TMainForm::OnFlagChanged(std::int16_t) {}
void TMainForm::OnRegisterChanged(std::int16_t) {}
std::int32_t TMainForm::OnScriptFileChanged(std::string_view) { return 0; }
std::int32_t TMainForm::OnLabelReached(std::string_view) { return 0; }
