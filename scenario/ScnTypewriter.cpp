#include "scenario/ScnPlay.h"

// The typewriter and the waits for the reader. Until they are built, a
// message is not drawn: the typing step ends it at once and the player
// waits for the reader without an icon, so scripts still play through.

void TScnPlay::TypeMessage() { Mode = ModeWaitReader; }

void TScnPlay::FinishMessage() {
    if (Mode == ModeTyping) TypeMessage();
}

void TScnPlay::LineWait() {}

void TScnPlay::PageWait() {}

void TScnPlay::WaitIconCorner() {}

void TScnPlay::SetupWaitIcons() {}

void TScnPlay::EraseClickIcon() {}

void TScnPlay::ErasePageIcon() {}
