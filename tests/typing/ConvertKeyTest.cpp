#include "typing/Typing.h"

#include "platform/Clock.h"
#include "platform/HeadlessSound.h"
#include "platform/Random.h"
#include "platform/ShiftJis.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// What the converter holds after one key: the kana unit, the pending letters
// and the result of the key.
struct Step {
    std::string kana;
    std::string pending;
    int result;
};

struct Case {
    std::string name;
    std::string keys; // '\b' is Backspace
    std::vector<Step> steps;
};

// One row of a table typed syllable by syllable: the prefix letters, the
// kana unit after each of them, then each vowel with its cell.
Case Row(std::string name, std::string prefix, std::vector<std::string> shown,
         std::vector<std::string> cells) {
    Case row{std::move(name), "", {}};
    const std::string vowels = "AIUEO";
    for (std::size_t column = 0; column < vowels.size(); ++column) {
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            row.keys += prefix[i];
            row.steps.push_back({shown[i], prefix.substr(0, i + 1), 0});
        }
        row.keys += vowels[column];
        row.steps.push_back({cells[column], "", 1});
    }
    return row;
}

std::vector<Case> Cases() {
    return {
        // The vowels alone, and every cell of the consonant + vowel table.
        Row("Vowels", "", {}, {"あ", "い", "う", "え", "お"}),
        Row("B", "B", {"Ｂ"}, {"ば", "び", "ぶ", "べ", "ぼ"}),
        Row("C", "C", {"Ｃ"}, {"か", "し", "く", "せ", "こ"}),
        Row("D", "D", {"Ｄ"}, {"だ", "ぢ", "づ", "で", "ど"}),
        Row("F", "F", {"Ｆ"}, {"ふぁ", "ふぃ", "ふ", "ふぇ", "ふぉ"}),
        Row("G", "G", {"Ｇ"}, {"が", "ぎ", "ぐ", "げ", "ご"}),
        Row("H", "H", {"Ｈ"}, {"は", "ひ", "ふ", "へ", "ほ"}),
        Row("J", "J", {"Ｊ"}, {"じゃ", "じ", "じゅ", "じぇ", "じょ"}),
        Row("K", "K", {"Ｋ"}, {"か", "き", "く", "け", "こ"}),
        Row("L", "L", {"Ｌ"}, {"ぁ", "ぃ", "ぅ", "ぇ", "ぉ"}),
        Row("M", "M", {"Ｍ"}, {"ま", "み", "む", "め", "も"}),
        Row("N", "N", {"Ｎ"}, {"な", "に", "ぬ", "ね", "の"}),
        Row("P", "P", {"Ｐ"}, {"ぱ", "ぴ", "ぷ", "ぺ", "ぽ"}),
        Row("Q", "Q", {"Ｑ"}, {"くぁ", "くぃ", "く", "くぇ", "くぉ"}),
        Row("R", "R", {"Ｒ"}, {"ら", "り", "る", "れ", "ろ"}),
        Row("S", "S", {"Ｓ"}, {"さ", "し", "す", "せ", "そ"}),
        Row("T", "T", {"Ｔ"}, {"た", "ち", "つ", "て", "と"}),
        Row("V", "V", {"Ｖ"}, {"ヴぁ", "ヴぃ", "ヴ", "ヴぇ", "ヴぉ"}),
        Row("W", "W", {"Ｗ"}, {"わ", "うぃ", "う", "うぇ", "を"}),
        Row("X", "X", {"Ｘ"}, {"ぁ", "ぃ", "ぅ", "ぇ", "ぉ"}),
        Row("Y", "Y", {"Ｙ"}, {"や", "い", "ゆ", "いぇ", "よ"}),
        Row("Z", "Z", {"Ｚ"}, {"ざ", "じ", "ず", "ぜ", "ぞ"}),

        // Every cell of the table of sounds with H.
        Row("CH", "CH", {"Ｃ", "ＣＨ"}, {"ちゃ", "ち", "ちゅ", "ちぇ", "ちょ"}),
        Row("DH", "DH", {"Ｄ", "ＤＨ"}, {"でゃ", "でぃ", "でゅ", "でぇ", "でょ"}),
        Row("SH", "SH", {"Ｓ", "ＳＨ"}, {"しゃ", "し", "しゅ", "しぇ", "しょ"}),
        Row("TH", "TH", {"Ｔ", "ＴＨ"}, {"てゃ", "てぃ", "てゅ", "てぇ", "てょ"}),
        Row("WH", "WH", {"Ｗ", "ＷＨ"}, {"うぁ", "うぃ", "う", "うぇ", "うぉ"}),

        // Every cell of the table of sounds with Y.
        Row("BY", "BY", {"Ｂ", "ＢＹ"}, {"びゃ", "びぃ", "びゅ", "びぇ", "びょ"}),
        Row("CY", "CY", {"Ｃ", "ＣＹ"}, {"ちゃ", "ちぃ", "ちゅ", "ちぇ", "ちょ"}),
        Row("DY", "DY", {"Ｄ", "ＤＹ"}, {"ぢゃ", "ぢぃ", "ぢゅ", "ぢぇ", "ぢょ"}),
        Row("FY", "FY", {"Ｆ", "ＦＹ"}, {"ふゃ", "ふぃ", "ふゅ", "ふぇ", "ふょ"}),
        Row("GY", "GY", {"Ｇ", "ＧＹ"}, {"ぎゃ", "ぎぃ", "ぎゅ", "ぎぇ", "ぎょ"}),
        Row("HY", "HY", {"Ｈ", "ＨＹ"}, {"ひゃ", "ひぃ", "ひゅ", "ひぇ", "ひょ"}),
        Row("JY", "JY", {"Ｊ", "ＪＹ"}, {"じゃ", "じぃ", "じゅ", "じぇ", "じょ"}),
        Row("KY", "KY", {"Ｋ", "ＫＹ"}, {"きゃ", "きぃ", "きゅ", "きぇ", "きょ"}),
        Row("LY", "LY", {"Ｌ", "ＬＹ"}, {"ゃ", "ぃ", "ゅ", "ぇ", "ょ"}),
        Row("MY", "MY", {"Ｍ", "ＭＹ"}, {"みゃ", "みぃ", "みゅ", "みぇ", "みょ"}),
        Row("NY", "NY", {"Ｎ", "ＮＹ"}, {"にゃ", "にぃ", "にゅ", "にぇ", "にょ"}),
        Row("PY", "PY", {"Ｐ", "ＰＹ"}, {"ぴゃ", "ぴぃ", "ぴゅ", "ぴぇ", "ぴょ"}),
        Row("QY", "QY", {"Ｑ", "ＱＹ"}, {"くゃ", "くぃ", "くゅ", "くぇ", "くょ"}),
        Row("RY", "RY", {"Ｒ", "ＲＹ"}, {"りゃ", "りぃ", "りゅ", "りぇ", "りょ"}),
        Row("SY", "SY", {"Ｓ", "ＳＹ"}, {"しゃ", "しぃ", "しゅ", "しぇ", "しょ"}),
        Row("TY", "TY", {"Ｔ", "ＴＹ"}, {"ちゃ", "ちぃ", "ちゅ", "ちぇ", "ちょ"}),
        Row("VY", "VY", {"Ｖ", "ＶＹ"}, {"ヴゃ", "ヴぃ", "ヴゅ", "ヴぇ", "ヴょ"}),
        Row("XY", "XY", {"Ｘ", "ＸＹ"}, {"ゃ", "ぃ", "ゅ", "ぇ", "ょ"}),
        // Y, Y is a doubled letter; the Y row is reached when two letters of
        // their own come first, and the last two decide.
        Row("KYY", "KYY", {"Ｋ", "ＫＹ", "ＫＹＹ"}, {"っや", "っい", "っゆ", "っいぇ", "っよ"}),
        Row("ZY", "ZY", {"Ｚ", "ＺＹ"}, {"じゃ", "じぃ", "じゅ", "じぇ", "じょ"}),

        // Doubled letters give a small tsu.
        {"KKA", "KKA", {{"Ｋ", "K", 0}, {"ＫＫ", "KK", 0}, {"っか", "", 1}}},
        {"YYA", "YYA", {{"Ｙ", "Y", 0}, {"ＹＹ", "YY", 0}, {"っや", "", 1}}},
        {"KKYA", "KKYA", {{"Ｋ", "K", 0}, {"ＫＫ", "KK", 0}, {"っ", "KKY", 0}, {"っきゃ", "", 1}}},
        {"SSHA", "SSHA", {{"Ｓ", "S", 0}, {"ＳＳ", "SS", 0}, {"っ", "SSH", 0}, {"っしゃ", "", 1}}},
        {"XTU", "XTU", {{"Ｘ", "X", 0}, {"ＸＴ", "XT", 0}, {"っ", "", 1}}},
        {"LTU", "LTU", {{"Ｌ", "L", 0}, {"ＬＴ", "LT", 0}, {"っ", "", 1}}},

        // N, N is ん at once; N before a consonant waits for its syllable.
        {"NN", "NN", {{"Ｎ", "N", 0}, {"ん", "", 1}}},
        {"NNA", "NNA", {{"Ｎ", "N", 0}, {"ん", "", 1}, {"あ", "", 1}}},
        {"NKA", "NKA", {{"Ｎ", "N", 0}, {"ＮＫ", "NK", 0}, {"んか", "", 1}}},
        {"NKKA", "NKKA", {{"Ｎ", "N", 0}, {"ＮＫ", "NK", 0}, {"ＮＫＫ", "NKK", 0}, {"んっか", "", 1}}},
        {"NSHA", "NSHA", {{"Ｎ", "N", 0}, {"ＮＳ", "NS", 0}, {"ＮＳＨ", "NSH", 0}, {"んしゃ", "", 1}}},

        // There is no rule for TS: tsu is typed T, U, and the S is dropped
        // like any letter that forms no sound.
        {"TSU", "TSU", {{"Ｔ", "T", 0}, {"ＴＳ", "TS", 0}, {"う", "", 1}}},
        {"TU", "TU", {{"Ｔ", "T", 0}, {"つ", "", 1}}},
        {"XTSU", "XTSU", {{"Ｘ", "X", 0}, {"ＸＴ", "XT", 0}, {"ＸＴＳ", "XTS", 0}, {"う", "", 1}}},
        {"TSA", "TSA", {{"Ｔ", "T", 0}, {"ＴＳ", "TS", 0}, {"あ", "", 1}}},

        // The last two letters decide; letters forming no sound are dropped
        // when the vowel comes.
        {"SHYA", "SHYA", {{"Ｓ", "S", 0}, {"ＳＨ", "SH", 0}, {"ＳＨＹ", "SHY", 0}, {"ひゃ", "", 1}}},
        {"BRA", "BRA", {{"Ｂ", "B", 0}, {"ＢＲ", "BR", 0}, {"あ", "", 1}}},
        {"KKTA", "KKTA", {{"Ｋ", "K", 0}, {"ＫＫ", "KK", 0}, {"っ", "KKT", 0}, {"っあ", "", 1}}},

        // A letter that may not follow, or a fourth letter, completes a unit of
        // wide letters, which no reading matches.
        {"KT", "KT", {{"Ｋ", "K", 0}, {"ＫＴ", "", 1}}},
        {"KH", "KH", {{"Ｋ", "K", 0}, {"ＫＨ", "", 1}}},
        {"WY", "WY", {{"Ｗ", "W", 0}, {"ＷＹ", "", 1}}},
        {"BRYK", "BRYK", {{"Ｂ", "B", 0}, {"ＢＲ", "BR", 0}, {"ＢＲＹ", "BRY", 0}, {"ＢＲＹＫ", "", 1}}},

        // Digits and the minus key are units of their own; typed between
        // letters they are shown but not kept.
        {"Literals", "0123456789-",
         {{"０", "", 1}, {"１", "", 1}, {"２", "", 1}, {"３", "", 1}, {"４", "", 1}, {"５", "", 1},
          {"６", "", 1}, {"７", "", 1}, {"８", "", 1}, {"９", "", 1}, {"ー", "", 1}}},
        {"K7A", "K7A", {{"Ｋ", "K", 0}, {"Ｋ７", "K", 0}, {"か", "", 1}}},
        {"K7MinusBackspace", "K7-\b", {{"Ｋ", "K", 0}, {"Ｋ７", "K", 0}, {"Ｋ７ー", "K", 0}, {"", "", 0}}},

        // Backspace takes back pending letters only.
        {"BackspaceOnNothing", "\b", {{"", "", 0}}},
        {"BackspaceAfterUnit", "KA\b", {{"Ｋ", "K", 0}, {"か", "", 1}, {"か", "", 0}}},
        {"KYBackspaceA", "KY\bA", {{"Ｋ", "K", 0}, {"ＫＹ", "KY", 0}, {"Ｋ", "K", 0}, {"か", "", 1}}},
        {"BackspaceAfterSmallTsu", "KKY\b\b\b",
         {{"Ｋ", "K", 0}, {"ＫＫ", "KK", 0}, {"っ", "KKY", 0}, {"ＫＫ", "KK", 0}, {"Ｋ", "K", 0},
          {"", "", 0}}},

        // Lower case is typed as upper case.
        {"LowerKya", "kya", {{"Ｋ", "K", 0}, {"ＫＹ", "KY", 0}, {"きゃ", "", 1}}},
        {"LowerNn", "nn", {{"Ｎ", "N", 0}, {"ん", "", 1}}},
        {"LowerTsu", "tsu", {{"Ｔ", "T", 0}, {"ＴＳ", "TS", 0}, {"う", "", 1}}},
        {"LowerKt", "kt", {{"Ｋ", "K", 0}, {"ＫＴ", "", 1}}},

        // Bytes that are no key of the game change nothing.
        {"IgnoredAfterUnit", "A\0 @[`{/:\x7F\x80\xBD\xFF"s,
         {{"あ", "", 1}, {"あ", "", 0}, {"あ", "", 0}, {"あ", "", 0}, {"あ", "", 0}, {"あ", "", 0},
          {"あ", "", 0}, {"あ", "", 0}, {"あ", "", 0}, {"あ", "", 0}, {"あ", "", 0}, {"あ", "", 0},
          {"あ", "", 0}}},
        {"IgnoredWhilePending", "KY\t\r\x81\xFEU",
         {{"Ｋ", "K", 0}, {"ＫＹ", "KY", 0}, {"ＫＹ", "KY", 0}, {"ＫＹ", "KY", 0}, {"ＫＹ", "KY", 0},
          {"ＫＹ", "KY", 0}, {"きゅ", "", 1}}},
    };
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ConvertKey : public testing::TestWithParam<Case> {};

std::string Readable(const std::string& sjis) {
    return "\"" + platform::SjisToUtf8(sjis) + "\"";
}

TEST_P(ConvertKey, GivesKanaUnitPendingLettersAndResultAfterEachKey) {
    const Case& c = GetParam();
    ASSERT_EQ(c.keys.size(), c.steps.size());
    platform::ManualClock clock;
    platform::Random random;
    platform::HeadlessSound sound{clock};
    TTyping typing(clock, random, sound);
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        const Step& want = c.steps[i];
        SCOPED_TRACE("after key " + std::to_string(i + 1));
        const int result = typing.ConvertKey(c.keys[i]);
        EXPECT_EQ(typing.kanaUnit, want.kana)
            << "kana unit " << Readable(typing.kanaUnit) << ", expected " << Readable(want.kana);
        ASSERT_GE(typing.pendingCount, 0);
        ASSERT_LE(typing.pendingCount, 3);
        EXPECT_EQ(std::string(typing.pending, typing.pendingCount), want.pending);
        EXPECT_EQ(result, want.result);
    }
}

std::string CaseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Typing, ConvertKey, testing::ValuesIn(Cases()), CaseName);

} // namespace
