// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

void TMainForm::ToFullScreen() {}
void TMainForm::ToWindow() {}
void TMainForm::AppActivate() {}
void TMainForm::AppDeactivate() {}
void TMainForm::FormDeactivate() {}
