/*
 * Pins down how a TDIBBox starts out, how it copies its back buffer to a window and how it keeps
 * its units and pictures. The core tests read the box's public tables and fields directly, mostly
 * before Create has made a back buffer. The presenting tests use a headless window that records
 * each copy and keeps its client pixels, so both the rectangle and the picture can be checked. The
 * list tests work with raw pointers to objects the box owns, which are no longer valid once the
 * box frees them.
 */
#include "graphics/DibBox.h"

#include "graphics/TextLayout.h"
#include "platform/Files.h"
#include "platform/HeadlessGlyphs.h"
#include "platform/MainWindow.h"
#include "tests/fixtures/BmpWriter.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/Units.h"
#include "tests/graphics/UnitCompare.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using fixtures::GetPixel;
using fixtures::Pixel;

TEST(DibBoxCore, BlendTableHoldsTheRoundedProducts) {
    // 128 * 255 + 127 is 32767, and dividing by 255 gives 128; 1 * 1 + 127 stays below 255 and
    // gives 0.
    TDIBBox box;
    EXPECT_EQ(box.BlendTable[128][255], 128);
    EXPECT_EQ(box.BlendTable[255][200], 200);
    EXPECT_EQ(box.BlendTable[1][1], 0);
    // Adding 127 before the division rounds to the nearest value. No product lies exactly halfway,
    // because 255 is odd.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) ASSERT_EQ(box.BlendTable[a][b], (a * b + 127) / 255) << a << " " << b;
    // Complementary opacities never sum past 255, so blends need no clamp.
    for (int a = 0; a < 256; ++a) EXPECT_EQ(box.BlendTable[a][255] + box.BlendTable[255 - a][255], 255);
}

// Index 64 holds the full 255, which fits the 65 levels (0 to 64) of GDI's 8-bit grey glyph
// bitmaps. A straight line would give level 1 a value of about 4; here it is 73.
TEST(DibBoxCore, GrayGammaRisesSteeplyThenFlattens) {
    TDIBBox box;
    const std::uint8_t start[] = {0, 73, 90, 102, 111, 119, 125};
    const std::uint8_t end[] = {250, 251, 253, 254, 255};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(box.GrayGamma[i], start[i]) << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(box.GrayGamma[60 + i], end[i]) << 60 + i;
}

TEST(DibBoxCore, ColoursAndTheirGdiValuesAgree) {
    TDIBBox box;
    // Colour 0 is (1, 1, 1), not black; colour 11 is (63, 63, 255).
    EXPECT_EQ(box.Colours()[0].Red, 1);
    EXPECT_EQ(box.Colours()[0].Blue, 1);
    EXPECT_EQ(box.ColourRefs()[0], 0x010101u);
    EXPECT_EQ(box.ColourRefs()[11], 0xFF3F3Fu);
    // GDI colour values keep red in the low byte and blue in the third, so 0xAFFFFF is red 255,
    // green 255, blue 175.
    EXPECT_EQ(box.ColourRefs()[13], 0xAFFFFFu);
    EXPECT_EQ(box.ColourRefs()[1], 0xFF0000u); // blue
    EXPECT_EQ(box.Colours()[1].Blue, 255);
    EXPECT_EQ(box.Colours()[1].Reserved, 0);

    // The save/load screen rewrites colour 10; a loaded game brings all 16.
    box.SetColour(10, PaletteEntry{0x30, 0x20, 0x10, 0});
    // The entry's fields run blue, green, red: 0x30 given first ends up in the blue byte.
    // SetColour must bring the GDI value up to date along with the entry.
    EXPECT_EQ(box.ColourRefs()[10], 0x302010u);
    std::array<PaletteEntry, 16> saved{};
    for (int i = 0; i < 16; ++i)
        saved[i] = PaletteEntry{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                                static_cast<std::uint8_t>(3 * i), 0};
    box.SetColours(saved);
    // Entry i has blue i, green 2i and red 3i, so a swapped channel shows for every index but 0.
    // Entry 15 becomes 0x0F1E2D.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(box.ColourRefs()[i], std::uint32_t(3 * i) | std::uint32_t(2 * i) << 8 | std::uint32_t(i) << 16);
    box.SetColour(16, PaletteEntry{1, 2, 3, 0}); // not a colour index: nothing
    box.SetColour(-1, PaletteEntry{1, 2, 3, 0});
    // Entry 15 still holds what SetColours gave it, so index 16 was neither clamped nor written to
    // the last colour.
    EXPECT_EQ(box.ColourRefs()[15], std::uint32_t(45) | std::uint32_t(30) << 8 | std::uint32_t(15) << 16);
}

TEST(DibBoxCore, StartsWithItsSwitchesAndDefaultLayout) {
    TDIBBox box;
    EXPECT_FALSE(box.GlyphMode);
    EXPECT_TRUE(box.Shadow);
    EXPECT_FALSE(box.TwoColour);
    EXPECT_FALSE(box.UseMMX());
    EXPECT_EQ(box.DrawColour, 15);
    // With -1 the current layout is the default one, which the box owns apart from the Layouts
    // list.
    EXPECT_EQ(box.CurrentLayoutIndex, -1);
    ASSERT_NE(box.DefaultLayout, nullptr);
    EXPECT_EQ(box.CurrentLayout, box.DefaultLayout.get());
    EXPECT_EQ(box.DefaultLayout->LayoutName, "Default");
    EXPECT_TRUE(box.Layouts.empty());
    EXPECT_EQ(box.Height, 0);
    EXPECT_EQ(box.BackBuffer, nullptr);
    EXPECT_EQ(box.Background, nullptr);
    EXPECT_EQ(box.FontCash, nullptr);
    EXPECT_EQ(box.ShapePen, nullptr);
    // 0x10000 is 1.0 in 16.16 fixed point, so the four fields make the identity matrix and glyphs
    // are not transformed.
    EXPECT_EQ(box.GlyphMatrix.eM11, 0x10000);
    EXPECT_EQ(box.GlyphMatrix.eM12, 0);
    EXPECT_EQ(box.GlyphMatrix.eM21, 0);
    EXPECT_EQ(box.GlyphMatrix.eM22, 0x10000);
    ASSERT_NE(box.GlyphBuffer, nullptr);
    EXPECT_EQ(box.GlyphBuffer[0], 0);
    // Reading this entry requires a buffer of at least 4096 elements; the two checks sample its
    // cleared state at both ends of that range.
    EXPECT_EQ(box.GlyphBuffer[4095], 0);
}

TEST(DibBoxCore, CreateMakesA24BitSectionWithItsOwnContext) {
    TDIBBox box;
    box.Create(800, 600);
    ASSERT_NE(box.BackBuffer, nullptr);
    EXPECT_EQ(box.Width, 800);
    EXPECT_EQ(box.Height, 600);
    EXPECT_EQ(box.BackBuffer->GetBitCount(), 24);
    // 800 pixels of 3 bytes make 2400, already a multiple of four, so the row has no padding.
    EXPECT_EQ(box.BackBuffer->Stride, 2400);
    EXPECT_TRUE(box.BackBuffer->UseDibSection);
    EXPECT_NE(box.BackBuffer->DC, nullptr);
    EXPECT_FALSE(box.BackBuffer->IsDirty());

    TDIBBox none;
    // A width of 0 makes Create do nothing at all: the valid height of 600 is not stored either.
    none.Create(0, 600);
    EXPECT_EQ(none.BackBuffer, nullptr);
    EXPECT_EQ(none.Height, 0);
}

TEST(DibBoxCore, UseMMXNeedsBothTheRequestAndTheProcessor) {
    TDIBBox box;
    // The detection is a replaceable function, so the result does not depend on the machine
    // running the test.
    box.DetectFeature = [] { return 0; };
    box.UseMMX(true);
    EXPECT_FALSE(box.UseMMX());
    // Bit 23 is the MMX flag in the processor's CPUID feature word. The earlier refusal must not
    // stick: a new request asks the detection again.
    box.DetectFeature = [] { return 0x00800000; };
    box.UseMMX(true);
    EXPECT_TRUE(box.UseMMX());
    box.UseMMX(false);
    EXPECT_FALSE(box.UseMMX());
}

// Only the MMX bit is kept, and once found it is what later answers without
// it give back.
TEST(DibBoxCore, DetectMMXKeepsTheBitOnceFound) {
    // The order of these calls matters. This one masks the full word down to the MMX bit and has
    // it remembered; the next passes a feature word of 0 and still gets the bit back.
    EXPECT_EQ(KeepMMXBits(1, 0xFFFFFFFFu), 0x00800000);
    EXPECT_EQ(KeepMMXBits(1, 0), 0x00800000);
    EXPECT_EQ(KeepMMXBits(0, 0x00800000u), 0x00800000);
    EXPECT_EQ(KeepMMXBits(5, 0x00800001u), 0x00800000);
    // The real processor may or may not have MMX, so only the other bits are checked, and they
    // must be 0.
    EXPECT_EQ(DetectMMX() & ~0x00800000, 0);
}

TEST(DibBoxCore, ProbeGlyphsAsksForTheIdeographicSpace) {
    // Declared before the box, which is given a plain pointer to it, so the rasteriser outlives
    // its user.
    platform::HeadlessRasteriser glyphs;
    TDIBBox box;
    box.Glyphs = &glyphs;
    box.GlyphMode = true;
    EXPECT_FALSE(box.ProbeGlyphs()); // no back buffer: nothing asked
    EXPECT_TRUE(glyphs.Calls().empty());
    // Failing for want of a back buffer leaves GlyphMode alone, unlike a failed glyph request,
    // which switches it off.
    EXPECT_TRUE(box.GlyphMode);

    box.Create(800, 600);
    box.Font->Name = "ＭＳ ゴシック";
    // A negative height is GDI's way of asking for a character height of 28 rather than a cell
    // height. The probe has to pass it on with its sign.
    box.Font->Height = -28;
    EXPECT_TRUE(box.ProbeGlyphs());
    ASSERT_EQ(glyphs.Calls().size(), 1u);
    const auto& call = glyphs.Calls()[0];
    // 0x8140 is the ideographic space in Shift-JIS.
    EXPECT_EQ(call.Code, 0x8140);
    EXPECT_EQ(call.Face, "ＭＳ ゴシック");
    EXPECT_EQ(call.Height, -28);
    EXPECT_EQ(call.Format, platform::GlyphFormat::Gray);
    EXPECT_FALSE(call.Filled); // only the size is asked for
    EXPECT_TRUE(box.GlyphMode);

    glyphs.SetFailing(0x8140);
    EXPECT_FALSE(box.ProbeGlyphs());
    // The probe itself clears the mode, so a caller that ignores the result still finds it off.
    EXPECT_FALSE(box.GlyphMode);

    // Without a glyph service no outline can be had.
    TDIBBox bare;
    bare.Create(8, 8);
    bare.GlyphMode = true;
    EXPECT_FALSE(bare.ProbeGlyphs());
    EXPECT_FALSE(bare.GlyphMode);
}

// --- Presenting ---

class PresentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Box.Create(800, 600);
        // The back buffer gets a pattern that depends on x and y, so a copy taken from the wrong
        // place shows up in the window.
        fixtures::FillUnit(*Box.BackBuffer, [](int x, int y) { return fixtures::PatternPixel(x, y); });
        Box.BackBuffer->ResetDirty();
        ASSERT_TRUE(Window.Open("test", 800, 600));
    }

    // The window shows the back buffer inside r and stays black elsewhere.
    void ExpectShown(const platform::HeadlessMainWindow::Drawn& r) {
        // Counts the wrong pixels and reports once, since 480,000 separate checks could flood the
        // output. The black expected outside r holds only if nothing was presented earlier to the
        // same open window.
        int wrong = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const std::uint8_t* p = Window.ClientPixel(x, y);
                const bool inside = x >= r.X && x < r.X + r.Width && y >= r.Y && y < r.Y + r.Height;
                const Pixel want = inside ? GetPixel(*Box.BackBuffer, x, y) : Pixel{};
                if (p[0] != want.B || p[1] != want.G || p[2] != want.R) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }

    TDIBBox Box;
    platform::HeadlessMainWindow Window;
};

// The copy keeps the rectangle's width but starts on the screen, so a
// rectangle reaching past the left edge copies more than it marked; the
// window cuts whatever lies outside its client area.
TEST_F(PresentTest, PresentDirtyCopiesFromTheCornerMovedOntoTheScreen) {
    // Both edges are inclusive, so 10 to 12 is 3 wide. From 790 to 900 would be 111 wide, of which
    // 800 - 790 = 10 are left. The last case is 4294967295 wide, more than a 32-bit int can hold,
    // so the width cannot be worked out in int.
    struct Case {
        TRect Dirty; // inclusive
        bool Copies;
        platform::HeadlessMainWindow::Drawn Copied;
    } cases[] = {
        {{10, 20, 12, 22}, true, {10, 20, 3, 3}},
        {{0, 0, 799, 599}, true, {0, 0, 800, 600}},
        {{-5, 0, 10, 0}, true, {0, 0, 16, 1}},       // 16 wide from the left edge
        {{790, 590, 900, 700}, true, {790, 590, 10, 10}}, // cut at the right and bottom
        {{-100, -100, 2000, 2000}, true, {0, 0, 800, 600}},
        {{900, 10, 1000, 20}, false, {}},           // wholly off the screen
        {{10, 30, 20, 25}, false, {}},              // no rows
        {{-2147483647, 0, 2147483647, 0}, true, {0, 0, 800, 1}}, // no overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Dirty.Left << "," << c.Dirty.Top << "," << c.Dirty.Right << ","
                                        << c.Dirty.Bottom);
        ASSERT_TRUE(Window.Open("test", 800, 600)); // black again, nothing recorded
        Window.Presents.clear();
        // Clears what the previous case left, so the rectangle added next is not merged with an
        // older one.
        Box.BackBuffer->ResetDirty();
        Box.BackBuffer->AddDirtyRect(c.Dirty);
        Box.PresentDirty(Window);
        if (c.Copies) {
            ASSERT_EQ(Window.Presents.size(), 1u);
            EXPECT_EQ(Window.Presents[0], c.Copied);
            ExpectShown(c.Copied);
        } else {
            EXPECT_TRUE(Window.Presents.empty());
        }
        EXPECT_FALSE(Box.BackBuffer->IsDirty());
        // A left edge of 2000 is the reset state. It is expected even where nothing was copied, so
        // a rectangle wholly off the screen is dropped rather than kept for the next call.
        EXPECT_EQ(Box.BackBuffer->DirtyLeft, 2000);
    }
}

TEST_F(PresentTest, NothingDirtyPresentsNothingAndKeepsTheRectangle) {
    // Right is one less than left, so the rectangle has no columns although it has rows.
    // PresentDirty must return before its reset, which would have put the left edge at 2000.
    Box.BackBuffer->DirtyLeft = 10;
    Box.BackBuffer->DirtyTop = 20;
    Box.BackBuffer->DirtyRight = 9;
    Box.BackBuffer->DirtyBottom = 30;
    Box.PresentDirty(Window);
    EXPECT_TRUE(Window.Presents.empty());
    EXPECT_EQ(Box.BackBuffer->DirtyLeft, 10);
    EXPECT_EQ(Box.BackBuffer->DirtyBottom, 30);
}

TEST_F(PresentTest, PresentCopiesTheWholeUnitAndLeavesTheDirtyRectangle) {
    // Two pixels from 5 on end at 6, as the right edge is inclusive. Present leaves the rectangle
    // standing, so a later PresentDirty would still copy it.
    Box.BackBuffer->AddDirty(5, 5, 2, 2);
    Box.Present(Window);
    ASSERT_EQ(Window.Presents.size(), 1u);
    EXPECT_EQ(Window.Presents[0], (platform::HeadlessMainWindow::Drawn{0, 0, 800, 600}));
    ExpectShown({0, 0, 800, 600});
    EXPECT_EQ(Box.BackBuffer->DirtyLeft, 5);
    EXPECT_EQ(Box.BackBuffer->DirtyRight, 6);

    // Another unit with a context of its own is presented the same way; one
    // in plain memory has no context to copy from.
    Window.Presents.clear();
    TDIBUnit* section = Box.NewDibUnit(800, 600, "Store");
    Box.Present(Window, section);
    EXPECT_EQ(Window.Presents.size(), 1u);
    Window.Presents.clear();
    Box.Present(Window, Box.NewUnit(800, 600, "Plain"));
    EXPECT_TRUE(Window.Presents.empty());

    // A box on which Create was never called has no back buffer, and both calls must accept that.
    TDIBBox empty;
    empty.Present(Window);
    empty.PresentDirty(Window);
    EXPECT_TRUE(Window.Presents.empty());
}

// --- Unit and picture lists ---

TEST(DibBoxUnits, NewUnitsAreNamedAndKept) {
    TDIBBox box;
    TDIBUnit* plain = box.NewUnit(4, 3, "Work");
    TDIBUnit* section = box.NewDibUnit(4, 3, "Bg");
    ASSERT_EQ(box.Units.size(), 2u);
    EXPECT_EQ(plain->Name, "Work");
    EXPECT_EQ(plain->GetBitCount(), 24);
    EXPECT_EQ(plain->DC, nullptr);
    EXPECT_EQ(section->Name, "Bg");
    EXPECT_NE(section->DC, nullptr);

    // Lives on the stack and is not in the list. FreeUnit has to search for the pointer before it
    // frees anything.
    TDIBUnit stranger;
    box.FreeUnit(&stranger); // never added: nothing changes
    box.FreeUnit(nullptr);
    EXPECT_EQ(box.Units.size(), 2u);
    // From here on plain points to a freed unit, and only section may still be used.
    box.FreeUnit(plain);
    ASSERT_EQ(box.Units.size(), 1u);
    EXPECT_EQ(box.Units[0].get(), section);
}

TEST(DibBoxUnits, CopyUnitCopiesEqualUnitsOnly) {
    TDIBBox box;
    box.Create(4, 3);
    fixtures::FillUnit(*box.BackBuffer, [](int x, int y) { return fixtures::PatternPixel(x, y); });
    TDIBUnit* same = box.NewUnit(4, 3, "Same");
    TDIBUnit* other = box.NewUnit(5, 3, "Other");
    box.CopyUnit(same, nullptr); // none: the back buffer
    EXPECT_TRUE(testsupport::SamePixels(*same, *box.BackBuffer));
    box.CopyUnit(other, nullptr);
    // The widths 5 and 4 differ, so nothing is copied, not even the part that would fit, and the
    // new unit stays black.
    EXPECT_EQ(GetPixel(*other, 0, 0), Pixel{});
    EXPECT_FALSE(box.BackBuffer->IsDirty());
}

class PictureListTest : public ::testing::Test {
protected:
    std::string WritePicture(const std::string& name, std::uint8_t blue) {
        // All 12 bytes get the value, so green and red equal blue. The 5 and 7 passed below are
        // the position stored in the file.
        std::vector<std::uint8_t> pixels(2 * 2 * 3, blue);
        Dir.Write(name, fixtures::BmpFile(2, 2, 24, pixels, 5, 7));
        return Dir / name;
    }

    fixtures::TempDir Dir;
    TDIBBox Box;
};

TEST_F(PictureListTest, PicturesAreNamedInCapitalsAndFoundWhateverTheCase) {
    const int handles = platform::OpenFileHandleCount();
    TDIBUnit* frame = Box.LoadPictureFile(WritePicture("frame.bmp", 9));
    ASSERT_NE(frame, nullptr);
    // Only the file name is kept, without the directory it was loaded from.
    EXPECT_EQ(frame->Name, "FRAME.BMP");
    EXPECT_EQ(frame->Width, 2);
    EXPECT_EQ(frame->X, 0); // the file's position is not kept
    EXPECT_EQ(frame->Y, 0);
    EXPECT_EQ(GetPixel(*frame, 1, 1).B, 9);
    EXPECT_EQ(platform::OpenFileHandleCount(), handles);

    // The second byte of a double-byte character is not a letter: ツ is 83 63.
    TDIBUnit* kana = Box.LoadPicture(platform::FileOpenRead(WritePicture("k.bmp", 3)), "ツ.bmp");
    // The trail byte 0x63 is also the ASCII code of c. Folding byte by byte would make it 0x43 and
    // turn the name into イ, a different character. The check relies on the string literals being
    // compiled as Shift-JIS.
    EXPECT_EQ(kana->Name, "\x83\x63.BMP");
    // LoadPicture was handed an open handle and has closed it, unlike LoadUnit, which leaves that
    // to its caller.
    EXPECT_EQ(platform::OpenFileHandleCount(), handles);

    EXPECT_EQ(Box.FindPicture("Frame.Bmp"), frame);
    EXPECT_EQ(Box.FindPicture("FRAME.BMP"), frame);
    EXPECT_EQ(Box.FindPicture("ツ.BMP"), kana);
    EXPECT_EQ(Box.FindPicture("frame"), nullptr);
    EXPECT_EQ(Box.FindPicture("\x83\x43.bmp"), nullptr); // イ: the trail byte is not folded

    EXPECT_EQ(Box.LoadPictureFile(Dir / "missing.bmp"), nullptr);
    // The missing file added no entry: only frame and kana are listed.
    EXPECT_EQ(Box.Pictures.size(), 2u);
    // Frees the listed pictures, so frame and kana must not be used after this.
    Box.ClearPictures();
    EXPECT_TRUE(Box.Pictures.empty());
    EXPECT_EQ(Box.FindPicture("frame.bmp"), nullptr);
}

TEST_F(PictureListTest, LoadUnitKeepsTheHandleOpenAndAddsEvenWhatIsNoPicture) {
    Dir.Write("junk.bin", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const platform::FileHandle h = platform::FileOpenRead(Dir / "junk.bin");
    TDIBUnit* unit = Box.LoadUnit(h, "Junk");
    ASSERT_EQ(Box.Units.size(), 1u);
    EXPECT_EQ(unit->Name, "Junk");
    // Data that is no picture still gives a listed unit rather than null, so callers have to look
    // at its size to tell whether anything was loaded.
    EXPECT_EQ(unit->Width, 0);
    // FileTell gives a position of 0 or more only while the handle is valid, so the test can and
    // must close it itself.
    EXPECT_GE(platform::FileTell(h), 0); // still open
    platform::FileClose(h);
}

} // namespace
