// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

void TMainForm::OpenDialog(std::string_view, bool) {}
void TMainForm::DialogSelect(TMenuMan*, int) {}
void TMainForm::CloseDialog() {}
