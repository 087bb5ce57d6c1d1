#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Decodes JPEG data in two steps so that the caller can check the size and
// allocate its own pixel memory before any pixel is made.
class JpegDecoder {
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the headers; false for empty or malformed data, and for a frame
    // larger than the data could possibly encode.
    bool Open(const std::uint8_t* data, std::size_t size);
    int Width() const { return ImageWidth; }
    int Height() const { return ImageHeight; }

    // Writes the picture as 24-bit blue-green-red rows, bottom row first, each
    // stride bytes apart, into pixels (at least stride x height bytes). False
    // when the data turns out corrupt or ends before the picture does; the
    // pixels are then partly written.
    bool DecodeBottomUpBgr(std::uint8_t* pixels, int stride);

    struct State;

private:
    State* Impl;
    int ImageWidth = 0;
    int ImageHeight = 0;
};

} // namespace platform
