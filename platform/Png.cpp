/*
 * Turns a DIB view into PNG bytes in memory and can save them to a file. EncodePng copies the
 * pixels into one block of rows, packs it with zlib and frames the result as chunks through
 * PutChunk. An empty vector means failure, and WritePng tests for it before opening the file, so
 * an unreadable picture leaves an existing file alone.
 */
#include "platform/Png.h"

#include "platform/DibPixels.h"

#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace platform {

namespace {

void PutU32BE(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size) {
    PutU32BE(out, static_cast<std::uint32_t>(size));
    // Taken after the length is written, because the checksum leaves the length out.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    // The checksum covers the type and the data.
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
    PutU32BE(out, static_cast<std::uint32_t>(crc));
}

} // namespace

std::vector<std::uint8_t> EncodePng(const DibView& p) {
    if (!IsReadableDib(p)) return {};
    // Rows top-down, each behind a filter byte of 0 (none).
    const std::size_t rowBytes = static_cast<std::size_t>(p.Width) * 3 + 1;
    std::vector<std::uint8_t> raw(rowBytes * static_cast<std::size_t>(p.Height));
    for (int y = 0; y < p.Height; ++y) {
        std::uint8_t* row = raw.data() + rowBytes * static_cast<std::size_t>(y);
        row[0] = 0;
        ReadDibPixels(p, 0, y, p.Width, row + 1);
        // PNG wants red first, so the outer bytes of each pixel trade places: pixel 1 swaps row[4]
        // and row[6].
        for (int x = 0; x < p.Width; ++x) std::swap(row[1 + 3 * x], row[3 + 3 * x]);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    // packedSize goes in as the capacity and comes back as the real length, so IDAT is sized by it
    // and not by packed.size().
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutU32BE(header, static_cast<std::uint32_t>(p.Width));
    PutU32BE(header, static_cast<std::uint32_t>(p.Height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter set, no interlace
    PutChunk(out, "IHDR", header.data(), header.size());
    PutChunk(out, "IDAT", packed.data(), packedSize);
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

bool WritePng(const std::string& path, const DibView& picture) {
    const std::vector<std::uint8_t> png = EncodePng(picture);
    if (png.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Closing comes first so that it also happens after a short write, and so that a failed flush
    // counts.
    return std::fclose(f) == 0 && written;
}

} // namespace platform
