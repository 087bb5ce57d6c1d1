#include "tests/fixtures/Png.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using fixtures::DecodePng;
using fixtures::PngPicture;

// A 24-bit picture of 3 x 2 pixels in distinct colours, bottom-up as surfaces are.
struct Small {
    std::vector<std::uint8_t> Pixels = std::vector<std::uint8_t>(2 * 12);
    Small() {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                std::uint8_t* p = Pixels.data() + (1 - y) * 12 + x * 3;
                p[0] = static_cast<std::uint8_t>(10 * x + y); // blue
                p[1] = static_cast<std::uint8_t>(100 + x);
                p[2] = static_cast<std::uint8_t>(200 + y);
            }
    }
    platform::DibView View() const {
        platform::DibView v;
        v.Width = 3;
        v.Height = 2;
        v.BitCount = 24;
        v.Stride = 12;
        v.Pixels = Pixels.data();
        return v;
    }
};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutU32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A PNG of the given colour type whose rows are already filtered (each row
// begins with its filter byte).
std::vector<std::uint8_t> MakePng(std::uint32_t w, std::uint32_t h, std::uint8_t colour,
                                  const std::vector<std::uint8_t>& rows) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutU32(header, w);
    PutU32(header, h);
    header.insert(header.end(), {8, colour, 0, 0, 0});
    PutChunk(out, "IHDR", header);
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(size);
    compress(packed.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(size);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

TEST(PngRead, ReadsBackWhatTheWriterWrote) {
    const Small pic;
    const std::vector<std::uint8_t> png = fixtures::EncodePng(pic.View());
    PngPicture back;
    ASSERT_TRUE(DecodePng(png, back));
    EXPECT_EQ(back.Width, 3);
    EXPECT_EQ(back.Height, 2);
    const std::vector<std::uint8_t> rgb = {200, 100, 0, 200, 101, 10, 200, 102, 20,
                                           201, 100, 1, 201, 101, 11, 201, 102, 21};
    EXPECT_EQ(back.Rgb, rgb);
}

TEST(PngRead, UndoesEveryRowFilter) {
    // One RGB row of two pixels per filter, each meant to give 10 20 30 40 50 60
    // under a first row of 1 2 3 4 5 6.
    const std::vector<std::uint8_t> want = {10, 20, 30, 40, 50, 60};
    const std::vector<std::uint8_t> first = {0, 1, 2, 3, 4, 5, 6};
    const std::vector<std::vector<std::uint8_t>> filtered = {
        {0, 10, 20, 30, 40, 50, 60},
        {1, 10, 20, 30, 30, 30, 30},
        {2, 9, 18, 27, 36, 45, 54},
        {3, 10 - 0, 20 - 1, 30 - 1, 40 - (10 + 4) / 2, 50 - (20 + 5) / 2, 60 - (30 + 6) / 2},
        // Paeth: left of the first pixel is 0, above-left 0, so its up value
        // wins; for the second pixel a = 10, b = 4, c = 1: p = 13, nearest a.
        {4, 10 - 1, 20 - 2, 30 - 3, 40 - 10, 50 - 20, 60 - 30},
    };
    for (const auto& row : filtered) {
        std::vector<std::uint8_t> rows = first;
        rows.insert(rows.end(), row.begin(), row.end());
        PngPicture back;
        ASSERT_TRUE(DecodePng(MakePng(2, 2, 2, rows), back)) << int(row[0]);
        EXPECT_EQ(std::vector<std::uint8_t>(back.Rgb.begin() + 6, back.Rgb.end()), want) << int(row[0]);
    }
    // Grey with alpha: the grey level in every channel.
    PngPicture grey;
    ASSERT_TRUE(DecodePng(MakePng(1, 1, 4, {0, 77, 255}), grey));
    EXPECT_EQ(grey.Rgb, (std::vector<std::uint8_t>{77, 77, 77}));
    EXPECT_FALSE(DecodePng(MakePng(1, 1, 2, {5, 1, 2, 3}), grey)); // no filter 5
    EXPECT_FALSE(DecodePng(MakePng(1, 1, 3, {0, 1}), grey));       // palettes are not read
}

TEST(PngRead, DamagedOrTruncatedFilesFail) {
    const Small pic;
    const std::vector<std::uint8_t> png = fixtures::EncodePng(pic.View());
    PngPicture back;
    for (std::size_t n = 0; n < png.size(); ++n)
        EXPECT_FALSE(DecodePng(std::span<const std::uint8_t>(png.data(), n), back)) << n;
    for (std::size_t at = 0; at < png.size(); ++at) {
        std::vector<std::uint8_t> bad = png;
        bad[at] ^= 0x40;
        EXPECT_FALSE(DecodePng(bad, back)) << at;
    }
    // A header asking for a huge picture is refused before anything is made.
    EXPECT_FALSE(DecodePng(MakePng(100000, 100000, 2, {0}), back));
    EXPECT_FALSE(fixtures::ReadPng("/no/such/file.png", back));
}

} // namespace
