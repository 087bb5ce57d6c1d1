#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the machine lists what is mounted.
inline constexpr const char* SystemMountsPath = "/proc/self/mounts";

// The mount points of the mounted optical discs (iso9660 and udf file
// systems) in a table in the form of /proc/self/mounts: one mount a line,
// fields separated by blanks, a blank, tab, newline or backslash inside a
// field written as a backslash and three octal digits. The mount points are
// native paths, in byte order, so that the first disc is always the same one
// whatever order the machine mounted them in. A table that cannot be read
// lists none.
std::vector<std::string> OpticalMountPoints(const std::string& mountsPath = SystemMountsPath);
// The same, from the table's bytes.
std::vector<std::string> ParseOpticalMounts(std::string_view table);

// The mount point of the first optical disc whose root holds the game name
// (matched without regard to ASCII case, as every game name is), or "".
// Give the result to ResolveGamePathBelow with the name to open the file.
std::string FindOnDiscDrive(std::string_view name, const std::string& mountsPath = SystemMountsPath);

} // namespace platform
