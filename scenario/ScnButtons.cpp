#include "scenario/ScnPlay.h"

#include "scenario/ScnButton.h"

// Buttons, choices and link words; not built yet beyond emptying the lists.

void TScnPlay::ButtonRecord(const std::uint8_t*) {}

void TScnPlay::SelectRecord(const std::uint8_t*) {}

void TScnPlay::FreeButtons() { Buttons.clear(); }

void TScnPlay::DeleteButtons() { Buttons.clear(); }

void TScnPlay::ResetButtonPlacement() {}

void TScnPlay::ClearLinks() { LinkWords.clear(); }

void TScnPlay::Hover(std::int32_t, std::int32_t) {}

void TScnPlay::SelectButton() {}

void TScnPlay::FocusNextButton() {}

void TScnPlay::FocusPrevButton() {}

tagSBUTTON* TScnPlay::FocusedButton() const { return nullptr; }

bool TScnPlay::LinkHovered() const { return false; }

void TScnPlay::ClickLink() {}

void TScnPlay::StepButtonAnims() {}
