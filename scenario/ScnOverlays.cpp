#include "scenario/ScnPlay.h"

#include "graphics/Soanm.h"

// Overlays and animations; not built yet beyond deleting the animations.

void TScnPlay::OverlayRecord(const std::uint8_t* record) { PartRecord(record); }

void TScnPlay::PartRecord(const std::uint8_t*) {}
void TScnPlay::PartObject(const std::uint8_t*) {}
void TScnPlay::PartAnimation(const std::uint8_t*) {}
void TScnPlay::PartImage(const std::uint8_t*) {}
void TScnPlay::StripWipeStep() {}
void TScnPlay::EndEffect() { Mode = State.SavedMode; }

void TScnPlay::DeleteAnims() {
    // Mode 7 must not wait on an animation that is gone.
    AwaitedAnim = nullptr;
    Anims.clear();
}

void TScnPlay::WipeStep() { Mode = ModeRun; }
