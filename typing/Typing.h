#pragma once

#include <cstdint>
#include <string>

// One typing game, played on top of the suspended scenario. The main window
// owns at most one at a time, routes every key to it and deletes it when it
// reports the end. The class is split by role: the romaji converter lives in
// TypingConvert.cpp.
class TTyping {
public:
    TTyping() = default;
    // The game will own its image sets, surfaces and screen parts.
    TTyping(const TTyping&) = delete;
    TTyping& operator=(const TTyping&) = delete;

    // Turns one key byte into kana: Backspace (8), a digit, '-' or a letter
    // ('a'..'z' count as 'A'..'Z'). Any other byte changes nothing. Returns 1
    // when kanaUnit holds a complete unit for the caller to check against the
    // reading, else 0. Only kanaUnit, pending and pendingCount change.
    std::int32_t ConvertKey(char key);

    // Converter state. kanaUnit is also what the input field shows while the
    // player types: kana, wide capitals for letters still pending, wide digits
    // and "ー" for literals. pending holds the upper-case consonants waiting
    // for a vowel, pendingCount of them (0..3); while a vowel completes the
    // unit, it and a zero byte are written behind them. Every key that
    // completes a unit leaves pendingCount at 0.
    std::string kanaUnit;
    char pending[16] = {};
    std::int32_t pendingCount = 0;
};
