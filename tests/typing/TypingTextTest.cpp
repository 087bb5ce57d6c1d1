// The typing screen's three texts on the headless compositor: the word, the
// reading and the typed unit, each in its layout, colour and place, and what
// lies over or under them.
#include "tests/typing/TypingDriver.h"

#include "graphics/DibBox.h"
#include "tests/fixtures/GlyphShapes.h"
#include "tests/fixtures/Golden.h"
#include "tests/fixtures/TypingSets.h"
#include "tests/fixtures/Units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using fixtures::GetPixel;
using fixtures::Pixel;
using typingtest::Sjis;
using typingtest::TypingDriver;

// Every character the screens below show gets a solid block of its own
// size, its top at the layout's row top (the ascent of a 28-pixel font is
// 21) and 2 pixels right of the pen, so a character drawn in the wrong
// place, order or layout moves ink the pictures show.
constexpr int InkLeft = 2;
constexpr int InkMinWidth = 14;
constexpr int InkHeight = 22;

void GiveBlocks(TypingDriver& d, std::u8string_view text) {
    int i = 0;
    for (const std::uint16_t code : fixtures::SjisCodes(Sjis(text))) {
        d.Glyphs.SetGlyph(code, fixtures::SolidShape(InkMinWidth + 2 * (i % 5), InkHeight - i % 4, 64, InkLeft, 21, 28));
        ++i;
    }
}

// A driver as the real game draws text: anti-aliased glyphs with the shadow
// (the settings' default).
void UseGlyphs(TypingDriver& d) {
    d.Scn.Box.GlyphMode = true;
    d.Scn.Box.Shadow = true;
    d.Scn.Box.TwoColour = false;
}

::testing::AssertionResult MatchesGolden(const TDIBUnit& frame, const std::string& name) {
    const std::string failure = fixtures::CompareGolden(frame, PELMIRA_TYPING_GOLDEN_DIR, name, "TypingText." + name);
    if (failure.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failure;
}

// A full-strength glyph leaves about 1 % of what lay under it.
::testing::AssertionResult InkOf(const TDIBBox& box, int colour, Pixel p) {
    const auto& c = box.Colours()[static_cast<std::size_t>(colour)];
    if (std::abs(p.B - c.Blue) <= 3 && std::abs(p.G - c.Green) <= 3 && std::abs(p.R - c.Red) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << int(p.R) << "," << int(p.G) << "," << int(p.B)
                                         << " (R,G,B) is not text colour " << colour;
}

Pixel FillOf(const std::string& part) {
    const auto& f = fixtures::TypingPartNamed(part).Fill;
    return Pixel{f.B, f.G, f.R, 0};
}

// Pen positions of the built-in layouts with one-row, 30-pixel pitches.
constexpr int ReadingX = 110, ReadingY = 240;
constexpr int InputX = 319 + 21, InputY = 349 + 6;
// A one-character word centred in 14 columns from 298 and in 19 from 110.
constexpr int AttackWordX = 298 + (14 * 30 - 30) / 2, AttackWordY = 142;
constexpr int EventWordX = 110 + (19 * 30 - 30) / 2, EventWordY = 138;

TEST(TypingText, AnAttackWordScreenShowsWordReadingAndUnitInTheirLayoutsAndColours) {
    TypingDriver d;
    UseGlyphs(d);
    GiveBlocks(d, u8"猫ねこＫ");
    d.Play(fixtures::AttackScenarioSource(false), "TYPING_ATTACK");
    ASSERT_TRUE(d.RunToTyping());
    d.Type("NE");
    d.KeyDown('K');
    d.Frame();
    ASSERT_EQ(d.Typing->state.pos, 1);
    ASSERT_EQ(d.Typing->kanaUnit, Sjis(u8"Ｋ"));
    const TDIBUnit& screen = *d.Scn.Box.BackBuffer;
    EXPECT_TRUE(MatchesGolden(screen, "attack_word"));

    const TDIBBox& box = d.Scn.Box;
    // The word on the problem window, in colour 12; beside it the window.
    EXPECT_TRUE(InkOf(box, 12, GetPixel(screen, AttackWordX + InkLeft + 5, AttackWordY + 10)));
    EXPECT_EQ(GetPixel(screen, AttackWordX - 10, AttackWordY + 10), FillOf("PROBLEMWIN"));
    // ね and こ one pitch apart on the answer window, in colour 12.
    EXPECT_TRUE(InkOf(box, 12, GetPixel(screen, ReadingX + InkLeft + 5, ReadingY + 10)));
    EXPECT_TRUE(InkOf(box, 12, GetPixel(screen, ReadingX + 30 + InkLeft + 5, ReadingY + 10)));
    EXPECT_EQ(GetPixel(screen, ReadingX + 60 + InkLeft + 5, ReadingY + 10), FillOf("ANSWERWIN"));
    // The cursor, a part, lies over the top rows of こ.
    EXPECT_EQ(GetPixel(screen, ReadingX + 30 + InkLeft + 5, ReadingY + 1), FillOf("CURSOR"));
    // The pending letter in colour 0 on the input frame.
    EXPECT_TRUE(InkOf(box, 0, GetPixel(screen, InputX + InkLeft + 5, InputY + 10)));
    EXPECT_FALSE(InkOf(box, 0, GetPixel(screen, InputX - 5, InputY + 10)));
}

// The compositor's text switches as the settings and the glyph probe leave
// them: every text of the screen shows in each, the word as well, which is
// drawn onto the backdrop and not onto the screen.
struct TextMode {
    const char* Name;
    bool Glyphs;
    bool Shadow;
    bool TwoColour;
};

class TypingTextModes : public testing::TestWithParam<TextMode> {};

TEST_P(TypingTextModes, ShowTheWordTheReadingAndTheUnitInTheirColoursAndPlaces) {
    const TextMode& m = GetParam();
    TypingDriver d;
    GiveBlocks(d, u8"猫ねこＫ");
    d.Scn.Box.GlyphMode = m.Glyphs;
    d.Scn.Box.Shadow = m.Shadow;
    d.Scn.Box.TwoColour = m.TwoColour;
    d.Play(fixtures::AttackScenarioSource(false), "TYPING_ATTACK");
    ASSERT_TRUE(d.RunToTyping());
    d.Type("NEK");
    d.Frame();
    const TDIBUnit& screen = *d.Presented;
    const TDIBBox& box = d.Scn.Box;
    EXPECT_TRUE(InkOf(box, 12, GetPixel(screen, AttackWordX + InkLeft + 5, AttackWordY + 10))) << "word";
    EXPECT_TRUE(InkOf(box, 12, GetPixel(screen, ReadingX + InkLeft + 5, ReadingY + 10))) << "reading";
    EXPECT_TRUE(InkOf(box, 12, GetPixel(screen, ReadingX + 30 + InkLeft + 5, ReadingY + 10))) << "reading";
    EXPECT_TRUE(InkOf(box, 0, GetPixel(screen, InputX + InkLeft + 5, InputY + 10))) << "unit";
    // Left of each text its window, with the shadow's rim where there is one.
    const int rim = m.Shadow ? 1 : 0;
    EXPECT_EQ(GetPixel(screen, AttackWordX + InkLeft - 1 - rim, AttackWordY + 10), FillOf("PROBLEMWIN"));
    EXPECT_EQ(GetPixel(screen, ReadingX + InkLeft - 1 - rim, ReadingY + 10), FillOf("ANSWERWIN"));
}

INSTANTIATE_TEST_SUITE_P(Switches, TypingTextModes,
                         testing::Values(TextMode{"GlyphsWithShadow", true, true, false},
                                         TextMode{"GlyphsPlain", true, false, false},
                                         TextMode{"GlyphsTwoColour", true, false, true},
                                         TextMode{"TextOutputWithShadow", false, true, false},
                                         TextMode{"TextOutputPlain", false, false, false}),
                         [](const testing::TestParamInfo<TextMode>& p) { return std::string(p.param.Name); });

TEST(TypingText, AnEventWordScreenShowsTheWordOnTheEventWindowAndDropsTheReadingWhenDone) {
    TypingDriver d;
    UseGlyphs(d);
    GiveBlocks(d, u8"桜さくらＫ");
    d.Play(fixtures::EventScenarioSource(), "TYPING_EVENT");
    ASSERT_TRUE(d.RunToTyping());
    d.Type("SA");
    d.KeyDown('K');
    d.Frame();
    ASSERT_EQ(d.Typing->state.pos, 1);
    const TDIBUnit& screen = *d.Scn.Box.BackBuffer;
    EXPECT_TRUE(MatchesGolden(screen, "event_word"));

    const TDIBBox& box = d.Scn.Box;
    EXPECT_TRUE(InkOf(box, 12, GetPixel(screen, EventWordX + InkLeft + 5, EventWordY + 10)));
    EXPECT_EQ(GetPixel(screen, EventWordX - 10, EventWordY + 10), FillOf("EVENT"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(InkOf(box, 12, GetPixel(screen, ReadingX + 30 * i + InkLeft + 5, ReadingY + 10))) << i;
    EXPECT_TRUE(InkOf(box, 0, GetPixel(screen, InputX + InkLeft + 5, InputY + 10)));

    // Done: the position is -1 and the unit empty, the reading stays held
    // but is no longer drawn (left of the Clear banner nothing covers it).
    d.KeyUp('K');
    d.Type("URA");
    ASSERT_EQ(d.Phase(), PhaseClear);
    ASSERT_EQ(d.Typing->state.pos, -1);
    ASSERT_EQ(d.Typing->kana, Sjis(u8"さくら"));
    const auto& clear = fixtures::TypingPartNamed("Clear");
    for (int y = ReadingY; y < ReadingY + 30; ++y)
        for (int x = ReadingX; x < clear.X; ++x)
            ASSERT_EQ(GetPixel(screen, x, y), FillOf("ANSWERWIN")) << x << "," << y;
    EXPECT_EQ(GetPixel(screen, InputX + InkLeft + 5, InputY + 10), GetPixel(screen, InputX - 5, InputY + 10));
    // The word stays on the backdrop through the banner.
    EXPECT_TRUE(InkOf(box, 12, GetPixel(screen, EventWordX + InkLeft + 5, EventWordY + 10)));
}

TEST(TypingText, TheCountdownShowsOnlyTheInputFrameUndimmedOverTheHalvedBackdrop) {
    TypingDriver d;
    UseGlyphs(d);
    GiveBlocks(d, u8"猫ねこ");
    d.Play(fixtures::AttackScenarioSource(false), "TYPING_ATTACK");
    ASSERT_TRUE(d.RunUntil([&] { return d.Phase() == PhaseCountdown; }, 50, "countdown"));
    d.Frames(3);
    // A key in the countdown is not typed.
    d.KeyDown('N');
    d.Frame();
    ASSERT_EQ(d.Phase(), PhaseCountdown);
    ASSERT_TRUE(d.Typing->kanaUnit.empty());
    const TDIBUnit& screen = *d.Scn.Box.BackBuffer;
    EXPECT_TRUE(MatchesGolden(screen, "countdown"));

    // The countdown's first picture (alpha 200) lies over the input frame,
    // which is at full brightness under it.
    const auto& count = fixtures::TypingPartNamed("COUNT3");
    const TDIBBox& box = d.Scn.Box;
    const auto over = [&](std::uint8_t banner, std::uint8_t under) {
        return static_cast<std::uint8_t>(box.BlendTable[count.Fill.A][banner] + box.BlendTable[255 - count.Fill.A][under]);
    };
    // The opacity's own rounding may add one; a halved frame would be tens off.
    const Pixel frame{120, 40, 20, 0};
    const Pixel shown = GetPixel(screen, InputX + InkLeft + 5, InputY + 10);
    EXPECT_NEAR(shown.B, over(count.Fill.B, frame.B), 1);
    EXPECT_NEAR(shown.G, over(count.Fill.G, frame.G), 1);
    EXPECT_NEAR(shown.R, over(count.Fill.R, frame.R), 1);
    const Pixel answer = FillOf("ANSWERWIN");
    EXPECT_EQ(GetPixel(screen, ReadingX + InkLeft + 5, ReadingY + 10),
              (Pixel{static_cast<std::uint8_t>(answer.B / 2), static_cast<std::uint8_t>(answer.G / 2),
                     static_cast<std::uint8_t>(answer.R / 2), 0}));
}

} // namespace
