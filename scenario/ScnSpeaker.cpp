#include "scenario/ScnPlay.h"

// Speaker names and faces; not built yet.

void TScnPlay::SpeakerRecord(const std::uint8_t*) {}

void TScnPlay::DrawNameAndFace() {}
