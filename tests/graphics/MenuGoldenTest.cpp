#include "graphics/MenuMan.h"

#include "tests/fixtures/Png.h"
#include "tests/fixtures/MenuSetWriter.h"
#include "tests/fixtures/Units.h"
#include "tests/graphics/Golden.h"
#include "tests/graphics/MenuSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>

namespace {

using testsupport::MenuTest;

// The back buffer against the stored picture of the graphics tests.
::testing::AssertionResult MatchesGolden(const TDIBUnit& frame, const std::string& name) {
    return testsupport::MatchesGolden(frame, PELMIRA_GOLDEN_DIR, name, "MenuGolden");
}

TEST(GoldenReader, ReadsBackWhatThePngWriterWrote) {
    // Seven pixels of three bytes make 21 bytes a row, not a multiple of four, so a mix-up between
    // stride and packed width would show in the second row.
    auto unit = fixtures::MakeUnit(7, 3, 24);
    fixtures::FillUnit(*unit, [](int x, int y) { return fixtures::PatternPixel(x, y); });
    platform::DibView view;
    view.Width = 7;
    view.Height = 3;
    view.BitCount = 24;
    view.Stride = unit->Stride;
    view.Pixels = unit->Pixels;
    fixtures::PngPicture back;
    ASSERT_TRUE(fixtures::DecodePng(fixtures::EncodePng(view), back));
    ASSERT_EQ(back.Width, 7);
    ASSERT_EQ(back.Height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            const fixtures::Pixel p = fixtures::GetPixel(*unit, x, y);
            // The last pixel, (6, 2), starts at (2 * 7 + 6) * 3 = 60 and ends the 63 packed bytes.
            const std::uint8_t* g = &back.Rgb[static_cast<std::size_t>(y * 7 + x) * 3];
            EXPECT_EQ((std::vector<int>{g[0], g[1], g[2]}), (std::vector<int>{p.R, p.G, p.B}));
        }
    std::vector<std::uint8_t> damaged = fixtures::EncodePng(view);
    // One flipped bit with the length unchanged must already make decoding fail, instead of giving
    // a picture with wrong pixels.
    damaged[damaged.size() / 2] ^= 0x40;
    EXPECT_FALSE(fixtures::DecodePng(damaged, back));
    // Twenty bytes hold the 8-byte PNG signature, the 8 bytes of length and type of the first
    // chunk, and only 4 of its 13 data bytes.
    damaged.resize(20);
    EXPECT_FALSE(fixtures::DecodePng(damaged, back));
}

// One state of the menu: Set runs after loading and before Draw, and Name labels both the trace
// and the golden picture.
struct GoldenCase {
    const char* Name;
    std::function<void(TMenuMan&, TDIBUnit& mask)> Set;
};

class MenuGoldenTest : public MenuTest {};

// The sample menu in each of its states, drawn on a black screen.
TEST_F(MenuGoldenTest, TheSampleMenuInEachState) {
    const int ok = 0, chk = 1, bar = 2;
    const GoldenCase cases[] = {
        {"menu_normal", [](TMenuMan&, TDIBUnit&) {}},
        {"menu_focus", [](TMenuMan& m, TDIBUnit&) { m.HitTest(5, 5); }},
        {"menu_selected", [&](TMenuMan& m, TDIBUnit&) { m.SetItemSelected(ok, true); }},
        {"menu_checked", [&](TMenuMan& m, TDIBUnit&) { m.SetItemChecked(chk, true); }},
        {"menu_checked_hovered", [&](TMenuMan& m, TDIBUnit&) { m.SetItemChecked(chk, true); m.HitTest(3, 19); }},
        {"menu_disabled", [&](TMenuMan& m, TDIBUnit&) { m.SetItemEnabled(ok, false); }},
        {"menu_disabled_hovered", [&](TMenuMan& m, TDIBUnit&) { m.HitTest(5, 5); m.SetItemEnabled(ok, false); }},
        {"menu_slider", [&](TMenuMan& m, TDIBUnit&) { m.SetSliderValue(bar, 5); }},
        {"menu_slider_hovered", [&](TMenuMan& m, TDIBUnit&) {
             // The value is set before the hit test, so the hover is found with the slider already
             // at its maximum of 10.
             m.SetSliderValue(bar, 10);
             m.HitTest(38, 25);
         }},
        {"menu_mask_target", [](TMenuMan& m, TDIBUnit& mask) {
             m.SetBase(nullptr);
             m.MaskTarget = &mask;
             m.HitTest(5, 5);
         }},
    };
    // Declared outside the loop, so the mask outlives each menu whose MaskTarget may point at it.
    auto mask = fixtures::MakeUnit(fixtures::SampleWidth, fixtures::SampleHeight, 24);
    // A gradient, so that a copy from the wrong place shows: pixel (10, 4) gets blue 205, green 32
    // and red 90. Neither ramp wraps up to x 51 and y 31.
    fixtures::FillUnit(*mask, [](int x, int y) {
        return fixtures::Pixel{static_cast<std::uint8_t>(255 - x * 5), static_cast<std::uint8_t>(y * 8), 90, 0};
    });
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The buffer is cleared and the menu loaded anew for each case, so no pixel or state of
        // the previous case reaches the next picture.
        Box.Fill(Box.BackBuffer.get(), 0, 0, 0);
        auto menu = LoadMenu(fixtures::SampleMenu());
        ASSERT_EQ(menu->GetItemCount(), 3);
        ASSERT_EQ(menu->FindItem("bar"), bar);
        menu->SetSliderMax(bar, 10); // as every owner of a slider does
        c.Set(*menu, *mask);
        menu->Draw();
        // EXPECT and not ASSERT, so one differing picture does not stop the remaining cases, and
        // an update run gets to all of them.
        EXPECT_TRUE(MatchesGolden(*Box.BackBuffer, c.Name));
    }
    // A part drawn by its owner over the menu.
    Box.Fill(Box.BackBuffer.get(), 0, 0, 0);
    auto menu = LoadMenu(fixtures::SampleMenu());
    menu->SetSliderMax(bar, 10);
    menu->Draw();
    menu->DrawPart("mark");
    EXPECT_TRUE(MatchesGolden(*Box.BackBuffer, "menu_part"));
}

} // namespace
