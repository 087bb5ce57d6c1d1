#include "platform/WaveFile.h"

#include "platform/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
// Real files carry a handful of chunks; the bound keeps a file of tiny
// chunks from turning the walk into millions of reads.
constexpr int MaxChunks = 256;
} // namespace

bool LooksLikeWave(std::span<const std::uint8_t> first12) {
    return first12.size() >= 12 && std::memcmp(first12.data(), "RIFF", 4) == 0 &&
           std::memcmp(first12.data() + 8, "WAVE", 4) == 0;
}

std::optional<WaveHeader> ReadWaveHeader(const StreamRead& read, std::uint64_t size) {
    std::uint8_t riff[12] = {};
    if (size < sizeof riff || !read(0, riff) || !LooksLikeWave(riff)) return std::nullopt;
    // The RIFF size may be wrong (streams cut by hand); the stream's own size rules.
    WaveHeader h;
    bool haveFormat = false;
    std::uint64_t pos = sizeof riff;
    for (int i = 0; i < MaxChunks && pos + 8 <= size; ++i) {
        std::uint8_t head[8];
        if (!read(pos, head)) return std::nullopt;
        ByteReader r(head, sizeof head);
        char id[4];
        r.Bytes(id, 4);
        const std::uint64_t chunkSize = r.U32();
        const std::uint64_t body = pos + 8;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            std::uint8_t fmt[16];
            if (chunkSize < sizeof fmt || body + sizeof fmt > size || !read(body, fmt)) return std::nullopt;
            ByteReader f(fmt, sizeof fmt);
            h.FormatTag = f.U16();
            h.Channels = f.U16();
            h.SampleRate = f.U32();
            f.Skip(6);  // byte rate and block alignment
            h.BitsPerSample = f.U16();
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFormat) return std::nullopt;
            h.DataOffset = body;
            h.DataSize = std::min(chunkSize, size - body);
            return h;
        }
        // Chunks are padded to an even size.
        pos = body + chunkSize + (chunkSize & 1);
    }
    return std::nullopt;
}

std::optional<WaveHeader> ReadWaveHeader(std::span<const std::uint8_t> stream) {
    return ReadWaveHeader(
        [stream](std::uint64_t position, std::span<std::uint8_t> out) {
            if (position > stream.size() || out.size() > stream.size() - position) return false;
            std::memcpy(out.data(), stream.data() + position, out.size());
            return true;
        },
        stream.size());
}

} // namespace platform
