#include "scenario/ScnPlay.h"

// Screen effects and the background pan; not built yet: an effect or a pan
// that was entered ends at once.

void TScnPlay::EffectRecord(const std::uint8_t*) {}

void TScnPlay::EffectStep() { Mode = State.SavedMode; }

void TScnPlay::PanStep() { Mode = State.SavedMode; }
