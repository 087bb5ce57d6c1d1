/*
 * Checks how the player remembers which pictures, scenarios and messages were seen. Pictures and
 * scenarios each have a table of 512 one-byte marks; the slot comes from the position in the
 * archive and the byte is computed from name and index, so a mark counts only while the same name
 * sits in the same slot. Messages use a plain bitmap instead. The tests write marks through the
 * player, then ask it again by name, and compare the tables to prove that rejected names and slots
 * change nothing.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "platform/Files.h"
#include "platform/ShiftJis.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using testsupport::ScnDriver;

// The sum starts at the index and adds each byte as signed. Its low byte is the mark unless that
// is 0, in which case the next byte up is taken. For 82 A0 at index 300: 300 - 126 - 96 = 78. For
// 70000 times 'z': 70000 * 122 = 8540000, whose low byte is 0x60.
TEST(ScnMarksTest, TheMarkSumsSignedBytesOntoTheIndex) {
    struct Case {
        std::string Name;
        std::int32_t Index;
        std::uint8_t Mark;
    } cases[] = {
        {"", 5, 5},
        {"A", 0, 65},
        {"A", 191, 1},              // a low byte of 0 gives bits 8 to 15
        {"\x80\x80", 0, 255},       // -256: bytes count as signed
        {"A\xBF", 0, 0},            // 65 - 65: both bytes 0, the mark is 0
        {"\x82\xA0", 300, 78},
        {std::string(70000, 'z'), 0, 0x60},  // a long name does not overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name.substr(0, 8));
        EXPECT_EQ(TScnPlay::Mark(c.Name, c.Index), c.Mark);
    }
}

class ScnPictureMarksTest : public ::testing::Test {
protected:
    ScnPictureMarksTest() {
        fixtures::ArcgWriter pictures;
        // "EV\" and 89 80 sum to 0 at index 0: its mark is 0.
        for (const char* name : {"\x89\x80", "b", "c", "PIC01", "表"}) pictures.Add("EV", name, std::string("x"));
        // EV2 has its slots from 256 on, so p255 gets the last slot, 511, and p256 would need slot
        // 512.
        for (int i = 0; i < 257; ++i) pictures.Add("EV2", "p" + std::to_string(i), std::string("x"));
        // The same name as in EV, so that only the folder can tell the two apart.
        pictures.Add("SYS", "PIC01", std::string("x"));
        const std::string path = D.Dir / "Pelmira.arc";
        EXPECT_TRUE(pictures.WriteTo(path));
        D.Player->PictureArc = std::make_unique<TArcLoad>(D.Messages);
        EXPECT_TRUE(D.Player->PictureArc->Open(path));
    }
    ScnDriver D;
};

TEST_F(ScnPictureMarksTest, PicturesOfEVAreMarkedByTheirUpperCaseName) {
    TScnPlay& p = *D.Player;
    EXPECT_FALSE(p.IsCGSeen("EV\\PIC01"));
    // PIC01 is the fourth picture of EV, index 3. IsCGSeen gets no index and has to find the same
    // 3 in the archive.
    p.MarkCGSeen("ev\\pic01", 3);
    EXPECT_EQ(p.CGSeen[3], TScnPlay::Mark("EV\\PIC01", 3));
    EXPECT_TRUE(p.IsCGSeen("EV\\PIC01"));
    EXPECT_TRUE(p.IsCGSeen("ev\\Pic01"));
    EXPECT_EQ(std::count(p.CGSeen.begin(), p.CGSeen.end(), 0), 511);
}

TEST_F(ScnPictureMarksTest, TheFolderEndsAtALastBackslashThatIsNoSecondByte) {
    TScnPlay& p = *D.Player;
    // The second byte 5C equals a backslash. A search byte by byte would split the name inside
    // this character and look in a folder that does not exist.
    p.MarkCGSeen("EV\\表", 4);  // 表 is 95 5C
    EXPECT_EQ(p.CGSeen[4], TScnPlay::Mark("EV\\表", 4));
    EXPECT_TRUE(p.IsCGSeen("EV\\表"));
}

TEST_F(ScnPictureMarksTest, OtherFoldersAndSlotsPastTheTableAreNeverSeen) {
    TScnPlay& p = *D.Player;
    const auto before = p.CGSeen;
    p.MarkCGSeen("SYS\\PIC01", 3);
    p.MarkCGSeen("EV:PIC01", 3);
    p.MarkCGSeen("PIC01", 3);
    p.MarkCGSeen("EV2\\p256", 256);  // slot 512
    p.MarkCGSeen("EV\\x", -1);
    EXPECT_EQ(p.CGSeen, before);
    EXPECT_FALSE(p.IsCGSeen("SYS\\PIC01"));
    EXPECT_FALSE(p.IsCGSeen("EV2\\p256"));
    EXPECT_FALSE(p.IsCGSeen("EV\\missing"));
    p.MarkCGSeen("EV2\\p255", 255);
    // An unmarked slot holds 0, so a value other than 0 proves that the last slot was written.
    EXPECT_NE(p.CGSeen[511], 0);
    EXPECT_TRUE(p.IsCGSeen("EV2\\p255"));
    EXPECT_TRUE(D.Messages.Boxes.empty());
}

TEST_F(ScnPictureMarksTest, AMarkOfZeroCountsAsSeenAndNoHandleStaysOpen) {
    // 69 + 86 + 92 for "EV\" is 247, and 89 80 adds -119 - 128 = -247. The mark 0 equals the
    // content of a slot that was never written.
    EXPECT_EQ(TScnPlay::Mark("EV\\\x89\x80", 0), 0);
    EXPECT_TRUE(D.Player->IsCGSeen("EV\\\x89\x80"));  // before it was ever shown
    // A lookup must leave no file open, whether the name is found or not.
    const int before = platform::OpenFileHandleCount();
    D.Player->IsCGSeen("EV\\PIC01");
    D.Player->IsCGSeen("EV\\missing");
    EXPECT_EQ(platform::OpenFileHandleCount(), before);
}

TEST(ScnScenarioMarksTest, ScenariosAreMarkedWhenEnteredAndSeenByTheirSlot) {
    ScnDriver d;
    d.UseScenario(u8R"(
        file start
        jump @回想A
        file unplayed
        end
        file 回想A
        end
    )", false);
    TScnPlay& p = *d.Player;
    EXPECT_FALSE(p.IsScenarioSeen("start"));
    d.Start("start");
    d.RunToEnd();
    EXPECT_TRUE(p.IsScenarioSeen("start"));
    EXPECT_TRUE(p.IsScenarioSeen("回想A"));
    EXPECT_FALSE(p.IsScenarioSeen("unplayed"));
    EXPECT_FALSE(p.IsScenarioSeen("missing"));
    // The index is the position among the script files: start 0, unplayed 1, 回想A 2.
    EXPECT_EQ(p.ScenarioIndex("回想A"), 2);
    EXPECT_EQ(p.ScenarioSeen[2], TScnPlay::Mark("回想A", 2));
    EXPECT_EQ(p.ScenarioIndex("missing"), -1);
    // Renamed: the mark no longer matches.
    p.ScenarioSeen[1] = TScnPlay::Mark("other", 1);
    // "other" at index 1 sums to 547 and leaves 35, while "unplayed" sums to 867 and needs 99.
    EXPECT_FALSE(p.IsScenarioSeen("unplayed"));
}

TEST(ScnScenarioMarksTest, SlotsOf512AndMoreAreNeitherMarkedNorSeen) {
    ScnDriver d;
    fixtures::ScriptArchiveWriter archive;
    for (int i = 0; i < 513; ++i) archive.Add("s" + std::to_string(i), {0});
    d.UseScripts(archive, false);
    const auto before = d.Player->ScenarioSeen;
    d.Player->MarkScenarioSeen("s512", 512);
    EXPECT_EQ(d.Player->ScenarioSeen, before);
    // Opening a scenario marks it too, so this path needs the same limit as the direct call.
    d.Player->OpenScenario("s512");
    EXPECT_EQ(d.Player->ScenarioSeen, before);
    EXPECT_FALSE(d.Player->IsScenarioSeen("s512"));
    d.Player->OpenScenario("s511");
    EXPECT_TRUE(d.Player->IsScenarioSeen("s511"));
}

TEST(ScnScenarioMarksTest, WithoutAScriptArchiveNothingIsSeen) {
    ScnDriver d;
    EXPECT_EQ(d.Player->ScenarioIndex("start"), -1);
    EXPECT_FALSE(d.Player->IsScenarioSeen("start"));
    EXPECT_FALSE(d.Player->IsCGSeen("EV\\a"));
}

TEST(ScnReadMarksTest, ReadMarksAreBitsOfTheBitmap) {
    ScnDriver d;
    EXPECT_FALSE(d.Player->TestAndMarkRead(9));
    EXPECT_TRUE(d.Player->TestAndMarkRead(9));
    // Message 9 is bit 1 of byte 1, as 9 / 8 = 1 with remainder 1. A number past the bitmap, such
    // as 70000, is not stored and reads as unread each time.
    EXPECT_EQ(d.Player->ReadBitmap[1], 1 << 1);
    EXPECT_FALSE(d.Player->TestAndMarkRead(70000));
    EXPECT_FALSE(d.Player->TestAndMarkRead(70000));
}

} // namespace
