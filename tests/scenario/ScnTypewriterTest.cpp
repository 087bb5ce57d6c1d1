/*
 * Checks how message text is typed, waited for, linked and redrawn. A script is played through
 * Reading, frames and clicks drive the player from ModeTyping into the line, page or corner wait
 * and on to the next record, and a register or countdown after the text shows how far it got. The
 * same text is scanned again by RedrawWindows, so several tests compare typing with redrawing or
 * run both on damaged text.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Soanm.h"
#include "scenario/ScnButton.h"
#include "tests/scenario/ReadingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using testsupport::Reading;
using testsupport::SamePixels;
using Lines = std::vector<std::string>;

int Waits(const Lines& log) { return static_cast<int>(std::count(log.begin(), log.end(), "wait")); }

TEST(ScnTypewriterTest, TheMessageSpeedSetsTheFramesCharactersAppearOn) {
    struct Case {
        int Speed;
        // A full-width character counts as 2. Speed 2 therefore shows one on every third frame, -1
        // shows one on each frame, and 0 shows all three at once.
        std::vector<int> Positions;  // the character position after each frame that follows the text record
    } cases[] = {
        {2, {0, 0, 2, 2, 2, 4, 4, 4, 6}},
        {-1, {2, 4, 6, 6}},
        {0, {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Speed);
        Reading r(false);
        r.D.Player->SetMessageSpeed(c.Speed);
        r.Play(u8"msg 1\ntext \"あいう\"\ncountdown 99\n");
        // This frame runs the records up to the text and enters typing mode; no character is
        // counted for it.
        r.D.Frame();
        ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModeTyping);
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.Positions.size(); ++i) {
            r.D.Frame();
            seen.push_back(r.Event->LineChars);
        }
        EXPECT_EQ(seen, c.Positions);
        // At speed 0 the interpreter went on in the same frame.
        if (c.Speed == 0) {
            EXPECT_EQ(r.D.Player->Mode, TScnPlay::ModeCountdown);
        }
    }
}

TEST(ScnTypewriterTest, AClickCompletesTheLineAndASecondEndsItsWait) {
    Reading r(false);
    r.D.Player->SetMessageSpeed(3);
    r.Play(u8"msg 1\ntext \"あいう/c\"\nreg 1 = 1\ncountdown 99\n");
    // One frame for the record and four for the first character, which at speed 3 appears on every
    // fourth frame.
    r.D.Frames(5);
    ASSERT_EQ(r.Event->LineChars, 2);
    r.D.Click();
    r.D.Frame();
    // Three characters make 6 and the code /c adds 2, so the position stands behind the code and
    // not just behind the last letter.
    EXPECT_EQ(r.Event->LineChars, 8);
    EXPECT_EQ(r.D.Player->Mode, TScnPlay::ModeLineWait);
    EXPECT_EQ(r.D.Player->Registers[1], 0);
    r.D.Click();
    r.D.Frame();
    EXPECT_EQ(r.D.Player->Registers[1], 1);
    // The click hurried this one line; the delay between characters is back at the set speed.
    EXPECT_EQ(r.D.Player->TypingDelay, 3);
}

TEST(ScnTypewriterTest, SkippingRunsOverLineAndPageCodesAndPageCodesStartANewPage) {
    Reading r(false);
    r.Play(u8"msg 1\ntext \"あ/c\"\ntext \"い/p\"\ntext \"う\"\nreg 1 = 1\ncountdown 99\n");
    r.D.Player->Skip = 1;
    // Empties the log, so that the count below covers just the skipped frames.
    r.D.Take();
    r.D.Frames(6);
    EXPECT_EQ(r.D.Player->Registers[1], 1);
    EXPECT_EQ(Waits(r.D.Take()), 0);
    // "う" opened a page of its own.
    EXPECT_EQ(r.D.Player->CurrentWindow->StoredCount, 1);
}

// The code /n marks the window to go on, and the first page end uses that mark up. The second page
// end finds it cleared and waits for the reader.
TEST(ScnTypewriterTest, TheContinueCodeLetsOnlyTheNextPageEndGoOn) {
    Reading r(false);
    r.Play(u8"msg 1\ntext \"あ/n\"\npageend\nmsg 2\ntext \"い\"\npageend\nreg 1 = 1\n");
    r.D.Frames(6);
    EXPECT_EQ(r.D.Player->Mode, TScnPlay::ModePageWait);
    EXPECT_EQ(r.D.Player->Registers[1], 0);
    EXPECT_EQ(r.D.Player->CurrentWindow->Continue, 0);
}

// Frames from the first frame of the wait to the frame in which it ended.
int AutoWaitLength(bool cursor, const char8_t* end, int voiceFrames, int autoWait = 0) {
    Reading r(cursor);
    r.D.Player->SetAutoWait(autoWait);
    r.Play(std::u8string(u8"msg 1\ntext \"あ") + end + u8"\nreg 1 = 1\ncountdown 99\n");
    r.D.Player->SetAutoMode(true);
    int start = -1;
    for (int frame = 0; frame < 200; ++frame) {
        // The voice is stopped before the frame runs, so a wait held by nothing else ends in that
        // very frame and a voice of 20 frames gives 20. With voiceFrames 0 this is not reached,
        // because the difference is at least 1 here.
        if (start >= 0 && frame - start == voiceFrames) r.D.Sound.VL_StopVoice();
        r.D.Frame();
        const std::int32_t mode = r.D.Player->Mode;
        const bool waiting = mode == TScnPlay::ModeLineWait || mode == TScnPlay::ModePageWait;
        if (start < 0 && waiting) {
            start = frame;
            if (voiceFrames > 0) r.D.PlayVoice();
        }
        else if (start >= 0 && !waiting) return frame - start;
    }
    return -1;
}

TEST(ScnTypewriterTest, AutoModeWaitsTheSameWithOrWithoutTheIcons) {
    struct Case {
        bool Cursor;
        const char8_t* End;
        int VoiceFrames;
        int AutoWait;
        int Frames;
    } cases[] = {
        {true, u8"/c\"", 0, 0, 8},
        {false, u8"/c\"", 0, 0, 8},
        // The voice holds the wait; its countdown has run down meanwhile.
        {true, u8"/c\"", 20, 0, 20},
        {false, u8"/c\"", 20, 0, 20},
        {true, u8"\"\npageend", 0, 30, 30},
        {false, u8"\"\npageend", 0, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cursor " << c.Cursor << " voice " << c.VoiceFrames << " wait "
                                        << c.AutoWait);
        EXPECT_EQ(AutoWaitLength(c.Cursor, c.End, c.VoiceFrames, c.AutoWait), c.Frames);
    }
}

TEST(ScnTypewriterTest, ALinkWordKeepsItsRectangleWhenThePageIsRedrawn) {
    Reading r(false);
    r.Play(u8"window 全画面\nmsg 1\ntext \"[32ＡＢ]あいうA\"\ncountdown 99\n");
    r.D.Frames(2);
    ASSERT_EQ(r.D.Player->LinkWords.size(), 1u);
    // A copy, so that the values as typed can be compared after the redraw, whatever it does to
    // the list.
    const LINKWORDS typed = *r.D.Player->LinkWords[0];
    EXPECT_EQ(typed.Text, "あいう");
    // From the text's start to after the third character; the bottom with
    // the font's descent.
    EXPECT_EQ(typed.Rect, (TRect{8, 8, 32, 8 + 2 + 8 + 2}));
    // The word is drawn in a colour of its own while it is open; the window must have its normal
    // text colour back afterwards.
    EXPECT_EQ(r.Full->TextColour, 15);
    // The annotation letters were not drawn: "A" follows the word at once.
    EXPECT_EQ(r.Full->CursorX, 32 + 4);

    // The redraw must leave one entry with the same rectangle, not add a second one for the same
    // word.
    r.D.Player->RedrawWindows();
    ASSERT_EQ(r.D.Player->LinkWords.size(), 1u);
    EXPECT_EQ(r.D.Player->LinkWords[0]->Text, typed.Text);
    EXPECT_EQ(r.D.Player->LinkWords[0]->Rect, typed.Rect);
}

TEST(ScnTypewriterTest, AnUnclosedLinkOfALineDrawingEndsWithItsLine) {
    Reading r(false);
    r.Play(u8"msg 1\ntext \"[Lあい/c\"\nwindow 全画面\ntext \"う\"\n");
    r.D.Frames(2);
    ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModeLineWait);
    // The first line is waiting at its /c, so the records after it have not run. The link has no
    // length and no closing bracket, and the code at the end of the line must close it without
    // becoming part of the word.
    r.D.Player->RedrawWindows();
    ASSERT_EQ(r.D.Player->LinkWords.size(), 1u);
    EXPECT_EQ(r.D.Player->LinkWords[0]->Text, "あい");
    EXPECT_EQ(r.D.Player->LinkWords[0]->Rect.Bottom, 74 + 2 + 8 + 2);
}

TEST(ScnTypewriterTest, EveryScannerStopsAtTheEndOfTheText) {
    const char8_t* texts[] = {
        u8"text \"あ\" + 2F",            // a '/' at the end
        u8"text \"あ\" + 82",            // a lead byte at the end
        u8"text \"[32\" + 82 60 82",     // annotation letters cut by the end
        u8"text \"[3\"",                 // a tag cut by the end
        u8"text \"<12ＡＢ\"",            // letters without their '>'
        u8"text \"[21あ\"",              // a link word cut by the end
    };
    for (const char8_t* text : texts) {
        SCOPED_TRACE(reinterpret_cast<const char*>(text));
        for (const char8_t* window : {u8"", u8"window 全画面\n"}) {
            Reading r(false);
            r.Play(std::u8string(window) + u8"msg 1\n" + text + u8"\nreg 1 = 1\ncountdown 9\n");
            r.D.Frames(4);
            EXPECT_EQ(r.D.Player->Registers[1], 1);
            // The redraw scans the stored text a second time and has to stop at the same end.
            r.D.Player->RedrawWindows();
        }
    }
}

TEST(ScnTypewriterTest, ABadTagDropsItsBracketAndTypesTheRest) {
    Reading r(false);
    r.Play(u8"window 全画面\nmsg 1\ntext \"<10あ\"\ncountdown 9\n");
    r.D.Frames(2);
    // '1', '0' and あ are typed: 4 + 4 + 8 pixels.
    EXPECT_EQ(r.Full->CursorX, 8 + 16);
    EXPECT_TRUE(r.D.Player->LinkWords.empty());
}

TEST(ScnTypewriterTest, TheClickIconErasesToTheScreenUnderIt) {
    Reading r;
    r.Play(u8"msg 1\ntext \"あい/c\"\ncountdown 99\n");
    r.D.Frames(2);
    ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModeLineWait);
    ASSERT_NE(r.D.Player->ClickIcon, nullptr);
    EXPECT_EQ(r.D.Player->ClickIcon->PosX, 16 + 4 + 16 + 8);
    auto expected = Reading::Copy(*r.D.Player->Bg);
    r.D.Box.DrawAlphaOver(expected.get(), r.D.Player->Bg, r.Frame.get(), 16, 70);
    // The expected picture holds the frame and the line but not the icon. Erasing the icon to the
    // bare background would leave a hole in the window and fail the comparison below.
    r.DrawLine(*expected, r.Event, 0, "あい");
    // The icon is up.
    const int ix = r.D.Player->ClickIcon->PosX, iy = r.D.Player->ClickIcon->PosY;
    EXPECT_NE(fixtures::GetPixel(r.Back(), ix + 1, iy + 1), fixtures::GetPixel(*expected, ix + 1, iy + 1));
    r.D.Click();
    r.D.Frame();
    EXPECT_EQ(r.D.Player->Mode, TScnPlay::ModeCountdown);
    EXPECT_TRUE(SamePixels(r.Back(), *expected));
    EXPECT_TRUE(r.WindowShowsBackBuffer());
}

TEST(ScnTypewriterTest, ThePageIconSitsInTheLastCellAndGoesWithTheCornerWait) {
    Reading r;
    r.Play(u8"msg 1\ntext \"あ\"\npageend\ncornerwait\ncountdown 99\n");
    r.D.Frames(2);
    ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModePageWait);
    // The place comes from the layout of the text window, column 9 and row 2, and does not depend
    // on how much text was typed.
    EXPECT_EQ(r.D.Player->PageIcon->PosX, r.D.Box.ColumnX(r.Event, 9));
    EXPECT_EQ(r.D.Player->PageIcon->PosY, r.D.Box.RowY(r.Event, 2));
    const auto page = Reading::Copy(r.Back());
    r.D.Click();
    r.D.Frame();
    ASSERT_EQ(r.D.Player->Mode, TScnPlay::ModeCornerWait);
    // The corner wait uses the same icon but moves it out of the window to the right side of the
    // screen.
    EXPECT_EQ(r.D.Player->PageIcon->PosX, Reading::Width - 48);
    r.D.Click();
    r.D.Frame();
    EXPECT_EQ(r.D.Player->Mode, TScnPlay::ModeCountdown);
    EXPECT_EQ(r.D.Player->PageIcon->Step, -1);
}

} // namespace

namespace {

// Texts of random bytes, codes and characters mixed, typed, skipped and
// redrawn in both kinds of window: every scanner stays inside its text.
TEST(ScnTypewriterTest, RandomTextsAreTypedAndRedrawnWithinTheirBytes) {
    // A fixed seed gives the same 40 scripts on every run, so a failing round can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 22695477u + 1u;
        return (seed >> 16) & 0x7FFF;
    };
    // Code letters, brackets and digits are mixed with lead and trail bytes of two-byte
    // characters, so tags and characters get cut at any point.
    const std::uint8_t alphabet[] = {'/', 'c', 'p', 'n', 'r', 'l', '[', ']', '<', '>', 'L', '1', '3', '9', '0',
                                     'A', ' ', 0x82, 0xA0, 0x60, 0x81, 0x79, 0x83, 0x41, 0xFC, 0xE0, 0x9F};
    for (int round = 0; round < 40; ++round) {
        Reading r(round % 2 == 0);
        std::u8string script = round % 3 == 0 ? u8"window 全画面\n" : u8"";
        for (int line = 0; line < 3; ++line) {
            script += u8"msg 1\ntext \"\"";
            const int n = 1 + static_cast<int>(next() % 60);
            for (int i = 0; i < n; ++i) {
                // Holds a space, two hex digits and the closing zero, with no room to spare.
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02X", alphabet[next() % sizeof alphabet]);
                script += u8" +";
                script += reinterpret_cast<const char8_t*>(hex);
            }
            script += u8"\npageend\n";
        }
        script += u8"reg 1 = 1\n";
        r.Play(script);
        // Together with the cursor on even rounds and the other window on every third, this varies
        // the combinations across the rounds.
        r.D.Player->Skip = round % 4 == 1;
        // Clicks come every 5 frames and redraws every 7, so they meet the typing at changing
        // places. A script that has not reached its last record after 60 frames fails the check
        // below.
        for (int frame = 0; frame < 60 && r.D.Player->Registers[1] == 0; ++frame) {
            if (frame % 5 == 4) r.D.Click();
            r.D.Frame();
            if (frame % 7 == 3) r.D.Player->RedrawWindows();
        }
        EXPECT_EQ(r.D.Player->Registers[1], 1) << round;
    }
}

} // namespace
