/*
 * Reads a PNG back into tightly packed RGB rows. ReadPng loads the file and hands the bytes to
 * DecodePng, which walks the chunks, checks their checksums, gathers the compressed data, inflates
 * it in one go, has Unfilter restore the rows and then widens or narrows the pixels to three
 * bytes. The output picture is written only after the checks have passed, so a false return leaves
 * it as it was.
 */
#include "platform/ByteReader.h"
#include "platform/Png.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace platform {

namespace {

// PNG stores its numbers big-endian.
std::uint32_t BigEndian(ByteReader& r) {
    // The first byte ends up highest: 00 00 01 00 gives 256. A read past the end is not reported
    // here; callers test Fail on the reader.
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | r.U8();
    return v;
}

// Large enough for any picture of the game, small enough that a damaged
// header cannot ask for unbounded memory.
constexpr std::uint32_t MaxSide = 16384;
// Caps both the unpacked rows and the file size ReadPng accepts. It is needed besides MaxSide: a
// 16384 by 16384 RGB picture passes the side test but would take about 768 MiB.
constexpr std::size_t MaxRawBytes = 256u << 20;

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c, with ties
// going to a, then b. For 10, 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and the
// result is 20.
int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the row filters in place; false for an unknown filter.
bool Unfilter(std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::size_t height, std::size_t bpp) {
    // Rows must go top-down and bytes left to right, since a, b and c have to be restored values
    // already. Neighbours outside the picture count as 0.
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* row = raw.data() + y * (rowBytes + 1);
        const std::uint8_t filter = row[0];
        std::uint8_t* cur = row + 1;
        const std::uint8_t* up = y > 0 ? cur - (rowBytes + 1) : nullptr;
        for (std::size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= bpp ? cur[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= bpp ? up[i - bpp] : 0;
            int add;
            switch (filter) {
            case 0: add = 0; break;
            case 1: add = a; break;
            case 2: add = b; break;
            // The sum is an int, so it does not wrap before halving: 200 and 100 give 150.
            case 3: add = (a + b) / 2; break;
            case 4: add = Paeth(a, b, c); break;
            default: return false;
            }
            // Wraps modulo 256 by design of the format: 250 plus 10 is stored as 4.
            cur[i] = static_cast<std::uint8_t>(cur[i] + add);
        }
    }
    return true;
}

} // namespace

bool DecodePng(std::span<const std::uint8_t> data, PngPicture& out) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ByteReader r(data);
    const std::span<const std::uint8_t> head = r.View(8);
    if (head.size() != 8 || std::memcmp(head.data(), signature, 8) != 0) return false;
    std::uint32_t width = 0, height = 0;
    std::size_t channels = 0;
    bool header = false, ended = false;
    std::vector<std::uint8_t> packed;
    while (!ended) {
        const std::uint32_t size = BigEndian(r);
        // The view spans type and data together because the checksum covers both. The size is
        // widened before adding 4, so a huge length does not wrap in 32 bits.
        const std::span<const std::uint8_t> typed = r.View(std::size_t{size} + 4);
        const std::uint32_t crc = BigEndian(r);
        if (r.Fail()) return false;
        if (crc32(0, typed.data(), static_cast<uInt>(typed.size())) != crc) return false;
        const std::string type(reinterpret_cast<const char*>(typed.data()), 4);
        ByteReader chunk(typed.subspan(4));
        if (type == "IHDR") {
            width = BigEndian(chunk);
            height = BigEndian(chunk);
            const std::uint8_t depth = chunk.U8(), colour = chunk.U8(), method = chunk.U8(), filter = chunk.U8(),
                               interlace = chunk.U8();
            if (chunk.Fail() || depth != 8 || method != 0 || filter != 0 || interlace != 0) return false;
            // Maps the colour type to bytes per pixel; palette pictures (type 3) and unknown types
            // give 0 and are refused below.
            channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
            if (channels == 0 || width == 0 || height == 0 || width > MaxSide || height > MaxSide) return false;
            header = true;
        } else if (type == "IDAT") {
            if (!header) return false;
            // One compressed stream may be split across chunks at any byte, so the parts are
            // joined before inflating.
            packed.insert(packed.end(), typed.begin() + 4, typed.end());
        } else if (type == "IEND") {
            ended = true;
        }
    }
    if (!header) return false;
    const std::size_t rowBytes = std::size_t{width} * channels;
    // Each row carries a filter byte: 2 by 2 RGB needs (6 + 1) * 2 = 14 bytes. The size is tested
    // before the memory is asked for.
    const std::size_t rawBytes = (rowBytes + 1) * height;
    if (rawBytes > MaxRawBytes) return false;
    std::vector<std::uint8_t> raw(rawBytes);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // Data that unpacks to too much fails in uncompress; data that unpacks to too little shows in
    // rawSize.
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size())
        return false;
    if (!Unfilter(raw, rowBytes, height, channels)) return false;
    out.Width = static_cast<int>(width);
    out.Height = static_cast<int>(height);
    out.Rgb.assign(std::size_t{width} * height * 3, 0);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = raw.data() + y * (rowBytes + 1) + 1;
        std::uint8_t* rgb = out.Rgb.data() + y * width * 3;
        for (std::size_t x = 0; x < width; ++x, row += channels, rgb += 3) {
            // With one or two channels, row[1] is the next pixel or alpha, so grey repeats row[0].
            const bool grey = channels < 3;
            rgb[0] = row[0];
            rgb[1] = grey ? row[0] : row[1];
            rgb[2] = grey ? row[0] : row[2];
        }
    }
    return true;
}

bool ReadPng(const std::string& path, PngPicture& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Stops reading once over the limit; the return below then refuses the file.
        if (bytes.size() > MaxRawBytes) break;
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed && bytes.size() <= MaxRawBytes && DecodePng(bytes, out);
}

} // namespace platform
