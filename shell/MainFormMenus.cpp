// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

void TMainForm::OpenSysMenu() {}
void TMainForm::CloseSysMenu() {}
void TMainForm::SysMenuSelect(TMenuMan*, int) {}
void TMainForm::WinMenuSelect(TMenuMan*, int) {}
void TMainForm::WinMenuPaint(TMenuMan*, int) {}
void TMainForm::ShowWindowMenu(TScnPlay*) {}
void TMainForm::SyncWindowMenuIfRunning(TScnPlay*) {}
void TMainForm::SyncWindowMenu(TScnPlay*) {}
void TMainForm::OnWindowToggle(std::uint8_t) {}
void TMainForm::OpenBacklog() {}
