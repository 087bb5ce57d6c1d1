#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/TextLayout.h"

// The message windows' role: opening, drawing and closing the windows of
// the window records. Until it is built, windows are not drawn and the
// 'L' record selects nothing; the records themselves are kept by
// ScnWindowRecords.cpp.

void TScnPlay::SelectWindow(std::string_view) { DropPendingVoice(); }

void TScnPlay::OpenWindow(tagTXTLAYOUT*) {}

void TScnPlay::CloseWindowRecord(tagTXTLAYOUT*) {}

void TScnPlay::BeginMessage(tagWINDOWREC*) {}

void TScnPlay::ShowWindow() {}

void TScnPlay::ShowWindowFrame() {}

void TScnPlay::ToggleWindow() {}

void TScnPlay::RedrawWindows() {}

void TScnPlay::RedrawMessage() {}

std::string TScnPlay::GetWindowName() const { return CurrentLayout ? CurrentLayout->LayoutName : std::string(); }

void TScnPlay::ClearScene() {}

void TScnPlay::OpenFirstWindow() { OpenWindow(nullptr); }

void TScnPlay::MainWindowCheck() {
    if (Hooks.MainWindow && WindowShown && CurrentWindow && CurrentWindow->LayoutNumber == 0) Hooks.MainWindow(this);
}
