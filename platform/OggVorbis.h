#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// Enough of an Ogg Vorbis stream's first page to know its sample rate; the
// mixer decodes the stream itself.

// The first page of a Vorbis stream is short: its 27-byte header, a segment
// table and the 30-byte identification packet.
constexpr std::size_t OggFirstPageMax = 27 + 255 + 30;

bool LooksLikeOgg(std::span<const std::uint8_t> first4);

// The sample rate in the identification header; 0 when the bytes are not the
// first page of a Vorbis stream.
std::uint32_t OggVorbisSampleRate(std::span<const std::uint8_t> firstPage);

} // namespace platform
