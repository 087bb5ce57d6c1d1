/*
 * Turns the raw bytes of a mount table into a sorted list of disc folders and looks for a file
 * below them. FindOnDiscDrive gets the list from OpticalMountPoints, which loads the table and
 * hands its bytes to ParseOpticalMounts; that cuts them into lines and takes three fields from
 * each with Field. Nothing is kept between calls, so each search reads the table anew.
 */
#include "platform/DiscDrives.h"

#include "platform/ByteReader.h"
#include "platform/Files.h"
#include "platform/NativeFiles.h"

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

// The table of a machine with thousands of mounts stays far below this.
constexpr std::size_t MaxTableBytes = 16u << 20;

bool IsBlank(std::uint8_t c) { return c == ' ' || c == '\t'; }
bool IsOctal(std::uint8_t c) { return c >= '0' && c <= '7'; }

// One field of a line, its escapes decoded; the reader is left after it.
std::string Field(ByteReader& line) {
    while (!line.AtEnd() && IsBlank(line.Span()[line.Position()])) line.Skip(1);
    std::string out;
    while (!line.AtEnd()) {
        const std::uint8_t c = line.Span()[line.Position()];
        if (IsBlank(c)) break;
        line.Skip(1);
        // A backslash with fewer than three bytes after it, or without a valid code, stays in the
        // name as it is.
        if (c == '\\' && line.Remaining() >= 3) {
            const auto digits = line.Span().subspan(line.Position(), 3);
            // Above 377 octal (255) the code would not fit a byte, hence the limit on the first
            // digit. 040 gives 4 << 3 = 32, a blank that belongs to the name and does not end the
            // field.
            if (IsOctal(digits[0]) && IsOctal(digits[1]) && IsOctal(digits[2]) && digits[0] <= '3') {
                out.push_back(static_cast<char>((digits[0] - '0') << 6 | (digits[1] - '0') << 3 |
                                                (digits[2] - '0')));
                line.Skip(3);
                continue;
            }
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

} // namespace

std::vector<std::string> ParseOpticalMounts(std::string_view table) {
    std::vector<std::string> points;
    std::size_t start = 0;
    while (start < table.size()) {
        std::size_t end = table.find('\n', start);
        if (end == std::string_view::npos) end = table.size();
        ByteReader line(table.data() + start, end - start);
        start = end + 1;

        Field(line);  // the device
        std::string point = Field(line);
        const std::string type = Field(line);
        // A short or empty line leaves the later fields empty and drops out here.
        if (point.empty() || (type != "iso9660" && type != "udf")) continue;
        points.push_back(std::move(point));
    }
    std::sort(points.begin(), points.end());
    // unique removes equal neighbours only, so it relies on the sort before it.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

std::vector<std::string> OpticalMountPoints(const std::string& mountsPath) {
    std::vector<std::uint8_t> bytes;
    if (!NativeReadStream(mountsPath, MaxTableBytes, bytes)) return {};
    return ParseOpticalMounts(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string FindOnDiscDrive(std::string_view name, const std::string& mountsPath) {
    for (const std::string& point : OpticalMountPoints(mountsPath))
        if (NativeFileExists(ResolveGamePathBelow(point, name))) return point;
    return "";
}

} // namespace platform
