#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The ARCG archive: a 32-byte header, the entries stored plain, and an index
// block of directory records, each pointing at a table of file records.

constexpr int ArcgHeaderSize = 32;
constexpr std::uint32_t ArcgVersion = 0x00010000;
// A name part of a lookup is at most this long.
constexpr std::size_t ArcgMaxNamePart = 127;

struct ArcgHeader {
    std::uint32_t Version = 0;
    std::uint32_t IndexOffset = 0;
    std::uint32_t IndexSize = 0;
    std::uint16_t DirectoryCount = 0;
};

struct ArcgFile {
    std::string Name;
    std::uint32_t Offset = 0;
    std::uint32_t Size = 0;
};

struct ArcgDirectory {
    std::string Name;
    std::vector<ArcgFile> Files;
};

// False when the magic is not "ARCG" or the version is not 1.0.
bool ReadArcgHeader(std::span<const std::uint8_t> bytes, ArcgHeader& header);

// Reads every directory and file record of the index block. False when any
// record, name or table runs outside the block or a name has no terminating
// zero; the archive is then not used at all.
bool ReadArcgIndex(std::span<const std::uint8_t> index, const ArcgHeader& header,
                   std::vector<ArcgDirectory>& directories);

// Names compare byte by byte with ASCII capitals folded to small letters,
// except the second bytes of double-byte characters, which must be equal.
bool ArcgNamesEqual(std::string_view a, std::string_view b);

// Splits a lookup name at its last backslash or colon (not one inside a
// double-byte character) into the directory part, less one trailing
// backslash, and the file part.
void SplitArcgName(std::string_view name, std::string& directory, std::string& file);
