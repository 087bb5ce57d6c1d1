#include "scenario/ScnPlay.h"

#include "graphics/TextLayout.h"
#include "platform/AppEvents.h"
#include "tests/fixtures/Units.h"
#include "tests/scenario/ReadingFixture.h"
#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::ScnDriver;
using Lines = std::vector<std::string>;

int Reg(const ScnDriver& d, int n) { return d.Player->Registers[static_cast<std::size_t>(n)]; }

// Starts "start" and drops the lines the start itself logged.
template <typename Source>
void Begin(ScnDriver& d, const Source& source) {
    d.UseScenario(source, false);
    d.Start("start");
    d.Take();
}

TEST(ScnExecuteTest, RecordsThatNeverWaitRunWithinOneUpdate) {
    ScnDriver d;
    Begin(d, u8R"(
        file start
        repeat 10000 reg 1 += 1
        flag 3 on
        text "x"
        reg 2 = 1
    )");
    // All 10,000 additions fit into one update. The text record starts typing and ends that
    // update, which is why reg 2 is still 0.
    d.Frame();
    EXPECT_EQ(Reg(d, 1), 10000);
    EXPECT_EQ(d.Player->Flags[3], 1);
    EXPECT_EQ(Reg(d, 2), 0);
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeTyping);
}

TEST(ScnExecuteTest, ALoopThatNeverWaitsGivesTheFrameBack) {
    // The host loop is a case of its own: an answer of 0 ends the record run of a pass, so it
    // repeats passes where the others repeat records. That Frame returns at all is part of the
    // check; Running and ModeRun show a script that is paused, not ended.
    for (const char* loop : {"label a\nreg 1 += 1\njump a", "label a\ncmd 37\njump a", "label a\nhost go\njump a"}) {
        SCOPED_TRACE(loop);
        ScnDriver d;
        d.HostAnswer = [](std::string_view) { return 0; };
        Begin(d, std::string("file start\n") + loop + "\n");
        d.Frame();
        EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);
        EXPECT_EQ(d.Player->Running, 1);
        const std::uint32_t at = d.Player->Pc;
        d.Frame();  // and goes on at the next update
        EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);
        EXPECT_LT(at, d.Player->ScriptSize());
        d.Log.clear();
    }
}

// Each jump into another file reads it from the archive: a loop of them
// gives the frame back after a hundred reads rather than a million records.
TEST(ScnExecuteTest, ALoopOfJumpsBetweenFilesGivesTheFrameBackSoon) {
    for (const char* loop : {"jump @other:b\nfile other\nlabel b\njump @start:a",
                             "call @other:b\njump a\nfile other\nlabel b\nreturn"}) {
        SCOPED_TRACE(loop);
        ScnDriver d;
        Begin(d, std::string("file start\nlabel a\n") + loop + "\n");
        for (int frame = 0; frame < 2; ++frame) {
            d.Frame();
            const auto reads = std::count_if(d.Log.begin(), d.Log.end(),
                                             [](const std::string& line) { return line.starts_with("file "); });
            EXPECT_GT(reads, 0);
            // A load weighs ScriptLoadRecords records against the budget of one update, so the
            // quotient is the most loads it can hold. The log is cleared after each frame to keep
            // the two counts apart.
            EXPECT_LE(reads, TScnPlay::FrameRecordBudget / TScnPlay::ScriptLoadRecords);
            EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);
            d.Log.clear();
        }
    }
}

// A script that calls without ever returning stops growing its stack at
// the bound; the refused call goes on after itself, and returns still unwind
// every call that was made.
TEST(ScnExecuteTest, CallsThatNeverReturnStopAtTheDepthBound) {
    ScnDriver d;
    Begin(d, "file start\nlabel a\ncall a\nreg 1 += 1\ncountdown 1\nreturn\n");
    // Each call goes one deeper until the bound; the next is passed over, so reg 1 becomes 1 and
    // the countdown waits. Every return then resumes behind an older call and adds 1 again, so the
    // stack shrinks while the register grows.
    d.Frame();
    EXPECT_EQ(d.Player->CallStack.size(), TScnPlay::MaxCallDepth);
    EXPECT_EQ(Reg(d, 1), 1);
    d.Frames(3);
    EXPECT_LT(d.Player->CallStack.size(), TScnPlay::MaxCallDepth);
    EXPECT_GT(Reg(d, 1), 1);
}

TEST(ScnExecuteTest, MessageNumbersMarkTheReadBitmap) {
    ScnDriver d;
    d.Player->ReadOnlySkip = 1;
    Begin(d, u8R"(
        file start
        msg 5
        countdown 1
        msg 5
        countdown 1
        msg 70000
        countdown 1
        msg 65535
        end
    )");
    d.Player->Skip = 1;
    d.Frame();
    // Unread: marked, and skipping stops under read-only skip.
    EXPECT_EQ(d.Player->CurrentMessageRead, 0);
    EXPECT_EQ(d.Player->Skip, 0);
    // Message n owns bit n % 8 of byte n / 8: 5 is bit 5 of byte 0, and 65535 is bit 7 of byte
    // 8191, the last of 8192. Two marked bytes leave the 8190 zeros counted below.
    EXPECT_EQ(d.Player->ReadBitmap[0], 1 << 5);
    d.Player->Skip = 1;
    d.Frames(2);
    EXPECT_EQ(d.Player->CurrentMessageRead, 1);
    EXPECT_EQ(d.Player->Skip, 1);
    d.Player->Skip = 0;
    d.Frames(2);
    // 70,000 has no bit: nothing changes.
    EXPECT_EQ(d.Player->CurrentMessageRead, 1);
    d.RunToEnd();
    EXPECT_EQ(d.Player->ReadBitmap[8191], 0x80);
    EXPECT_EQ(std::count(d.Player->ReadBitmap.begin(), d.Player->ReadBitmap.end(), 0), 8190);
    EXPECT_EQ(d.Player->MessageColour, 15);
}

TEST(ScnExecuteTest, AMessageNumberStartsAWindowRecordAndANewPage) {
    // A framed window to type into (no glyphs: nothing is drawn).
    const auto frame = fixtures::MakeUnit(4, 4, 32);
    ScnDriver d;
    // The layout gets a bare pointer, so frame is declared ahead of the driver and outlives it.
    d.Box.NewLayout()->FrameUnit = frame.get();
    Begin(d, u8R"(
        file start
        msg 1
        text "あ/c"
        msg 2
        text "い"
    )");
    d.Frame();
    ASSERT_EQ(d.Player->State.WindowCount, 1);
    tagWINDOWREC* window = d.Player->CurrentWindow;
    ASSERT_EQ(window, &d.Player->State.Windows[0]);
    EXPECT_EQ(window->StoredCount, 1);
    EXPECT_EQ(d.Player->MessageBuffer[1], 0x09);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.Player->MessageBuffer[2])), "あ/c");
    d.RunUntil([&] { return d.Player->Mode == TScnPlay::ModeLineWait; }, 10, "the wait after the text");
    d.Click();
    // The click releases the wait. msg 2 then reuses the same window record, whose stored text
    // starts again with the new page.
    d.Frame();
    EXPECT_EQ(d.Player->State.WindowCount, 1);
    EXPECT_EQ(window->StoredCount, 1);  // a page of its own
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(window->Stored + 2)), "い");
}

TEST(ScnExecuteTest, PageEndWaitsUnlessTheContinueCodeCameBefore) {
    ScnDriver d;
    Begin(d, u8R"(
        file start
        msg 1
        countdown 1
        pageend
        pageend
        reg 1 = 1
    )");
    d.Frame();
    // The countdown leaves a gap after msg 1 has made a window current, so Continue can be set
    // before the first pageend. That one uses the flag up and goes on; the second finds it 0 and
    // waits.
    d.Player->CurrentWindow->Continue = 1;
    d.Frame();
    d.Frame();
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModePageWait);
    EXPECT_EQ(d.Take(), (Lines{"wait", "wait"}));
    EXPECT_EQ(d.Player->CurrentWindow->Continue, 0);
    EXPECT_EQ(d.Player->CurrentWindow->Flags & tagWINDOWREC::FlagPageEnded, tagWINDOWREC::FlagPageEnded);
    EXPECT_EQ(Reg(d, 1), 0);
}

TEST(ScnExecuteTest, PageEndInAFramelessWindowDoesNothing) {
    ScnDriver d;
    Begin(d, u8R"(
        file start
        msg 1
        pageend
        reg 1 = 1
    )");
    d.Player->Frameless = 1;
    // Nothing clicks here, so reaching the end shows that pageend did not wait.
    d.RunToEnd();
    EXPECT_EQ(Reg(d, 1), 1);
    EXPECT_EQ(d.Take(), (Lines{"register 1", "end 0"}));
}

TEST(ScnExecuteTest, HostCommandAnswersSteerTheInterpreter) {
    // An answer of 0 ends the record run of the pass; the next pass of the
    // same update goes on. Each pass moves the countdown by one.
    struct Case {
        const char* Name;
        int Answer;
        bool Hook;
        int Passes;
    } cases[] = {{"answered 0", 0, true, 3}, {"answered -1", -1, true, 1}, {"answered 1", 1, true, 1},
                 {"no hook", 0, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScnDriver d;
        d.HostAnswer = [&](std::string_view) { return c.Answer; };
        if (!c.Hook) d.Player->Hooks.HostCommand.Clear();
        Begin(d, u8R"(
            file start
            host "アタックモード"
            host
            host B
            end
        )");
        // Countdown serves as a pass counter. With answer 0, the first host ends pass one, the
        // empty host is skipped and host B ends pass two, and end comes in pass three, leaving 97.
        // The other cases need one pass and leave 99.
        d.Player->Countdown = 100;
        d.Frame();
        EXPECT_EQ(d.Player->Countdown, 100 - c.Passes);
        EXPECT_EQ(d.Player->Mode, TScnPlay::ModeEnded);
        // A record without text never reaches the host.
        if (c.Hook) EXPECT_EQ(d.Take(), (Lines{"host アタックモード", "host B"}));
        else EXPECT_TRUE(d.Take().empty());
    }
}

TEST(ScnExecuteTest, CountdownsEndInTheUpdateTheirCountGives) {
    // The sign makes no difference. The first update reads the record, the second and third count,
    // the fourth ends the wait, and only the fifth runs reg 1 and reaches countdown 0.
    for (int count : {3, -3}) {
        SCOPED_TRACE(count);
        ScnDriver d;
        Begin(d, "file start\ncountdown " + std::to_string(count) + "\nreg 1 = 1\ncountdown 0\nreg 2 = 2\n");
        d.Frame();
        EXPECT_EQ(d.Player->Mode, TScnPlay::ModeCountdown);
        d.Frames(2);
        EXPECT_EQ(d.Player->Mode, TScnPlay::ModeCountdown);
        d.Frame();  // the third update after the record
        EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);
        d.Frame();
        EXPECT_EQ(Reg(d, 1), 1);
        // countdown 0 waits for the reader without an icon...
        EXPECT_EQ(d.Player->Mode, TScnPlay::ModeWaitReader);
        d.Frames(5);
        EXPECT_EQ(Reg(d, 2), 0);
        d.Key(platform::vk::Space);
        d.Frame();
        EXPECT_EQ(Reg(d, 2), 2);
    }
}

TEST(ScnExecuteTest, ACountdownOfZeroGoesOnByItselfInAutoMode) {
    ScnDriver d;
    Begin(d, u8"file start\ncountdown 0\nreg 2 = 2\n");
    d.Player->AutoMode = 1;
    d.Frame();
    // One frame has read the record and these five do not release it; the next, the seventh, does,
    // at 7 x 33 = 231 ms of test clock.
    d.Frames(5);
    EXPECT_EQ(Reg(d, 2), 0);
    d.Frame();
    EXPECT_EQ(Reg(d, 2), 2);
}

TEST(ScnExecuteTest, TheOtherRecordsReachTheirHandlersOrArePassedOver) {
    ScnDriver d;
    Begin(d, u8R"(
        file start
        number -5
        title "題名"
        record 'z' 01 02
        label here
        nop
        record FE
        flag 1 on
        end
    )");
    d.RunToEnd();
    // Only number, flag and end leave a line: the title goes into Player->Title, and the label,
    // the nop and the two raw records are passed over.
    EXPECT_EQ(d.Take(), (Lines{"number -5", "flag 1", "end 0"}));
    EXPECT_EQ(d.Player->Title, "題名");
}

TEST(ScnExecuteTest, ARecordThatEndsBeforeOneOfItsTextsTakesThatTextAsEmpty) {
    // Each record's length ends before the text it leaves out, zero included.
    struct Case {
        const char* Name;
        const char8_t* Line;
    };
    const Case cases[] = {
        {"a speaker without a face", u8"record '%' \"ミナ\" 00"},
        {"a button without its kind and name", u8"record '$' i16:0 i16:0 \"一\" 00 \"A\" 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::Reading r(false);
        r.Play(u8"msg 1\n" + std::u8string(c.Line) + u8"\ncountdown 99\n");
        r.D.Frames(3);
        EXPECT_EQ(r.D.Player->Mode, TScnPlay::ModeCountdown);
    }
}

TEST(ScnExecuteTest, TheEndOfTheBufferEndsTheScriptEvenInsideACall) {
    ScnDriver d;
    Begin(d, u8R"(
        file start
        call @other
        reg 1 = 1
        file other
        reg 2 = 2
    )");
    // The file other has no return, so running off its end stops the script outright: the caller's
    // reg 1 stays 0 and its entry is still on the stack.
    d.RunToEnd();
    EXPECT_EQ(Reg(d, 2), 2);
    EXPECT_EQ(Reg(d, 1), 0);
    EXPECT_EQ(d.Player->Running, 0);
    EXPECT_EQ(d.Player->CallStack.size(), 1u);
}

} // namespace
