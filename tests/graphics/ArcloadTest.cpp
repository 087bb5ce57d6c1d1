#include "graphics/Arcload.h"

#include "platform/ByteReader.h"
#include "platform/Files.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <utime.h>

namespace {

using fixtures::ArcgWriter;

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class ArchiveTest : public ::testing::Test {
protected:
    // An archive with a few directories, names that need case folding, a
    // double-byte name holding 0x5C, an empty directory name and duplicates.
    void SetUp() override {
        ArcgWriter w;
        w.Add("SE", "click.wav", "click-data");
        w.Add("SE", "focus.wav", "focus-data");
        w.Add("EV", "表示.bmp", "ev-hyouji");        // 0x95 0x5C inside
        w.Add("EV", "ア.bmp", "ev-a");               // 0x83 0x41: trail byte 'A'
        w.Add("", "表.txt", "root-hyou");
        w.Add("", "Readme.TXT", "root-readme");
        w.Add("Dup", "same.bin", "first");
        w.Add("Dup", "SAME.bin", "second");
        w.AddDuplicateDirectory("dup", "other.bin", Bytes("shadowed"));
        Path = Dir / "Pelmira.arc";
        ASSERT_TRUE(w.WriteTo(Path));
        Layout = w.LastLayout();
    }

    std::string ReadEntry(TArcLoad& arc) {
        std::string data(arc.Size, '\0');
        EXPECT_EQ(arc.Read(data.data(), static_cast<std::int32_t>(arc.Size)), static_cast<std::int32_t>(arc.Size));
        return data;
    }

    fixtures::TempDir Dir;
    std::string Path;
    ArcgWriter::Layout Layout;
    platform::RecordedMessageBoxes Messages;
};

TEST_F(ArchiveTest, LocatesEntriesByFoldedNames) {
    TArcLoad arc(Messages);
    ASSERT_TRUE(arc.Open(Path));
    EXPECT_EQ(arc.Handle, platform::NoFileHandle);

    struct Case {
        const char* Name;
        const char* Data;
        int FileNo;
    } cases[] = {
        {"SE\\click.wav", "click-data", 0},
        {"se\\FOCUS.WAV", "focus-data", 1},
        {"EV\\表示.bmp", "ev-hyouji", 0},
        {"ev\\ア.BMP", "ev-a", 1},
        {"表.txt", "root-hyou", 0},      // no separator: the empty directory
        {"readme.txt", "root-readme", 1},
        {"\\Readme.txt", "root-readme", 1}, // an empty directory part, spelt out
        {"DUP\\same.bin", "first", 0},   // duplicates: the first in index order
        {"dup\\Same.BIN", "first", 0},
    };
    const int before = platform::OpenFileHandleCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(arc.Locate(c.Name));
        EXPECT_NE(arc.Handle, platform::NoFileHandle);
        EXPECT_EQ(arc.FileNo, c.FileNo);
        EXPECT_EQ(arc.Size, std::strlen(c.Data));
        EXPECT_EQ(platform::FileTell(arc.Handle), arc.Offset);
        EXPECT_EQ(ReadEntry(arc), c.Data);
        arc.Close();
        EXPECT_EQ(arc.Handle, platform::NoFileHandle);
    }
    EXPECT_EQ(platform::OpenFileHandleCount(), before);
    EXPECT_TRUE(Messages.Boxes.empty());
}

TEST_F(ArchiveTest, MissingEntriesShowTheWholeName) {
    TArcLoad arc(Messages);
    ASSERT_TRUE(arc.Open(Path));
    const char* missing[] = {
        "SE\\nothing.wav",   // directory exists, file does not
        "BGM\\click.wav",    // no such directory
        "EV\\ヂ.bmp",        // 0x83 0x61: differs from ア only in a double-byte character
        "other.bin",         // only in the shadowed second "dup" directory
        "EV\\表",            // a prefix is not a match
    };
    for (const char* name : missing) {
        SCOPED_TRACE(name);
        Messages.Boxes.clear();
        EXPECT_FALSE(arc.Locate(name));
        ASSERT_EQ(Messages.Boxes.size(), 1u);
        EXPECT_EQ(Messages.Boxes[0].Text, std::string("ファイルが見つかりません:") + name);
        EXPECT_EQ(arc.Handle, platform::NoFileHandle);
    }
    Messages.Boxes.clear();
    for (const char* name : missing) EXPECT_EQ(arc.FindIndex(name), -1);
    EXPECT_TRUE(Messages.Boxes.empty());
}

TEST_F(ArchiveTest, FindIndexLeavesTheHandleAtTheEntry) {
    TArcLoad arc(Messages);
    ASSERT_TRUE(arc.Open(Path));
    EXPECT_EQ(arc.FindIndex("se\\focus.wav"), 1);
    ASSERT_NE(arc.Handle, platform::NoFileHandle);
    EXPECT_EQ(ReadEntry(arc), "focus-data");
    arc.Close();
    EXPECT_TRUE(Messages.Boxes.empty());
}

TEST_F(ArchiveTest, ResetAfterALoaderClosedTheHandle) {
    TArcLoad arc(Messages);
    ASSERT_TRUE(arc.Open(Path));
    const int before = platform::OpenFileHandleCount();
    ASSERT_TRUE(arc.Locate("SE\\click.wav"));
    platform::FileClose(arc.Handle); // what a closing loader does
    arc.Reset();
    EXPECT_EQ(arc.Handle, platform::NoFileHandle);
    EXPECT_EQ(arc.Size, 0u);
    EXPECT_EQ(arc.Offset, 0u);
    arc.Close(); // nothing left to close
    EXPECT_EQ(platform::OpenFileHandleCount(), before);
    char byte;
    EXPECT_EQ(arc.Read(&byte, 1), 0);
    ASSERT_TRUE(arc.Locate("SE\\focus.wav"));
    EXPECT_EQ(ReadEntry(arc), "focus-data");
    arc.Close();
}

TEST_F(ArchiveTest, ArchiveGoneAfterOpen) {
    TArcLoad arc(Messages);
    ASSERT_TRUE(arc.Open(Path));
    ASSERT_EQ(::unlink(Path.c_str()), 0);
    EXPECT_FALSE(arc.Locate("SE\\focus.wav"));
    ASSERT_EQ(Messages.Boxes.size(), 1u);
    EXPECT_EQ(Messages.Boxes[0].Text, "ファイルが開けません:SE\\focus.wav");
    EXPECT_EQ(arc.Handle, platform::NoFileHandle);
    EXPECT_EQ(arc.Size, 10u);
    EXPECT_EQ(arc.Offset, Layout.EntryOffsets[1]);
}

TEST_F(ArchiveTest, NamePartsLongerThan127BytesFail) {
    const std::string long127(127, 'a'), long128(128, 'a');
    ArcgWriter w;
    w.Add(long127, long127, "ok");
    w.Add(long128, "x", "too long");
    w.Add("d", long128, "too long");
    ASSERT_TRUE(w.WriteTo(Path));
    TArcLoad arc(Messages);
    ASSERT_TRUE(arc.Open(Path));
    EXPECT_EQ(arc.FindIndex(long127 + "\\" + long127), 0);
    arc.Close();
    EXPECT_EQ(arc.FindIndex(long128 + "\\x"), -1);
    EXPECT_EQ(arc.FindIndex("d\\" + long128), -1);
}

TEST_F(ArchiveTest, OpenRecordsTheFileDate) {
    // 2004-03-05 06:07:08 local time.
    tm t{};
    t.tm_year = 104;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 6;
    t.tm_min = 7;
    t.tm_sec = 8;
    t.tm_isdst = -1;
    const time_t when = mktime(&t);
    utimbuf times{when, when};
    ASSERT_EQ(::utime(Path.c_str(), &times), 0);
    TArcLoad arc(Messages);
    ASSERT_TRUE(arc.Open(Path));
    const std::int32_t expected = ((2004 - 1980) << 9 | 3 << 5 | 5) << 16 | (6 << 11 | 7 << 5 | 4);
    EXPECT_EQ(arc.FileDate, expected);
    EXPECT_EQ(arc.FileName, Path);
}

TEST_F(ArchiveTest, MissingFileChangesNothing) {
    TArcLoad arc(Messages);
    ASSERT_TRUE(arc.Open(Path));
    EXPECT_FALSE(arc.Open(Dir / "none.arc"));
    EXPECT_EQ(arc.FileName, Path);
    EXPECT_TRUE(arc.Locate("SE\\click.wav"));
    arc.Close();
}

TEST(ArchiveNames, Split) {
    struct Case {
        const char* Name;
        const char* Dir;
        const char* File;
    } cases[] = {
        {"EV\\a.bmp", "EV", "a.bmp"},
        {"a.bmp", "", "a.bmp"},
        {"A\\B\\c", "A\\B", "c"},
        {"A\\\\c", "A\\", "c"},       // only one trailing backslash goes
        {"C:x.bmp", "C:", "x.bmp"},    // a colon splits and stays
        {"表\\示", "表", "示"},        // 0x95 0x5C is not a separator
        {"EV\\", "EV", ""},
    };
    for (const Case& c : cases) {
        std::string dir, file;
        SplitArcgName(c.Name, dir, file);
        EXPECT_EQ(dir, c.Dir) << c.Name;
        EXPECT_EQ(file, c.File) << c.Name;
    }
}

// Damaged archives: every one makes Open fail, leaves no handle open and
// lets no later lookup read outside the index.
class DamagedArchive : public ::testing::TestWithParam<int> {};

TEST_P(DamagedArchive, OpenFails) {
    fixtures::TempDir dir;
    ArcgWriter w;
    w.Add("SE", "click.wav", "click-data");
    w.Add("SE", "focus.wav", "focus-data");
    w.Add("BG", "a.bmp", "bg");
    std::vector<std::uint8_t> bytes = w.Build();
    const ArcgWriter::Layout l = w.LastLayout();
    auto put32 = [&](std::uint32_t at, std::uint32_t v) { platform::StoreU32(&bytes[at], v); };

    switch (GetParam()) {
    case 0: bytes[0] = 'X'; break;                                       // magic
    case 1: put32(4, 0x00020000); break;                                 // version
    case 2: put32(8, static_cast<std::uint32_t>(bytes.size())); break;   // index past the end
    case 3: put32(12, l.IndexSize + 1); break;                           // index runs past the end
    case 4: put32(8, 0xFFFFFFF0u); break;                                // offset + size overflow 32 bits
    case 5: platform::StoreU16(&bytes[16], 3); break;                    // more directories than records
    case 6: put32(l.DirectoryRecords[0] + 1 + 3, l.IndexOffset - 1); break;          // table before the block
    case 7: put32(l.DirectoryRecords[0] + 1 + 3, l.IndexOffset + l.IndexSize); break; // table after it
    case 8: put32(l.DirectoryRecords[0] + 1 + 3 + 4, 1000000); break;     // count runs past the block
    case 9: put32(l.DirectoryRecords[1] + 1 + 3 + 4, 2); break;           // the last table, one record too many
    case 10: bytes[l.DirectoryRecords[0]] = 0xFF; break;                  // head length past the block
    case 11: bytes[l.DirectoryRecords[0]] = 1; break;                     // head shorter than its zero
    case 12: bytes[l.DirectoryRecords[0] + 3] = 'X'; break;               // "SE" loses its zero
    case 13: bytes[l.FileTables[1] + 2 + 1] = 'X'; bytes[l.FileTables[1]] = 2; break; // file name unterminated
    case 14: bytes.resize(20); break;                                     // header cut short
    case 15: bytes.resize(bytes.size() - 1); break;                       // index cut short
    }
    dir.Write("bad.arc", bytes);
    platform::RecordedMessageBoxes messages;
    TArcLoad arc(messages);
    const int before = platform::OpenFileHandleCount();
    EXPECT_FALSE(arc.Open(dir / "bad.arc"));
    EXPECT_EQ(platform::OpenFileHandleCount(), before);
    EXPECT_EQ(arc.Handle, platform::NoFileHandle);
    // A lookup in an archive that failed to open fails like a missing directory.
    EXPECT_FALSE(arc.Locate("SE\\click.wav"));
    ASSERT_EQ(messages.Boxes.size(), 1u);
    EXPECT_EQ(messages.Boxes[0].Text, "ファイルが見つかりません:SE\\click.wav");
    EXPECT_EQ(platform::OpenFileHandleCount(), before);
}

INSTANTIATE_TEST_SUITE_P(Index, DamagedArchive, ::testing::Range(0, 16));

TEST(ArchiveWithoutOpen, LookupFailsLikeAMissingDirectory) {
    platform::RecordedMessageBoxes messages;
    TArcLoad arc(messages);
    EXPECT_EQ(arc.Handle, platform::NoFileHandle);
    EXPECT_EQ(arc.Size, 0u);
    EXPECT_EQ(arc.Offset, 0u);
    EXPECT_EQ(arc.FindIndex("a"), -1);
    EXPECT_FALSE(arc.Locate("SE\\a"));
    ASSERT_EQ(messages.Boxes.size(), 1u);
}

} // namespace
