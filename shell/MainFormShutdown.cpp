// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

bool TMainForm::FormCloseQuery() { return false; }
void TMainForm::FormClose() {}
void TMainForm::FormDestroy() {}
void TMainForm::RequestClose(platform::CloseCause) {}
