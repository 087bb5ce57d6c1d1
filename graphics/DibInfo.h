#pragma once

#include "platform/ByteReader.h"

#include <cstdint>

// The 40-byte information header of device-independent bitmaps, as BMP files
// and the game's BC pictures carry it, followed in memory by a colour table
// of 256 entries.
struct BitmapInfoHeader {
    std::uint32_t Size = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint16_t Planes = 0;
    std::uint16_t BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t ImageSize = 0;
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;
    std::uint32_t ColoursUsed = 0;
    std::uint32_t ColoursImportant = 0;
};

constexpr int BitmapInfoHeaderSize = 40;

// A colour table entry: blue, green, red, zero.
struct PaletteEntry {
    std::uint8_t Blue = 0;
    std::uint8_t Green = 0;
    std::uint8_t Red = 0;
    std::uint8_t Reserved = 0;
};
static_assert(sizeof(PaletteEntry) == 4);

struct BitmapInfo {
    BitmapInfoHeader Header;
    PaletteEntry Colours[256];
};

// The header of a plain 24-bit bottom-up picture.
BitmapInfoHeader Make24BitHeader(std::int32_t width, std::int32_t height, std::uint32_t imageSize);

BitmapInfoHeader ReadBitmapInfoHeader(platform::ByteReader& in);
void WriteBitmapInfoHeader(const BitmapInfoHeader& h, std::uint8_t out[BitmapInfoHeaderSize]);
