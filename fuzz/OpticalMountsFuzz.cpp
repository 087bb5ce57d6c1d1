/*
 * Feeds arbitrary bytes as text to the mount parser and traps if a returned mount point is empty,
 * longer than the whole input, or out of order.
 */
#include "platform/DiscDrives.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto points = platform::ParseOpticalMounts(std::string_view(reinterpret_cast<const char*>(data), size));
    // Decoding only shortens a field, and the list is sorted.
    for (const auto& point : points)
        if (point.empty() || point.size() > size) __builtin_trap();
    if (!std::is_sorted(points.begin(), points.end())) __builtin_trap();
    return 0;
}
