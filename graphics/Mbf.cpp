#include "graphics/Mbf.h"

#include "graphics/MbfFormat.h"
#include "graphics/Picture.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

bool SeekTo(platform::FileHandle handle, std::int64_t position) {
    return platform::FileSeek(handle, position, platform::SeekFrom::Begin) == position;
}

} // namespace

TMBF::TMBF() : LazyThreshold(MbfLazyThreshold) {}

TMBF::~TMBF() = default;

bool TMBF::Load(std::string_view path, platform::FileHandle handle) { return Read(path, handle); }

bool TMBF::LoadFromHandle(platform::FileHandle handle) { return Read(Path, handle); }

bool TMBF::Read(std::string_view path, platform::FileHandle handle) {
    // The set owns the handle it is given: every way out closes it, so
    // callers can always forget it (TArcLoad::Reset) afterwards.
    const platform::FileCloser closer(handle);
    // Everything is read and checked into locals first; only a whole set
    // replaces what the object held.
    const std::int64_t start = platform::FileTell(handle);
    const std::int64_t length = platform::FileLength(handle);
    if (start < 0 || length < start) return false;

    std::uint8_t headBytes[MbfHeaderSize];
    if (!platform::FileReadExact(handle, headBytes, MbfHeaderSize)) return false;
    MbfHeader header;
    if (!ReadMbfHeader(headBytes, header)) return false;

    const std::int64_t namesEnd = start + header.NamesEnd;
    // The count is bounded by what the file can hold, before anything of its
    // size is allocated.
    if (!MbfCanHold(header, static_cast<std::uint64_t>(length - start))) return false;
    const int records = static_cast<int>(header.RecordCount());
    // A record is at most 127 bytes; a larger block holds nothing more to
    // read, and reading all of a damaged one could be most of an archive.
    const std::size_t blockBytes = std::min<std::size_t>(header.NamesEnd - MbfHeaderSize,
                                                         static_cast<std::size_t>(records) * MbfMaxRecord);
    std::vector<std::uint8_t> block(blockBytes);
    if (!platform::FileReadAt(handle, start + MbfHeaderSize, block.data(), block.size())) return false;
    std::vector<std::string> names;
    if (!ReadMbfNames(block, records, names)) return false;

    // The pictures are found by their file-size fields, as a lazy set must
    // find them, so a set read whole and one read lazily agree on where each
    // picture starts; every picture must lie inside the file.
    std::vector<std::uint32_t> offsets(static_cast<std::size_t>(records));
    std::int64_t at = namesEnd;
    for (std::uint32_t& offset : offsets) {
        std::uint8_t head[PictureFileHeaderSize];
        if (at > std::numeric_limits<std::uint32_t>::max()) return false;
        if (!platform::FileReadAt(handle, at, head, sizeof head)) return false;
        std::uint32_t size = 0;
        if (!ReadMbfPictureSize(head, size) || at + size > length) return false;
        offset = static_cast<std::uint32_t>(at);
        at += size;
    }

    // Once lazy, a set stays lazy.
    const bool lazy = !ReadWhole && (Lazy || header.TotalSize >= LazyThreshold);
    std::size_t next = 0;
    std::unique_ptr<TDIBUnit> base;
    if (header.HasBase()) {
        // Menus draw the base every frame, so it is read even in a lazy set.
        base = std::make_unique<TDIBUnit>();
        if (!SeekTo(handle, offsets[next])) return false;
        base->LoadFromFile(handle);
        ++next;
    }
    std::vector<std::unique_ptr<tagUNITCASH>> entries;
    entries.reserve(static_cast<std::size_t>(header.EntryCount));
    for (; next < offsets.size(); ++next) {
        auto entry = std::make_unique<tagUNITCASH>();
        entry->Offset = offsets[next];
        entry->Name = names[next];
        if (!lazy) {
            entry->Unit = std::make_unique<TDIBUnit>();
            if (!SeekTo(handle, entry->Offset)) return false;
            entry->Unit->LoadFromFile(handle);
            entry->Unit->Name = entry->Name;
        }
        entries.push_back(std::move(entry));
    }

    Entries = std::move(entries);
    Base = std::move(base);
    Path = std::string(path);
    Lazy = lazy;
    CacheCount = 0;
    std::fill(std::begin(Recent), std::end(Recent), -1);
    return true;
}

int TMBF::GetCount() const { return static_cast<int>(Entries.size()); }

TDIBUnit* TMBF::GetUnit(int index) {
    if (index < 0 || index >= GetCount()) return nullptr;
    return GetEntryUnit(index, Entries[static_cast<std::size_t>(index)].get());
}

int TMBF::FindIndex(std::string_view name) const {
    for (std::size_t i = 0; i < Entries.size(); ++i)
        if (Entries[i]->Name == name) return static_cast<int>(i);
    return -1;
}

TDIBUnit* TMBF::FindUnit(std::string_view name) { return GetUnit(FindIndex(name)); }

TDIBUnit* TMBF::GetEntryUnit(int index, tagUNITCASH* entry) {
    if (!entry || index < 0 || index >= GetCount() || Entries[static_cast<std::size_t>(index)].get() != entry)
        return nullptr;
    if (!Lazy) return entry->Unit.get();

    if (entry->Unit) {
        for (int i = 0; i < 4; ++i) {
            if (Recent[i] == index) {
                std::swap(Recent[0], Recent[i]);
                break;
            }
        }
        return entry->Unit.get();
    }

    // A picture that cannot be read takes no slot and is tried again next time.
    TDIBUnit* unit = ReadEntry(*entry);
    if (!unit) return Unreadable(*entry);
    if (CacheCount < 4) {
        Recent[CacheCount++] = index;
    } else {
        // The new picture takes slot 3 and goes next unless it is asked for
        // again first, which moves it to slot 0.
        const int out = Recent[3];
        if (out >= 0 && out < GetCount()) {
            tagUNITCASH& evicted = *Entries[static_cast<std::size_t>(out)];
            if (!evicted.Held) evicted.Unit.reset();
        }
        Recent[3] = index;
    }
    return unit;
}

TDIBUnit* TMBF::HoldUnit(int index) {
    if (index < 0 || index >= GetCount()) return nullptr;
    tagUNITCASH& entry = *Entries[static_cast<std::size_t>(index)];
    if (entry.Unit) {
        entry.Held = true;
        return GetEntryUnit(index, &entry);
    }
    // Read outside the cache: a held picture never takes one of its slots.
    TDIBUnit* unit = ReadEntry(entry);
    if (!unit) return Unreadable(entry);
    entry.Held = true;
    return unit;
}

TDIBUnit* TMBF::ReadEntry(tagUNITCASH& entry) {
    const platform::FileHandle file = platform::FileOpenRead(Path);
    if (file == platform::NoFileHandle) return nullptr;
    if (!SeekTo(file, entry.Offset)) {
        platform::FileClose(file);
        return nullptr;
    }
    auto unit = std::make_unique<TDIBUnit>();
    unit->LoadFromFileAndClose(file);
    if (!unit->Pixels) return nullptr;
    unit->Name = entry.Name;
    entry.Unit = std::move(unit);
    return entry.Unit.get();
}

TDIBUnit* TMBF::Unreadable(tagUNITCASH& entry) {
    if (!entry.Blank) {
        entry.Blank = std::make_unique<TDIBUnit>();
        entry.Blank->Name = entry.Name;
    }
    return entry.Blank.get();
}
