/*
 * Takes an exclusive file lock without waiting and keeps its descriptor for the life of the
 * object. Acquire stores the descriptor only once the lock is held, so Held can go by its value,
 * and the destructor's close gives the lock up. The file stays on disk: what counts is the lock,
 * not whether the file exists.
 */
#include "platform/SingleInstance.h"

#include "platform/XdgFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

SingleInstance::~SingleInstance() {
    if (Descriptor >= 0) ::close(Descriptor);
}

std::string SingleInstance::LockPath() {
    const std::string runtime = XdgRuntimeDir();
    if (!runtime.empty()) return runtime + "/PELMIRA-Sorvanek.lock";
    return TempFolder() + "/PELMIRA-Sorvanek-" + std::to_string(::getuid()) + ".lock";
}

SingleInstance::Result SingleInstance::Acquire() { return Acquire(LockPath()); }

SingleInstance::Result SingleInstance::Acquire(const std::string& lockPath) {
    // A repeated call keeps the first lock and ignores the path it is given.
    if (Descriptor >= 0) return Result::Taken;
    Why.clear();
    // No symbolic links: in a shared temporary folder another user could
    // point the name at a file of ours.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Why = lockPath + ": " + std::strerror(errno);
        return Result::Failed;
    }
    int locked;
    do locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::HeldByAnother;
        Why = lockPath + ": " + std::strerror(error);
        return Result::Failed;
    }
    Descriptor = fd;
    return Result::Taken;
}

} // namespace platform
