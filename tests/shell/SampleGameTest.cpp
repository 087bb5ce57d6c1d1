// The sample game's folder as the writer puts it together: archives a
// lookup reads without surprises.
#include "graphics/Arcg.h"
#include "platform/ByteReader.h"
#include "platform/WaveFile.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/ScenarioDisassembler.h"
#include "tests/fixtures/ScriptArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// Two entries of one name would leave the second unreachable: a lookup
// finds the first, and the screen that was given the second shows the
// first's content.
TEST(SampleGame, NoArchiveHoldsAnEntryTwice) {
    const fixtures::SampleGame game = fixtures::BuildSampleGame();
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
    } archives[] = {
        {"Pelmira.scb", game.Scripts.Build()}, {"Pelmira.arc", game.Data.Build()},
        {"Pelmira.BMX", game.Pictures.Build()}, {"Pelmira.VPK", game.Voices.Build()},
    };
    for (const auto& archive : archives) {
        SCOPED_TRACE(archive.Name);
        const std::span<const std::uint8_t> bytes(archive.Bytes);
        ArcgHeader header;
        ASSERT_TRUE(ReadArcgHeader(bytes, header));
        ASSERT_LE(std::uint64_t{header.IndexOffset} + header.IndexSize, bytes.size());
        std::vector<ArcgDirectory> directories;
        ASSERT_TRUE(ReadArcgIndex(bytes.subspan(header.IndexOffset, header.IndexSize), header, directories));
        ASSERT_FALSE(directories.empty());
        for (std::size_t d = 0; d < directories.size(); ++d) {
            const ArcgDirectory& dir = directories[d];
            for (std::size_t e = d + 1; e < directories.size(); ++e)
                EXPECT_FALSE(ArcgNamesEqual(dir.Name, directories[e].Name)) << "directory " << dir.Name;
            for (std::size_t f = 0; f < dir.Files.size(); ++f)
                for (std::size_t g = f + 1; g < dir.Files.size(); ++g)
                    EXPECT_FALSE(ArcgNamesEqual(dir.Files[f].Name, dir.Files[g].Name))
                        << dir.Name << "\\" << dir.Files[f].Name;
        }
    }
}

// A voice record finds its voice by offset and size alone: one that misses
// its entry plays part of another voice, noise or nothing in the real game,
// while the headless sound service records the call all the same.
TEST(SampleGame, EveryVoiceRecordOfTheScenariosIsAWholeWavOfTheVoiceArchive) {
    const fixtures::SampleGame game = fixtures::BuildSampleGame();
    const std::vector<std::uint8_t> voices = game.Voices.Build();
    const std::span<const std::uint8_t> bytes(voices);
    ArcgHeader header;
    ASSERT_TRUE(ReadArcgHeader(bytes, header));
    ASSERT_LE(std::uint64_t{header.IndexOffset} + header.IndexSize, bytes.size());
    std::vector<ArcgDirectory> directories;
    ASSERT_TRUE(ReadArcgIndex(bytes.subspan(header.IndexOffset, header.IndexSize), header, directories));
    std::set<std::pair<std::uint32_t, std::uint32_t>> entries;
    for (const ArcgDirectory& d : directories)
        for (const ArcgFile& f : d.Files) entries.insert({f.Offset, f.Size});

    std::set<std::pair<std::uint32_t, std::uint32_t>> named;
    int records = 0;
    for (const fixtures::ScenarioEntry& script : fixtures::ReadScriptArchive(game.Scripts.Build()).Entries) {
        if (script.Name == "RegTbl" || script.Name == "FlgTbl") continue;
        const std::span<const std::uint8_t> code(script.Bytes);
        for (const std::size_t at : fixtures::RecordOffsets(code)) {
            const std::span<const std::uint8_t> record = code.subspan(at, code[at]);
            if (record.size() < 2 || record[1] != '#') continue;
            SCOPED_TRACE(fixtures::DisassembleRecord(record));
            ++records;
            // The payload: 8 bytes, the character, a byte, the loose-file
            // marker, a byte, the size, the offset.
            ASSERT_GE(record.size(), 2u + 20u);
            const std::uint8_t* payload = record.data() + 2;
            EXPECT_NE(payload[10], 0xFF) << "a loose file, not a voice of the archive";
            const std::uint32_t size = platform::LoadU32(payload + 12);
            const std::uint32_t offset = platform::LoadU32(payload + 16);
            EXPECT_EQ(size >> 31, 0u) << "the second voice archive, which the game never has";
            EXPECT_TRUE(entries.count({offset, size})) << "no entry at " << offset << " of " << size << " bytes";
            ASSERT_LE(std::uint64_t{offset} + size, bytes.size());
            const std::span<const std::uint8_t> voice = bytes.subspan(offset, size);
            const auto wav = platform::ReadWaveHeader(voice);
            ASSERT_TRUE(wav) << "no WAV at " << offset;
            EXPECT_EQ(wav->FormatTag, platform::WaveFormatPcm);
            EXPECT_GT(wav->DataSize, 0u);
            // Neither cut short nor running on into the next entry.
            EXPECT_EQ(std::uint64_t{platform::LoadU32(voice.data() + 4)} + 8, size);
            EXPECT_EQ(wav->DataOffset + wav->DataSize, size);
            named.insert({offset, size});
        }
    }
    // Both attack games (shuffled and in order) and the event game; every
    // problem has a voice of its own.
    EXPECT_EQ(records, 10 + 10 + 1);
    EXPECT_EQ(named.size(), 10u + 1u);
}

// Every shell test writes the folder and the game reads it at its start:
// large flat pictures are stored packed, so the data archive stays a few
// megabytes rather than the tens that plain pictures would make it.
TEST(SampleGame, TheDataArchiveStaysSmall) {
    EXPECT_LT(fixtures::BuildSampleGame().Data.Build().size(), 4u << 20);
}

} // namespace
