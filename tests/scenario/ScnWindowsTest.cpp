/*
 * Plays short scripts and compares the back buffer with a picture the test composes itself from
 * Bg, the frame and drawn lines of text. Framed and frameless pages, hiding, closing and redrawing
 * are covered, along with pages that outgrow a record's storage. The player types a page step by
 * step but redraws it from the records stored in CurrentWindow, so several tests check the stored
 * count as well as the pixels. Where later steps depend on a wait, the mode is asserted first.
 */
#include "scenario/ScnPlay.h"
#include "scenario/ScnRecord.h"

#include "tests/scenario/ReadingFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

using testsupport::Reading;
using testsupport::SamePixels;

// The frame composited over "Bg", as a framed window shows it.
std::unique_ptr<TDIBUnit> FramedScreen(Reading& r) {
    // Drawing goes into a copy, so the player's own Bg stays as it was for the comparison.
    auto expected = Reading::Copy(*r.D.Player->Bg);
    r.D.Box.DrawAlphaOver(expected.get(), r.D.Player->Bg, r.Frame.get(), 16, 70);
    return expected;
}

TEST(ScnWindowsTest, AFramedPageWithItsNamePlate) {
    Reading r(false);
    r.Play(u8"msg 1\nspeaker ミナ\ntext \"あいA\"\ntext \"う\"\npageend\n");
    r.D.Frames(3);
    ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModePageWait);
    auto expected = FramedScreen(r);
    r.DrawLine(*expected, r.Event, 0, "あいA");
    r.DrawLine(*expected, r.Event, 1, "う");
    r.DrawLine(*expected, r.Plate, 0, "【ミナ】", 6);
    EXPECT_TRUE(SamePixels(r.Back(), *expected));
    EXPECT_TRUE(r.WindowShowsBackBuffer());
    // The two texts are stored, while the name goes into NamePlate. On the frameless page of the
    // next test the name takes up a stored record of its own.
    EXPECT_EQ(r.D.Player->CurrentWindow->StoredCount, 2);
    EXPECT_EQ(FieldText(r.D.Player->CurrentWindow->NamePlate), "【ミナ】");
}

TEST(ScnWindowsTest, AFramelessPageGrowsRecordByRecordWithItsNameLine) {
    Reading r(false);
    r.Play(u8"window 全画面\nmsg 1\nspeaker ミナ\ntext \"あい\"\nmsg 2\ntext \"う/p\"\n");
    r.D.Frames(3);
    ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModePageWait);
    auto expected = Reading::Copy(*r.D.Player->Bg);
    r.D.Box.DrawHalf(expected.get(), r.D.Player->Bg, 0, 0);
    r.DrawLine(*expected, r.Full, 0, "【ミナ】", 9);
    r.DrawLine(*expected, r.Full, 1, "あい");
    r.DrawLine(*expected, r.Full, 2, "う");
    EXPECT_TRUE(SamePixels(r.Back(), *expected));
    EXPECT_TRUE(r.WindowShowsBackBuffer());
    // The name record and both texts are the page a redraw repeats.
    EXPECT_EQ(r.D.Player->CurrentWindow->StoredCount, 3);

    // The redraw starts over from the stored records and has to reproduce what typing built up
    // record by record.
    r.D.Player->RedrawWindows();
    EXPECT_TRUE(SamePixels(r.Back(), *expected));
}

TEST(ScnWindowsTest, TwoRightClicksLeaveTheScreenAsItWas) {
    Reading r;
    r.Play(u8"msg 1\ntext \"あい\"\npageend\n");
    r.D.Frames(2);
    ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModePageWait);
    const auto before = Reading::Copy(r.Back());
    // Empties the log, so that the list at the end holds the two clicks' entries and nothing from
    // opening the page.
    r.D.Take();
    r.D.Click(1);
    r.D.Frame();
    EXPECT_EQ(r.D.Player->Hidden, 1);
    EXPECT_TRUE(SamePixels(r.Back(), *r.D.Player->Bg));
    EXPECT_TRUE(r.WindowShowsBackBuffer());
    r.D.Click(1);
    r.D.Frame();
    EXPECT_EQ(r.D.Player->Hidden, 0);
    EXPECT_TRUE(SamePixels(r.Back(), *before));
    EXPECT_TRUE(r.WindowShowsBackBuffer());
    EXPECT_EQ(r.D.Take(), (std::vector<std::string>{"toggled 0", "shown 0", "toggled 1", "shown 1"}));
}

TEST(ScnWindowsTest, ARightClickWithNoWindowUpDoesNothing) {
    Reading r;
    r.Play(u8"countdown 5\n");
    r.D.Frames(2);
    r.D.Click(1);
    r.D.Frame();
    EXPECT_EQ(r.D.Player->Hidden, 0);
}

// Closing has to undo three things together: the record count, the layout's active mark, and
// CurrentWindow, which would otherwise still point at the dropped record.
TEST(ScnWindowsTest, ClosingAWindowRestoresItsFrameAreaAndDropsItsRecord) {
    Reading r(false);
    r.Play(u8"window \"\"\nmsg 1\ntext \"あ\"\nclosewindow イベント\ncountdown 9\n");
    r.D.Frames(2);
    EXPECT_EQ(r.D.Player->State.WindowCount, 0);
    EXPECT_EQ(r.D.Player->CurrentWindow, nullptr);
    EXPECT_EQ(r.Event->WindowActive, 0);
    // Wherever the frame covered anything, "Bg" is back; its transparent
    // left column kept what was there.
    EXPECT_TRUE(SamePixels(r.Back(), *r.D.Player->Bg));
}

TEST(ScnWindowsTest, TextWithoutAWindowRecordIsTypedNowhereAndThePlayGoesOn) {
    Reading r(false);
    // With a window up, /c would leave the player in a line wait. No click is sent here, so
    // register 1 being set shows that the wait is skipped along with the text.
    r.Play(u8"closewindow イベント\ntext \"あ/c\"\nreg 1 = 1\n");
    r.D.Frames(2);
    EXPECT_EQ(r.D.Player->Registers[1], 1);
}

TEST(ScnWindowsTest, APageOverTheStoredAreaIsTypedWholeAndStoredAsFarAsItFits) {
    Reading r(false);
    std::u8string script = u8"msg 1\n";
    for (int i = 0; i < 12; ++i) script += u8"[size 200] text \"あ\"\n";
    script += u8"reg 1 = 1\n";
    r.Play(script);
    r.D.Frames(30);
    // The register record follows the twelve texts, so its value shows that a refused append did
    // not stop the script.
    EXPECT_EQ(r.D.Player->Registers[1], 1);
    const tagWINDOWREC& w = *r.D.Player->CurrentWindow;
    // Twelve records would need 2,400 bytes. Ten take 2,000, and an eleventh would end at 2,200.
    EXPECT_EQ(w.StoredCount, 10);  // 10 x 200 bytes fit in 2,051
    EXPECT_EQ(w.AppendPosition, offsetof(tagWINDOWREC, Stored) + 2000);
}

// During a line wait the redraw depends on what comes next in the script. If the next text goes to
// the same window, its old text is left out; if the script moves to 全画面 first, the old window
// keeps あい.
TEST(ScnWindowsTest, ARedrawLeavesEmptyTheWindowTheNextTextGoesTo) {
    struct Case {
        const char8_t* Next;
        bool TextDrawn;
    } cases[] = {{u8"text \"う\"", false}, {u8"window 全画面\ntext \"う\"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TextDrawn);
        Reading r(false);
        r.Play(std::u8string(u8"msg 1\ntext \"あい/c\"\n") + c.Next + u8"\n");
        r.D.Frames(2);
        ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModeLineWait);
        r.D.Player->RedrawWindows();
        auto expected = FramedScreen(r);
        if (c.TextDrawn) r.DrawLine(*expected, r.Event, 0, "あい");
        EXPECT_TRUE(SamePixels(r.Back(), *expected));
        EXPECT_EQ(r.D.Player->Mode, TScnPlay::ModeLineWait);
        // The frame is drawn in both cases, even when the text inside it is left out.
        EXPECT_EQ(r.D.Player->FrameOnScreen, 1);
    }
}

TEST(ScnWindowsTest, AFramelessRedrawWhileTypingLeavesTheTypewriterItsText) {
    Reading r(false);
    r.D.Player->SetMessageSpeed(3);
    // Longer than a short string keeps in itself: a text left behind would
    // be read from freed memory.
    r.Play(u8"window 全画面\nmsg 1\nspeaker ミナ\ntext \"あいうあいうあいう\"\nreg 1 = 1\n");
    r.D.Frames(5);
    ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModeTyping);
    r.D.Player->RedrawWindows();
    // The register record comes after the text, so it can be reached only if the typewriter
    // carries on to the end after the redraw.
    r.D.Frames(60);
    EXPECT_EQ(r.D.Player->Registers[1], 1);
}

TEST(ScnWindowsTest, HidingTheWindowsReportsTheHiddenWindow) {
    Reading r(false);
    r.Play(u8"msg 1\ntext \"あ\"\nhidewindows\ncountdown 9\n");
    r.D.Take();
    r.D.Frames(2);
    const auto log = r.D.Take();
    // The log also holds entries from opening the page, so just the last one is compared.
    EXPECT_EQ(log.back(), "shown 0");
    EXPECT_EQ(r.D.Player->WindowShown, 0);
    // The lowest bit of Flags belongs to the shown state, and hiding has to clear it together with
    // WindowShown.
    EXPECT_EQ(r.D.Player->State.Windows[0].Flags & 1, 0);
    EXPECT_TRUE(SamePixels(r.Back(), *r.D.Player->Bg));
    EXPECT_TRUE(r.WindowShowsBackBuffer());
}

} // namespace
