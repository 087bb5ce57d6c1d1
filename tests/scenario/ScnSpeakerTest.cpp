/*
 * Plays short scripts whose speaker records put a name plate and a face on the message page, then
 * checks the player's fields and the pixels of the back buffer. The picture tests build the
 * expected image on a copy of Bg with the box's own drawing calls, in the order frame, text,
 * plate, face, and compare it as a whole. Without a "NAMES" set the plate is text in brackets;
 * with one loaded it is the picture stored under the name. NamesSetTest loads that set after Play
 * but before the first frame, so it is there when the speaker record runs.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Mbf.h"
#include "platform/Files.h"
#include "scenario/ScnRecord.h"
#include "tests/fixtures/BmpWriter.h"
#include "tests/fixtures/MbfWriter.h"
#include "tests/scenario/ReadingFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::Reading;
using testsupport::SamePixels;

// An 8 x 8 face at (120, 40) whose edge pixels are half transparent: drawn
// twice over itself it would come out darker.
std::vector<std::uint8_t> Face() {
    // Colour rises with x and y (at most 20 * 7 = 140 and 30 * 7 = 210, so a byte holds it), which
    // makes a shifted face differ from a well placed one.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool edge = x == 0 || y == 0 || x == 7 || y == 7;
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(20 * x), 200, static_cast<std::uint8_t>(30 * y),
                                         static_cast<std::uint8_t>(edge ? 128 : 255)});
        }
    return fixtures::BmpFile(8, 8, 32, pixels, 120, 40);
}

TEST(ScnSpeakerTest, PlateAndFaceLookTheSameAfterManyStepsAsAfterOne) {
    Reading r(false);
    r.Data.Add("FACE", "mina.bmp", Face());
    r.D.Player->SetMessageSpeed(2);
    // At speed 2 the three characters need several frames, so the page is drawn over step by step
    // before the countdown record holds the player still for the comparison.
    r.Play(u8"msg 1\nspeaker ミナ mina\ntext \"あいう\"\ncountdown 99\n");
    r.D.Frames(20);
    ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModeCountdown);
    ASSERT_NE(r.Event->FaceUnit, nullptr);
    EXPECT_EQ(FieldText(r.D.Player->CurrentWindow->FaceName), "mina");

    auto expected = Reading::Copy(*r.D.Player->Bg);
    r.D.Box.DrawAlphaOver(expected.get(), r.D.Player->Bg, r.Frame.get(), 16, 70);
    r.DrawLine(*expected, r.Event, 0, "あいう");
    r.DrawLine(*expected, r.Plate, 0, "【ミナ】", 6);
    // The face is blended exactly once here. Had the typing steps drawn it again without clearing
    // it first, its half transparent edge would fail the comparison.
    r.D.Box.Draw(expected.get(), r.Event->FaceUnit, 120, 40);
    EXPECT_TRUE(SamePixels(r.Back(), *expected));
    EXPECT_TRUE(r.WindowShowsBackBuffer());
}

// A speaker record without a name clears the stored names as well as the picture, so a later
// redraw has no old speaker to bring back.
TEST(ScnSpeakerTest, AnEmptyNameTakesTheFaceAwayAtOnce) {
    Reading r(false);
    r.Data.Add("FACE", "mina.bmp", Face());
    r.Play(u8"msg 1\nspeaker ミナ mina\ntext \"あ\"\nspeaker\ncountdown 99\n");
    r.D.Frames(3);
    EXPECT_EQ(r.Event->FaceUnit, nullptr);
    EXPECT_TRUE(r.Event->SpeakerName.empty());
    EXPECT_EQ(r.D.Player->CurrentWindow->NamePlate[0], 0);
    EXPECT_EQ(r.D.Player->CurrentWindow->FaceName[0], 0);
    EXPECT_TRUE(r.D.Player->Speaker.empty());
    // The 8 x 8 area the face covered must hold the background again, pixel for pixel.
    for (int y = 40; y < 48; ++y)
        for (int x = 120; x < 128; ++x)
            EXPECT_EQ(fixtures::GetPixel(r.Back(), x, y), fixtures::GetPixel(*r.D.Player->Bg, x, y)) << x << "," << y;
}

TEST(ScnSpeakerTest, AMissingFaceIsReportedAndLeavesNoFace) {
    Reading r(false);
    // No "FACE" entry is added, so the lookup fails. The report names the file with its .bmp
    // ending, and the script still goes on to its countdown.
    r.Play(u8"msg 1\nspeaker ミナ nobody\ntext \"あ\"\ncountdown 99\n");
    r.D.Frames(3);
    EXPECT_EQ(r.Event->FaceUnit, nullptr);
    ASSERT_FALSE(r.D.Messages.Boxes.empty());
    EXPECT_NE(r.D.Messages.Boxes.back().Text.find("nobody.bmp"), std::string::npos);
    EXPECT_EQ(r.D.Player->Mode, TScnPlay::ModeCountdown);
}

// The empty record comes once before a page is open and once inside it, in the default window and
// in the other one. Register 1 is set by the last record, so 1 means that the script got past
// both.
TEST(ScnSpeakerTest, AnEmptyNameRecordAloneDrawsNothing) {
    for (const char8_t* window : {u8"", u8"window 全画面\n"}) {
        Reading r(false);
        r.Play(std::u8string(window) + u8"speaker\nmsg 1\nspeaker\ntext \"あ\"\nreg 1 = 1\n");
        r.D.Frames(3);
        EXPECT_EQ(r.D.Player->Registers[1], 1);
    }
}

class NamesSetTest : public ::testing::Test {
protected:
    // "NAMES": picture 0 (the plate's mask, 30 x 8 at (20, 58)), the empty
    // plate "クリア" and the plate of ミナ, both the mask's size and place.
    TMBF* LoadNames(bool withPictures) {
        fixtures::MbfWriter set;
        if (withPictures) {
            set.Add("mask", fixtures::MakeBmp(30, 8, 32, 1, 20, 58));
            set.Add("クリア", fixtures::MakeBmp(30, 8, 32, 2, 20, 58));
            set.Add("ミナ", fixtures::MakeBmp(30, 8, 32, 3, 20, 58));
        }
        // The file goes into the driver's own directory and is loaded under the name "NAMES". The
        // returned set lets a test look up its units and free it.
        const std::string path = r.D.Dir / "NAMES.mbf";
        EXPECT_TRUE(set.WriteTo(path));
        return r.D.Box.LoadMBF(path, platform::FileOpenRead(path), "NAMES");
    }
    Reading r{false};
};

TEST_F(NamesSetTest, ThePlateIsThePictureOfTheName) {
    r.Play(u8"msg 1\nspeaker ミナ\ntext \"あ\"\ncountdown 99\n");
    TMBF* names = LoadNames(true);
    r.D.Frames(3);
    // With a set loaded the plate field holds the bare name, which is also the key of the picture,
    // and not the bracketed text.
    EXPECT_EQ(FieldText(r.D.Player->CurrentWindow->NamePlate), "ミナ");
    auto expected = Reading::Copy(*r.D.Player->Bg);
    r.D.Box.DrawAlphaOver(expected.get(), r.D.Player->Bg, r.Frame.get(), 16, 70);
    r.DrawLine(*expected, r.Event, 0, "あ");
    // The page opened on an empty plate, then each step cleared it through
    // picture 0 and drew the name.
    r.D.Box.DrawAlphaOver(expected.get(), r.D.Player->Bg, names->FindUnit("クリア"), 20, 58);
    r.D.Box.RestoreMasked(expected.get(), r.D.Player->Bg, names->FindUnit("mask"), 20, 58);
    r.D.Box.Draw(expected.get(), names->FindUnit("ミナ"), 20, 58);
    EXPECT_TRUE(SamePixels(r.Back(), *expected));

    // Freeing the set leaves nothing to draw from, and nothing dangling.
    r.D.Box.FreeMBF(names);
    // Going back to typing mode makes one more frame run with the set gone.
    r.D.Player->MessageColour = 15;
    r.D.Player->Mode = TScnPlay::ModeTyping;
    r.D.Frame();
}

// A loaded set replaces the text plate even when it has no picture for the name: the expected
// image has the frame and the line, but no bracketed name.
TEST_F(NamesSetTest, AnEmptySetDrawsNoPlate) {
    r.Play(u8"msg 1\nspeaker ミナ\ntext \"あ\"\ncountdown 99\n");
    LoadNames(false);
    r.D.Frames(3);
    auto expected = Reading::Copy(*r.D.Player->Bg);
    r.D.Box.DrawAlphaOver(expected.get(), r.D.Player->Bg, r.Frame.get(), 16, 70);
    r.DrawLine(*expected, r.Event, 0, "あ");
    EXPECT_TRUE(SamePixels(r.Back(), *expected));
}

TEST(ScnSpeakerTest, RestoringAPlateOpensThePageAndDrawsTheName) {
    Reading r(false);
    r.Play(u8"msg 1\ncountdown 99\n");
    r.D.Frames(2);
    // The string is taken as it stands, brackets included, and no text record has run before it,
    // so the call itself must draw the frame and the plate.
    r.D.Player->RestoreNamePlate("【ミナ】");
    EXPECT_EQ(r.D.Player->WindowShown, 1);
    EXPECT_EQ(r.D.Player->Speaker, "【ミナ】");
    auto expected = Reading::Copy(*r.D.Player->Bg);
    r.D.Box.DrawAlphaOver(expected.get(), r.D.Player->Bg, r.Frame.get(), 16, 70);
    r.DrawLine(*expected, r.Plate, 0, "【ミナ】");
    EXPECT_TRUE(SamePixels(r.Back(), *expected));
}

} // namespace
