#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace platform {

// Brings a wide value back into 32 bits, clamped to the nearest end instead
// of wrapping: sizes and positions from files and scripts are summed wide and
// narrowed here. Floating-point values are truncated toward zero; NaN gives 0.
template <class T>
constexpr std::int32_t SaturateInt32(T v) {
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(v)) return 0;
        if (v >= static_cast<T>(high)) return high;
        if (v <= static_cast<T>(low)) return low;
        return static_cast<std::int32_t>(v);
    } else {
        static_assert(std::is_integral_v<T> && sizeof(T) <= sizeof(std::int64_t));
        const auto wide = static_cast<std::int64_t>(v);
        if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(std::int64_t)) {
            if (v > static_cast<T>(high)) return high;
        }
        return wide < low ? low : wide > high ? high : static_cast<std::int32_t>(wide);
    }
}

} // namespace platform
