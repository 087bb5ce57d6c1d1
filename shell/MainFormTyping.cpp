// Stands in for this role until it is built: every call does nothing.
#include "shell/MainForm.h"

void TMainForm::StartTyping(std::int32_t) {}
void TMainForm::TypingFrame() {}
void TMainForm::TypingKeyDown(int, std::uint8_t) {}
void TMainForm::TypingKeyUp(int, std::uint8_t) {}
void TMainForm::TypingRefresh() {}
