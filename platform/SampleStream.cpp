/*
 * Carries stereo frames between two threads through a ring. Push writes behind the last queued
 * frame and MixInto takes from Head, both under Lock, while the finished flag and the played count
 * are atomics that can be read without it.
 */
#include "platform/SampleStream.h"

#include <algorithm>

namespace platform {

// At least one frame, so that the modulo by Capacity never divides by zero.
SampleStream::SampleStream(std::size_t capacityFrames)
    : Ring(std::max<std::size_t>(capacityFrames, 1) * Channels), Capacity(std::max<std::size_t>(capacityFrames, 1)) {}

std::size_t SampleStream::Push(const std::int16_t* frames, std::size_t count) {
    std::lock_guard<std::mutex> guard(Lock);
    const std::size_t taken = std::min(count, Capacity - Count);
    for (std::size_t i = 0; i < taken; ++i) {
        // With Capacity 4, Head 3 and Count 2, the next frame lands in slot 1.
        const std::size_t at = (Head + Count + i) % Capacity;
        Ring[at * Channels] = frames[i * Channels];
        Ring[at * Channels + 1] = frames[i * Channels + 1];
    }
    Count += taken;
    return taken;
}

void SampleStream::Finish() { Done.store(true, std::memory_order_release); }

std::size_t SampleStream::Space() const {
    std::lock_guard<std::mutex> guard(Lock);
    return Capacity - Count;
}

std::size_t SampleStream::Queued() const {
    std::lock_guard<std::mutex> guard(Lock);
    return Count;
}

std::size_t SampleStream::MixInto(std::int16_t* out, std::size_t count) {
    std::lock_guard<std::mutex> guard(Lock);
    const std::size_t taken = std::min(count, Count);
    for (std::size_t i = 0; i < taken; ++i) {
        const std::size_t at = (Head + i) % Capacity;
        for (int c = 0; c < Channels; ++c) {
            // Summed as int so that 30000 + 10000 clamps to 32767 instead of wrapping.
            const int sum = out[i * Channels + c] + Ring[at * Channels + c];
            out[i * Channels + c] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
        }
    }
    Head = (Head + taken) % Capacity;
    Count -= taken;
    PlayedFrames.fetch_add(taken, std::memory_order_acq_rel);
    return taken;
}

} // namespace platform
