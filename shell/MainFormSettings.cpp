// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

void TMainForm::OpenSettings() {}
void TMainForm::SettingsSelect(TMenuMan*, int) {}
void TMainForm::SettingsPaintHook(TMenuMan*, int) {}
void TMainForm::SettingsPaint() {}
void TMainForm::CloseSettings() {}
