#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace platform {

// The RIFF WAVE container, as far as the sound service needs it: the format
// chunk's main fields and where the data chunk lies. The mixer decodes the
// samples itself; this is for what it cannot do (a WAV that wraps MP3 data)
// and for a stream's sample rate.

constexpr std::uint16_t WaveFormatPcm = 0x0001;
constexpr std::uint16_t WaveFormatMp3 = 0x0055;

struct WaveHeader {
    std::uint16_t FormatTag = 0;
    std::uint16_t Channels = 0;
    std::uint32_t SampleRate = 0;
    std::uint16_t BitsPerSample = 0;
    std::uint64_t DataOffset = 0;  // from the stream's first byte
    std::uint64_t DataSize = 0;    // cut to what the stream holds
};

// Copies out.size() bytes at a position of the stream; false when they are
// not all there.
using StreamRead = std::function<bool(std::uint64_t position, std::span<std::uint8_t> out)>;

// Walks the chunks of a stream of size bytes. Nothing when it is no WAVE, or
// when a format chunk or a data chunk is missing or damaged.
std::optional<WaveHeader> ReadWaveHeader(const StreamRead& read, std::uint64_t size);
std::optional<WaveHeader> ReadWaveHeader(std::span<const std::uint8_t> stream);

// Whether the stream begins as a RIFF WAVE.
bool LooksLikeWave(std::span<const std::uint8_t> first12);

} // namespace platform
