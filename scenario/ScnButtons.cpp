#include "scenario/ScnPlay.h"

#include "scenario/ScnButton.h"

// Buttons, choices and link words; not built yet beyond emptying the lists.

void TScnPlay::ButtonRecord(const std::uint8_t*) {}

void TScnPlay::SelectRecord(const std::uint8_t*) {}

void TScnPlay::FreeButtons() { DeleteButtons(); }

void TScnPlay::DeleteButtons() {
    Focused = Hovered = SelectAnimButton = nullptr;
    Buttons.clear();
}

void TScnPlay::ResetButtonPlacement() { PlacementX = PlacementY = PlacementStepX = PlacementStepY = 0; }

void TScnPlay::ClearLinks() {
    HoveredLink = nullptr;
    LinkWords.clear();
}

void TScnPlay::Hover(std::int32_t, std::int32_t) {}

void TScnPlay::SelectButton() {}

void TScnPlay::FocusNextButton() {}

void TScnPlay::FocusPrevButton() {}

tagSBUTTON* TScnPlay::FocusedButton() const { return Focused; }

bool TScnPlay::LinkHovered() const { return HoveredLink != nullptr; }

void TScnPlay::ClickLink() {}

void TScnPlay::StepButtonAnims() {}
