#pragma once

#include "graphics/DibInfo.h"
#include "graphics/Rect.h"
#include "platform/DeviceContext.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The one kind of bitmap of the game: the back buffer, every work surface,
// every loaded picture and every image of an image set or a bundle. Rows are
// stored bottom-up and padded to 4 bytes; pixels are blue, green, red and,
// for 32 bits, alpha.
class TDIBUnit {
public:
    TDIBUnit();
    ~TDIBUnit();
    TDIBUnit(const TDIBUnit&) = delete;
    TDIBUnit& operator=(const TDIBUnit&) = delete;

    // Set only for a unit stored as a DIB section: drawing targets such as the
    // text output reach its pixels through it.
    std::unique_ptr<platform::MemoryDC> DC;
    // The DIB section's pixel memory; empty for a unit in plain memory.
    std::unique_ptr<std::uint8_t[]> Bitmap;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Stride = 0;
    std::int32_t BytesPerPixel = 0;
    std::int32_t AlphaBytes = 0;
    BitmapInfo Info{};
    // The plain memory block; empty for a DIB section.
    std::unique_ptr<std::uint8_t[]> Memory;
    bool HasAlpha = false;
    bool UseDibSection = false;
    std::uint8_t* Pixels = nullptr;
    std::string Name;
    std::string SourceName;
    std::int32_t X = 0;
    std::int32_t Y = 0;

    // The result of the last clipping step the unit took part in.
    std::int32_t ClipX = 0;
    std::int32_t ClipY = 0;
    TRect ClipSource;
    TRect ClipDest;

    std::int32_t DirtyLeft = 2000;
    std::int32_t DirtyTop = 2000;
    std::int32_t DirtyRight = 0;
    std::int32_t DirtyBottom = 0;

    // Bytes of pixel memory behind Pixels (the rows plus the spare bytes each
    // kind of unit keeps); kernels that read ahead check against it.
    std::size_t PixelBytes = 0;

    void SetUseDibSection(bool flag);
    void Create(std::int32_t width, std::int32_t height, std::int32_t bits);

    void LoadFromFile(platform::FileHandle handle);
    void LoadFromFileSized(platform::FileHandle handle, std::uint32_t size);
    void LoadFromFileAndClose(platform::FileHandle handle);
    // Reads one picture (JPEG, BM or BC) from the handle's position. The unit
    // changes only when a whole picture was read; see Picture.cpp.
    void LoadImage(platform::FileHandle handle, std::uint32_t size, bool close);

    std::unique_ptr<TDIBUnit> Clone() const;
    std::unique_ptr<TDIBUnit> Resized(std::int32_t width, std::int32_t height) const;
    // The part (left, top, partWidth, partHeight) of Resized(width, height),
    // made without the rest: a zoomed picture larger than the screen is
    // resized only where it is seen.
    std::unique_ptr<TDIBUnit> ResizedPart(std::int32_t width, std::int32_t height, std::int32_t left,
                                          std::int32_t top, std::int32_t partWidth, std::int32_t partHeight) const;

    std::uint8_t* GetRow(std::int32_t y) const;
    PaletteEntry* GetPalette() { return Info.Colours; }
    BitmapInfo* GetBitmapInfo() { return &Info; }
    std::uint16_t GetBitCount() const { return Info.Header.BitCount; }
    void Clear();

    void ResetDirty();
    void AddDirty(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    void AddDirtyRect(TRect r);
    bool IsDirty() const { return DirtyRight >= DirtyLeft; }

    void DrawTo(platform::DeviceContext& dc, std::int32_t x, std::int32_t y) const;

    // The stride of a row of width pixels at bytesPerPixel: padded to 4 bytes.
    static std::int32_t StrideFor(std::int32_t width, std::int32_t bytesPerPixel);

    // Replaces the pixel memory by a plain block; used by the picture loader
    // once a picture has been read whole.
    void AdoptMemory(std::unique_ptr<std::uint8_t[]> block, std::size_t bytes);

private:
    void ReleasePixels();
    // Pixel format, header, colour table and screen position.
    void CopyFormatOf(const TDIBUnit& source);
    void MakeDibSection(std::size_t bytes);
};
