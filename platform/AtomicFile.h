#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// A file of the machine written whole or not at all: the bytes go to a
// temporary file beside the target, which replaces the target only when
// every byte was written and flushed. Until then, and after any failure, the
// target keeps what it held; the temporary file goes when the writer does
// unless it was committed. Writes may come in pieces, so a large file is
// never held in memory.
class AtomicFileWriter {
public:
    // Opens the temporary file beside the target (a native path).
    explicit AtomicFileWriter(std::string target);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False once anything failed: the open, a write (a full disk, a file
    // size limit), the flush; the failure sticks.
    bool Ok() const { return Fd >= 0 && !Failed; }
    bool Write(std::span<const std::uint8_t> data);
    // Flushes, closes and renames over the target, then syncs the folder so
    // that the rename lasts. False on any failure, the target then untouched
    // unless only the folder's sync failed (reported all the same).
    bool Commit();

private:
    void Discard();

    std::string Target;
    std::string Temp;
    int Fd = -1;
    bool Failed = false;
};

} // namespace platform
