/*
 * Checks which archive entries get registered as named sounds, in what order and with which byte
 * ranges. The fixture writes a real archive into a temporary current directory and opens it, and
 * the code under test then reports to a recording sound service and recorded message boxes.
 * Expected lines are built from the offsets the archive writer reports, so they follow the file's
 * real layout.
 */
#include "shell/SoundAliases.h"

#include "graphics/Arcload.h"
#include "platform/Files.h"
#include "platform/MessageBoxes.h"
#include "tests/fixtures/ArcgWriter.h"
#include "tests/fixtures/TempDir.h"
#include "tests/shell/RecordingSound.h"

#include <gtest/gtest.h>

namespace {

// Builds the line RecordingSound logs for one registration, so its wording and spacing must match
// that class exactly.
std::string Load(std::uint32_t offset, std::size_t size, const std::string& alias) {
    return "VL_LoadStaticWav(Pelmira.arc, " + std::to_string(offset) + ", " + std::to_string(size) + ", " +
           alias + ")";
}

class SoundAliasesTest : public ::testing::Test {
protected:
    // Here needs Dir's path and Archive needs Boxes. Members are built in declaration order, so
    // both pairs must stay declared in this order.
    SoundAliasesTest() : Here(Dir.Path()), Archive(Boxes) {}

    // The effects of the names given, in the archive's order, each of a size
    // of its own so that a swapped range shows.
    fixtures::ArcgWriter::Layout WriteArchive(const std::vector<std::string>& names) {
        fixtures::ArcgWriter arc;
        // Takes entry 0, which shifts the effects by one: names[i] has its offset at
        // EntryOffsets[i + 1] and a size of 10 + i. The sixth name is thus at[6] with 15 bytes.
        arc.Add("DATA", "MainWin.bmp", std::vector<std::uint8_t>(5, 1));
        for (std::size_t i = 0; i < names.size(); ++i)
            arc.Add("SE", names[i], std::vector<std::uint8_t>(10 + i, static_cast<std::uint8_t>(i)));
        EXPECT_TRUE(arc.WriteTo(Dir / "Pelmira.arc"));
        EXPECT_TRUE(Archive.Open("Pelmira.arc"));
        return arc.LastLayout();
    }

    fixtures::TempDir Dir;
    fixtures::ScopedCurrentDirectory Here;
    platform::RecordedMessageBoxes Boxes;
    TArcLoad Archive;
    shelltest::RecordingSound Sound;
};

TEST_F(SoundAliasesTest, SixAliasesInTheirOrderWithTheirEntries) {
    // Stored in another order than they are registered in.
    const auto layout = WriteArchive({"A1_18282", "A1_15251", "A1_15255", "A1_18281", "A1_19290", "A1_19288"});
    // Counted after the archive was opened, so the comparison covers the registration alone.
    const int handles = platform::OpenFileHandleCount();
    RegisterSoundAliases(&Archive, Sound);
    EXPECT_EQ(platform::OpenFileHandleCount(), handles);
    EXPECT_EQ(Archive.Handle, platform::NoFileHandle);
    const auto& at = layout.EntryOffsets; // [0] is the frame picture
    EXPECT_EQ(Sound.Calls, (std::vector<std::string>{
                               Load(at[6], 15, "click"),
                               Load(at[5], 14, "focus"),
                               Load(at[4], 13, "count"),
                               Load(at[3], 12, "start"),
                               Load(at[2], 11, "keydown"),
                               Load(at[1], 10, "miss"),
                           }));
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(SoundAliasesTest, MissingEntriesAreToldAndLeftUnregistered) {
    const auto layout = WriteArchive({"A1_19288", "a1_15255", "A1_18282"});
    RegisterSoundAliases(&Archive, Sound);
    const auto& at = layout.EntryOffsets;
    EXPECT_EQ(Sound.Calls, (std::vector<std::string>{
                               Load(at[1], 10, "click"),
                               Load(at[2], 11, "start"), // the archive's names ignore case
                               Load(at[3], 12, "miss"),
                           }));
    // An assertion, because the lines below index the boxes. The messages follow registration
    // order, and a missing entry doesn't stop the later ones.
    ASSERT_EQ(Boxes.Boxes.size(), 3u);
    EXPECT_EQ(Boxes.Boxes[0].Text, "ファイルが見つかりません:SE\\A1_19290");
    EXPECT_EQ(Boxes.Boxes[1].Text, "ファイルが見つかりません:SE\\A1_18281");
    EXPECT_EQ(Boxes.Boxes[2].Text, "ファイルが見つかりません:SE\\A1_15251");
}

// The box count at the end spans both calls, so the null archive must add no message of its own.
TEST_F(SoundAliasesTest, NoArchiveRegistersNothing) {
    RegisterSoundAliases(nullptr, Sound);
    EXPECT_TRUE(Sound.Calls.empty());
    // An archive that never opened holds no entry: six messages, no alias.
    RegisterSoundAliases(&Archive, Sound);
    EXPECT_TRUE(Sound.Calls.empty());
    EXPECT_EQ(Boxes.Boxes.size(), 6u);
}

} // namespace
