/*
 * Renders short made-up tracks and checks the samples for looping, fading and rate conversion.
 * Samples that encode their own frame number show where playback jumped, while a track of constant
 * level shows the gain directly. A stream keeps its position and fade between Render calls, so the
 * order of the calls matters.
 */
#include "platform/MusicStream.h"

#include <gtest/gtest.h>

namespace {

// Frames whose left sample is their index, so a rendered sample tells which
// frame of the track it came from.
std::vector<std::int16_t> Counting(int frames) {
    std::vector<std::int16_t> pcm;
    for (int i = 0; i < frames; ++i) {
        pcm.push_back(static_cast<std::int16_t>(i));
        // The right sample is the negated index, so swapped or doubled channels are caught too.
        pcm.push_back(static_cast<std::int16_t>(-i));
    }
    return pcm;
}

std::vector<std::int16_t> Render(platform::MusicStream& s, std::size_t frames, double gain = 1.0) {
    // Stereo samples are interleaved, two to a frame.
    std::vector<std::int16_t> out(frames * 2);
    s.Render(out.data(), frames, gain);
    return out;
}

TEST(MusicStream, PlaysOnFromTheLoopStartWhenItReachesTheLoopEnd) {
    // The loop end is exclusive: frame 7 is never heard. Twelve frames are 0 to 6, then 3 to 6,
    // then 3 again, which leaves the position at 4 while FramesRendered goes on counting to 12.
    platform::MusicStream s(Counting(10), 1000, 3, 7);
    const auto out = Render(s, 12);
    const std::int16_t expect[] = {0, 1, 2, 3, 4, 5, 6, 3, 4, 5, 6, 3};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(out[i * 2], expect[i]) << i;
        EXPECT_EQ(out[i * 2 + 1], -expect[i]) << i;
    }
    EXPECT_EQ(s.Position(), 4u);
    EXPECT_EQ(s.FramesRendered(), 12u);
}

TEST(MusicStream, LoopPointsOutsideTheTrackAreBroughtBack) {
    struct Case {
        std::uint64_t Start, End;
        std::uint64_t WantStart, WantEnd;
    };
    // The end is settled first, then a start not below it falls back to 0. So 12 in a 10-frame
    // track becomes 0, and so does 7 with an end of 7.
    const Case cases[] = {
        {0, 0, 0, 10},  // 0: the end of the track
        {2, 50, 2, 10}, // past the end: the end
        {12, 50, 0, 10},
        {7, 7, 0, 7},
    };
    for (const Case& c : cases) {
        platform::MusicStream s(Counting(10), 1000, c.Start, c.End);
        EXPECT_EQ(s.LoopStart(), c.WantStart) << c.Start << " " << c.End;
        EXPECT_EQ(s.LoopEnd(), c.WantEnd) << c.Start << " " << c.End;
    }
    platform::MusicStream empty({}, 1000, 0, 0);
    // A track without frames has nothing to loop over and must give silence.
    EXPECT_EQ(Render(empty, 3), std::vector<std::int16_t>(6, 0));
}

TEST(MusicStream, AFadeOutReachesSilenceAfterItsTimeAndThenEnds) {
    // 1000 frames a second: 100 to 0 by 25 per 33 ms is 4 steps, 132 ms.
    std::vector<std::int16_t> loud(2 * 1000, 10000);
    platform::MusicStream s(loud, 1000, 0, 0);
    s.SetFade(platform::SoundFade(100, 0, -25));
    EXPECT_TRUE(s.FadingOut());
    const auto out = Render(s, 200);
    EXPECT_EQ(out[0], 10000);
    // Frame 66 is 66 ms in, after two steps: level 50, half of 10000.
    EXPECT_EQ(out[66 * 2], 5000);
    EXPECT_EQ(out[131 * 2] > 0, true);
    EXPECT_EQ(out[132 * 2], 0);
    EXPECT_TRUE(s.Finished());
    EXPECT_EQ(Render(s, 5), std::vector<std::int16_t>(10, 0));

    // The volume's gain rides on top of the fade's level.
    platform::MusicStream up(loud, 1000, 0, 0);
    up.SetFade(platform::SoundFade(0, 100, 50));
    const auto rising = Render(up, 100, 0.5);
    EXPECT_EQ(rising[0], 0);
    // One step up gives level 50, and the gain of 0.5 halves it again: 10000 * 0.5 * 0.5 = 2500.
    EXPECT_EQ(rising[33 * 2], 2500);
    EXPECT_EQ(rising[66 * 2], 5000);
    // Reaching its target ends a stream only when that target is silence.
    EXPECT_FALSE(up.Finished());
}

TEST(MusicStream, FramesConvertBetweenRatesWithoutOverflow) {
    EXPECT_EQ(platform::ConvertFrames(22050, 22050, 44100), 44100u);
    EXPECT_EQ(platform::ConvertFrames(48000, 48000, 44100), 44100u);
    // A source rate of 0 leaves the count as it is instead of dividing by it.
    EXPECT_EQ(platform::ConvertFrames(123, 0, 44100), 123u);
    // 192000 / 8000 is 24, and the result no longer fits in 32 bits.
    EXPECT_EQ(platform::ConvertFrames(0xFFFFFFFFu, 8000, 192000), 0xFFFFFFFFull * 24);
}

} // namespace
