#pragma once

#include "platform/Files.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Paths that come from the machine rather than from the game's data: the
// command-line argument, the executable's folder, the install folder of the
// key file, the XDG folders, disc mount points, a file chosen in a save
// dialog. They are UTF-8 (or whatever bytes the machine gave) and are used
// exactly as given: never converted from Shift-JIS, never matched without
// regard to case. A Shift-JIS reading would turn the UTF-8 folder "ア"
// (E3 82 A2) into other characters and take the slash after "か" (E3 81 8B)
// for a second byte. To find a game name below such a folder, use
// ResolveGamePathBelow (Files.h).

bool NativeFileExists(const std::string& path);
bool NativeDirectoryExists(const std::string& path);
// Opens a regular file for reading; the handle is closed with FileClose.
FileHandle NativeOpenRead(const std::string& path);
// The file's length in bytes, -1 when it cannot be read.
std::int64_t NativeFileLength(const std::string& path);
// The file's modification time in the game's packed form (FilePackedDate),
// 0 on failure.
std::int32_t NativeFilePackedDate(const std::string& path);
// Reads a whole regular file of at most maxBytes; false when it cannot be
// read or is larger.
bool NativeReadFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out);
// As WriteFileAtomic, for a machine path.
bool NativeWriteFileAtomic(const std::string& path, std::span<const std::uint8_t> data);
// Makes the folder and every missing folder above it.
bool NativeMakeDirectories(const std::string& path);

} // namespace platform
