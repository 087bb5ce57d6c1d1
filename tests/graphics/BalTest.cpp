/*
 * Builds bundles in memory, writes them to disk and checks what TBal reads back, from whole files
 * as well as from damaged or cut ones. SampleBundle describes the contents, WriteBal turns them
 * into bytes, a test may alter those bytes, and the fixture's Load hands an open file to
 * TBal::Load. What comes back is compared with the sample or with the defaults of a new bundle. A
 * TBal starts with one reference, so a test gives its bundle back with Release.
 */
#include "graphics/Bal.h"

#include "platform/ByteReader.h"
#include "tests/fixtures/BalWriter.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace fixtures;
using Bytes = std::vector<std::uint8_t>;

// The contents are the same for every pair of versions, so one set of expectations can serve them
// all; only the two version fields differ.
BalBundle SampleBundle(int anmVersion, int bankVersion) {
    BalBundle b;
    b.AnmVersion = anmVersion;
    b.BankVersion = bankVersion;
    // An item is image, dx, dy: {0, -4, 5} comes back as ItemImage 0, ItemDx -4 and ItemDy 5.
    b.Patterns = {{"Button", {{1, 2, 3}, {0, -4, 5}}}, {"Lamp", {{2, 0, 0}}}};
    BalOp show{1, 0, 10, {4096, 4096, 7, 8, 9}};
    BalOp jump{3, 0, 0, {}};
    b.Animations = {{"Blink", {show, jump}}, {"Idle", {{4, 0, 1, {}}}}};
    // Pixels are listed from the top row down, so indices 3, 4, 5 form the bottom row, which the
    // bank stores first.
    b.Images.push_back({true, 3, -2, 0x30, MakeBankImage8(3, 2, {0, 1, 2, 3, 4, 5}, {0x000000, 0xFF0000, 0x00FF00})});
    b.Images.push_back({false, 0, 0, 0, {}});
    b.Images.push_back({true, 0, 0, 0, MakeBankImage32(2, 2, {0xFF112233, 0x80000000, 0x00FFFFFF, 0x01020304})});
    return b;
}

class BundleTest : public ::testing::Test {
protected:
    // Loads a bundle that stands a few bytes into a file, as in an archive.
    TBal* Load(const Bytes& bytes, bool* ok = nullptr) {
        // The five filler bytes make positions in the file differ from positions in the bundle, so
        // an offset counted from the start of the file would land five bytes early.
        Bytes file(bytes.size() + 5, 0xEE);
        std::copy(bytes.begin(), bytes.end(), file.begin() + 5);
        Dir.Write("b.bal", file);
        platform::FileHandle h = platform::FileOpenRead(Dir / "b.bal");
        platform::FileSeek(h, 5, platform::SeekFrom::Begin);
        // The caller owns the bundle, also when loading fails, and must Release it.
        TBal* bal = new TBal;
        // Counted while the handle is open, so that one fewer afterwards means Load closed it.
        const int before = platform::OpenFileHandleCount();
        const bool result = bal->Load(h);
        // The loader closes the handle on every way out.
        EXPECT_EQ(platform::OpenFileHandleCount(), before - 1);
        if (ok) *ok = result;
        return bal;
    }
    fixtures::TempDir Dir;
};

TEST_F(BundleTest, NewBundleHasOneDefaultAnimationAndPattern) {
    TBal* bal = new TBal;
    EXPECT_EQ(bal->RefCount, 1);
    EXPECT_EQ(bal->AnimationNames, std::vector<std::string>{"Untitled0"});
    EXPECT_EQ(bal->PatternNames, std::vector<std::string>{"0"});
    const tagANMOP* op = bal->Animations->GetOp(0, 0);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->OpFrames, 1);
    EXPECT_EQ(op->OpRest[0], 4096);
    EXPECT_EQ(op->OpRest[1], 4096);
    // The new index is returned and also numbers the default name: index 1 gives Untitled1, and
    // the second pattern is likewise named 1.
    EXPECT_EQ(bal->Animations->AddAnimation(), 1);
    EXPECT_EQ(bal->Animations->GetAnimation(1)->AnimName, "Untitled1");
    bal->Animations->AddPattern();
    EXPECT_EQ(bal->Animations->GetPattern(1)->PatternName, "1");
    EXPECT_EQ(bal->Images->BankEmpty, 1);
    EXPECT_EQ(bal->Images->BankVersion, 2);
    EXPECT_EQ(bal->Images->GetEntry(0), nullptr);
    bal->Release();
}

TEST_F(BundleTest, EverySectionVersionReadsTheSame) {
    for (int anm = 0; anm <= 9; ++anm)
        for (int bank : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "ANM" << anm << " DB0" << bank);
            bool ok = false;
            TBal* bal = Load(WriteBal(SampleBundle(anm, bank)), &ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(bal->Animations->AnmVersion, anm);
            EXPECT_EQ(bal->Images->BankVersion, bank);
            EXPECT_EQ(bal->PatternNames, (std::vector<std::string>{"Button", "Lamp"}));
            EXPECT_EQ(bal->AnimationNames, (std::vector<std::string>{"Blink", "Idle"}));
            EXPECT_EQ(bal->PatternCount, 2);
            EXPECT_EQ(bal->AnimationCount, 2);

            const tagANMITEM* item = bal->Animations->GetPatternItem(0, 1);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->ItemImage, 0);
            EXPECT_EQ(item->ItemDx, -4);
            EXPECT_EQ(item->ItemDy, 5);
            EXPECT_EQ(bal->Animations->GetPatternItem(0, 0)->ItemImage, 1);
            EXPECT_EQ(bal->Animations->PatternItemCount(1), 1);
            EXPECT_EQ(bal->Animations->GetPatternItem(1, 1), nullptr);

            const tagANMOP* op = bal->Animations->GetOp(0, 0);
            ASSERT_NE(op, nullptr);
            EXPECT_EQ(op->OpKind, 1);
            EXPECT_EQ(op->OpArg, 0);
            EXPECT_EQ(op->OpFrames, 10);
            EXPECT_EQ(op->OpRest[0], 4096);
            EXPECT_EQ(op->OpRest[2], 7);
            // Packed ops keep only three of the five further values.
            EXPECT_EQ(op->OpRest[3], anm >= 3 ? 8 : 0);
            EXPECT_EQ(op->OpRest[4], anm >= 3 ? 9 : 0);
            EXPECT_EQ(bal->Animations->OpCount(1), 1);
            EXPECT_EQ(bal->Animations->OpCount(2), 0);

            const TDBL& bank0 = *bal->Images;
            EXPECT_EQ(bank0.ImageCount, 3);
            const tagDBLENTRY* e = bank0.GetEntry(0);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->EntryDx, 3);
            EXPECT_EQ(e->EntryDy, -2);
            EXPECT_EQ(e->EntryFlags, 0x30);
            EXPECT_EQ(e->EntryOffset, 0); // now counted from the image data
            ASSERT_NE(bank0.GetInfoHeader(0), nullptr);
            EXPECT_EQ(bank0.GetInfoHeader(0)->Width, 3);
            // A palette entry takes four bytes, blue first, so the red of entry 1 is byte 4 + 2.
            EXPECT_EQ(bank0.GetPalette(0)[4 + 2], 0xFF); // entry 1 is red
            EXPECT_EQ(bank0.GetBits(0)[0], 3); // the bottom row comes first
            EXPECT_NE(bank0.GetEntry(1), nullptr);
            EXPECT_EQ(bank0.GetBits(1), nullptr);
            EXPECT_EQ(bank0.GetPalette(1), nullptr);
            EXPECT_EQ(bank0.GetInfoHeader(2)->BitCount, 32);
            EXPECT_EQ(bank0.GetBits(2)[3], 0x00); // bottom-left pixel 0x00FFFFFF
            // A row is 2 pixels of 4 bytes, so the top row starts at byte 8; its first pixel
            // 0xFF112233 has alpha 0xFF in byte 3.
            EXPECT_EQ(bank0.GetBits(2)[8 + 3], 0xFF); // top-left pixel
            // Valid indices are 0 to 2: one past the end and a negative index both give null.
            EXPECT_EQ(bank0.GetEntry(3), nullptr);
            EXPECT_EQ(bank0.GetEntry(-1), nullptr);
            bal->Release();
        }
}

TEST_F(BundleTest, OldPatternsHaveTwelveByteNames) {
    BalBundle b = SampleBundle(3, 1);
    // Eleven characters and the closing zero fill the twelve bytes exactly.
    b.Patterns[0].Name = "ElevenChars";
    TBal* bal = Load(WriteBal(b));
    EXPECT_EQ(bal->PatternNames[0], "ElevenChars");
    bal->Release();
    b.Patterns[0].Name = "TwelveChars!";
    // A twelfth character leaves no room for the zero; it is the writer in the fixtures that
    // refuses it, before any load.
    EXPECT_THROW(WriteBal(b), std::invalid_argument);
}

TEST_F(BundleTest, VersionZeroBankOffsetsCountFromTheData) {
    BalLayout layout;
    TBal* bal = Load(WriteBal(SampleBundle(4, 0), &layout));
    // A header of 16 bytes, then four entries of 16: one for each of the three images and a
    // closing one.
    EXPECT_EQ(layout.DataOffset, 16u + 4 * 16);
    // Image 1 is absent and takes no bytes, so image 2 begins where image 0 ends.
    EXPECT_EQ(bal->Images->GetEntry(2)->EntryOffset,
              static_cast<std::int32_t>(SampleBundle(4, 0).Images[0].Bmp.size()));
    EXPECT_EQ(bal->Images->Entries.back().EntryOffset, static_cast<std::int32_t>(bal->Images->ImageData.size()));
    bal->Release();
}

TEST_F(BundleTest, FindsIgnoreCase) {
    TBal* bal = Load(WriteBal(SampleBundle(4, 1)));
    EXPECT_EQ(bal->FindAnim("IDLE"), 1);
    EXPECT_EQ(bal->FindAnim("blink"), 0);
    EXPECT_EQ(bal->FindAnim("Blinks"), -1);
    EXPECT_EQ(bal->FindPattern("lamp"), 1);
    EXPECT_EQ(bal->FindPattern("none"), -1);
    bal->Release();
}

// A new bundle counts 1 and AddRef makes it 2; after the Release that reaches 0 the pointer must
// not be used.
TEST_F(BundleTest, ReferencesCountDownToDeletion) {
    TBal* bal = new TBal;
    bal->AddRef(); // a player takes it
    bal->Release();
    EXPECT_EQ(bal->RefCount, 1);
    bal->Release(); // deleted here; the sanitizers see a leak otherwise
}

// Damaged sections: the handle is closed, a section that could not be read
// keeps what it had (for a new bundle: the default animation and pattern, or
// no images), and the bundle loads otherwise.
TEST_F(BundleTest, DamagedSectionsAreLeftAsTheyWere) {
    BalLayout l;
    const Bytes good = WriteBal(SampleBundle(4, 1), &l);
    const std::size_t anm = l.AnmOffset, dbl = l.DblOffset;
    // Both helpers take the bytes by value, so each case changes a copy and good stays whole for
    // the next.
    auto at32 = [](Bytes b, std::size_t at, std::uint32_t v) { platform::StoreU32(&b[at], v); return b; };
    auto at16 = [](Bytes b, std::size_t at, std::uint16_t v) { platform::StoreU16(&b[at], v); return b; };
    // Positions the cases patch: in the animation section the animation count is at 6, the pattern
    // count at 10, and the first pattern begins at 12 with its item count at +2 and its name at
    // +4. The bank keeps its image count at 8 and 32-byte entries from 16, each with its data
    // offset at +12; entry 3 closes the table. An image is a 14-byte file header, then an info
    // header with width at +4, height at +8 and bit count at +14.
    struct Case {
        const char* Name;
        Bytes Data;
        // A set flag says which section was refused and must still hold its defaults, while the
        // other one must have loaded.
        bool AnimationsKept, BankKept;
    } cases[] = {
        {"ANM magic", [&] { Bytes b = good; b[anm] = 'X'; return b; }(), true, false},
        {"ANM version not a digit", [&] { Bytes b = good; b[anm + 3] = 'x'; return b; }(), true, false},
        {"ANM offset outside", at32(good, 8, 0x7FFFFFF0), true, false},
        {"more patterns than the file holds", at16(good, anm + 10, 0xFFFF), true, false},
        {"more animations than the file holds", at16(good, anm + 6, 0xFFFF), true, false},
        {"item count past the end", at16(good, anm + 12 + 2, 60000), true, false},
        {"pattern name unterminated", [&] { Bytes b = good; for (int i = 0; i < 28; ++i) b[anm + 12 + 4 + i] = 'N'; return b; }(), true, false},
        {"DB0 magic", [&] { Bytes b = good; b[dbl + 1] = 'X'; return b; }(), false, true},
        {"4096 images", at32(good, dbl + 8, 4096), false, true},
        {"negative image count", at32(good, dbl + 8, 0xFFFFFFFF), false, true},
        {"data end before the table", at32(good, dbl + 16 + 3 * 32 + 12, 10), false, true},
        {"data end past the file", at32(good, dbl + 16 + 3 * 32 + 12, 0x00FFFFFF), false, true},
        {"image offset outside the data", at32(good, dbl + 16 + 2 * 32 + 12, 0x00FFFFF0), false, true},
        {"image offset negative", at32(good, dbl + 16 + 12, 0x80000000), false, true},
        {"image rows past the data", at32(good, dbl + l.DataOffset + 14 + 8, 1000), false, true},
        {"image of 24 bits", at16(good, dbl + l.DataOffset + 14 + 14, 24), false, true},
        {"image 2^31 - 1 wide without rows",
         at32(at32(good, dbl + l.DataOffset + 14 + 4, 0x7FFFFFFF), dbl + l.DataOffset + 14 + 8, 0), false, true},
        {"image 32,768 tall without columns",
         at32(at32(good, dbl + l.DataOffset + 14 + 4, 0), dbl + l.DataOffset + 14 + 8, 0x8000), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        bool ok = false;
        TBal* bal = Load(c.Data, &ok);
        EXPECT_TRUE(ok);
        if (c.AnimationsKept) {
            EXPECT_EQ(bal->AnimationNames, std::vector<std::string>{"Untitled0"});
            EXPECT_EQ(bal->PatternNames, std::vector<std::string>{"0"});
            EXPECT_EQ(bal->Images->ImageCount, 3);
        }
        if (c.BankKept) {
            EXPECT_EQ(bal->Images->BankEmpty, 1);
            EXPECT_EQ(bal->Images->GetEntry(0), nullptr);
            EXPECT_EQ(bal->AnimationNames.size(), 2u);
        }
        bal->Release();
    }
}

TEST_F(BundleTest, WrongMagicLeavesTheBundleEmpty) {
    Bytes b = WriteBal(SampleBundle(4, 1));
    b[3] = '1';
    bool ok = true;
    TBal* bal = Load(b, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(bal->AnimationNames, std::vector<std::string>{"Untitled0"});
    EXPECT_EQ(bal->Images->BankEmpty, 1);
    bal->Release();
}

// A cut bundle loads what lies before the cut whole: each section is either
// all there or as it was, never half read.
TEST_F(BundleTest, EveryTruncationIsSafe) {
    BalLayout l;
    const Bytes good = WriteBal(SampleBundle(4, 1), &l);
    // The full size is left out, so the animations, which end the file, lack at least their last
    // byte every time and the defaults stay.
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        bool ok = false;
        TBal* bal = Load(Bytes(good.begin(), good.begin() + size), &ok);
        // The first 32 bytes are enough for Load to succeed, even when neither section can be
        // read.
        EXPECT_EQ(ok, size >= 32);
        // The writer puts the bank first and the animations last.
        ASSERT_LT(l.DblOffset, l.AnmOffset);
        EXPECT_EQ(bal->AnimationNames, std::vector<std::string>{"Untitled0"});
        // Once the cut lies at or past the start of the animations, the bank before them is whole.
        EXPECT_EQ(bal->Images->BankEmpty == 0, size >= l.AnmOffset);
        EXPECT_EQ(bal->Images->ImageCount, size >= l.AnmOffset ? 3 : 0);
        bal->Release();
    }
}

} // namespace
