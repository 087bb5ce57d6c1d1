#pragma once

#include "graphics/Arcg.h"
#include "platform/Files.h"
#include "platform/MessageBoxes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Read access to one ARCG archive. Locating an entry leaves an open handle at
// the entry's first byte with its offset and size; the caller reads it or
// hands the handle to a loader, then closes it (or resets, when the loader
// closed it).
class TArcLoad {
public:
    explicit TArcLoad(platform::MessageBoxes& messages);
    // Frees the index; an open handle belongs to whoever located the entry.
    ~TArcLoad();
    TArcLoad(const TArcLoad&) = delete;
    TArcLoad& operator=(const TArcLoad&) = delete;

    std::string FileName;
    platform::FileHandle Handle = platform::NoFileHandle;
    std::uint32_t Size = 0;
    std::uint32_t Offset = 0;
    std::uint8_t Header[ArcgHeaderSize] = {};
    std::vector<std::uint8_t> Index;
    std::int32_t FileNo = 0;
    std::int32_t FileDate = 0;

    bool Open(std::string_view path);
    bool Locate(std::string_view name);
    std::int32_t FindIndex(std::string_view name);
    std::int32_t Read(void* buffer, std::int32_t count);
    void Close();
    void Reset();

private:
    bool Lookup(std::string_view name, bool report);
    void Report(const char* prefix, std::string_view name);

    platform::MessageBoxes* Messages;
    std::vector<ArcgDirectory> Directories;
};
