// The sample game played from its title as a player plays it: clicks and
// keys through the main window only, on the headless services.
#include "tests/shell/ShellDriver.h"

#include "graphics/DibBox.h"
#include "platform/ShiftJis.h"
#include "scenario/ScnPlay.h"
#include "tests/fixtures/GlyphShapes.h"
#include "tests/graphics/Golden.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using testsupport::ShellDriver;

// The title menu's entries: 200 x 40 from (300, 330), 48 apart.
constexpr int EntryX = 400;
constexpr int EntryY(int entry) { return 350 + 48 * entry; }

// Every character of the text gets a block of ink of its own size, so that
// the typed page shows where its characters went.
void GiveGlyphs(platform::HeadlessRasteriser& glyphs, std::string_view text) {
    int i = 0;
    for (std::size_t at = 0; at < text.size(); ++i) {
        const std::size_t n = platform::SjisCharLength(text, at);
        const auto b0 = static_cast<std::uint8_t>(text[at]);
        const std::uint16_t code =
            n == 2 ? static_cast<std::uint16_t>(b0 << 8 | static_cast<std::uint8_t>(text[at + 1])) : b0;
        glyphs.SetGlyph(code, fixtures::SolidShape(10 + i % 9, 12 + i % 7, 64, 2, 16, 22));
        at += n;
    }
}

bool TitleUp(ShellDriver& d) { return d.State() == gsTitle && d.Form->SubState == 3; }

bool AtPageWait(ShellDriver& d) {
    return d.State() == gsEvent && d.Form->ScnPlay->Mode == TScnPlay::ModePageWait;
}

// The main window's frame lies at the foot of the screen, an opaque rim
// round a translucent inside; a frame the player cannot blend is missing
// from the screen altogether.
TEST(SamplePlay, TheFirstPageIsTypedIntoTheMessageWindowsFrameAndWaits) {
    ShellDriver d;
    GiveGlyphs(d.Glyphs, "アタックモードへようこそ。");
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(d.RunUntil([&] { return TitleUp(d); }, 100, "the title"));
    d.Click(EntryX, EntryY(0));
    ASSERT_TRUE(d.RunUntil([&] { return AtPageWait(d); }, 300, "the first page"));
    // The page stays: no click, no end.
    d.Frames(30);
    ASSERT_TRUE(AtPageWait(d));
    const std::uint8_t* rim = d.Window.ClientPixel(1, 500);
    EXPECT_EQ(rim[2], 150);
    EXPECT_EQ(rim[1], 170);
    EXPECT_EQ(rim[0], 230);
    const std::uint8_t* inside = d.Window.ClientPixel(400, 590);
    EXPECT_NE(inside[0] | inside[1] | inside[2], 0);
    EXPECT_TRUE(testsupport::MatchesGolden(*d.Form->DibBox->BackBuffer, PELMIRA_SHELL_GOLDEN_DIR, "sample_first_page",
                                           "SamplePlay"));
}

} // namespace
