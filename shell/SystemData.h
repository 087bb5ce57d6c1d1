#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class MessageBoxes;
}

// The settings and everything the game remembers across games, stored raw in
// the system data file. The members lie at the offsets the file gives them,
// which the checks below hold the layout to; the file itself is read and
// written field by field in little-endian order, never by copying memory.
struct tagSYSTEMDATA {
    std::array<char, 4> Magic{};
    std::array<std::uint8_t, 4> Reserved004{};
    // Typing delay level 0 to 3, 0 fastest; also the auto mode's speed.
    std::uint8_t MessageSpeed = 0;
    std::uint8_t TextShadow = 0;
    std::uint8_t FullScreen = 0;
    // 1: skipping stops at text not read before.
    std::uint8_t SkipMode = 0;
    std::uint8_t EffectLevel = 0;
    std::uint8_t Reserved00D = 0;
    // Shift-JIS, zero-terminated, at most 63 bytes; use FaceNameOf and
    // SetFaceName, which keep it so.
    std::array<char, 64> FontFace{};
    std::uint8_t TwoColourText = 0;
    // Bit 0 music off, bit 1 voices off, bit 2 sound effects off.
    std::uint8_t SoundOff = 0;
    std::uint16_t MusicVolume = 0;
    std::uint16_t EffectVolume = 0;
    std::uint16_t VoiceVolume = 0;
    std::uint16_t AutoWait = 0;
    // Handed to the player's spare setting, which nothing uses.
    std::uint16_t Spare = 0;
    std::array<std::uint8_t, 2> Reserved05A{};
    std::uint8_t NoAntiAlias = 0;
    // 1: the standard arrow; 0: the application's custom cursor.
    std::uint8_t Cursor = 0;
    std::uint8_t Reserved05E = 0;
    // Cleared at every start.
    std::uint8_t Reserved05F = 0;
    std::uint16_t Reserved060 = 0;
    std::array<std::uint8_t, 2> Reserved062{};
    // The four blocks that live inside the scenario player while the game runs.
    std::array<std::uint8_t, 32> VoiceOff{};
    std::array<std::uint8_t, 380> Reserved084{};
    std::array<std::uint8_t, 512> CgSeen{};
    std::array<std::uint8_t, 512> ScenarioSeen{};
    std::array<std::uint8_t, 8192> ReadBits{};
};

inline constexpr std::size_t SystemDataSize = 9728;

static_assert(sizeof(tagSYSTEMDATA) == SystemDataSize);
static_assert(offsetof(tagSYSTEMDATA, Magic) == 0x000);
static_assert(offsetof(tagSYSTEMDATA, Reserved004) == 0x004);
static_assert(offsetof(tagSYSTEMDATA, MessageSpeed) == 0x008);
static_assert(offsetof(tagSYSTEMDATA, TextShadow) == 0x009);
static_assert(offsetof(tagSYSTEMDATA, FullScreen) == 0x00A);
static_assert(offsetof(tagSYSTEMDATA, SkipMode) == 0x00B);
static_assert(offsetof(tagSYSTEMDATA, EffectLevel) == 0x00C);
static_assert(offsetof(tagSYSTEMDATA, Reserved00D) == 0x00D);
static_assert(offsetof(tagSYSTEMDATA, FontFace) == 0x00E);
static_assert(offsetof(tagSYSTEMDATA, TwoColourText) == 0x04E);
static_assert(offsetof(tagSYSTEMDATA, SoundOff) == 0x04F);
static_assert(offsetof(tagSYSTEMDATA, MusicVolume) == 0x050);
static_assert(offsetof(tagSYSTEMDATA, EffectVolume) == 0x052);
static_assert(offsetof(tagSYSTEMDATA, VoiceVolume) == 0x054);
static_assert(offsetof(tagSYSTEMDATA, AutoWait) == 0x056);
static_assert(offsetof(tagSYSTEMDATA, Spare) == 0x058);
static_assert(offsetof(tagSYSTEMDATA, Reserved05A) == 0x05A);
static_assert(offsetof(tagSYSTEMDATA, NoAntiAlias) == 0x05C);
static_assert(offsetof(tagSYSTEMDATA, Cursor) == 0x05D);
static_assert(offsetof(tagSYSTEMDATA, Reserved05E) == 0x05E);
static_assert(offsetof(tagSYSTEMDATA, Reserved05F) == 0x05F);
static_assert(offsetof(tagSYSTEMDATA, Reserved060) == 0x060);
static_assert(offsetof(tagSYSTEMDATA, Reserved062) == 0x062);
static_assert(offsetof(tagSYSTEMDATA, VoiceOff) == 0x064);
static_assert(offsetof(tagSYSTEMDATA, Reserved084) == 0x084);
static_assert(offsetof(tagSYSTEMDATA, CgSeen) == 0x200);
static_assert(offsetof(tagSYSTEMDATA, ScenarioSeen) == 0x400);
static_assert(offsetof(tagSYSTEMDATA, ReadBits) == 0x600);

// The record of a first start: "PLM1" and the defaults, reserved bytes
// included.
tagSYSTEMDATA NewSystemData();

// The record a file's bytes give: at most its first 9728 bytes, zeros after
// a shorter file's end; another magic gives the new record. Byte 0x05F is
// cleared either way. True when the bytes held the magic.
bool ParseSystemData(std::span<const std::uint8_t> bytes, tagSYSTEMDATA& record);
// The file's 9728 bytes; the face is written zero-filled with byte 63 zero.
std::array<std::uint8_t, SystemDataSize> SerializeSystemData(const tagSYSTEMDATA& record);

// The face name before the field's first zero, within its 64 bytes.
std::string FaceNameOf(const tagSYSTEMDATA& record);
// At most 63 bytes of the name, never half a character, the rest zeros.
void SetFaceName(tagSYSTEMDATA& record, std::string_view name);

// The blocks of the record that the scenario player keeps while the game
// runs, with their partners inside the player of the same sizes. They go into
// the player at start and come back before every write.
template <class Byte>
struct PlayerBlockSpans {
    std::span<Byte, 32> VoiceOff;
    std::span<Byte, 512> CgSeen;
    std::span<Byte, 512> ScenarioSeen;
    std::span<Byte, 8192> ReadBits;
};
using PlayerBlocks = PlayerBlockSpans<std::uint8_t>;
using ConstPlayerBlocks = PlayerBlockSpans<const std::uint8_t>;

PlayerBlocks BlocksOf(tagSYSTEMDATA& record);
ConstPlayerBlocks BlocksOf(const tagSYSTEMDATA& record);
ConstPlayerBlocks AsConst(const PlayerBlocks& blocks);
// Each block of from over its partner in to.
void CopyPlayerBlocks(const ConstPlayerBlocks& from, const PlayerBlocks& to);
// What the record takes from the player before it is written: the skip mode
// (1 when the player's setting is on) and the four blocks.
void TakeFromPlayer(tagSYSTEMDATA& record, bool skipMode, const ConstPlayerBlocks& player);

// Where each player block lies in the file.
struct SystemDataBlock {
    std::string_view Field;
    std::size_t Offset;
    std::size_t Size;
};
inline constexpr std::array<SystemDataBlock, 4> SystemDataPlayerBlocks{{
    {"VoiceOff", offsetof(tagSYSTEMDATA, VoiceOff), sizeof(tagSYSTEMDATA::VoiceOff)},
    {"CgSeen", offsetof(tagSYSTEMDATA, CgSeen), sizeof(tagSYSTEMDATA::CgSeen)},
    {"ScenarioSeen", offsetof(tagSYSTEMDATA, ScenarioSeen), sizeof(tagSYSTEMDATA::ScenarioSeen)},
    {"ReadBits", offsetof(tagSYSTEMDATA, ReadBits), sizeof(tagSYSTEMDATA::ReadBits)},
}};

// The system data file "Saves\PelmiraX.SAV" below the game folder (the
// current directory). Boxes go through the message service it is given.
class SystemDataFile {
public:
    static constexpr std::string_view FolderName = "Saves";
    static constexpr std::string_view FileName = "Saves\\PelmiraX.SAV";

    enum class Outcome {
        // Nothing read yet.
        None,
        // The file's record.
        Read,
        // No file: the folder is made and the new record used.
        Missing,
        // A file of another magic (or too short for one): the new record.
        OtherMagic,
        // A file that is there but could not be read: the new record, a box,
        // and the file is left alone for the rest of the run.
        Unreadable,
    };

    explicit SystemDataFile(platform::MessageBoxes& messages);

    // Reading at start.
    tagSYSTEMDATA Read();
    // Writes the whole record over the file, or keeps the old file and shows
    // a box when that fails. False when nothing was written, also after an
    // unreadable file, which this run never replaces.
    bool Write(const tagSYSTEMDATA& record);

    Outcome LastOutcome() const { return Last; }
    bool KeepsOldFile() const { return Last == Outcome::Unreadable; }

private:
    platform::MessageBoxes* Messages;
    Outcome Last = Outcome::None;
};
