#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

// Decoded sound handed from a producer's thread (a movie's decoder) to the
// audio device's thread, which mixes it into the output: interleaved 16-bit
// stereo frames at Rate, in a ring of fixed capacity. The count of frames
// mixed so far is the clock of whatever must keep in step with the sound.
class SampleStream {
public:
    static constexpr int Rate = 44100;
    static constexpr int Channels = 2;

    explicit SampleStream(std::size_t capacityFrames);

    // The producer's side: appends as many of the frames as fit and returns
    // how many that was.
    std::size_t Push(const std::int16_t* frames, std::size_t count);
    // No more frames will come.
    void Finish();
    std::size_t Space() const;

    // The device's side: adds up to count queued frames into out, saturating,
    // and returns how many it took. A frame taken counts as played.
    std::size_t MixInto(std::int16_t* out, std::size_t count);

    std::size_t Queued() const;
    std::uint64_t Played() const { return PlayedFrames.load(std::memory_order_acquire); }
    bool Finished() const { return Done.load(std::memory_order_acquire); }
    // Finished, and every frame played.
    bool Drained() const { return Finished() && Queued() == 0; }

private:
    mutable std::mutex Lock;
    std::vector<std::int16_t> Ring;
    std::size_t Capacity;
    std::size_t Head = 0;  // the first queued frame
    std::size_t Count = 0;
    std::atomic<std::uint64_t> PlayedFrames{0};
    std::atomic<bool> Done{false};
};

} // namespace platform
