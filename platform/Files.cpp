#include "platform/Files.h"

#include "platform/NativeFiles.h"
#include "platform/SavesFolder.h"
#include "platform/ShiftJis.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Names here are UTF-8, whose multi-byte characters are all bytes of
        // 0x80 and above: only ASCII letters fold, and never by mistake.
        if (AsciiLower(static_cast<unsigned char>(a[i])) != AsciiLower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool PathExists(const std::string& path) {
    struct stat st{};
    // lstat does not follow links, so a link counts as present even when its target is missing.
    return ::lstat(path.empty() ? "." : path.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& part) {
    if (dir.empty()) return part;
    if (dir.back() == '/') return dir + part;
    return dir + "/" + part;
}

// The entry of folder dir whose name equals part without regard to ASCII
// case; the first one in directory order when several do.
bool FindCaseless(const std::string& dir, const std::string& part, std::string& found) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (dirent* e = ::readdir(d)) {
        if (SameIgnoringAsciiCase(e->d_name, part)) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}

} // namespace

std::vector<std::string> SplitGamePath(std::string_view name) { return SjisSplit(name, "\\/"); }

std::string ResolveGamePath(std::string_view name) {
    // The one place where saves are sent to the folder chosen for them.
    if (std::string saves; ResolveSavesPath(name, saves)) return saves;
    return ResolveGamePathBelow("", name);
}

std::string ResolveGamePathBelow(std::string_view folder, std::string_view name) {
    std::string path = !name.empty() && name.front() == '/' ? "/" : std::string(folder);
    bool searching = true;
    for (const std::string& sjis : SplitGamePath(name)) {
        std::string part;
        // A part that is not Shift-JIS is taken as raw bytes, which match
        // only as they are: folding them would fold second bytes too.
        const bool converted = TrySjisToUtf8(sjis, part);
        if (!converted) part = sjis;
        std::string exact = Join(path, part);
        if (!searching || part == "." || part == ".." || PathExists(exact)) {
            path = std::move(exact);
            continue;
        }
        std::string found;
        if (converted && FindCaseless(path, part, found)) {
            path = Join(path, found);
        } else {
            // Nothing below a missing part can exist: keep the game's spelling.
            path = std::move(exact);
            searching = false;
        }
    }
    if (path.empty()) return std::string(1, '.');
    return path;
}

bool GamePathOfNative(std::string_view native, std::string& out) {
    std::string sjis, back;
    if (!TryUtf8ToSjis(native, sjis) || !TrySjisToUtf8(sjis, back) || back != native) return false;
    out = std::move(sjis);
    return true;
}

bool StaysInGameFolder(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    // System calls take the path as a C string and would stop at a zero byte, seeing a shorter
    // name than the one checked here.
    if (name.find('\0') != std::string_view::npos) return false;
    const std::vector<std::string> parts = SplitGamePath(name);
    if (parts.empty()) return false;
    // "C:" or "C:name" names a drive on the system the data was made for.
    if (parts.front().size() >= 2 && parts.front()[1] == ':') return false;
    // Whole parts are compared, so "a..b" passes while "a/../b" does not, even though it would
    // lead back inside.
    for (const std::string& part : parts)
        if (part == "..") return false;
    return true;
}

bool FileExists(std::string_view name) { return NativeFileExists(ResolveGamePath(name)); }

bool DirectoryExists(std::string_view name) { return NativeDirectoryExists(ResolveGamePath(name)); }

FileHandle FileOpenRead(std::string_view name) { return NativeOpenRead(ResolveGamePath(name)); }

std::int32_t FileRead(FileHandle handle, void* buffer, std::int32_t count) {
    if (handle < 0 || count <= 0) return 0;
    auto* out = static_cast<char*>(buffer);
    std::int32_t total = 0;
    // read may deliver less than asked, so it is repeated until count is reached, the file ends or
    // an error occurs. Bytes read before an error are still counted, so a short total does not
    // tell the two apart.
    while (total < count) {
        ssize_t n = ::read(handle, out + total, static_cast<std::size_t>(count - total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += static_cast<std::int32_t>(n);
    }
    return total;
}

std::int64_t FileSeek(FileHandle handle, std::int64_t offset, SeekFrom from) {
    if (handle < 0) return -1;
    int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    // The result is the new position from the start of the file, or -1 on failure; FileTell relies
    // on this by moving zero bytes.
    return ::lseek(handle, static_cast<off_t>(offset), whence);
}

bool FileReadExact(FileHandle handle, void* buffer, std::size_t count) {
    if (count == 0) return true;
    if (count > static_cast<std::size_t>(INT32_MAX)) return false;
    const auto wanted = static_cast<std::int32_t>(count);
    return FileRead(handle, buffer, wanted) == wanted;
}

bool FileReadAt(FileHandle handle, std::int64_t position, void* buffer, std::size_t count) {
    if (position < 0 || FileSeek(handle, position, SeekFrom::Begin) != position) return false;
    return FileReadExact(handle, buffer, count);
}

std::int64_t FileTell(FileHandle handle) { return FileSeek(handle, 0, SeekFrom::Current); }

std::int64_t FileLength(FileHandle handle) {
    struct stat st{};
    if (handle < 0 || ::fstat(handle, &st) != 0) return -1;
    return st.st_size;
}

std::int32_t PackFileDate(std::int64_t unixSeconds) {
    time_t t = static_cast<time_t>(unixSeconds);
    tm local{};
    if (!::localtime_r(&t, &local)) return 0;
    int year = local.tm_year + 1900;
    if (year < 1980) return (1 << 5 | 1) << 16; // the packed form starts in 1980
    // The year has seven bits, and 2107 - 1980 = 127 fills them; month, day and time are kept.
    if (year > 2107) year = 2107;
    // tm_mon counts from 0, hence the + 1. 3 February 2000 gives 20 << 9 | 2 << 5 | 3 = 10307.
    std::uint32_t date = static_cast<std::uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    // Seconds are halved to fit five bits, so odd ones round down: 04:05:07 gives 4 << 11 | 5 << 5
    // | 3 = 8355.
    std::uint32_t time = static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    // From 2044 on the top bit is set and the result is negative, so signed comparison does not
    // order such dates correctly.
    return static_cast<std::int32_t>(date << 16 | time);
}

std::int32_t FilePackedDate(FileHandle handle) {
    struct stat st{};
    if (handle < 0 || ::fstat(handle, &st) != 0) return 0;
    return PackFileDate(st.st_mtime);
}

bool EnsureDirectory(std::string_view name) {
    if (DirectoryExists(name)) return true;
    // mkdir makes the last folder only; when its parent is missing the call fails.
    return ::mkdir(ResolveGamePath(name).c_str(), 0755) == 0 || errno == EEXIST;
}

bool WriteFileAtomic(std::string_view name, std::span<const std::uint8_t> data) {
    // Resolving first finds a file already there in another case, so its spelling is used for the
    // write.
    return NativeWriteFileAtomic(ResolveGamePath(name), data);
}

} // namespace platform
