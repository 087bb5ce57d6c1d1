#pragma once

#include "graphics/DibInfo.h"
#include "platform/Files.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Animation bundles (".bal"): a BAL0 header pointing at an ANM section (named
// patterns of positioned images, and named animations made of ops) and a DB0
// section (the image bank, whole BMP files kept as they are stored).

// One step of an animation. The player reads the first three values; the
// rest are carried along as the file holds them.
struct tagANMOP {
    std::uint16_t OpKind = 0;
    std::uint16_t OpArg = 0;
    std::uint16_t OpFrames = 0;
    std::uint16_t OpRest[5] = {};
};

// One image of a pattern, placed relative to the pattern's position.
struct tagANMITEM {
    std::int16_t ItemImage = 0; // an image number of the bank, used as unsigned
    std::int16_t ItemUnused = 0;
    std::int16_t ItemDx = 0;
    std::int16_t ItemDy = 0;
};

constexpr std::size_t AnmNameField = 28;

struct tagANMANIMATION {
    std::string AnimName; // at most 27 bytes: a 28-byte zero-terminated field
    std::vector<tagANMOP> OpList;
};

struct tagANMPATTERN {
    std::string PatternName;
    std::vector<tagANMITEM> ItemList;
};

class TAnm {
public:
    TAnm();
    ~TAnm();
    TAnm(const TAnm&) = delete;
    TAnm& operator=(const TAnm&) = delete;

    std::int32_t AnmVersion = 0;
    std::vector<std::unique_ptr<tagANMANIMATION>> AnimationList;
    std::vector<std::unique_ptr<tagANMPATTERN>> PatternList;

    std::int32_t AddAnimation();
    void AddPattern();
    void ClearAnimations();
    void ClearPatterns();

    std::int32_t AnimationCount() const { return static_cast<std::int32_t>(AnimationList.size()); }
    std::int32_t PatternCount() const { return static_cast<std::int32_t>(PatternList.size()); }
    std::int32_t OpCount(std::int32_t a) const;
    std::int32_t PatternItemCount(std::int32_t p) const;
    tagANMANIMATION* GetAnimation(std::int32_t a) const;
    tagANMPATTERN* GetPattern(std::int32_t p) const;
    tagANMOP* GetOp(std::int32_t a, std::int32_t i) const;
    tagANMITEM* GetPatternItem(std::int32_t p, std::int32_t i) const;

    // Reads the section from the handle's position and leaves the handle
    // open. False for a wrong magic or a damaged section; the patterns and
    // animations then stay as they were.
    bool LoadFromFile(platform::FileHandle handle);
};

// One image of the bank as the table describes it; offsets count from the
// start of the image data once the bank is loaded.
struct tagDBLENTRY {
    std::int16_t EntryDx = 0;
    std::int16_t EntryDy = 0;
    std::int16_t EntryPresent = 0; // 0: the entry has no image
    std::int16_t EntryUnused[2] = {};
    std::uint16_t EntryFlags = 0;   // & 0x30 == 0x30: an 8-bit image whose index 0 is opaque
    std::int32_t EntryOffset = 0;
    std::uint8_t EntryRest[16] = {};
};

constexpr std::uint16_t DblOpaqueFlags = 0x30;
// The bank's table holds at most this many entries, the terminator included.
constexpr std::int32_t DblMaxEntries = 4096;
// The widest and tallest bank image: positions in the format are 16-bit.
constexpr std::int32_t DblMaxSide = 0x7FFF;

class TDBL {
public:
    TDBL();
    ~TDBL();
    TDBL(const TDBL&) = delete;
    TDBL& operator=(const TDBL&) = delete;

    std::uint8_t BankEmpty = 1;
    std::int32_t ImageCount = 0;
    // The section header as read, and the entries behind it.
    std::array<std::uint8_t, 16> SectionHeader{};
    std::vector<tagDBLENTRY> Entries;
    std::vector<std::uint8_t> ImageData;
    std::int32_t BankVersion = 2;

    // False for a wrong magic or a damaged bank (a table that does not fit,
    // offsets outside the data, images that run past it); the bank then
    // stays as it was.
    bool LoadFromFile(platform::FileHandle handle);

    const tagDBLENTRY* GetEntry(std::int32_t i) const;
    // The image's information header, colour table (256 entries of blue,
    // green, red, 0) and rows; none for an entry without an image.
    const BitmapInfoHeader* GetInfoHeader(std::int32_t i) const;
    const std::uint8_t* GetPalette(std::int32_t i) const;
    const std::uint8_t* GetBits(std::int32_t i) const;

private:
    // Where each present image's parts lie in ImageData, checked at load.
    struct ImagePlace {
        BitmapInfoHeader Header;
        std::size_t Palette = 0;
        std::size_t Bits = 0;
    };
    std::vector<ImagePlace> Places;
};

class TBal {
public:
    TBal();
    TBal(const TBal&) = delete;
    TBal& operator=(const TBal&) = delete;

    std::vector<std::string> PatternNames;
    std::vector<std::string> AnimationNames;
    std::int32_t PatternCount = 0;
    std::int32_t AnimationCount = 0;
    std::string BalName;
    std::int32_t RefCount = 1;
    std::unique_ptr<TDBL> Images;
    std::unique_ptr<TAnm> Animations;

    void AddRef() { ++RefCount; }
    // Deletes the bundle when the last reference goes.
    void Release();

    // Reads a bundle from the handle's position and closes the handle. False
    // only for a wrong magic (the bundle stays empty); a damaged section
    // keeps what it had and the rest of the bundle loads.
    bool Load(platform::FileHandle handle);

    std::int32_t FindPattern(std::string_view name) const;
    std::int32_t FindAnim(std::string_view name) const;

private:
    // Only Release deletes a bundle: players hold references to it.
    ~TBal();
    void RefreshNames();
};
