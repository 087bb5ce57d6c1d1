// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

bool TMainForm::PlayMovie(const std::string&) { return false; }
bool TMainForm::IsMoviePlaying() { return false; }
void TMainForm::StopMovie() {}
