/*
 * Lets SDL read part of a file as if it were a whole one. OpenRangeStream checks the range against
 * the file and hangs a Range on the stream, which the callbacks fetch through Of. Narrowing only
 * changes that Range, and closing the stream frees it together with the file handle.
 */
#include "platform/SdlRangeStream.h"

#include "platform/Files.h"
#include "platform/Sound.h"

#include <SDL.h>

#include <unistd.h>

namespace platform {

namespace {

// Start counts from the beginning of the file, Pos from Start. Pos stays between 0 and Size, which
// the read and seek arithmetic relies on.
struct Range {
    FileHandle Handle = NoFileHandle;
    std::int64_t Start = 0;
    std::int64_t Size = 0;
    std::int64_t Pos = 0;
};

// Valid only for streams made by OpenRangeStream; the type is not checked.
Range* Of(SDL_RWops* rw) { return static_cast<Range*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL RangeSize(SDL_RWops* rw) { return Of(rw)->Size; }

Sint64 SDLCALL RangeSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    Range* r = Of(rw);
    const std::int64_t base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? r->Pos : r->Size;
    // Offsets from a decoder are checked before they are added.
    if ((offset > 0 && offset > r->Size - base) || (offset < 0 && -offset > base)) {
        SDL_SetError("seek outside the range");
        return -1;
    }
    r->Pos = base + offset;
    return r->Pos;
}

size_t SDLCALL RangeRead(SDL_RWops* rw, void* out, size_t size, size_t count) {
    Range* r = Of(rw);
    if (size == 0 || count == 0) return 0;
    const std::int64_t left = r->Size - r->Pos;
    // Only whole items are asked for: with 10 bytes left and items of 4, at most 2.
    const std::size_t whole = static_cast<std::size_t>(left) / size;
    if (count > whole) count = whole;
    std::size_t want = count * size;
    std::size_t got = 0;
    auto* dst = static_cast<char*>(out);
    // pread may return fewer bytes than asked, so it is repeated until end of file or an error;
    // what arrived before that still counts.
    while (got < want) {
        const ssize_t n = ::pread(r->Handle, dst + got, want - got, r->Start + r->Pos + static_cast<off_t>(got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    r->Pos += static_cast<std::int64_t>(got);
    return got / size;
}

size_t SDLCALL RangeWrite(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("read-only stream");
    return 0;
}

int SDLCALL RangeClose(SDL_RWops* rw) {
    Range* r = Of(rw);
    FileClose(r->Handle);
    delete r;
    SDL_FreeRW(rw);
    return 0;
}

} // namespace

SDL_RWops* OpenRangeStream(std::string_view path, std::int64_t offset, std::int64_t size) {
    if (!IsPlayableRange(path, offset, size)) return nullptr;
    const FileHandle h = FileOpenRead(path);
    if (h == NoFileHandle) return nullptr;
    const std::int64_t length = FileLength(h);
    // Subtracting avoids an overflow of offset + size.
    if (length < 0 || offset > length || size > length - offset) {
        FileClose(h);
        return nullptr;
    }
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        FileClose(h);
        return nullptr;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = RangeSize;
    rw->seek = RangeSeek;
    rw->read = RangeRead;
    rw->write = RangeWrite;
    rw->close = RangeClose;
    // From here the stream owns the handle; the failures above had to close it themselves.
    rw->hidden.unknown.data1 = new Range{h, offset, size, 0};
    return rw;
}

bool NarrowRangeStream(SDL_RWops* stream, std::uint64_t offset, std::uint64_t size) {
    Range* r = Of(stream);
    const auto whole = static_cast<std::uint64_t>(r->Size);
    if (size == 0 || offset > whole || size > whole - offset) return false;
    // Offsets add up: a range at 5000 narrowed by 44 starts at 5044.
    r->Start += static_cast<std::int64_t>(offset);
    r->Size = static_cast<std::int64_t>(size);
    r->Pos = 0;
    return true;
}

} // namespace platform
