/*
 * Checks the fixed array of window records in the player's State and the byte area inside each
 * record. NewWindowRecord hands out the slot at WindowCount, WindowRecordAt turns an index into a
 * record or null, and AppendStoredRecord puts a text record at AppendPosition. The tests also
 * write damaged counts and positions into the state, which these calls must answer with null or
 * false instead of touching memory outside the arrays.
 */
#include "scenario/ScnPlay.h"

#include "graphics/TextLayout.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using testsupport::ScnDriver;

TEST(ScnWindowRecordsTest, NewRecordsAreAppendedZeroedUpToEight) {
    ScnDriver d;
    d.Box.NewLayout()->LayoutName = "First";
    tagTXTLAYOUT* second = d.Box.NewLayout();
    TScnPlay& p = *d.Player;
    // Junk in the slot before it is handed out makes the zero checks below prove that
    // NewWindowRecord clears it.
    std::memset(&p.State.Windows[1], 0xAB, sizeof(tagWINDOWREC));
    tagWINDOWREC* a = p.NewWindowRecord(nullptr);
    tagWINDOWREC* b = p.NewWindowRecord(second);
    ASSERT_EQ(a, &p.State.Windows[0]);
    ASSERT_EQ(b, &p.State.Windows[1]);
    EXPECT_EQ(a->LayoutNumber, 0);  // none given: the first layout
    EXPECT_EQ(b->LayoutNumber, 1);
    EXPECT_EQ(b->SlotNumber, 1);
    // The position counts from the start of the whole record, not from the start of Stored, so an
    // empty area does not begin at 0.
    EXPECT_EQ(b->AppendPosition, offsetof(tagWINDOWREC, Stored));
    EXPECT_EQ(b->Flags, 0);
    EXPECT_EQ(b->FaceName[0], 0);
    for (int i = 2; i < 8; ++i) EXPECT_NE(p.NewWindowRecord(nullptr), nullptr);
    EXPECT_EQ(p.NewWindowRecord(nullptr), nullptr);  // the array holds eight
    EXPECT_EQ(p.State.WindowCount, 8);
}

// With no layout to fall back on, the number has to be -1, since 0 would name the first layout.
TEST(ScnWindowRecordsTest, WithoutLayoutsTheRecordNamesNone) {
    ScnDriver d;
    EXPECT_EQ(d.Player->NewWindowRecord(nullptr)->LayoutNumber, -1);
}

TEST(ScnWindowRecordsTest, IndexesOutsideTheStoredCountGiveNone) {
    ScnDriver d;
    TScnPlay& p = *d.Player;
    p.NewWindowRecord(nullptr);
    EXPECT_EQ(p.WindowRecordAt(0), &p.State.Windows[0]);
    EXPECT_EQ(p.WindowRecordAt(1), nullptr);
    EXPECT_EQ(p.WindowRecordAt(-1), nullptr);
    // Counts from a damaged save image.
    p.State.WindowCount = 50;
    // Index 8 is below the stored count of 50 but past the eight slots, so the array's own size
    // has to be checked besides the count.
    EXPECT_EQ(p.WindowRecordAt(8), nullptr);
    // A negative count would pass a plain test for a full array and lead to a slot in front of it.
    p.State.WindowCount = -3;
    EXPECT_EQ(p.NewWindowRecord(nullptr), nullptr);
}

TEST(ScnWindowRecordsTest, StoredRecordsNeverPassTheirArea) {
    ScnDriver d;
    TScnPlay& p = *d.Player;
    tagWINDOWREC* w = p.NewWindowRecord(nullptr);
    std::vector<std::uint8_t> record = fixtures::AssembleRecord(std::string("[size 255] text \"x\""));
    record.resize(256, 0);
    int stored = 0;
    while (p.AppendStoredRecord(w, record.data())) ++stored;
    EXPECT_EQ(stored, 8);  // 8 x 255 = 2,040 of 2,051 bytes
    EXPECT_EQ(w->StoredCount, 8);
    EXPECT_EQ(w->AppendPosition, offsetof(tagWINDOWREC, Stored) + 8 * 255);
    // A record that fits in what is left still goes in.
    std::vector<std::uint8_t> small = fixtures::AssembleRecord(std::string("[size 11] text \"y\""));
    small.resize(256, 0);
    EXPECT_TRUE(p.AppendStoredRecord(w, small.data()));
    // 2,040 + 11 = 2,051 fills the area to its last byte. The four remaining bytes of the record
    // lie outside the area, so the next append fails.
    EXPECT_EQ(w->AppendPosition, sizeof(tagWINDOWREC) - 4);
    EXPECT_FALSE(p.AppendStoredRecord(w, small.data()));
    // A new page starts at the beginning of the area.
    w->StoredCount = 0;
    // The position still stands at the end of the area; a StoredCount of 0 is what sends the
    // append back to the start.
    EXPECT_TRUE(p.AppendStoredRecord(w, small.data()));
    EXPECT_EQ(w->Stored[0], 11);
    // A damaged append position is not trusted.
    w->AppendPosition = 0xFFFFFFF0u;
    // The append above raised StoredCount again, so this position is used as it stands and not
    // replaced by the start of the area.
    EXPECT_FALSE(p.AppendStoredRecord(w, small.data()));
}

} // namespace
