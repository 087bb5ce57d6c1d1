/*
 * Checks the frame queue between a producer that pushes sound and a device that mixes it out. Push
 * takes what fits and returns that count, MixInto adds queued frames to the buffer it is given,
 * and Finish marks the end, after which Drained can become true. One test runs both sides on
 * separate threads.
 */
#include "platform/SampleStream.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;

TEST(SampleStream, FramesComeOutInOrderAcrossTheRingsEndAndAreCountedPlayed) {
    // Room for 4 stereo frames, small enough to fill and to wrap within a few calls.
    platform::SampleStream stream(4);
    const Samples first{1, -1, 2, -2, 3, -3};
    EXPECT_EQ(stream.Push(first.data(), 3), 3u);
    EXPECT_EQ(stream.Push(first.data(), 3), 1u);  // one frame of room was left
    EXPECT_EQ(stream.Space(), 0u);

    Samples out(6, 0);
    EXPECT_EQ(stream.MixInto(out.data(), 3), 3u);
    EXPECT_EQ(out, (Samples{1, -1, 2, -2, 3, -3}));
    const Samples second{7, 8, 9, 10, 11, 12};
    // One frame, {1, -1}, is still queued, so these three fill the ring exactly.
    EXPECT_EQ(stream.Push(second.data(), 3), 3u);  // wraps round

    // Starting at 100 shows that samples are added, not copied: 100 + 1 and 100 - 1 come first,
    // and the fifth frame, for which nothing was queued, stays at 100.
    out.assign(10, 100);
    EXPECT_EQ(stream.MixInto(out.data(), 5), 4u);  // only what is queued
    EXPECT_EQ(out, (Samples{101, 99, 107, 108, 109, 110, 111, 112, 100, 100}));
    EXPECT_EQ(stream.Played(), 7u);
    // An empty queue is not enough: before Finish more frames could still come.
    EXPECT_FALSE(stream.Drained());
    stream.Finish();
    EXPECT_TRUE(stream.Drained());
}

TEST(SampleStream, MixingSaturatesInsteadOfWrappingRound) {
    platform::SampleStream stream(2);
    const Samples loud{30000, -30000, -20000, 20000};
    stream.Push(loud.data(), 2);
    // 30000 + 10000 is 40000, which would wrap to -25536 in 16 bits; it is held at 32767.
    Samples out{10000, -10000, -20000, 20000};
    stream.MixInto(out.data(), 2);
    EXPECT_EQ(out, (Samples{32767, -32768, -32768, 32767}));
}

TEST(SampleStream, AProducerAndADeviceOnTwoThreadsLoseNothing) {
    constexpr int Total = 100000;
    platform::SampleStream stream(1000);
    std::thread producer([&] {
        // The index moves on only when the frame was taken, so a full ring causes a retry and not
        // a gap.
        for (int i = 0; i < Total;) {
            const std::int16_t frame[2] = {static_cast<std::int16_t>(i % 1000), static_cast<std::int16_t>(i % 7)};
            if (stream.Push(frame, 1) == 1) ++i;
            else std::this_thread::yield();
        }
        // Without this the reading loop below would never see Drained and would not end.
        stream.Finish();
    });
    long long sum = 0;
    int frames = 0;
    while (!stream.Drained()) {
        Samples out(2 * 64, 0);
        const std::size_t n = stream.MixInto(out.data(), 64);
        for (std::size_t i = 0; i < n; ++i) {
            // The left sample proves the order frame by frame; the right one is checked by its sum
            // at the end.
            EXPECT_EQ(out[i * 2], frames % 1000);
            sum += out[i * 2 + 1];
            ++frames;
        }
        if (n == 0) std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(frames, Total);
    EXPECT_EQ(stream.Played(), static_cast<std::uint64_t>(Total));
    long long expected = 0;
    for (int i = 0; i < Total; ++i) expected += i % 7;
    EXPECT_EQ(sum, expected);
}

} // namespace
