#include "graphics/DibBox.h"

#include "graphics/TextLayout.h"
#include "platform/FreeTypeGlyphs.h"
#include "tests/fixtures/Png.h"
#include "tests/fixtures/Units.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// One line of every kind of character the game shows, drawn with the real
// IPA fonts (Debian 12's fonts-ipafont, version 00303) through a layout, its
// cache and the blits, with the shadow, in every size the built-in layouts
// use. The pictures were checked by eye once; a change of a single pixel
// fails. Run with PELMIRA_UPDATE_GOLDEN=1 to write them anew.

namespace {

struct FaceCase {
    const char* Face;
    const char* Family; // what the face must map to for the pictures to hold
    const char* File;
};

const FaceCase Faces[] = {
    {"ＭＳ ゴシック", "IPAGothic", "gothic"},
    {"ＭＳ 明朝", "IPAMincho", "mincho"},
    {"ＭＳ Ｐゴシック", "IPAPGothic", "pgothic"},
};
const int Sizes[] = {18, 20, 22, 24, 28};

// Hiragana, katakana, kanji, full-width letters and digits, half-width
// katakana, letters and digits, both spaces, and characters with ink at the
// edges of their cells (descenders, punctuation, brackets and the voicing
// marks): 21 full-width and 14 half-width characters.
const char* const Line = "ひらがなカタカナ漢字　ＡＢ１２ ｶﾀｶﾅabc12gjpy、。「」゛゜";

using fixtures::ViewOf;

class TextGolden : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    static platform::FreeTypeRasteriser& Glyphs() {
        static platform::FreeTypeRasteriser glyphs;
        return glyphs;
    }
};

TEST_P(TextGolden, LineMatchesItsPicture) {
    const FaceCase& face = Faces[std::get<0>(GetParam())];
    const int size = Sizes[std::get<1>(GetParam())];
    ASSERT_EQ(Glyphs().FamilyFor(face.Face), face.Family) << "the IPA fonts of fonts-ipafont are needed";

    TDIBBox box;
    box.Glyphs = &Glyphs();
    box.Create(28 * size + 12, size + 12);
    box.Font->Name = face.Face;
    box.Font->Height = -28;
    box.SetDefaultFont(1024);
    box.GlyphMode = true;
    box.Shadow = true;
    box.Fill(nullptr, 40, 70, 120);
    tagTXTLAYOUT* layout = box.NewLayout();
    layout->LayoutFont.Name = face.Face;
    layout->LayoutFont.Height = -size;
    layout->OriginX = 6;
    layout->OriginY = 6;
    layout->Columns = 40;
    layout->Rows = 1;
    layout->ShadowColour = 14;
    box.CalcLayoutRect(layout);
    box.AttachFontCash(layout, 1024);
    box.BeginText(layout, 0, Line);
    box.DrawText(nullptr, layout);
    ASSERT_EQ(layout->TextLength, 21);
    EXPECT_EQ(layout->CursorX, 6 + 28 * size);

    const std::string name = std::string("text-") + face.File + "-" + std::to_string(size);
    const std::string golden = std::string(PELMIRA_GOLDEN_DIR) + "/" + name + ".png";
    const TDIBUnit& picture = *box.BackBuffer;
    if (std::getenv("PELMIRA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(fixtures::WritePng(golden, ViewOf(picture))) << golden;
        return;
    }
    fixtures::PngPicture expected;
    ASSERT_TRUE(fixtures::ReadPng(golden, expected)) << "no picture " << golden;
    fixtures::PngPicture actual;
    ASSERT_TRUE(fixtures::DecodePng(fixtures::EncodePng(ViewOf(picture)), actual));
    ASSERT_EQ(actual.Width, expected.Width);
    ASSERT_EQ(actual.Height, expected.Height);
    int differences = 0;
    for (std::size_t i = 0; i < actual.Rgb.size(); i += 3)
        if (std::memcmp(&actual.Rgb[i], &expected.Rgb[i], 3) != 0) ++differences;
    if (differences != 0) {
        fixtures::WritePng(name + ".actual.png", ViewOf(picture));
        ADD_FAILURE() << differences << " pixels differ from " << golden << "; the drawing is in " << name
                      << ".actual.png";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFaceAndSize, TextGolden,
                         ::testing::Combine(::testing::Range(0, 3), ::testing::Range(0, 5)),
                         [](const auto& param) {
                             return std::string(Faces[std::get<0>(param.param)].File) + "_" +
                                    std::to_string(Sizes[std::get<1>(param.param)]);
                         });

} // namespace
