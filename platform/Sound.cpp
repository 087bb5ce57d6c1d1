#include "platform/Sound.h"

#include "platform/Files.h"

namespace platform {

bool IsPlayableRange(std::string_view path, std::int64_t offset, std::int64_t size) {
    if (path.empty() || offset < 0 || size <= 0) return false;
    // Absolute names are the game's own finds (a disc's root); relative ones
    // may come from script data.
    return path.front() == '/' || StaysInGameFolder(path);
}

} // namespace platform
