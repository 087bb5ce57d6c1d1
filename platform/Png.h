#pragma once

#include "platform/DeviceContext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A picture as a PNG file (8-bit RGB), so that a person can look at a frame
// a test or the game produced. Empty when the picture cannot be read.
std::vector<std::uint8_t> EncodePng(const DibView& picture);
// Writes it to a file of this machine (a UTF-8 path). False on any failure.
bool WritePng(const std::string& path, const DibView& picture);

} // namespace platform
