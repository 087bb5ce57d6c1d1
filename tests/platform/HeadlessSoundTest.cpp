/*
 * Drives the sound service without a device: calls are recorded as text, and a model of the music,
 * its fades and the voice answers the queries. Time comes from a ManualClock, so levels and ends
 * change only when a test advances it or makes another call. VL_Init has to succeed before
 * anything plays, and a track must also be in the bank, which UseBank or VL_LoadWSM provides.
 * Fades move between 0 and 100 in steps of 33 ms.
 */
#include "platform/HeadlessSound.h"

#include "tests/fixtures/MusicBankWriter.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

namespace {

using platform::HeadlessSound;

struct HeadlessSoundTest : testing::Test {
    // Sound is built on this clock, so Clock must stay declared before it: members are built in
    // order and destroyed in reverse.
    platform::ManualClock Clock{1000};
    HeadlessSound Sound{Clock};

    void SetUp() override {
        ASSERT_TRUE(Sound.VL_Init(nullptr));
        // Makes tracks 1 to 20 known; the tests below use 21 as the first unknown one.
        Sound.UseBank(20);
    }
};

TEST_F(HeadlessSoundTest, EveryCallIsRecordedWithItsArguments) {
    // Drops whatever SetUp left in the record, so that Calls[0] is the first call below.
    Sound.Calls.clear();
    Sound.VL_PlayWav("Pelmira.arc", "rain.wav", 120, 3400, 80, platform::SoundLoopFlag);
    Sound.VL_FadeOutWav("rain.wav", 100, 0, -5);
    Sound.VL_PlayStaticWav("click", 50);
    Sound.VL_PlayVoice("Pelmira.VPK", 16, -1, 100);
    Sound.VL_FadeWSM(100, 0, -5);
    EXPECT_EQ(Sound.CallTexts(), (std::vector<std::string>{
                                     "VL_PlayWav(\"Pelmira.arc\", \"rain.wav\", 120, 3400, 80, 76)",
                                     "VL_FadeOutWav(\"rain.wav\", 100, 0, -5)",
                                     "VL_PlayStaticWav(\"click\", 50)",
                                     "VL_PlayVoice(\"Pelmira.VPK\", 16, -1, 100)",
                                     "VL_FadeWSM(100, 0, -5)",
                                 }));
    EXPECT_EQ(Sound.Calls[0].Op, "VL_PlayWav");
    // Arguments are kept as text, and strings keep their quotes.
    EXPECT_EQ(Sound.Calls[0].Args[1], "\"rain.wav\"");
}

TEST_F(HeadlessSoundTest, MusicAnswersTheTrackUntilAFadeOutBegins) {
    Sound.VL_PlayWSM(5);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 5);
    EXPECT_EQ(Sound.MusicLevel(), 100);

    // 100 to 0 by 5 per 33 ms: 20 steps, 660 ms. The answer is 0 at once.
    Sound.VL_FadeWSM(100, 0, -5);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 0);
    // 330 ms are 10 steps of 5, so the level is 50. The track is still sounding although
    // VL_GetWSMPlaying has answered 0 since the fade began; MusicTrack tells what really sounds.
    Clock.Advance(330);
    EXPECT_EQ(Sound.MusicTrack(), 5);
    EXPECT_EQ(Sound.MusicLevel(), 50);
    Clock.Advance(330);
    EXPECT_EQ(Sound.MusicTrack(), 0);

    // A fade in starts silent and keeps answering its track.
    Sound.VL_FadeInWSM(7, 2);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 7);
    EXPECT_EQ(Sound.MusicLevel(), 0);
    // 100 by 2 takes 50 steps.
    Clock.Advance(50 * 33);
    EXPECT_EQ(Sound.MusicLevel(), 100);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 7);

    Sound.VL_StopWSM();
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 0);
}

TEST_F(HeadlessSoundTest, PlayingTheTrackThatPlaysGoesOnAndUnknownTracksPlayNothing) {
    Sound.VL_FadeInWSM(3, 2);
    Clock.Advance(330);
    // The fade in has reached level 20 after 10 steps. Playing the same track ends the fade at
    // full level, and a later fade in does not take it back to silence.
    Sound.VL_PlayWSM(3);
    EXPECT_EQ(Sound.MusicLevel(), 100);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 3);
    Sound.VL_FadeInWSM(3, 2);
    EXPECT_EQ(Sound.MusicLevel(), 100);
    // During a fade-out the same number starts the track again.
    Sound.VL_FadeWSM(100, 0, -5);
    Sound.VL_PlayWSM(3);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 3);
    EXPECT_EQ(Sound.MusicLevel(), 100);
    for (int unknown : {21, 0, -4}) {
        // Something must be playing first, so that the 0 below proves that an unknown number stops
        // the old track.
        Sound.VL_PlayWSM(3);
        Sound.VL_PlayWSM(unknown);
        EXPECT_EQ(Sound.VL_GetWSMPlaying(), 0) << unknown;
    }
}

TEST_F(HeadlessSoundTest, FadeNumbersThatGoNowhereEndAtOnce) {
    struct Case {
        int From, To, Step;
        int Level;    // at once
        int Playing;  // the answer after the call
    };
    // The answer follows the target of the fade and not the present level: in the last row the
    // level is still 100 because no step has passed, yet the answer is already 0 since the fade
    // ends at 0.
    const Case cases[] = {
        {100, 0, 0, 0, 0},     // no step: silent and stopped at once
        {100, 0, 5, 0, 0},     // wrong sign
        {0, 100, -2, 100, 3},  // wrong sign upward: full at once
        {100, 40, -5, 100, 3}, // a real fade to a level above 0 keeps the track
        {250, -10, -500, 100, 0}, // levels are cut to 0..100; one step of 33 ms
    };
    for (const Case& c : cases) {
        Sound.VL_PlayWSM(3);
        Sound.VL_FadeWSM(c.From, c.To, c.Step);
        EXPECT_EQ(Sound.MusicLevel(), c.Level) << c.From << " " << c.To << " " << c.Step;
        EXPECT_EQ(Sound.VL_GetWSMPlaying(), c.Playing) << c.From << " " << c.To << " " << c.Step;
        // Ends the track and its fade so that the next case does not inherit them.
        Sound.VL_StopWSM();
    }
}

TEST_F(HeadlessSoundTest, MusicSwitchedOffStillAnswersItsTrack) {
    Sound.VL_PlayWSM(4);
    // The switch leaves the track in place, so code that waits for or compares the track number
    // works the same with music off.
    Sound.VL_SetWSMEnabled(0);
    EXPECT_FALSE(Sound.MusicEnabled());
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 4);
    Sound.VL_SetWSMEnabled(1);
    EXPECT_EQ(Sound.VL_GetWSMPlaying(), 4);
}

TEST_F(HeadlessSoundTest, AVoiceLastsTheLengthTheTestGives) {
    // The length comes from here and not from the size passed to VL_PlayVoice. The end is exact:
    // at 499 ms the voice plays, at 500 it is over.
    Sound.SetVoiceLength(500);
    Sound.VL_PlayVoice("Pelmira.VPK", 100, 2000, 100);
    EXPECT_EQ(Sound.VL_IsVoicePlaying(), 1);
    Clock.Advance(499);
    EXPECT_EQ(Sound.VL_IsVoicePlaying(), 1);
    Clock.Advance(1);
    EXPECT_EQ(Sound.VL_IsVoicePlaying(), 0);

    Sound.VL_PlayVoice("Pelmira.VPK", 100, 2000, 100);
    Sound.VL_StopVoice();
    EXPECT_EQ(Sound.VL_IsVoicePlaying(), 0);

    // Voices switched off: the voice stops and none starts.
    Sound.VL_PlayVoice("Pelmira.VPK", 100, 2000, 100);
    Sound.VL_SetVoiceEnabled(0);
    EXPECT_EQ(Sound.VL_GetVoiceEnabled(), 0);
    EXPECT_EQ(Sound.VL_IsVoicePlaying(), 0);
    Sound.VL_PlayVoice("Pelmira.VPK", 100, 2000, 100);
    EXPECT_EQ(Sound.VL_IsVoicePlaying(), 0);
}

TEST_F(HeadlessSoundTest, RangesThatCannotPlayPlayNothing) {
    struct Case {
        const char* Path;
        std::int32_t Offset, Size;
    };
    // 0x80001000 has its top bit set and becomes -2147479552 as a signed size, so it is refused
    // like -1.
    const Case cases[] = {
        {"", 0, 100},
        {"Pelmira.VPK", 0, 0},
        {"Pelmira.VPK", 0, -1},
        {"Pelmira.VPK", 0, static_cast<std::int32_t>(0x80001000u)},
        {"Pelmira.VPK", -8, 100},
        {"..\\Pelmira.VPK", 0, 100},
        {"C:\\Pelmira.VPK", 0, 100},
    };
    for (const Case& c : cases) {
        // A valid voice starts first, so the check below shows that a refused call also stops the
        // voice that was playing.
        Sound.VL_PlayVoice("Pelmira.VPK", 0, 100, 100);
        Sound.VL_PlayVoice(c.Path, c.Offset, c.Size, 100);
        EXPECT_EQ(Sound.VL_IsVoicePlaying(), 0) << c.Path << " " << c.Size;
        // Loading a static sound refuses the same ranges, and none of them may register the name.
        EXPECT_FALSE(Sound.VL_LoadStaticWav(c.Path, c.Offset, c.Size, "x")) << c.Path << " " << c.Size;
    }
    EXPECT_FALSE(Sound.HasStaticWav("x"));
    // A path from the root is accepted here, unlike in StaysInGameFolder; parts that step up and
    // drive letters are not.
    EXPECT_TRUE(Sound.VL_LoadStaticWav("/media/cdrom/Pelmira.arc", 0, 10, "click"));
    EXPECT_TRUE(Sound.HasStaticWav("click"));
}

TEST(HeadlessSound, WithoutADeviceOrAfterCloseNothingPlays) {
    platform::ManualClock clock;
    HeadlessSound sound(clock);
    sound.UseBank(5);
    sound.SetDeviceAvailable(false);
    EXPECT_FALSE(sound.VL_Init(nullptr));
    sound.VL_PlayWSM(1);
    sound.VL_PlayVoice("a.ogg", 0, 10, 100);
    EXPECT_EQ(sound.VL_GetWSMPlaying(), 0);
    EXPECT_EQ(sound.VL_IsVoicePlaying(), 0);
    // The switch is a setting of its own and stays on without a device.
    EXPECT_EQ(sound.VL_GetWavEnabled(), 1);

    sound.SetDeviceAvailable(true);
    ASSERT_TRUE(sound.VL_Init(nullptr));
    sound.VL_PlayWSM(1);
    sound.VL_PlayVoice("a.ogg", 0, 10, 100);
    // Closing ends the music and the voice although neither was stopped first.
    sound.VL_Close();
    EXPECT_EQ(sound.VL_GetWSMPlaying(), 0);
    EXPECT_EQ(sound.VL_IsVoicePlaying(), 0);
}

TEST(HeadlessSound, TheBankFileDecidesWhichTracksExist) {
    fixtures::TempDir dir;
    fixtures::MusicBankWriter w;
    // Only number 2 is in the bank, so track 1 is unknown although it is lower.
    w.Add(2, std::vector<std::uint8_t>(8, 1));
    ASSERT_TRUE(w.WriteTo(dir / "Pelmira.wsm"));
    platform::ManualClock clock;
    HeadlessSound sound(clock);
    ASSERT_TRUE(sound.VL_Init(nullptr));
    EXPECT_TRUE(sound.VL_LoadWSM(dir / "Pelmira.wsm"));
    sound.VL_PlayWSM(1);
    EXPECT_EQ(sound.VL_GetWSMPlaying(), 0);
    sound.VL_PlayWSM(2);
    EXPECT_EQ(sound.VL_GetWSMPlaying(), 2);
    // A missing bank leaves the music silent; the call itself does not fail the start.
    EXPECT_FALSE(sound.VL_LoadWSM(dir / "none.wsm"));
    // Track 2 was playing from the first bank. The failed load must drop that bank too, or this
    // call would still find the track.
    sound.VL_PlayWSM(2);
    EXPECT_EQ(sound.VL_GetWSMPlaying(), 0);
}

} // namespace
