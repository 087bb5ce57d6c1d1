#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The game's file names are Shift-JIS, use backslashes, and may be spelt in any
// mix of letter case, because a game folder copied from a Windows disc keeps
// whatever case the disc had. These functions take such names (relative to
// the current directory, or absolute when they start with a slash) and find
// the file they mean on this machine.

// A 32-bit file handle as the game's records keep it; -1 is no handle.
using FileHandle = std::int32_t;
constexpr FileHandle NoFileHandle = -1;

enum class SeekFrom { Begin, Current, End };

// The parts of a name: split at backslashes and slashes that are not the
// second byte of a double-byte character. Empty parts are dropped.
std::vector<std::string> SplitGamePath(std::string_view name);

// The UTF-8 path on this machine: every part is converted from Shift-JIS and
// matched against its folder, the exact spelling first, then without regard
// to ASCII case. Parts that do not exist keep the game's spelling.
// Names beginning with "Saves\" are found below the saves folder the layer
// chose (SavesFolder.h).
std::string ResolveGamePath(std::string_view name);
// The same for a game name below a folder of the machine (the game folder, a
// disc's root), given as a native path that is taken as it is: only the name
// is converted and matched without regard to case. An absolute name ignores
// the folder.
std::string ResolveGamePathBelow(std::string_view folder, std::string_view name);
// A folder of the machine spelled as a game name (its Shift-JIS form), so that
// a game name below it can go wherever game names go (the archives, the sound
// service) and still reach the same folder. False when the folder's name has
// a character that does not come back the same through Shift-JIS.
bool GamePathOfNative(std::string_view native, std::string& out);

// Whether a name that game data gives as relative to the game folder stays
// inside it: not empty, not absolute (a leading slash or backslash, or a
// drive such as "C:"), no ".." part and no zero byte. Every file name read
// from the game's data passes this before it is opened, so that a damaged or
// hostile archive cannot make the game read or write outside its folder.
bool StaysInGameFolder(std::string_view name);

bool FileExists(std::string_view name);
bool DirectoryExists(std::string_view name);

// Opens for reading, shared with other readers and writers. NoFileHandle on failure.
FileHandle FileOpenRead(std::string_view name);
// Bytes read, 0 at the end or for a bad handle.
std::int32_t FileRead(FileHandle handle, void* buffer, std::int32_t count);
// The new position, or -1.
std::int64_t FileSeek(FileHandle handle, std::int64_t offset, SeekFrom from);
std::int64_t FileTell(FileHandle handle);
std::int64_t FileLength(FileHandle handle);
void FileClose(FileHandle handle);
// The file's modification time in the packed form the game stores:
// date in the high word ((year - 1980) << 9 | month << 5 | day), time in the
// low word (hour << 11 | minute << 5 | second / 2), local time. 0 on failure.
std::int32_t FilePackedDate(FileHandle handle);
std::int32_t PackFileDate(std::int64_t unixSeconds);

// Reads exactly count bytes at the current position; false on a short read.
bool FileReadExact(FileHandle handle, void* buffer, std::size_t count);
// Reads exactly count bytes at an absolute position; false when the position
// cannot be reached or the file ends first.
bool FileReadAt(FileHandle handle, std::int64_t position, void* buffer, std::size_t count);

// Closes a handle when it goes out of scope (unless told not to), so that no
// way out of a loader leaves a handle open.
class FileCloser {
public:
    explicit FileCloser(FileHandle handle, bool close = true) : Handle(handle), Close(close) {}
    ~FileCloser() {
        if (Close) FileClose(Handle);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    FileHandle Handle;
    bool Close;
};

// Handles opened through FileOpenRead and not yet closed; tests use it to
// prove that loaders close what they open.
int OpenFileHandleCount();

// Writes the whole file so that a crash or a full disk never leaves a torn
// file in its place: a temporary file beside it, flushed, then renamed over
// it, and the folder synced so that the rename lasts. False on any failure:
// the old file is untouched when the failure comes before the rename; a
// folder that cannot be synced after it is reported all the same.
bool WriteFileAtomic(std::string_view name, std::span<const std::uint8_t> data);
// Makes the folder (one level) when it is missing.
bool EnsureDirectory(std::string_view name);

} // namespace platform
