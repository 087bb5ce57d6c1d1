/*
 * Tests how TMBF loads picture sets and looks up their units; a set is a header, a block of name
 * records and a run of bitmaps, possibly in the middle of a larger file. The fixture writes a set
 * behind some filler bytes and passes Load an open handle, which Load closes. A set is read whole
 * at once or, when its stated size reaches a threshold, lazily through a cache of four slots,
 * opening the file again by path. The tests compare returned rows with the source bitmaps, hold
 * units beyond the cache, and check that damaged files are refused.
 */
#include "graphics/Mbf.h"

#include "graphics/Arcload.h"
#include "graphics/MbfFormat.h"
#include "platform/ByteReader.h"
#include "platform/Files.h"
#include "platform/MessageBoxes.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/MbfWriter.h"
#include "tests/fixtures/TempDir.h"
#include "tests/graphics/AllocationProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using fixtures::MakeBmp;
using fixtures::MbfWriter;
using Bytes = std::vector<std::uint8_t>;

// The stored rows of a unit, to compare with the rows of the picture it came from.
Bytes RowsOf(const TDIBUnit* unit) {
    // An unloaded or blank unit gives no bytes, so a comparison fails as a test instead of reading
    // through a null pointer.
    if (!unit || !unit->Pixels) return {};
    return Bytes(unit->Pixels, unit->Pixels + static_cast<std::size_t>(unit->Stride) * unit->Height);
}

// Slot 0 is the front of the cache; -1 marks an empty slot.
std::vector<int> Slots(const TMBF& set) { return {set.Recent[0], set.Recent[1], set.Recent[2], set.Recent[3]}; }

// Looks at the entries directly, because GetUnit would read a lazy entry and change the cache
// being examined.
std::vector<int> LoadedEntries(const TMBF& set) {
    std::vector<int> loaded;
    for (int i = 0; i < static_cast<int>(set.Entries.size()); ++i)
        if (set.Entries[static_cast<std::size_t>(i)]->Unit) loaded.push_back(i);
    return loaded;
}

class MbfTest : public ::testing::Test {
protected:
    // Writes the set behind a few bytes of something else, as in an archive,
    // and loads it from a handle positioned at its first byte.
    bool LoadSet(TMBF& set, const Bytes& bytes) {
        Bytes file(Lead + bytes.size(), 0xEE);
        std::copy(bytes.begin(), bytes.end(), file.begin() + Lead);
        Dir.Write("set.mbf", file);
        const platform::FileHandle handle = platform::FileOpenRead(SetPath());
        EXPECT_NE(handle, platform::NoFileHandle);
        platform::FileSeek(handle, Lead, platform::SeekFrom::Begin);
        // Load takes over the handle and closes it, on failure too, so nothing here does. The path
        // goes along because lazy reads open the file again.
        return set.Load(SetPath(), handle);
    }
    std::string SetPath() const { return Dir / "set.mbf"; }

    // Six 24- and 32-bit pictures named A to F with their own positions.
    MbfWriter SixPictures() {
        MbfWriter w;
        // Widths run 2, 3, 4, 2, 3, 4 and odd indices have 32 bits. A second call appends six more
        // made from the same arguments, so Pictures[0] to Pictures[5] describe either set.
        for (int i = 0; i < 6; ++i) {
            Pictures.push_back(MakeBmp(2 + i % 3, 3, i % 2 ? 32 : 24, 100 + i, -10 + i, 20 + i));
            w.Add(std::string(1, static_cast<char>('A' + i)), Pictures.back());
        }
        return w;
    }

    // Runs after each test, so a handle left open fails the test that leaked it.
    void TearDown() override { EXPECT_EQ(platform::OpenFileHandleCount(), HandlesBefore); }

    // Not zero, so offsets counted from the start of the set instead of the file would read the
    // wrong bytes.
    static constexpr std::uint32_t Lead = 7;
    fixtures::TempDir Dir;
    std::vector<Bytes> Pictures;
    // Taken when the fixture is constructed, so handles open before the test do not count.
    const int HandlesBefore = platform::OpenFileHandleCount();
};

TEST_F(MbfTest, ReadsASmallSetWholeAndClosesTheHandle) {
    MbfWriter w = SixPictures();
    const Bytes bytes = w.Build();
    // The layout describes the set just built, with positions from its first byte; hence Lead is
    // added to compare file offsets.
    const MbfWriter::Layout layout = w.LastLayout();
    TMBF set;
    ASSERT_TRUE(LoadSet(set, bytes));
    EXPECT_EQ(platform::OpenFileHandleCount(), HandlesBefore);
    EXPECT_FALSE(set.Lazy);
    EXPECT_EQ(set.Path, SetPath());
    EXPECT_EQ(set.Base, nullptr);
    ASSERT_EQ(set.GetCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const tagUNITCASH& entry = *set.Entries[static_cast<std::size_t>(i)];
        EXPECT_EQ(entry.Name, std::string(1, static_cast<char>('A' + i)));
        EXPECT_EQ(entry.Offset, Lead + layout.Pictures[static_cast<std::size_t>(i)]);
        TDIBUnit* unit = set.GetUnit(i);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit, entry.Unit.get());
        EXPECT_EQ(unit->Name, entry.Name);
        EXPECT_EQ(unit->X, -10 + i);
        EXPECT_EQ(unit->Y, 20 + i);
        EXPECT_EQ(unit->HasAlpha, i % 2 == 1);
        EXPECT_EQ(RowsOf(unit), fixtures::BmpRows(Pictures[static_cast<std::size_t>(i)]));
        EXPECT_EQ(set.HoldUnit(i), unit);
    }
    // A set read whole has no cache.
    EXPECT_EQ(set.CacheCount, 0);
    EXPECT_EQ(Slots(set), (std::vector<int>{-1, -1, -1, -1}));
}

TEST_F(MbfTest, TheStatedTotalSizeDecidesLazyReading) {
    // The stated size decides, not the real one: these files are tiny. The threshold itself counts
    // as lazy, and 0xFFFFFFFF would be -1 if compared as signed.
    struct Case {
        std::uint32_t TotalSize;
        bool Lazy;
    } cases[] = {
        {MbfLazyThreshold - 1, false},
        {MbfLazyThreshold, true},
        {0xFFFFFFFF, true},  // the comparison is unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.TotalSize);
        MbfWriter w;
        const Bytes base = MakeBmp(4, 2, 24, 1, 5, 6);
        w.SetBase(base);
        w.Add("one", MakeBmp(1, 1, 24, 2));
        w.SetTotalSize(c.TotalSize);
        TMBF set;
        ASSERT_TRUE(LoadSet(set, w.Build()));
        EXPECT_EQ(set.Lazy, c.Lazy);
        EXPECT_EQ(set.Entries[0]->Unit != nullptr, !c.Lazy);
        // The base is read at once either way.
        ASSERT_NE(set.Base, nullptr);
        EXPECT_EQ(RowsOf(set.Base.get()), fixtures::BmpRows(base));
        EXPECT_EQ(set.Base->X, 5);
    }
}

TEST_F(MbfTest, TheBaseImageTakesTheFirstNameRecord) {
    MbfWriter w;
    const Bytes base = MakeBmp(3, 3, 32, 9);
    w.SetBase(base, "ignored");
    w.Add("second", MakeBmp(1, 2, 24, 10));
    w.Add("third", MakeBmp(2, 1, 24, 11));
    const Bytes bytes = w.Build();
    // The base uses up one name record without being counted: three records, but the count at byte
    // 4 says 2. Entry 0 therefore takes the second record, and the base's own name is dropped.
    EXPECT_EQ(w.LastLayout().Records.size(), 3u);
    EXPECT_EQ(platform::LoadU32(&bytes[4]), 2u);
    TMBF set;
    ASSERT_TRUE(LoadSet(set, bytes));
    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.Entries[0]->Name, "second");
    EXPECT_EQ(set.Entries[1]->Name, "third");
    EXPECT_EQ(set.FindUnit("ignored"), nullptr);
    EXPECT_EQ(RowsOf(set.Base.get()), fixtures::BmpRows(base));
    EXPECT_EQ(set.Base->Name, "");
}

TEST_F(MbfTest, TheCacheKeepsFourAndEvictsSlotThree) {
    MbfWriter w = SixPictures();
    w.MakeLazy();
    TMBF set;
    ASSERT_TRUE(LoadSet(set, w.Build()));
    ASSERT_TRUE(set.Lazy);
    EXPECT_TRUE(LoadedEntries(set).empty());

    const int A = 0, B = 1, C = 2, D = 3, E = 4, F = 5;
    for (int i : {A, B, C, D, E}) {
        TDIBUnit* unit = set.GetUnit(i);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(RowsOf(unit), fixtures::BmpRows(Pictures[static_cast<std::size_t>(i)]));
        EXPECT_EQ(unit->Name, std::string(1, static_cast<char>('A' + i)));
        EXPECT_EQ(unit->X, -10 + i);
    }
    // A to D fill slots 0 to 3; with the cache full, E replaces what is in slot 3, so D goes
    // although A is older.
    EXPECT_EQ(Slots(set), (std::vector<int>{A, B, C, E}));
    EXPECT_EQ(LoadedEntries(set), (std::vector<int>{A, B, C, E}));
    EXPECT_EQ(set.CacheCount, 4);

    ASSERT_NE(set.GetUnit(B), nullptr);  // a hit in slot 1
    EXPECT_EQ(Slots(set), (std::vector<int>{B, A, C, E}));

    ASSERT_NE(set.FindUnit("F"), nullptr);  // a miss: E goes
    EXPECT_EQ(Slots(set), (std::vector<int>{B, A, C, F}));
    EXPECT_EQ(LoadedEntries(set), (std::vector<int>{A, B, C, F}));

    // Every read reopened the file and closed it again.
    EXPECT_EQ(platform::OpenFileHandleCount(), HandlesBefore);
}

TEST_F(MbfTest, ASetAskedToBeReadWholeIsNeverLazy) {
    MbfWriter w = SixPictures();
    for (std::uint32_t size : {MbfLazyThreshold, 0xFFFFFFFFu}) {
        SCOPED_TRACE(size);
        w.SetTotalSize(size);
        TMBF set;
        // Set before Load, which is where the choice between whole and lazy reading is made.
        set.ReadWhole = true;
        ASSERT_TRUE(LoadSet(set, w.Build()));
        EXPECT_FALSE(set.Lazy);
        EXPECT_EQ(LoadedEntries(set), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(RowsOf(set.GetUnit(5)), fixtures::BmpRows(Pictures[5]));
    }
}

TEST_F(MbfTest, FindUnitComparesNamesExactly) {
    MbfWriter w;
    w.Add("ok", MakeBmp(1, 1, 24, 1));
    w.Add("OK", MakeBmp(1, 1, 24, 2));
    w.Add("クリア", MakeBmp(1, 1, 24, 3));
    w.Add("ok", MakeBmp(1, 1, 24, 4));
    // The same names have to be found in both modes; w turns lazy on the second pass.
    for (bool lazy : {false, true}) {
        SCOPED_TRACE(lazy);
        if (lazy) w.MakeLazy();
        TMBF set;
        ASSERT_TRUE(LoadSet(set, w.Build()));
        ASSERT_EQ(set.Lazy, lazy);
        struct Case {
            const char* Name;
            int Index;
        } cases[] = {
            {"ok", 0},  // the first of two equal names
            {"OK", 1},
            {"Ok", -1},
            {"oK", -1},
            {"クリア", 2},
            {"クリ", -1},
            {"", -1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            EXPECT_EQ(set.FindIndex(c.Name), c.Index);
            TDIBUnit* unit = set.FindUnit(c.Name);
            if (c.Index < 0) {
                EXPECT_EQ(unit, nullptr);
            } else {
                ASSERT_NE(unit, nullptr);
                EXPECT_EQ(unit, set.Entries[static_cast<std::size_t>(c.Index)]->Unit.get());
            }
        }
        // An index just outside either end gives null, unlike a failed read, which gives a blank
        // unit.
        EXPECT_EQ(set.GetUnit(-1), nullptr);
        EXPECT_EQ(set.GetUnit(set.GetCount()), nullptr);
    }
}

TEST_F(MbfTest, AHeldUnitOutlivesTheCache) {
    MbfWriter w = SixPictures();
    w.MakeLazy();
    TMBF set;
    ASSERT_TRUE(LoadSet(set, w.Build()));

    // One held before it was ever read, one read through the cache first.
    TDIBUnit* first = set.HoldUnit(0);
    TDIBUnit* second = set.GetUnit(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(set.HoldUnit(1), second);
    EXPECT_EQ(Slots(set), (std::vector<int>{1, -1, -1, -1}));  // the first took no slot

    // Misses fill the slots to 1, 2, 3, 4; the repeated 4 is then a hit in slot 3 and swaps with
    // slot 0, which puts the held entry 1 where the next miss evicts.
    for (int i : {2, 3, 4, 4}) ASSERT_NE(set.GetUnit(i), nullptr);
    EXPECT_EQ(Slots(set), (std::vector<int>{4, 2, 3, 1}));
    // The held unit leaves slot 3 but stays in memory.
    ASSERT_NE(set.GetUnit(5), nullptr);
    EXPECT_EQ(Slots(set), (std::vector<int>{4, 2, 3, 5}));
    // Six units are loaded with four slots: 0 and 1 are kept by being held, the others by their
    // slots.
    EXPECT_EQ(LoadedEntries(set), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    // Both are still the same, whole units (the sanitizer would catch a freed one).
    EXPECT_EQ(set.GetUnit(0), first);
    EXPECT_EQ(set.GetUnit(1), second);
    EXPECT_EQ(RowsOf(first), fixtures::BmpRows(Pictures[0]));
    EXPECT_EQ(RowsOf(second), fixtures::BmpRows(Pictures[1]));
    EXPECT_EQ(first->Name, "A");
}

TEST_F(MbfTest, AFailedLazyReadIsTriedAgain) {
    MbfWriter w = SixPictures();
    w.MakeLazy();
    TMBF set;
    ASSERT_TRUE(LoadSet(set, w.Build()));
    const std::string away = Dir / "away.mbf";
    // Moving the file away makes the read fail, since a lazy set opens it by path when a picture
    // is needed.
    ASSERT_EQ(std::rename(SetPath().c_str(), away.c_str()), 0);

    TDIBUnit* blank = set.GetUnit(2);
    ASSERT_NE(blank, nullptr);  // a unit that draws nothing
    EXPECT_EQ(blank->Pixels, nullptr);
    EXPECT_EQ(blank->Width, 0);
    EXPECT_EQ(blank->Name, "C");
    // The blank unit is not stored in the entry and takes no slot, nor can it be held. Had it been
    // stored, the picture would stay blank after the file is back.
    EXPECT_EQ(set.Entries[2]->Unit, nullptr);
    EXPECT_EQ(set.CacheCount, 0);
    EXPECT_EQ(set.GetUnit(2), blank);
    EXPECT_EQ(set.HoldUnit(2), blank);
    EXPECT_FALSE(set.Entries[2]->Held);

    ASSERT_EQ(std::rename(away.c_str(), SetPath().c_str()), 0);
    TDIBUnit* unit = set.GetUnit(2);
    ASSERT_NE(unit, nullptr);
    EXPECT_NE(unit, blank);
    EXPECT_EQ(RowsOf(unit), fixtures::BmpRows(Pictures[2]));
    EXPECT_EQ(Slots(set), (std::vector<int>{2, -1, -1, -1}));

    // A file that changed under the set: the picture is no longer there.
    Dir.Write("set.mbf", Bytes(Lead + 40, 0));
    // 47 zero bytes are left, so entry 3 fails; the count stays at 1 for entry 2, which was read
    // before.
    EXPECT_EQ(set.GetUnit(3)->Pixels, nullptr);
    EXPECT_EQ(set.CacheCount, 1);
}

TEST_F(MbfTest, PicturesFollowTheirFileSizeFields) {
    // A picture with bytes after its rows that its file size counts: the next
    // picture starts behind them, read whole or lazily.
    Bytes padded = MakeBmp(2, 2, 24, 1);
    // Five extra bytes, added to the size field at byte 2 of the bitmap. A reader that worked out
    // the length from width and height would look for the next picture five bytes early.
    padded.insert(padded.end(), {1, 2, 3, 4, 5});
    platform::StoreU32(&padded[2], static_cast<std::uint32_t>(padded.size()));
    const Bytes next = MakeBmp(3, 1, 32, 2, 4, 4);
    MbfWriter w;
    w.Add("padded", padded);
    w.Add("next", next);
    for (bool lazy : {false, true}) {
        SCOPED_TRACE(lazy);
        if (lazy) w.MakeLazy();
        TMBF set;
        ASSERT_TRUE(LoadSet(set, w.Build()));
        EXPECT_EQ(set.Entries[1]->Offset, Lead + w.LastLayout().Pictures[1]);
        EXPECT_EQ(RowsOf(set.FindUnit("next")), fixtures::BmpRows(next));
    }
}

TEST_F(MbfTest, LoadsFromAnArchiveEntry) {
    MbfWriter eager = SixPictures();
    MbfWriter lazy = SixPictures();
    lazy.MakeLazy();
    fixtures::ArcgWriter arcg;
    arcg.Add("data", "readme.txt", "something first");
    arcg.Add("data", "Eager.mbf", eager.Build());
    arcg.Add("data", "Lazy.mbf", lazy.Build());
    const std::string archive = Dir / "Pelmira.arc";
    ASSERT_TRUE(arcg.WriteTo(archive));
    platform::RecordedMessageBoxes messages;
    TArcLoad arc(messages);
    ASSERT_TRUE(arc.Open(archive));

    for (const char* name : {"data\\Eager.mbf", "data\\Lazy.mbf"}) {
        SCOPED_TRACE(name);
        TMBF set;
        // Locate leaves the archive's handle at the entry and Load closes it; Reset then makes the
        // loader ready for the next Locate.
        ASSERT_TRUE(arc.Locate(name));
        EXPECT_TRUE(set.Load(arc.FileName, arc.Handle));
        arc.Reset();
        EXPECT_EQ(platform::OpenFileHandleCount(), HandlesBefore);
        ASSERT_EQ(set.GetCount(), 6);
        // Backwards, so reads do not follow file order; with six pictures and four slots, the lazy
        // set also evicts on 1 and 0.
        for (int i = 5; i >= 0; --i)
            EXPECT_EQ(RowsOf(set.GetUnit(i)), fixtures::BmpRows(Pictures[static_cast<std::size_t>(i)]));
    }
    EXPECT_TRUE(messages.Boxes.empty());
}

TEST_F(MbfTest, LaterLoadsKeepTheNameAndStayLazy) {
    MbfWriter lazy = SixPictures();
    lazy.MakeLazy();
    MbfWriter eager;
    eager.Add("only", MakeBmp(1, 1, 24, 5));
    TMBF set;
    set.Name = "SysMenu.mbf";
    ASSERT_TRUE(LoadSet(set, lazy.Build()));
    ASSERT_NE(set.GetUnit(0), nullptr);
    EXPECT_EQ(set.CacheCount, 1);
    // Loading a small set into an object that was lazy keeps it lazy, so the new entry is read on
    // demand. The cache has to be emptied, as its indices belonged to the old entries.
    ASSERT_TRUE(LoadSet(set, eager.Build()));
    EXPECT_TRUE(set.Lazy);
    EXPECT_EQ(set.CacheCount, 0);
    EXPECT_EQ(Slots(set), (std::vector<int>{-1, -1, -1, -1}));
    ASSERT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.Entries[0]->Unit, nullptr);
    EXPECT_NE(set.GetUnit(0)->Pixels, nullptr);
    EXPECT_EQ(set.Name, "SysMenu.mbf");
}

// The entry count is bounded by what the file can hold, not by a fixed cap,
// so large sets still open.
TEST_F(MbfTest, LargeSetsOpen) {
    MbfWriter w;
    const Bytes tiny = MakeBmp(1, 1, 24, 0);
    for (int i = 0; i < 5000; ++i) w.Add("e" + std::to_string(i), tiny);
    // The set is lazy, so opening it handles 5,000 names without creating 5,000 units.
    w.MakeLazy();
    TMBF set;
    ASSERT_TRUE(LoadSet(set, w.Build()));
    EXPECT_EQ(set.GetCount(), 5000);
    EXPECT_EQ(set.FindIndex("e4999"), 4999);
    EXPECT_NE(set.FindUnit("e4999")->Pixels, nullptr);
}

// A damaged picture in a lazy set is refused by its header every time it is
// asked for, without allocating the pixels the header claims.
TEST_F(MbfTest, ADamagedLazyEntryAllocatesNothingOfItsClaim) {
    Bytes claim = MakeBmp(4, 1, 32, 0);
    claim.resize(54);
    // Size 54 agrees with the shortened picture, so the set itself loads and the damage shows when
    // entry 1 is read.
    platform::StoreU32(&claim[2], 54);
    // The height field, at byte 22 of the bitmap: the claim is 244,515,584 bytes of pixels, with
    // none behind the header.
    platform::StoreU32(&claim[14 + 8], 15282224); // 4 x 15,282,224 x 4 bytes
    MbfWriter w;
    w.Add("good", MakeBmp(2, 2, 24, 1));
    w.Add("claim", claim);
    w.MakeLazy();
    TMBF set;
    ASSERT_TRUE(LoadSet(set, w.Build()));
    // Created after loading, so it measures the reads alone. Failed reads are not remembered,
    // which is why three are made; the largest allocation has to stay below 1 MiB.
    AllocationProbe probe;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(set.GetUnit(1)->Pixels, nullptr);
    EXPECT_LT(probe.Largest(), std::size_t{1} << 20);
    EXPECT_NE(set.GetUnit(0)->Pixels, nullptr);
}

TEST_F(MbfTest, AnEmptySetIsASet) {
    TMBF set;
    // No entries is a valid count: Load succeeds, and index 0 is already out of range.
    ASSERT_TRUE(LoadSet(set, MbfWriter().Build()));
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.GetUnit(0), nullptr);
}

// Each damage makes the load fail, closes the handle and leaves the set as it
// was; the sanitizers watch the reads.
TEST_F(MbfTest, DamagedSetsAreRefused) {
    using Damage = std::function<void(Bytes&, const MbfWriter::Layout&)>;
    // Apply works on the set before LoadSet puts the lead bytes in front, so layout positions
    // index it directly.
    struct Case {
        const char* What;
        Damage Apply;
    } cases[] = {
        {"wrong magic", [](Bytes& b, auto&) { b[3] = '1'; }},
        {"header cut short", [](Bytes& b, auto&) { b.resize(20); }},
        {"negative entry count", [](Bytes& b, auto&) { platform::StoreU32(&b[4], 0xFFFFFFFF); }},
        {"entry count past what the file holds", [](Bytes& b, auto&) { platform::StoreU32(&b[4], 0x7FFFFFFF); }},
        {"largest entry count with a base", [](Bytes& b, auto&) {
             // One more record for the base takes this count past the signed 32-bit range.
             platform::StoreU32(&b[4], 0x7FFFFFFF);
             platform::StoreU32(&b[12], MbfHasBase);
         }},
        {"names block as long as the file", [](Bytes& b, auto&) {
             platform::StoreU32(&b[4], 1000);
             platform::StoreU32(&b[8], static_cast<std::uint32_t>(b.size()));
         }},
        {"more entries than records", [](Bytes& b, auto&) { platform::StoreU32(&b[4], 4); }},
        {"base flag without its record", [](Bytes& b, auto&) { platform::StoreU32(&b[12], MbfHasBase); }},
        {"names end inside the header", [](Bytes& b, auto&) { platform::StoreU32(&b[8], 16); }},
        {"names end past the file", [](Bytes& b, auto&) { platform::StoreU32(&b[8], static_cast<std::uint32_t>(b.size() + 1)); }},
        {"record length 0", [](Bytes& b, auto& l) { b[l.Records[0]] = 0; }},
        {"record length negative", [](Bytes& b, auto& l) { b[l.Records[1]] = 0x80; }},
        {"record without room for a name", [](Bytes& b, auto& l) { b[l.Records[0]] = 2; }},
        {"record past the names end", [](Bytes& b, auto& l) { b[l.Records[2]] = 100; }},
        {"name without its zero", [](Bytes& b, auto& l) { b[l.Records[1] + 5] = 'x'; }},
        {"picture of another kind", [](Bytes& b, auto& l) { b[l.Pictures[1] + 1] = 'A'; }},
        {"picture size below its headers", [](Bytes& b, auto& l) { platform::StoreU32(&b[l.Pictures[0] + 2], 53); }},
        {"picture size past the file", [](Bytes& b, auto& l) { platform::StoreU32(&b[l.Pictures[2] + 2], 0x7FFFFFFF); }},
        {"picture size wrapping", [](Bytes& b, auto& l) { platform::StoreU32(&b[l.Pictures[1] + 2], 0xFFFFFFFF); }},
        {"cut in the names", [](Bytes& b, auto& l) { b.resize(l.Records[1] + 1); }},
        {"cut in a picture header", [](Bytes& b, auto& l) { b.resize(l.Pictures[1] + 10); }},
        {"cut in the last picture", [](Bytes& b, auto&) { b.resize(b.size() - 1); }},
    };
    for (bool lazy : {false, true}) {
        MbfWriter w;
        w.Add("one", MakeBmp(2, 2, 24, 1));  // records of names "one", "two", "six"
        w.Add("two", MakeBmp(1, 3, 32, 2));
        w.Add("six", MakeBmp(3, 1, 24, 3));
        if (lazy) w.MakeLazy();
        const Bytes good = w.Build();
        const MbfWriter::Layout layout = w.LastLayout();
        // Guards the offsets used above: a record is 2 bytes, the name and a zero, so "two" takes
        // 2 + 3 + 1 = 6 and its zero is at byte 5, which one case overwrites.
        ASSERT_EQ(good[layout.Records[1]], 6);

        MbfWriter earlier;
        earlier.Add("kept", MakeBmp(1, 1, 24, 7));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.What) + (lazy ? ", lazy" : ", whole"));
            // A copy per case, so damages do not add up.
            Bytes bytes = good;
            c.Apply(bytes, layout);

            TMBF fresh;
            EXPECT_FALSE(LoadSet(fresh, bytes));
            EXPECT_EQ(platform::OpenFileHandleCount(), HandlesBefore);
            EXPECT_EQ(fresh.GetCount(), 0);
            EXPECT_EQ(fresh.Base, nullptr);
            EXPECT_FALSE(fresh.Lazy);
            EXPECT_EQ(fresh.Path, "");

            TMBF loaded;
            ASSERT_TRUE(LoadSet(loaded, earlier.Build()));
            EXPECT_FALSE(LoadSet(loaded, bytes));
            EXPECT_EQ(platform::OpenFileHandleCount(), HandlesBefore);
            // The earlier set was read whole, so its unit can still be found after LoadSet has
            // overwritten the file. Lazy must not be taken from a refused set either.
            ASSERT_EQ(loaded.GetCount(), 1);
            EXPECT_NE(loaded.FindUnit("kept"), nullptr);
            EXPECT_FALSE(loaded.Lazy);
        }
        // The undamaged set loads, so each case failed by its own damage.
        TMBF set;
        EXPECT_TRUE(LoadSet(set, good));
        EXPECT_EQ(set.GetCount(), 3);
    }
}

TEST_F(MbfTest, ABadHandleFailsQuietly) {
    // Nothing was opened, so the handle count in TearDown has to come out even here too.
    TMBF set;
    EXPECT_FALSE(set.Load("nowhere.mbf", platform::NoFileHandle));
    EXPECT_EQ(set.GetCount(), 0);
}

} // namespace
