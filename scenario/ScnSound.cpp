#include "scenario/ScnPlay.h"

// Music, sound effects and voices; the records are not built yet.

void TScnPlay::SoundRecord(const std::uint8_t*) {}

void TScnPlay::MusicRecord(const std::uint8_t*) {}

void TScnPlay::VoiceRecord(const std::uint8_t*) {}

void TScnPlay::DropPendingVoice() {}

void TScnPlay::StopVoice() { Sound->VL_StopVoice(); }

bool TScnPlay::VoicePlaying() { return Sound->VL_IsVoicePlaying() != 0; }

void TScnPlay::StopAllSound() {
    Sound->VL_StopWSM();
    MusicTrack = 0;
    Sound->VL_StopWavAll();
    Sound->VL_StopVoice();
}
