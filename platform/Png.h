#pragma once

#include "platform/DeviceContext.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// A picture as a PNG file (8-bit RGB), so that a person can look at a frame
// a test or the game produced. Empty when the picture cannot be read.
std::vector<std::uint8_t> EncodePng(const DibView& picture);
// Writes it to a file of this machine (a UTF-8 path). False on any failure.
bool WritePng(const std::string& path, const DibView& picture);

// A PNG picture read back: 8 bits a channel, grey, RGB or either with alpha,
// not interlaced. Rows run top-down, three bytes (red, green, blue) a
// pixel; alpha is dropped.
struct PngPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgb;
};
// False for anything else, or for a damaged or truncated file.
bool DecodePng(std::span<const std::uint8_t> data, PngPicture& out);
bool ReadPng(const std::string& path, PngPicture& out);

} // namespace platform
