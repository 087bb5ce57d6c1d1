#pragma once

#include <cstdint>

namespace platform {

// A device-independent picture as it is handed to a drawing target: rows
// bottom-up, stride bytes apart; 8-bit pixels index the palette (entries
// blue, green, red, unused), 16-bit ones are 5-5-5, 24 and 32-bit ones are
// blue, green, red (and a fourth byte that targets ignore).
struct DibView {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    int Stride = 0;
    const std::uint8_t* Pixels = nullptr;
    const std::uint8_t* Palette = nullptr; // 256 x 4 bytes
};

// A copy of pixels from a picture into a target, both counted from the
// top-left.
struct DibCopy {
    int X = 0, Y = 0, Width = 0, Height = 0;
    int SourceX = 0, SourceY = 0;
};
// Cuts the copy of width x height pixels at (sourceX, sourceY) to (x, y)
// first to the picture, then to the target, so that neither side is read or
// written outside its rows; worked wide, so far positions cannot overflow.
// False when nothing is left to copy.
bool CutDibCopy(int x, int y, int width, int height, int sourceX, int sourceY, int pictureWidth,
                int pictureHeight, int targetWidth, int targetHeight, DibCopy& copy);

// Something pictures can be drawn into: the window, or a surface.
class DeviceContext {
public:
    virtual ~DeviceContext() = default;
    // Copies the whole picture with its top-left corner at (x, y), clipped to
    // the target.
    virtual void DrawDib(int x, int y, const DibView& picture) = 0;
    // Copies the width x height pixels of the picture at (sourceX, sourceY)
    // to (x, y), both counted from the top-left; whatever lies outside the
    // picture or the target is left out.
    virtual void DrawDibRect(int x, int y, int width, int height, const DibView& picture,
                             int sourceX, int sourceY) = 0;
};

// The device context of a 24-bit surface in memory (bottom-up rows). It does
// not own the pixels.
class MemoryDC final : public DeviceContext {
public:
    MemoryDC(std::uint8_t* pixels, int width, int height, int stride)
        : Pixels(pixels), Width(width), Height(height), Stride(stride) {}

    void DrawDib(int x, int y, const DibView& picture) override;
    void DrawDibRect(int x, int y, int width, int height, const DibView& picture, int sourceX,
                     int sourceY) override;

    std::uint8_t* GetPixels() const { return Pixels; }
    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }
    int GetStride() const { return Stride; }

private:
    std::uint8_t* Pixels;
    int Width;
    int Height;
    int Stride;
};

} // namespace platform
