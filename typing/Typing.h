#pragma once

#include "typing/TypingParts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TDIBUnit;
class TMenuMan;
class TScnPlay;

namespace platform {
class Clock;
class Random;
class Sound;
} // namespace platform

// One problem of a game: the word shown, its reading in double-byte kana and
// the voice the scenario gave for it. A slot the scenario leaves empty plays
// no voice.
struct PROBLEM {
    std::string kanji;
    std::string kana;
    std::int32_t voiceOffset = 0;
    std::int32_t voiceSize = 0;
};

// One typing game, played on top of the suspended scenario. The main window
// owns at most one at a time, ticks it before the player's update, routes
// every key to it and deletes it when a tick reports the end. The class is
// split by role: the game (Typing.cpp), the script protocol
// (TypingProtocol.cpp) and the romaji converter (TypingConvert.cpp); the
// screen parts are TypingParts.h.
class TTyping {
public:
    static constexpr std::int32_t MaxProblems = 10;
    static constexpr std::uint32_t ProblemMs = 12000;

    // The services are the owner's and outlive the game; the generator is the
    // run's one, which the frame loop draws from as well.
    TTyping(platform::Clock& clock, platform::Random& random, platform::Sound& sound);
    ~TTyping();
    TTyping(const TTyping&) = delete;
    TTyping& operator=(const TTyping&) = delete;

    // mode 3 attack, -1 event; flags are the main window's bonus flags. Runs
    // inside the player's update (from its host-command hook) and leaves the
    // player running, so the script goes on to its "Start".
    void Start(TScnPlay* player, std::int32_t mode, std::int32_t flags);
    // 0 go on, 1 finished, -1 the script ended during the game.
    std::int32_t Tick();
    // key is the virtual-key code; shift is not used.
    void KeyDown(int key, std::uint32_t shift);
    void KeyUp(int key, std::uint32_t shift);
    // The application lost the focus: every key up.
    void Refresh();

    // The player's hooks while the game exists.
    std::int32_t OnHostCommand(std::string_view text);
    void OnScriptEnd(std::int32_t code);
    std::int32_t OnVoice(std::string_view path, std::uint32_t offset, std::uint32_t size);

    // Turns one key byte into kana: Backspace (8), a digit, '-' or a letter
    // ('a'..'z' count as 'A'..'Z'). Any other byte changes nothing. Returns 1
    // when kanaUnit holds a complete unit for the caller to check against the
    // reading, else 0. Only kanaUnit, pending and pendingCount change.
    std::int32_t ConvertKey(char key);

    void CheckAnswer();
    void NextProblem();
    void ShowProblem(std::string word, std::string reading);
    void Draw();
    // order := 0..9, then each place swapped with a random one.
    void Shuffle();

    // ===== Services (the owner's) =====
    platform::Clock& Clock;
    platform::Random& Rng;
    platform::Sound& Sound;

    PROBLEM problems[MaxProblems];
    // The play order; 0 to 9 until a shuffle command sets it.
    std::int32_t order[MaxProblems] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::unique_ptr<TMenuMan> keyboard;
    TScnPlay* scn = nullptr;
    std::unique_ptr<TDIBUnit> backdrop;
    std::unique_ptr<TMenuMan> partsLayout;

    // Converter state. kanaUnit is also what the input field shows while the
    // player types: kana, wide capitals for letters still pending, wide digits
    // and "ー" for literals. pending holds the upper-case consonants waiting
    // for a vowel, pendingCount of them (0..3); while a vowel completes the
    // unit, it and a zero byte are written behind them. Every key that
    // completes a unit leaves pendingCount at 0.
    std::string kanaUnit;
    char pending[16] = {};
    std::int32_t pendingCount = 0;

    std::int32_t mascotIndex = 0;
    // Attack mode: problems received so far; once play begins, problems started.
    std::int32_t count = 0;
    std::string kanji;
    std::string kana;
    std::vector<std::unique_ptr<TAnimUnit>> parts;
    std::uint32_t lastTime = 0;
    TTpState state;
    std::string voicePath;

    // Typed views of two list entries, whose places differ by mode.
    TTpResult* result = nullptr;
    TTpKirel* kirel = nullptr;
    // A shuffle command has set the play order.
    bool orderSet = false;

private:
    void Resume();
    // A text in a built-in layout: begun (which resets its colour), then
    // coloured, then drawn with the layout's frame.
    void DrawText(TDIBUnit* target, std::string_view layout, const std::string& text, std::int16_t colour);
    void DrawPartOnto(TDIBUnit* target, std::string_view name);
    void MascotState(std::int32_t s);
    void ShowResult(std::int32_t shown);
    static char KeyChar(int key);
};
