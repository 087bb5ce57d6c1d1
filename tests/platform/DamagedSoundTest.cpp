/*
 * Feeds damaged sound data first to the header readers alone and then to the real sound service.
 * Readers may refuse the data or accept it, but ranges they report must lie inside the bytes
 * given, and the count of open file handles must not change. The random generators have fixed
 * seeds, so a failing round comes back on the next run.
 */
#include "platform/MusicBank.h"
#include "platform/OggVorbis.h"
#include "platform/SdlSound.h"
#include "platform/WaveFile.h"

#include "platform/Files.h"
#include "tests/fixtures/Damage.h"
#include "tests/fixtures/MusicBankWriter.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/WaveWriter.h"
#include "tests/platform/SoundData.h"

#include <gtest/gtest.h>


// The sound readers, and the mixer's decoders behind the real service, meet
// damaged files: no crash, no read outside the file (the sanitizers watch),
// no handle left open.

namespace {

using Bytes = std::vector<std::uint8_t>;


TEST(DamagedSound, TheHeaderReadersSurviveRandomDamage) {
    fixtures::TempDir dir;
    platform::Random r(1219);
    const Bytes bank = fixtures::SampleMusicBank().Build();
    const Bytes wav = fixtures::WrappedWav(platform::WaveFormatMp3, 44100, 2, Bytes(40, 0x55));
    const Bytes ogg = SoundData("loop.ogg");
    for (int round = 0; round < 500; ++round) {
        const Bytes b = fixtures::Damage(bank, r);
        if (const auto read = platform::ReadMusicBank(b, b.size())) {
            for (const platform::MusicBankTrack& t : read->Tracks)
                if (t.Present()) {
                    // Widened to 64 bits before adding: in 32 bits an offset of 0xFFFFFFF0 and a
                    // size of 0x20 would wrap to 0x10 and pass.
                    ASSERT_LE(std::uint64_t{t.Offset} + t.Size, b.size());
                }
        }
        dir.Write("Pelmira.wsm", b);
        const int handles = platform::OpenFileHandleCount();
        // The result is dropped on purpose, since a damaged bank may load or not; only the handle
        // count matters.
        platform::LoadMusicBank(dir / "Pelmira.wsm");
        ASSERT_EQ(platform::OpenFileHandleCount(), handles);

        const Bytes w = fixtures::Damage(wav, r);
        if (const auto h = platform::ReadWaveHeader(w)) {
            ASSERT_LE(h->DataOffset + h->DataSize, w.size());
        }
        // The generated file may be absent; this test then goes on without it, while the next one
        // fails.
        if (!ogg.empty()) {
            const Bytes o = fixtures::Damage(Bytes(ogg.begin(), ogg.begin() + platform::OggFirstPageMax), r);
            platform::OggVorbisSampleRate(o);
        }
    }
}

TEST(DamagedSound, TheRealServicePlaysDamagedFilesOrNothing) {
    const Bytes ogg = SoundData("tone.ogg");
    const Bytes mp3 = SoundData("tone.mp3");
    ASSERT_FALSE(ogg.empty()) << "the sound test data was not generated (sox)";
    fixtures::TempDir dir;
    const std::string path = dir / "damaged.arc";
    platform::SdlSound sound;
    ASSERT_TRUE(sound.VL_Init(nullptr));
    const Bytes kinds[] = {fixtures::ToneWav(8000, 1, 800, 440), ogg, mp3,
                           fixtures::WrappedWav(platform::WaveFormatMp3, 44100, 2, mp3)};
    platform::Random r(33);
    for (const Bytes& good : kinds) {
        for (int round = 0; round < 40; ++round) {
            // The entry lies between other bytes, as in an archive.
            Bytes file(16, 0xA5);
            const Bytes entry = fixtures::Damage(good, r);
            file.insert(file.end(), entry.begin(), entry.end());
            file.insert(file.end(), 16, 0xA5);
            dir.Write("damaged.arc", file);
            const int handles = platform::OpenFileHandleCount();
            // The offset 16 skips the leading filler, and the size is that of the damaged entry,
            // not of the good one. Reading past either end would meet 0xA5 bytes.
            sound.VL_PlayVoice(path, 16, static_cast<std::int32_t>(entry.size()), 100);
            sound.VL_PlayWav(path, "x", 16, static_cast<std::int32_t>(entry.size()), 100, 1);
            ASSERT_EQ(platform::OpenFileHandleCount(), handles);
        }
    }
    for (int round = 0; round < 40; ++round) {
        fixtures::MusicBankWriter w;
        w.Add(1, fixtures::Damage(ogg, r), 100, 2000);
        // Here the bank's own structure is intact and only the tracks in it are damaged, so the
        // load can get as far as the decoders.
        w.Add(2, fixtures::Damage(kinds[0], r));
        ASSERT_TRUE(w.WriteTo(dir / "Pelmira.wsm"));
        sound.VL_LoadWSM(dir / "Pelmira.wsm");
        // Even rounds play track 1, the Ogg data, and odd rounds track 2, the wave.
        sound.VL_PlayWSM(1 + round % 2);
    }
    sound.VL_Close();
}

} // namespace
