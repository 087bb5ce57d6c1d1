#pragma once

#include "graphics/DibUnit.h"
#include "platform/Files.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One picture of an image set.
struct tagUNITCASH {
    // None while an entry of a lazily read set is not in memory.
    std::unique_ptr<TDIBUnit> Unit;
    // Absolute position of the picture in the set's file.
    std::uint32_t Offset = 0;
    std::string Name;
    // A holder keeps this unit: the cache never frees it.
    bool Held = false;
    // Handed out while the picture cannot be read, so callers always get a
    // unit that draws nothing; made once and kept, since holders may keep it.
    std::unique_ptr<TDIBUnit> Blank;
};

// An image set (MBF0): named pictures packed into one file. Small sets are
// read whole; a set whose stated size reaches LazyThreshold keeps only its
// directory and reads each picture when it is asked for, keeping the last
// four in a cache.
class TMBF {
public:
    TMBF();
    ~TMBF();
    TMBF(const TMBF&) = delete;
    TMBF& operator=(const TMBF&) = delete;

    std::vector<std::unique_ptr<tagUNITCASH>> Entries;
    std::unique_ptr<TDIBUnit> Base;
    // Set by whoever lists the set (the compositor) and kept through loads,
    // so the set is found again by the name it was loaded under.
    std::string Name;
    std::string Path;
    std::int32_t CacheCount = 0;
    // Slot 0 is the entry last used by a cache hit; slot 3 goes next.
    std::int32_t Recent[4] = {-1, -1, -1, -1};
    bool Lazy = false;
    std::uint32_t LazyThreshold;
    // Read every picture at load whatever the stated size, for owners that
    // keep pointers to all of them (menus).
    bool ReadWhole = false;

    // Reads the set at the handle's position; path is the file the handle
    // belongs to, kept to reopen it for lazy reads. The handle is closed
    // whatever happens. False when the set is damaged: it then keeps what
    // it held before (a new set stays empty).
    bool Load(std::string_view path, platform::FileHandle handle);
    bool LoadFromHandle(platform::FileHandle handle);

    int GetCount() const;
    // None outside 0 .. count - 1. In a lazy set the unit lives until the
    // cache evicts it: draw it at once, or take it with HoldUnit.
    TDIBUnit* GetUnit(int index);
    // The first entry whose name equals name byte for byte (case counts).
    TDIBUnit* FindUnit(std::string_view name);
    TDIBUnit* GetEntryUnit(int index, tagUNITCASH* entry);

    // As GetUnit, for callers that keep the pointer (menus keep their
    // images): the unit stays valid for the set's lifetime.
    TDIBUnit* HoldUnit(int index);
    // The position of the first entry named name (case counts), or -1.
    int FindIndex(std::string_view name) const;

private:
    bool Read(std::string_view path, platform::FileHandle handle);
    TDIBUnit* ReadEntry(tagUNITCASH& entry);
    TDIBUnit* Unreadable(tagUNITCASH& entry);
};
