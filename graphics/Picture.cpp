#include "graphics/Picture.h"

#include "graphics/DibUnit.h"
#include "graphics/TX04.h"
#include "platform/ByteReader.h"
#include "platform/Jpeg.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <vector>

namespace {

std::unique_ptr<std::uint8_t[]> AllocatePixels(std::size_t bytes) {
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]());
}

// A TX04 token yields at most 255 bytes from two bytes of stream, so a stream
// that claims more than this cannot be complete; checking first keeps a
// damaged header from making the loader allocate what it claims.
bool TX04CanHold(std::uint64_t streamBytes, std::uint64_t outputBytes) {
    if (streamBytes < TX04HeaderSize) return false;
    return outputBytes <= 2 + 128 * (streamBytes - TX04HeaderSize);
}

// Every token that makes at least one byte takes at most three bytes of
// stream, so no more of the stream than this is ever read, whatever the
// file-size field claims.
std::uint64_t TX04LongestStream(std::uint64_t outputBytes) { return TX04HeaderSize + 3 * outputBytes; }

// The rows of a picture, or false when they would not fit the largest
// picture the game can have (checked without overflowing for any header).
// A row wider than that is refused even when there are no rows: the unit
// keeps its stride in 32 bits.
bool PictureRowBytes(std::int64_t stride, std::int64_t height, std::size_t& rows) {
    const std::uint64_t limit = MaxPictureBytes - PictureSpareBytes;
    if (stride < 0 || height < 0 || static_cast<std::uint64_t>(stride) > limit) return false;
    if (stride != 0 && static_cast<std::uint64_t>(height) > limit / static_cast<std::uint64_t>(stride))
        return false;
    rows = static_cast<std::size_t>(stride * height);
    return true;
}

} // namespace

void TDIBUnit::LoadImage(platform::FileHandle handle, std::uint32_t size, bool close) {
    const platform::FileCloser closer(handle, close);

    const std::int64_t start = platform::FileTell(handle);
    const std::int64_t length = platform::FileLength(handle);
    if (start < 0 || length < start) return;
    const std::int64_t available = length - start;

    std::uint8_t head[PictureFileHeaderSize];
    if (!platform::FileReadExact(handle, head, PictureFileHeaderSize)) return;

    if (std::memcmp(head + 6, "JFIF", 4) == 0) {
        // The caller gives the length; the copy stops early when the file
        // runs out, and the decoder then sees only what was there.
        if (platform::FileSeek(handle, start, platform::SeekFrom::Begin) != start) return;
        std::vector<std::uint8_t> data;
        const std::uint32_t wanted =
            static_cast<std::uint32_t>(std::min<std::int64_t>(size, available));
        data.reserve(wanted);
        std::uint8_t chunk[JpegChunkSize];
        while (data.size() < wanted) {
            const std::uint32_t piece =
                std::min<std::uint32_t>(JpegChunkSize, wanted - static_cast<std::uint32_t>(data.size()));
            const std::int32_t got = platform::FileRead(handle, chunk, static_cast<std::int32_t>(piece));
            if (got <= 0) break;
            data.insert(data.end(), chunk, chunk + got);
            if (static_cast<std::uint32_t>(got) < piece) break;
        }

        platform::JpegDecoder decoder;
        if (!decoder.Open(data.data(), data.size())) return;
        const std::int64_t w = decoder.Width(), h = decoder.Height();
        const std::int64_t stride = (3 * w + 3) & ~std::int64_t{3};
        std::size_t rows = 0;
        if (!PictureRowBytes(stride, h, rows)) return;
        auto block = AllocatePixels(rows + PictureSpareBytes);
        if (!block || !decoder.DecodeBottomUpBgr(block.get(), static_cast<int>(stride))) return;

        AdoptMemory(std::move(block), rows + PictureSpareBytes);
        Width = static_cast<std::int32_t>(w);
        Height = static_cast<std::int32_t>(h);
        Stride = static_cast<std::int32_t>(stride);
        BytesPerPixel = 3;
        AlphaBytes = 0;
        HasAlpha = false;
        UseDibSection = false;
        // Drawing passes the header as it stands, so a JPEG unit gets a whole
        // 24-bit header of its own size.
        Info.Header = Make24BitHeader(Width, Height, static_cast<std::uint32_t>(rows));
        return;
    }

    const bool plain = head[0] == 'B' && head[1] == 'M';
    const bool packed = head[0] == 'B' && head[1] == 'C';
    if (!plain && !packed) return;

    std::uint8_t infoBytes[BitmapInfoHeaderSize];
    if (!platform::FileReadExact(handle, infoBytes, BitmapInfoHeaderSize)) return;
    platform::ByteReader infoReader(infoBytes, sizeof infoBytes);
    const BitmapInfoHeader info = ReadBitmapInfoHeader(infoReader);

    const std::uint32_t fileSize = platform::LoadU32(head + 2);
    const std::int16_t screenX = static_cast<std::int16_t>(platform::LoadU16(head + 6));
    const std::int16_t screenY = static_cast<std::int16_t>(platform::LoadU16(head + 8));
    const std::uint32_t dataOffset = platform::LoadU32(head + 10);

    // Everything is checked before the unit's old picture is given up, so a
    // damaged file leaves the unit as it was.
    std::int32_t bpp = 0;
    switch (info.BitCount) {
    case 8: bpp = 1; break;
    case 16: bpp = 2; break;
    case 24: bpp = 3; break;
    case 32: bpp = 4; break;
    default: return;
    }
    if (info.Width < 0 || info.Height < 0) return;
    const std::int64_t stride = bpp == 4 ? std::int64_t{info.Width} * 4
                                         : (std::int64_t{info.Width} * bpp + 3) & ~std::int64_t{3};
    std::size_t rows = 0;
    if (!PictureRowBytes(stride, info.Height, rows)) return;

    PaletteEntry colours[256];
    std::memcpy(colours, Info.Colours, sizeof colours);
    if (bpp == 1) {
        const std::uint32_t count = info.ColoursUsed == 0 ? 256 : std::min<std::uint32_t>(info.ColoursUsed, 256);
        const std::int64_t at = start + PictureFileHeaderSize + std::int64_t{info.Size};
        if (!platform::FileReadAt(handle, at, colours, count * 4)) return;
    } else if (bpp == 4) {
        // The loader's own masks, whatever the file holds: the drawing code
        // takes 32-bit pixels as blue, green, red, alpha.
        const std::uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
        for (int i = 0; i < 3; ++i) platform::StoreU32(reinterpret_cast<std::uint8_t*>(&colours[i]), masks[i]);
    }

    // Every check that needs no pixels comes before the pixel block, so a
    // damaged header costs no allocation of the size it claims.
    std::vector<std::uint8_t> stream;
    if (packed) {
        if (fileSize > available || fileSize < std::uint64_t{dataOffset} + TX04HeaderSize) return;
        const std::uint64_t stated = fileSize - dataOffset;
        if (!TX04CanHold(stated, rows)) return;
        // The stream's own header first: a size that disagrees costs no read
        // of the stream it claims.
        std::uint8_t streamHead[TX04HeaderSize];
        if (!platform::FileReadAt(handle, start + dataOffset, streamHead, sizeof streamHead)) return;
        int w = 0, h = 0;
        if (!ReadTX04Size(streamHead, w, h) || w != stride || h != info.Height) return;
        stream.resize(static_cast<std::size_t>(std::min(stated, TX04LongestStream(rows))));
        if (!platform::FileReadAt(handle, start + dataOffset, stream.data(), stream.size())) return;
        // The next image of a set starts right behind this one.
        if (!close) platform::FileSeek(handle, start + fileSize, platform::SeekFrom::Begin);
    } else {
        if (std::int64_t{dataOffset} + static_cast<std::int64_t>(rows) > available) return;
    }

    auto block = AllocatePixels(rows + PictureSpareBytes);
    if (!block) return;

    if (packed) {
        if (DecodeTX04(stream, {block.get(), rows + PictureSpareBytes}) != static_cast<int>(rows)) return;
        if (bpp > 1) {
            // Each byte from the second pixel on was stored as the difference
            // to the pixel before it; the fill bytes at the row end were not.
            const std::size_t used = static_cast<std::size_t>(info.Width) * bpp;
            for (std::int32_t r = 0; r < info.Height; ++r) {
                std::uint8_t* row = block.get() + static_cast<std::size_t>(r) * stride;
                for (std::size_t i = bpp; i < used; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
            }
        }
    } else {
        if (!platform::FileReadAt(handle, start + dataOffset, block.get(), rows)) return;
    }

    AdoptMemory(std::move(block), rows + PictureSpareBytes);
    UseDibSection = false;
    Info.Header = info;
    std::memcpy(Info.Colours, colours, sizeof colours);
    Width = info.Width;
    Height = info.Height;
    Stride = static_cast<std::int32_t>(stride);
    BytesPerPixel = bpp;
    AlphaBytes = bpp == 4 ? 1 : 0;
    HasAlpha = bpp == 4;
    // Only colour pictures carry a screen position; 8- and 16-bit ones use the
    // reserved words for nothing.
    X = bpp >= 3 ? screenX : 0;
    Y = bpp >= 3 ? screenY : 0;
}
