// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "scenario/ScnPlay.h"
#include "shell/SavePanel.h"
#include "typing/Typing.h"

TMainForm::TMainForm(ShellServices services) : Services(std::move(services)), SystemFile(Services.Messages) {}
TMainForm::~TMainForm() = default;

bool TMainForm::FormCreate() { return false; }
void TMainForm::FormShow() {}
bool TMainForm::LocateDataFiles() { return false; }
std::string TMainForm::FindDataFile(std::string_view) { return {}; }
void TMainForm::SaveSystemData() {}
