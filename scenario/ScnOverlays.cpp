#include "scenario/ScnPlay.h"

#include "graphics/Soanm.h"

// Overlays and animations; not built yet beyond deleting the animations.

void TScnPlay::OverlayRecord(const std::uint8_t*) {}

void TScnPlay::DeleteAnims() {
    // Mode 7 must not wait on an animation that is gone.
    AwaitedAnim = nullptr;
    Anims.clear();
}

void TScnPlay::WipeStep() { Mode = ModeRun; }
