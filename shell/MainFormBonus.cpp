// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

void TMainForm::BonusVoice(std::string_view) {}
void TMainForm::BonusWall(std::string_view) {}
