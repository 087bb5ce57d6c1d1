#include "shell/MainForm.h"

#include "platform/AppLoop.h"
#include "platform/Sound.h"
#include "shell/BonusVoiceForm.h"
#include "shell/BonusWallForm.h"

// Both dialogs run their own modal loop inside the host command: no frame
// runs while one is up (the command came from inside the player's update),
// and what the reader typed or clicked meanwhile is dropped when it closes.

void TMainForm::BonusVoice(std::string_view name) {
    // The voice is heard alone; the track that played comes back after.
    const int track = Services.Sound.VL_GetWSMPlaying();
    Services.Sound.VL_StopWSM();
    if (Services.BonusVoice) {
        const platform::ModalScope modal(&Services.Loop);
        Services.BonusVoice->Execute(DataArchive, name);
    }
    Services.Sound.VL_PlayWSM(track);
}

void TMainForm::BonusWall(std::string_view name) {
    if (!Services.BonusWall) return;
    const platform::ModalScope modal(&Services.Loop);
    Services.BonusWall->Execute(DataArchive, name);
}
