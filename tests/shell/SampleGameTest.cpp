// The sample game's folder as the writer puts it together: archives a
// lookup reads without surprises.
#include "graphics/Arcg.h"
#include "tests/fixtures/SampleGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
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

// Every shell test writes the folder and the game reads it at its start:
// large flat pictures are stored packed, so the data archive stays a few
// megabytes rather than the tens that plain pictures would make it.
TEST(SampleGame, TheDataArchiveStaysSmall) {
    EXPECT_LT(fixtures::BuildSampleGame().Data.Build().size(), 4u << 20);
}

} // namespace
