/*
 * Tests the settings record in three steps: its default contents and byte layout, its trip through
 * the save file, and the exchange of its large blocks with the player's tables. The file tests run
 * in a temporary current directory, where Read must come first: its outcome decides whether a
 * later Write may replace what is on disk. Expected images come from a separate writer that places
 * values by offset, so a shifted field shows as a byte difference.
 */
#include "shell/SystemData.h"

#include "platform/Files.h"
#include "platform/MessageBoxes.h"
#include "tests/fixtures/SystemDataWriter.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;
using fixtures::SystemDataWriter;

// The game's path has a backslash while the fixture uses Saves/ on disk, so these tests also
// depend on the separator being translated. The messages quote the path in its backslash form.
const std::string FileName = "Saves\\PelmiraX.SAV";
const std::string OpenMessage = "ファイルが開けません:Saves\\PelmiraX.SAV";
const std::string WriteMessage = "ファイルに書き込めません:Saves\\PelmiraX.SAV";

// Copies the fixed array into a vector so it can be compared directly with the writer's images and
// with file contents.
std::vector<std::uint8_t> Bytes(const std::array<std::uint8_t, SystemDataSize>& a) {
    return {a.begin(), a.end()};
}

// A game folder as the current directory, with the message boxes recorded.
class SystemDataFileTest : public ::testing::Test {
protected:
    // Here takes Dir's path and File takes Boxes, so each must stay declared after the member it
    // uses.
    SystemDataFileTest() : Here(Dir.Path()), File(Boxes) {}

    std::string SavePath() const { return Dir / "Saves/PelmiraX.SAV"; }
    void WriteSave(const std::vector<std::uint8_t>& bytes) const { Dir.Write("Saves/PelmiraX.SAV", bytes); }
    std::vector<std::uint8_t> ReadSave() const { return Dir.Read("Saves/PelmiraX.SAV"); }

    // Whether this user can read through the permission bits (root can).
    static bool PermissionsStop(const std::string& path) {
        // Tries a real open instead of looking at the mode bits, because root passes those bits.
        // True means the open failed.
        std::ifstream f(path, std::ios::binary);
        return !f.is_open();
    }

    fixtures::TempDir Dir;
    fixtures::ScopedCurrentDirectory Here;
    platform::RecordedMessageBoxes Boxes;
    SystemDataFile File;
};

TEST(SystemDataRecord, NewRecordIsTheFirstStartFileByteForByte) {
    EXPECT_EQ(Bytes(SerializeSystemData(NewSystemData())), SystemDataWriter().Bytes());
    // The image comparison covers the layout, and these checks tie the field names to their
    // values. A field swapped in both the record and the writer would still show here.
    const tagSYSTEMDATA r = NewSystemData();
    EXPECT_EQ(r.MessageSpeed, 1);
    EXPECT_EQ(r.TextShadow, 1);
    EXPECT_EQ(r.Reserved00D, 2);
    EXPECT_EQ(r.MusicVolume, 70);
    EXPECT_EQ(r.AutoWait, 30);
    EXPECT_EQ(r.Reserved060, 200);
    EXPECT_EQ(FaceNameOf(r), "");
}

TEST_F(SystemDataFileTest, FirstStartMakesTheFolderAndWritesTheNewRecord) {
    // A missing file is no error: Read gives the defaults without a message and creates the
    // folder, but leaves the file itself to Write.
    const tagSYSTEMDATA r = File.Read();
    EXPECT_EQ(File.LastOutcome(), SystemDataFile::Outcome::Missing);
    EXPECT_TRUE(fs::is_directory(Dir / "Saves"));
    EXPECT_FALSE(fs::exists(SavePath()));
    EXPECT_TRUE(Boxes.Boxes.empty());
    EXPECT_EQ(Bytes(SerializeSystemData(r)), SystemDataWriter().Bytes());

    ASSERT_TRUE(File.Write(r));
    EXPECT_EQ(ReadSave(), SystemDataWriter().Bytes());
    // Only the file: the temporary one beside it is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "Saves"), fs::directory_iterator{}), 1);
}

TEST_F(SystemDataFileTest, RoundTripKeepsEveryReservedByteAndClearsByte5F) {
    SystemDataWriter image;
    // Order matters: the noise fills the image first, then the magic and the face go over it. The
    // 64 zero bytes clear the whole face field, since the rewrite zero-fills after the name and
    // leftover noise there would differ.
    image.Noise(7).Text(0x000, "PLM1").Text(0x00E, std::string(64, '\0')).Text(0x00E, "ＭＳ 明朝");
    image.U8(0x05F, 0xA5).U16(0x050, 0x1234);
    WriteSave(image.Bytes());

    tagSYSTEMDATA r = File.Read();
    EXPECT_EQ(File.LastOutcome(), SystemDataFile::Outcome::Read);
    // The file holds 0x34 at 0x050 and 0x12 at 0x051.
    EXPECT_EQ(r.MusicVolume, 0x1234); // little-endian
    EXPECT_EQ(FaceNameOf(r), "ＭＳ 明朝");
    EXPECT_EQ(r.Reserved05F, 0);
    ASSERT_TRUE(File.Write(r));

    std::vector<std::uint8_t> expected = image.Bytes();
    // The single byte allowed to change: 0xA5 went in, and reading already made it 0.
    expected[0x05F] = 0;
    const std::vector<std::uint8_t> written = ReadSave();
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(written[i], expected[i]) << "offset " << i;
    EXPECT_TRUE(Boxes.Boxes.empty());
}

// Defaults belong to a missing or foreign file only. Once the magic matches, absent bytes count as
// zero, so the music volume is 0 here and not the 70 of a new record.
TEST_F(SystemDataFileTest, FileOfOnlyTheMagicReadsEverySettingZero) {
    WriteSave({'P', 'L', 'M', '1'});
    const tagSYSTEMDATA r = File.Read();
    EXPECT_EQ(File.LastOutcome(), SystemDataFile::Outcome::Read);
    std::vector<std::uint8_t> expected(SystemDataSize, 0);
    std::copy_n("PLM1", 4, expected.begin());
    EXPECT_EQ(Bytes(SerializeSystemData(r)), expected);
    EXPECT_EQ(r.MessageSpeed, 0);
    EXPECT_EQ(r.TextShadow, 0);
    EXPECT_EQ(r.MusicVolume, 0);
}

TEST_F(SystemDataFileTest, ShortLongAndForeignFiles) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> File;
        SystemDataFile::Outcome Outcome;
        std::vector<std::uint8_t> Record;
    };
    // Kept const and copied for each case, so that truncating or patching one image can't leak
    // into the next.
    const SystemDataWriter settings = SystemDataWriter().U16(0x050, 55).U16(0x052, 0x0144).U8(0x05F, 9);
    std::vector<std::uint8_t> longer = settings.Bytes();
    // The 100 extra bytes must be ignored. They are 0xEE so that they would stand out if they got
    // into the record.
    longer.resize(SystemDataSize + 100, 0xEE);
    const std::vector<Case> cases = {
        // Ends inside the effect volume: its low byte and all before it stay,
        // the rest is zero (0x0144 reads 0x44).
        {"short", SystemDataWriter(settings).Truncate(0x053).Bytes(), SystemDataFile::Outcome::Read,
         SystemDataWriter(settings).Truncate(0x053).Bytes()},
        {"longer", longer, SystemDataFile::Outcome::Read, SystemDataWriter(settings).U8(0x05F, 0).Bytes()},
        {"three bytes", {'P', 'L', 'M'}, SystemDataFile::Outcome::OtherMagic, SystemDataWriter().Bytes()},
        {"empty", {}, SystemDataFile::Outcome::OtherMagic, SystemDataWriter().Bytes()},
        {"save slot magic", SystemDataWriter(settings).Text(0, "PLM0").Bytes(), SystemDataFile::Outcome::OtherMagic,
         SystemDataWriter().Bytes()},
        {"lower case", SystemDataWriter(settings).Text(0, "plm1").Bytes(), SystemDataFile::Outcome::OtherMagic,
         SystemDataWriter().Bytes()},
    };
    // One File object serves all cases, so each Read must also replace the outcome left by the
    // case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteSave(c.File);
        const tagSYSTEMDATA r = File.Read();
        EXPECT_EQ(File.LastOutcome(), c.Outcome);
        std::vector<std::uint8_t> record = c.Record;
        // The short case lists only the bytes that survive; padding them with zeros gives the full
        // expected record.
        record.resize(SystemDataSize, 0);
        EXPECT_EQ(Bytes(SerializeSystemData(r)), record);
        EXPECT_TRUE(Boxes.Boxes.empty());
        // A foreign file isn't protected the way an unreadable one is, so a later Write isn't held
        // back by it.
        EXPECT_FALSE(File.KeepsOldFile());
    }
}

// The face field is 64 bytes, 0x00E to 0x04D, and its last byte is reserved for the terminator,
// leaving 63 for text.
TEST_F(SystemDataFileTest, UnterminatedFaceStaysInsideItsField) {
    struct Case {
        const char* Name;
        std::string Field;
        std::string Face;
    };
    const std::vector<Case> cases = {
        {"no zero", std::string(64, 'A'), std::string(63, 'A')},
        // A character across bytes 62 and 63 is dropped whole.
        {"split character", std::string(62, 'B') + "ア", std::string(62, 'B')},
        {"bytes after the zero", std::string("ＭＳ ゴシック") + '\0' + std::string(50, 'x'), "ＭＳ ゴシック"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Holds only if the wide characters take two bytes each in this source's encoding: 13
        // bytes of name, one zero and 50 fillers make 64.
        ASSERT_EQ(c.Field.size(), 64u);
        // The flags at 0x04E and 0x04F sit directly behind the field, so a face running past its
        // end would disturb them.
        WriteSave(SystemDataWriter().Text(0x00E, c.Field).U8(0x04E, 1).U8(0x04F, 5).Bytes());
        const tagSYSTEMDATA r = File.Read();
        EXPECT_EQ(FaceNameOf(r), c.Face);
        EXPECT_EQ(r.TwoColourText, 1);
        EXPECT_EQ(r.SoundOff, 5);
        ASSERT_TRUE(File.Write(r));
        std::string expected = c.Face;
        // The rewritten field holds the cut name and then zeros, so the 'x' bytes after the
        // terminator must be gone.
        expected.resize(64, '\0');
        const std::vector<std::uint8_t> written = ReadSave();
        EXPECT_EQ(std::string(written.begin() + 0x00E, written.begin() + 0x04E), expected);
        EXPECT_EQ(written[0x04E], 1);
    }

    // A face set in the game is cut the same way and zero-filled.
    tagSYSTEMDATA r = NewSystemData();
    // Fills the field directly, past SetFaceName, so there is no terminator and the reader's own
    // limit is what gets tested.
    r.FontFace.fill('z');
    EXPECT_EQ(FaceNameOf(r), std::string(63, 'z'));
    SetFaceName(r, std::string(70, 'C'));
    EXPECT_EQ(FaceNameOf(r), std::string(63, 'C'));
    EXPECT_EQ(r.FontFace[63], '\0');
    SetFaceName(r, "ＭＳ 明朝");
    EXPECT_EQ(FaceNameOf(r), "ＭＳ 明朝");
    // The name is 9 bytes long. Byte 62 still held a 'C' from the longer name before, so its zero
    // shows that the tail is cleared.
    EXPECT_EQ(r.FontFace[9], '\0');
    EXPECT_EQ(r.FontFace[62], '\0');
    // Bytes put into the field by hand never reach the file past the text.
    r.FontFace[40] = 'q';
    const auto bytes = SerializeSystemData(r);
    EXPECT_EQ(bytes[0x00E + 40], 0);
}

// A folder where the file should be: it is there and cannot be read, for any
// user.
TEST_F(SystemDataFileTest, FolderInPlaceOfTheFileIsLeftAloneAllRun) {
    // Writing a file below this path turns PelmiraX.SAV itself into a folder.
    Dir.Write("Saves/PelmiraX.SAV/inside", {1, 2, 3});
    tagSYSTEMDATA r = File.Read();
    EXPECT_EQ(File.LastOutcome(), SystemDataFile::Outcome::Unreadable);
    EXPECT_TRUE(File.KeepsOldFile());
    EXPECT_EQ(Bytes(SerializeSystemData(r)), SystemDataWriter().Bytes());
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, OpenMessage);
    EXPECT_EQ(Boxes.Boxes[0].Buttons, platform::MessageButtons::Ok);

    r.MusicVolume = 10;
    // The refusal lasts for later calls as well, and it is silent because the message was already
    // given when reading failed.
    EXPECT_FALSE(File.Write(r));
    EXPECT_FALSE(File.Write(r));
    EXPECT_EQ(Boxes.Boxes.size(), 1u); // told once, at start
    EXPECT_EQ(Dir.Read("Saves/PelmiraX.SAV/inside"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "Saves"), fs::directory_iterator{}), 1);
}

TEST_F(SystemDataFileTest, UnreadableFileIsNeverWrittenOverThisRun) {
    // Valid magic over noise: only the permissions stand in the way of reading, and any overwrite
    // would show in the final comparison.
    const std::vector<std::uint8_t> marks = SystemDataWriter().Noise(3).Text(0, "PLM1").Bytes();
    WriteSave(marks);
    fs::permissions(SavePath(), fs::perms::none);
    if (!PermissionsStop(SavePath())) {
        // Permissions are put back before skipping too, so the file isn't left locked.
        fs::permissions(SavePath(), fs::perms::owner_read | fs::perms::owner_write);
        GTEST_SKIP() << "this user reads through permission bits (root); "
                        "FolderInPlaceOfTheFileIsLeftAloneAllRun covers the case for every user";
    }
    tagSYSTEMDATA r = File.Read();
    EXPECT_EQ(File.LastOutcome(), SystemDataFile::Outcome::Unreadable);
    EXPECT_EQ(Bytes(SerializeSystemData(r)), SystemDataWriter().Bytes());
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, OpenMessage);
    EXPECT_FALSE(File.Write(r));
    // The test has to read the file itself, which needs the permissions back first.
    fs::permissions(SavePath(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadSave(), marks);
}

// The write's temporary file cannot be made when a folder holds its name,
// which stops root as well as anyone.
TEST_F(SystemDataFileTest, FailedWriteKeepsTheOldFileAndSaysSo) {
    const std::vector<std::uint8_t> old = SystemDataWriter().U16(0x050, 33).Bytes();
    WriteSave(old);
    tagSYSTEMDATA r = File.Read();
    ASSERT_EQ(r.MusicVolume, 33);
    // Must equal the temporary name that WriteFileAtomic uses, process id included. The assertion
    // below fails if that naming changes, as the test would then no longer provoke an error.
    const std::string blocker = SavePath() + ".tmp" + std::to_string(::getpid());
    fs::create_directory(blocker);
    ASSERT_FALSE(platform::WriteFileAtomic(FileName, std::vector<std::uint8_t>{1})) << "the blocker no longer blocks";

    r.MusicVolume = 99;
    EXPECT_FALSE(File.Write(r));
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, WriteMessage);
    EXPECT_EQ(ReadSave(), old);

    // The next write tries again.
    fs::remove(blocker);
    // Unlike a failed read, a failed write doesn't block the following ones.
    EXPECT_TRUE(File.Write(r));
    EXPECT_EQ(ReadSave()[0x050], 99);
    EXPECT_EQ(Boxes.Boxes.size(), 1u);
}

TEST_F(SystemDataFileTest, WriteIntoReadOnlyFolderKeepsTheOldFile) {
    const std::vector<std::uint8_t> old = SystemDataWriter().U16(0x050, 33).Bytes();
    WriteSave(old);
    tagSYSTEMDATA r = File.Read();
    // Without write permission on the folder no file can be created in it, whatever the
    // permissions of the old file.
    fs::permissions(Dir / "Saves", fs::perms::owner_read | fs::perms::owner_exec);
    // The probe shows whether the permission bits bind this user; root would succeed in creating
    // it.
    const bool stops = !std::ofstream(Dir / "Saves/probe").is_open();
    if (!stops) {
        fs::permissions(Dir / "Saves", fs::perms::owner_all);
        GTEST_SKIP() << "this user writes through permission bits (root); "
                        "FailedWriteKeepsTheOldFileAndSaysSo covers the case for every user";
    }
    r.MusicVolume = 99;
    EXPECT_FALSE(File.Write(r));
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, WriteMessage);
    // Write permission has to come back, since nothing inside the folder can be deleted without
    // it.
    fs::permissions(Dir / "Saves", fs::perms::owner_all);
    EXPECT_EQ(ReadSave(), old);
}

TEST(SystemDataBlocks, BlocksLieWhereTheFileHasThemAndTravelBothWays) {
    tagSYSTEMDATA record = NewSystemData();
    const PlayerBlocks mine = BlocksOf(record);
    // Distances from the start of the record show that the blocks point into it and aren't copies,
    // and that its memory layout equals the file's.
    const auto* base = reinterpret_cast<const std::uint8_t*>(&record);
    const std::uint8_t* data[] = {mine.VoiceOff.data(), mine.CgSeen.data(), mine.ScenarioSeen.data(),
                                  mine.ReadBits.data()};
    // Same order as the pointers above. The blocks end at 0x084, 0x400, 0x600 and 0x2600, so the
    // last three adjoin without gaps.
    const std::size_t expectedOffsets[] = {0x064, 0x200, 0x400, 0x600};
    const std::size_t expectedSizes[] = {32, 512, 512, 8192};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(SystemDataPlayerBlocks[i].Offset, expectedOffsets[i]);
        EXPECT_EQ(SystemDataPlayerBlocks[i].Size, expectedSizes[i]);
        EXPECT_EQ(data[i] - base, static_cast<std::ptrdiff_t>(expectedOffsets[i]));
    }

    // The player's tables, as the player will lend them.
    std::array<std::uint8_t, 32> voiceOff{};
    std::array<std::uint8_t, 512> cgSeen{}, scenarioSeen{};
    std::array<std::uint8_t, 8192> readBits{};
    // Refers to the arrays above rather than owning storage, so the copy below fills them and
    // later edits to them are seen through it.
    const PlayerBlocks player{voiceOff, cgSeen, scenarioSeen, readBits};

    // Marks sit on the first or last byte of a block, where a wrong offset or a size short by one
    // would lose them.
    record.VoiceOff[31] = 0x80;
    record.CgSeen[0] = 1;
    record.ScenarioSeen[511] = 2;
    record.ReadBits[8191] = 3;
    CopyPlayerBlocks(BlocksOf(std::as_const(record)), player);
    EXPECT_EQ(voiceOff[31], 0x80);
    EXPECT_EQ(cgSeen[0], 1);
    EXPECT_EQ(scenarioSeen[511], 2);
    EXPECT_EQ(readBits[8191], 3);

    // Changed on the player's side only, so these values can reach the record only through
    // TakeFromPlayer.
    readBits[0] = 0x41;
    cgSeen[511] = 7;
    TakeFromPlayer(record, true, AsConst(player));
    EXPECT_EQ(record.SkipMode, 1);
    const auto bytes = SerializeSystemData(record);
    EXPECT_EQ(bytes[0x00B], 1);
    EXPECT_EQ(bytes[0x064 + 31], 0x80);
    EXPECT_EQ(bytes[0x200 + 511], 7);
    EXPECT_EQ(bytes[0x400 + 511], 2);
    EXPECT_EQ(bytes[0x600], 0x41);
    EXPECT_EQ(bytes[0x600 + 8191], 3);
    // Passing false must clear the flag set by the previous call, not just leave it alone.
    TakeFromPlayer(record, false, AsConst(player));
    EXPECT_EQ(record.SkipMode, 0);
}

} // namespace
