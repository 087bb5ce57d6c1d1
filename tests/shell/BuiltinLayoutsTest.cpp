/*
 * Checks the start-up step that turns the table of built-in layouts into compositor layouts, with
 * their frame pictures, text rectangles and font caches, and then the choice of face and the text
 * switches. A compositor gets its glyph source, is created and is given its font before layouts
 * are built, because layouts of the same face and height share its font cache. The test frames
 * differ in their blue byte, so one pixel tells which source a frame came from. File handles and
 * message boxes are counted to catch leaks and unwanted reports.
 */
#include "shell/BuiltinLayouts.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/FontCash.h"
#include "graphics/TextLayout.h"
#include "platform/Files.h"
#include "platform/HeadlessGlyphs.h"
#include "platform/MessageBoxes.h"
#include "shell/SystemData.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/BmpWriter.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/Units.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using fixtures::GetPixel;

const std::string Gothic = "ＭＳ ゴシック";
const std::string Mincho = "ＭＳ 明朝";

// A one-colour 4 x 2 frame picture; the blue byte tells which copy was used.
std::vector<std::uint8_t> Frame(std::uint8_t blue) {
    std::vector<std::uint8_t> pixels;
    // BMP rows are padded to a multiple of four bytes. Four pixels of three bytes make 12, so the
    // eight pixels can follow one another without padding; another width could need it.
    for (int i = 0; i < 8; ++i) pixels.insert(pixels.end(), {blue, 0x20, 0x30});
    return fixtures::BmpFile(4, 2, 24, pixels);
}

// A game folder as the current directory, a data archive written into it,
// and a compositor on headless glyphs as the start-up has it before the
// layouts are built.
class BuiltinLayoutsTest : public ::testing::Test {
protected:
    BuiltinLayoutsTest() : Here(Dir.Path()), Archive(Boxes) {
        Box.Glyphs = &Glyphs;
        Box.Create(800, 600);
    }

    // The four frames in the archive, each in its own blue.
    void WriteArchiveWithFrames() {
        fixtures::ArcgWriter arc;
        arc.Add("DATA", "MainWin.bmp", Frame(1));
        arc.Add("DATA", "N_SEL.BMP", Frame(2));
        arc.Add("DATA", "F_SEL.BMP", Frame(3));
        arc.Add("DATA", "TYPEWIN.BMP", Frame(4));
        OpenArchive(arc);
    }

    void OpenArchive(const fixtures::ArcgWriter& arc) {
        // The archive is written by its full path but opened by its bare name, which works because
        // Here has made Dir the current directory.
        ASSERT_TRUE(arc.WriteTo(Dir / "Pelmira.arc"));
        ASSERT_TRUE(Archive.Open("Pelmira.arc"));
    }

    // The order of these members matters. Dir must exist before Here enters it, and Boxes before
    // Archive takes it. Destruction runs in reverse, so Box goes before the Glyphs it points to,
    // and Here before Dir.
    fixtures::TempDir Dir;
    fixtures::ScopedCurrentDirectory Here;
    platform::RecordedMessageBoxes Boxes;
    platform::HeadlessRasteriser Glyphs;
    TDIBBox Box;
    TArcLoad Archive;
};

TEST_F(BuiltinLayoutsTest, TwelveLayoutsWithEveryFieldOfTheTable) {
    WriteArchiveWithFrames();
    SetCompositorFont(Box, Gothic);
    // Counted before the build, so a frame file left open would show as a difference afterwards.
    const int handles = platform::OpenFileHandleCount();
    BuildBuiltinLayouts(Box, &Archive, Gothic);
    EXPECT_EQ(platform::OpenFileHandleCount(), handles); // every frame's handle was closed
    EXPECT_EQ(Archive.Handle, platform::NoFileHandle);
    EXPECT_TRUE(Boxes.Boxes.empty());

    struct Row {
        const char* Name;
        std::int32_t Height, X, Y, Columns, Rows, CharGap, LineGap, Align;
        std::int16_t Shadow, Outline;
        int FrameBlue; // 0: no frame
        std::int32_t FrameX, FrameY;
        TRect Text;
    };
    // The text rectangles with the headless fonts' metrics (cell height the
    // character size, descent a quarter of it).
    const std::vector<Row> rows = {
        {"イベント", -20, 266, 46, 26, 3, 0, 6, 0, 14, 8, 1, 0, 424, {266, 470, 786, 563}},
        {"イベント名前", -20, 266, 442, 12, 1, 0, 6, 0, 14, 8, 0, 0, 0, {266, 442, 506, 477}},
        {"選択パネル", -28, 30, 15, 20, 1, 0, 0, 2, 8, 14, 2, 0, 0, {30, 15, 590, 54}},
        {"選択パネルF", -28, 30, 15, 20, 1, 0, 0, 2, 8, 14, 3, 0, 0, {30, 15, 590, 54}},
        {"History", -24, 20, 30, 25, 20, 0, 1, 0, 0, 8, 0, 0, 0, {20, 30, 620, 540}},
        {"設定", -20, 92, 352, 12, 1, 1, 3, 0, 14, 8, 0, 0, 0, {92, 352, 344, 384}},
        {"FileT", -22, 230, 15, 18, 2, 0, 2, 0, 14, 8, 0, 0, 0, {230, 15, 626, 72}},
        {"FileM", -18, 220, 72, 26, 3, -1, 2, 0, 14, 8, 0, 0, 0, {220, 72, 662, 140}},
        {"入力", -28, 21, 6, 4, 1, 2, 2, 0, 8, 14, 4, 319, 349, {340, 355, 462, 398}},
        {"アタック漢字", -28, 298, 142, 14, 1, 2, 0, 2, 8, 14, 0, 0, 0, {298, 142, 718, 181}},
        {"アタックかな", -28, 110, 240, 19, 1, 2, 0, 0, 8, 14, 0, 0, 0, {110, 240, 680, 279}},
        {"イベント漢字", -28, 110, 138, 19, 1, 2, 0, 2, 8, 14, 0, 0, 0, {110, 138, 680, 177}},
    };
    ASSERT_EQ(Box.GetLayoutCount(), 12);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.Name);
        const tagTXTLAYOUT* l = Box.GetLayout(static_cast<std::int32_t>(i));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->LayoutName, r.Name);
        // Finding the same object by name also rules out an earlier layout with that name, which
        // would hide this one.
        EXPECT_EQ(Box.FindLayout(r.Name), l);
        EXPECT_EQ(l->ListIndex, static_cast<std::int16_t>(i));
        EXPECT_EQ(l->LayoutFont.Name, Gothic);
        EXPECT_EQ(l->LayoutFont.Height, r.Height);
        EXPECT_EQ(l->OriginX, r.X);
        EXPECT_EQ(l->OriginY, r.Y);
        EXPECT_EQ(l->Columns, r.Columns);
        EXPECT_EQ(l->Rows, r.Rows);
        EXPECT_EQ(l->CharGap, r.CharGap);
        EXPECT_EQ(l->LineGap, r.LineGap);
        EXPECT_EQ(l->Align, r.Align);
        EXPECT_EQ(l->ShadowColour, r.Shadow);
        EXPECT_EQ(l->OutlineColour, r.Outline);
        EXPECT_EQ(l->WindowActive, 1);
        if (r.FrameBlue) {
            // The pixel check below reads through this pointer, so a missing frame has to stop the
            // test first.
            ASSERT_NE(l->FrameUnit, nullptr);
            EXPECT_EQ(GetPixel(*l->FrameUnit, 0, 0).B, r.FrameBlue);
        } else {
            EXPECT_EQ(l->FrameUnit, nullptr);
        }
        EXPECT_EQ(l->FrameX, r.FrameX);
        EXPECT_EQ(l->FrameY, r.FrameY);
        // For イベント the frame's y of 424 plus the origin's 46 gives a top of 470, and 26 columns of
        // 20 pixels from 266 end at 786. The gap belongs to each column: FileM has 26 columns of
        // 18 - 1 = 17 pixels, so it runs from 220 to 662.
        EXPECT_EQ(l->TextRect.Left, r.Text.Left);
        EXPECT_EQ(l->TextRect.Top, r.Text.Top);
        EXPECT_EQ(l->TextRect.Right, r.Text.Right);
        EXPECT_EQ(l->TextRect.Bottom, r.Text.Bottom);
        // A negative font height is the Windows way of giving the character size instead of the
        // cell height. The headless glyphs make both equal, so -20 yields a cell of 20.
        EXPECT_EQ(l->FontCellHeight, -r.Height);
    }
    // The frames are the compositor's pictures, named without their folder.
    ASSERT_EQ(Box.Pictures.size(), 4u);
    // The stored name is in capitals, so this lookup works only if the case of letters is ignored.
    EXPECT_EQ(Box.FindPicture("MainWin.bmp"), Box.GetLayout(0)->FrameUnit);
    EXPECT_EQ(Box.Pictures[0]->Name, "MAINWIN.BMP");
    EXPECT_EQ(Box.Pictures[3]->Name, "TYPEWIN.BMP");
}

TEST_F(BuiltinLayoutsTest, TextOriginsCountFromTheFrame) {
    WriteArchiveWithFrames();
    SetCompositorFont(Box, Gothic);
    BuildBuiltinLayouts(Box, &Archive, Gothic);
    const tagTXTLAYOUT* event = Box.FindLayout("イベント");
    const tagTXTLAYOUT* input = Box.FindLayout("入力");
    ASSERT_NE(event, nullptr);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(Box.ColumnX(event, 0), 266);
    EXPECT_EQ(Box.RowY(event, 0), 470);
    // 入力 has its origin at 21, 6 inside a frame placed at 319, 349, which puts column 0 at 340 and
    // row 0 at 355.
    EXPECT_EQ(Box.ColumnX(input, 0), 340);
    EXPECT_EQ(Box.RowY(input, 0), 355);
    // Without a frame the origin is a screen position.
    const tagTXTLAYOUT* name = Box.FindLayout("イベント名前");
    EXPECT_EQ(Box.ColumnX(name, 0), 266);
    EXPECT_EQ(Box.RowY(name, 0), 442);
}

TEST_F(BuiltinLayoutsTest, FramePictureIsLookedUpLoadedThenArchiveThenLooseFile) {
    // In the first case all three sources hold the picture, in the second two of them, each with
    // its own blue, so a wrong search order shows up as a wrong colour. The archive reports a miss
    // even when the loose file is then found, hence a message together with blue 7.
    struct Case {
        const char* Name;
        bool Loaded;   // the compositor already has a picture of the name
        bool InArchive;
        bool Loose;    // "data\MainWin.bmp" in the game folder
        int Blue;      // 0: no frame
        int Messages;  // the archive's not-found boxes
    };
    const std::vector<Case> cases = {
        {"already loaded", true, true, true, 9, 0},
        {"in the archive", false, true, true, 1, 0},
        {"loose file after the archive's message", false, false, true, 7, 1},
        {"nowhere", false, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case works in its own folder in place of the fixture's, so that files, loaded
        // pictures and messages cannot reach the next case.
        fixtures::TempDir dir;
        fixtures::ScopedCurrentDirectory here(dir.Path());
        platform::RecordedMessageBoxes boxes;
        TArcLoad archive(boxes);
        fixtures::ArcgWriter arc;
        // When the picture should be missing, the archive still holds another one, so it opens
        // normally and just the lookup fails.
        arc.Add("DATA", c.InArchive ? "MainWin.bmp" : "Other.bmp", Frame(1));
        ASSERT_TRUE(arc.WriteTo(dir / "Pelmira.arc"));
        ASSERT_TRUE(archive.Open("Pelmira.arc"));
        // The folder's case differs from the name's, as a copied disc has it.
        if (c.Loose) dir.Write("data/mainwin.BMP", Frame(7));

        TDIBBox box;
        box.Glyphs = &Glyphs;
        box.Create(800, 600);
        TDIBUnit* preloaded = nullptr;
        if (c.Loaded) {
            dir.Write("pre.bmp", Frame(9));
            // Registered in yet another mix of capitals than the table uses, so finding it depends
            // on a lookup that ignores case.
            preloaded = box.LoadPicture(platform::FileOpenRead("pre.bmp"), "mainwin.BMP");
        }
        // Taken after the preload, so the comparison covers the handles of the build alone.
        const int handles = platform::OpenFileHandleCount();
        SetCompositorFont(box, Gothic);
        // The first table row is enough, since its frame is MainWin.bmp. One row also keeps the
        // counts simple: at most one picture and one message.
        BuildBuiltinLayouts(box, &archive, Gothic, std::span(BuiltinLayoutTable).first(1));
        EXPECT_EQ(platform::OpenFileHandleCount(), handles);

        const tagTXTLAYOUT* l = box.GetLayout(0);
        ASSERT_NE(l, nullptr);
        if (c.Blue) {
            ASSERT_NE(l->FrameUnit, nullptr);
            EXPECT_EQ(GetPixel(*l->FrameUnit, 0, 0).B, c.Blue);
            EXPECT_EQ(l->FrameUnit->Name, "MAINWIN.BMP");
            EXPECT_EQ(l->TextRect.Top, 470);
        } else {
            EXPECT_EQ(l->FrameUnit, nullptr);
            EXPECT_EQ(l->TextRect.Top, 46); // the origin is a screen position then
        }
        if (preloaded) {
            EXPECT_EQ(l->FrameUnit, preloaded);
        }
        EXPECT_EQ(box.Pictures.size(), c.Blue ? 1u : 0u); // nothing loaded twice
        // The frame's position comes from the table whether or not a picture was found, so it is
        // checked in all four cases.
        EXPECT_EQ(l->FrameX, 0);
        EXPECT_EQ(l->FrameY, 424);
        ASSERT_EQ(static_cast<int>(boxes.Boxes.size()), c.Messages);
        if (c.Messages) {
            EXPECT_EQ(boxes.Boxes[0].Text, "ファイルが見つかりません:DATA\\MainWin.bmp");
        }
    }
}

// With a null archive the search has to pass on to the folder. A picture found nowhere gives null,
// which stands for a layout without a frame.
TEST_F(BuiltinLayoutsTest, FrameWithoutAnArchiveIsTakenLoose) {
    Dir.Write("DATA/TYPEWIN.BMP", Frame(5));
    SetCompositorFont(Box, Gothic);
    TDIBUnit* frame = FindFramePicture(Box, nullptr, "TYPEWIN.BMP");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(GetPixel(*frame, 0, 0).B, 5);
    // The second request differs in case and still gets the same unit, so the first load was kept
    // and no second copy is made.
    EXPECT_EQ(FindFramePicture(Box, nullptr, "typewin.bmp"), frame);
    EXPECT_EQ(FindFramePicture(Box, nullptr, "none.bmp"), nullptr);
}

// Six of the twelve rows are 28 pixels high and use the compositor's cache. The other six have the
// heights 20, 24, 22 and 18, with 20 occurring three times, so four new caches are enough.
TEST_F(BuiltinLayoutsTest, CachesAreSharedByFaceAndHeight) {
    WriteArchiveWithFrames();
    SetCompositorFont(Box, Gothic);
    BuildBuiltinLayouts(Box, &Archive, Gothic);
    // Raw pointers are compared because the question is whether two layouts use the same cache
    // object, not whether two caches look alike.
    const auto cache = [&](const char* name) { return Box.FindLayout(name)->LayoutFontCash.get(); };
    const auto owns = [&](const char* name) { return Box.FindLayout(name)->OwnsFontCash; };

    // 28 pixels is the compositor's own font.
    for (const char* name : {"選択パネル", "選択パネルF", "入力", "アタック漢字", "アタックかな", "イベント漢字"}) {
        EXPECT_EQ(cache(name), Box.FontCash.get()) << name;
        EXPECT_EQ(owns(name), 0) << name;
    }
    // The first layout of a height makes a cache of 1024 slots; the later
    // ones of that height share it, the settings sample too.
    for (const char* name : {"イベント", "History", "FileT", "FileM"}) {
        ASSERT_NE(cache(name), nullptr) << name;
        EXPECT_NE(cache(name), Box.FontCash.get()) << name;
        EXPECT_EQ(owns(name), 1) << name;
        EXPECT_EQ(cache(name)->SlotCount, 1024) << name;
    }
    EXPECT_EQ(cache("イベント名前"), cache("イベント"));
    EXPECT_EQ(cache("設定"), cache("イベント"));
    EXPECT_EQ(owns("設定"), 0);
    EXPECT_EQ(cache("イベント")->SlotCount, 1024);
    EXPECT_EQ(Box.FontCash->SlotCount, 1024);
    // Building layouts of other heights must leave the compositor's own font as it was set.
    EXPECT_EQ(Box.Font->Height, -28);
    EXPECT_EQ(Box.Font->Name, Gothic);
}

// The settings sample makes its small cache when nothing of its face and height exists yet. At 20
// pixels it finds no match beside a compositor of 28, but it shares the cache of イベント, or the
// compositor's own once that is 20 high too.
TEST_F(BuiltinLayoutsTest, SettingsSampleGetsThirtyTwoSlotsOnlyWhenAlone) {
    const tagLAYOUTDEF settingsRow = BuiltinLayoutTable[5];
    // The row is picked by its position, so this check stops the test if the table has been
    // reordered.
    ASSERT_STREQ(settingsRow.Name, "設定");
    struct Case {
        const char* Name;
        std::vector<tagLAYOUTDEF> Table;
        std::int32_t CompositorHeight;
        bool OwnCache;
    };
    const std::vector<Case> cases = {
        {"alone", {settingsRow}, -28, true},
        {"after a layout of its height", {BuiltinLayoutTable[0], settingsRow}, -28, false},
        {"the compositor's height", {settingsRow}, -20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDIBBox box;
        box.Glyphs = &Glyphs;
        box.Create(800, 600);
        // The last case needs a compositor 20 pixels high, and SetCompositorFont takes a face but
        // no height, so the font is filled in by hand. Both fields are set before SetDefaultFont
        // is called.
        box.Font->Name = Mincho;
        box.Font->Height = c.CompositorHeight;
        box.SetDefaultFont(1024);
        // No archive is passed, as a missing frame has no bearing on which cache a layout gets.
        BuildBuiltinLayouts(box, nullptr, Mincho, c.Table);
        const tagTXTLAYOUT* l = box.FindLayout("設定");
        ASSERT_NE(l, nullptr);
        ASSERT_NE(l->LayoutFontCash, nullptr);
        EXPECT_EQ(l->OwnsFontCash, c.OwnCache ? 1 : 0);
        if (c.OwnCache) {
            EXPECT_EQ(l->LayoutFontCash->SlotCount, 32);
            EXPECT_EQ(l->LayoutFontCash->FaceName, Mincho);
        }
    }
}

// A face has to match exactly: the half-width "ms" is not the full-width ＭＳ, and the proportional
// Gothic is not among the choices. The index falls back to 0 together with the name, so the two
// keep agreeing.
TEST(BuiltinFaces, UnknownOrEmptyFaceIsGothic) {
    struct Case {
        std::string Wanted;
        std::string Name;
        std::int32_t Index;
    };
    const std::vector<Case> cases = {
        {Gothic, Gothic, 0}, {Mincho, Mincho, 1}, {"", Gothic, 0}, {"ＭＳ Ｐゴシック", Gothic, 0}, {"ms 明朝", Gothic, 0},
    };
    for (const Case& c : cases) {
        const FaceChoice f = ChooseFace(c.Wanted);
        EXPECT_EQ(f.Name, c.Name) << c.Wanted;
        EXPECT_EQ(f.Index, c.Index) << c.Wanted;
    }
}

// The probe decides anew on every start: a machine that failed once, then
// works, gets its anti-aliased text back.
TEST(TextSwitches, GlyphProbeFailingThenWorking) {
    tagSYSTEMDATA data = NewSystemData();
    {
        platform::HeadlessRasteriser glyphs;
        glyphs.SetFailing(0x8140);
        // Declared after the glyphs, so the box is destroyed first and does not outlive the source
        // it points to.
        TDIBBox box;
        box.Glyphs = &glyphs;
        box.Create(800, 600);
        SetCompositorFont(box, Gothic);
        // Set to true beforehand, so that the false checked below must come from
        // ApplyTextSwitches.
        box.GlyphMode = true;
        ApplyTextSwitches(box, data);
        EXPECT_EQ(data.NoAntiAlias, 1);
        EXPECT_FALSE(box.GlyphMode);
    }
    // The next start reads the record the last one wrote.
    tagSYSTEMDATA next;
    // Going through the stored form shows that the 1 survives saving, so the second start really
    // begins with anti-aliasing marked as off.
    ASSERT_TRUE(ParseSystemData(SerializeSystemData(data), next));
    EXPECT_EQ(next.NoAntiAlias, 1);
    {
        platform::HeadlessRasteriser glyphs;
        TDIBBox box;
        box.Glyphs = &glyphs;
        box.Create(800, 600);
        SetCompositorFont(box, Gothic);
        // The record comes in with NoAntiAlias at 1. If that value were enough to skip the probe,
        // one failure would switch anti-aliased text off for good.
        ApplyTextSwitches(box, next);
        EXPECT_EQ(next.NoAntiAlias, 0);
        EXPECT_TRUE(box.GlyphMode);
    }
}

TEST(TextSwitches, ShadowAndTwoColourFollowTheSettings) {
    struct Case {
        std::uint8_t TextShadow, TwoColourText;
        bool Shadow, TwoColour;
    };
    // Any value but 0 switches a setting on, as 7 and 200 show, and each of the first two cases
    // sets one switch alone, so a mix-up between them would be noticed.
    for (const Case c : {Case{1, 0, true, false}, Case{0, 1, false, true}, Case{7, 200, true, true},
                         Case{0, 0, false, false}}) {
        platform::HeadlessRasteriser glyphs;
        TDIBBox box;
        box.Glyphs = &glyphs;
        box.Create(800, 600);
        SetCompositorFont(box, Gothic);
        tagSYSTEMDATA data = NewSystemData();
        data.TextShadow = c.TextShadow;
        data.TwoColourText = c.TwoColourText;
        ApplyTextSwitches(box, data);
        // The cast makes a failure print a number; a std::uint8_t would be written out as a
        // character.
        EXPECT_EQ(box.Shadow, c.Shadow) << int(c.TextShadow);
        EXPECT_EQ(box.TwoColour, c.TwoColour) << int(c.TwoColourText);
        // The glyph probe succeeds here, so GlyphMode is on whatever the other two settings say.
        EXPECT_TRUE(box.GlyphMode);
    }
}

} // namespace
