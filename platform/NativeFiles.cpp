#include "platform/NativeFiles.h"

#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<int> OpenHandles{0};

bool StatPath(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

} // namespace

bool NativeFileExists(const std::string& path) {
    struct stat st{};
    return StatPath(path, st) && S_ISREG(st.st_mode);
}

bool NativeDirectoryExists(const std::string& path) {
    struct stat st{};
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

FileHandle NativeOpenRead(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return NoFileHandle;
    struct stat st{};
    // Opening a folder for reading succeeds on POSIX, so the type is checked too. Asking the
    // descriptor rather than the path makes sure it is the opened file that is checked.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return NoFileHandle;
    }
    // Counted only once the handle is sure to be returned; the rejected one above was closed
    // without touching the count.
    ++OpenHandles;
    return fd;
}

void FileClose(FileHandle handle) {
    if (handle < 0) return;
    if (::close(handle) == 0) --OpenHandles;
}

int OpenFileHandleCount() { return OpenHandles.load(); }

std::int64_t NativeFileLength(const std::string& path) {
    struct stat st{};
    if (!StatPath(path, st) || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

std::int32_t NativeFilePackedDate(const std::string& path) {
    struct stat st{};
    if (!StatPath(path, st)) return 0;
    return PackFileDate(st.st_mtime);
}

bool NativeReadFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
    out.clear();
    const FileHandle fd = NativeOpenRead(path);
    if (fd == NoFileHandle) return false;
    const std::int64_t length = FileLength(fd);
    // The limit is tested before the buffer grows, so an oversized file costs no memory.
    bool ok = length >= 0 && static_cast<std::uint64_t>(length) <= maxBytes;
    if (ok) {
        out.resize(static_cast<std::size_t>(length));
        ok = FileRead(fd, out.data(), static_cast<std::int32_t>(out.size())) == static_cast<std::int32_t>(out.size());
    }
    FileClose(fd);
    if (!ok) out.clear();
    return ok;
}

bool NativeReadStream(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
    out.clear();
    const FileHandle fd = NativeOpenRead(path);
    if (fd == NoFileHandle) return false;
    constexpr std::size_t Block = 16384;
    bool ok = true;
    for (;;) {
        const std::size_t had = out.size();
        out.resize(had + Block);
        const std::int32_t n = FileRead(fd, out.data() + had, static_cast<std::int32_t>(Block));
        if (n < 0) ok = false;
        out.resize(had + static_cast<std::size_t>(n < 0 ? 0 : n));
        if (!ok || n == 0) break;
        if (out.size() > maxBytes) {
            ok = false;
            break;
        }
    }
    FileClose(fd);
    if (!ok) out.clear();
    return ok;
}

bool NativeWriteFileAtomic(const std::string& target, std::span<const std::uint8_t> data) {
    AtomicFileWriter writer(target);
    return writer.Write(data) && writer.Commit();
}

bool NativeMakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    // "/a/b" is made as "/a", then "/a/b"; searching from 1 skips the leading slash.
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string upTo = path.substr(0, at);
        // EEXIST is accepted because another process may make the folder between the test and the
        // call.
        if (!upTo.empty() && !NativeDirectoryExists(upTo) && ::mkdir(upTo.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos) break;
    }
    // EEXIST can also mean a plain file of that name, so the result is checked once more.
    return NativeDirectoryExists(path);
}

} // namespace platform
