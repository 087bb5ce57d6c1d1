// The main window's side of the typing game: it makes and starts the game on
// the host commands, ticks it before the player's update, hands it every key
// and gives the scenario back when the game reports its end.
#include "shell/MainForm.h"

#include "scenario/ScnPlay.h"
#include "typing/Typing.h"

void TMainForm::StartTyping(std::int32_t mode) {
    if (!Typing && ScnPlay) {
        // The state and hook of the scene the game interrupts, whatever
        // screen started it (a story or a replayed scene).
        TypingReturnState = GameState;
        TypingEndHook = ScnPlay->Hooks.EndOfScript;
        Typing = std::make_unique<TTyping>(Services.Clock, Services.Random, Services.Sound);
        Typing->Start(ScnPlay.get(), mode < 0 ? -1 : 3, BonusFlags);
    }
    GameState = gsTyping;
}

void TMainForm::TypingFrame() {
    if (!Typing) return;
    const std::int32_t r = Typing->Tick();
    if (r == 0) return;
    Typing.reset();
    const platform::Hook<void(std::int32_t)> ended = TypingEndHook;
    TypingEndHook.Clear();
    if (ScnPlay) {
        ScnPlay->Hooks.EndOfScript = ended;
        ScnPlay->Hooks.HostCommand = decltype(ScnPlay->Hooks.HostCommand)::Bind<&TMainForm::OnHostCommand>(this);
    }
    if (r < 0) {
        // The script ended during the game: its end goes where it would
        // have gone without the game (the title, or the replay's gallery).
        if (ended) ended(0);
        else GoToTitle(false);
        return;
    }
    if (ScnPlay) ScnPlay->SetSuspend(0);
    GameState = TypingReturnState != gsNone && TypingReturnState != gsTyping ? TypingReturnState : gsEvent;
}

void TMainForm::TypingKeyDown(int key, std::uint8_t shift) {
    if (Typing) Typing->KeyDown(key, shift);
}

void TMainForm::TypingKeyUp(int key, std::uint8_t shift) {
    if (Typing) Typing->KeyUp(key, shift);
}

void TMainForm::TypingRefresh() {
    if (Typing) Typing->Refresh();
}
