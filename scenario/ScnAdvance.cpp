#include "scenario/ScnPlay.h"

#include "graphics/TextLayout.h"

void TScnPlay::SetTypingDelayFromSpeeds() { TypingDelay = AutoMode ? AutoMessageSpeed : MessageSpeed; }

void TScnPlay::Advance() {
    DropPendingVoice();
    if (Mode == ModeCountdown) {
        // A click shortens a script countdown but does not end it.
        if (Countdown > 2) Countdown = 2;
        return;
    }
    if (Mode == ModeLineWait || Mode == ModeCornerWait) {
        EraseClickIcon();
        // The corner wait shows the page-wait icon: it goes too.
        if (Mode == ModeCornerWait) ErasePageIcon();
        Mode = ModeWaitReader;
    } else if (Mode == ModePageWait) {
        ErasePageIcon();
        RedrawRequest = 1;
        if (CurrentLayout) {
            CurrentLayout->Row = 0;
            CurrentLayout->LineChars = 0;
            CurrentLayout->SpeakerName.clear();
        }
        if (CurrentWindow) {
            CurrentWindow->StoredCount = 0;
            CurrentWindow->NamePlate[0] = 0;
        }
        Mode = ModeWaitReader;
    }
    if (Mode == ModeWaitReader) {
        Mode = ModeRun;
        TypingCounter = 0;
        Running = 1;
        StopVoice();
        SetTypingDelayFromSpeeds();
        SkippingThisFrame = 0;
    } else if (Mode == ModeTyping) {
        // The next typewriter step draws the rest of the line at once.
        SkippingThisFrame = 1;
        TypingDelay = 0;
    }
}

void TScnPlay::NextMessage() {
    DropPendingVoice();
    Mode = ModeRun;
    TypingCounter = 0;
    if (!Frameless && CurrentLayout) CurrentLayout->Row = 0;
    Running = 1;
    SetTypingDelayFromSpeeds();
    SkippingThisFrame = 0;
}
