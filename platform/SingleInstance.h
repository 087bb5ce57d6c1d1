#pragma once

#include <string>

namespace platform {

// One running game per user: a second start ends at once. The lock is an
// exclusive flock on a file in the user's runtime folder, taken without
// waiting and held by a close-on-exec descriptor until the object goes (the
// process's end releases it in any case, even after a crash).
class SingleInstance {
public:
    enum class Result { Taken, HeldByAnother, Failed };

    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock at LockPath(). A failure (the folder cannot be written,
    // the file belongs to someone else) is told apart from a running
    // instance, so that the game can say why it did not start.
    Result Acquire();
    Result Acquire(const std::string& lockPath);
    // Why the lock could not be taken, for the message of a failure.
    const std::string& Reason() const { return Why; }
    bool Held() const { return Descriptor >= 0; }
    int DescriptorForTests() const { return Descriptor; }

    // "PELMIRA-Sorvanek.lock" in $XDG_RUNTIME_DIR, which is the user's own;
    // without it, in the temporary folder shared by every user, with the user
    // id in the name, so that one user's running game never stops another's.
    static std::string LockPath();

private:
    int Descriptor = -1;
    std::string Why;
};

} // namespace platform
