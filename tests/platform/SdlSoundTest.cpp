#include "platform/SdlSound.h"

#include "platform/Clock.h"
#include "platform/WaveFile.h"
#include "tests/fixtures/MusicBankWriter.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/WaveWriter.h"
#include "tests/platform/SoundData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// The real service under SDL's dummy audio driver, which consumes sound at
// the speed a device would: the tests wait real time, a few tenths of a
// second at a time.

namespace {

using platform::SdlSound;


void Wait(std::uint32_t ms) { platform::SystemClock().Sleep(ms); }

// Polls until the condition holds or two seconds pass.
template <typename F>
bool Eventually(F condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition()) return true;
        Wait(10);
    }
    return condition();
}

struct Range {
    std::int32_t Offset = 0;
    std::int32_t Size = 0;
};

// One archive file holding every kind of sound between runs of other
// bytes, as a game archive holds its entries.
struct SoundArchive {
    fixtures::TempDir Dir;
    std::string Path;
    Range Wav, Ogg, Mp3, Mp3InWav, Loop, Empty;
    std::size_t Length = 0;

    SoundArchive() {
        const std::vector<std::uint8_t> ogg = SoundData("tone.ogg");
        const std::vector<std::uint8_t> mp3 = SoundData("tone.mp3");
        std::vector<std::uint8_t> bytes;
        auto add = [&bytes](const std::vector<std::uint8_t>& data) {
            bytes.insert(bytes.end(), 37, 0xA5);
            Range r{static_cast<std::int32_t>(bytes.size()), static_cast<std::int32_t>(data.size())};
            bytes.insert(bytes.end(), data.begin(), data.end());
            return r;
        };
        Wav = add(fixtures::ToneWav(22050, 1, 11025, 440));
        Ogg = add(ogg);
        Mp3 = add(mp3);
        Mp3InWav = add(fixtures::WrappedWav(platform::WaveFormatMp3, 44100, 2, mp3));
        Loop = add(fixtures::ToneWav(22050, 1, 2205, 880));
        Empty = add(fixtures::ToneWav(22050, 2, 0, 440));
        bytes.insert(bytes.end(), 37, 0xA5);
        Length = bytes.size();
        Path = Dir / "Pelmira.arc";
        fixtures::WriteFile(Path, bytes);
    }
};

struct SdlSoundTest : testing::Test {
    SoundArchive Archive;
    SdlSound Sound;

    void SetUp() override {
        ASSERT_FALSE(SoundData("tone.ogg").empty()) << "the sound test data was not generated (sox)";
        ASSERT_TRUE(Sound.VL_Init(nullptr));
    }

    // The effect channel that plays under the name, or -1.
    int ChannelNamed(const std::string& name) {
        for (int ch = 1; ch < SdlSound::ChannelCount; ++ch)
            if (Sound.Channel(ch).Playing && Sound.Channel(ch).Name == name) return ch;
        return -1;
    }
};

TEST_F(SdlSoundTest, EveryFormatPlaysFromItsRangeInsideOneFile) {
    const std::pair<const char*, Range> kinds[] = {
        {"wav", Archive.Wav}, {"ogg", Archive.Ogg}, {"mp3", Archive.Mp3}, {"mp3 in wav", Archive.Mp3InWav}};
    for (const auto& [kind, r] : kinds) {
        Sound.VL_PlayVoice(Archive.Path, r.Offset, r.Size, 100);
        EXPECT_EQ(Sound.VL_IsVoicePlaying(), 1) << kind;
        Sound.VL_PlayWav(Archive.Path, kind, r.Offset, r.Size, 100, 1);
        EXPECT_GE(ChannelNamed(kind), 1) << kind;
    }
    // A voice ends by itself (the last one lasts half a second).
    EXPECT_TRUE(Eventually([&] { return Sound.VL_IsVoicePlaying() == 0; }));
    EXPECT_FALSE(Sound.Channel(SdlSound::VoiceChannel).Playing);
}

TEST_F(SdlSoundTest, RangesThatCannotPlayPlayNothing) {
    const Range w = Archive.Wav;
    const auto length = static_cast<std::int32_t>(Archive.Length);
    struct Case {
        const char* What;
        std::string Path;
        std::int32_t Offset, Size;
    };
    const Case cases[] = {
        {"empty path", "", w.Offset, w.Size},
        {"size 0", Archive.Path, w.Offset, 0},
        {"size -1", Archive.Path, w.Offset, -1},
        {"bit 31 set", Archive.Path, w.Offset, static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(w.Size))},
        {"negative offset", Archive.Path, -1, w.Size},
        {"past the end by one", Archive.Path, length - w.Size + 1, w.Size},
        {"offset past the end", Archive.Path, length + 10, 1},
        {"not at the entry", Archive.Path, w.Offset + 1, w.Size - 1},
        {"missing file", Archive.Dir / "none.arc", w.Offset, w.Size},
        {"leaves the folder", "..\\Pelmira.arc", w.Offset, w.Size},
    };
    for (const Case& c : cases) {
        Sound.VL_PlayVoice(Archive.Path, w.Offset, w.Size, 100);
        Sound.VL_PlayVoice(c.Path, c.Offset, c.Size, 100);
        EXPECT_EQ(Sound.VL_IsVoicePlaying(), 0) << c.What;
        Sound.VL_PlayWav(c.Path, c.What, c.Offset, c.Size, 100, 1);
        EXPECT_EQ(ChannelNamed(c.What), -1) << c.What;
        EXPECT_FALSE(Sound.VL_LoadStaticWav(c.Path, c.Offset, c.Size, "x")) << c.What;
    }
    // The last byte of the file still belongs to a range.
    Sound.VL_PlayVoice(Archive.Path, w.Offset, length - w.Offset, 100);
    EXPECT_EQ(Sound.VL_IsVoicePlaying(), 1);
}

TEST_F(SdlSoundTest, VolumesAndSwitchesApplyToWhatPlays) {
    Sound.VL_SetWavVolume(50);
    Sound.VL_PlayWav(Archive.Path, "rain", Archive.Ogg.Offset, Archive.Ogg.Size, 50, platform::SoundLoopFlag);
    const int ch = ChannelNamed("rain");
    ASSERT_GE(ch, 1);
    EXPECT_TRUE(Sound.Channel(ch).Looping);
    EXPECT_EQ(Sound.Channel(ch).MixerVolume, 32);  // 50% of 50% of 128
    Sound.VL_SetWavVolume(100);
    EXPECT_EQ(Sound.Channel(ch).MixerVolume, 64);
    // Switched off, the effect is muted where it plays and no effect starts.
    Sound.VL_SetWavEnabled(0);
    EXPECT_EQ(Sound.VL_GetWavEnabled(), 0);
    EXPECT_EQ(Sound.Channel(ch).MixerVolume, 0);
    EXPECT_TRUE(Sound.Channel(ch).Playing);
    Sound.VL_PlayWav(Archive.Path, "bell", Archive.Wav.Offset, Archive.Wav.Size, 100, 1);
    EXPECT_EQ(ChannelNamed("bell"), -1);
    Sound.VL_SetWavEnabled(1);
    EXPECT_EQ(Sound.Channel(ch).MixerVolume, 64);

    // The looping effect outlives its half second; flag 1 plays once.
    Sound.VL_PlayWav(Archive.Path, "once", Archive.Loop.Offset, Archive.Loop.Size, 100, 1);
    EXPECT_FALSE(Sound.Channel(ChannelNamed("once")).Looping);
    Wait(700);
    EXPECT_EQ(ChannelNamed("rain"), ch);
    EXPECT_EQ(ChannelNamed("once"), -1);

    Sound.VL_SetVoiceVolume(20);
    Sound.VL_PlayVoice(Archive.Path, Archive.Wav.Offset, Archive.Wav.Size, 100);
    EXPECT_EQ(Sound.Channel(SdlSound::VoiceChannel).MixerVolume, 26);
    Sound.VL_SetVoiceVolume(100);
    EXPECT_EQ(Sound.Channel(SdlSound::VoiceChannel).MixerVolume, 128);
    // Voices switched off: the voice stops and none starts.
    Sound.VL_SetVoiceEnabled(0);
    EXPECT_EQ(Sound.VL_IsVoicePlaying(), 0);
    Sound.VL_PlayVoice(Archive.Path, Archive.Wav.Offset, Archive.Wav.Size, 100);
    EXPECT_EQ(Sound.VL_IsVoicePlaying(), 0);
    EXPECT_FALSE(Sound.Channel(SdlSound::VoiceChannel).Playing);

    Sound.VL_StopWavAll();
    EXPECT_EQ(ChannelNamed("rain"), -1);
}

TEST_F(SdlSoundTest, EffectFadesReachTheirEndAndKeptEffectsPlayByAlias) {
    Sound.VL_PlayWav(Archive.Path, "rain", Archive.Ogg.Offset, Archive.Ogg.Size, 100, platform::SoundLoopFlag);
    Sound.VL_PlayWav(Archive.Path, "wind", Archive.Ogg.Offset, Archive.Ogg.Size, 100, platform::SoundLoopFlag);
    // 100 to 0 by 20 per 33 ms: 165 ms; the other effect is left alone.
    Sound.VL_FadeOutWav("rain", 100, 0, -20);
    EXPECT_GE(ChannelNamed("rain"), 1);
    EXPECT_TRUE(Eventually([&] { return ChannelNamed("rain") == -1; }));
    EXPECT_GE(ChannelNamed("wind"), 1);
    // A step of the wrong sign ends the fade at once.
    Sound.VL_FadeOutWav("wind", 100, 0, 5);
    EXPECT_EQ(ChannelNamed("wind"), -1);
    // An empty name fades nothing.
    Sound.VL_PlayWav(Archive.Path, "", Archive.Ogg.Offset, Archive.Ogg.Size, 100, platform::SoundLoopFlag);
    Sound.VL_FadeOutWav("", 100, 0, 0);
    EXPECT_GE(ChannelNamed(""), 1);
    Sound.VL_StopWavAll();

    // Effects without samples never take a channel for good.
    for (int i = 0; i < 2 * SdlSound::ChannelCount; ++i)
        Sound.VL_PlayWav(Archive.Path, "empty", Archive.Empty.Offset, Archive.Empty.Size, 100, 1);
    Sound.VL_PlayWav(Archive.Path, "after", Archive.Wav.Offset, Archive.Wav.Size, 100, 1);
    EXPECT_GE(ChannelNamed("after"), 1);
    Sound.VL_StopWavAll();

    ASSERT_TRUE(Sound.VL_LoadStaticWav(Archive.Path, Archive.Wav.Offset, Archive.Wav.Size, "click"));
    Sound.VL_PlayStaticWav("click", 50);
    EXPECT_GE(ChannelNamed(""), 1);
    Sound.VL_PlayStaticWav("missing", 50);
    // Every channel busy: the oldest gives way, and nothing breaks.
    for (int i = 0; i < 2 * SdlSound::ChannelCount; ++i) Sound.VL_PlayStaticWav("click", 50);
    ASSERT_TRUE(Sound.VL_LoadStaticWav(Archive.Path, Archive.Ogg.Offset, Archive.Ogg.Size, "click"));
    Sound.VL_PlayStaticWav("click", 50);
    EXPECT_GE(ChannelNamed(""), 1);
}

struct SdlMusicTest : SdlSoundTest {
    std::string BankPath;

    void SetUp() override {
        SdlSoundTest::SetUp();
        // 0.4 s at 22,050 Hz looping from 0.1 s to 0.3 s; track 2 the tone in WAV.
        fixtures::MusicBankWriter w;
        w.Add(1, SoundData("loop.ogg"), 2205, 6615);
        w.Add(2, fixtures::ToneWav(22050, 1, 22050, 440));
        BankPath = Archive.Dir / "Pelmira.wsm";
        ASSERT_TRUE(w.WriteTo(BankPath));
        ASSERT_TRUE(Sound.VL_LoadWSM(BankPath));
    }
};

TEST_F(SdlMusicTest, ATrackLoopsBetweenItsLoopPoints) {
    Sound.VL_PlayWSM(1);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 1);
    // The track decodes on its own thread and sounds soon after.
    ASSERT_TRUE(Eventually([&] { return Sound.Music().Track == 1; }));
    const SdlSound::MusicInfo start = Sound.Music();
    // The loop points count the stream's 22,050 Hz frames; the output runs at 44,100.
    EXPECT_EQ(start.LoopStart, 4410u);
    EXPECT_EQ(start.LoopEnd, 13230u);
    ASSERT_TRUE(Eventually([&] { return Sound.Music().FramesRendered > 2 * 13230; }));
    const SdlSound::MusicInfo later = Sound.Music();
    EXPECT_GE(later.Position, 4410u);
    EXPECT_LT(later.Position, 13230u);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 1);

    // The same track again goes on where it is; another starts from its beginning.
    Sound.VL_PlayWSM(1);
    EXPECT_GE(Sound.Music().FramesRendered, later.FramesRendered);
    Sound.VL_FadeInWSM(1, 2);
    EXPECT_GE(Sound.Music().FramesRendered, later.FramesRendered);
    EXPECT_EQ(Sound.Music().Level, 100);
    Sound.VL_PlayWSM(2);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 2);
    EXPECT_LT(Sound.Music().FramesRendered, later.FramesRendered);
    // An unknown track plays nothing.
    Sound.VL_PlayWSM(3);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 0);
    EXPECT_EQ(Sound.Music().Track, 0);
}

TEST_F(SdlMusicTest, FadesReachTheirEnd) {
    Sound.VL_FadeInWSM(1, 25);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 1);
    EXPECT_LT(Sound.Music().Level, 100);
    EXPECT_TRUE(Eventually([&] { return Sound.Music().Level == 100; }));
    EXPECT_EQ(Sound.Music().Track, 1);

    // A fade-out answers 0 at once and ends the track when it is silent.
    Sound.VL_FadeWSM(100, 0, -25);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 0);
    EXPECT_EQ(Sound.Music().Track, 1);
    EXPECT_TRUE(Eventually([&] { return Sound.Music().Track == 0; }));

    // A fade that cannot move ends at once, whether or not the track has
    // begun to sound.
    Sound.VL_PlayWSM(2);
    Sound.VL_FadeWSM(100, 0, 0);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 0);
    EXPECT_EQ(Sound.Music().Track, 0);
    Sound.VL_PlayWSM(2);
    ASSERT_TRUE(Eventually([&] { return Sound.Music().Track == 2; }));
    Sound.VL_FadeWSM(100, 0, 0);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 0);
    EXPECT_EQ(Sound.Music().Track, 0);

    // A fade asked for while the track decodes applies when it sounds.
    Sound.VL_PlayWSM(1);
    Sound.VL_FadeWSM(100, 40, -20);
    ASSERT_TRUE(Eventually([&] { return Sound.Music().Track == 1 && Sound.Music().Level == 40; }));
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 1);
}

TEST_F(SdlMusicTest, MusicSwitchedOffGoesOnMuted) {
    Sound.VL_PlayWSM(2);
    Sound.VL_SetWSMEnabled(0);
    const std::uint64_t before = Sound.Music().FramesRendered;
    EXPECT_TRUE(Eventually([&] { return Sound.Music().FramesRendered > before + 4410; }));
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 2);
    Sound.VL_SetWSMEnabled(1);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 2);
    Sound.VL_StopWSM();
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 0);

    // A missing or damaged bank leaves the music silent.
    EXPECT_FALSE(Sound.VL_LoadWSM(Archive.Dir / "none.wsm"));
    Sound.VL_PlayWSM(1);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 0);
    EXPECT_FALSE(Sound.VL_LoadWSM(""));
    std::vector<std::uint8_t> cut = Archive.Dir.Read("Pelmira.wsm");
    cut.resize(20);
    Archive.Dir.Write("cut.wsm", cut);
    EXPECT_FALSE(Sound.VL_LoadWSM(Archive.Dir / "cut.wsm"));
    Sound.VL_PlayWSM(1);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 0);
}

void PlayEverything(SdlSound& sound, const SoundArchive& a, const std::string& bank) {
    sound.VL_LoadWSM(bank);
    sound.VL_PlayWSM(1);
    sound.VL_FadeInWSM(1, 2);
    sound.VL_FadeWSM(100, 0, -5);
    sound.VL_SetWSMVolume(50);
    sound.VL_SetWSMEnabled(0);
    sound.VL_LoadStaticWav(a.Path, a.Wav.Offset, a.Wav.Size, "click");
    sound.VL_PlayStaticWav("click", 50);
    sound.VL_PlayWav(a.Path, "x", a.Ogg.Offset, a.Ogg.Size, 100, platform::SoundLoopFlag);
    sound.VL_FadeOutWav("x", 100, 0, -5);
    sound.VL_StopWavAll();
    sound.VL_SetWavVolume(10);
    sound.VL_SetWavEnabled(1);
    sound.VL_PlayVoice(a.Path, a.Wav.Offset, a.Wav.Size, 100);
    sound.VL_StopVoice();
    sound.VL_SetVoiceVolume(10);
    sound.VL_SetVoiceEnabled(1);
    EXPECT_EQ(sound.VL_GetWSMPlaying(), 0);
    EXPECT_EQ(sound.VL_IsVoicePlaying(), 0);
    EXPECT_EQ(sound.VL_GetWavEnabled(), 1);
    EXPECT_EQ(sound.VL_GetVoiceEnabled(), 1);
}

TEST_F(SdlMusicTest, CallsAfterCloseAreHarmless) {
    Sound.VL_PlayWSM(1);
    Sound.VL_PlayVoice(Archive.Path, Archive.Wav.Offset, Archive.Wav.Size, 100);
    Sound.VL_Close();
    EXPECT_FALSE(Sound.IsOpen());
    PlayEverything(Sound, Archive, BankPath);
    Sound.VL_Close();
    // And the service opens again.
    ASSERT_TRUE(Sound.VL_Init(nullptr));
    ASSERT_TRUE(Sound.VL_LoadWSM(BankPath));
    Sound.VL_PlayWSM(1);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 1);
}

TEST(SdlSound, WithoutASoundDeviceEveryCallIsHarmless) {
    SoundArchive archive;
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = driver ? driver : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlSound sound;
    testing::internal::CaptureStderr();
    const bool opened = sound.VL_Init(nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    if (driver) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_FALSE(opened);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    PlayEverything(sound, archive, archive.Dir / "none.wsm");
}

} // namespace
