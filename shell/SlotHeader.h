#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the save/load screen shows of a slot file, read from the file's start
// only: the 392-byte header (magic, title, preview records) and the
// thumbnail behind it. Unlike the full reader of a load, it refuses nothing
// but another magic: a damaged header still shows what it holds, each text
// inside its own field and every record inside the header.
struct TSlotHeader {
    static constexpr std::size_t HeaderSize = 392;
    static constexpr int MaxPreviewLines = 3;

    // The file begins with "PLM0".
    bool Saved = false;
    std::string Title;
    // The texts of the preview records, at most three.
    std::vector<std::string> Preview;
    // 160 x 120 pixels of 24 bits, rows bottom-up as the file stores them;
    // black wherever the file ended first.
    std::vector<std::uint8_t> Thumbnail;
    // The file's modification time, packed as the files service gives it.
    std::int32_t FileDate = 0;
};

// The slot from the first bytes of its file; bytes past the end count as 0.
// header receives the 392 header bytes so read.
TSlotHeader ParseSlotHeader(std::span<const std::uint8_t> data,
                            std::array<std::uint8_t, TSlotHeader::HeaderSize>& header);

// Reads the start of the slot file (game path). False when the file cannot
// be opened; a file that opens gives its slot, saved or not.
bool ReadSlotHeader(std::string_view path, TSlotHeader& slot,
                    std::array<std::uint8_t, TSlotHeader::HeaderSize>& header);

// "yyyy/mm/dd hh:nn" of a packed file date.
std::string FormatSlotDate(std::int32_t packed);
