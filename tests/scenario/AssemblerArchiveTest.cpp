/*
 * Carries assembled scenarios through script archives and back. Source text becomes named entries,
 * ScriptArchiveWriter packs them, and either TArcLoad reads them from a file or ReadScriptArchive
 * from memory; the bytes must be those that went in. With TArcLoad the order is Open, Locate,
 * Read, Close, and the tests use Size and FileNo only after a successful Locate.
 */
#include "graphics/Arcload.h"
#include "platform/Files.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/ScenarioDisassembler.h"
#include "tests/fixtures/ScriptArchiveWriter.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class AssemblerArchiveTest : public ::testing::Test {
protected:
    // Reads the located entry in one go and closes it. Call it only after Locate has succeeded, as
    // the buffer is sized from arc.Size. It uses EXPECT because gtest's fatal assertions work only
    // in functions that return void.
    Bytes ReadEntry(TArcLoad& arc) {
        Bytes data(arc.Size);
        EXPECT_EQ(arc.Read(data.data(), static_cast<std::int32_t>(arc.Size)), static_cast<std::int32_t>(arc.Size));
        arc.Close();
        return data;
    }

    fixtures::TempDir Dir;
    // Handed to the archive in place of real boxes; an empty list afterwards shows that no message
    // was raised.
    platform::RecordedMessageBoxes Messages;
};

// The player asks the script archive for scripts by the names of the
// script's jumps and for the tables by "RegTbl" and "FlgTbl"; the seen slot
// of a scenario is its place in its directory.
TEST_F(AssemblerArchiveTest, ThePlayerLocatesEveryEntryByItsName) {
    const fixtures::AssembledScenario scenario = fixtures::AssembleScenario(u8R"(
        file start
        jump @回想A
        file 回想A
        end
        table RegTbl
        var SYS.STAGE = 5
        table FlgTbl
        file scn\表
        end
    )");
    const std::string path = Dir / "Pelmira.scb";
    ASSERT_TRUE(fixtures::ScriptArchiveWriter(scenario).WriteTo(path));

    TArcLoad arc(Messages);
    ASSERT_TRUE(arc.Open(path));
    // FileNo counts within one directory, so scn\表 is 0 again although four entries stand before
    // it in the source. The last row finds RegTbl by a name in other case.
    const struct {
        std::string Name;
        std::int32_t FileNo;
    } cases[] = {
        {"start", 0}, {"回想A", 1}, {"RegTbl", 2}, {"FlgTbl", 3}, {"scn\\表", 0}, {"REGTBL", 2},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(arc.Locate(c.Name)) << c.FileNo;
        EXPECT_EQ(arc.FileNo, c.FileNo);
        // REGTBL is only a way to ask the archive; the scenario is indexed by the spelling in its
        // source.
        const std::string stored = c.Name == "REGTBL" ? "RegTbl" : c.Name;
        EXPECT_EQ(ReadEntry(arc), scenario[stored]) << c.FileNo;
    }
    EXPECT_TRUE(Messages.Boxes.empty());
    // ReadEntry closed each entry, so no handle may be open even while arc still exists.
    EXPECT_EQ(platform::OpenFileHandleCount(), 0);
}

TEST_F(AssemblerArchiveTest, EntriesAddedByHandSitBesideTheAssembledOnes) {
    fixtures::ScriptArchiveWriter writer(fixtures::AssembleScenario(u8"file start\nend"));
    writer.Add("RegTbl", Bytes{2, 0});  // a damaged table, written as it is
    const std::string path = Dir / "Pelmira.scb";
    ASSERT_TRUE(writer.WriteTo(path));
    TArcLoad arc(Messages);
    ASSERT_TRUE(arc.Open(path));
    ASSERT_TRUE(arc.Locate("RegTbl"));
    EXPECT_EQ(ReadEntry(arc), (Bytes{2, 0}));
    EXPECT_FALSE(arc.Locate("FlgTbl"));
    // BuildScriptArchive joins assembling and packing in one call and must give the same bytes as
    // the two steps.
    EXPECT_EQ(fixtures::BuildScriptArchive(u8"file start\nend"),
              fixtures::ScriptArchiveWriter(fixtures::AssembleScenario(u8"file start\nend")).Build());
}

TEST_F(AssemblerArchiveTest, AnArchiveListsBackAsTheSourceOfItsEntries) {
    const fixtures::AssembledScenario scenario = fixtures::AssembleScenario(u8R"(
        file start
        text "はじめ"
        call @scn\表:x
        table RegTbl
        var 体力 = 3
        bytes 01
        file scn\表
        label x
        return
        nofinalzero
    )");
    const fixtures::AssembledScenario back =
        fixtures::ReadScriptArchive(fixtures::ScriptArchiveWriter(scenario).Build());
    // ASSERT, because the loop indexes both lists by the count of one.
    ASSERT_EQ(back.Entries.size(), scenario.Entries.size());
    for (std::size_t k = 0; k < back.Entries.size(); ++k) {
        EXPECT_EQ(back.Entries[k].Name, scenario.Entries[k].Name);
        EXPECT_EQ(back.Entries[k].Bytes, scenario.Entries[k].Bytes);
    }
    // The second trip goes through text: entries to a listing, and the listing to entries.
    // Comparing bytes also covers what a listing could easily lose, such as "bytes 01" in RegTbl
    // or "nofinalzero" in scn\表.
    const std::string listing = fixtures::DisassembleScenario(back, true);
    const fixtures::AssembledScenario again = fixtures::AssembleScenario(listing);
    ASSERT_EQ(again.Entries.size(), scenario.Entries.size()) << listing;
    for (std::size_t k = 0; k < again.Entries.size(); ++k) {
        EXPECT_EQ(again.Entries[k].Name, scenario.Entries[k].Name) << listing;
        EXPECT_EQ(again.Entries[k].Bytes, scenario.Entries[k].Bytes) << listing;
    }
    // Four bytes are too few for an archive and must raise an error, not yield an empty scenario.
    EXPECT_THROW(fixtures::ReadScriptArchive(Bytes{'A', 'R', 'C', 'G'}), std::runtime_error);
}

} // namespace
