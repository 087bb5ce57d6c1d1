/*
 * Recognises an Ogg stream by its first four bytes, and reads the sample rate from a Vorbis
 * stream's first page by walking the fields in order and judging them together at the end.
 */
#include "platform/OggVorbis.h"

#include "platform/ByteReader.h"

#include <cstring>

namespace platform {

bool LooksLikeOgg(std::span<const std::uint8_t> first4) {
    return first4.size() >= 4 && std::memcmp(first4.data(), "OggS", 4) == 0;
}

std::uint32_t OggVorbisSampleRate(std::span<const std::uint8_t> firstPage) {
    ByteReader r(firstPage);
    char capture[4];
    r.Bytes(capture, 4);
    const std::uint8_t version = r.U8();
    r.Skip(21);  // header type, granule position, serial, sequence, checksum
    const std::uint8_t segments = r.U8();
    r.Skip(segments);
    std::uint8_t packet[7];
    r.Bytes(packet, sizeof packet);
    const std::uint32_t vorbisVersion = r.U32();
    const std::uint8_t channels = r.U8();
    const std::uint32_t rate = r.U32();
    // Fail is tested first, so a short read is rejected before capture or packet is compared.
    if (r.Fail() || std::memcmp(capture, "OggS", 4) != 0 || version != 0 ||
        std::memcmp(packet, "\x01vorbis", 7) != 0 || vorbisVersion != 0 || channels == 0)
        return 0;
    return rate;
}

} // namespace platform
