#include "typing/Typing.h"

#include <iterator>
#include <string_view>

namespace {

// Every full-width character and kana is two Shift-JIS bytes; a letter c
// shows as bytes 2·(c − 'A') and 2·(c − 'A') + 1, a digit d as 2·d and 2·d + 1.
constexpr char WideLetters[] = "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ";
constexpr char WideDigits[] = "０１２３４５６７８９";
// Both fail to build when the literals are not compiled to Shift-JIS, which
// would make every index above land in the middle of a character.
static_assert(sizeof WideLetters == 52 + 1);
static_assert(sizeof WideDigits == 20 + 1);

// The vowels in the column order of the three tables below.
constexpr std::string_view VowelKeys = "AIUEO";
constexpr std::string_view Vowels[] = {"あ", "い", "う", "え", "お"};

constexpr std::string_view SmallTsu = "っ";
constexpr std::string_view SyllabicN = "ん";
constexpr std::string_view Minus = "ー";

// Consonant + vowel.
constexpr std::string_view RomaKeys = "BCDFGHJKLMNPQRSTVWXYZ";
constexpr std::string_view RomaTable[][5] = {
    {"ば", "び", "ぶ", "べ", "ぼ"},
    {"か", "し", "く", "せ", "こ"},
    {"だ", "ぢ", "づ", "で", "ど"},
    {"ふぁ", "ふぃ", "ふ", "ふぇ", "ふぉ"},
    {"が", "ぎ", "ぐ", "げ", "ご"},
    {"は", "ひ", "ふ", "へ", "ほ"},
    {"じゃ", "じ", "じゅ", "じぇ", "じょ"},
    {"か", "き", "く", "け", "こ"},
    {"ぁ", "ぃ", "ぅ", "ぇ", "ぉ"},
    {"ま", "み", "む", "め", "も"},
    {"な", "に", "ぬ", "ね", "の"},
    {"ぱ", "ぴ", "ぷ", "ぺ", "ぽ"},
    {"くぁ", "くぃ", "く", "くぇ", "くぉ"},
    {"ら", "り", "る", "れ", "ろ"},
    {"さ", "し", "す", "せ", "そ"},
    {"た", "ち", "つ", "て", "と"},
    {"ヴぁ", "ヴぃ", "ヴ", "ヴぇ", "ヴぉ"},
    {"わ", "うぃ", "う", "うぇ", "を"},
    {"ぁ", "ぃ", "ぅ", "ぇ", "ぉ"},
    {"や", "い", "ゆ", "いぇ", "よ"},
    {"ざ", "じ", "ず", "ぜ", "ぞ"},
};
static_assert(std::size(RomaTable) == RomaKeys.size());

// Key + H + vowel.
constexpr std::string_view RomaHKeys = "CDSTW";
constexpr std::string_view RomaHTable[][5] = {
    {"ちゃ", "ち", "ちゅ", "ちぇ", "ちょ"},
    {"でゃ", "でぃ", "でゅ", "でぇ", "でょ"},
    {"しゃ", "し", "しゅ", "しぇ", "しょ"},
    {"てゃ", "てぃ", "てゅ", "てぇ", "てょ"},
    {"うぁ", "うぃ", "う", "うぇ", "うぉ"},
};
static_assert(std::size(RomaHTable) == RomaHKeys.size());

// Key + Y + vowel. W has no row: "WY" is no sound of the game.
constexpr std::string_view RomaYKeys = "BCDFGHJKLMNPQRSTVXYZ";
constexpr std::string_view RomaYTable[][5] = {
    {"びゃ", "びぃ", "びゅ", "びぇ", "びょ"},
    {"ちゃ", "ちぃ", "ちゅ", "ちぇ", "ちょ"},
    {"ぢゃ", "ぢぃ", "ぢゅ", "ぢぇ", "ぢょ"},
    {"ふゃ", "ふぃ", "ふゅ", "ふぇ", "ふょ"},
    {"ぎゃ", "ぎぃ", "ぎゅ", "ぎぇ", "ぎょ"},
    {"ひゃ", "ひぃ", "ひゅ", "ひぇ", "ひょ"},
    {"じゃ", "じぃ", "じゅ", "じぇ", "じょ"},
    {"きゃ", "きぃ", "きゅ", "きぇ", "きょ"},
    {"ゃ", "ぃ", "ゅ", "ぇ", "ょ"},
    {"みゃ", "みぃ", "みゅ", "みぇ", "みょ"},
    {"にゃ", "にぃ", "にゅ", "にぇ", "にょ"},
    {"ぴゃ", "ぴぃ", "ぴゅ", "ぴぇ", "ぴょ"},
    {"くゃ", "くぃ", "くゅ", "くぇ", "くょ"},
    {"りゃ", "りぃ", "りゅ", "りぇ", "りょ"},
    {"しゃ", "しぃ", "しゅ", "しぇ", "しょ"},
    {"ちゃ", "ちぃ", "ちゅ", "ちぇ", "ちょ"},
    {"ヴゃ", "ヴぃ", "ヴゅ", "ヴぇ", "ヴょ"},
    {"ゃ", "ぃ", "ゅ", "ぇ", "ょ"},
    {"っや", "っい", "っゆ", "っいぇ", "っよ"},
    {"じゃ", "じぃ", "じゅ", "じぇ", "じょ"},
};
static_assert(std::size(RomaYTable) == RomaYKeys.size());

// The first row whose key is the letter, or -1.
int FindRow(std::string_view keys, char letter) {
    const std::size_t at = keys.find(letter);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string_view WideLetter(char letter) {
    return {WideLetters + 2 * (letter - 'A'), 2};
}

std::string_view WideDigit(char digit) {
    return {WideDigits + 2 * (digit - '0'), 2};
}

} // namespace

std::int32_t TTyping::ConvertKey(char key) {
    char c = key;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool isBackspace = c == 8;
    const bool isDigit = c >= '0' && c <= '9';
    const bool isLetter = c >= 'A' && c <= 'Z';
    // The on-screen keyboard has no other keys; a stray byte (a function key's
    // low byte, say) must not index the wide letters, so it does nothing.
    if (!isBackspace && !isDigit && c != '-' && !isLetter) return 0;

    if (isBackspace) {
        // Only pending letters can be taken back; a completed unit has already
        // been checked against the reading.
        if (pendingCount == 0) return 0;
        --pendingCount;
        kanaUnit.clear();
        for (int i = 0; i < pendingCount; ++i) kanaUnit += WideLetter(pending[i]);
        return 0;
    }

    if (!isLetter) {
        const std::string_view shown = isDigit ? WideDigit(c) : Minus;
        // A digit or '-' is a unit of its own. Typed in the middle of a
        // syllable it is only shown, and the next vowel or Backspace
        // rebuilds the unit without it.
        if (pendingCount == 0) {
            kanaUnit = shown;
            return 1;
        }
        kanaUnit += shown;
        return 0;
    }

    const int column = FindRow(VowelKeys, c);
    if (column >= 0) {
        const std::string_view shown = Vowels[column];
        kanaUnit.clear();
        if (pendingCount == 0) {
            kanaUnit = shown;
            return 1;
        }
        const int letters = pendingCount;
        pendingCount = 0;

        // A doubled first letter is a small tsu, an N before anything but Y a
        // syllabic n (itself followed by a small tsu for a doubled letter);
        // the syllable proper starts behind them, at e.
        int e = 0;
        if (letters >= 2) {
            if (pending[0] == pending[1]) {
                kanaUnit = SmallTsu;
                e = 1;
            } else if (pending[0] == 'N' && pending[1] != 'Y') {
                kanaUnit = SyllabicN;
                e = 1;
                if (letters == 3 && pending[1] == pending[2]) {
                    kanaUnit += SmallTsu;
                    e = 2;
                }
            }
        }

        if (letters - e == 1) {
            const int row = FindRow(RomaKeys, pending[e]);
            kanaUnit += row >= 0 ? RomaTable[row][column] : shown;
            return 1;
        }

        pending[letters] = c;
        pending[letters + 1] = 0;
        const std::string_view syllable(pending + e);
        if (syllable == "XTU" || syllable == "LTU") {
            kanaUnit += SmallTsu;
        } else {
            // The last two letters decide; anything before them that formed
            // no sound is dropped.
            const char last = pending[letters - 1];
            const char prev = pending[letters - 2];
            const int hRow = last == 'H' ? FindRow(RomaHKeys, prev) : -1;
            const int yRow = last == 'Y' ? FindRow(RomaYKeys, prev) : -1;
            if (hRow >= 0)
                kanaUnit += RomaHTable[hRow][column];
            else if (yRow >= 0)
                kanaUnit += RomaYTable[yRow][column];
            else
                kanaUnit += shown;
        }
        return 1;
    }

    // A consonant.
    const std::string_view shown = WideLetter(c);
    if (pendingCount == 0) {
        kanaUnit = shown;
        pending[0] = c;
        pendingCount = 1;
        return 0;
    }
    if (pendingCount >= 3) {
        // No syllable has four letters: the unit is complete and will miss.
        kanaUnit += shown;
        pendingCount = 0;
        return 1;
    }
    if (pendingCount == 2) {
        if (pending[0] == pending[1])
            kanaUnit = SmallTsu;
        else
            kanaUnit += shown;
        pending[2] = c;
        pendingCount = 3;
        return 0;
    }

    // One letter pending: may the new one follow it?
    const char first = pending[0];
    bool follows = true;
    if (c == first) {
        if (c == 'N') {
            kanaUnit = SyllabicN;
            pendingCount = 0;
            return 1;
        }
    } else if (first == 'N' && c != 'Y') {
        // N before a consonant waits for that consonant's syllable.
    } else if (c == 'T') {
        follows = first == 'X' || first == 'L';
    } else if (c == 'H') {
        follows = FindRow(RomaHKeys, first) >= 0;
    } else if (c == 'Y') {
        follows = FindRow(RomaYKeys, first) >= 0;
    }
    kanaUnit += shown;
    if (!follows) {
        // Wide letters never match a reading, so the caller counts a miss.
        pendingCount = 0;
        return 1;
    }
    pending[1] = c;
    pendingCount = 2;
    return 0;
}
