/*
 * Builds, reads and writes the bitmap header one field at a time, so its stored form does not
 * depend on the struct's layout in memory.
 */
#include "graphics/DibInfo.h"

// Fields not set here keep the struct's zeros; a Compression of 0 means uncompressed pixels.
BitmapInfoHeader Make24BitHeader(std::int32_t width, std::int32_t height, std::uint32_t imageSize) {
    BitmapInfoHeader h;
    h.Size = BitmapInfoHeaderSize;
    h.Width = width;
    h.Height = height;
    h.Planes = 1;
    h.BitCount = 24;
    h.ImageSize = imageSize;
    return h;
}

// The reads must stay in stored order. Size is taken as found, not compared with 40.
BitmapInfoHeader ReadBitmapInfoHeader(platform::ByteReader& in) {
    BitmapInfoHeader h;
    h.Size = in.U32();
    h.Width = in.I32();
    h.Height = in.I32();
    h.Planes = in.U16();
    h.BitCount = in.U16();
    h.Compression = in.U32();
    h.ImageSize = in.U32();
    h.XPelsPerMeter = in.I32();
    h.YPelsPerMeter = in.I32();
    h.ColoursUsed = in.U32();
    h.ColoursImportant = in.U32();
    return h;
}

// Signed fields are stored as their bit pattern: a height of -1 goes out as 0xFFFFFFFF.
void WriteBitmapInfoHeader(const BitmapInfoHeader& h, std::uint8_t out[BitmapInfoHeaderSize]) {
    using platform::StoreU16;
    using platform::StoreU32;
    StoreU32(out + 0, h.Size);
    StoreU32(out + 4, static_cast<std::uint32_t>(h.Width));
    StoreU32(out + 8, static_cast<std::uint32_t>(h.Height));
    StoreU16(out + 12, h.Planes);
    StoreU16(out + 14, h.BitCount);
    StoreU32(out + 16, h.Compression);
    StoreU32(out + 20, h.ImageSize);
    StoreU32(out + 24, static_cast<std::uint32_t>(h.XPelsPerMeter));
    StoreU32(out + 28, static_cast<std::uint32_t>(h.YPelsPerMeter));
    StoreU32(out + 32, h.ColoursUsed);
    StoreU32(out + 36, h.ColoursImportant);
}
