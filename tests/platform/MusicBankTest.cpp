/*
 * Checks the readers of music banks, wave headers and Ogg pages on bytes built in memory, mostly
 * by fixture writers. A good input is parsed first, then copies of it are damaged or cut one way
 * at a time, so that a refusal can be put down to that one change. The bank is also written to
 * disk once, to go through the loading path by file name.
 */
#include "platform/MusicBank.h"
#include "platform/OggVorbis.h"
#include "platform/WaveFile.h"

#include "platform/ByteReader.h"
#include "tests/fixtures/MusicBankWriter.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/WaveWriter.h"
#include "tests/platform/SoundData.h"

#include <gtest/gtest.h>


namespace {

std::vector<std::uint8_t> Stream(std::size_t size, std::uint8_t fill) {
    return std::vector<std::uint8_t>(size, fill);
}

std::optional<platform::MusicBank> Read(const std::vector<std::uint8_t>& bytes) {
    // The second argument is the length of the whole file, which may differ from the bytes in
    // hand. Here they are the same; the truncation test passes a smaller length by itself.
    return platform::ReadMusicBank(bytes, bytes.size());
}

TEST(MusicBank, TracksAreFoundByNumberWithTheirLoopPoints) {
    fixtures::MusicBankWriter w;
    // The loop points 5 and 9 lie inside the 10-byte stream and differ from each other and from
    // the size, so a mix-up of fields would show.
    w.Add(1, Stream(10, 1), 5, 9);
    w.Add(3, Stream(7, 3));
    const std::vector<std::uint8_t> bytes = w.Build();
    // An 8-byte header, three 16-byte entries and 10 + 7 stream bytes make 73. Track 2 was not
    // added but still takes an entry, because a track's number is its place in the table.
    ASSERT_EQ(bytes.size(), 8u + 3 * 16 + 17);
    const auto bank = Read(bytes);
    ASSERT_TRUE(bank);
    ASSERT_NE(bank->Find(1), nullptr);
    // The streams begin right after the table: 8 + 3 * 16 = 56. Track 3 follows track 1 at 56 + 10
    // = 66.
    EXPECT_EQ(bank->Find(1)->Offset, 56u);
    EXPECT_EQ(bank->Find(1)->Size, 10u);
    EXPECT_EQ(bank->Find(1)->LoopStart, 5u);
    EXPECT_EQ(bank->Find(1)->LoopEnd, 9u);
    EXPECT_EQ(bank->Find(3)->Offset, 66u);
    EXPECT_EQ(bytes[66], 3);
    // Track 0 is the game's "stop"; 2 is an empty entry; 4 is past the table.
    for (int missing : {0, 2, 4, -1, 65536}) EXPECT_EQ(bank->Find(missing), nullptr) << missing;

    fixtures::TempDir dir;
    ASSERT_TRUE(w.WriteTo(dir / "Pelmira.wsm"));
    // The name differs in case from the file written above, so loading has to match names without
    // regard to case.
    const auto loaded = platform::LoadMusicBank(dir / "PELMIRA.WSM");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Tracks.size(), 3u);
    EXPECT_FALSE(platform::LoadMusicBank(dir / "missing.wsm"));
    EXPECT_FALSE(platform::LoadMusicBank(""));
}

TEST(MusicBank, DamagedBanksAreRefusedWhole) {
    fixtures::MusicBankWriter w;
    w.Add(1, Stream(10, 1), 0, 4);
    w.Add(2, Stream(10, 2));
    const std::vector<std::uint8_t> good = w.Build();
    ASSERT_TRUE(Read(good));

    // One change to the good bank: Value is stored at byte At, over Width bytes (1, 2 or 4).
    struct Damage {
        const char* What;
        std::size_t At;
        std::uint32_t Value;
        int Width;
    };
    // The good bank has a 40-byte table (8 + 2 * 16), track 1 at 40 and track 2 at 50, and is 60
    // bytes long. So size 11 for track 2 ends at 61, one past the file, and nine entries would
    // need 152 bytes. Offset 0xFFFFFFF8 plus 10 gives 2 in 32 bits, which would pass a bounds
    // check made without wider arithmetic. An entry holds offset, size, loop start and loop end,
    // four bytes each.
    const Damage damages[] = {
        {"magic", 0, 'X', 1},
        {"version", 4, 2, 2},
        {"no tracks", 6, 0, 2},
        {"a table longer than the file", 6, 9, 2},
        {"a track past the end", w.EntryOffset(2) + 4, 11, 4},
        {"a track whose end wraps around", w.EntryOffset(2), 0xFFFFFFF8u, 4},
        {"a track inside the table", w.EntryOffset(1), 8, 4},
        {"loop start at its end", w.EntryOffset(1) + 8, 4, 4},
    };
    for (const Damage& d : damages) {
        // A fresh copy for each case keeps the damages from adding up.
        std::vector<std::uint8_t> bad = good;
        if (d.Width == 1) bad[d.At] = static_cast<std::uint8_t>(d.Value);
        else if (d.Width == 2) platform::StoreU16(&bad[d.At], static_cast<std::uint16_t>(d.Value));
        else platform::StoreU32(&bad[d.At], d.Value);
        EXPECT_FALSE(Read(bad)) << d.What;
    }
    // Every cut of the file is refused, or (past the table) still keeps the
    // tracks inside the bytes there are.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        // The cut length is also given as the file's length, so a cut past the table leaves the
        // last stream, which ends at byte 60, outside the file.
        const std::vector<std::uint8_t> part(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_FALSE(platform::ReadMusicBank(part, part.size())) << cut;
    }
    // The whole table in hand, but a file shorter than the streams.
    EXPECT_FALSE(platform::ReadMusicBank(good, good.size() - 1));
}

TEST(WaveFile, TheDataChunkIsFoundPastOtherChunks) {
    // Five bytes, an odd length, so a data size rounded up to an even number would be noticed.
    const std::vector<std::uint8_t> mp3 = {0xFF, 0xFB, 0x90, 0x64, 0x01};
    const std::vector<std::uint8_t> wav = fixtures::WrappedWav(platform::WaveFormatMp3, 22050, 1, mp3);
    const auto h = platform::ReadWaveHeader(wav);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->FormatTag, platform::WaveFormatMp3);
    EXPECT_EQ(h->SampleRate, 22050u);
    EXPECT_EQ(h->DataSize, mp3.size());
    EXPECT_EQ(std::vector<std::uint8_t>(wav.begin() + static_cast<long>(h->DataOffset),
                                        wav.begin() + static_cast<long>(h->DataOffset + h->DataSize)),
              mp3);

    const auto tone = platform::ReadWaveHeader(fixtures::ToneWav(8000, 2, 10, 440));
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->FormatTag, platform::WaveFormatPcm);
    EXPECT_EQ(tone->Channels, 2);
    EXPECT_EQ(tone->BitsPerSample, 16);
    // 10 frames of 2 channels at 2 bytes a sample: 40 bytes.
    EXPECT_EQ(tone->DataSize, 40u);
}

TEST(WaveFile, DamagedHeadersAreRefusedAndDataIsCutToTheStream) {
    std::vector<std::uint8_t> wav = fixtures::ToneWav(8000, 1, 10, 440);
    // A data chunk claiming more than there is keeps to the stream.
    platform::StoreU32(&wav[40], 1000);
    const auto cut = platform::ReadWaveHeader(wav);
    ASSERT_TRUE(cut);
    // 10 mono frames of 2 bytes are what the stream really holds after its 44-byte header, not the
    // 1000 claimed.
    EXPECT_EQ(cut->DataSize, 20u);
    for (std::size_t size = 0; size < 44; ++size)
        EXPECT_FALSE(platform::ReadWaveHeader(std::span(wav).first(size))) << size;
    std::vector<std::uint8_t> noFormat = wav;
    // Byte 12 is the first letter of the "fmt " chunk's name. Renamed, the chunk is passed over as
    // unknown and the header is left without a format.
    noFormat[12] = 'x';
    EXPECT_FALSE(platform::ReadWaveHeader(noFormat));
    // A chunk whose size runs past the end ends the walk.
    std::vector<std::uint8_t> huge = fixtures::WrappedWav(platform::WaveFormatMp3, 8000, 1, {1, 2});
    platform::StoreU32(&huge[40], 0xFFFFFFFFu);
    EXPECT_FALSE(platform::ReadWaveHeader(huge));
}

#ifdef PELMIRA_SOUND_DATA_DIR
TEST(OggVorbis, TheSampleRateComesFromTheIdentificationHeader) {
    const std::vector<std::uint8_t> ogg = SoundData("loop.ogg");
    // Taking the first OggFirstPageMax bytes of a shorter span would be undefined, so the test has
    // to stop here if the file is too small.
    ASSERT_GT(ogg.size(), platform::OggFirstPageMax);
    EXPECT_TRUE(platform::LooksLikeOgg(ogg));
    // The rate must be readable from the first page alone. It ends at byte 44: 27 of page header,
    // 1 of segment table and 16 of packet, so shorter pieces give 0, meaning no rate.
    EXPECT_EQ(platform::OggVorbisSampleRate(std::span(ogg).first(platform::OggFirstPageMax)), 22050u);
    // One segment: the page header, its table and the packet up to the rate.
    for (std::size_t size = 0; size < 27 + 1 + 16; ++size)
        EXPECT_EQ(platform::OggVorbisSampleRate(std::span(ogg).first(size)), 0u) << size;
}
#endif

} // namespace
