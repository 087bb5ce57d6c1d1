#include "scenario/ScnPlay.h"

// Transitions; not built yet: the record starts none.

void TScnPlay::TransitionRecord(const std::uint8_t*) {}

void TScnPlay::TransitionStep() { Mode = State.SavedMode; }
