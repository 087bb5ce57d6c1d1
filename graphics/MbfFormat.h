#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The MBF0 image set: a 32-byte header, a block of name records, then the
// pictures back to back (the base image first when the set has one). Each
// picture is a whole BM or BC file whose file-size field holds its length,
// which is how a set read lazily steps from one picture to the next.

constexpr int MbfHeaderSize = 32;
// Sets whose stated size reaches this are read lazily.
constexpr std::uint32_t MbfLazyThreshold = 0x480000;
// Flag bit 0: the first picture is the base image.
constexpr std::uint32_t MbfHasBase = 1;
// A name record's length is a signed byte that counts itself.
constexpr std::size_t MbfMaxRecord = 127;
// A record holds its length, one unread byte and at least the name's zero.
constexpr std::size_t MbfMinRecord = 3;
// A picture is at least its file header and its information header.
constexpr std::uint32_t MbfMinPicture = 14 + 40;

struct MbfHeader {
    std::int32_t EntryCount = 0;
    std::uint32_t NamesEnd = 0;
    std::uint32_t Flags = 0;
    std::uint32_t TotalSize = 0;

    bool HasBase() const { return (Flags & MbfHasBase) != 0; }
    // The base image owns the first record, whose name nobody reads.
    std::int64_t RecordCount() const { return std::int64_t{EntryCount} + (HasBase() ? 1 : 0); }
};

// False when the magic is not "MBF0", the entry count is negative, or the
// names block would end inside the header.
bool ReadMbfHeader(std::span<const std::uint8_t> bytes, MbfHeader& header);

// The names of count records from the names block. False when a record is
// shorter than MbfMinRecord, runs past the block, or holds no zero.
bool ReadMbfNames(std::span<const std::uint8_t> block, int count, std::vector<std::string>& names);

// Whether a set of that many records fits: each takes at least MbfMinRecord
// bytes of the names block and MbfMinPicture bytes of pictures behind it.
bool MbfCanHold(const MbfHeader& header, std::uint64_t fileLength);

// The length of the picture whose 14-byte file header this is. False when it
// is not a BM or BC picture or states less than its two headers.
bool ReadMbfPictureSize(std::span<const std::uint8_t> head, std::uint32_t& size);
