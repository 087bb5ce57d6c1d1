#include "typing/Typing.h"

#include "scenario/ScnPlay.h"

// The host commands the scenario sends while a game exists. Each is compared
// whole and case-sensitively, and every one is answered 0, so the
// interpreter runs another pass of the same update; a command that
// suspends the player ends that update.
std::int32_t TTyping::OnHostCommand(std::string_view text) {
    if (text.empty()) return 0;
    auto suspend = [this] {
        if (scn) scn->SetSuspend(1);
    };
    if (text == "Start") {
        state.phase = PhaseCountdown;
        suspend();
        count = 0;
    } else if (text == "Clear") {
        state.phase = PhaseClear;
        suspend();
    } else if (text == "GameOver" || text == "TimeOver") {
        state.phase = PhaseOver;
        suspend();
    } else if (text[0] == 'P') {
        std::string word, reading;
        if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
            word = std::string(text.substr(1, comma - 1));
            reading = std::string(text.substr(comma + 1));
        } else {
            reading = std::string(text);
        }
        if (state.mode < 0) {
            ShowProblem(std::move(word), std::move(reading));
            suspend();
        } else if (count < MaxProblems) {
            // Ten is the limit; a further line has no slot.
            problems[count].kanji = std::move(word);
            problems[count].kana = std::move(reading);
            ++count;
        }
    } else if (text == "Shafful" || text == "NoShafful") {
        if (text == "Shafful") {
            Shuffle();
        } else {
            for (std::int32_t i = 0; i < MaxProblems; ++i) order[i] = i;
        }
        orderSet = true;
        count = 0;
        NextProblem();
        if (scn) scn->Hooks.Voice.Clear();
        suspend();
    }
    return 0;
}

void TTyping::OnScriptEnd(std::int32_t) { state.done = -1; }

std::int32_t TTyping::OnVoice(std::string_view path, std::uint32_t offset, std::uint32_t size) {
    voicePath = std::string(path);
    // Once ten problems have come there is no slot for a voice; it is still
    // not played.
    if (count >= 0 && count < MaxProblems) {
        problems[count].voiceOffset = static_cast<std::int32_t>(offset);
        problems[count].voiceSize = static_cast<std::int32_t>(size);
    }
    return -1;
}
