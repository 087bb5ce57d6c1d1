#pragma once

#include "scenario/ScnState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The slot file ("Saves\Pelmira<n>.Sav"): a header with the title, the
// preview and the thumbnail, then registers, flags, the backlog, the state
// block, the script position, the call stack and the open script menu. Every
// field is little-endian and in a fixed place; only the call stack varies.
namespace savfile {

inline constexpr char Magic[4] = {'P', 'L', 'M', '0'};
inline constexpr std::size_t TitleSize = 64;
inline constexpr std::size_t PreviewSize = 256;
inline constexpr std::size_t ThumbWidth = 160;
inline constexpr std::size_t ThumbHeight = 120;
inline constexpr std::size_t ThumbRowBytes = ThumbWidth * 3;
inline constexpr std::size_t ThumbSize = ThumbRowBytes * ThumbHeight;
inline constexpr std::size_t FileNameSize = 128;
inline constexpr std::size_t CallSize = FileNameSize + 4;
inline constexpr std::size_t MenuNameSize = 64;
inline constexpr std::size_t BacklogLines = 256;
inline constexpr std::size_t BacklogLineSize = 64;
inline constexpr std::size_t BacklogSize = BacklogLines * BacklogLineSize;
inline constexpr int VariableCount = 1024;

inline constexpr std::size_t TitleOffset = 8;
inline constexpr std::size_t PreviewOffset = 72;
inline constexpr std::size_t ColoursOffset = 328;
inline constexpr std::size_t ThumbOffset = 392;
inline constexpr std::size_t RegistersOffset = 57992;
inline constexpr std::size_t FlagsOffset = 60040;
inline constexpr std::size_t BacklogNextOffset = 61064;
inline constexpr std::size_t BacklogOffset = 61072;
inline constexpr std::size_t StateOffset = 77456;
inline constexpr std::size_t PositionOffset = 114908;
inline constexpr std::size_t CallsOffset = 115040;
inline constexpr std::size_t MenuSize = 76;
// Without call entries.
inline constexpr std::size_t BaseSize = CallsOffset + MenuSize;
static_assert(BaseSize == 115116);
static_assert(StateOffset + sizeof(tagSCNSTATE) == PositionOffset);
// Deeper than this no file of any size this reader takes can go.
inline constexpr std::size_t MaxCallDepth = 65536;

// The size of a slot file with depth call entries.
constexpr std::size_t FileSize(std::size_t depth) { return BaseSize + CallSize * depth; }

struct CallEntry {
    std::string FileName;
    std::uint32_t Offset = 0;
};

// A slot file, parsed.
struct SaveImage {
    std::uint32_t ArchiveDate = 0;
    std::string Title;
    std::array<std::uint8_t, PreviewSize> Preview{};
    // Blue, green, red, 0 for each of the 16 text colours.
    std::array<std::uint8_t, 64> Colours{};
    // Rows bottom-up, blue, green, red.
    std::vector<std::uint8_t> Thumbnail = std::vector<std::uint8_t>(ThumbSize, 0);
    std::array<std::int16_t, VariableCount> Registers{};
    std::array<std::uint8_t, VariableCount> Flags{};
    std::int32_t BacklogNext = 0;
    std::int32_t BacklogCount = 0;
    std::vector<std::uint8_t> Backlog = std::vector<std::uint8_t>(BacklogSize, 0);
    tagSCNSTATE State{};
    std::string FileName;
    std::uint32_t Pc = 0;
    std::vector<CallEntry> Calls;
    std::string MenuName;
    std::uint8_t MenuActive = 0;
    std::int32_t MenuX = 0;
    std::int32_t MenuY = 0;
};

// The whole file, laid out. Texts longer than their fields are cut (never
// inside a double-byte character) and keep their zero.
std::vector<std::uint8_t> Write(const SaveImage& image);

// Parses and checks the whole file: the magic, the size against the call
// depth, every count against its array, the backlog's count and index,
// every text ended inside its field, the stored records of the windows in
// use walkable, the window index, a mode of the player's table. On false,
// why says what failed and image may hold a part.
bool Read(std::span<const std::uint8_t> data, SaveImage& image, std::string* why = nullptr);

// The preview field. Captions, when any (at most three), each as a text
// record; else the window's stored records after their count (at most
// three); else a single zero. Only whole records are stored and counted,
// none of more than 127 bytes, and nothing reaches past the field.
std::array<std::uint8_t, PreviewSize> BuildPreview(std::span<const std::string> captions,
                                                   const tagWINDOWREC* window);

// The offset the append position holds when the stored records are walked;
// 0 when they do not walk (a length 0 or one past the area).
std::uint32_t WalkStored(const tagWINDOWREC& window);

// The game's name of slot n: "Saves\Pelmira" + n + ".Sav".
std::string SlotPath(int n);

// The slot an automatic save goes into: the first of 21 to 24 without a
// file, else the one with the oldest file date (the lower on equal dates).
int AutoSaveSlot();

// True for a mode of the player's table.
bool KnownMode(std::int32_t mode);

} // namespace savfile
