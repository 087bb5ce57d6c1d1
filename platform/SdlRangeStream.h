#pragma once

#include <cstdint>
#include <string_view>

struct SDL_RWops;

namespace platform {

// A read-only SDL stream over a byte range of a file, so that the mixer
// decodes an archive entry in place: reads and seeks stay inside the range,
// and nothing else of the file (a voice archive of hundreds of megabytes) is
// ever read. Closing the stream closes the file.

// Null when the range cannot be played (see IsPlayableRange), the file
// cannot be opened, or the range runs past the file's end.
SDL_RWops* OpenRangeStream(std::string_view path, std::int64_t offset, std::int64_t size);

// Narrows a range stream to a part of its range (offset and size from its
// current start) and rewinds it; false, and the stream unchanged, when the
// part does not lie inside.
bool NarrowRangeStream(SDL_RWops* stream, std::uint64_t offset, std::uint64_t size);

} // namespace platform
