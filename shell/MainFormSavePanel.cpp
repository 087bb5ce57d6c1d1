// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

void TMainForm::OpenSavePanel(bool) {}
void TMainForm::CloseSavePanel() {}
void TMainForm::AfterLoad() {}
