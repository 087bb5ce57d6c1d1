#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

AtomicFileWriter::AtomicFileWriter(std::string target)
    : Target(std::move(target)), Temp(Target + ".tmp" + std::to_string(::getpid())) {
    // The temporary file is always a new one: a link left at its name is
    // taken away, never written through, and a folder there stops the write.
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    Fd = ::open(Temp.c_str(), flags, 0644);
    struct stat there;
    if (Fd < 0 && errno == EEXIST && ::lstat(Temp.c_str(), &there) == 0 && !S_ISDIR(there.st_mode) &&
        ::unlink(Temp.c_str()) == 0)
        Fd = ::open(Temp.c_str(), flags, 0644);
    // A file written over keeps who may read it.
    struct stat old;
    if (Fd >= 0 && ::stat(Target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(Fd, old.st_mode & 07777);
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
    if (Fd < 0) return;
    ::close(Fd);
    Fd = -1;
    ::unlink(Temp.c_str());
}

bool AtomicFileWriter::Write(std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (Ok() && done < data.size()) {
        const ssize_t n = ::write(Fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing (a file size limit with its signal
        // ignored gives EFBIG, a full disk ENOSPC) is a failure, not a retry.
        if (n <= 0) Failed = true;
        else done += static_cast<std::size_t>(n);
    }
    return Ok();
}

bool AtomicFileWriter::Commit() {
    if (!Ok() || ::fsync(Fd) != 0) {
        Discard();
        return false;
    }
    const int fd = Fd;
    Fd = -1;
    if (::close(fd) != 0 || ::rename(Temp.c_str(), Target.c_str()) != 0) {
        ::unlink(Temp.c_str());
        return false;
    }
    // The rename itself must reach the disk, or a crash could bring back the
    // old file: a folder that cannot be synced makes the write a failure.
    const std::size_t slash = Target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : Target.substr(0, slash == 0 ? 1 : slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

} // namespace platform
