// Keys, the answer check, the game screen and the game without its sets.
#include "tests/typing/TypingDriver.h"

#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "platform/ShiftJis.h"
#include "scenario/ScnPlay.h"
#include "tests/fixtures/TypingSets.h"
#include "tests/fixtures/Units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using fixtures::GetPixel;
using fixtures::Pixel;
using typingtest::TypingData;
using typingtest::Sjis;
using typingtest::TypingDriver;

// An event-mode game showing the reading, the player waiting behind it.
void ShowReading(TypingDriver& d, std::u8string_view reading) {
    d.StartWaiting(-1);
    d.Scn.Player->Hooks.HostCommand(Sjis(u8"P語,") + Sjis(reading));
    d.Scn.TakeSound();
}

std::vector<std::string> Checked(const TypingDriver& d) {
    std::vector<std::string> keys;
    const TMenuMan* k = d.Typing->keyboard.get();
    for (int i = 0; i < k->GetItemCount(); ++i)
        if (k->GetItemChecked(i)) keys.push_back(k->GetItemName(i));
    return keys;
}

struct KeyCase {
    const char* Name;
    std::u8string Reading;
    // Positive: a key down, negative: that key up. Checked keys are listed
    // in the keyboard's order.
    std::vector<int> Keys;
    std::optional<std::u8string> Unit;
    std::vector<std::string> CheckedAfter;
    std::int32_t PhaseAfter;
    int KeyDownSounds;
    int Misses;
    bool InCountdown = false;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Name; }

class TypingKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(TypingKeys, ReachTheConverterAndTheKeyboardByTheirLowByte) {
    const KeyCase& c = GetParam();
    TypingDriver d;
    ShowReading(d, c.Reading);
    if (c.InCountdown) d.Typing->state.phase = PhaseCountdown;
    for (int k : c.Keys) {
        if (k > 0) d.KeyDown(k);
        else d.KeyUp(-k);
    }
    if (c.Unit) {
        EXPECT_EQ(d.Typing->kanaUnit, Sjis(*c.Unit)) << platform::SjisToUtf8(d.Typing->kanaUnit);
    }
    EXPECT_EQ(Checked(d), c.CheckedAfter);
    EXPECT_EQ(d.Phase(), c.PhaseAfter);
    const auto sound = d.TakeSound();
    EXPECT_EQ(std::count(sound.begin(), sound.end(), "VL_PlayStaticWav(\"keydown\", 60)"), c.KeyDownSounds);
    EXPECT_EQ(std::count(sound.begin(), sound.end(), "VL_PlayStaticWav(\"miss\", 70)"), c.Misses);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypingKeys,
    testing::Values(
        KeyCase{"LetterDown", u8"さくら", {'S'}, u8"Ｓ", {"S"}, PhaseTyping, 1, 0},
        KeyCase{"LetterUp", u8"さくら", {'S', -'S'}, u8"Ｓ", {}, PhaseTyping, 1, 0},
        KeyCase{"Syllable", u8"さくら", {'S', 'A'}, u8"さ", {"A", "S"}, PhaseTyping, 2, 0},
        KeyCase{"Digit", u8"１", {'1'}, u8"", {"1"}, PhaseClear, 1, 0},
        KeyCase{"Minus", u8"ー", {189}, u8"", {"-"}, PhaseClear, 1, 0},
        KeyCase{"Backspace", u8"さくら", {'S', 8}, u8"", {"S"}, PhaseTyping, 2, 0},
        KeyCase{"Space", u8"さくら", {' '}, u8"", {}, PhaseTyping, 1, 0},
        KeyCase{"KeypadOne", u8"さくら", {97}, u8"", {}, PhaseTyping, 1, 0},
        KeyCase{"KeypadMinus", u8"ー", {109}, u8"", {}, PhaseTyping, 1, 0},
        KeyCase{"OutsideTyping", u8"さくら", {'S'}, u8"", {}, PhaseCountdown, 0, 0, true},
        KeyCase{"TUHits", u8"つ", {'T', 'U'}, u8"", {"T", "U"}, PhaseClear, 2, 0},
        KeyCase{"TSUMisses", u8"つ", {'T', 'S', 'U'}, u8"う", {"S", "T", "U"}, PhaseTyping, 3, 1},
        KeyCase{"MissLeavesTheUnitInEventMode", u8"さくら", {'K', 'A'}, u8"か", {"A", "K"}, PhaseTyping, 2, 1}),
    [](const testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.Name); });

TEST(TypingKeyRelease, PhaseFiveAndRefreshReleaseEveryKey) {
    TypingDriver d;
    d.Play(fixtures::AttackScenarioSource(false), "TYPING_ATTACK");
    ASSERT_TRUE(d.RunToTyping());
    // ねこ with every key held.
    for (char k : std::string("NEK")) d.KeyDown(k);
    d.Frame();
    EXPECT_EQ(Checked(d), (std::vector<std::string>{"E", "K", "N"}));
    d.Typing->Refresh();
    EXPECT_TRUE(Checked(d).empty());
    EXPECT_EQ(d.Scn.Player->RedrawRequest, 1);
    d.KeyDown('O');
    EXPECT_EQ(d.Phase(), PhaseNext);
    EXPECT_EQ(Checked(d), (std::vector<std::string>{"O"}));
    d.Frame();
    EXPECT_TRUE(Checked(d).empty());
    EXPECT_EQ(d.Phase(), PhaseTyping);
}

TEST(TypingAnswer, AUnitIsComparedOnlyWithWhatIsLeftOfTheReading) {
    TypingDriver d;
    ShowReading(d, u8"さき");
    struct Case {
        std::u8string reading;
        std::int32_t pos;
        std::u8string unit;
        bool hit;
    };
    for (const Case& c : std::vector<Case>{{u8"さき", 1, u8"き", true},
                                           {u8"さき", 1, u8"きゃ", false},
                                           {u8"さき", 0, u8"っさ", false},
                                           {u8"", 0, u8"あ", false},
                                           {u8"き", 0, u8"きゃ", false}}) {
        d.Typing->kana = Sjis(c.reading);
        d.Typing->state.pos = c.pos;
        d.Typing->state.phase = PhaseTyping;
        d.Typing->kanaUnit = Sjis(c.unit);
        d.Scn.TakeSound();
        d.Typing->CheckAnswer();
        const auto sound = d.TakeSound();
        const bool missed = std::count(sound.begin(), sound.end(), "VL_PlayStaticWav(\"miss\", 70)") == 1;
        EXPECT_EQ(!missed, c.hit) << platform::SjisToUtf8(d.Typing->kana) << " at " << c.pos;
    }
}

// The model of the phase-2 screen: every picture of the sets is a solid
// rectangle, drawn in the game's order.
class ScreenModel {
public:
    ScreenModel() { Unit.Create(800, 600, 24); }
    void Rect(int x, int y, int w, int h, fixtures::Colour c) {
        for (int py = std::max(0, y); py < std::min(600, y + h); ++py)
            for (int px = std::max(0, x); px < std::min(800, x + w); ++px)
                fixtures::SetPixel(Unit, px, py, Pixel{c.B, c.G, c.R, 0});
    }
    void Part(const std::string& name, int width = -1) {
        const auto& p = fixtures::TypingPartNamed(name);
        Rect(p.X, p.Y, width < 0 ? p.Width : width, p.Height, p.Fill);
    }
    TDIBUnit Unit;
};

bool SameScreen(const TDIBUnit& a, const TDIBUnit& b, const std::string& label) {
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (!(GetPixel(a, x, y) == GetPixel(b, x, y))) {
                ADD_FAILURE() << label << ": first difference at " << x << "," << y;
                fixtures::DumpUnit(a, label + "-actual");
                fixtures::DumpUnit(b, label + "-expected");
                return false;
            }
    return true;
}

TEST(TypingScreen, APhaseTwoScreenIsTheBackdropTheKeyboardTheFrameAndEveryPartInOrder) {
    TypingDriver d;
    d.Play(fixtures::AttackScenarioSource(false), "TYPING_ATTACK");
    ASSERT_TRUE(d.RunToTyping());
    d.Frame();
    d.KeyDown('N');
    d.Frame();

    ScreenModel m;
    m.Part("ANSWERWIN");
    m.Part("PROBLEMWIN");
    for (const auto& k : fixtures::TypingKeys())
        m.Rect(k.X, k.Y, fixtures::TypingKeyWidth, fixtures::TypingKeyHeight,
               k.Key == 'N' ? fixtures::TypingKeyPressed : fixtures::TypingKeyNormal);
    m.Rect(319, 349, 160, 48, fixtures::Colour{20, 40, 120, 255});
    m.Rect(110, 240, 28, 4, fixtures::TypingPartNamed("CURSOR").Fill);
    for (int h = 1; h <= 5; ++h) m.Part("HEART_" + std::to_string(h));
    m.Part("problem");
    m.Part("left0");
    m.Part("01");
    m.Part("TimeBase");
    m.Part("TimeBar", static_cast<int>(600u * d.Typing->state.restTime / 12000u));
    m.Part("Kirel_wait");
    EXPECT_LT(d.Typing->state.restTime, 12000u);
    SameScreen(*d.Scn.Box.BackBuffer, m.Unit, "phase2");
    SameScreen(*d.Presented, m.Unit, "phase2-presented");
}

TEST(TypingScreen, AKeyBetweenFramesShowsAfterTheNextFrameAndTheFinishingKeyWithItsPopUpAndTheNextWord) {
    TypingDriver d;
    const std::uint16_t dog = 0x8CA2;  // 犬 in Shift-JIS
    ASSERT_EQ(Sjis(u8"犬"), "\x8C\xA2");
    platform::GlyphShape block;
    block.Width = block.Height = 20;
    block.CellIncX = 28;
    block.Levels.assign(400, 64);
    d.Glyphs.SetGlyph(dog, block);
    d.Play(fixtures::AttackScenarioSource(false), "TYPING_ATTACK");
    ASSERT_TRUE(d.RunToTyping());
    d.Frame();
    const auto n = std::find_if(fixtures::TypingKeys().begin(), fixtures::TypingKeys().end(),
                                [](const fixtures::TypingKey& k) { return k.Key == 'N'; });
    auto shown = [&](int x, int y) { return GetPixel(*d.Presented, x, y); };
    const Pixel pressed{fixtures::TypingKeyPressed.B, fixtures::TypingKeyPressed.G, fixtures::TypingKeyPressed.R, 0};
    d.KeyDown('N');
    EXPECT_FALSE(shown(n->X, n->Y) == pressed);
    d.Frame();
    EXPECT_TRUE(shown(n->X, n->Y) == pressed);
    d.KeyUp('N');
    for (char k : std::string("EK")) {
        d.KeyDown(k);
        d.KeyUp(k);
        d.Frame();
    }
    const auto& gj = fixtures::TypingPartNamed("GJ");
    const Pixel gjColour{gj.Fill.B, gj.Fill.G, gj.Fill.R, 0};
    // The word's box before the next word: nothing of 犬 on it.
    const auto& win = fixtures::TypingPartNamed("PROBLEMWIN");
    auto wordDrawn = [&] {
        for (int y = win.Y; y < win.Y + win.Height; ++y)
            for (int x = win.X; x < win.X + win.Width; ++x) {
                const Pixel p = shown(x, y);
                if (!(p == Pixel{win.Fill.B, win.Fill.G, win.Fill.R, 0})) return true;
            }
        return false;
    };
    d.KeyDown('O');
    EXPECT_FALSE(shown(gj.X, gj.Y) == gjColour);
    d.Frame();
    EXPECT_TRUE(shown(gj.X, gj.Y) == gjColour);
    EXPECT_EQ(d.Typing->kanji, Sjis(u8"犬"));
    EXPECT_TRUE(wordDrawn());
}

struct MissingCase {
    const char* Name;
    TypingData Data;
};

class TypingMissing : public testing::TestWithParam<MissingCase> {};

TEST_P(TypingMissing, TheGameRunsToItsEndByTheScriptAndTheClock) {
    const MissingCase& c = GetParam();
    TypingDriver d(c.Data);
    d.Play(fixtures::EventScenarioSource(), "TYPING_EVENT");
    ASSERT_TRUE(d.RunToTyping());
    d.Type(fixtures::EventWord().Keys);
    if (!c.Data.Keyboard) {
        // No key has an item: nothing reaches the converter.
        EXPECT_EQ(d.Phase(), PhaseTyping);
        EXPECT_TRUE(d.Typing->kanaUnit.empty());
    }
    ASSERT_TRUE(d.RunUntil([&] { return !d.Ended.empty(); }, 500, "end of the game"));
    d.Frame();
    EXPECT_EQ(d.Reg(1), c.Data.Keyboard ? 1 : 3);
}

INSTANTIATE_TEST_SUITE_P(Sets, TypingMissing,
                         testing::Values(MissingCase{"NoKeyboard", TypingData{false, true, {}, true}},
                                         MissingCase{"NoParts", TypingData{true, false, {}, true}},
                                         MissingCase{"NoLayouts", TypingData{true, true, {}, false}}),
                         [](const testing::TestParamInfo<MissingCase>& p) { return std::string(p.param.Name); });

TEST(TypingMissingParts, AWindowTheSetLacksLeavesTheBackdropAsItWas) {
    TypingData data;
    data.LeftOut = {"ANSWERWIN", "EVENT", "PROBLEMWIN", "TimeBar", "Kirel_wait"};
    TypingDriver d(data);
    std::unique_ptr<TDIBUnit> before;
    // The screen the game finds when it starts.
    d.Scn.HostAnswer = [&](std::string_view text) {
        if (text == "イベントモード") {
            fixtures::FillUnit(*d.Scn.Box.BackBuffer, [](int x, int y) { return fixtures::PatternPixel(x, y); });
            before = d.Scn.Box.BackBuffer->Clone();
            d.StartTyping(-1);
        }
        return 0;
    };
    d.Play(fixtures::EventScenarioSource(), "TYPING_EVENT");
    ASSERT_TRUE(d.RunToTyping());
    d.Frame();
    ASSERT_TRUE(before);
    const auto& answer = fixtures::TypingPartNamed("ANSWERWIN");
    const auto& event = fixtures::TypingPartNamed("EVENT");
    for (const auto* p : {&answer, &event})
        for (int y = p->Y; y < p->Y + p->Height; y += 3)
            for (int x = p->X; x < p->X + p->Width; x += 3)
                ASSERT_EQ(GetPixel(*d.Typing->backdrop, x, y), GetPixel(*before, x, y)) << x << "," << y;
}

} // namespace
