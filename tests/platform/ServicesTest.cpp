#include "platform/ByteReader.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "tests/platform/ScopedEnv.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ByteReader, ReadsLittleEndianAndFailsStickily) {
    const std::uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 'a', 'b', 0, 'c'};
    platform::ByteReader in(data, sizeof data);
    EXPECT_EQ(in.U32(), 0x04030201u);
    EXPECT_EQ(in.I16(), -2);
    EXPECT_EQ(in.CString(8), "ab");
    // U32 took 4 bytes, I16 took FE FF (0xFFFE, so -2) and CString took "ab" with its zero: 4 + 2
    // + 3 = 9 of 10, which leaves 'c'.
    EXPECT_EQ(in.Remaining(), 1u);
    EXPECT_EQ(in.U16(), 0); // runs past the end
    EXPECT_TRUE(in.Fail());
    EXPECT_EQ(in.U8(), 0); // and stays failed
    // One byte was still unread when U16 failed, yet a failed reader reports nothing left.
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(ByteReader, TextNeedsItsZeroWithinTheLimit) {
    const std::uint8_t data[] = {'a', 'b', 'c', 0, 'd', 'e'};
    {
        platform::ByteReader in(data, sizeof data);
        // The zero is at index 3. A limit of 2 does not reach it, but 3 does below, so the limit
        // counts the text without its zero.
        EXPECT_EQ(in.CString(2), "");
        EXPECT_TRUE(in.Fail());
    }
    {
        platform::ByteReader in(data, sizeof data);
        EXPECT_EQ(in.CString(3), "abc");
        EXPECT_EQ(in.CString(10), ""); // "de" has no zero before the end
        EXPECT_TRUE(in.Fail());
    }
    {
        platform::ByteReader in(data, sizeof data);
        EXPECT_EQ(in.FixedString(5), "abc");
        // The field uses up its full 5 bytes though its text ends after 3, so the next field
        // starts at 'e'.
        EXPECT_EQ(in.Position(), 5u);
        EXPECT_TRUE(in.Ok());
        EXPECT_EQ(in.FixedString(2), ""); // no zero in the field
        EXPECT_TRUE(in.Fail());
    }
}

TEST(ByteReader, SeekAndViewStayInside) {
    const std::uint8_t data[] = {1, 2, 3};
    platform::ByteReader in(data, sizeof data);
    // Offset 3 equals the size and is a legal place to stand; 4, tried below, is not.
    in.Seek(3);
    EXPECT_TRUE(in.Ok());
    EXPECT_TRUE(in.AtEnd());
    in.Seek(1);
    EXPECT_EQ(in.View(2).size(), 2u);
    EXPECT_TRUE(in.View(1).empty());
    EXPECT_TRUE(in.Fail());
    platform::ByteReader far(data, sizeof data);
    far.Seek(4);
    EXPECT_TRUE(far.Fail());
}

TEST(Random, SharedGeneratorSequence) {
    platform::Random r(1);
    // state 1 -> 22695478: the C library's first value for seed 1.
    EXPECT_EQ(r.Rand15(), (22695478u >> 16) & 0x7FFF);
    EXPECT_EQ(r.GetState(), 22695478u);
    // The second step by hand: state * 22695477 + 1, wrapping modulo 2^32 in unsigned arithmetic.
    // Rand31 keeps the low 31 bits, so it is never negative.
    const std::uint32_t next = 22695478u * 22695477u + 1u;
    EXPECT_EQ(r.Rand31(), static_cast<std::int32_t>(next & 0x7FFFFFFF));
    // Both draws move the one state.
    platform::Random a(99), b(99);
    a.Rand15();
    b.Rand31();
    EXPECT_EQ(a.GetState(), b.GetState());
    for (int i = 0; i < 1000; ++i) {
        EXPECT_LE(a.Rand15(), 0x7FFF);
        EXPECT_GE(a.Rand31(), 0);
    }
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    platform::ManualClock c(0xFFFFFFF0u);
    EXPECT_EQ(c.Milliseconds(), 0xFFFFFFF0u);
    c.Advance(0x20);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, which loses its top bit in 32 bits. Sleeping 33 (0x21)
    // then gives 0x31.
    EXPECT_EQ(c.Milliseconds(), 0x10u); // wraps like the system's counter
    c.Sleep(33);
    EXPECT_EQ(c.Milliseconds(), 0x31u);
    // Time moved by Advance is not counted as slept.
    EXPECT_EQ(c.TotalSlept(), 33u);
}

TEST(Clock, SystemClockSleeps) {
    platform::SystemClock c;
    const std::uint32_t start = c.Milliseconds();
    c.Sleep(5);
    // Unsigned subtraction gives the right span even if the counter wraps between the two
    // readings.
    EXPECT_GE(c.Milliseconds() - start, 5u);
}

// A box closed by its window's close button (SDL reports -1) answers Cancel
// when it has a Cancel button, like pressing Cancel or Escape.
TEST(MessageBoxes, ClosingABoxAnswersCancelWhenItHasCancel) {
    using platform::AnswerForButton;
    using platform::MessageAnswer;
    using platform::MessageButtons;
    // For -1 the answer depends on the button set: Cancel if there is one, otherwise Ok.
    const struct {
        int Button;
        MessageButtons Buttons;
        MessageAnswer Answer;
    } cases[] = {
        {platform::MessageButtonOk, MessageButtons::OkCancel, MessageAnswer::Ok},
        {platform::MessageButtonCancel, MessageButtons::OkCancel, MessageAnswer::Cancel},
        {-1, MessageButtons::OkCancel, MessageAnswer::Cancel},
        {platform::MessageButtonOk, MessageButtons::Ok, MessageAnswer::Ok},
        {-1, MessageButtons::Ok, MessageAnswer::Ok},
    };
    for (const auto& c : cases) EXPECT_EQ(AnswerForButton(c.Button, c.Buttons), c.Answer) << c.Button;
}

// Without a display a box cannot stand: its text goes to the log, and the
// answer says that nobody saw it rather than pressing a button.
TEST(MessageBoxes, ABoxWithoutADisplayIsNotShownAndAnswersSo) {
    const fixtures::ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    const fixtures::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    platform::SdlMessageBoxes boxes;
    for (const platform::MessageButtons buttons : {platform::MessageButtons::Ok, platform::MessageButtons::OkCancel})
        EXPECT_EQ(boxes.Show("テスト", "pelmira", buttons), platform::MessageAnswer::NotShown);
}

// Return answers OK and Escape Cancel; a box with OK alone takes both keys,
// so that no key a player reaches for leaves it standing.
TEST(MessageBoxes, ReturnPressesOkAndEscapeCancelOrALoneOk) {
    using platform::MessageButtons;
    const struct {
        MessageButtons Buttons;
        int OnReturn;
        int OnEscape;
        std::size_t Count;
    } cases[] = {
        {MessageButtons::OkCancel, platform::MessageButtonOk, platform::MessageButtonCancel, 2},
        {MessageButtons::Ok, platform::MessageButtonOk, platform::MessageButtonOk, 1},
    };
    for (const auto& c : cases) {
        const std::vector<platform::MessageButton> buttons = platform::ButtonsOf(c.Buttons);
        EXPECT_EQ(buttons.size(), c.Count);
        std::vector<int> onReturn, onEscape;
        for (const platform::MessageButton& b : buttons) {
            if (b.OnReturn) onReturn.push_back(b.Id);
            if (b.OnEscape) onEscape.push_back(b.Id);
        }
        // One button a key: the box would press the first and hide the rest.
        EXPECT_EQ(onReturn, std::vector<int>{c.OnReturn}) << c.Count;
        EXPECT_EQ(onEscape, std::vector<int>{c.OnEscape}) << c.Count;
    }
}

TEST(MessageBoxes, RecordedBoxesAnswerFromTheScript) {
    platform::RecordedMessageBoxes boxes;
    boxes.SetTitle("ペルミラ");
    boxes.Answers = {platform::MessageAnswer::Cancel};
    EXPECT_EQ(boxes.Show("終了しますか", "確認", platform::MessageButtons::OkCancel), platform::MessageAnswer::Cancel);
    // ShowMessage gets the text alone; the caption comes from SetTitle and the button set is Ok.
    boxes.ShowMessage("ファイルが見つかりません:a");
    // ASSERT, because Boxes[1] below would otherwise index past the end.
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Caption, "ペルミラ");
    EXPECT_EQ(boxes.Boxes[1].Text, "ファイルが見つかりません:a");
    EXPECT_EQ(boxes.Boxes[1].Buttons, platform::MessageButtons::Ok);
}

TEST(MessageBoxes, TheRecordedBoxesCallbackActsWhileTheBoxStands) {
    platform::RecordedMessageBoxes boxes;
    std::vector<std::string> seen;
    std::vector<std::size_t> recorded;
    boxes.OnShown = [&](const platform::RecordedMessageBoxes::Shown& box) {
        seen.push_back(box.Text);
        recorded.push_back(boxes.Boxes.size());
        // What is done here decides the answer of the box that stands.
        if (box.Text == "二つ目") boxes.Answers.push_back(platform::MessageAnswer::Cancel);
    };
    EXPECT_EQ(boxes.Show("一つ目", "確認", platform::MessageButtons::OkCancel), platform::MessageAnswer::Ok);
    EXPECT_EQ(boxes.Show("二つ目", "確認", platform::MessageButtons::OkCancel), platform::MessageAnswer::Cancel);
    EXPECT_TRUE(boxes.Answers.empty());
    EXPECT_EQ(seen, (std::vector<std::string>{"一つ目", "二つ目"}));
    EXPECT_EQ(recorded, (std::vector<std::size_t>{1, 2}));
    // A box shown from the callback is recorded and answered like any other.
    boxes.OnShown = [&](const platform::RecordedMessageBoxes::Shown& box) {
        boxes.OnShown = nullptr;
        boxes.ShowMessage("中から " + box.Text);
    };
    boxes.ShowMessage("三つ目");
    ASSERT_EQ(boxes.Boxes.size(), 4u);
    EXPECT_EQ(boxes.Boxes[2].Text, "三つ目");
    EXPECT_EQ(boxes.Boxes[3].Text, "中から 三つ目");
}

} // namespace
