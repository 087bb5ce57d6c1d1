#include "scenario/ScnPlay.h"

// Animation clips and slider buttons; not built yet: a clip that was
// entered ends at once.

void TScnPlay::SliderRecord(const std::uint8_t*) {}

void TScnPlay::ClipStep() { Mode = ModeRun; }

void TScnPlay::StopClip() {}
