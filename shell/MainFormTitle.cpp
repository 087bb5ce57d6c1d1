// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

void TMainForm::TitleFrame() {}
void TMainForm::TitleMenuSelect(TMenuMan*, int) {}
void TMainForm::CloseTitleMenu(bool) {}
void TMainForm::MenuSound(TMenuMan*, int) {}
